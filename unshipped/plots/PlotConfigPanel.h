#pragma once

#include "unshipped/plots/PlotConfigPanelRow.h"

#include <array>
#include <functional>
#include <memory>

/**
    A floating panel that configures up to four analyser traces of a plot,
    one PlotConfigPanelRow each, with a header ("LUMEN"), an expand button and,
    while expanded, a footer of display settings (range, tilt, speed, freeze,
    peak reset and defaults).

    Collapsed, the panel lists the traces that are on as one summary line each
    and sizes itself to the widest of them; expanded, it shows every row's
    controls at a fixed size. The panel can be dragged by its background; its
    left edge never goes left of 2 pixels (scaled).

    Message thread only.
*/
class PlotConfigPanel : public ScalableComp,
                        public juce::Button::Listener
{
public:
    static constexpr int numRows = 4;

    PlotConfigPanel();
    ~PlotConfigPanel() override;

    // Expands or collapses: rows and footer controls shown or hidden, the
    // expand button's glyph (a cross when expanded, a wrench when collapsed)
    // and state, then the size recomputed at the current position.
    void setExpanded (bool on);
    [[nodiscard]] bool isExpanded() const noexcept { return expanded; }

    // Flips the expand button's state with notification, which expands or
    // collapses the panel as a click does.
    void toggleExpanded();

    // The UI scale (setScale) reaches the panel's look and every row; a
    // change (or force) recomputes size and layout.

    [[nodiscard]] PlotConfigPanelRow& getRow (int index) { return *rows[(size_t) index]; }

    // The size the panel takes in its current state and scale.
    [[nodiscard]] juce::Rectangle<int> computeSize() const;

    // Resets every row and footer control to its starting values.
    void restoreDefaults();

    // Called when the user asks for the peaks to be reset.
    std::function<void()> onResetPeaks;
    // Called with the row index after the user changed one of that trace's
    // settings (read them back through getRow).
    std::function<void (int row)> onTraceSettingsChanged;
    // Called after the user changed the range, tilt, speed or freeze control,
    // and (after every row's onTraceSettingsChanged) when "Defaults" restored
    // every setting.
    std::function<void()> onDisplaySettingsChanged;

    //==============================================================================
    void buttonClicked (juce::Button*) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    // trunc(n * scale + 0.5)
    [[nodiscard]] int T (int n) const { return roundScaled (n, scale); }

    // The button in the header that expands and collapses the panel.
    class ExpandButton : public ScalableButton
    {
    public:
        ExpandButton();
        void paintButton (juce::Graphics&, bool isHighlighted, bool isDown) override;
    };

    // The look of the footer controls.
    looks::LookAndFeelCustom customLook;
    ExpandButton expandButton;
    std::array<std::unique_ptr<PlotConfigPanelRow>, numRows> rows;

    // The footer, shown only while expanded.
    juce::Label rangeLabel, tiltLabel, speedLabel;
    ComboSlider rangeSelector, tiltSelector, speedSelector;
    juce::ToggleButton freezeToggle { "Freeze" };
    juce::TextButton resetPeaksButton { "Reset" };
    juce::TextButton defaultsButton { "Defaults" };

    juce::Colour panelColour { 0xff313439 };

private:
    void scaleChanged() override;

    [[nodiscard]] std::array<juce::Component*, 9> footerControls();
    void setUpFooter();
    void updateSize();
    void layOutRows();
    void layOutFooter (int top);
    void paintIcon (juce::Graphics&) const;
    void displaySettingsChanged();

    bool expanded = false;
    juce::Point<int> dragStartMouse;
    juce::Point<int> dragStartPosition;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PlotConfigPanel)
};
