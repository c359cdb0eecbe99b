#pragma once

class Parameter;
class ParamList;

/**
    The binding of a control to one parameter of a parameter list; a second
    base of every parameter-bound control. Bind with attachParameter, which
    is the one way the editors connect a control to a parameter; the per-frame
    refresh of bound controls is ParameterChangePoller.

    Message thread only. The parameter belongs to the processor, which
    outlives every editor and so every control.
*/
class ParamManagerComponent
{
public:
    virtual ~ParamManagerComponent() = default;

    // Stores the parameter and its index; controls override it to take their
    // range, step and value from the parameter (and call this base).
    virtual void attach (Parameter* newParameter, int newIndex);

    // Binds to the parameter at `newIndex` of `list`, or to the process-wide
    // placeholder when the index is outside the list (keeping the given
    // index), through the virtual attach; then marks the control attached.
    void attachParameter (const ParamList& list, int newIndex);

    // The same binding under the name some editors use.
    void attachByIndex (const ParamList& list, int newIndex) { attachParameter (list, newIndex); }

    // Shows the bound parameter's current value without notifying anyone.
    // Called by the per-frame poll when the parameter changed.
    virtual void showParameterValue() {}

    Parameter* parameter = nullptr;
    int index = -1;
    bool attached = false;
};
