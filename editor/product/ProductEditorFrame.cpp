// The product editor's frame: controls from parameters, the analyser display
// from the processor's published data, dimming.

#include "editor/product/KvlHalyardAudioProcessorEditor.h"

#include "core/controller/ParamController.h"
#include "editor/product/ProductLayout.h"
#include "plots/AxisMapping.h"
#include "plugin/KvlHalyardAudioProcessor.h"

using P = KvlHalyardAudioProcessor;

void KvlHalyardAudioProcessorEditor::followParameters()
{
    const auto toggle = [this] (juce::Button& button) {
        return [&button] (Parameter& p) { button.setToggleState (p.getBoolValue(), juce::dontSendNotification); };
    };

    poller.addControl (freqKnob);
    poller.addAction (param (P::freq), [this] (Parameter& p) {
        bandHandles.setHandleFrequency (0, (float) p.getValue());
        display.getPlot().repaintPlot();
    });
    poller.addAction (param (P::analyserIn), [this] (Parameter& p) {
        analyserInButton.setToggleState (p.getBoolValue(), juce::dontSendNotification);
        display.setInputSpectrumShown (p.getBoolValue());
    });
    poller.addAction (param (P::analyserOut), [this] (Parameter& p) {
        analyserOutButton.setToggleState (p.getBoolValue(), juce::dontSendNotification);
        display.setOutputSpectrumShown (p.getBoolValue());
    });
    poller.addControl (widthSlider);
    poller.addControl (mixKnob);
    poller.addControl (slopeKnob);
    poller.addAction (param (P::dynamic), toggle (dynamicButton));
    poller.addAction (param (P::reflect), toggle (reflectButton));
    poller.addAction (param (P::even), toggle (evenButton));
    poller.addAction (param (P::odd), toggle (oddButton));
    poller.addControl (energySlider);
    poller.addAction (param (P::analyserTilt), [this] (Parameter& p) { feed.setTilt (p.getBoolValue()); });
    poller.addAction (param (P::phase), [this] (Parameter& p) {
        minPhaseButton.setToggleState (p.getValueAsInt() == 0, juce::dontSendNotification);
        linPhaseButton.setToggleState (p.getValueAsInt() == 1, juce::dontSendNotification);
    });
    poller.addAction (param (P::analyzerSmoothing), [this] (Parameter&) { smoothingChanged = true; });

    // Host bypass, undo, presets and A/B reach the Bypass switch like any other.
    poller.addAction (param (P::bypass), toggle (bypassButton));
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

    poller.poll();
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

void KvlHalyardAudioProcessorEditor::dimControls (bool dim)
{
    const auto alphaFor = [dim] (const juce::Component& c) { return dim || ! c.isEnabled() ? 0.3f : 1.0f; };

    for (auto* c : std::initializer_list<juce::Component*> { &mixKnob, &slopeKnob, &dynamicButton, &analyserInButton,
                                                             &analyserOutButton, &evenButton, &oddButton, &widthLabel,
                                                             &widthSlider, &reflectButton, &minPhaseButton,
                                                             &linPhaseButton })
        c->setAlpha (alphaFor (*c));

    bypassButton.setAlpha (bypassButton.isEnabled() ? 1.0f : 0.3f);

    // The energy factor only matters while something adds to the low band.
    const bool energyUsed = oddButton.getToggleState() || evenButton.getToggleState() || dynamicButton.getToggleState();

    for (auto* c : std::initializer_list<juce::Component*> { &energySlider, &energyLabel })
        c->setAlpha (energyUsed && ! dim && c->isEnabled() ? 1.0f : 0.3f);

    if (dim != display.isDimmed())
        display.setDimmed (dim);
}
