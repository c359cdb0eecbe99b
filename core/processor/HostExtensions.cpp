#include "core/processor/HostExtensions.h"

#include "core/controller/ParamController.h"
#include "core/params/NumberText.h"
#include "core/params/Parameter.h"
#include "core/reaper/ReaperApi.h"

#include <cmath>
#include <cstring>

HostExtensions::HostExtensions (ParamController& paramController) : controller (paramController)
{
}

HostExtensions::~HostExtensions() = default;

void HostExtensions::attach (std::unique_ptr<ReaperApi> api)
{
    if (api != nullptr && reaper == nullptr)
        reaper = std::move (api);
}

void HostExtensions::setHostContext (Steinberg::FUnknown* context)
{
    if (reaper == nullptr)
        attach (ReaperApi::fromHostContext (context));
}

void HostExtensions::hostCallbackAvailable (HostCallback callback)
{
    // JUCE recognises REAPER by the host program's file name, but not on
    // every platform (not on Linux), so the name is looked at here as well.
    const auto hostName = juce::File::getSpecialLocation (juce::File::hostApplicationPath).getFileName();

    if (juce::PluginHostType().isReaper() || hostName.containsIgnoreCase ("reaper"))
        attachThroughHostCallback (std::move (callback));
}

void HostExtensions::attachThroughHostCallback (HostCallback callback)
{
    if (reaper == nullptr)
        attach (ReaperApi::fromHostCallback (std::move (callback)));
}

juce::String HostExtensions::getTakeOrTrackName() const
{
    return reaper != nullptr ? reaper->getTakeOrTrackName() : juce::String();
}

std::optional<bool> HostExtensions::isAudioRunning() const
{
    if (reaper != nullptr && reaper->canTellAudioRunning())
        return reaper->isAudioRunning();

    return std::nullopt;
}

juce::pointer_sized_int HostExtensions::handleVendorSpecific (juce::int32 index, juce::pointer_sized_int value, void* ptr)
{
    auto& parameters = controller.getParameters();

    // A bad position reaches the placeholder parameter.
    int internalIndex = -1;

    if (value >= 0 && value < parameters.size())
        internalIndex = controller.getHostOrder().getInternalIndex ((int) value);

    if (index == isParameterStepped)
        return parameters[internalIndex].getNumSteps() > 0 ? handled : 0;

    if (index != parseParameterText || ptr == nullptr)
        return 0;

    auto* text = static_cast<char*> (ptr);
    const auto length = strnlen (text, textLimit - 1);
    const auto input = juce::String::fromUTF8 (text, (int) length);

    float position = 0.0f;

    // The text is what the user typed beside the parameter's unit; the answer
    // is written as "%f" would in the C locale, whatever locale the host has
    // switched to.
    if (parameters[internalIndex].displayTextToNormalised (input, position) && std::isfinite (position))
        NumberText::formatFixed ((double) position, 6).copyToUTF8 (text, textLimit);
    else
        text[0] = 0;

    return handled;
}
