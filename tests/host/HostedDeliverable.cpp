#include "tests/host/HostedDeliverable.h"

#include "tests/host/Vst2HostedDeliverable.h"
#include "tests/host/Vst3HostedDeliverable.h"

std::unique_ptr<HostedDeliverable> HostedDeliverable::load (Format format, juce::String& error)
{
    if (format == Format::vst3)
        return Vst3HostedDeliverable::load (error);

    return Vst2HostedDeliverable::load (error);
}

juce::String HostedDeliverable::formatName (Format format)
{
    return format == Format::vst3 ? "VST3" : "VST2";
}

std::unique_ptr<HostedDeliverable> HostedFormatTest::load()
{
    juce::String error;
    auto deliverable = HostedDeliverable::load (GetParam(), error);
    EXPECT_NE (deliverable, nullptr) << error;
    return deliverable;
}
