#pragma once

#include "widgets/base/Scalable.h"
#include "widgets/controls/BetterSlider.h"
#include "unshipped/controls/ComboSlider.h"
#include "unshipped/controls/SubMenuComboButton.h"
#include "unshipped/lookandfeel/ComboButtonLookAndFeels.h"
#include "widgets/lookandfeel/LookAndFeelCustom.h"

#include <functional>

/**
    One analyser trace of the plot configuration panel: an on/off toggle, the
    trace's name, a gain slider (in the gain layout only) and selectors for its
    channel source, kind, hold, smoothing, colour and drawing style.

    Expanded, the row shows its controls in one line; collapsed, it shows none
    and, while the trace is on, paints a one-line summary: the style swatch,
    the name and the selector texts ("Mid, In 3 s, 1/6 oct").

    Message thread only.
*/
class PlotConfigPanelRow : public ScalableComp,
                           private SubMenuComboButton::Listener
{
public:
    explicit PlotConfigPanelRow (bool withGain = true);
    ~PlotConfigPanelRow() override;

    // Shows (or hides) the nine controls and repaints.
    void setExpanded (bool shouldBeExpanded);
    [[nodiscard]] bool isExpanded() const noexcept { return expanded; }
    [[nodiscard]] bool hasGainSlider() const noexcept { return hasGain; }

    // The UI scale (setScale) reaches the four looks and the gain slider; a
    // change (or force) has every control take up its look again (fonts,
    // text boxes) and lays the row out.

    //==============================================================================
    // The trace's settings, for the plot that draws it.
    [[nodiscard]] bool isTraceOn() const;
    void setTraceOn (bool on, juce::NotificationType notification = juce::dontSendNotification);

    [[nodiscard]] juce::String getTraceName() const;
    void setTraceName (const juce::String& name);

    // 0 .. 14 (TraceSwatch); values outside are kept within.
    [[nodiscard]] int getColourIndex() const noexcept { return colourIndex; }
    void setColourIndex (int index);

    // 0 .. 3, the style selector's item id - 1; -1 with nothing selected.
    [[nodiscard]] int getStyleIndex() const;
    void setStyleIndex (int index);

    // The gain slider's value in dB (0 without the gain layout).
    [[nodiscard]] double getGainDb() const;

    // The summary of the source, kind, hold and smoothing texts, as the
    // collapsed row shows it.
    [[nodiscard]] juce::String getSummary() const;
    [[nodiscard]] static juce::String summaryFor (const juce::String& source, const juce::String& kind,
                                                  const juce::String& hold, const juce::String& smoothing);

    // The width the collapsed panel needs for this row: the summary (semibold,
    // 14 px) and the name (semibold, 16 px), both unscaled, plus T(70).
    [[nodiscard]] int requiredWidth() const;

    // Called when the trace is switched on or off (the panel lays out again).
    std::function<void()> onTraceToggled;
    // Called when the name button is clicked (what it does is the owner's).
    std::function<void()> onNameClicked;
    // Called after the user changed any of the trace's settings: on/off, a
    // selector, the colour or the gain. Selector changes arrive from the
    // message loop, after the mouse handler that made them. Changes made
    // through the setters above call nothing.
    std::function<void()> onSettingsChanged;

    //==============================================================================
    void paint (juce::Graphics&) override;
    void resized() override;

    // trunc(n * scale + 0.5)
    [[nodiscard]] int T (int n) const { return roundScaled (n, scale); }

    // The looks, owned by the row and given to its controls.
    looks::LookAndFeelCustom customLook;
    looks::LookAndFeelComboButton comboLook;
    looks::LookAndFeelColourComboButton colourLook;
    looks::LookAndFeelStyleComboButton styleLook;

    juce::ToggleButton enableToggle;
    ComboSlider styleSelector;
    ComboSlider sourceSelector;
    ComboSlider kindSelector;
    ComboSlider holdSelector;
    ComboSlider smoothingSelector;
    BetterSlider gainSlider { "Gain" };
    SubMenuComboButton colourSelector;
    juce::TextButton nameButton;

private:
    void scaleChanged() override;

    void wheelStepped (SubMenuComboButton*, int direction) override;
    void setUpSelectors();
    void setUpGainSlider();
    void showColourMenu();
    // Takes on a colour index (kept within the table) without moving the
    // colour selector's own index.
    void showColourIndex (int index);
    void settingsChanged();
    void paintName (juce::Graphics&, float summaryWidth);

    int colourIndex = 5;
    bool hasGain = true;
    bool expanded = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PlotConfigPanelRow)
};
