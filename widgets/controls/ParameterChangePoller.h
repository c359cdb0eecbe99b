#pragma once

#include <functional>
#include <variant>
#include <vector>

class Parameter;
class ParamManagerComponent;

// Tests and clears the parameter's editor change bit: true when the value
// changed since the editor last looked. Message thread.
[[nodiscard]] bool takeEditorChange (Parameter& parameter);

/**
    The editors' one way of following parameter changes: once per frame, poll
    tests and clears the editor change bit of every parameter it follows
    (once per parameter, however many entries share it) and, for each changed
    one, shows the new value in its bound controls and runs its actions, in the
    order the entries were added. Nothing is sent back to the parameters.

    Controls are read at poll time, so a control may be added before it is
    attached. Entries must outlive the poller: declare it after the controls
    it follows, so that it is destroyed first. Message thread only.
*/
class ParameterChangePoller
{
public:
    using Action = std::function<void (Parameter&)>;

    // The control shows its parameter's value (showParameterValue) whenever
    // that parameter changed.
    void addControl (ParamManagerComponent& control);

    // Runs the action whenever the parameter changed; for anything that is not
    // a bound control (a toggle, a display).
    void addAction (Parameter& parameter, Action action);

    void removeControl (ParamManagerComponent& control);

    // Once per frame. Returns how many distinct parameters had changed.
    int poll();

private:
    struct ActionEntry
    {
        Parameter* parameter;
        Action action;
    };

    using Entry = std::variant<ParamManagerComponent*, ActionEntry>;

    struct Tested
    {
        Parameter* parameter;
        bool changed;
    };

    bool changedThisFrame (Parameter& parameter);

    std::vector<Entry> entries;
    std::vector<Tested> tested; // reused every frame
};
