#pragma once

#include <functional>
#include <variant>
#include <vector>

class Parameter;
class ParamManagerComponent;

/**
    The editors' one way of following parameter changes: once per frame, poll
    tests and clears the watched change bit of every parameter it follows
    (once per parameter, however many entries share it) and, for each changed
    one, shows the new value in its bound controls and runs its actions, in the
    order the entries were added. Nothing is sent back to the parameters.

    A poller watches one change bit: the editor bit (a value changed) unless
    it is made for another (the default-changed bit, say). Everything that
    follows the same bit of the same parameters must share one poller, since
    the first look clears the bit.

    Controls are read at poll time, so a control may be added before it is
    attached. Entries must outlive the poller or be removed first: declare it
    after the controls it follows, so that it is destroyed first. Message
    thread only.
*/
class ParameterChangePoller
{
public:
    using Action = std::function<void (Parameter&)>;

    // Follows the editor change bit.
    ParameterChangePoller();
    // Follows the given change bit (ParameterChangeBits).
    explicit ParameterChangePoller (int changeBit);

    // The control shows its parameter's value (showParameterValue) whenever
    // that parameter changed.
    void addControl (ParamManagerComponent& control);

    // Runs the action whenever the parameter changed; for anything that is not
    // a bound control (a switch, a display). An owner, when given, lets the
    // actions be removed together.
    void addAction (Parameter& parameter, Action action, const void* owner = nullptr);

    void removeControl (ParamManagerComponent& control);
    void removeActionsOf (const void* owner);

    // Once per frame. Returns how many distinct parameters had changed.
    int poll();

private:
    struct ActionEntry
    {
        Parameter* parameter;
        Action action;
        const void* owner;
    };

    using Entry = std::variant<ParamManagerComponent*, ActionEntry>;

    struct Tested
    {
        Parameter* parameter;
        bool changed;
    };

    bool changedThisFrame (Parameter& parameter);

    int changeBit;
    std::vector<Entry> entries;
    std::vector<Tested> tested; // reused every frame
};
