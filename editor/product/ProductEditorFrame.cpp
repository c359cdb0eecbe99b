// The product editor's frame: controls from parameters, the analyser display
// from the processor's published data, dimming.

#include "editor/product/KvlHalyardAudioProcessorEditor.h"

#include "core/controller/ParamController.h"
#include "editor/product/ProductLayout.h"
#include "plots/AxisMapping.h"
#include "plugin/KvlHalyardAudioProcessor.h"

using P = KvlHalyardAudioProcessor;

void KvlHalyardAudioProcessorEditor::followDisplayParameters()
{
    // The controls show their parameters through their bindings; these
    // follow parameters with what is no control.
    auto& follower = getBindings();

    follower.follow (P::freq, [this] (Parameter& p) {
        bandHandles.setHandleFrequency (0, (float) p.getValue());
        display.getPlot().repaintPlot();
    });
    follower.follow (P::analyserIn, [this] (Parameter& p) { display.setInputSpectrumShown (p.getBoolValue()); });
    follower.follow (P::analyserOut, [this] (Parameter& p) { display.setOutputSpectrumShown (p.getBoolValue()); });
    follower.follow (P::analyserTilt, [this] (Parameter& p) { feed.setTilt (p.getBoolValue()); });
    follower.follow (P::analyzerSmoothing, [this] (Parameter&) { smoothingChanged = true; });
}

AnalyserFeed::Switches KvlHalyardAudioProcessorEditor::analyserSwitches() const
{
    AnalyserFeed::Switches s;
    s.analyserIn = param (P::analyserIn).getBoolValue();
    s.analyserOut = param (P::analyserOut).getBoolValue();
    s.dynamic = param (P::dynamic).getBoolValue();
    s.bypass = param (P::bypass).getBoolValue();
    s.mixNormalised = param (P::mix).getValueNormalised();
    s.freeze = freezeDisplay;
    return s;
}

void KvlHalyardAudioProcessorEditor::frameTick()
{
    const juce::ScopedNoDenormals noDenormals;
    ++frameCount;

    fullScreenMode.upkeep();
    readDisplaySettings (false);
    feed.takeReplies (product);
    followDisplaySize();
    fullScreenButton.setToggleState (isFullScreen(), juce::dontSendNotification);

    getBindings().showChangedValues();
    showMouseReadouts();

    feed.rebuildTables (product.getProcessorSampleRate(), param (P::analyzerSmoothing).getValueAsInt(), smoothingChanged);
    smoothingChanged = false;

    const auto switches = analyserSwitches();
    const auto result = feed.feed (product, switches, display);

    if (result.meterTop.has_value())
        mixKnob.setMeterRange (0.0f, *result.meterTop);

    AnalyserFeed::requestNext (product, switches);
    SableMoorLabsEditor::frameTick();
}

void KvlHalyardAudioProcessorEditor::followDisplaySize()
{
    // Re-applied every frame; the display acts only on a change.
    display.setRanges (display.getYMin(), display.getYMax(), display.getXMin(), display.getXMax());
    display.setNyquistFrequency ((float) (product.getProcessorSampleRate() * 0.5));
}

void KvlHalyardAudioProcessorEditor::showMouseReadouts()
{
    // Without the crosshair no readout is shown, and asking the window system
    // where the pointer is would only cost: the request waits while the
    // display presents a frame (a software renderer draws it then, holding the
    // display connection), and the frame tick would fall to the frame rate.
    if (! crosshair)
    {
        for (auto* ruler : std::initializer_list<Ruler*> { &display.getFrequencyRuler(), &display.getLevelRuler() })
            ruler->setCursorMarker (ruler->getMarkerValue(), false);

        return;
    }

    const auto mouse = getMouseXYRelative();
    const auto area = display.getBounds();
    const int height = std::max (1, area.getHeight());
    const bool overDisplay = mouse.x >= area.getX() && mouse.x < area.getRight() && mouse.y >= area.getY()
                             && mouse.y < area.getY() + ProductLayout::readoutZoneHeight (area.getHeight(), scale);
    const bool shown = crosshair && overDisplay;

    const float hz = mapProportionToLogRange ((float) (mouse.x - area.getX()), (float) getWidth(), display.getXMin(),
                                              display.getXMax());
    const float t = (float) (height - (mouse.y - area.getY())) / (float) height;
    const float bottom = display.getYMin(), top = display.getYMax();
    const float level = t <= 0.0f ? bottom : (t >= 1.0f ? top : bottom + (top - bottom) * t);

    display.getFrequencyRuler().setCursorMarker (hz, shown);
    display.getLevelRuler().setCursorMarker (level, shown);
    display.getPlot().setMousePosition ((mouse - area.getPosition()).toFloat());
}

//==============================================================================
void KvlHalyardAudioProcessorEditor::updateControlStates()
{
    dimControls (param (P::bypass).getBoolValue() || feed.isProcessorBypassed());
}
