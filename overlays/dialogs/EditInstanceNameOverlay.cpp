/*
 * Fills the name dialog for renaming. The field starts with the current instance name, validation
 * checks the process-wide instance registry, and confirming renames the processor before telling
 * the editor.
 */
#include "overlays/dialogs/EditInstanceNameOverlay.h"

#include "core/processor/InstanceRegistry.h"
#include "core/processor/SableMoorLabsAudioProcessor.h"

EditInstanceNameOverlay::EditInstanceNameOverlay (const juce::String& titleText, SableMoorLabsAudioProcessor& p)
    : NameDialogOverlay (titleText, "Rename this specific plugin instance.", "Instance name:", "Rename Instance", {}),
      processor (p)
{
    nameEditor.setText (processor.getInstanceName(), false);
    // The unchanged name counts as taken, because the scan includes this instance, so Rename
    // starts disabled.
    revalidate();
}

bool EditInstanceNameOverlay::instanceNameTaken (const juce::String& name)
{
    const juce::ScopedLock sl (InstanceRegistry::getLock());

    for (auto* instance : InstanceRegistry::getInstances())
        if (instance->getInstanceName() == name)
            return true;

    return false;
}

bool EditInstanceNameOverlay::isAcceptable (const juce::String& trimmedName) const
{
    return trimmedName.isNotEmpty() && ! instanceNameTaken (trimmedName);
}

void EditInstanceNameOverlay::confirm()
{
    processor.setInstanceName (getTrimmedName(), false);
    sendRequest (OverlayRequests::InstanceRenamed {});
}
