#include "core/processor/Vst3HostView.h"

// The SDK's own headers, which some targets see as ours rather than as
// system headers: their warnings are not ours to mend.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wshadow"
#include <pluginterfaces/base/funknown.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivstunits.h>
#pragma GCC diagnostic pop

#include <cmath>
#include <utility>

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
}

void Vst3HostView::setComponentHandler (Steinberg::FUnknown* handler)
{
    Steinberg::Vst::IComponentHandler* newHandler = nullptr;

    if (handler != nullptr)
        handler->queryInterface (Steinberg::Vst::IComponentHandler::iid, (void**) &newHandler); // counted when found

    const std::lock_guard held (lock);

    if (componentHandler != nullptr)
        componentHandler->release();

    componentHandler = newHandler;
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
        const std::lock_guard held (lock);

        if (editController != controller)
            return;

        // The wrapper's controller leaves in its terminate(), after which a
        // plug-in holds no host interface and calls nothing of the host's:
        // the host may free its handler then, whatever its reference count
        // says. A controller connected again brings the handler again.
        editController = nullptr;

        if (componentHandler != nullptr)
        {
            componentHandler->release();
            componentHandler = nullptr;
        }
    }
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

std::optional<Vst3HostView::Request> Vst3HostView::prepareReadBack (const std::vector<float>& values, int program, AskedOn thread)
{
    using namespace Steinberg;

    const std::lock_guard held (lock);
    const auto layout = layoutFor (values.size());

    if (! layout.has_value())
        return std::nullopt;

    // Whatever the host set meanwhile goes: the controller shows the
    // processor's values when the host reads them.
    handOverLocked (*layout, values, program);

    Request request;
    componentHandler->addRef();
    request.handler = componentHandler;

    if (thread == AskedOn::hostsUiThread)
    {
        // The program list whose current program the controller's program
        // parameter shows: its first one, as JUCE's wrapper keeps one.
        Counted<Vst::IUnitInfo> units (editController);
        Vst::ProgramListInfo list {};

        const bool listed = units && units->getProgramListCount() > 0 && units->getProgramListInfo (0, list) == kResultOk
                         && program >= 0 && program < list.programCount;

        // Counted when found.
        if (listed && componentHandler->queryInterface (Vst::IUnitHandler::iid, (void**) &request.unitHandler) != kResultOk)
            request.unitHandler = nullptr;

        request.programList = (int) list.id;
        request.program = program;
    }

    return request;
}

//==============================================================================
Vst3HostView::Request::Request (Request&& other) noexcept
    : handler (std::exchange (other.handler, nullptr)),
      unitHandler (std::exchange (other.unitHandler, nullptr)),
      programList (other.programList),
      program (other.program)
{
}

Vst3HostView::Request::~Request()
{
    if (unitHandler != nullptr)
        unitHandler->release();

    if (handler != nullptr)
        handler->release();
}

Vst3HostView::ReadBack Vst3HostView::Request::readBack() const
{
    // A host that refuses the request has not read anything back.
    if (handler == nullptr || handler->restartComponent (Steinberg::Vst::kParamValuesChanged) != Steinberg::kResultOk)
        return ReadBack::unavailable;

    return ReadBack::done;
}

void Vst3HostView::Request::tellProgram() const
{
    if (unitHandler != nullptr)
        unitHandler->notifyProgramListChange (programList, program);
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
