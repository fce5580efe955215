// Starts the built standalone program on a display, waits for its window, photographs the screen
// (ImageMagick's import) and finds the editor in it; opens the "Options" menu, which the editor's
// look-and-feel draws, and resets the program from it, which replaces the editor; then asks the
// program to quit. CTest runs it under xvfb-run; the pictures
// go into <build>/editor-snapshots.
#include "Palette.h"
#include "ScreenCapture.h"

#include <gtest/gtest.h>

#include <map>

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

    void writePng (const juce::Image& image, const juce::File& file)
    {
        file.deleteFile();
        juce::FileOutputStream stream (file);
        ASSERT_TRUE (stream.openedOk());
        ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (image, stream));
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

        for (int y = 0; y < before.getHeight(); ++y)
            for (int x = 0; x < before.getWidth(); ++x)
                if (before.getPixelAt (x, y) != after.getPixelAt (x, y))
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

    const auto windowId = juce::StringArray::fromLines (mustRun ({ "xdotool", "search", "--sync", "--onlyvisible",
                                                                   "--name", "^Zorvaplex$" }))[0];
    ASSERT_TRUE (windowId.isNotEmpty());

    // Time for the first paint and a few ticks of the editor's timer.
    juce::Thread::sleep (1500);
    ASSERT_TRUE (program.isRunning());

    const juce::File folder (ZORVAPLEX_EDITOR_SNAPSHOT_DIR);
    ASSERT_TRUE (folder.createDirectory().wasOk());
    const auto screen = screen_testing::captureScreen (folder.getChildFile ("standalone-screen.png"));
    ASSERT_TRUE (screen.isValid());

    const auto corner = screen_testing::findEditor (screen);
    ASSERT_TRUE (corner.has_value()) << "no editor on the screen";

    // The first flavour's button in its accent, the knob marks, and text in the title box.
    const auto at = [&] (int x, int y) { return screen.getPixelAt (corner->x + x, corner->y + y); };
    EXPECT_EQ (at (24 + 70, 88 + 6), flavourColour (0));

    for (int k = 0; k < 6; ++k)
        EXPECT_EQ (at (70 + 122 * k + 12, 471), Palette::knobFillColours[(size_t) k]) << k;

    int titleInk = 0;

    for (int y = 16; y < 50; ++y)
        for (int x = 92; x < 300; ++x)
            titleInk += at (x, y) == Palette::ink ? 1 : 0;

    EXPECT_GT (titleInk, 100);

    // The program's own window, cut out of the screen, for people to look at.
    std::map<juce::String, int> geometry;

    for (const auto& line : juce::StringArray::fromLines (mustRun ({ "xdotool", "getwindowgeometry", "--shell", windowId })))
        geometry[line.upToFirstOccurrenceOf ("=", false, false)] = line.fromFirstOccurrenceOf ("=", false, false).getIntValue();

    const auto window = juce::Rectangle<int> (geometry["X"], geometry["Y"], geometry["WIDTH"], geometry["HEIGHT"])
                            .getIntersection (screen.getBounds());
    EXPECT_TRUE (window.contains (juce::Rectangle<int> (corner->x, corner->y, 760, 600)));
    writePng (screen.getClippedImage (window), folder.getChildFile ("standalone.png"));

    auto click = [&] (juce::Point<int> point)
    {
        mustRun ({ "xdotool", "mousemove", juce::String (point.x), juce::String (point.y), "click", "1" });
        juce::Thread::sleep (700);
    };

    auto flavourButtonColour = [&] (const juce::Image& picture, int flavour)
    {
        return picture.getPixelAt (corner->x + 24 + 148 * flavour + 70, corner->y + 88 + 6);
    };

    // A click on the Mustard button: the next tick shows it.
    click (*corner + juce::Point<int> (172 + 70, 88 + 14));
    const auto mustard = screen_testing::captureScreen (folder.getChildFile ("standalone-mustard.png"));
    EXPECT_EQ (flavourButtonColour (mustard, 1), flavourColour (1));
    EXPECT_EQ (flavourButtonColour (mustard, 0), Palette::buttonFace);

    // The "Options" button sits at the left of the title bar, above the editor.
    click ({ window.getX() + 30, window.getY() + (corner->y - window.getY()) / 6 });

    const auto withMenu = screen_testing::captureScreen (folder.getChildFile ("standalone-options-menu.png"));
    ASSERT_TRUE (withMenu.isValid());
    const auto menu = changedArea (mustard, withMenu);
    EXPECT_GT (menu.getWidth(), 100);
    EXPECT_GT (menu.getHeight(), 60);
    EXPECT_EQ (commonestColour (withMenu, menu), Palette::boxFace) << "the menu's face";

    // Its last item, "Reset to default state", replaces the processor and so the editor too,
    // which comes back on the default flavour.
    click ({ menu.getCentreX(), menu.getBottom() - 14 });
    juce::Thread::sleep (800);
    ASSERT_TRUE (program.isRunning());
    const auto afterReset = screen_testing::captureScreen (folder.getChildFile ("standalone-after-reset.png"));
    EXPECT_EQ (screen_testing::findEditor (afterReset), corner) << "no editor after the reset";
    EXPECT_EQ (flavourButtonColour (afterReset, 0), flavourColour (0));
    EXPECT_EQ (flavourButtonColour (afterReset, 1), Palette::buttonFace);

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
