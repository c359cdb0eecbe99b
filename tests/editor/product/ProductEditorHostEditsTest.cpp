#include "tests/editor/product/ProductEditorFixture.h"

#include "editor/product/ProductMenu.h"

#include <string>
#include <vector>

// What the host hears when the user edits a parameter in the product editor,
// through the processor's host adapters (what the plug-in wrappers pass on):
// one wheel notch on a bar is one step in one change gesture. Mouse and wheel
// go through the editor window's peer, as the system sends them.

namespace
{
// Every notice the processor gives its listeners (the wrappers), by the
// name of the parameter.
class HostLog final : public juce::AudioProcessorListener
{
public:
    explicit HostLog (juce::AudioProcessor& p) : processor (p) { processor.addListener (this); }
    ~HostLog() override { processor.removeListener (this); }

    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override { add ("value", index); }
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override { add ("begin", index); }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override { add ("end", index); }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    // One gesture on the parameter: begin, the value, end.
    static std::vector<std::string> gestureOf (const juce::String& name)
    {
        return { "begin " + name.toStdString(), "value " + name.toStdString(), "end " + name.toStdString() };
    }

    std::vector<std::string> entries;

private:
    void add (const char* what, int index)
    {
        entries.push_back (std::string (what) + " " + processor.getParameters()[index]->getName (100).toStdString());
    }

    juce::AudioProcessor& processor;
};

class ProductEditorHostEdits : public ProductEditorTest
{
protected:
    void SetUp() override
    {
        ProductEditorTest::SetUp();
        openEditor();
        tick (5); // the curtain of the first frames is gone
        log = std::make_unique<HostLog> (*processor);
    }

    void TearDown() override
    {
        log.reset();
        ProductEditorTest::TearDown();
    }

    juce::ComponentPeer& peer() { return *editor->getPeer(); }

    juce::Point<float> centreOf (juce::Component& c) const
    {
        return editor->getLocalPoint (&c, c.getLocalBounds().getCentre()).toFloat();
    }

    void mouseAt (juce::Point<float> at, juce::ModifierKeys buttons)
    {
        time += 10;
        peer().handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, buttons,
                                 juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, time);
    }

    void click (juce::Component& c)
    {
        // Far from the last click: never a double click.
        time += 2000;
        mouseAt (centreOf (c), {});
        mouseAt (centreOf (c), juce::ModifierKeys::leftButtonModifier);
        mouseAt (centreOf (c), {});
    }

    void wheelNotch (juce::Component& c)
    {
        mouseAt (centreOf (c), {});
        juce::MouseWheelDetails notch {};
        notch.deltaY = 0.234375f; // one notch of a Windows wheel, the framework's unit
        time += 10;
        peer().handleMouseWheel (juce::MouseInputSource::InputSourceType::mouse, centreOf (c), time, notch);
    }

    int undoSteps() { return controller().lockUndoHistory()->getUndoCount(); }

    juce::String nameOf (int index) { return param (index).getName(); }

    std::unique_ptr<HostLog> log;
    juce::int64 time = juce::Time::currentTimeMillis();
};
} // namespace

TEST_F (ProductEditorHostEdits, OneWheelNotchOnEachBarIsOneStepOneUndoStepAndOneGesture)
{
    auto c = editor->getControls();

    struct Case
    {
        const char* what;
        BetterSlider& bar;
        int index;
    };

    for (const auto& bar : { Case { "Energy", c.energy, P::filterEnergyFactorNew }, Case { "Stereo Diff", c.width, P::width } })
    {
        ASSERT_TRUE (bar.bar.isShowing()) << bar.what;
        const double step = bar.bar.getInterval() > 0.0 ? bar.bar.getInterval() : bar.bar.wheelStep;
        const double before = bar.bar.getValue();
        const int stepsBefore = undoSteps();
        log->entries.clear();

        wheelNotch (bar.bar);

        EXPECT_NEAR (std::abs (param (bar.index).getValueNormalised() - before), step, 1.0e-6) << bar.what;
        EXPECT_EQ (undoSteps() - stepsBefore, 1) << bar.what;
        EXPECT_EQ (log->entries, HostLog::gestureOf (nameOf (bar.index))) << bar.what;
    }
}
