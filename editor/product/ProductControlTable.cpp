// The product editor's control table and everything that loops over it:
// construction and binding, layout, UI scale, dimming, help areas and
// teardown. A new control is a row here and its slot in ProductLayout.

#include "editor/product/KvlHalyardAudioProcessorEditor.h"

#include "core/controller/ParamController.h"
#include "dsp/engine/ProductParameters.h"
#include "overlays/help/HelpKeys.h"
#include "widgets/style/IconFont.h"
#include "widgets/style/Palette.h"

#include <algorithm>
#include <string_view>

namespace ProductControls
{
namespace
{
// One callable from several lambdas, one per kind of row.
template <typename... Kinds>
struct RowVisitor : Kinds...
{
    using Kinds::operator()...;
};

template <typename... Kinds>
RowVisitor (Kinds...) -> RowVisitor<Kinds...>;
} // namespace

juce::Component* Row::component() const
{
    return std::visit (RowVisitor { [] (const Knob& k) -> juce::Component* { return &k.knob; },
                                    [] (const Bar& b) -> juce::Component* { return &b.bar; },
                                    [] (const Switch& s) -> juce::Component* { return &s.button; },
                                    [] (const Caption& c) -> juce::Component* { return &c.label; },
                                    [] (const Symbol& s) -> juce::Component* { return &s.button; },
                                    [] (const Grip& g) -> juce::Component* { return &g.handle; },
                                    [] (const Zone&) -> juce::Component* { return nullptr; } },
                       item);
}

BetterSlider* Row::slider() const
{
    if (const auto* knob = std::get_if<Knob> (&item))
        return &knob->knob;

    if (const auto* bar = std::get_if<Bar> (&item))
        return &bar->bar;

    return nullptr;
}
} // namespace ProductControls

using P = ProductParameters;

std::vector<ProductControls::Row> KvlHalyardAudioProcessorEditor::makeControlTable()
{
    using namespace ProductControls;
    using L = ProductLayout::Rectangles;
    namespace H = HelpKeys;

    constexpr int none = noParameter;
    constexpr bool hidden = true; // in full screen
    const auto mint = paletteMint, blue = paletteBlue;
    using D = Dims;
    using enum Parent;

    // clang-format off
    return {
        // what                                               parameter                 help                                  dims                    slot                  parent
        { Symbol { fullScreenButton, IconGlyph::desktop },    none,                     { H::fullscreen, below },             D::never,               &L::fullScreenButton, editor },
        { Zone {},                                            none,                     { H::resize, right, hidden },         D::never,               &L::resizeCorner,     editor },
        { Zone {},                                            none,                     { H::resizeH, right, hidden },        D::never,               &L::resizeRightEdge,  editor },
        { Zone {},                                            none,                     { H::resizeV, below, hidden },        D::never,               &L::resizeBottomEdge, editor },
        { Grip { resizeHandle },                              none,                     { H::resizeHandle, above, hidden },   D::never,               &L::resizeHandle,     plot },
        { Caption { energyLabel, "Energy" },                  none,                     { H::energy, right },                 D::whenBypassedOrUnused, &L::energyLabel,     plot },
        { Bar { energySlider, "Energy" },                     P::filterEnergyFactorNew, { H::energy, right },                 D::whenBypassedOrUnused, &L::energySlider,    plot },
        { Knob { freqKnob, "Freq", mint },                    P::freq,                  { H::frequency, above },              D::never,               &L::freqKnob,         plot },
        { Knob { slopeKnob, "Slope", mint },                  P::slope,                 { H::slope, above },                  D::whenBypassed,        &L::slopeKnob,        plot },
        { Knob { mixKnob, "Mix", mint },                      P::mix,                   { H::mix, above },                    D::whenBypassed,        &L::mixKnob,          plot },
        { Switch { dynamicButton, "Dyn Bump", mint },         P::dynamic,               { H::dynamic, right },                D::whenBypassed,        &L::dynamicButton,    plot },
        { Switch { bypassButton, "Bypass", blue },            P::bypass,                { H::bypass, right },                 D::whenDisabled,        &L::bypassButton,     plot },
        { Switch { analyserInButton, "In", blue },            P::analyserIn,            { H::analyzerIn, below },             D::whenBypassed,        &L::analyserInButton, editor },
        { Switch { analyserOutButton, "Out", blue },          P::analyserOut,           { H::analyzerOut, below },            D::whenBypassed,        &L::analyserOutButton, editor },
        { Zone {},                                            none,                     { H::dc, right },                     D::never,               &L::dcArea,           editor },
        { Switch { evenButton, "x\xc2\xb2", mint },           P::even,                  { H::even, left },                    D::whenBypassed,        &L::evenButton,       plot },
        { Switch { oddButton, "x\xc2\xb3", mint },            P::odd,                   { H::odd, right },                    D::whenBypassed,        &L::oddButton,        plot },
        { Switch { reflectButton, "Reflect", mint },          P::reflect,               { H::reflect, below },                D::whenBypassed,        &L::reflectButton,    plot },
        { Switch { minPhaseButton, "Min", mint, { 0, 1 } },   P::phase,                 { H::min, below },                    D::whenBypassed,        &L::minPhaseButton,   plot },
        { Switch { linPhaseButton, "Lin", mint, { 1, 0 } },   P::phase,                 { H::lin, below },                    D::whenBypassed,        &L::linPhaseButton,   plot },
        { Bar { widthSlider, "Gain" },                        P::width,                 { H::width, right },                  D::whenBypassed,        &L::widthSlider,      plot },
        { Caption { widthLabel, "Stereo Diff" },              none,                     {},                                   D::whenBypassed,        &L::widthLabel,       plot },
        { Zone {},                                            none,                     { H::correlation, left },             D::never,               &L::correlationArea,  editor },
        { Zone {},                                            none,                     { H::display, above },                D::never,               &L::displayArea,      editor },
    };
    // clang-format on
}

//==============================================================================
// Construction and binding

juce::Component& KvlHalyardAudioProcessorEditor::parentOf (const ProductControls::Row& row)
{
    return row.parent == ProductControls::Parent::plot ? static_cast<juce::Component&> (display.getPlot()) : *this;
}

void KvlHalyardAudioProcessorEditor::buildControls()
{
    using namespace ProductControls;

    controls = makeControlTable();

    for (const auto& row : controls)
    {
        buildControl (row);
        bindControl (row);

        if (auto* c = row.component())
            parentOf (row).addAndMakeVisible (c);
    }
}

void KvlHalyardAudioProcessorEditor::buildControl (const ProductControls::Row& row)
{
    using namespace ProductControls;

    const auto defaultMarker = [this, &row] (BetterSlider& s)
    { s.ruler.setDefaultMarker (getController().getParameters().getFactoryDefaultNormalised (row.parameter)); };

    std::visit (RowVisitor {
                    [&] (const Knob& k)
                    {
                        k.knob.setLookAndFeel (&lookAndFeel);
                        k.knob.paintOverChildrenMode = false;
                        k.knob.setName (k.name);
                        k.knob.setSliderStyle (juce::Slider::RotaryVerticalDrag);
                        setKnobColours (k.knob, k.colour);
                        k.knob.setMeterThickness (0.55f);
                        defaultMarker (k.knob);
                    },
                    [&] (const Bar& b)
                    {
                        b.bar.setLookAndFeel (&lookAndFeel);
                        b.bar.setName (b.name);
                        b.bar.setSliderStyle (juce::Slider::LinearBarVertical);
                        b.bar.setColour (juce::Label::textColourId, paletteWhite);
                        b.bar.setColour (juce::Slider::textBoxBackgroundColourId, juce::Colour (barTextBackgroundColour));
                        defaultMarker (b.bar);
                    },
                    [this] (const Switch& s)
                    {
                        s.button.setLookAndFeel (&lookAndFeel);
                        s.button.setWantsKeyboardFocus (false);
                        s.button.setClickingTogglesState (true);
                        s.button.setButtonText (juce::CharPointer_UTF8 (s.text));
                        setToggleButtonColours (s.button, s.colour);
                    },
                    [this] (const Caption& c)
                    {
                        c.label.setLookAndFeel (&lookAndFeel);
                        c.label.setText (c.text, juce::dontSendNotification);
                        c.label.setJustificationType (juce::Justification::centredTop);
                        c.label.setBufferedToImage (true);
                        c.label.setColour (juce::Label::textColourId, juce::Colour (captionColour));
                        c.label.setInterceptsMouseClicks (false, false);
                    },
                    [this] (const Symbol& s)
                    {
                        s.button.setLookAndFeel (&symbolLookAndFeel);
                        s.button.setWantsKeyboardFocus (false);
                        s.button.setClickingTogglesState (true);
                        s.button.setBufferedToImage (false);
                        s.button.setRepaintsOnMouseActivity (true);
                        s.button.addListener (this);
                        s.button.setButtonText (iconGlyphText (s.glyph));
                    },
                    [] (const Grip& g) { g.handle.setInterceptsMouseClicks (false, false); },
                    [] (const Zone&) {} },
                row.item);
}

void KvlHalyardAudioProcessorEditor::bindControl (const ProductControls::Row& row)
{
    using namespace ProductControls;

    if (row.parameter == noParameter)
        return;

    if (auto* slider = row.slider())
        getBindings().bindSlider (*slider, row.parameter);
    else if (const auto* s = std::get_if<Switch> (&row.item))
        getBindings().bindSwitch (s->button, row.parameter, s->values);
    else
        jassertfalse; // only knobs, bars and switches show a parameter
}

void KvlHalyardAudioProcessorEditor::releaseControls()
{
    using namespace ProductControls;

    for (const auto& row : controls)
    {
        if (auto* c = row.component())
        {
            getBindings().unbind (*c);
            c->setLookAndFeel (nullptr);
        }

        if (const auto* s = std::get_if<Symbol> (&row.item))
            s->button.removeListener (this);
    }
}

//==============================================================================
// Layout and scale

void KvlHalyardAudioProcessorEditor::placeControls()
{
    using namespace ProductControls;

    for (const auto& row : controls)
    {
        auto* c = row.component();

        if (c == nullptr)
            continue; // a zone is read from the layout itself

        c->setBounds (layout.*row.slot);

        if (const auto* k = std::get_if<Knob> (&row.item))
            k->knob.setTextBoxStyle (juce::Slider::TextBoxBelow, false, layout.knobTextBoxWidth,
                                     layout.knobTextBoxHeight);
    }
}

void KvlHalyardAudioProcessorEditor::scaleControls()
{
    using namespace ProductControls;

    // The bound sliders took the scale from the editor base already.
    for (const auto& row : controls)
        if (const auto* g = std::get_if<Grip> (&row.item))
            g->handle.setScale (scale);
}

void KvlHalyardAudioProcessorEditor::repaintControls()
{
    using namespace ProductControls;

    for (const auto& row : controls)
        if (auto* c = row.component(); c != nullptr && row.slider() == nullptr)
            c->repaint();
}

//==============================================================================
// Dimming

bool KvlHalyardAudioProcessorEditor::isEnergyUsed() const
{
    // The energy factor only matters while something adds to the low band.
    return oddButton.getToggleState() || evenButton.getToggleState() || dynamicButton.getToggleState();
}

void KvlHalyardAudioProcessorEditor::dimControls (bool dim)
{
    using namespace ProductControls;

    const bool energyUsed = isEnergyUsed();

    for (const auto& row : controls)
    {
        auto* c = row.component();

        if (c == nullptr || row.dims == Dims::never)
            continue;

        const bool enabled = c->isEnabled();
        bool lit = enabled;

        if (row.dims == Dims::whenBypassed)
            lit = enabled && ! dim;
        else if (row.dims == Dims::whenBypassedOrUnused)
            lit = enabled && ! dim && energyUsed;

        c->setAlpha (lit ? 1.0f : 0.3f);
    }

    if (dim != display.isDimmed())
        display.setDimmed (dim);
}

//==============================================================================
// Help areas

juce::Rectangle<int> KvlHalyardAudioProcessorEditor::helpAreaOf (const ProductControls::Row& row)
{
    // The help takes editor coordinates: a control on the plot is moved by
    // the display's position.
    if (const auto* c = row.component())
        return row.parent == ProductControls::Parent::plot ? c->getBounds() + display.getPosition() : c->getBounds();

    return layout.*row.slot;
}

void KvlHalyardAudioProcessorEditor::addControlHelpAreas (HelpAreaSink& help)
{
    using namespace ProductControls;

    struct Area
    {
        const char* key;
        int side;
        juce::Rectangle<int> bounds;
    };

    std::vector<Area> areas;
    const bool fullScreen = isFullScreen();

    for (const auto& row : controls)
    {
        if (row.help.key == nullptr || (fullScreen && row.help.hiddenInFullScreen))
            continue;

        const auto bounds = helpAreaOf (row);
        const auto same = std::find_if (areas.begin(), areas.end(),
                                        [&row] (const Area& a) { return std::string_view (a.key) == row.help.key; });

        // Rows that share a key share one area; an empty part is left out.
        if (same != areas.end())
            same->bounds = same->bounds.getUnion (bounds);
        else
            areas.push_back ({ row.help.key, row.help.side, bounds });
    }

    for (const auto& a : areas)
        help.addHelpArea (a.bounds, a.key, a.side);
}
