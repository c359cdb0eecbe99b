// The product's parameter-bound sliders as the editor base drives them: the
// UI scale, the slider feel of the global settings, and the gestures and
// values that reach the parameters.

#include "editor/base/SableMoorLabsEditor.h"

#include "core/params/ParamController.h"

#include <algorithm>

void SableMoorLabsEditor::applyScale()
{
    for (auto* ownLookAndFeel : std::initializer_list<looks::ScalableLookAndFeel*> {
             &toolbarLookAndFeel, &stateALookAndFeel, &stateBLookAndFeel, &symbolLookAndFeel, &overlayLookAndFeel,
             &menuLookAndFeel })
        ownLookAndFeel->scale = scale;

    // The slider lays itself out again (knob area included) for the new scale.
    for (auto* slider : sliders)
        if (slider->getScale() != scale)
            slider->setScale (scale);
}

void SableMoorLabsEditor::applySliderSettings (int sliderMode, int sensitivity, int incrementMode)
{
    const float x = 1.0f - (float) sensitivity / 200.0f;
    const bool stepped = incrementMode == 1;

    for (auto* slider : sliders)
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
    for (auto* slider : sliders)
        slider->setTextBoxStyle (slider->getTextBoxPosition(), true, slider->getTextBoxWidth(),
                                 slider->getTextBoxHeight());
}

//==============================================================================
void SableMoorLabsEditor::registerSlider (BetterSlider& slider)
{
    if (std::find (sliders.begin(), sliders.end(), &slider) != sliders.end())
        return;

    sliders.push_back (&slider);
    slider.addListener (this);
    sliderSettingsDirty = true;
}

int SableMoorLabsEditor::boundIndexOf (juce::Slider* slider) const
{
    auto* bound = dynamic_cast<BetterSlider*> (slider);
    return bound != nullptr && bound->attached ? bound->index : -1;
}

void SableMoorLabsEditor::sliderDragStarted (juce::Slider* slider)
{
    if (const int index = boundIndexOf (slider); index >= 0)
    {
        processor.beginParameterGesture (index);
        controller.beginParameterEdit (index);
    }
}

void SableMoorLabsEditor::sliderValueChanged (juce::Slider* slider)
{
    if (const int index = boundIndexOf (slider); index >= 0)
        processor.setParameterFromEditor (index, (float) slider->getValue());
}

void SableMoorLabsEditor::sliderDragEnded (juce::Slider* slider)
{
    if (const int index = boundIndexOf (slider); index >= 0)
    {
        controller.endParameterEdit (index);
        processor.endParameterGesture (index);
    }
}
