#include "aax/binding/AaxProcessorFactory.h"

namespace AaxProcessorFactory
{
namespace
{
// Marks what is created in its scope as an AAX instance. The process-wide
// mark is put back afterwards: in the AAX deliverable it is AAX anyway, and
// elsewhere a description must not change what other instances report.
class ScopedAaxWrapperType
{
public:
    ScopedAaxWrapperType() : previous (juce::PluginHostType::jucePlugInClientCurrentWrapperType)
    {
        juce::PluginHostType::jucePlugInClientCurrentWrapperType = juce::AudioProcessor::wrapperType_AAX;
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_AAX);
    }

    ~ScopedAaxWrapperType()
    {
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
        juce::PluginHostType::jucePlugInClientCurrentWrapperType = previous;
    }

    ScopedAaxWrapperType (const ScopedAaxWrapperType&) = delete;
    ScopedAaxWrapperType& operator= (const ScopedAaxWrapperType&) = delete;

private:
    juce::AudioProcessor::WrapperType previous;
};
} // namespace

Factory product()
{
    return [] { return ::createPluginFilter(); };
}

std::unique_ptr<juce::AudioProcessor> createAsAax (const Factory& factory)
{
    const ScopedAaxWrapperType aax;
    return std::unique_ptr<juce::AudioProcessor> (factory());
}
} // namespace AaxProcessorFactory
