/*
 * Builds the product's context-menu items from a State snapshot and maps a chosen result id back
 * to its action. parameterEditFor gives the plain value a parameter item sets, settingToggledBy
 * gives the section and key a toggle item flips, and isProductId tells the editor which ids are
 * its own. All ticks and enabled flags come from State, so the menu reflects only what the caller
 * read before building it.
 */
#include "editor/product/ProductMenu.h"

#include "dsp/engine/ProductParameters.h"

namespace ProductMenu
{
namespace
{
juce::PopupMenu tiltMenu (const State& state)
{
    juce::PopupMenu tilt;
    // Exactly one of the two tilt items is ticked for any state.
    tilt.addItem (Id::tiltFlat, "Flat", true, ! state.tilt);
    tilt.addItem (Id::tiltStylus, "Stylus: Vertical", true, state.tilt);
    return tilt;
}

juce::PopupMenu smoothingMenu (const State& state)
{
    juce::PopupMenu smoothing;
    // A smoothing value outside 0..2 ticks none of the three items.
    smoothing.addItem (Id::smoothingRaw, "Raw", true, state.smoothing == 0);
    smoothing.addItem (Id::smoothingTwelfth, "1/12 oct", true, state.smoothing == 1);
    smoothing.addItem (Id::smoothingThird, "1/3 oct", true, state.smoothing == 2);
    return smoothing;
}

void addSizeSection (juce::PopupMenu& menu, const State& state)
{
    // In full screen every size item but the exit is disabled, and the "Defaults" submenu with
    // them.
    const bool windowed = ! state.fullScreen;
    menu.addSectionHeader ("Plugin Size");

    // Only one item of the full-screen pair is added, so its id alone tells which way to switch.
    if (state.fullScreen)
        menu.addItem (Id::exitFullScreen, "Exit Fullscreen");
    else
        menu.addItem (Id::enterFullScreen, "Fullscreen");

    menu.addItem (Id::resetSize, "Reset Plugin Size To Default", windowed);

    juce::PopupMenu defaults;
    defaults.addItem (Id::storeSizeAsDefault, "Use This Plugin's Size As New Default", windowed);
    // Reverting also needs a stored default to be enabled.
    defaults.addItem (Id::revertDefaultSize, "Revert To Factory Settings", windowed && state.defaultSizeStored);
    menu.addSubMenu ("Defaults", defaults, windowed);
}
} // namespace

juce::PopupMenu build (const State& state)
{
    juce::PopupMenu menu;
    menu.addItem (Id::fixedLatency, "Fixed Latency (Click Free A/B-ing)", true, state.fixedLatency);
    menu.addSeparator();

    menu.addSubMenu ("Analyzer Tilt", tiltMenu (state));
    menu.addSubMenu ("Analyzer Smoothing", smoothingMenu (state));

    menu.addItem (Id::slopeInDecibels, "Filter Slope in dB", true, state.slopeInDecibels);
    menu.addItem (Id::fastAnimations, "Fast Animations", true, state.fastAnimations);
    menu.addItem (Id::highContrast, "High Contrast", true, state.highContrast);
    menu.addSeparator();

    addSizeSection (menu, state);
    menu.addSeparator();
    return menu;
}

std::optional<ParameterEdit> parameterEditFor (int id, const State& state)
{
    using P = ProductParameters;

    switch (id)
    {
        // The fixed-latency item flips the current state: on gives 0.0 and off gives 1.0.
        case Id::fixedLatency: return ParameterEdit { P::fixedLatency, state.fixedLatency ? 0.0 : 1.0 };
        case Id::tiltFlat: return ParameterEdit { P::analyserTilt, 0.0 };
        case Id::tiltStylus: return ParameterEdit { P::analyserTilt, 1.0 };
        case Id::smoothingRaw: return ParameterEdit { P::analyzerSmoothing, 0.0 };
        case Id::smoothingTwelfth: return ParameterEdit { P::analyzerSmoothing, 1.0 };
        case Id::smoothingThird: return ParameterEdit { P::analyzerSmoothing, 2.0 };
        default: return std::nullopt;
    }
}

std::optional<SettingKey> settingToggledBy (int id)
{
    switch (id)
    {
        // The editor tests slopeInDecibels before asking here, so this entry is only reached by
        // other callers.
        case Id::slopeInDecibels: return SettingKey { "filterslope", "decibel" };
        case Id::fastAnimations: return SettingKey { "animations", "fast" };
        case Id::highContrast: return SettingKey { "highcontrast", "active" };
        default: return std::nullopt;
    }
}

bool isProductId (int id)
{
    // All 14 ids of Id are listed; any id missing from this list would be passed to the editor
    // base as well as being handled here.
    for (int productId : { Id::fixedLatency, Id::tiltFlat, Id::tiltStylus, Id::smoothingRaw, Id::smoothingTwelfth,
                           Id::smoothingThird, Id::slopeInDecibels, Id::fastAnimations, Id::highContrast,
                           Id::enterFullScreen, Id::exitFullScreen, Id::resetSize, Id::storeSizeAsDefault,
                           Id::revertDefaultSize })
        if (id == productId)
            return true;

    return false;
}
} // namespace ProductMenu
