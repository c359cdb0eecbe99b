/*
 * Hosts one VST3 plug-in binary on Linux the way a host with a single, non-recursive lock around
 * its calls into the plug-in would, and records how the plug-in calls back. load() starts a UI
 * thread that runs queued actions and a run loop (timers, file descriptors, the X display), sets
 * up the component, controller and processor there, then starts an audio thread that runs
 * process() only when it can take the host lock. Public methods hand their work to the UI thread
 * through onUiThread and wait no longer than WaitLimits::hang(); once a wait runs past it,
 * responsive turns false and no further action is queued. The host keeps its own copies of
 * parameter values (shadow) under viewLock, fed by edits, by read-backs after restartComponent and
 * by the processor's output changes, while changes for the processor pass through pendingInput
 * under inputLock. Records counts every callback and lock event under recordsLock for tests to
 * read.
 */
#include "tests/gui/LockingVst3Host.h"

#include "tests/common/WaitLimits.h"

#include <juce_audio_processors/juce_audio_processors.h>

// The SDK's own headers (JUCE's copy), which some targets see as ours rather
// than as system headers: their warnings are not ours to mend.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wshadow"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#include <pluginterfaces/base/ibstream.h>
#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/gui/iplugview.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivsthostapplication.h>
#include <pluginterfaces/vst/ivstmessage.h>
#include <pluginterfaces/vst/ivstparameterchanges.h>
#include <pluginterfaces/vst/ivstprocesscontext.h>
#include <pluginterfaces/vst/ivstunits.h>
#include <pluginterfaces/vst/vstspeaker.h>
#pragma GCC diagnostic pop

#include <dlfcn.h>
#include <poll.h>
#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

// Last: Xlib's macros (None, Bool, Status) would reach everything above.
#include <X11/Xlib.h>

using namespace Steinberg;

namespace
{
// Compares two interface ids byte for byte over the whole TUID; every queryInterface below uses
// it.
bool sameIid (const TUID a, const TUID b)
{
    return std::memcmp (a, b, sizeof (TUID)) == 0;
}

// Reads the SDK's UTF-16 string up to its first zero unit; the cast only relabels the code-unit
// type for JUCE's pointer.
juce::String fromString128 (const Vst::String128 text)
{
    return juce::String (juce::CharPointer_UTF16 (reinterpret_cast<const juce::CharPointer_UTF16::CharType*> (text)));
}

// COM objects of the host: owned by the host, their counts only watched.
#define LOCKING_HOST_UNCOUNTED                                      \
    uint32 PLUGIN_API addRef() override { return 1; }              \
    uint32 PLUGIN_API release() override { return 1; }

//==============================================================================
// A lock that knows its holder, as a plain mutex does not tell: taken again
// on the thread that holds it, it reports the wait for itself that would
// never end (Ardour's lock is no recursive one).
class HostLock
{
public:
    // taken: the caller now holds the lock and must unlock it. heldByThisThread: the caller
    // already held it and must not unlock. timedOut: another thread held it for the whole bound.
    enum class Result
    {
        taken,
        heldByThisThread,
        timedOut,
    };

    // The holder check comes before any wait, so a second lock on the holding thread returns at
    // once instead of waiting out the bound; otherwise it waits on the condition variable until
    // the lock is free or the bound has passed.
    Result lock (std::chrono::milliseconds bound)
    {
        std::unique_lock held (guard);

        if (taken && holder == std::this_thread::get_id())
            return Result::heldByThisThread;

        if (! released.wait_for (held, bound, [this] { return ! taken; }))
            return Result::timedOut;

        taken = true;
        holder = std::this_thread::get_id();
        return Result::taken;
    }

    // Never waits and never reports re-entry: a call from the holding thread also gets false. The
    // audio thread uses it, so a block is skipped whenever the UI thread is inside a host call.
    bool tryLock()
    {
        const std::lock_guard held (guard);

        if (taken)
            return false;

        taken = true;
        holder = std::this_thread::get_id();
        return true;
    }

    // The holder is cleared under the inner mutex, and waiters are woken outside it so that a
    // woken thread does not block on guard straight away.
    void unlock()
    {
        {
            const std::lock_guard held (guard);
            taken = false;
            holder = {};
        }

        released.notify_all();
    }

private:
    std::mutex guard;
    std::condition_variable released;
    // taken and holder are read and written only under guard; holder is the default id while taken
    // is false.
    bool taken = false;
    std::thread::id holder;
};

//==============================================================================
class MemoryStream : public IBStream
{
public:
    // Answers only IBStream and FUnknown; for any other id *obj is set to null along with
    // kNoInterface.
    tresult PLUGIN_API queryInterface (const TUID iid, void** obj) override
    {
        if (sameIid (iid, IBStream::iid) || sameIid (iid, FUnknown::iid))
        {
            *obj = static_cast<IBStream*> (this);
            return kResultOk;
        }

        *obj = nullptr;
        return kNoInterface;
    }

    // Counts stay at one: each stream lives in the scope of the host method that made it and is
    // never deleted through release().
    LOCKING_HOST_UNCOUNTED

    tresult PLUGIN_API read (void* buffer, int32 numBytes, int32* numBytesRead) override
    {
        // Bytes left after the cursor, zero when a seek has moved it past the end; computed in 64
        // bits so a cursor beyond data.size() cannot wrap.
        const auto available = (int32) std::max<int64> (0, (int64) data.size() - position);
        // Clamped to the range from 0 to available, so a negative request reads nothing. Example:
        // 10 bytes held, position 8, numBytes 4 gives count 2.
        const auto count = std::max (0, std::min (numBytes, available));

        if (count > 0)
            std::memcpy (buffer, data.data() + position, (size_t) count);

        // The cursor moves by what was copied, so a read at the end reports zero bytes and still
        // returns kResultOk.
        position += count;

        if (numBytesRead != nullptr)
            *numBytesRead = count;

        return kResultOk;
    }

    // Writes at the cursor and grows the buffer as needed; a cursor past the end leaves the gap
    // zero-filled by resize.
    tresult PLUGIN_API write (void* buffer, int32 numBytes, int32* numBytesWritten) override
    {
        if (numBytes < 0)
            return kInvalidArgument;

        // Example: 4 bytes held, position 2, numBytes 6 resizes to 8 and overwrites bytes 2 and 3.
        if ((size_t) (position + numBytes) > data.size())
            data.resize ((size_t) (position + numBytes));

        std::memcpy (data.data() + position, buffer, (size_t) numBytes);
        position += numBytes;

        if (numBytesWritten != nullptr)
            *numBytesWritten = numBytes;

        return kResultOk;
    }

    tresult PLUGIN_API seek (int64 pos, int32 mode, int64* result) override
    {
        // kIBSeekSet counts from 0, kIBSeekCur from the cursor, and any other mode from the end; a
        // result below zero is clamped to zero.
        const int64 base = mode == kIBSeekSet ? 0 : mode == kIBSeekCur ? position : (int64) data.size();
        position = std::max<int64> (0, base + pos);

        if (result != nullptr)
            *result = position;

        return kResultOk;
    }

    tresult PLUGIN_API tell (int64* pos) override
    {
        if (pos != nullptr)
            *pos = position;

        return kResultOk;
    }

    // Used between writing a state and handing the same stream to a reader, and between two
    // readers of the same bytes.
    void rewind() { position = 0; }
    const std::vector<char>& bytes() const { return data; }

private:
    std::vector<char> data;
    int64 position = 0;
};

//==============================================================================
class ParamQueue : public Vst::IParamValueQueue
{
public:
    // One parameter's points for a single block. Points keep the order they were added in; none
    // are sorted by offset or merged.
    explicit ParamQueue (Vst::ParamID paramId) : id (paramId) {}

    tresult PLUGIN_API queryInterface (const TUID iid, void** obj) override
    {
        if (sameIid (iid, Vst::IParamValueQueue::iid) || sameIid (iid, FUnknown::iid))
        {
            *obj = static_cast<Vst::IParamValueQueue*> (this);
            return kResultOk;
        }

        *obj = nullptr;
        return kNoInterface;
    }

    LOCKING_HOST_UNCOUNTED

    Vst::ParamID PLUGIN_API getParameterId() override { return id; }
    int32 PLUGIN_API getPointCount() override { return (int32) points.size(); }

    tresult PLUGIN_API getPoint (int32 index, int32& sampleOffset, Vst::ParamValue& value) override
    {
        if (index < 0 || index >= (int32) points.size())
            return kInvalidArgument;

        sampleOffset = points[(size_t) index].first;
        value = points[(size_t) index].second;
        return kResultOk;
    }

    // Appends without looking for an earlier point at the same offset, so several changes within
    // one block all stay, the newest last.
    tresult PLUGIN_API addPoint (int32 sampleOffset, Vst::ParamValue value, int32& index) override
    {
        points.emplace_back (sampleOffset, value);
        index = (int32) points.size() - 1;
        return kResultOk;
    }

private:
    Vst::ParamID id;
    std::vector<std::pair<int32, Vst::ParamValue>> points;
};

// Owns its queues: pointers handed out by getParameterData and addParameterData stay valid until
// clear() or destruction.
class ParamChanges : public Vst::IParameterChanges
{
public:
    tresult PLUGIN_API queryInterface (const TUID iid, void** obj) override
    {
        if (sameIid (iid, Vst::IParameterChanges::iid) || sameIid (iid, FUnknown::iid))
        {
            *obj = static_cast<Vst::IParameterChanges*> (this);
            return kResultOk;
        }

        *obj = nullptr;
        return kNoInterface;
    }

    LOCKING_HOST_UNCOUNTED

    int32 PLUGIN_API getParameterCount() override { return (int32) queues.size(); }

    Vst::IParamValueQueue* PLUGIN_API getParameterData (int32 index) override
    {
        // An index out of range gives null rather than an error.
        return index >= 0 && index < (int32) queues.size() ? queues[(size_t) index].get() : nullptr;
    }

    // A linear search finds the queue for id, and a new one is made only when none exists, so each
    // parameter has at most one queue and index is its position.
    Vst::IParamValueQueue* PLUGIN_API addParameterData (const Vst::ParamID& id, int32& index) override
    {
        for (size_t i = 0; i < queues.size(); ++i)
        {
            if (queues[i]->getParameterId() == id)
            {
                index = (int32) i;
                return queues[i].get();
            }
        }

        queues.push_back (std::make_unique<ParamQueue> (id));
        index = (int32) queues.size() - 1;
        return queues.back().get();
    }

    // Records value at offset 0 of the block, after any earlier point for the same parameter.
    void add (Vst::ParamID id, Vst::ParamValue value)
    {
        int32 index = 0, point = 0;
        addParameterData (id, index)->addPoint (0, value, point);
    }

    // The last point of each parameter.
    std::vector<std::pair<Vst::ParamID, Vst::ParamValue>> lastValues()
    {
        std::vector<std::pair<Vst::ParamID, Vst::ParamValue>> values;

        for (auto& queue : queues)
        {
            int32 offset = 0;
            Vst::ParamValue value = 0;

            // A queue with no points, or whose last point cannot be read, adds nothing, so the
            // result holds at most one entry per parameter, in queue order.
            if (queue->getPointCount() > 0 && queue->getPoint (queue->getPointCount() - 1, offset, value) == kResultOk)
                values.emplace_back (queue->getParameterId(), value);
        }

        return values;
    }

    // Drops every queue, and with them every pointer handed out before.
    void clear() { queues.clear(); }
    bool empty() const { return queues.empty(); }

private:
    std::vector<std::unique_ptr<ParamQueue>> queues;
};
} // namespace

//==============================================================================
struct LockingVst3Host::Parts
{
    //==============================================================================
    // The host context: names the host.
    struct HostContext : public Vst::IHostApplication
    {
        explicit HostContext (juce::String hostName) : name (std::move (hostName)) {}

        tresult PLUGIN_API queryInterface (const TUID iid, void** obj) override
        {
            if (sameIid (iid, Vst::IHostApplication::iid) || sameIid (iid, FUnknown::iid))
            {
                *obj = static_cast<Vst::IHostApplication*> (this);
                return kResultOk;
            }

            *obj = nullptr;
            return kNoInterface;
        }

        LOCKING_HOST_UNCOUNTED

        tresult PLUGIN_API getName (Vst::String128 out) override
        {
            // All 128 units are zeroed first so the name ends in a terminator whatever its length;
            // copyToUTF16 gets the buffer's size in bytes less one unit, keeping room for it.
            std::fill (out, out + 128, (Vst::TChar) 0);
            name.copyToUTF16 (reinterpret_cast<juce::CharPointer_UTF16::CharType*> (out), sizeof (Vst::String128) - 2);
            return kResultOk;
        }

        // The host makes no objects for the plug-in: every request gets a null pointer and
        // kNotImplemented.
        tresult PLUGIN_API createInstance (TUID, TUID, void** obj) override
        {
            *obj = nullptr;
            return kNotImplemented;
        }

        juce::String name;
    };

    //==============================================================================
    // The component handler, with its unit handler beside it.
    struct Handler : public Vst::IComponentHandler
    {
        explicit Handler (Parts& o) : owner (o) {}

        // Asked for IUnitHandler, the handler hands out its nested units object, and units
        // forwards its own queries back here, so either pointer reaches both interfaces.
        tresult PLUGIN_API queryInterface (const TUID iid, void** obj) override
        {
            if (sameIid (iid, Vst::IComponentHandler::iid) || sameIid (iid, FUnknown::iid))
            {
                *obj = static_cast<Vst::IComponentHandler*> (this);
                return kResultOk;
            }

            if (sameIid (iid, Vst::IUnitHandler::iid))
            {
                *obj = static_cast<Vst::IUnitHandler*> (&units);
                return kResultOk;
            }

            *obj = nullptr;
            return kNoInterface;
        }

        LOCKING_HOST_UNCOUNTED

        tresult PLUGIN_API beginEdit (Vst::ParamID) override
        {
            // Gestures change nothing in the host; they pass through callback() only to be
            // recorded with their thread.
            return owner.callback ("beginEdit", [] { return kResultOk; });
        }

        tresult PLUGIN_API endEdit (Vst::ParamID) override
        {
            return owner.callback ("endEdit", [] { return kResultOk; });
        }

        tresult PLUGIN_API performEdit (Vst::ParamID id, Vst::ParamValue value) override
        {
            // Answered by Parts::performEdit, which updates the host's copy and queues the value
            // for the processor.
            return owner.callback ("performEdit", [this, id, value] { return owner.performEdit (id, value); });
        }

        tresult PLUGIN_API restartComponent (int32 flags) override
        {
            // The record carries the flags, so a test can tell a value-change request from a
            // latency request.
            return owner.callback ("restart " + std::to_string (flags), [this, flags] { return owner.restartComponent (flags); });
        }

        struct Units : public Vst::IUnitHandler
        {
            explicit Units (Parts& o) : owner (o) {}

            tresult PLUGIN_API queryInterface (const TUID iid, void** obj) override
            {
                return owner.handler.queryInterface (iid, obj);
            }

            LOCKING_HOST_UNCOUNTED

            tresult PLUGIN_API notifyUnitSelection (Vst::UnitID) override { return kResultOk; }
            tresult PLUGIN_API notifyProgramListChange (Vst::ProgramListID, int32 programIndex) override
            {
                // The thread is judged here, before callback() may move the answer to the UI
                // thread, so the count reflects the thread the plug-in made the notice on.
                const bool offUiThread = std::this_thread::get_id() != owner.uiThreadId;

                return owner.callback ("programList " + std::to_string (programIndex), [this, programIndex, offUiThread] {
                    // As Ardour 7 does: the program it takes as loaded is the
                    // one the controller's program parameter names at the
                    // notice, its product with the steps cut off in single
                    // precision.
                    int takenAsLoaded = -1;

                    // -1 when there is no program parameter or no controller. Example: a
                    // normalised 0.5 with 4 steps gives (int) 2.0 = 2; a product falling just
                    // below an integer truncates to the step beneath it.
                    if (owner.programId.has_value() && owner.controller != nullptr)
                        takenAsLoaded = (int) ((float) owner.controller->getParamNormalized (*owner.programId) * (float) owner.programSteps);

                    // Both lists are pushed under one lock, so their entries stay paired by index.
                    const std::lock_guard held (owner.recordsLock);
                    owner.records.programListNotices.push_back ((int) programIndex);
                    owner.records.programsTakenAsLoaded.push_back (takenAsLoaded);

                    if (offUiThread)
                        ++owner.records.programListNoticesOffUiThread;

                    return kResultOk;
                });
            }

            Parts& owner;
        };

        Parts& owner;
        Units units { owner };
    };

    //==============================================================================
    // The plug-in view's frame, with the host's run loop.
    struct Frame : public IPlugFrame
    {
        explicit Frame (Parts& o) : owner (o) {}

        // Split as in the handler: the frame answers IRunLoop with its nested run loop, which
        // forwards its queries back here.
        tresult PLUGIN_API queryInterface (const TUID iid, void** obj) override
        {
            if (sameIid (iid, IPlugFrame::iid) || sameIid (iid, FUnknown::iid))
            {
                *obj = static_cast<IPlugFrame*> (this);
                return kResultOk;
            }

            if (sameIid (iid, Linux::IRunLoop::iid))
            {
                *obj = static_cast<Linux::IRunLoop*> (&runLoop);
                return kResultOk;
            }

            *obj = nullptr;
            return kNoInterface;
        }

        LOCKING_HOST_UNCOUNTED

        tresult PLUGIN_API resizeView (IPlugView* view, ViewRect* newSize) override
        {
            // Every resize is granted at once by handing the same rect back to the view; the
            // host's window keeps its own size.
            if (view != nullptr && newSize != nullptr)
                view->onSize (newSize);

            return kResultOk;
        }

        struct RunLoop : public Linux::IRunLoop
        {
            explicit RunLoop (Parts& o) : owner (o) {}

            tresult PLUGIN_API queryInterface (const TUID iid, void** obj) override
            {
                return owner.frame.queryInterface (iid, obj);
            }

            LOCKING_HOST_UNCOUNTED

            tresult PLUGIN_API registerEventHandler (Linux::IEventHandler* handler, Linux::FileDescriptor fd) override
            {
                // Each registration is its own entry, so one handler may watch several
                // descriptors. fdHandlers carries no lock; serveRunLoop reads it on the UI thread.
                owner.fdHandlers.push_back ({ handler, fd });
                return kResultOk;
            }

            tresult PLUGIN_API unregisterEventHandler (Linux::IEventHandler* handler) override
            {
                auto& list = owner.fdHandlers;
                // Removes every entry of this handler, whatever its descriptor.
                list.erase (std::remove_if (list.begin(), list.end(), [handler] (const auto& entry) { return entry.handler == handler; }),
                            list.end());
                return kResultOk;
            }

            tresult PLUGIN_API registerTimer (Linux::ITimerHandler* handler, Linux::TimerInterval milliseconds) override
            {
                // The first call falls due one interval after registration; later due times are
                // set in serveRunLoop.
                owner.timers.push_back ({ handler, milliseconds, std::chrono::steady_clock::now() + std::chrono::milliseconds (milliseconds) });
                return kResultOk;
            }

            tresult PLUGIN_API unregisterTimer (Linux::ITimerHandler* handler) override
            {
                auto& list = owner.timers;
                // Removes every timer of this handler.
                list.erase (std::remove_if (list.begin(), list.end(), [handler] (const auto& entry) { return entry.handler == handler; }),
                            list.end());
                return kResultOk;
            }

            Parts& owner;
        };

        Parts& owner;
        RunLoop runLoop { owner };
    };

    struct FdHandler
    {
        Linux::IEventHandler* handler;
        int fd;
    };

    struct Timer
    {
        Linux::ITimerHandler* handler;
        Linux::TimerInterval interval;
        // The next time onTimer runs; serveRunLoop sets it one interval after the turn that fired
        // it, so missed ticks do not pile up.
        std::chrono::steady_clock::time_point due;
    };

    //==============================================================================
    Parts (juce::String hostName, double rate, int block)
        : hostContext (std::move (hostName)), sampleRate (rate), blockSize (block)
    {
    }

    //==============================================================================
    // The UI thread: queued actions, then the run loop.
    void uiLoop()
    {
        // Lets callback() and onUiThread tell the UI thread apart; it is set before this thread
        // runs any queued action.
        uiThreadId = std::this_thread::get_id();
        // The name also marks threads this thread starts, which callback() relies on when it sorts
        // callbacks by thread.
        pthread_setname_np (pthread_self(), uiThreadName);

        while (! uiStopping.load())
        {
            runQueuedActions();

            // While parked the thread serves neither queue nor run loop, so an action or callback
            // answer handed to it waits until its bound runs out.
            while (uiParked.load())
                std::this_thread::sleep_for (std::chrono::milliseconds (50));

            // Waits at most 5 ms for events, so a queued action starts within about that long.
            serveRunLoop (std::chrono::milliseconds (5));
        }

        // Actions queued just before the stop still run, so no waiter is left on a done flag that
        // never turns.
        runQueuedActions();
    }

    // Takes one action at a time and runs it with queueLock released, so an action may queue more
    // (they run in the same pass) and other threads may queue meanwhile.
    void runQueuedActions()
    {
        for (;;)
        {
            std::function<void()> action;

            {
                const std::lock_guard held (queueLock);

                if (queue.empty())
                    return;

                action = std::move (queue.front());
                queue.pop_front();
            }

            action();
        }
    }

    // One turn: poll the plug-in's descriptors and the X connection no longer than the nearest
    // timer allows, call the handlers of ready descriptors, fire due timers, then drain X events.
    void serveRunLoop (std::chrono::milliseconds longest)
    {
        const auto now = std::chrono::steady_clock::now();
        auto wait = longest;

        // Example: longest 5 ms, one timer due in 2 ms and another overdue: wait becomes 0 ms and
        // poll returns at once.
        for (const auto& timer : timers)
            wait = std::min (wait, std::max (std::chrono::milliseconds (0),
                                             std::chrono::duration_cast<std::chrono::milliseconds> (timer.due - now)));

        std::vector<pollfd> fds;

        for (const auto& entry : fdHandlers)
            fds.push_back ({ entry.fd, POLLIN, 0 });

        // The X connection is polled as well, so events for the host's window wake the loop; they
        // are drained at the end of the turn.
        if (display != nullptr)
            fds.push_back ({ ConnectionNumber (display), POLLIN, 0 });

        ::poll (fds.data(), (nfds_t) fds.size(), (int) wait.count());

        for (const auto& ready : fds)
        {
            // POLLHUP and POLLERR call the handler too, so it can notice a closed descriptor.
            if ((ready.revents & (POLLIN | POLLHUP | POLLERR)) == 0)
                continue;

            // A handler may go during another's callback: only one still
            // registered is called.
            const auto copy = fdHandlers;

            // The check against the live list is made for each entry, since a handler called
            // earlier in this turn may have unregistered a later one.
            for (const auto& entry : copy)
                if (entry.fd == ready.fd
                    && std::any_of (fdHandlers.begin(), fdHandlers.end(), [&entry] (const auto& e) {
                           return e.handler == entry.handler && e.fd == entry.fd;
                       }))
                    entry.handler->onFDIsSet (entry.fd);
        }

        const auto later = std::chrono::steady_clock::now();
        // Timers run from a copy so that a handler may register or unregister timers from inside
        // onTimer.
        const auto dueTimers = timers;

        for (const auto& timer : dueTimers)
        {
            if (timer.due > later)
                continue;

            // Every live entry of the same handler is pushed back before it runs, one interval
            // from the time this turn serves the timers.
            for (auto& entry : timers)
                if (entry.handler == timer.handler)
                    entry.due = later + std::chrono::milliseconds (entry.interval);

            timer.handler->onTimer();
        }

        // The host's own window: its events are read and dropped.
        if (display != nullptr)
        {
            // Events for the host's window are drained so they do not pile up; the host answers
            // none of them.
            while (XPending (display) > 0)
            {
                XEvent event;
                XNextEvent (display, &event);
            }
        }
    }

    // Runs the action on the UI thread and waits for it within the hang bound.
    bool onUiThread (std::function<void()> action)
    {
        if (std::this_thread::get_id() == uiThreadId)
        {
            action();
            return true;
        }

        // Shared, so the queued lambda keeps the flag alive even after this function has returned
        // on a time-out.
        auto done = std::make_shared<std::atomic<bool>> (false);

        {
            const std::lock_guard held (queueLock);
            queue.push_back ([action = std::move (action), done] {
                action();
                *done = true;
            });
        }

        const auto deadline = std::chrono::steady_clock::now() + WaitLimits::hang();

        while (! done->load())
        {
            if (std::chrono::steady_clock::now() >= deadline)
                return false;

            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }

        return true;
    }

    //==============================================================================
    // A callback of the plug-in's: recorded with its thread, then answered by
    // `answer`, on the UI thread when the host hands callbacks of other
    // threads to it. One that comes after the controller's terminate() has
    // returned is answered with nothing read: its controller has gone.
    template <typename Answer>
    tresult callback (std::string what, Answer&& answer)
    {
        // The entry is pushed before the answer runs, so a callback that never returns still shows
        // in the records.
        LockingVst3Host::Callback entry;
        entry.what = std::move (what);
        // Atomic because callbacks arrive on any thread while the UI thread attaches and removes
        // the view.
        entry.viewAttached = viewAttachedNow.load();

        if (std::this_thread::get_id() == uiThreadId)
        {
            entry.thread = LockingVst3Host::Callback::Thread::hostsUi;
            // True when the UI thread made this callback from inside one of the host's own calls
            // into the plug-in.
            entry.insideHostCall = uiInsideCall;
        }
        else
        {
            // JUCE 7.0.5 names its message thread "JUCE Plugin Message
            // Thread", longer than the 15 characters Linux takes, so the
            // thread keeps the name of the thread that started it: the UI
            // thread, which makes the plug-in's objects and removes its views.
            // No other thread of the plug-in's is so started without a name
            // of its own.
            char name[32] {};
            // Reads the calling thread's own name; 32 bytes cover Linux's limit of 16 with the
            // terminator.
            pthread_getname_np (pthread_self(), name, sizeof (name));
            entry.threadName = name;
            entry.thread = std::string (name) == uiThreadName ? LockingVst3Host::Callback::Thread::pluginsMessageThread
                                                              : LockingVst3Host::Callback::Thread::other;
        }

        // An index is kept rather than a reference, since other callbacks may push entries and
        // move the vector before this one finishes.
        size_t index = 0;

        {
            const std::lock_guard held (recordsLock);
            index = records.callbacks.size();
            records.callbacks.push_back (entry);
            // Counts callbacks between this point and their end, so noCallbackUnderWay can wait
            // for all of them to return.
            ++callbacksUnderWay;
        }

        tresult result = kResultOk;

        // After terminate() nothing is answered and the result stays kResultOk.
        if (! controllerTerminated.load())
        {
            // Only callbacks off the UI thread are handed over; on it the answer runs in place,
            // since queueing it would wait on itself.
            if (handsCallbacksToUiThread.load() && std::this_thread::get_id() != uiThreadId)
            {
                // Tells exitProcessRightAfter that some callback now waits on the UI thread.
                ++callbacksWaiting;
                const bool ran = onUiThread ([&] { result = answer(); });
                --callbacksWaiting;

                // A hand-over the UI thread does not finish within the bound is answered
                // kResultFalse.
                if (! ran)
                    result = kResultFalse;
            }
            else
            {
                result = answer();
            }
        }

        const std::lock_guard held (recordsLock);

        // Checked again after the answer, so a callback that was running when terminate() returned
        // is marked too.
        if (controllerTerminated.load())
            records.callbacks[index].afterTerminate = true;

        --callbacksUnderWay;
        return result;
    }

    //==============================================================================
    // Every call into the plug-in under the host's lock, as Ardour makes it;
    // made inside a call that holds the lock already, it runs on in it.
    template <typename Call>
    void underHostLock (Call&& call)
    {
        // heldByThisThread runs the call without unlocking afterwards, so the outer holder keeps
        // the lock; timedOut skips the call and only counts the wait.
        const auto taken = hostLock.lock (WaitLimits::hang());

        if (taken == HostLock::Result::timedOut)
        {
            const std::lock_guard held (recordsLock);
            ++records.lockWaitsPastBound;
            return;
        }

        // Callbacks made during call are recorded as inside a host call; the earlier value is
        // restored so nested calls unwind correctly.
        const bool wasInside = std::exchange (uiInsideCall, true);
        call();
        uiInsideCall = wasInside;

        if (taken == HostLock::Result::taken)
            hostLock.unlock();
    }

    // A call into the plug-in that changes what it runs (a program, a
    // value, a state): under the host's lock, unless the host makes it
    // without (makeCallsWithoutLock: a preset browser, a session load).
    template <typename Call>
    void callIntoPlugin (Call&& call)
    {
        // Each lockless call uses up one of the count; compare_exchange_weak reloads unlocked on
        // failure and the loop tries again. Example: a count of 2 lets the next two calls skip the
        // lock, and the third takes it.
        for (int unlocked = callsWithoutLock.load(); unlocked > 0;)
        {
            if (callsWithoutLock.compare_exchange_weak (unlocked, unlocked - 1))
            {
                const bool wasInside = std::exchange (uiInsideCall, true);
                call();
                uiInsideCall = wasInside;
                return;
            }
        }

        underHostLock (std::forward<Call> (call));
    }

    tresult restartComponent (int32 flags)
    {
        // Only a request made inside process(), on the audio thread, skips the lock: that thread
        // already holds it through tryLock.
        const bool fromProcess = inProcess.load() && std::this_thread::get_id() == audioThreadId;

        {
            const std::lock_guard held (recordsLock);
            ++records.restarts;
        }

        // Nothing to do for a request without flags: this kind of host
        // answers it at once, without its lock.
        if (flags == 0 && lockKind.load() == LockingVst3Host::LockKind::flaggedRequests)
            return kResultOk;

        // Every other request is answered under the host lock; one arriving inside a host call
        // finds the lock held by its own thread.
        if (! fromProcess)
        {
            const auto taken = hostLock.lock (WaitLimits::hang());

            switch (taken)
            {
                case HostLock::Result::taken:
                    break;

                case HostLock::Result::heldByThisThread:
                {
                    // Ardour would wait here for good.
                    const std::lock_guard held (recordsLock);
                    ++records.restartsInsideHostCalls;
                    return kResultOk;
                }

                case HostLock::Result::timedOut:
                {
                    const std::lock_guard held (recordsLock);
                    ++records.lockWaitsPastBound;
                    return kResultOk;
                }
            }
        }

        // For a value-change request, the host's marked copies go to the controller first when
        // that option is on, then every value is read back.
        if ((flags & Vst::kParamValuesChanged) != 0)
        {
            if (controlsReadDuringReadBacks.load())
                handMarkedCopiesToController();

            // A slow host reads back for a while (never in a test's own wait).
            if (const auto time = readBackTime.load(); time.count() > 0)
                std::this_thread::sleep_for (time);

            readBack();
        }

        if ((flags & Vst::kLatencyChanged) != 0)
        {
            // The processor's latency is read under the host lock and stored under viewLock;
            // recordsLock is taken inside viewLock here.
            const int latency = (int) processor->getLatencySamples();
            const std::lock_guard held (viewLock);
            hostLatency = latency;
            const std::lock_guard heldRecords (recordsLock);
            ++records.latencyReads;
        }

        // Releases only what this request took: a request from process() leaves the lock for the
        // audio thread to release.
        if (! fromProcess)
            hostLock.unlock();

        return kResultOk;
    }

    // The generic controls refresh (Ardour's get_parameter): each value the
    // host set itself since the controller last had it goes to the
    // controller. The caller holds the host's lock.
    void handMarkedCopiesToController()
    {
        // Pairs are gathered and their marks cleared under viewLock, then handed over after it is
        // released, so setParamNormalized runs without the host's copies locked.
        std::vector<std::pair<Vst::ParamID, double>> handOver;

        {
            const std::lock_guard held (viewLock);

            for (size_t i = 0; i < ids.size(); ++i)
            {
                if (toController[i])
                {
                    toController[i] = false;
                    handOver.emplace_back (ids[i], shadow[i]);
                }
            }
        }

        for (const auto& [id, value] : handOver)
            controller->setParamNormalized (id, value);
    }

    // Ardour's update_shadow_data: every value that differs from the host's
    // copy is taken into it and handed to the processor in process().
    void readBack()
    {
        // Doubles are compared with !=, so only exact differences count; each changed value is
        // queued for the processor and counted.
        int changed = 0;

        {
            const std::lock_guard held (viewLock);

            for (size_t i = 0; i < ids.size(); ++i)
            {
                // getParamNormalized is called with viewLock held, so a performEdit from another
                // thread during this loop waits for it.
                const auto value = controller->getParamNormalized (ids[i]);

                if (value != shadow[i])
                {
                    shadow[i] = value;
                    queueInput (ids[i], value);
                    ++changed;
                }
            }

            // The program parameter is not in ids: its read-back updates only hostProgram and
            // queues nothing for the processor.
            if (programId.has_value())
                hostProgram = controller->getParamNormalized (*programId);
        }

        const std::lock_guard held (recordsLock);
        ++records.readBacks;
        records.valuesChangedByReadBacks += changed;
    }

    // The copy is marked for the controller, so the value returns to it at the next controls
    // refresh. An id the host does not list (the program parameter among them) still counts as an
    // edit but changes no copy and queues nothing.
    tresult performEdit (Vst::ParamID id, Vst::ParamValue value)
    {
        {
            const std::lock_guard held (viewLock);

            if (const auto index = indexOf (id))
            {
                shadow[*index] = value;
                toController[*index] = true;
                queueInput (id, value);
            }
        }

        const std::lock_guard held (recordsLock);
        ++records.edits;
        return kResultOk;
    }

    std::optional<size_t> indexOf (Vst::ParamID id) const
    {
        // The index found is valid for ids, names, shadow and toController alike, since load()
        // fills all four in step.
        for (size_t i = 0; i < ids.size(); ++i)
            if (ids[i] == id)
                return i;

        return std::nullopt;
    }

    std::optional<size_t> indexOf (const juce::String& name) const
    {
        // When titles repeat, the first parameter with that title wins.
        for (size_t i = 0; i < names.size(); ++i)
            if (names[i] == name)
                return i;

        return std::nullopt;
    }

    // viewLock or a thread of its own: the changes the next process() call hands over.
    void queueInput (Vst::ParamID id, Vst::ParamValue value)
    {
        // inputLock guards pendingInput alone; callers holding viewLock take it inside that lock,
        // and no path takes viewLock while holding it.
        const std::lock_guard held (inputLock);
        pendingInput.add (id, value);
    }

    // Ardour 7.3's VST3PI::load_state: the component's state, then the
    // controller's. The host reads every value back only when the controller
    // says it took the state (kResultOk); otherwise it hands the controller
    // the component's state once more (synchronize_states) and reads back
    // only if that one is taken. True when the component took the state.
    bool loadStateAsArdour (const std::vector<char>& state)
    {
        // One buffer serves both readers: it is filled once and rewound before each.
        MemoryStream stream;
        int32 written = 0;
        stream.write (const_cast<char*> (state.data()), (int32) state.size(), &written);
        stream.rewind();
        // The component's answer decides the return value; the controller's decides only whether
        // values are read back.
        const bool loaded = component->setState (&stream) == kResultOk;

        stream.rewind();
        bool synced = controller->setComponentState (&stream) == kResultOk;

        if (! synced)
        {
            MemoryStream again;

            // The second attempt uses the component's state as it now reports it, which need not
            // match the bytes given.
            if (component->getState (&again) == kResultOk)
            {
                again.rewind();
                synced = controller->setComponentState (&again) == kResultOk;
            }
        }

        if (loaded && synced)
            readBack();

        return loaded;
    }

    //==============================================================================
    void audioLoop()
    {
        // Each turn runs one block only if the host lock is free, then sleeps 1 ms; a turn that
        // finds the lock held runs nothing, so projectTimeSamples advances only by blocks run.
        audioThreadId = std::this_thread::get_id();
        pthread_setname_np (pthread_self(), "Host audio");
        std::vector<float> left ((size_t) blockSize), right ((size_t) blockSize), outLeft ((size_t) blockSize),
            outRight ((size_t) blockSize);
        float* inputChannels[] = { left.data(), right.data() };
        float* outputChannels[] = { outLeft.data(), outRight.data() };
        ParamChanges inputChanges, outputChanges;

        while (! audioStopping.load())
        {
            if (hostLock.tryLock())
            {
                inProcess = true;
                // Inputs are zeroed every block, so the plug-in hears silence except for a
                // measurement's impulse.
                std::fill (left.begin(), left.end(), 0.0f);
                std::fill (right.begin(), right.end(), 0.0f);

                // A measurement starts at the next block run: one 1.0 sample at the start of both
                // inputs, then the left output is collected until the window is full.
                if (measureRequested.load() && ! measuring)
                {
                    measuring = true;
                    measured.clear();
                    left[0] = right[0] = 1.0f;
                }

                {
                    const std::lock_guard held (inputLock);
                    // This block takes every pending change; clear() afterwards leaves
                    // pendingInput empty whatever state the move left it in.
                    inputChanges = std::move (pendingInput);
                    pendingInput.clear();
                }

                // Output changes belong to one block: the last block's reports are dropped before
                // the plug-in writes new ones.
                outputChanges.clear();

                Vst::AudioBusBuffers inputs, outputs;
                inputs.numChannels = outputs.numChannels = 2;
                inputs.channelBuffers32 = inputChannels;
                outputs.channelBuffers32 = outputChannels;

                // A steady 120 BPM, with only the tempo flagged valid; the position counts the
                // samples of blocks run since start.
                Vst::ProcessContext context {};
                context.sampleRate = sampleRate;
                context.projectTimeSamples = samplesProcessed;
                context.state = Vst::ProcessContext::kTempoValid;
                context.tempo = 120.0;

                Vst::ProcessData data;
                data.processMode = Vst::kRealtime;
                data.symbolicSampleSize = Vst::kSample32;
                data.numSamples = blockSize;
                // One stereo bus each way, matching the arrangement asked for in load().
                data.numInputs = data.numOutputs = 1;
                data.inputs = &inputs;
                data.outputs = &outputs;
                data.inputParameterChanges = &inputChanges;
                data.outputParameterChanges = &outputChanges;
                data.processContext = &context;

                processor->process (data);
                samplesProcessed += blockSize;
                // Atomic because processedEverythingQueued reads the count from other threads.
                ++blocksProcessed;
                inProcess = false;
                // Unlocked before the outputs are handled, so the host's bookkeeping does not hold
                // up the UI thread's calls.
                hostLock.unlock();

                // Values the plug-in reports: the host's copy takes them, to
                // be handed to the controller when it next reads them.
                if (! outputChanges.empty())
                {
                    const std::lock_guard held (viewLock);

                    for (const auto& [id, value] : outputChanges.lastValues())
                    {
                        // A reported value equal to the copy is ignored; one that differs marks
                        // the copy for the controller and is not queued back to the processor that
                        // sent it.
                        if (const auto index = indexOf (id); index.has_value() && shadow[*index] != value)
                        {
                            shadow[*index] = value;
                            toController[*index] = true;
                        }
                    }
                }

                if (measuring)
                {
                    measured.insert (measured.end(), outLeft.begin(), outLeft.end());

                    // Compared after whole blocks, so up to a block more than the window may be
                    // searched. Example: a window of 1000 with 512-sample blocks collects 1024
                    // samples.
                    if ((int) measured.size() >= measureWindow.load())
                    {
                        // Only samples louder than 0.25 count, and the first of equal peaks wins;
                        // with none, peak stays -1, which measureDelay reports as nothing.
                        int peak = -1;
                        float largest = 0.25f;

                        for (size_t i = 0; i < measured.size(); ++i)
                        {
                            if (std::abs (measured[i]) > largest)
                            {
                                largest = std::abs (measured[i]);
                                peak = (int) i;
                            }
                        }

                        measuredDelay = peak;
                        measuring = false;
                        // Cleared last, after measuredDelay is stored, so a waiter that sees it
                        // false reads the result.
                        measureRequested = false;
                    }
                }
            }

            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }
    }

    //==============================================================================
    // Ends the instance, on the UI thread: its view, processing, handler and
    // connection, the controller's and the component's terminate, their
    // release and the module's exit. The library stays loaded.
    void takeDown()
    {
        // Returns at once when no component was made; otherwise the view, window, processing,
        // handler, connections, controller, component, factory and module are ended in that order.
        if (component == nullptr)
            return;

        if (view != nullptr)
        {
            // Dropped first, so callbacks made while the view is removed record it as detached.
            viewAttachedNow = false;

            if (viewAttached)
                view->removed();

            view->setFrame (nullptr);
            view->release();
            view = nullptr;
            viewAttached = false;
        }

        if (display != nullptr)
        {
            XDestroyWindow (display, window);
            XCloseDisplay (display);
            display = nullptr;
        }

        // The interfaces stay valid until the component is released: a
        // callback that comes during the teardown still reads the controller
        // and the processor.
        if (processor != nullptr)
        {
            // Processing stops before the component is deactivated; both callers have joined the
            // audio thread before this.
            processor->setProcessing (false);
            component->setActive (false);
        }

        // The controller loses its handler before the connection is broken and before its
        // terminate().
        if (controller != nullptr)
            controller->setComponentHandler (nullptr);

        if (componentConnection != nullptr && controllerConnection != nullptr)
        {
            componentConnection->disconnect (controllerConnection);
            controllerConnection->disconnect (componentConnection);
        }

        if (componentConnection != nullptr)
            componentConnection->release();

        if (controllerConnection != nullptr)
            controllerConnection->release();

        componentConnection = controllerConnection = nullptr;

        // A controller of its own is terminated here; one that is the component itself is
        // terminated once, through the component below.
        if (controller != nullptr && separateController)
            controller->terminate();

        // From here on the plug-in keeps no interface of the host's.
        controllerTerminated = true;

        if (controller != nullptr)
            controller->release();

        if (processor != nullptr)
            processor->release();

        // component cannot be null here, by the check at the top.
        component->terminate();
        component->release();
        controller = nullptr;
        processor = nullptr;
        component = nullptr;

        if (factory != nullptr)
            factory->release();

        factory = nullptr;

        // ModuleExit runs only when the module exports it, and at most once, since the pointer is
        // cleared after.
        if (moduleExit != nullptr)
            moduleExit();

        moduleExit = nullptr;
    }

    //==============================================================================
    static constexpr const char* uiThreadName = "Host UI";

    HostContext hostContext;
    // handler and frame refer back to these Parts and live as long as they do, so the pointers the
    // plug-in holds stay valid until takeDown takes them back.
    Handler handler { *this };
    Frame frame { *this };
    const double sampleRate;
    const int blockSize;

    // The dlopen handle; dlclose is never called on it.
    void* library = nullptr;
    bool (*moduleExit)() = nullptr;
    IPluginFactory* factory = nullptr;
    Vst::IComponent* component = nullptr;
    Vst::IAudioProcessor* processor = nullptr;
    Vst::IEditController* controller = nullptr;
    Vst::IConnectionPoint* componentConnection = nullptr;
    Vst::IConnectionPoint* controllerConnection = nullptr;
    // True when the controller was made from its own class id instead of being found on the
    // component.
    bool separateController = false;

    // The parameters the host lists, in the controller's order, without the program parameter;
    // names, shadow and toController run parallel to it.
    std::vector<Vst::ParamID> ids;
    std::vector<juce::String> names;
    std::optional<Vst::ParamID> programId;
    // The program parameter's stepCount; program n sits at n / programSteps.
    int programSteps = 0;

    HostLock hostLock;
    std::mutex viewLock; // the host's copies and its latency; never held while the host lock is waited for
    std::vector<double> shadow;
    // Set when the host's copy holds a value the controller has not been given; cleared when
    // handMarkedCopiesToController hands it over.
    std::vector<bool> toController;
    // -1 until load() reads the program parameter, and stays so when there is none.
    double hostProgram = -1.0;
    // -1 until load() reads the processor's latency at activation.
    int hostLatency = -1;

    std::mutex inputLock;
    ParamChanges pendingInput;

    mutable std::mutex recordsLock;
    Records records;
    int callbacksUnderWay = 0; // guarded by recordsLock

    std::atomic<bool> uiStopping { false }, audioStopping { false };
    std::thread::id uiThreadId, audioThreadId;
    std::atomic<bool> inProcess { false };
    std::atomic<bool> controlsReadDuringReadBacks { false };
    std::atomic<LockingVst3Host::LockKind> lockKind { LockingVst3Host::LockKind::everyRequest };
    // How many coming callIntoPlugin calls skip the lock; makeCallsWithoutLock sets it.
    std::atomic<int> callsWithoutLock { 0 };
    std::atomic<bool> controllerTerminated { false };
    std::atomic<bool> uiParked { false };
    std::atomic<bool> viewAttachedNow { false };
    std::atomic<bool> handsCallbacksToUiThread { false };
    std::atomic<int> callbacksWaiting { 0 };
    // The pause taken before each read-back; zero means none.
    std::atomic<std::chrono::milliseconds> readBackTime { std::chrono::milliseconds (0) };
    bool uiInsideCall = false; // the UI thread's own
    std::mutex queueLock;
    std::deque<std::function<void()>> queue;
    std::vector<FdHandler> fdHandlers;
    std::vector<Timer> timers;

    // Written and read only by the audio thread.
    int64 samplesProcessed = 0;
    std::atomic<int64> blocksProcessed { 0 };
    std::atomic<bool> measureRequested { false };
    std::atomic<int> measureWindow { 0 };
    std::atomic<int> measuredDelay { -1 };
    // The audio thread's measurement state; measured holds the left output collected so far.
    bool measuring = false;
    std::vector<float> measured;

    IPlugView* view = nullptr;
    // The UI thread's own; viewAttachedNow mirrors it for callbacks on other threads.
    bool viewAttached = false;
    Display* display = nullptr;
    ::Window window = 0;

    // The UI thread starts first in load(); the audio thread starts only once loading has
    // succeeded.
    std::thread uiThread, audioThread;
};

//==============================================================================
LockingVst3Host::LockingVst3Host() = default;

// Everything that touches the plug-in during loading runs on the UI thread, so the plug-in's
// objects are made there.
std::unique_ptr<LockingVst3Host> LockingVst3Host::load (const std::string& binaryPath, const juce::String& hostName,
                                                        double sampleRate, int blockSize, std::string& error)
{
    std::unique_ptr<LockingVst3Host> host (new LockingVst3Host());
    host->parts = std::make_unique<Parts> (hostName, sampleRate, blockSize);
    auto& p = *host->parts;
    // Captures the Parts, not the host, so the thread's reference stays valid when host is moved
    // out of this function.
    p.uiThread = std::thread ([&p] { p.uiLoop(); });

    const bool returned = p.onUiThread ([&] {
        // RTLD_LOCAL keeps the plug-in's symbols from resolving references of libraries loaded
        // later.
        p.library = dlopen (binaryPath.c_str(), RTLD_NOW | RTLD_LOCAL);

        if (p.library == nullptr)
        {
            error = "cannot load " + binaryPath + ": " + dlerror();
            return;
        }

        using ModuleEntry = bool (*) (void*);
        using GetFactory = IPluginFactory* (*)();

        // ModuleEntry is optional: a module without it goes on, one whose entry returns false ends
        // loading.
        if (auto entry = reinterpret_cast<ModuleEntry> (dlsym (p.library, "ModuleEntry")); entry != nullptr && ! entry (p.library))
        {
            error = "ModuleEntry failed";
            return;
        }

        p.moduleExit = reinterpret_cast<bool (*)()> (dlsym (p.library, "ModuleExit"));
        auto getFactory = reinterpret_cast<GetFactory> (dlsym (p.library, "GetPluginFactory"));

        if (getFactory == nullptr || (p.factory = getFactory()) == nullptr)
        {
            error = "no plug-in factory";
            return;
        }

        std::optional<PClassInfo> effect;

        // Every class is looked at, and when several are audio effects the last one wins.
        for (int32 i = 0; i < p.factory->countClasses(); ++i)
        {
            PClassInfo info {};

            if (p.factory->getClassInfo (i, &info) == kResultOk && std::strcmp (info.category, kVstAudioEffectClass) == 0)
                effect = info;
        }

        if (! effect.has_value()
            || p.factory->createInstance (effect->cid, Vst::IComponent::iid, (void**) &p.component) != kResultOk
            || p.component == nullptr || p.component->initialize (&p.hostContext) != kResultOk)
        {
            error = "no audio effect could be made";
            return;
        }

        // A component that is also its own controller answers IEditController; otherwise the
        // controller is made from the class id the component names and initialised with the same
        // host context.
        if (p.component->queryInterface (Vst::IEditController::iid, (void**) &p.controller) != kResultOk || p.controller == nullptr)
        {
            TUID controllerId {};

            if (p.component->getControllerClassId (controllerId) != kResultOk
                || p.factory->createInstance (controllerId, Vst::IEditController::iid, (void**) &p.controller) != kResultOk
                || p.controller == nullptr || p.controller->initialize (&p.hostContext) != kResultOk)
            {
                error = "no edit controller could be made";
                return;
            }

            p.separateController = true;
        }

        // Before the two are connected, as Ardour and JUCE's hosting do: JUCE's
        // wrapper hands the processor the handler it has when connected.
        p.controller->setComponentHandler (&p.handler);

        // Either object may lack IConnectionPoint; the two are connected, each to the other, only
        // when both have one.
        p.component->queryInterface (Vst::IConnectionPoint::iid, (void**) &p.componentConnection);
        p.controller->queryInterface (Vst::IConnectionPoint::iid, (void**) &p.controllerConnection);

        if (p.componentConnection != nullptr && p.controllerConnection != nullptr)
        {
            p.componentConnection->connect (p.controllerConnection);
            p.controllerConnection->connect (p.componentConnection);
        }

        // The controller learns the component's state, as hosts sync them.
        MemoryStream state;

        if (p.component->getState (&state) == kResultOk)
        {
            state.rewind();
            p.controller->setComponentState (&state);
        }

        // Parameters the controller fails to describe are skipped; the program-change parameter is
        // kept apart from the host's list.
        for (int32 i = 0; i < p.controller->getParameterCount(); ++i)
        {
            Vst::ParameterInfo info {};

            if (p.controller->getParameterInfo (i, info) != kResultOk)
                continue;

            // Only one program parameter is kept: a later one replaces an earlier.
            if ((info.flags & Vst::ParameterInfo::kIsProgramChange) != 0)
            {
                p.programId = info.id;
                p.programSteps = info.stepCount;
                continue;
            }

            p.ids.push_back (info.id);
            p.names.push_back (fromString128 (info.title));
            // The copy starts from the controller's value after the component's state was synced
            // above, and nothing is marked for the controller.
            p.shadow.push_back (p.controller->getParamNormalized (info.id));
            p.toController.push_back (false);
        }

        if (p.programId.has_value())
            p.hostProgram = p.controller->getParamNormalized (*p.programId);

        if (p.component->queryInterface (Vst::IAudioProcessor::iid, (void**) &p.processor) != kResultOk || p.processor == nullptr)
        {
            error = "no audio processor";
            return;
        }

        // Stereo in and out are asked for, and process() is given two channels each way.
        Vst::SpeakerArrangement stereoIn = Vst::SpeakerArr::kStereo, stereoOut = Vst::SpeakerArr::kStereo;
        p.processor->setBusArrangements (&stereoIn, 1, &stereoOut, 1);
        p.component->activateBus (Vst::kAudio, Vst::kInput, 0, true);
        p.component->activateBus (Vst::kAudio, Vst::kOutput, 0, true);

        // Realtime mode, 32-bit samples, the host's block size as the most samples per block, and
        // its rate.
        Vst::ProcessSetup setup { Vst::kRealtime, Vst::kSample32, blockSize, sampleRate };

        if (p.processor->setupProcessing (setup) != kResultOk || p.component->setActive (true) != kResultOk)
        {
            error = "the plug-in refused to be activated";
            return;
        }

        p.processor->setProcessing (true);
        // The host's latency starts as the processor's at activation; later only a kLatencyChanged
        // request updates it.
        p.hostLatency = (int) p.processor->getLatencySamples();
    });

    // A load that does not return within the bound leaves the UI thread inside the plug-in.
    if (! returned)
        error = "loading did not return";

    if (! error.empty())
    {
        // The host is destroyed on return; responsive false makes its destructor end the process
        // at once instead of waiting on a stuck UI thread, while a load that failed but returned
        // is taken down in order.
        host->responsive = returned;
        return nullptr;
    }

    // Starts only after processing is on, so its first tryLock may run a block at once.
    p.audioThread = std::thread ([&p] { p.audioLoop(); });
    return host;
}

// Stops audio first so no block runs during teardown, then takes the instance down on the UI
// thread, then stops and joins that thread.
LockingVst3Host::~LockingVst3Host()
{
    if (parts == nullptr)
        return;

    auto& p = *parts;

    if (! responsive)
    {
        // The UI thread is stuck inside the plug-in: nothing can be taken
        // down in order. The test has failed already; the process ends here.
        std::fprintf (stderr, "The host froze inside the plug-in: the test process ends without taking it down.\n");
        std::fflush (stderr);
        // _Exit skips static destructors and atexit handlers, which could otherwise wait on the
        // stuck thread.
        std::_Exit (1);
    }

    p.audioStopping = true;

    // After endInstance the audio thread is joined already and joinable() is false.
    if (p.audioThread.joinable())
        p.audioThread.join();

    // After endInstance, takeDown returns at once, since component is null.
    const bool returned = p.onUiThread ([&p] { p.takeDown(); });

    if (! returned)
    {
        std::fprintf (stderr, "The plug-in did not let the host take it down.\n");
        std::fflush (stderr);
        std::_Exit (1);
    }

    // The UI thread runs whatever is still queued before it ends.
    p.uiStopping = true;
    p.uiThread.join();
}

//==============================================================================
bool LockingVst3Host::openEditor()
{
    auto& p = *parts;
    bool opened = false;

    // Once responsive is false the && skips the hand-over and nothing is queued; every later
    // action fails the same way.
    responsive = responsive && p.onUiThread ([&p, &opened] {
        p.view = p.controller->createView (Vst::ViewType::kEditor);

        // Only X11 embedding is offered; a view that does not support it is kept in view but never
        // attached.
        if (p.view == nullptr || p.view->isPlatformTypeSupported (kPlatformTypeX11EmbedWindowID) != kResultTrue)
            return;

        p.display = XOpenDisplay (nullptr);

        if (p.display == nullptr)
            return;

        ViewRect size {};
        p.view->getSize (&size);
        // At least 1 by 1, since X refuses a window of zero size.
        p.window = XCreateSimpleWindow (p.display, DefaultRootWindow (p.display), 0, 0,
                                        (unsigned) std::max (1, size.getWidth()), (unsigned) std::max (1, size.getHeight()),
                                        0, 0, 0);
        XMapWindow (p.display, p.window);
        // XSync makes the window exist on the server before its id goes to the plug-in.
        XSync (p.display, False);

        // The frame is set before attached(), so the plug-in can find the run loop while
        // attaching.
        p.view->setFrame (&p.frame);
        opened = p.view->attached (reinterpret_cast<void*> (p.window), kPlatformTypeX11EmbedWindowID) == kResultOk;
        p.viewAttached = opened;
        p.viewAttachedNow = opened;
    });

    return responsive && opened;
}

// Only detaches: the view and window stay for attachEditorAgain.
bool LockingVst3Host::removeEditor()
{
    auto& p = *parts;
    bool removed = false;

    responsive = responsive && p.onUiThread ([&p, &removed] {
        if (p.view == nullptr || ! p.viewAttached)
            return;

        p.viewAttachedNow = false;
        removed = p.view->removed() == kResultOk;
        p.viewAttached = false;
    });

    return responsive && removed;
}

// Needs a view that was made and then detached, with the host's window still open; it reuses that
// window.
bool LockingVst3Host::attachEditorAgain()
{
    auto& p = *parts;
    bool attached = false;

    responsive = responsive && p.onUiThread ([&p, &attached] {
        if (p.view == nullptr || p.viewAttached || p.display == nullptr)
            return;

        attached = p.view->attached (reinterpret_cast<void*> (p.window), kPlatformTypeX11EmbedWindowID) == kResultOk;
        p.viewAttached = attached;
        p.viewAttachedNow = attached;
    });

    return responsive && attached;
}

// Detaches if attached, then gives up the view; the X window stays open until takeDown.
bool LockingVst3Host::releaseEditor()
{
    auto& p = *parts;
    bool released = false;

    responsive = responsive && p.onUiThread ([&p, &released] {
        if (p.view == nullptr)
            return;

        p.viewAttachedNow = false;

        if (p.viewAttached)
            p.view->removed();

        p.view->setFrame (nullptr);
        p.view->release();
        p.view = nullptr;
        p.viewAttached = false;
        released = true;
    });

    return responsive && released;
}

void LockingVst3Host::setLockKind (LockKind kind)
{
    // Read by restartComponent for each request; everyRequest until set.
    parts->lockKind = kind;
}

void LockingVst3Host::makeCallsWithoutLock (int count)
{
    // Replaces any lockless calls left rather than adding to them.
    parts->callsWithoutLock = count;
}

// Unmaps the host's window without touching the view, which stays attached.
bool LockingVst3Host::hideEditor()
{
    auto& p = *parts;
    bool hidden = false;

    responsive = responsive && p.onUiThread ([&p, &hidden] {
        if (p.display == nullptr)
            return;

        XUnmapWindow (p.display, p.window);
        XSync (p.display, False);
        hidden = true;
    });

    return responsive && hidden;
}

//==============================================================================
namespace
{
// The host's generic controls refresh, under the host's lock.
void readControlsNow (LockingVst3Host::Parts& p)
{
    // On the UI thread; inside a host call it runs under the lock that call holds.
    p.underHostLock ([&p] { p.handMarkedCopiesToController(); });
}

// Inside one call into the plug-in: the host's copy of the program, the processor's next block,
// then the controller, in that order.
void pickProgram (LockingVst3Host::Parts& p, double position, bool controlsReadAfterwards)
{
    p.callIntoPlugin ([&] {
        {
            // The host's copy of the program: the slot it picked.
            const std::lock_guard held (p.viewLock);
            p.hostProgram = position;
        }

        // Queued before the controller hears of it, so the processor gets the program in the next
        // block whatever the controller's reaction posts.
        p.queueInput (*p.programId, position);
        p.controller->setParamNormalized (*p.programId, position);
    });

    // As Ardour's generic controls after a program: the refresh comes right
    // after the host's call, before anything the plug-in posted meanwhile.
    if (controlsReadAfterwards)
        readControlsNow (p);
}
} // namespace

bool LockingVst3Host::pickProgramByParameter (int program, bool controlsReadAfterwards)
{
    auto& p = *parts;

    // Fails without touching the plug-in when the controller has no stepped program parameter.
    if (! p.programId.has_value() || p.programSteps <= 0)
        return false;

    // In single precision, as Ardour computes it.
    const double position = (double) ((float) program / (float) p.programSteps);
    // Example: program 5 with 37 steps gives 5.0f / 37.0f, widened to double.
    responsive = responsive && p.onUiThread ([&] { pickProgram (p, position, controlsReadAfterwards); });
    return responsive;
}

namespace
{
// The position of the named program in the program list the edit controller
// offers (IUnitInfo), in single precision as Ardour computes it from its
// preset's number; nothing when the list does not name it. The UI thread.
std::optional<double> programListPosition (LockingVst3Host::Parts& p, const juce::String& name)
{
    // The reference taken here is released before return on every path past the query.
    Vst::IUnitInfo* units = nullptr;

    if (p.controller->queryInterface (Vst::IUnitInfo::iid, (void**) &units) != kResultOk || units == nullptr)
        return std::nullopt;

    Vst::UnitInfo unit {};
    Vst::ProgramListInfo list {};
    int program = -1;

    // Only the first unit's program list is searched; with no units or no matching list,
    // programCount stays 0 and no position results.
    if (units->getUnitCount() > 0 && units->getUnitInfo (0, unit) == kResultOk)
    {
        for (int32 i = 0; i < units->getProgramListCount(); ++i)
        {
            Vst::ProgramListInfo info {};

            if (units->getProgramListInfo (i, info) == kResultOk && info.id == unit.programListId)
                list = info;
        }

        // Stops at the first program whose name matches exactly.
        for (int32 i = 0; i < list.programCount && program < 0; ++i)
        {
            Vst::String128 programName {};

            if (units->getProgramName (list.id, i, programName) == kResultOk && fromString128 (programName) == name)
                program = (int) i;
        }
    }

    units->release();

    // A one-program list has no position, since programCount - 1 would be zero. Example: program 5
    // in a list of 38 gives 5/37.
    if (program < 0 || list.programCount < 2 || ! p.programId.has_value())
        return std::nullopt;

    return (double) ((float) program / (float) (list.programCount - 1));
}
} // namespace

// False both when the list does not name the program and when the UI thread does not answer.
bool LockingVst3Host::pickProgramFromList (const juce::String& name, bool controlsReadAfterwards)
{
    auto& p = *parts;
    bool found = false;

    responsive = responsive && p.onUiThread ([&] {
        const auto position = programListPosition (p, name);

        if (! position.has_value())
            return;

        found = true;
        pickProgram (p, *position, controlsReadAfterwards);
    });

    return responsive && found;
}

// The program goes to the controller alone, the saved values to the host's copies, then the
// plug-in's read-back is awaited, then the state is loaded; true only when every step worked.
bool LockingVst3Host::loadSessionState (const juce::String& programName, const std::vector<std::pair<juce::String, double>>& savedValues,
                                        const std::vector<char>& state, bool readBackBetween)
{
    auto& p = *parts;
    bool loaded = false;

    responsive = responsive && p.onUiThread ([&] {
        const auto position = programListPosition (p, programName);

        if (! position.has_value())
            return;

        // The read-back count beforehand, so the wait below counts only read-backs that came after
        // it.
        const int readBacksBefore = [&p] {
            const std::lock_guard held (p.recordsLock);
            return p.records.readBacks;
        }();

        // Ardour's set_state takes no lock of its own. For the worst order
        // the host's copies stay out of the read-back's reach until all of
        // them are set, so that it comes after them.
        const bool wasInside = std::exchange (p.uiInsideCall, true);
        // With readBackBetween, viewLock is held across all the copies, so a read-back from the
        // plug-in's thread blocks until they are set; otherwise each copy takes the lock alone.
        std::unique_lock copiesSet (p.viewLock, std::defer_lock);

        if (readBackBetween)
            copiesSet.lock();

        // The saved program, to the controller's program parameter alone.
        p.controller->setParamNormalized (*p.programId, *position);

        // The saved values: the host's copies, to the processor in the next
        // process() call and to the controller when the host next reads
        // them (its set_parameter).
        bool everyValueKnown = true;

        for (const auto& [name, value] : savedValues)
        {
            std::unique_lock held (p.viewLock, std::defer_lock);

            // Taken per value only when copiesSet does not hold it, as a std::mutex may not be
            // locked twice by one thread.
            if (! copiesSet.owns_lock())
                held.lock();

            if (const auto index = p.indexOf (name))
            {
                p.shadow[*index] = value;
                p.toController[*index] = true;
                p.queueInput (p.ids[*index], value);
            }
            else
            {
                everyValueKnown = false;
            }
        }

        if (copiesSet.owns_lock())
            copiesSet.unlock();

        // The plug-in's read-back of the program comes now, on its own
        // message thread (no view is attached), before the host goes on.
        bool readBackCame = ! readBackBetween;
        // Without readBackBetween nothing is awaited. The wait runs on the UI thread with
        // uiInsideCall set, so callbacks meanwhile count as inside a host call.
        const auto deadline = std::chrono::steady_clock::now() + WaitLimits::hang();

        while (! readBackCame && std::chrono::steady_clock::now() < deadline)
        {
            {
                const std::lock_guard held (p.recordsLock);
                readBackCame = p.records.readBacks > readBacksBefore;
            }

            if (! readBackCame)
                std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }

        // The state loads whether or not the read-back came, and its result is taken first.
        loaded = p.loadStateAsArdour (state) && everyValueKnown && readBackCame;
        p.uiInsideCall = wasInside;
    });

    return responsive && loaded;
}

// Takes no host lock: it watches only pendingInput and the block count, checking every millisecond
// within the bound.
bool LockingVst3Host::processedEverythingQueued()
{
    auto& p = *parts;
    const auto deadline = std::chrono::steady_clock::now() + WaitLimits::hang();
    std::optional<int64> after;

    // Once nothing waits for the next block, the block that took the last
    // values may still be running: the one after it has taken them for sure.
    while (std::chrono::steady_clock::now() < deadline)
    {
        if (! after.has_value())
        {
            const std::lock_guard held (p.inputLock);

            // Example: empty when 10 blocks are counted gives after 11, and true once 12 are
            // counted.
            if (p.pendingInput.empty())
                after = p.blocksProcessed.load() + 1;
        }

        if (after.has_value() && p.blocksProcessed.load() > *after)
            return true;

        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }

    return false;
}

// Changes only the host's copy: the processor gets it in its next block and the controller at the
// next controls refresh; the plug-in is not called and no host lock is taken.
bool LockingVst3Host::setParameterAsGenericControls (const juce::String& parameterName, double normalised)
{
    auto& p = *parts;
    bool set = false;

    responsive = responsive && p.onUiThread ([&] {
        const std::lock_guard held (p.viewLock);

        if (const auto index = p.indexOf (parameterName))
        {
            p.shadow[*index] = normalised;
            p.toController[*index] = true;
            p.queueInput (p.ids[*index], normalised);
            set = true;
        }
    });

    return responsive && set;
}

void LockingVst3Host::readControlsDuringReadBacks (bool shouldRead)
{
    // Read by restartComponent on each value-change request.
    parts->controlsReadDuringReadBacks = shouldRead;
}

bool LockingVst3Host::readControls()
{
    auto& p = *parts;
    // The refresh runs as a host call of its own from the UI thread.
    responsive = responsive && p.onUiThread ([&p] { readControlsNow (p); });
    return responsive;
}

// Picks the program without a refresh and removes the view in the same UI turn, so whatever the
// plug-in posts in reaction finds no view attached.
bool LockingVst3Host::pickProgramThenRemoveEditor (int program, bool release)
{
    auto& p = *parts;
    bool removed = false;

    if (! p.programId.has_value() || p.programSteps <= 0)
        return false;

    responsive = responsive && p.onUiThread ([&] {
        if (p.view == nullptr || ! p.viewAttached)
            return;

        // Example: program 3 with 37 steps is picked at 3.0f / 37.0f, as pickProgramByParameter
        // would.
        pickProgram (p, (double) ((float) program / (float) p.programSteps), false);
        p.viewAttachedNow = false;
        removed = p.view->removed() == kResultOk;
        p.viewAttached = false;

        if (release)
        {
            p.view->setFrame (nullptr);
            p.view->release();
            p.view = nullptr;
        }
    });

    return responsive && removed;
}

// The copy is not marked for the controller, since the controller is told the value directly in
// the same call.
bool LockingVst3Host::setParameter (const juce::String& parameterName, double normalised)
{
    auto& p = *parts;
    bool set = false;

    responsive = responsive && p.onUiThread ([&] {
        // Looked up before the host call, which then uses the index for the copy, the queue and
        // the controller.
        const auto index = p.indexOf (parameterName);

        if (! index.has_value())
            return;

        p.callIntoPlugin ([&] {
            {
                const std::lock_guard held (p.viewLock);
                p.shadow[*index] = normalised;
                p.toController[*index] = false;
            }

            p.queueInput (p.ids[*index], normalised);
            p.controller->setParamNormalized (p.ids[*index], normalised);
            set = true;
        });
    });

    return responsive && set;
}

std::optional<std::vector<char>> LockingVst3Host::saveState()
{
    auto& p = *parts;
    MemoryStream stream;
    bool saved = false;

    // getState runs under the host lock on the UI thread; nothing is returned when the component
    // refuses or the UI thread does not answer.
    responsive = responsive && p.onUiThread ([&] { p.underHostLock ([&] { saved = p.component->getState (&stream) == kResultOk; }); });

    if (! responsive || ! saved)
        return std::nullopt;

    return stream.bytes();
}

bool LockingVst3Host::loadState (const std::vector<char>& state)
{
    auto& p = *parts;
    bool loaded = false;

    responsive = responsive && p.onUiThread ([&] {
        // Made as a host call: under the lock unless lockless calls remain.
        p.callIntoPlugin ([&] { loaded = p.loadStateAsArdour (state); });
    });

    return responsive && loaded;
}

bool LockingVst3Host::endInstance()
{
    // A call that does nothing, made without holding the lock.
    return endInstanceRightAfter ([] (LockingVst3Host&) { return true; }, false);
}

// Stops audio, then in one UI turn runs call and takeDown, so nothing queued to the UI thread runs
// between them.
bool LockingVst3Host::endInstanceRightAfter (const std::function<bool (LockingVst3Host&)>& call, bool holdingLock)
{
    auto& p = *parts;

    // No block may run once the instance ends.
    p.audioStopping = true;

    if (p.audioThread.joinable())
        p.audioThread.join();

    bool called = false;

    responsive = responsive && p.onUiThread ([&] {
        // Only taken counts: a lock already held by the UI thread, or not free within the bound,
        // ends the turn before call runs.
        const bool locked = holdingLock && p.hostLock.lock (WaitLimits::hang()) == HostLock::Result::taken;

        if (holdingLock && ! locked)
            return;

        // Inside this turn the host's actions run at once, under the lock
        // held here when it is.
        called = call (*this);
        p.takeDown();

        if (locked)
            p.hostLock.unlock();
    });

    return responsive && called;
}

// Polls the count callback() keeps; false when some callback has not returned within the bound.
bool LockingVst3Host::noCallbackUnderWay()
{
    auto& p = *parts;
    const auto deadline = std::chrono::steady_clock::now() + WaitLimits::hang();

    for (;;)
    {
        {
            const std::lock_guard held (p.recordsLock);

            if (p.callbacksUnderWay == 0)
                return true;
        }

        if (std::chrono::steady_clock::now() >= deadline)
            return false;

        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }
}

void LockingVst3Host::setReadBackTime (std::chrono::milliseconds time)
{
    // Applies to each read-back made after it is set.
    parts->readBackTime = time;
}

void LockingVst3Host::handCallbacksToUiThread (bool shouldHand)
{
    // Read per callback, so only callbacks starting afterwards are affected.
    parts->handsCallbacksToUiThread = shouldHand;
}

// Never returns. After call the UI thread is parked; once some callback waits on it, std::exit
// runs static destructors and atexit handlers while that callback still waits. Each failure leaves
// through _Exit with its own status.
void LockingVst3Host::exitProcessRightAfter (const std::function<bool (LockingVst3Host&)>& call)
{
    auto& p = *parts;
    p.audioStopping = true;

    if (p.audioThread.joinable())
        p.audioThread.join();

    // The call, and from the same turn on the UI thread answers nothing more,
    // as in a host on its way out: a callback made on another thread waits on.
    bool called = false;

    if (! p.onUiThread ([&] {
            called = call (*this);
            // Takes effect after this pass of the queue: uiLoop runs the rest of the queue, then
            // sleeps while parked.
            p.uiParked = true;
        }))
        std::_Exit (exitStatusUnanswered);

    if (! called)
        std::_Exit (exitStatusCallFailed);

    const auto deadline = std::chrono::steady_clock::now() + WaitLimits::hang();

    // A callback counts as waiting once callback() has queued its answer for the parked UI thread.
    while (p.callbacksWaiting.load() == 0)
    {
        if (std::chrono::steady_clock::now() >= deadline)
            std::_Exit (exitStatusNoCallbackWaited);

        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }

    std::exit (0);
}

bool LockingVst3Host::threadRunning (const juce::String& name)
{
    // Each thread's name is read from its comm file; Linux keeps at most 15 characters, so longer
    // names never match.
    for (const auto& task : juce::File ("/proc/self/task").findChildFiles (juce::File::findDirectories, false))
        if (task.getChildFile ("comm").loadFileAsString().trim() == name)
            return true;

    return false;
}

//==============================================================================
std::optional<LockingVst3Host::View> LockingVst3Host::getView()
{
    auto& p = *parts;
    std::optional<View> view;

    // The host's copies are read under viewLock, then the controller's values under the host lock,
    // in two steps, so the two halves may differ if anything changes between.
    responsive = responsive && p.onUiThread ([&] {
        View v;
        {
            const std::lock_guard held (p.viewLock);
            v.values = p.shadow;
            v.latency = p.hostLatency;
            v.program = p.hostProgram;
        }
        v.names = p.names;

        // A lock wait past the bound leaves controllerValues empty and counts in
        // lockWaitsPastBound.
        p.underHostLock ([&] {
            for (const auto id : p.ids)
                v.controllerValues.push_back (p.controller->getParamNormalized (id));

            if (p.programId.has_value())
                v.controllerProgram = p.controller->getParamNormalized (*p.programId);
        });

        view = std::move (v);
    });

    return responsive ? view : std::nullopt;
}

std::optional<double> LockingVst3Host::hostValue (const juce::String& parameterName)
{
    auto& p = *parts;
    // The index is taken before the view and used into view->values, which holds shadow in ids
    // order.
    const auto index = p.indexOf (parameterName);
    const auto view = getView();

    if (! index.has_value() || ! view.has_value())
        return std::nullopt;

    return view->values[*index];
}

std::unique_ptr<juce::XmlElement> LockingVst3Host::processorState()
{
    auto& p = *parts;
    MemoryStream stream;
    bool read = false;

    // The state is read under the host lock on the UI thread.
    responsive = responsive && p.onUiThread ([&] { p.underHostLock ([&] { read = p.component->getState (&stream) == kResultOk; }); });

    if (! responsive || ! read)
        return nullptr;

    // The processor's binary XML chunk, possibly behind a header of JUCE's.
    const auto& bytes = stream.bytes();

    // A JUCE header may come first, so every offset is tried for the chunk's magic; offset + 8
    // leaves room for the magic and the 4-byte size after it.
    for (size_t offset = 0; offset + 8 <= bytes.size(); ++offset)
        if (std::memcmp (bytes.data() + offset, "VC2!", 4) == 0)
            return juce::AudioProcessor::getXmlFromBinary (bytes.data() + offset, (int) (bytes.size() - offset));

    return nullptr;
}

std::optional<int> LockingVst3Host::processorLatency()
{
    auto& p = *parts;
    std::optional<int> latency;
    // Asks the processor directly, without the host lock, unlike the latency stored in View.
    responsive = responsive && p.onUiThread ([&] { latency = (int) p.processor->getLatencySamples(); });
    return responsive ? latency : std::nullopt;
}

std::optional<int> LockingVst3Host::measureDelay (int window)
{
    auto& p = *parts;
    p.measuredDelay = -1;
    p.measureWindow = window;
    // window counts left-output samples; the audio thread starts at the next block it runs and
    // clears measureRequested when done.
    p.measureRequested = true;

    const auto deadline = std::chrono::steady_clock::now() + WaitLimits::hang();

    while (p.measureRequested.load())
    {
        if (std::chrono::steady_clock::now() >= deadline)
            return std::nullopt;

        std::this_thread::sleep_for (std::chrono::milliseconds (2));
    }

    const int delay = p.measuredDelay.load();
    // -1 means no sample louder than 0.25 came within the window.
    return delay >= 0 ? std::optional<int> (delay) : std::nullopt;
}

// Each check runs on the UI thread, every 2 ms, so between turns of its run loop; false on the
// bound or when the UI thread stops answering.
bool LockingVst3Host::runUntil (const std::function<bool()>& condition)
{
    auto& p = *parts;
    const auto deadline = std::chrono::steady_clock::now() + WaitLimits::hang();

    for (;;)
    {
        bool holds = false;
        responsive = responsive && p.onUiThread ([&] { holds = condition(); });

        if (! responsive)
            return false;

        if (holds)
            return true;

        if (std::chrono::steady_clock::now() >= deadline)
            return false;

        std::this_thread::sleep_for (std::chrono::milliseconds (2));
    }
}

//==============================================================================
LockingVst3Host::Records LockingVst3Host::getRecords() const
{
    const std::lock_guard held (parts->recordsLock);
    // A copy made under recordsLock, so every count in it belongs to the same moment.
    return parts->records;
}

void LockingVst3Host::clearRecords()
{
    const std::lock_guard held (parts->recordsLock);
    // Resets every count and list to its default; callbacksUnderWay is a separate field and stays
    // as it is.
    parts->records = {};
}
