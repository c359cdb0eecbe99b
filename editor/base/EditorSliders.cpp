// The bound sliders as the editor base drives them: the UI scale and the
// slider feel of the global settings. Their gestures and values reach the
// parameters through the parameter bindings.

#include "editor/base/SableMoorLabsEditor.h"

#include "core/controller/ParamController.h"

void SableMoorLabsEditor::applyScale()
{
    passOnScale();

    // A slider lays itself out again (knob area included) for a new scale.
    for (auto* slider : bindings.getSliders())
        slider->setScale (scale);
}

void SableMoorLabsEditor::applySliderSettings (int sliderMode, int sensitivity, int incrementMode)
{
    const float x = 1.0f - (float) sensitivity / 200.0f;
    const bool stepped = incrementMode == 1;

    for (auto* slider : bindings.getSliders())
    {
        // Stepped dragging always drags linearly.
        slider->setVelocityBasedMode (sliderMode == 0 && ! stepped);
        slider->setMouseDragSensitivity (150 - (int) (x * -800.0f));
        slider->setVelocityModeParameters ((1.0 - x) * 1.5 + 0.6, 1, 0.02, false,
                                           static_cast<juce::ModifierKeys::Flags> (juce::ModifierKeys::ctrlModifier
                                                                                   | juce::ModifierKeys::altModifier));
        slider->steppedIncrement = stepped;
    }
}

void SableMoorLabsEditor::refreshSliders()
{
    for (auto* slider : bindings.getSliders())
        slider->setTextBoxStyle (slider->getTextBoxPosition(), true, slider->getTextBoxWidth(),
                                 slider->getTextBoxHeight());
}

void SableMoorLabsEditor::watchSliderFeel()
{
    // A slider bound later gets the feel on the next frame too.
    bindings.onSliderBound = [this] { sliderSettingsDirty = true; };

    auto& globals = processor.getGlobalParams();

    for (const int index : { GlobalParamList::sliderMode, GlobalParamList::mouseSensitivity })
        sliderFeelWatch.addAction (globals[index], [this] (Parameter&) { sliderSettingsDirty = true; });
}
