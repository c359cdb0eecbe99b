#include "core/processor/Vst3HostView.h"

// The SDK's own headers, which some targets see as ours rather than as
// system headers: their warnings are not ours to mend.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wshadow"
#include <pluginterfaces/base/funknown.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivsthostapplication.h>
#include <pluginterfaces/vst/ivstunits.h>
#pragma GCC diagnostic pop

#include <chrono>
#include <cmath>

namespace
{
// An interface of a host or plug-in object, counted while held.
template <typename Interface>
class Counted
{
public:
    Counted() = default;
    explicit Counted (Steinberg::FUnknown* object) { reset (object); }
    ~Counted() { reset (nullptr); }

    Counted (const Counted&) = delete;
    Counted& operator= (const Counted&) = delete;

    // Holds the object's interface (nothing when it has none), the one held
    // before given back.
    void reset (Steinberg::FUnknown* object)
    {
        if (pointer != nullptr)
            pointer->release();

        pointer = nullptr;

        if (object != nullptr && object->queryInterface (Interface::iid, (void**) &pointer) != Steinberg::kResultOk)
            pointer = nullptr;
    }

    Interface* get() const noexcept { return pointer; }
    Interface* operator->() const noexcept { return pointer; }
    explicit operator bool() const noexcept { return pointer != nullptr; }

private:
    Interface* pointer = nullptr;
};
} // namespace

Steinberg::Vst::ParamValue Vst3HostView::programPosition (int program, int stepCount)
{
    if (stepCount <= 0 || program <= 0)
        return 0.0;

    if (program >= stepCount)
        return 1.0;

    // A host may take the position in single precision and cut off its
    // product with the step count (Ardour 7 does when told which program is
    // loaded), where program / steps can land just below the program: the
    // position then goes up by the least step of a float, which every way of
    // reading it (rounded, cut off, in double or single precision) takes for
    // the same program.
    auto position = (float) ((double) program / (double) stepCount);

    while ((int) (position * (float) stepCount) < program)
        position = std::nextafter (position, 1.0f);

    return (Steinberg::Vst::ParamValue) position;
}

Vst3HostView::~Vst3HostView()
{
    setComponentHandler (nullptr);
    endAnswerQuestion();
}

void Vst3HostView::setComponentHandler (Steinberg::FUnknown* handler)
{
    Steinberg::Vst::IComponentHandler* newHandler = nullptr;

    if (handler != nullptr)
        handler->queryInterface (Steinberg::Vst::IComponentHandler::iid, (void**) &newHandler); // counted when found

    std::unique_lock held (lock);
    waitForCallsToHost (held);

    if (componentHandler != nullptr)
        componentHandler->release();

    componentHandler = newHandler;
}

void Vst3HostView::setHostApplication (Steinberg::FUnknown* context)
{
    Counted<Steinberg::Vst::IHostApplication> host (context);
    Steinberg::Vst::String128 name {};

    if (! host || host->getName (name) != Steinberg::kResultOk)
        return;

    name[std::size (name) - 1] = 0;
    const auto hostName = juce::String (juce::CharPointer_UTF16 (reinterpret_cast<const juce::CharPointer_UTF16::CharType*> (name)));

    const std::lock_guard held (lock);
    hostTakesRequestsOffUiThread = hostName.containsIgnoreCase ("Ardour") || hostName.containsIgnoreCase ("Mixbus");

    // Known to hold its requests during its calls: never asked.
    if (hostTakesRequestsOffUiThread)
        answers = Answers::afterItsCall;
}

void Vst3HostView::listenerAdded (juce::AudioProcessorListener* listener)
{
    // JUCE's VST3 edit controller is both; nothing else that listens is.
    if (auto* controller = dynamic_cast<Steinberg::Vst::IEditController*> (listener))
    {
        const std::lock_guard held (lock);
        editController = controller;
    }
}

void Vst3HostView::listenerRemoved (juce::AudioProcessorListener* listener)
{
    if (auto* controller = dynamic_cast<Steinberg::Vst::IEditController*> (listener))
    {
        // The host's question ends with the instance (before the lock: the
        // question takes the lock after its own).
        endAnswerQuestion();

        std::unique_lock held (lock);

        if (editController != controller)
            return;

        waitForCallsToHost (held);

        // The wrapper's controller leaves in its terminate(), after which a
        // plug-in holds no host interface: the host may free its handler
        // then, whatever its reference count says. A controller connected
        // again brings the handler again.
        editController = nullptr;

        if (componentHandler != nullptr)
        {
            componentHandler->release();
            componentHandler = nullptr;
        }
    }
}

void Vst3HostView::waitForCallsToHost (std::unique_lock<std::recursive_mutex>& held)
{
    // A read-back that makes the host end the instance inside its own call
    // (on this thread) would wait for itself.
    callsToHostEnded.wait (held, [this] { return callsToHost == 0 || callsToHostThread == std::this_thread::get_id(); });
}

bool Vst3HostView::isEditController (juce::AudioProcessorListener* listener) const
{
    auto* controller = dynamic_cast<Steinberg::Vst::IEditController*> (listener);
    const std::lock_guard held (lock);
    return controller != nullptr && controller == editController;
}

bool Vst3HostView::canReload() const
{
    const std::lock_guard held (lock);
    return editController != nullptr && componentHandler != nullptr;
}

std::optional<Vst3HostView::ControllerLayout> Vst3HostView::layoutFor (size_t numValues) const
{
    using namespace Steinberg;

    if (editController == nullptr || componentHandler == nullptr)
        return std::nullopt;

    // The wrapper lists the processor's parameters first, in JUCE's order,
    // then its program parameter (and possibly parameters of its own).
    const int count = (int) editController->getParameterCount();

    if (count < (int) numValues)
        return std::nullopt;

    ControllerLayout layout;
    layout.ids.reserve (numValues);

    for (int index = 0; index < count; ++index)
    {
        Vst::ParameterInfo info {};

        if (editController->getParameterInfo (index, info) != kResultOk)
            return std::nullopt;

        const bool isProgram = (info.flags & Vst::ParameterInfo::kIsProgramChange) != 0;

        if (index < (int) numValues)
        {
            if (isProgram)
                return std::nullopt;

            layout.ids.push_back (info.id);
        }
        else if (isProgram && ! layout.programId.has_value() && info.stepCount > 0)
        {
            layout.programId = info.id;
            layout.programSteps = info.stepCount;
        }
    }

    return layout;
}

void Vst3HostView::handOverLocked (const ControllerLayout& layout, const std::vector<float>& values, int program)
{
    for (size_t i = 0; i < layout.ids.size(); ++i)
        editController->setParamNormalized (layout.ids[i], (Steinberg::Vst::ParamValue) values[i]);

    if (layout.programId.has_value() && program >= 0 && program <= layout.programSteps)
        editController->setParamNormalized (*layout.programId, programPosition (program, layout.programSteps));
}

bool Vst3HostView::handOver (const std::vector<float>& values, int program)
{
    const std::lock_guard held (lock);
    const auto layout = layoutFor (values.size());

    if (! layout.has_value())
        return false;

    handOverLocked (*layout, values, program);
    return true;
}

Vst3HostView::ReadBack Vst3HostView::readBack (const std::vector<float>& values, int program, Asked where)
{
    using namespace Steinberg;

    Vst::IComponentHandler* handler = nullptr;
    Vst::IEditController* controller = nullptr;
    bool tellsProgramListOffUiThread = false;

    {
        const std::lock_guard held (lock);

        // Off the host's UI thread a host may take the request up later, on
        // its own: JUCE's hosting does, and reads the controller then even
        // when it has ended the instance meanwhile (on another thread), so
        // the request would outlive what it reads.
        if (where == Asked::offTheHostsUiThread && answers.load() != Answers::afterItsCall)
            return ReadBack::unavailable;

        const auto layout = layoutFor (values.size());

        if (! layout.has_value() || componentHandler == nullptr)
            return ReadBack::unavailable;

        // Whatever the host set meanwhile goes: the controller shows the
        // processor's values when the host reads them.
        handOverLocked (*layout, values, program);

        // Both stay until this call ends: their release waits for it.
        handler = componentHandler;
        controller = editController;
        tellsProgramListOffUiThread = hostTakesRequestsOffUiThread;
        ++callsToHost;
        callsToHostThread = std::this_thread::get_id();
    }

    // Not under the lock: the host may call the controller while it reads,
    // from this thread or its own.
    const auto result = [&]
    {
        // A host that refuses the request has not read anything back.
        if (handler->restartComponent (Vst::kParamValuesChanged) != kResultOk)
            return ReadBack::unavailable;

        // Inside its call the host has not yet stored the program it asked
        // for: the notice waits for a read-back after the call. Off its UI
        // thread only a host known to take the notice there is told.
        if (where == Asked::insideTheHostsCall || (where == Asked::offTheHostsUiThread && ! tellsProgramListOffUiThread))
            return ReadBack::done;

        // The program list whose current program the controller's program
        // parameter shows: its first one, as JUCE's wrapper keeps one.
        Counted<Vst::IUnitHandler> unitHandler (handler);
        Counted<Vst::IUnitInfo> units (controller);
        Vst::ProgramListInfo list {};

        if (unitHandler && units && units->getProgramListCount() > 0 && units->getProgramListInfo (0, list) == kResultOk
            && program >= 0 && program < list.programCount)
            unitHandler->notifyProgramListChange (list.id, program);

        return ReadBack::done;
    }();

    {
        const std::lock_guard held (lock);
        --callsToHost;
    }

    callsToHostEnded.notify_all();
    return result;
}

bool Vst3HostView::answersDuringItsCalls()
{
    const std::lock_guard asking (answerLock);

    if (const auto known = answers.load(); known != Answers::unknown)
        return known == Answers::atOnce;

    Steinberg::Vst::IComponentHandler* handler = nullptr;

    {
        const std::lock_guard held (lock);

        if (componentHandler == nullptr)
            return false;

        handler = componentHandler;
        handler->addRef(); // the question's own, given back on its thread
    }

    auto question = std::make_shared<AnswerQuestion>();
    answerQuestion = question;
    answerThread = std::thread ([handler, question]
                                {
                                    // No flags: nothing for any host to do.
                                    handler->restartComponent (0);
                                    handler->release();

                                    {
                                        const std::lock_guard done (question->lock);
                                        question->done = true;
                                    }

                                    question->answered.notify_all();
                                });

    bool atOnce = false;

    {
        std::unique_lock waiting (question->lock);
        atOnce = question->answered.wait_for (waiting, std::chrono::milliseconds (answerWaitMs), [&question] { return question->done; });
    }

    answers = atOnce ? Answers::atOnce : Answers::afterItsCall;

    if (atOnce)
        answerThread.join();

    return atOnce;
}

void Vst3HostView::endAnswerQuestion()
{
    const std::lock_guard asking (answerLock);

    if (! answerThread.joinable())
        return;

    bool done = false;

    {
        std::unique_lock waiting (answerQuestion->lock);
        done = answerQuestion->answered.wait_for (waiting, std::chrono::seconds (2), [this] { return answerQuestion->done; });
    }

    if (done)
        answerThread.join();
    else
        answerThread.detach();
}

bool Vst3HostView::showProgram (int program)
{
    using namespace Steinberg;

    const std::lock_guard held (lock);

    if (editController == nullptr)
        return false;

    const int count = (int) editController->getParameterCount();

    for (int index = 0; index < count; ++index)
    {
        Vst::ParameterInfo info {};

        if (editController->getParameterInfo (index, info) != kResultOk
            || (info.flags & Vst::ParameterInfo::kIsProgramChange) == 0)
            continue;

        if (info.stepCount <= 0 || program < 0 || program > info.stepCount)
            return false;

        const auto position = programPosition (program, info.stepCount);

        if (editController->getParamNormalized (info.id) == position)
            return false;

        editController->setParamNormalized (info.id, position);
        return true;
    }

    return false;
}
