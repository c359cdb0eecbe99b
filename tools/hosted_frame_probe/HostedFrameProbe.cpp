// What a host's message thread and the built VST3's editor give each other
// while the host plays audio: the built plug-in loaded through JUCE's VST3
// hosting, its editor in a window of the host, the host's message loop waiting
// for events as a host's does, and audio fed through it in real time.
//
//   hosted_frame_probe <VST3 bundle> [seconds measured] [seconds after the stop]
//
// One line of results:
// - frame ticks per second: the frames the editor's frame timer posted to
//   the message thread. The plug-in keeps its own copy of JUCE, so the probe
//   counts them from outside: the frame timer is the plug-in's one thread
//   without a name of its own (it keeps the name of the thread that started
//   it, the host's message thread), and each frame it posts is one write to
//   the plug-in's message queue, which the kernel counts per thread
//   (/proc/self/task/<id>/io, syscw). It waits for each delivery, so a slow
//   message thread lowers the count;
// - the delay of a message the host posts to its own message thread (one
//   every 5 to 15 ms, while the audio plays): median and 90th percentile;
// - the last frame of the OpenGL display after the host stopped the audio
//   (stopped calling the plug-in), in seconds after the stop: the last write
//   of the plug-in's render thread ("OpenGL Render"), which presents each
//   frame on the X connection and does nothing between frames.
// A second line: how long the host's close of the view took (the editor's
// deletion, which ends its OpenGL display): for editors closed as soon as
// the plug-in's render thread runs, while it makes the display's context and
// builds its shader programs (the process's first opening, when the
// driver's compiler is new, then the median and longest of PROBE_REOPENS
// more, 5 by default), and for the measured editor at rest after the audio
// stopped.
//
// Run it through tools/hosted_frame_probe/run_hosted_frame_probe.sh, which
// gives each run a virtual X server of its own and sets Mesa's rasteriser
// threads (LP_NUM_THREADS). Not a test: the figures depend on the machine.
#include "tests/common/AudioFeeder.h"
#include "tests/common/TestDisplay.h"
#include "tests/common/XServerAtoms.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace juce
{
// JUCE's own message dispatch (juce_events); with false it waits for the next
// event as a host's event loop does.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace
{
using Clock = std::chrono::steady_clock;

double secondsSince (Clock::time_point origin)
{
    return std::chrono::duration<double> (Clock::now() - origin).count();
}

// Runs the host's message loop for a while, waiting for events rather than
// polling. A slow timer keeps the loop from waiting past the end.
void runMessages (double seconds)
{
    struct Wake final : juce::Timer
    {
        void timerCallback() override {}
    } wake;

    wake.startTimer (100);
    const auto end = Clock::now() + std::chrono::duration_cast<Clock::duration> (std::chrono::duration<double> (seconds));

    while (Clock::now() < end)
        juce::dispatchNextMessageOnSystemQueue (false);
}

struct Task
{
    int id = 0;
    std::string name;
};

std::vector<Task> tasksOfThisProcess()
{
    std::vector<Task> tasks;

    for (const auto& folder : juce::File ("/proc/self/task").findChildFiles (juce::File::findDirectories, false))
        tasks.push_back ({ folder.getFileName().getIntValue(), folder.getChildFile ("comm").loadFileAsString().trim().toStdString() });

    return tasks;
}

// The write calls a thread of this process has made so far.
long long writesOf (int task)
{
    std::ifstream io ("/proc/self/task/" + std::to_string (task) + "/io");
    std::string key;
    long long value = 0;

    while (io >> key >> value)
        if (key == "syscw:")
            return value;

    return 0;
}

long long writesOf (const std::vector<int>& tasks)
{
    long long total = 0;

    for (auto task : tasks)
        total += writesOf (task);

    return total;
}

// Posts a message to the host's message thread every 5 to 15 ms and keeps how
// long each took to be delivered.
class MessageDelays
{
public:
    void start()
    {
        running = true;
        thread = std::thread ([this] {
            pthread_setname_np (pthread_self(), "probe poster");
            juce::Random random (1);

            while (running.load())
            {
                const auto posted = Clock::now();
                juce::MessageManager::callAsync ([this, posted] {
                    const std::lock_guard<std::mutex> guard (lock);
                    delaysMs.push_back (std::chrono::duration<double, std::milli> (Clock::now() - posted).count());
                });
                std::this_thread::sleep_for (std::chrono::milliseconds (5 + random.nextInt (11)));
            }
        });
    }

    void stop()
    {
        if (running.exchange (false))
            thread.join();
    }

    // The delay below which that share of the delivered messages came.
    double percentileMs (double share)
    {
        const std::lock_guard<std::mutex> guard (lock);

        if (delaysMs.empty())
            return 0.0;

        auto sorted = delaysMs;
        std::sort (sorted.begin(), sorted.end());
        return sorted[(size_t) (share * (double) (sorted.size() - 1))];
    }

    size_t count()
    {
        const std::lock_guard<std::mutex> guard (lock);
        return delaysMs.size();
    }

private:
    std::atomic<bool> running { false };
    std::thread thread;
    std::mutex lock;
    std::vector<double> delaysMs;
};

// Looks at the render threads' writes every 2 ms and keeps when they last
// changed.
class LastRenderWrite
{
public:
    explicit LastRenderWrite (std::vector<int> renderTasks) : tasks (std::move (renderTasks)) {}

    void start()
    {
        running = true;
        thread = std::thread ([this] {
            pthread_setname_np (pthread_self(), "probe watcher");
            auto last = writesOf (tasks);

            while (running.load())
            {
                std::this_thread::sleep_for (std::chrono::milliseconds (2));
                const auto now = writesOf (tasks);

                if (now != last)
                {
                    last = now;
                    lastChange = Clock::now().time_since_epoch().count();
                }
            }
        });
    }

    void stop()
    {
        if (running.exchange (false))
            thread.join();
    }

    [[nodiscard]] Clock::time_point when() const { return Clock::time_point (Clock::duration (lastChange.load())); }

private:
    std::vector<int> tasks;
    std::atomic<bool> running { false };
    std::atomic<Clock::rep> lastChange { 0 };
    std::thread thread;
};

std::vector<int> renderThreads()
{
    std::vector<int> found;

    for (const auto& task : tasksOfThisProcess())
        if (task.name.rfind ("OpenGL Render", 0) == 0)
            found.push_back (task.id);

    return found;
}

// The host's close of the view, in milliseconds.
double closeTime (std::unique_ptr<juce::AudioProcessorEditor>& editor)
{
    const auto start = Clock::now();
    editor.reset();
    return std::chrono::duration<double, std::milli> (Clock::now() - start).count();
}

// Editors opened in the host's window and closed as soon as the plug-in's
// render thread runs: the close time of each, in order.
std::vector<double> closesRightAfterOpening (juce::AudioPluginInstance& instance, juce::Component& window, int times)
{
    std::vector<double> closes;

    for (int i = 0; i < times; ++i)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (instance.createEditorIfNeeded());

        if (editor == nullptr)
            break;

        window.setBounds (editor->getBounds());
        window.addAndMakeVisible (*editor);

        if (! window.isOnDesktop())
        {
            window.addToDesktop (0);
            window.setVisible (true);
        }

        while (renderThreads().empty())
            juce::dispatchNextMessageOnSystemQueue (true);

        closes.push_back (closeTime (editor));
        // The last context's close ended the render thread; the host's
        // message loop runs a while before the next opening.
        runMessages (0.5);
    }

    return closes;
}

int run (const juce::File& bundle, double seconds, double afterStop)
{
    juce::AudioPluginFormatManager formats;
    formats.addFormat (new juce::VST3PluginFormat());
    juce::OwnedArray<juce::PluginDescription> found;

    for (auto* format : formats.getFormats())
        format->findAllTypesForFile (found, bundle.getFullPathName());

    if (found.isEmpty())
    {
        std::cerr << "no VST3 plug-in in " << bundle.getFullPathName() << "\n";
        return 2;
    }

    juce::String error;
    auto instance = formats.createPluginInstance (*found[0], 48000.0, 512, error);

    if (instance == nullptr)
    {
        std::cerr << "the plug-in could not be made: " << error << "\n";
        return 2;
    }

    AudioFeeder audio (*instance);
    audio.start();

    // The host's window, away from the mouse pointer of the virtual server,
    // which rests at its centre. The closes right after opening come first,
    // so that the first of them is the process's first opening.
    juce::Component window;
    window.setOpaque (true);
    const char* reopensText = std::getenv ("PROBE_REOPENS");
    auto closes = closesRightAfterOpening (*instance, window, 1 + (reopensText != nullptr ? std::atoi (reopensText) : 5));

    // The name of this, the main, thread: the frame timer keeps it.
    const auto ownName = juce::File ("/proc/self/comm").loadFileAsString().trim().toStdString();
    std::set<int> before;

    for (const auto& task : tasksOfThisProcess())
        before.insert (task.id);

    std::unique_ptr<juce::AudioProcessorEditor> editor (instance->createEditorIfNeeded());

    if (editor == nullptr)
    {
        std::cerr << "the plug-in made no editor\n";
        return 2;
    }

    window.setBounds (editor->getBounds());
    window.addAndMakeVisible (*editor);

    if (! window.isOnDesktop())
    {
        window.addToDesktop (0);
        window.setVisible (true);
    }

    // The spectrum smoothing and the two-second correlation mean settle.
    runMessages (3.0);

    std::vector<int> frameTimers, renderers;

    for (const auto& task : tasksOfThisProcess())
    {
        if (before.count (task.id) != 0)
            continue;

        if (task.name == ownName)
            frameTimers.push_back (task.id);
        else if (task.name.rfind ("OpenGL Render", 0) == 0)
            renderers.push_back (task.id);
    }

    if (frameTimers.size() != 1 || renderers.empty())
    {
        std::cerr << "expected one frame timer and a render thread, found " << frameTimers.size() << " and "
                  << renderers.size() << "\n";
        return 2;
    }

    MessageDelays delays;
    const auto ticksBefore = writesOf (frameTimers);
    const auto measured = Clock::now();
    delays.start();
    runMessages (seconds);
    delays.stop();
    const double ticksPerSecond = (double) (writesOf (frameTimers) - ticksBefore) / secondsSince (measured);
    runMessages (0.2); // the last posted messages arrive

    LastRenderWrite lastFrame (renderers);
    lastFrame.start();
    const auto stopped = Clock::now();
    audio.pause();
    runMessages (afterStop);
    lastFrame.stop();
    const double lastFrameAfterStop = std::max (0.0, std::chrono::duration<double> (lastFrame.when() - stopped).count());

    char line[512];
    std::snprintf (line, sizeof (line),
                   "LP_NUM_THREADS=%-4s frame ticks/s %6.1f   message delay median %6.2f ms  p90 %6.2f ms (%zu messages)   "
                   "last frame %5.2f s after the stop%s",
                   std::getenv ("LP_NUM_THREADS") != nullptr ? std::getenv ("LP_NUM_THREADS") : "-", ticksPerSecond,
                   delays.percentileMs (0.5), delays.percentileMs (0.9), delays.count(), lastFrameAfterStop,
                   lastFrameAfterStop > afterStop - 0.5 ? " (still drawing at the end)" : "");
    std::cout << line << std::endl;

    const double atRest = closeTime (editor);

    if (closes.size() > 1)
    {
        const double first = closes.front();
        closes.erase (closes.begin());
        std::sort (closes.begin(), closes.end());
        std::snprintf (line, sizeof (line),
                       "  close of the view right after opening: first %7.1f ms, later median %7.1f ms, longest %7.1f ms (%zu)"
                       "   at rest %7.1f ms",
                       first, closes[closes.size() / 2], closes.back(), closes.size(), atRest);
        std::cout << line << std::endl;
    }

    window.removeFromDesktop();
    audio.stop();
    instance.reset();
    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc < 2)
    {
        std::cerr << "hosted_frame_probe <VST3 bundle> [seconds measured] [seconds after the stop]\n";
        return 2;
    }

    TestDisplay::useTheGivenServer();
    TestDisplay::endTheProcessWhenTheServerGoes();
    primeXServerAtoms();

    // Settings go to a folder of the probe's own, never the user's.
    const auto dataFolder = juce::File::createTempFile ("hosted_frame_probe");
    dataFolder.createDirectory();
    setenv ("XDG_CONFIG_HOME", dataFolder.getFullPathName().toRawUTF8(), 1);

    int result = 0;

    {
        juce::ScopedJuceInitialiser_GUI juceRuntime;
        tolerateXProtocolErrors();
        result = run (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]), argc > 2 ? std::atof (argv[2]) : 10.0,
                      argc > 3 ? std::atof (argv[3]) : 20.0);
    }

    dataFolder.deleteRecursively();
    return result;
}
