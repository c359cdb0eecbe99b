#include "core/processor/Vst3HostView.h"

#include <pluginterfaces/base/funknown.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>

#include <optional>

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

        if (editController == controller)
            editController = nullptr;
    }
}

bool Vst3HostView::canReload() const
{
    const std::lock_guard held (lock);
    return editController != nullptr && componentHandler != nullptr;
}

bool Vst3HostView::reload (const std::vector<float>& values, int program)
{
    using namespace Steinberg;

    const std::lock_guard held (lock);

    if (editController == nullptr || componentHandler == nullptr)
        return false;

    // The wrapper lists the processor's parameters first, in JUCE's order,
    // then its program parameter (and possibly parameters of its own).
    const int count = (int) editController->getParameterCount();

    if (count < (int) values.size())
        return false;

    std::vector<Vst::ParamID> ids;
    ids.reserve (values.size());
    std::optional<Vst::ParameterInfo> programInfo;

    for (int index = 0; index < count; ++index)
    {
        Vst::ParameterInfo info {};

        if (editController->getParameterInfo (index, info) != kResultOk)
            return false;

        const bool isProgram = (info.flags & Vst::ParameterInfo::kIsProgramChange) != 0;

        if (index < (int) values.size())
        {
            if (isProgram)
                return false;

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
        editController->setParamNormalized (programInfo->id,
                                            (Vst::ParamValue) program / (Vst::ParamValue) programInfo->stepCount);

    componentHandler->restartComponent (Vst::kParamValuesChanged);
    return true;
}
