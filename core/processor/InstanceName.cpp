/*
 * Keeps an instance's display name apart from other instances' names, checking the given predicate
 * under the instance registry's lock so that two instances never settle on one name at once; a
 * name built from the product name counts as automatic.
 */
#include "core/processor/InstanceName.h"

#include "core/processor/InstanceRegistry.h"

InstanceName::InstanceName (juce::String product, std::function<bool (const juce::String&)> takenByOther)
    : productName (std::move (product)), isTakenByOther (std::move (takenByOther))
{
}

void InstanceName::set (const juce::String& newName, bool unique)
{
    const juce::ScopedLock registryLock (InstanceRegistry::getLock());

    if (unique)
    {
        const auto base = newName.isEmpty() ? productName : newName;

        // Example: with base "Synth" and "Synth (1)" taken, the name becomes "Synth (2)"; if every
        // suffix up to maxSuffix is taken, the name stays as it was.
        for (int n = 1; n <= maxSuffix; ++n)
        {
            const auto candidate = base + juce::String::formatted (" (%d)", n);

            if (! isTakenByOther (candidate))
            {
                name = candidate;
                automatic = newName.isEmpty();
                return;
            }
        }

        return;
    }

    if (! isTakenByOther (newName))
    {
        name = newName;
        automatic = false;
        return;
    }

    // A taken name ending in a digit after a space, like "Synth 2", drops its last word and
    // retries as unique ("Synth (1)" or the next free one); any other taken name leaves the
    // current name unchanged.
    if (newName.isNotEmpty() && juce::CharacterFunctions::isDigit (newName.getLastCharacter()) && newName.containsChar (' '))
        set (newName.upToLastOccurrenceOf (" ", false, false), true);
}

void InstanceName::followHost (const juce::String& hostName)
{
    // set takes this lock again; JUCE's CriticalSection is re-entrant.
    const juce::ScopedLock registryLock (InstanceRegistry::getLock());

    if (automatic && hostName.isNotEmpty())
        set (hostName, true);
}

juce::String InstanceName::get() const
{
    const juce::ScopedLock registryLock (InstanceRegistry::getLock());
    return name;
}

bool InstanceName::isAutomatic() const
{
    const juce::ScopedLock registryLock (InstanceRegistry::getLock());
    return automatic;
}
