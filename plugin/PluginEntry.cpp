// The entry point through which every plug-in format's wrapper makes the product.

#include "plugin/KvlHalyardAudioProcessor.h"

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new KvlHalyardAudioProcessor();
}
