#pragma once

class ParamManager;
class UndoOperations;

// The parameter controller's A/B work: switching between the two states and
// copying the active state over the other, each recorded as an undo step.
// Message thread, under the controller lock.
class ABStates
{
public:
    ABStates (ParamManager& managerToUse, UndoOperations& undoToUse) noexcept
        : manager (managerToUse), undo (undoToUse) {}

    void switchTo (bool toB);

    // Copies the active state over the other one: A over B when toB.
    void copyOver (bool toB);

private:
    ParamManager& manager;
    UndoOperations& undo;
};
