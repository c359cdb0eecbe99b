/*
 * Checks how controls derived from ParamManagerComponent bind to entries of a ParamList, and how
 * ParameterChangePoller delivers changes to them. RecordingControl counts attach calls and logs
 * each normalised value given to showParameterValue. ThreeParameters fills a three-entry list with
 * 0..10 parameters, and change sets every value bit. A poll takes only the editor bit of a changed
 * parameter that has a bound control or action, shows it in each such control, runs its actions,
 * and leaves the other bits for other readers.
 */
#include "core/params/InvalidParameter.h"
#include "core/params/ParamList.h"
#include "widgets/controls/ParamManagerComponent.h"
#include "widgets/controls/ParameterChangePoller.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
struct RecordingControl : ParamManagerComponent
{
    // Calls the base attach so parameter, index and attached are still set; this override only
    // adds the call count.
    void attach (Parameter* p, int i) override
    {
        ++attachCalls;
        ParamManagerComponent::attach (p, i);
    }

    void showParameterValue() override { shown.push_back (parameter->getValueNormalised()); }

    int attachCalls = 0;
    std::vector<float> shown;
};

struct ThreeParameters
{
    ThreeParameters()
    {
        for (int i = 0; i < 3; ++i)
            list.set (i, std::make_unique<Parameter> ("p" + juce::String (i), "P", "", 0.0, 10.0, 0.0, 1));
    }

    Parameter& operator[] (int i) { return *list.getParameter (i); }

    ParamList list { 3 };
};

void change (Parameter& p, float position)
{
    p.setValueNormalised (position, false, ParameterChangeBits::allValueBits);
}
} // namespace

TEST (ParamBinding, AttachTakesTheListsParameterOrThePlaceholderAndKeepsTheIndex)
{
    ThreeParameters params;
    struct Case { int index; bool valid; };
    // Indices outside 0..2, whether negative or past the end, bind to the shared invalid
    // placeholder instead of null, while the index is kept as given.
    const Case cases[] = { { 0, true }, { 2, true }, { -1, false }, { 3, false }, { 1000, false } };

    for (bool byIndexName : { false, true })
        for (const auto& c : cases)
        {
            RecordingControl control;
            EXPECT_EQ (control.parameter, nullptr);
            EXPECT_EQ (control.index, -1);
            EXPECT_FALSE (control.attached);

            if (byIndexName)
                control.attachByIndex (params.list, c.index);
            else
                control.attachParameter (params.list, c.index);

            EXPECT_EQ (control.attachCalls, 1) << c.index;
            EXPECT_EQ (control.index, c.index);
            EXPECT_TRUE (control.attached);
            EXPECT_EQ (control.parameter, c.valid ? &params[c.index] : &getInvalidParameter()) << c.index;
        }
}

TEST (ParamBinding, PollShowsEachChangedParameterOnceInEveryBoundControl)
{
    ThreeParameters params;
    RecordingControl first, second, other, unbound;
    std::vector<juce::String> order;
    ParameterChangePoller poller;

    // Registered before it is attached, yet the first poll after the change still shows the value
    // in this control.
    poller.addControl (first); // added before it is attached
    poller.addAction (params[0], [&] (Parameter& p) { order.push_back ("action " + p.getId()); });
    poller.addControl (second);
    poller.addControl (other);
    poller.addControl (unbound);
    first.attachParameter (params.list, 0);
    second.attachParameter (params.list, 0);
    other.attachParameter (params.list, 2);

    EXPECT_EQ (poller.poll(), 0);
    EXPECT_TRUE (first.shown.empty());

    change (params[0], 0.25f);
    // params[1] has no control or action, so the poll takes no bit from it.
    change (params[1], 0.5f); // followed by nobody: its bit stays for whoever looks

    EXPECT_EQ (poller.poll(), 1);
    EXPECT_EQ (first.shown, std::vector<float> { 0.25f });
    EXPECT_EQ (second.shown, std::vector<float> { 0.25f }) << "the second control of the parameter sees the change too";
    EXPECT_TRUE (other.shown.empty());
    EXPECT_EQ (order, std::vector<juce::String> { "action p0" });

    // Only the editor bit is taken; the signal-path and host bits stay.
    EXPECT_FALSE (params[0].hasChangeFlags (ParameterChangeBits::editor));
    EXPECT_TRUE (params[0].hasChangeFlags (ParameterChangeBits::signalPath | ParameterChangeBits::host));
    EXPECT_TRUE (params[1].hasChangeFlags (ParameterChangeBits::editor));

    // The first poll cleared the editor bit, so nothing is left to show.
    EXPECT_EQ (poller.poll(), 0) << "a change is shown once";
    EXPECT_EQ (first.shown.size(), 1u);

    change (params[2], 0.75f);
    poller.removeControl (other);
    EXPECT_EQ (poller.poll(), 0);
    EXPECT_TRUE (other.shown.empty());
    EXPECT_TRUE (params[2].hasChangeFlags (ParameterChangeBits::editor)) << "a removed control takes no bit";
}

TEST (ParamBinding, TakeEditorChangeTestsAndClearsOnlyTheEditorBit)
{
    ThreeParameters params;
    const auto takeEditorChange = [] (Parameter& p) { return p.testAndClearChangeFlags (ParameterChangeBits::editor); };
    EXPECT_FALSE (takeEditorChange (params[1]));
    change (params[1], 0.3f);
    EXPECT_TRUE (takeEditorChange (params[1]));
    EXPECT_FALSE (takeEditorChange (params[1]));
    EXPECT_TRUE (params[1].hasChangeFlags (ParameterChangeBits::signalPath));
}
