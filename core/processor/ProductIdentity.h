#pragma once

#include <juce_core/juce_core.h>

// Who the product on the processor base is: the base names instances, finds
// its config file, tags its state and reports its version from this.
struct ProductIdentity
{
    juce::String name;            // shown to hosts; the base of instance names
    juce::String configFileName;  // the product config file in the data folder
    juce::String stateTag;        // the tag of the host state element
    juce::String version;         // the version text

    // The usual identity of a product called name: the config file is the
    // name plus ".conf", the state tag the name without its spaces.
    static ProductIdentity forName (const juce::String& name, const juce::String& version)
    {
        return { name, name + ".conf", name.removeCharacters (" "), version };
    }
};
