// Renders the editor's controls at the three UI scales into PNG files, for
// looking at them: widget_gallery <output folder>. Needs an X display (run it
// under xvfb-run on a headless machine).

#include "core/params/Parameter.h"
#include "unshipped/plots/PlotConfigPanel.h"
#include "widgets/base/Scalable.h"
#include "widgets/controls/BetterSlider.h"
#include "unshipped/controls/ComboSlider.h"
#include "widgets/controls/MenuMarker.h"
#include "widgets/controls/ResizeHandle.h"
#include "widgets/controls/RotaryVUSlider.h"
#include "unshipped/controls/SubMenuComboButton.h"
#include "unshipped/lookandfeel/ComboButtonLookAndFeels.h"
#include "widgets/lookandfeel/LookAndFeelCustom.h"
#include "widgets/style/Palette.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <iostream>
#include <memory>
#include <vector>

using namespace looks;

namespace
{
class Gallery : public ScalableComponent
{
public:
    // The order matters: setScale runs before the add methods because px and each knob's setScale
    // read the gallery's scale, and setSize runs before layOut because layOut places the resize
    // handle from the gallery's own width and height.
    explicit Gallery (float s)
    {
        // All four looks go through scaleLook before any child is given one of them.
        for (auto* look : std::initializer_list<ScalableLookAndFeel*> { &lookAndFeel, &comboLook, &colourLook, &styleLook })
            scaleLook (*look);

        setScale (s);

        setLookAndFeel (&lookAndFeel);
        addKnobs();
        addButtons();
        addOthers();
        addComboControls();
        setSize (px (640), px (380));
        layOut();
    }

    // Each direct child and the gallery itself are detached from the member looks, so no component
    // still points at a look while the members are destroyed.
    ~Gallery() override
    {
        for (auto* c : getChildren())
            c->setLookAndFeel (nullptr);

        setLookAndFeel (nullptr);
    }

    void paint (juce::Graphics& g) override
    {
        g.fillAll (juce::Colour (0xff232527));
        g.setColour (juce::Colours::grey);
        g.setFont (14.0f);
        // The caption's font and box are not scaled, so the same 14-point text sits 18 pixels
        // above the bottom edge at every scale.
        g.drawText ("scale " + juce::String (scale, 2), 4, getHeight() - 18, 120, 16, juce::Justification::left);
    }

private:
    // Turns a length in design pixels into one at the gallery's scale through roundScaled, so
    // layout code can be written once for scale 1.0.
    int px (int n) const { return roundScaled (n, scale); }

    // Builds four knobs, each attached to a Parameter of its own, and a vertical bar on a wider
    // parameter; the Parameters live in the parameters vector, which is declared before the knobs
    // and the bar and so outlives them.
    void addKnobs()
    {
        // The last name holds a line break, which shows how a two-line knob name is drawn.
        const char* names[] = { "Freq", "Mix", "Slope", "Two\nLines" };
        // Normalised starting values: the first and third knobs sit at the ends of their range,
        // the second in the middle.
        const float values[] = { 0.0f, 0.5f, 1.0f, 0.3f };

        for (int i = 0; i < 4; ++i)
        {
            // emplace_back returns a reference to the new unique_ptr, and dereferencing it gives
            // the object that stays in the vector.
            auto& p = *parameters.emplace_back (std::make_unique<Parameter> ("p" + juce::String (i), names[i], "%", 0.0, 100.0, 50.0, 1));
            p.setValueNormalised (values[i], true, 0);
            auto& knob = *knobs.emplace_back (std::make_unique<RotaryVUSlider2>());
            knob.setName (names[i]);
            knob.setSliderStyle (juce::Slider::RotaryVerticalDrag);
            knob.setTextBoxStyle (juce::Slider::TextBoxBelow, false, px (64), px (20));
            knob.setColour (juce::Slider::rotarySliderFillColourId, paletteWhite);
            knob.setColour (juce::Slider::rotarySliderOutlineColourId, paletteMint.withAlpha ((juce::uint8) 0xbf));
            knob.setColour (juce::Slider::textBoxBackgroundColourId, paletteTransparent);
            knob.setMeterColour (paletteMint.withAlpha ((juce::uint8) 0x7f));
            knob.setMeterThickness (0.55f);
            knob.attach (&p, i);
            knob.setScale (scale);
            addAndMakeVisible (knob);
        }

        // Only the second and fourth knobs get a narrower meter range, 0 to 0.7 and 0.2 to 0.4;
        // the other two keep their default.
        knobs[1]->setMeterRange (0.0f, 0.7f);
        knobs[3]->setMeterRange (0.2f, 0.4f);

        auto& p = *parameters.emplace_back (std::make_unique<Parameter> ("width", "Width", "%", 0.0, 200.0, 100.0, 0));
        p.setValueNormalised (0.65f, true, 0);
        bar.setSliderStyle (juce::Slider::LinearBarVertical);
        bar.setTextBoxStyle (juce::Slider::TextBoxAbove, false, px (64), px (23));
        bar.setColour (juce::Slider::textBoxBackgroundColourId, juce::Colour (0x99404040));
        bar.attach (&p, 9);
        addAndMakeVisible (bar);
    }

    // Shows four toggles and four text buttons in on, off and disabled states.
    void addButtons()
    {
        const char* labels[] = { "Dynamic", "Reflect", "Min. Phase", "Lin. Phase" };

        for (int i = 0; i < 4; ++i)
        {
            auto& t = *toggles.emplace_back (std::make_unique<juce::ToggleButton> (labels[i]));
            // Toggles 2 and 3 share radio group 7 and toggles 0 and 1 are in no group; because
            // only even indices start on, Min. Phase is on and Lin. Phase is off, so the group
            // shows exactly one choice.
            t.setRadioGroupId (i >= 2 ? 7 : 0);
            t.setToggleState (i % 2 == 0, juce::dontSendNotification);
            addAndMakeVisible (t);
        }

        const char* texts[] = { "Even", "Odd", "A", "Disabled" };

        for (int i = 0; i < 4; ++i)
        {
            auto& b = *buttons.emplace_back (std::make_unique<juce::TextButton> (texts[i]));
            // Even and A start toggled on, Odd starts off and Disabled is greyed out, giving each
            // button state once.
            b.setToggleState (i == 0 || i == 2, juce::dontSendNotification);
            b.setEnabled (i != 3);
            addAndMakeVisible (b);
        }
    }

    void addOthers()
    {
        // The two boxes are identical except that the second is disabled, so the enabled and
        // disabled looks sit side by side.
        for (int i = 0; i < 2; ++i)
        {
            auto& c = *combos.emplace_back (std::make_unique<juce::ComboBox>());
            c.addItem ("1/12 oct", 1);
            c.addItem ("Raw", 2);
            c.setSelectedId (1, juce::dontSendNotification);
            c.setEnabled (i == 0);
            addAndMakeVisible (c);
        }

        label.setText ("1.50 kHz", juce::dontSendNotification);
        label.setEditable (true);
        addAndMakeVisible (label);
        addAndMakeVisible (marker);
        addAndMakeVisible (handle);
    }

    // The combo-style controls share the gallery's member looks; both colour buttons use
    // colourLook, and each style box uses styleLook.
    void addComboControls()
    {
        nameButton.setButtonText ("Input spectrum");
        nameButton.setLookAndFeel (&comboLook);
        addAndMakeVisible (nameButton);

        colourButton.setLookAndFeel (&colourLook);
        colourButton.setNumItems (15);
        colourButton.setSelectedIndex (4);
        addAndMakeVisible (colourButton);

        gradientButton.setLookAndFeel (&colourLook);
        gradientButton.setNumItems (15);
        gradientButton.setSelectedIndex (12);
        addAndMakeVisible (gradientButton);

        // This is the same index that colourButton selects.
        styleLook.swatchColourIndex = 4;

        for (int i = 0; i < 4; ++i)
        {
            auto& box = *styleBoxes.emplace_back (std::make_unique<ComboSlider>());
            box.setLookAndFeel (&styleLook);

            // Items get the ids 1 to 4 in order, because each id is the item count before it plus
            // one.
            for (const char* item : { "Line", "Light fill", "Fill", "Fade" })
                box.addItem (item, box.getNumItems() + 1);

            // Box i selects id i + 1, so across the four boxes each style is shown once.
            box.setSelectedId (i + 1, juce::dontSendNotification);
            addAndMakeVisible (box);
        }

        comboSlider.addItem ("LR Avg", 1);
        comboSlider.addItem ("Mid", 2);
        comboSlider.setSelectedId (1, juce::dontSendNotification);
        addAndMakeVisible (comboSlider);
    }

    // The controls sit in rows at design y 10, 160, 200, 250 and 300, and every length passes
    // through px.
    void layOut()
    {
        for (int i = 0; i < 4; ++i)
            knobs[(size_t) i]->setBounds (px (10 + i * 120), px (10), px (110), px (110));

        bar.setBounds (px (500), px (10), px (64), px (130));

        for (int i = 0; i < 4; ++i)
            toggles[(size_t) i]->setBounds (px (10 + i * 130), px (160), px (125), px (24));

        for (int i = 0; i < 4; ++i)
            buttons[(size_t) i]->setBounds (px (10 + i * 90), px (200), px (80), px (30));

        combos[0]->setBounds (px (10), px (250), px (130), px (28));
        combos[1]->setBounds (px (150), px (250), px (130), px (28));
        label.setBounds (px (300), px (250), px (100), px (28));
        marker.setBounds (px (420), px (254), px (20), px (20));
        // The handle is placed from the gallery's real size, so it lands in the bottom-right
        // corner at every scale.
        handle.setBounds (getWidth() - px (20), getHeight() - px (20), px (20), px (20));

        nameButton.setBounds (px (10), px (300), px (124), px (26));
        colourButton.setBounds (px (144), px (300), px (32), px (26));
        gradientButton.setBounds (px (180), px (300), px (32), px (26));

        // Boxes start at design x 222, 258, 294 and 330; each is 32 wide with a 4 gap, so the last
        // ends at 362, before comboSlider at 380.
        for (int i = 0; i < 4; ++i)
            styleBoxes[(size_t) i]->setBounds (px (222 + i * 36), px (300), px (32), px (26));

        comboSlider.setBounds (px (380), px (300), px (80), px (26));
    }

    // The looks are declared first, so they are destroyed after every control that may still refer
    // to them.
    LookAndFeelCustom lookAndFeel;
    LookAndFeelComboButton comboLook;
    LookAndFeelColourComboButton colourLook;
    LookAndFeelStyleComboButton styleLook;
    std::vector<std::unique_ptr<Parameter>> parameters;
    std::vector<std::unique_ptr<RotaryVUSlider2>> knobs;
    BetterSlider bar { "Width" };
    std::vector<std::unique_ptr<juce::ToggleButton>> toggles;
    std::vector<std::unique_ptr<juce::TextButton>> buttons;
    std::vector<std::unique_ptr<juce::ComboBox>> combos;
    juce::Label label;
    MenuMarker marker;
    ResizeHandle handle;
    juce::TextButton nameButton;
    SubMenuComboButton colourButton, gradientButton;
    std::vector<std::unique_ptr<ComboSlider>> styleBoxes;
    ComboSlider comboSlider;
};

// The plot configuration panel, collapsed (two traces on) beside expanded,
// over a dark plot-like background.
class PanelGallery : public juce::Component
{
public:
    // Both panels get the same row settings; they are placed only after setExpanded, from their
    // bounds as they stand then, and the component's size wraps the expanded panel plus a 10-unit
    // scaled margin.
    explicit PanelGallery (float s) : scale (s)
    {
        for (auto* panel : { &collapsed, &expanded })
        {
            panel->setScale (s, true);
            panel->getRow (2).setTraceOn (true);
            panel->getRow (2).setTraceName ("A rather long trace name that ends in Output Left");
            panel->getRow (2).sourceSelector.setSelectedId (5, juce::dontSendNotification);
            panel->getRow (2).holdSelector.setSelectedId (2, juce::dontSendNotification);
            panel->getRow (2).setColourIndex (12);
            panel->getRow (2).setStyleIndex (3);
            panel->getRow (1).smoothingSelector.setSelectedId (4, juce::dontSendNotification);
            panel->getRow (1).holdSelector.setSelectedId (4, juce::dontSendNotification);
            addAndMakeVisible (*panel);
        }

        collapsed.setExpanded (false);
        expanded.setExpanded (true);
        collapsed.setTopLeftPosition (roundScaled (10, s), roundScaled (10, s));
        expanded.setTopLeftPosition (collapsed.getRight() + roundScaled (20, s), roundScaled (10, s));
        setSize (expanded.getRight() + roundScaled (10, s), expanded.getBottom() + roundScaled (10, s));
    }

    void paint (juce::Graphics& g) override
    {
        g.fillAll (juce::Colour (0xff16181a));
        g.setColour (juce::Colours::white.withAlpha (0.06f));

        // Faint vertical lines every 40 design pixels, scaled, stand in for a plot grid behind the
        // panels.
        for (int x = 0; x < getWidth(); x += roundScaled (40, scale))
            g.drawVerticalLine (x, 0.0f, (float) getHeight());
    }

private:
    // This is kept only so that paint can scale the grid spacing.
    float scale;
    PlotConfigPanel collapsed, expanded;
};

// The old file is deleted first because JUCE's FileOutputStream writes at the end of an existing
// file; the function returns false when the stream does not open or the PNG write fails.
bool writePng (const juce::Image& image, const juce::File& file)
{
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat png;
    return out.openedOk() && png.writeImageToStream (image, out);
}
} // namespace

// For each scale it writes a widgets PNG and a config-panel PNG and prints each path that was
// written; it exits with 2 when no folder is given and with 1 when any file failed.
int main (int argc, char** argv)
{
    if (argc < 2)
    {
        std::cerr << "usage: widget_gallery <output folder>\n";
        return 2;
    }

    juce::ScopedJuceInitialiser_GUI juceRuntime;
    const juce::File folder (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    folder.createDirectory();
    int failures = 0;

    for (float s : { 1.0f, 1.25f, 1.5f })
    {
        // This default look exists for one scale; the inner block destroys both galleries before
        // the default is reset and before defaultLook itself goes out of scope.
        LookAndFeelCustom defaultLook; // texts made from font names use our faces
        juce::LookAndFeel::setDefaultLookAndFeel (&defaultLook);
        {
            Gallery gallery (s);
            // juce::String (s, 2) always gives two decimals, so scale 1.0 is written as
            // widgets-1.00.png.
            const auto file = folder.getChildFile ("widgets-" + juce::String (s, 2) + ".png");

            if (! writePng (gallery.createComponentSnapshot (gallery.getLocalBounds()), file))
                ++failures;
            else
                std::cout << file.getFullPathName() << "\n";

            PanelGallery panels (s);
            const auto panelFile = folder.getChildFile ("config-panel-" + juce::String (s, 2) + ".png");

            if (! writePng (panels.createComponentSnapshot (panels.getLocalBounds()), panelFile))
                ++failures;
            else
                std::cout << panelFile.getFullPathName() << "\n";
        }
        // The default is cleared before defaultLook is destroyed at the end of the iteration.
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    }

    return failures == 0 ? 0 : 1;
}
