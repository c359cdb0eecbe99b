#include "core/controller/ABStates.h"

#include "core/presets/ParamManager.h"
#include "core/undo/UndoOperations.h"

void ABStates::switchTo (bool toB)
{
    undo.recordABSwitch();
    manager.switchAB (toB);
}

void ABStates::copyOver (bool toB)
{
    // Edits made since the last store belong to the active state; store them so
    // the step keeps what the overwritten state really holds.
    manager.storeCurrentValues();
    undo.recordCopy (toB);

    if (toB)
        manager.copyAToB();
    else
        manager.copyBToA();
}
