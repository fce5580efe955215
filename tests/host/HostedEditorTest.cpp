// Opens the built Zorvaplex.vst3's window through JUCE's VST3 hosting, in real desktop windows,
// as a DAW would: its size, that the host cannot resize it, and opening and closing it again and
// again while two instances process audio on another thread. Needs a display (CTest runs it
// under xvfb-run).
#include "PluginBundle.h"
#include "ScreenCapture.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <atomic>
#include <cmath>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512;

    // The host's window around a plug-in's editor; the editor is the host's to delete.
    class HostWindow : public juce::DocumentWindow
    {
    public:
        explicit HostWindow (juce::AudioPluginInstance& plugin)
            : juce::DocumentWindow ("Zorvaplex host", juce::Colours::black, juce::DocumentWindow::closeButton)
        {
            editor.reset (plugin.createEditorIfNeeded());

            if (editor == nullptr)
                throw std::runtime_error ("the plug-in opened no editor");

            setContentNonOwned (editor.get(), true);
            setVisible (true);
        }

        ~HostWindow() override
        {
            clearContentComponent();
            editor.reset();
        }

        std::unique_ptr<juce::AudioProcessorEditor> editor;
    };

    void runMessages (int milliseconds)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
    }

    // Between two looks at the host's own windows the messages must flow: the plug-in's view
    // paints, and answers the host, on this thread.
    void runMessagesForAWhile()
    {
        runMessages (20);
    }

    // Runs the messages until `ready` holds or the deadline passes; whether it held.
    template <typename Ready>
    bool runMessagesUntil (Ready&& ready)
    {
        return screen_testing::waitUntil (ready, runMessagesForAWhile);
    }

    // Plays blocks of a tone through every plug-in, in real time, until stopped.
    class AudioThread
    {
    public:
        explicit AudioThread (std::vector<juce::AudioPluginInstance*> pluginsToPlay)
            : plugins (std::move (pluginsToPlay)),
              thread ([this] { run(); })
        {
        }

        ~AudioThread()
        {
            keepRunning = false;
            thread.join();
        }

        std::atomic<int> blocks { 0 };
        std::atomic<int> badSamples { 0 };

    private:
        void run()
        {
            juce::AudioBuffer<float> buffer (2, blockSize);
            juce::MidiBuffer midi;
            long long position = 0;

            while (keepRunning)
            {
                for (auto* plugin : plugins)
                {
                    for (int i = 0; i < blockSize; ++i)
                    {
                        const auto value = (float) (0.5 * std::sin (0.0288 * (double) (position + i)));
                        buffer.setSample (0, i, value);
                        buffer.setSample (1, i, -value);
                    }

                    plugin->processBlock (buffer, midi);

                    for (int ch = 0; ch < 2; ++ch)
                        for (int i = 0; i < blockSize; ++i)
                            if (! std::isfinite (buffer.getSample (ch, i)))
                                ++badSamples;
                }

                position += blockSize;
                ++blocks;
                std::this_thread::sleep_for (std::chrono::milliseconds (10));
            }
        }

        std::vector<juce::AudioPluginInstance*> plugins;
        std::atomic<bool> keepRunning { true };
        std::thread thread;
    };
}

class HostedEditor : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // Neither JUCE inside a host nor JUCE inside a plug-in installs an X error handler: that
        // is the host's job, and Xlib's default one ends the process. With no window manager on
        // the virtual display, the window type atom is missing and creating any window
        // provokes a harmless error.
        XSetErrorHandler ([] (Display*, XErrorEvent*) { return 0; });

        juceRuntime = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
        format = std::make_unique<juce::VST3PluginFormat>();
        format->findAllTypesForFile (descriptions, host_testing::findBundle().getFullPathName());
    }

    static void TearDownTestSuite()
    {
        descriptions.clear();
        format.reset();
        juceRuntime.reset();
    }

    void SetUp() override
    {
        if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
            GTEST_SKIP() << "no display; CTest runs this program under xvfb-run";

        ASSERT_EQ (descriptions.size(), 1);
    }

    static std::unique_ptr<juce::AudioPluginInstance> load()
    {
        juce::String error;
        auto plugin = format->createInstanceFromDescription (*descriptions[0], sampleRate, blockSize, error);

        if (plugin == nullptr)
            throw std::runtime_error ("the plug-in did not load: " + error.toStdString());

        plugin->prepareToPlay (sampleRate, blockSize);
        return plugin;
    }

    static inline std::unique_ptr<juce::ScopedJuceInitialiser_GUI> juceRuntime;
    static inline std::unique_ptr<juce::VST3PluginFormat> format;
    static inline juce::OwnedArray<juce::PluginDescription> descriptions;
};

TEST_F (HostedEditor, OpensAtItsFixedSizeThatTheHostCannotChange)
{
    const auto plugin = load();
    ASSERT_TRUE (plugin->hasEditor());

    HostWindow window (*plugin);

    auto& editor = *window.editor;
    EXPECT_EQ (editor.getWidth(), 760);
    EXPECT_EQ (editor.getHeight(), 600);
    EXPECT_FALSE (editor.isResizable());

    // The plug-in paints its own window inside the host's, once the window is mapped and the
    // messages have reached it, and its timer goes on ticking there.
    const juce::File folder (ZORVAPLEX_EDITOR_SNAPSHOT_DIR);
    ASSERT_TRUE (folder.createDirectory().wasOk());
    const auto screen = screen_testing::captureUntil (folder.getChildFile ("vst3-in-host-screen.png"),
                                                      [] (const juce::Image& picture)
                                                      {
                                                          const auto found = screen_testing::findEditor (picture);
                                                          return found.has_value() && screen_testing::editorHasTicked (picture, *found);
                                                      },
                                                      runMessagesForAWhile);
    ASSERT_TRUE (screen.isValid()) << "no screenshot";
    const auto corner = screen_testing::findEditor (screen);
    ASSERT_TRUE (corner.has_value()) << "the plug-in's window did not appear painted on the screen within "
                                     << screen_testing::deadlineMs << " ms (last screenshot: vst3-in-host-screen.png)";
    EXPECT_TRUE (screen_testing::editorHasTicked (screen, *corner)) << "the plug-in's window was never repainted by its timer";
    EXPECT_EQ (editor.getScreenPosition(), *corner);

    // The host asks for another size; the plug-in's view keeps its own, which the host reads
    // back when the window is shown again.
    editor.setSize (900, 700);
    runMessages (100);
    editor.setVisible (false);
    editor.setVisible (true);
    runMessages (100);
    EXPECT_TRUE (runMessagesUntil ([&] { return editor.getWidth() == 760 && editor.getHeight() == 600; }))
        << "the host's size stuck: " << editor.getBounds().toString();
    EXPECT_EQ (editor.getWidth(), 760);
    EXPECT_EQ (editor.getHeight(), 600);
}

TEST_F (HostedEditor, TwoInstancesOpenAndCloseTheirWindowsWhileAudioRuns)
{
    const auto first = load();
    const auto second = load();
    AudioThread audio ({ first.get(), second.get() });

    for (int round = 0; round < 8; ++round)
    {
        SCOPED_TRACE (round);

        // The host changes the flavour between openings, so each window starts on another one.
        first->getParameters()[0]->setValueNotifyingHost ((float) (round % 5) / 4.0f);

        const auto blocksBefore = audio.blocks.load();
        auto firstWindow = std::make_unique<HostWindow> (*first);
        runMessages (60);
        auto secondWindow = std::make_unique<HostWindow> (*second);
        runMessages (120);

        EXPECT_EQ (firstWindow->editor->getWidth(), 760);
        EXPECT_EQ (secondWindow->editor->getHeight(), 600);

        // Both plug-ins go on processing while their windows open.
        EXPECT_TRUE (runMessagesUntil ([&] { return audio.blocks.load() >= blocksBefore + 3; }))
            << "the audio thread stopped while the windows opened";

        // Alternate which of the two closes first.
        if (round % 2 == 0)
            firstWindow.reset();
        else
            secondWindow.reset();

        runMessages (60);
        firstWindow.reset();
        secondWindow.reset();
        runMessages (20);
    }

    const auto blocksWithWindows = audio.blocks.load();
    EXPECT_GT (blocksWithWindows, 20) << "the audio thread kept running";
    EXPECT_EQ (audio.badSamples.load(), 0);
}
