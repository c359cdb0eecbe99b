/*
 * Keeps a list of entries, each either a bound control or an action on a parameter, and poll walks
 * them in the order they were added. Each entry asks changedThisFrame whether its parameter
 * changed. That method stores the test-and-clear answer per parameter in `tested`, which poll
 * empties first, so a parameter shared by several entries is tested once per poll. The returned
 * count is read from that store.
 */
#include "widgets/controls/ParameterChangePoller.h"

#include "core/params/Parameter.h"
#include "widgets/controls/ParamManagerComponent.h"

#include <algorithm>

ParameterChangePoller::ParameterChangePoller() : ParameterChangePoller (ParameterChangeBits::editor) {}

ParameterChangePoller::ParameterChangePoller (int bit) : changeBit (bit) {}

void ParameterChangePoller::addControl (ParamManagerComponent& control)
{
    // There is no duplicate check: a control added twice refreshes twice per change, and
    // removeControl erases every copy.
    entries.emplace_back (&control);
}

void ParameterChangePoller::addAction (Parameter& parameter, Action action, const void* owner)
{
    // An action added without an owner can never be removed by removeActionsOf.
    entries.emplace_back (ActionEntry { &parameter, std::move (action), owner });
}

void ParameterChangePoller::removeControl (ParamManagerComponent& control)
{
    std::erase_if (entries, [&control] (const Entry& entry)
    {
        const auto* bound = std::get_if<ParamManagerComponent*> (&entry);
        return bound != nullptr && *bound == &control;
    });
}

void ParameterChangePoller::removeActionsOf (const void* owner)
{
    if (owner == nullptr)
        return;

    std::erase_if (entries, [owner] (const Entry& entry)
    {
        const auto* action = std::get_if<ActionEntry> (&entry);
        return action != nullptr && action->owner == owner;
    });
}

bool ParameterChangePoller::changedThisFrame (Parameter& parameter)
{
    // The bit is cleared by the first look, so later entries of the same
    // parameter must reuse that answer.
    for (const auto& t : tested)
        if (t.parameter == &parameter)
            return t.changed;

    const bool changed = parameter.testAndClearChangeFlags (changeBit);
    tested.push_back ({ &parameter, changed });
    return changed;
}

int ParameterChangePoller::poll()
{
    // Without this clear, a parameter tested in an earlier poll would keep its old answer and its
    // bit would never be read again.
    tested.clear();

    for (auto& entry : entries)
    {
        if (auto* control = std::get_if<ParamManagerComponent*> (&entry))
        {
            // A control with no parameter is skipped without testing anything, so it adds nothing
            // to the count.
            if ((*control)->parameter != nullptr && changedThisFrame (*(*control)->parameter))
                (*control)->showParameterValue();
        }
        else
        {
            auto& action = std::get<ActionEntry> (entry);

            // The change test runs before the empty-action check, so an empty action still clears
            // the bit and is counted.
            if (changedThisFrame (*action.parameter) && action.action)
                action.action (*action.parameter);
        }
    }

    // Each parameter has one row in `tested`: three entries on one changed parameter plus one on
    // an unchanged parameter give two rows and a result of 1.
    return (int) std::count_if (tested.begin(), tested.end(), [] (const Tested& t) { return t.changed; });
}
