#include "core/processor/Vst3HostView.h"

// The SDK's own headers, which some targets see as ours rather than as
// system headers: their warnings are not ours to mend.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wshadow"
#include <pluginterfaces/base/funknown.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivsthostapplication.h>
#pragma GCC diagnostic pop

#include <optional>

namespace
{
// Hosts whose restartComponent cannot be called inside their program calls.
bool readBackWaitsForHostCall (const juce::String& hostName)
{
    return hostName.containsIgnoreCase ("Ardour") || hostName.containsIgnoreCase ("Mixbus");
}

// The normalised value of a program on a program parameter of this many steps.
Steinberg::Vst::ParamValue programPosition (int program, Steinberg::int32 stepCount)
{
    return (Steinberg::Vst::ParamValue) program / (Steinberg::Vst::ParamValue) stepCount;
}
} // namespace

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

void Vst3HostView::setHostApplication (Steinberg::FUnknown* context)
{
    Steinberg::Vst::IHostApplication* host = nullptr;

    if (context == nullptr
        || context->queryInterface (Steinberg::Vst::IHostApplication::iid, (void**) &host) != Steinberg::kResultOk
        || host == nullptr)
        return;

    Steinberg::Vst::String128 name {};
    const bool named = host->getName (name) == Steinberg::kResultOk;
    host->release();

    if (! named)
        return;

    name[std::size (name) - 1] = 0;
    const auto hostName = juce::String (juce::CharPointer_UTF16 (reinterpret_cast<const juce::CharPointer_UTF16::CharType*> (name)));

    const std::lock_guard held (lock);
    readBackWaitsForHostCall = ::readBackWaitsForHostCall (hostName);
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

bool Vst3HostView::canReload() const
{
    const std::lock_guard held (lock);
    return editController != nullptr && componentHandler != nullptr;
}

Vst3HostView::Reload Vst3HostView::reload (const std::vector<float>& values, int program)
{
    using namespace Steinberg;

    const std::lock_guard held (lock);

    if (editController == nullptr || componentHandler == nullptr)
        return Reload::unavailable;

    // The wrapper lists the processor's parameters first, in JUCE's order,
    // then its program parameter (and possibly parameters of its own).
    const int count = (int) editController->getParameterCount();

    if (count < (int) values.size())
        return Reload::unavailable;

    std::vector<Vst::ParamID> ids;
    ids.reserve (values.size());
    std::optional<Vst::ParameterInfo> programInfo;

    for (int index = 0; index < count; ++index)
    {
        Vst::ParameterInfo info {};

        if (editController->getParameterInfo (index, info) != kResultOk)
            return Reload::unavailable;

        const bool isProgram = (info.flags & Vst::ParameterInfo::kIsProgramChange) != 0;

        if (index < (int) values.size())
        {
            if (isProgram)
                return Reload::unavailable;

            ids.push_back (info.id);
        }
        else if (isProgram && ! programInfo.has_value())
        {
            programInfo = info;
        }
    }

    for (size_t i = 0; i < ids.size(); ++i)
        editController->setParamNormalized (ids[i], (Vst::ParamValue) values[i]);

    if (programInfo.has_value() && programInfo->stepCount > 0)
        editController->setParamNormalized (programInfo->id, programPosition (program, programInfo->stepCount));

    if (readBackWaitsForHostCall)
        return Reload::readBackDue;

    // A host that refuses the request has not read anything back: the values
    // are left to be told the usual way.
    if (componentHandler->restartComponent (Vst::kParamValuesChanged) != kResultOk)
        return Reload::unavailable;

    return Reload::readBack;
}

void Vst3HostView::readBack()
{
    Steinberg::Vst::IComponentHandler* handler = nullptr;

    {
        const std::lock_guard held (lock);

        if (editController == nullptr || componentHandler == nullptr)
            return;

        handler = componentHandler;
        handler->addRef();
    }

    // Not under the lock: the host may still hold its own, and call reload()
    // under it meanwhile.
    handler->restartComponent (Steinberg::Vst::kParamValuesChanged);
    handler->release();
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
