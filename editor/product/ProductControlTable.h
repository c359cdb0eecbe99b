#pragma once

#include "editor/base/ParameterBindings.h"
#include "editor/product/ProductLayout.h"
#include "widgets/controls/ResizeHandle.h"
#include "widgets/controls/RotaryVUSlider.h"

#include <variant>

/**
    The rows of the product editor's control table: one row for each thing
    the layout places on the editor's surface, a control or a mouse zone,
    with the parameter it shows and edits, its help area, when it is dimmed
    and its layout slot. Construction, the parameter binding (both
    directions), layout, UI scale, dimming, help areas and teardown all loop
    over the table (KvlHalyardAudioProcessorEditor::makeControlTable), in its
    order: that is the order in which the help areas are registered (where
    two overlap, the earlier row's wins) and in which the controls are added
    to their parents.

    Message thread only.
*/
namespace ProductControls
{
// What a row holds, with what it is built from.

// A rotary knob with a meter arc, bound to its parameter.
struct Knob
{
    RotaryVUSlider2& knob;
    const char* name;
    juce::Colour colour;
};

// A vertical bar slider, bound to its parameter.
struct Bar
{
    BetterSlider& bar;
    const char* name;
};

// A toggle switch for its parameter (a plain value for on and one for off).
struct Switch
{
    juce::TextButton& button;
    const char* text; // UTF-8
    juce::Colour colour;
    ParameterBindings::SwitchValues values {};
};

// A caption over a bar.
struct Caption
{
    juce::Label& label;
    const char* text;
};

// A toggle in the toolbar's symbol look that is no parameter's (the editor
// listens to it).
struct Symbol
{
    juce::TextButton& button;
    int glyph;
};

// The corner grip; it takes no mouse clicks.
struct Grip
{
    ResizeHandle& handle;
};

// A mouse zone or a help area that is no component: its rectangle, in
// editor coordinates, is its layout slot.
struct Zone
{
};

using Item = std::variant<Knob, Bar, Switch, Caption, Symbol, Grip, Zone>;

// The component the row's control is a child of.
enum class Parent
{
    plot,  // the display's plot: floats over the curves
    editor // the editor: the toolbar row
};

// When a row's control is drawn at alpha 0.3 rather than 1.
enum class Dims
{
    never,
    whenBypassed,        // while the plug-in is bypassed, or the control is disabled
    whenDisabled,        // only while the control is disabled (the bypass switch itself)
    whenBypassedOrUnused // also while no switch adds anything to the low band (the energy factor)
};

// The side of its area on which a help tip opens.
enum HelpSide
{
    below = 0,
    left = 1,
    above = 2,
    right = 3
};

struct Help
{
    const char* key = nullptr; // none: no help area; rows that share a key share one area, their union
    int side = below;
    bool hiddenInFullScreen = false;
};

using Slot = juce::Rectangle<int> ProductLayout::Rectangles::*;

inline constexpr int noParameter = -1;

struct Row
{
    Item item;
    int parameter = noParameter; // index of the product's parameter the control shows and edits
    Help help;
    Dims dims = Dims::never;
    Slot slot = nullptr;
    Parent parent = Parent::plot;

    // The row's component; null for a zone.
    [[nodiscard]] juce::Component* component() const;
    // The row's slider (a knob or a bar); null for anything else.
    [[nodiscard]] BetterSlider* slider() const;
};
} // namespace ProductControls
