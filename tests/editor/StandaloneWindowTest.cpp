// Starts the built standalone program on a display, photographs the screen until the editor is
// there, painted and ticked, and checks it; clicks a flavour; opens the "Options" menu, which the
// editor's look-and-feel draws, and resets the program from it, which replaces the editor; then
// asks the program to quit. Every step waits for what it checks, up to a deadline. CTest runs it
// under xvfb-run; the pictures go into <build>/editor-snapshots.
#include "Palette.h"
#include "ScreenCapture.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>

#include <signal.h>

namespace
{
    using screen_testing::run;

    juce::String mustRun (const juce::StringArray& command)
    {
        const auto output = run (command);
        EXPECT_TRUE (output.has_value()) << command.joinIntoString (" ") << " failed";
        return output.value_or (juce::String());
    }

    // The colour found most often in an area.
    juce::Colour commonestColour (const juce::Image& image, juce::Rectangle<int> area)
    {
        std::map<juce::uint32, int> counts;

        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                ++counts[image.getPixelAt (x, y).getARGB()];

        auto best = counts.begin();

        for (auto it = counts.begin(); it != counts.end(); ++it)
            if (it->second > best->second)
                best = it;

        return best == counts.end() ? juce::Colour() : juce::Colour (best->first);
    }

    // The smallest rectangle holding every pixel that differs between two pictures.
    juce::Rectangle<int> changedArea (const juce::Image& before, const juce::Image& after)
    {
        juce::Rectangle<int> changed;
        const juce::Image::BitmapData beforePixels (before, juce::Image::BitmapData::readOnly);
        const juce::Image::BitmapData afterPixels (after, juce::Image::BitmapData::readOnly);

        for (int y = 0; y < before.getHeight(); ++y)
            for (int x = 0; x < before.getWidth(); ++x)
                if (beforePixels.getPixelColour (x, y) != afterPixels.getPixelColour (x, y))
                    changed = changed.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1)
                                                : changed.getUnion ({ x, y, 1, 1 });

        return changed;
    }
}

TEST (StandaloneWindow, ShowsTheEditorDrawsTheOptionsMenuSurvivesAResetAndQuitsCleanly)
{
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
        GTEST_SKIP() << "no display; CTest runs this program under xvfb-run";

    const juce::ScopedJuceInitialiser_GUI gui;

    // A fresh home, so that the program starts from its defaults and keeps its settings file
    // where nothing else looks.
    const juce::TemporaryFile home;
    ASSERT_TRUE (home.getFile().createDirectory().wasOk());

    juce::ChildProcess program;
    ASSERT_TRUE (program.start (juce::StringArray { "env", "HOME=" + home.getFile().getFullPathName(),
                                                    ZORVAPLEX_STANDALONE_PROGRAM }, 0));

    // The program's window, once it is mapped.
    juce::String windowId;
    const auto windowShown = screen_testing::waitUntil (
        [&]
        {
            windowId = juce::StringArray::fromLines (
                           run ({ "xdotool", "search", "--onlyvisible", "--name", "^Zorvaplex$" }).value_or (juce::String()))[0];
            return windowId.isNotEmpty() || ! program.isRunning();
        },
        screen_testing::pause);
    ASSERT_TRUE (program.isRunning()) << "the program ended before it showed a window";
    ASSERT_TRUE (windowShown) << "no window named Zorvaplex within " << screen_testing::deadlineMs << " ms";

    const juce::File folder (ZORVAPLEX_EDITOR_SNAPSHOT_DIR);
    ASSERT_TRUE (folder.createDirectory().wasOk());

    const auto flavourButtonColour = [] (const juce::Image& picture, juce::Point<int> editor, int flavour)
    { return picture.getPixelAt (editor.x + 24 + 148 * flavour + 70, editor.y + 88 + 6); };

    // Whether a picture shows the editor, at `where` if given, with only `flavour`'s button lit.
    const auto showsFlavour = [&] (int flavour, std::optional<juce::Point<int>> where = std::nullopt)
    {
        return [=] (const juce::Image& picture)
        {
            const auto found = screen_testing::findEditor (picture);
            return found.has_value() && (! where.has_value() || *found == *where)
                   && flavourButtonColour (picture, *found, flavour) == flavourColour (flavour)
                   && flavourButtonColour (picture, *found, 1 - flavour) == Palette::buttonFace;
        };
    };

    // The first paint and a tick of the editor's timer: the first flavour's button in its accent,
    // the knob marks, text in the title box, and the bypass button lit.
    const auto knobMarksShown = [] (const juce::Image& picture, juce::Point<int> editor, int knob)
    { return picture.getPixelAt (editor.x + 70 + 122 * knob + 12, editor.y + 471) == Palette::knobFillColours[(size_t) knob]; };

    const auto titleInk = [] (const juce::Image& picture, juce::Point<int> editor)
    {
        int count = 0;

        for (int y = 16; y < 50; ++y)
            for (int x = 92; x < 300; ++x)
                count += picture.getPixelAt (editor.x + x, editor.y + y) == Palette::ink ? 1 : 0;

        return count;
    };

    const auto showsFirstPaint = [&] (const juce::Image& picture)
    {
        if (! showsFlavour (0) (picture))
            return false;

        const auto found = *screen_testing::findEditor (picture);

        for (int k = 0; k < 6; ++k)
            if (! knobMarksShown (picture, found, k))
                return false;

        return titleInk (picture, found) > 100 && screen_testing::editorHasTicked (picture, found);
    };

    const auto screen = screen_testing::captureUntil (folder.getChildFile ("standalone-screen.png"),
                                                      [&] (const juce::Image& picture)
                                                      { return ! program.isRunning() || showsFirstPaint (picture); },
                                                      screen_testing::pause);
    ASSERT_TRUE (program.isRunning());
    ASSERT_TRUE (screen.isValid());

    const auto corner = screen_testing::findEditor (screen);
    ASSERT_TRUE (corner.has_value()) << "no editor on the screen within " << screen_testing::deadlineMs
                                     << " ms (last screenshot: standalone-screen.png)";

    const auto at = [&] (int x, int y) { return screen.getPixelAt (corner->x + x, corner->y + y); };
    EXPECT_EQ (at (24 + 70, 88 + 6), flavourColour (0));

    for (int k = 0; k < 6; ++k)
        EXPECT_EQ (at (70 + 122 * k + 12, 471), Palette::knobFillColours[(size_t) k]) << k;

    EXPECT_GT (titleInk (screen, *corner), 100);
    EXPECT_TRUE (screen_testing::editorHasTicked (screen, *corner)) << "the editor's timer never repainted it";

    // The program's own window, cut out of the screen, for people to look at.
    std::map<juce::String, int> geometry;

    for (const auto& line : juce::StringArray::fromLines (mustRun ({ "xdotool", "getwindowgeometry", "--shell", windowId })))
        geometry[line.upToFirstOccurrenceOf ("=", false, false)] = line.fromFirstOccurrenceOf ("=", false, false).getIntValue();

    const auto window = juce::Rectangle<int> (geometry["X"], geometry["Y"], geometry["WIDTH"], geometry["HEIGHT"])
                            .getIntersection (screen.getBounds());
    EXPECT_TRUE (window.contains (juce::Rectangle<int> (corner->x, corner->y, 760, 600)));
    EXPECT_TRUE (screen_testing::savePng (screen.getClippedImage (window), folder.getChildFile ("standalone.png")));

    auto click = [&] (juce::Point<int> point)
    { mustRun ({ "xdotool", "mousemove", juce::String (point.x), juce::String (point.y), "click", "1" }); };

    // A click on the Mustard button: the next tick shows it.
    click (*corner + juce::Point<int> (172 + 70, 88 + 14));
    const auto mustard = screen_testing::captureUntil (folder.getChildFile ("standalone-mustard.png"),
                                                       showsFlavour (1, corner), screen_testing::pause);
    ASSERT_TRUE (mustard.isValid());
    EXPECT_EQ (flavourButtonColour (mustard, *corner, 1), flavourColour (1));
    EXPECT_EQ (flavourButtonColour (mustard, *corner, 0), Palette::buttonFace);

    // The "Options" button sits at the left of the title bar, above the editor. Its menu is a
    // window of its own, drawn by the editor's look-and-feel.
    click ({ window.getX() + 30, window.getY() + (corner->y - window.getY()) / 6 });

    const auto showsMenu = [&] (const juce::Image& picture)
    {
        const auto area = changedArea (mustard, picture);
        return area.getWidth() > 100 && area.getHeight() > 60 && commonestColour (picture, area) == Palette::boxFace;
    };

    const auto withMenu = screen_testing::captureUntil (folder.getChildFile ("standalone-options-menu.png"), showsMenu,
                                                        screen_testing::pause);
    ASSERT_TRUE (withMenu.isValid());
    const auto menu = changedArea (mustard, withMenu);
    EXPECT_GT (menu.getWidth(), 100);
    EXPECT_GT (menu.getHeight(), 60);
    EXPECT_EQ (commonestColour (withMenu, menu), Palette::boxFace) << "the menu's face";

    // Its last item, "Reset to default state", replaces the processor and so the editor too,
    // which comes back where it was, on the default flavour. JUCE's menu takes no click in the
    // first 250 ms after it opens (so that the click that opened it chooses nothing); the menu
    // was open before this picture showed it, so 300 ms from here are past that.
    juce::Thread::sleep (300);
    click ({ menu.getCentreX(), menu.getBottom() - 14 });
    const auto afterReset = screen_testing::captureUntil (
        folder.getChildFile ("standalone-after-reset.png"),
        [&, showsDefault = showsFlavour (0, corner)] (const juce::Image& picture)
        { return ! program.isRunning() || showsDefault (picture); },
        screen_testing::pause);
    ASSERT_TRUE (program.isRunning());
    ASSERT_TRUE (afterReset.isValid());
    EXPECT_EQ (screen_testing::findEditor (afterReset), corner) << "no editor after the reset";
    EXPECT_EQ (flavourButtonColour (afterReset, *corner, 0), flavourColour (0));
    EXPECT_EQ (flavourButtonColour (afterReset, *corner, 1), Palette::buttonFace);

    // Ctrl-C: JUCE's standalone program quits through its normal shutdown, closing the editor.
    const auto pid = mustRun ({ "xdotool", "getwindowpid", windowId }).getIntValue();
    ASSERT_GT (pid, 0);
    ::kill (pid, SIGINT);
    EXPECT_TRUE (program.waitForProcessToFinish (20000)) << "the program did not quit";

    if (program.isRunning())
        program.kill();
    else
        EXPECT_EQ (program.getExitCode(), 0u);
}
