#pragma once

#include "core/processor/SableMoorLabsAudioProcessor.h"
#include "editor/base/ClickFocus.h"
#include "editor/base/FrameClient.h"
#include "editor/base/FrameTimerThread.h"
#include "editor/base/ParameterBindings.h"
#include "editor/base/SwitchableTooltipWindow.h"
#include "editor/presets/PresetComboBox.h"
#include "overlays/base/EditorHooks.h"
#include "overlays/base/InfoBanner.h"
#include "overlays/base/KVLDialog.h"
#include "services/desktop/EditorWindowTie.h"
#include "services/desktop/InputShield.h"
#include "services/online/UpdateCheck.h"
#include "widgets/controls/BetterSlider.h"
#include "widgets/lookandfeel/LookAndFeelContextMenu.h"
#include "widgets/lookandfeel/LookAndFeelOverlay.h"
#include "widgets/lookandfeel/LookAndFeelToolbar.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <optional>
#include <vector>

class AbstractOverlay;
class WindowOverlay;
class ParamController;

/**
    The maker's editor base: the window content the host shows for one
    processor. It owns the toolbar (undo and redo, the preset selector with
    previous and next, the A/B state and copy buttons, help, settings and the
    product page), the look-and-feels of the toolbar, menus and dialogs, a
    black curtain over the first frames, a tooltip window, and the frame timer
    thread that drives everything that changes on screen. The processor never
    calls the editor: each frame polls what changed.

    At most one overlay inside the editor (the inline help), one dialog window
    beside it and one banner over the toolbar exist at a time. Overlays hand
    confirmed choices over as typed requests (OverlayRequests.h) and ask to
    be closed with change messages; the request handler turns the requests
    into controller calls. While the dialog is open the editor takes no mouse
    input (InputShield), nor while an alert box or file chooser of its own is
    up (PromptLayer). Nothing the editor opens holds the framework's
    process-wide modal state, and closing or hiding the editor first ends what
    it opened: an open value box (what was typed is dropped), menus, alert
    boxes and file choosers, the dialog. The windows it opens belong to the
    host's window around it (EditorWindowTie): while the host keeps that
    window hidden they are hidden too, they move with it, and the keys go to
    the frontmost of them wherever the user clicks in the editor.

    Keyboard focus follows the clicks (ClickFocus): the arrow keys act on the
    control the user clicked last, and on nothing after a click elsewhere.

    Products derive from it, set their base size and override the hooks
    (frameTick, showContextMenu, handleMenuResult, setUIScale, applyScale,
    updateControlStates, registerHelpAreas, setFrameRate). The settings page,
    the inline help and the update check plug in through openSettingsPage,
    createHelpOverlay and checkForUpdates.

    Message thread only, except the frame timer thread, which touches nothing
    but its own fields and the message queue.
*/
class SableMoorLabsEditor : public juce::AudioProcessorEditor,
                            public FrameClient,
                            public juce::Button::Listener,
                            public juce::ComboBox::Listener,
                            public juce::ChangeListener,
                            public juce::KeyListener,
                            public KVLDialog::Listener,
                            public Scalable
{
public:
    using TimerThread = FrameTimerThread;
    using TimerThreadMessage = FrameMessage;

    // The colours of the editor's own notices.
    static constexpr juce::uint32 latencyBannerColour = 0xffcdff80; // palette green-yellow at half saturation
    static constexpr juce::uint32 updateBannerColour = 0xff9acd32;
    static constexpr juce::uint32 noticeBannerColour = 0xffffcc99;

    // The version query asks the maker's endpoint about the processor's
    // product and build unless the configuration names another endpoint
    // (tests give a loopback address here).
    explicit SableMoorLabsEditor (SableMoorLabsAudioProcessor& processor, UpdateCheck::Config updateCheckConfig = {});
    ~SableMoorLabsEditor() override;

    //==============================================================================
    // Hooks of the product editor

    // One frame of the base: curtain, settings, deferred flush, global
    // settings file, toolbar state, banners. The product's override calls it
    // after its own work.
    virtual void frameTick();

    // The context menu: the product's items first, then the scale section,
    // the instance entry and copy/paste/share.
    virtual void showContextMenu (const juce::MouseEvent& event, const juce::PopupMenu& firstItems);
    // The menu showContextMenu shows.
    [[nodiscard]] juce::PopupMenu buildContextMenu (const juce::PopupMenu& firstItems) const;

    // 1.25 and 1.5 are kept, anything else becomes 1.0; resizes, stores the
    // setting and passes the scale on.
    virtual void setUIScale (float newScale);
    // Writes the scale into the registered look-and-feels and parts, then
    // the bound sliders (and, in products, their controls).
    virtual void applyScale();
    void refreshScale() { setUIScale (scale); }
    // The editor's scale is chosen by setUIScale.
    void setScale (float newScale, bool) override { setUIScale (newScale); }

    virtual void copyState();
    // Applies a share code like a preset load, as one undo step; anything
    // that is not a share code of this product changes nothing and shows a
    // notice. A code that names a preset also stores the values as a new
    // user preset of that name when the name passes the add dialog's rules
    // and a user slot is free; otherwise a notice says why none was made.
    virtual void pasteState (const juce::String& text);
    virtual void pasteFromClipboard();
    // Whether the clipboard holds a share code that paste could apply.
    [[nodiscard]] bool canPaste() const;

    // Per-frame hook for the product's controls (dimming).
    virtual void updateControlStates() {}

    // The slider feel from the global settings, for every bound slider:
    // slider mode (0 velocity, 1 linear), drag sensitivity (1 .. 200) and
    // increment mode (1 stepped).
    virtual void applySliderSettings (int sliderMode, int sensitivity, int incrementMode);
    // Makes every bound slider's text box read-only again.
    virtual void refreshSliders();

    // The result of the context menu or of the preset menu (0 does nothing).
    virtual void handleMenuResult (int id);

    // The toolbar's help areas into the help overlay.
    virtual void registerHelpAreas (HelpAreaSink& helpOverlay);

    // Clamps (5 .. 100, taken as unsigned) and restarts the timer thread.
    virtual void setFrameRate (int framesPerSecond);

    //==============================================================================
    // Hooks for the surfaces built on top of the base

    // The settings button and the settings entries open the page here: the
    // settings page, filled from the stored settings, in a dialog window.
    virtual void openSettingsPage();
    // The help button's overlay: the inline help with the product's help
    // texts. Returning none keeps the button off.
    virtual std::unique_ptr<AbstractOverlay> createHelpOverlay();
    // Starts the version query (one still running makes this do nothing).
    virtual void checkForUpdates();

    // What the update check found; the notice is shown by a later frame.
    void setLatestVersion (const juce::String& version, bool isUpdateAvailable);
    const juce::String& getLatestVersion() const noexcept { return latestVersion; }
    bool isUpdateAvailable() const noexcept { return updateAvailable; }

    // Sets the latest version and the update flag from the stored version
    // (the settings page calls it when it shows the check's state).
    void compareWithLatestVersion();

    // The version query, for the settings page's status.
    UpdateCheck& getUpdateCheck() noexcept { return updateCheck; }

    //==============================================================================
    // Overlays, dialogs and banners

    // Shows an overlay over the whole editor (the inline help); replaces the
    // current one and switches the toolbar tooltips off while it is shown.
    void showOverlay (std::unique_ptr<AbstractOverlay> overlay);
    void closeOverlay();

    // Shows a dialog panel in its own window centred on the editor; replaces
    // the current dialog.
    void showOverlayInDialog (std::unique_ptr<WindowOverlay> overlay);
    void closeDialog();

    // Ends what the editor opened that would otherwise outlive it or keep the
    // user's input: an open value box of a bound slider (without taking
    // what was typed), the menus, the alert boxes and file choosers of the
    // editor and of what it holds (a question answers no, a chooser that
    // the user cancelled), the dialog, and when no other editor of the
    // process is on the screen, the alert boxes without owner. Closing or
    // hiding the editor does this first.
    void closeWhatItOpened();

    // A notice over the toolbar; a click on its text sends the request, when
    // it has one, and closes it otherwise. timeoutMs 0 keeps it until it is closed.
    void showInfoBanner (juce::Colour colour, const juce::String& text, std::optional<OverlayRequest> clickRequest,
                         int timeoutMs);
    void closeInfoBanner();

    // A short notice that closes itself.
    void showNotice (const juce::String& text, int timeoutMs = 3000);

    AbstractOverlay* getOverlay() const noexcept { return overlay.get(); }
    KVLDialog* getDialog() const noexcept { return dialog.get(); }
    WindowOverlay* getDialogOverlay() const noexcept { return dialogOverlay; }
    InfoBanner* getInfoBanner() const noexcept { return infoBanner.get(); }

    //==============================================================================
    // State

    int getToolbarHeight() const noexcept { return toolbarHeight; }
    int getFrameRate() const noexcept { return frameRate; }
    int getTickCount() const noexcept { return tickCount; }
    const TimerThread& getTimerThread() const noexcept { return timerThread; }
    SableMoorLabsAudioProcessor& getProcessor() noexcept { return processor; }
    ParamController& getController() noexcept { return controller; }
    // The share code's element name: the product's name without its spaces.
    juce::String getShareElementName() const;

    // The eleven toolbar buttons, in the order they are built.
    struct ToolbarButtons
    {
        juce::ToggleButton undo, redo, copyAToB, copyBToA, help, settings, stateA, stateB;
        juce::ToggleButton previousPreset, nextPreset, productPage;
    };

    ToolbarButtons& getToolbarButtons() noexcept { return buttons; }
    PresetComboBox& getPresetSelector() noexcept { return presetSelector; }
    SwitchableTooltipWindow& getTooltipWindow() noexcept { return tooltipWindow; }
    Curtain& getCurtain() noexcept { return curtain; }

    // A component the host may ask about that is not bound through the
    // parameter bindings, for getControlParameterIndex.
    void addControlParameter (juce::Component& component, int parameterIndex);

    // The one way the editors bind controls to the product's parameters
    // (both directions). Bound sliders also get the editor's UI scale and
    // the slider feel of the global settings, and take new defaults each
    // frame; the product shows changed values in its frame tick.
    ParameterBindings& getBindings() noexcept { return bindings; }
    const ParameterBindings& getBindings() const noexcept { return bindings; }

    //==============================================================================
    // Framework overrides

    void paint (juce::Graphics& g) override;
    void resized() override;
    void visibilityChanged() override;
    void mouseDown (const juce::MouseEvent& event) override;
    int getControlParameterIndex (juce::Component& component) override;

    void buttonClicked (juce::Button* button) override;
    void comboBoxChanged (juce::ComboBox* comboBox) override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    using juce::Component::keyPressed;
    bool keyPressed (const juce::KeyPress& key, juce::Component* originatingComponent) override;
    void dialogClosed (KVLDialog* closedDialog) override;

protected:
    // Acts on a request of an overlay, dialog or banner this editor shows.
    void handleRequest (const OverlayRequest& request);

    // While a window the editor opened is up (the dialog, a question), a key
    // meant for the editor goes to the frontmost of them: true then.
    bool sendKeyToThePrompt (const juce::KeyPress& key);

    // Tells the host the changed values and lets the processor flush.
    void tellHost();
    // Tells the host the changed values only.
    void notifyHost();

    // The look-and-feels: toolbar (tooltips, copy buttons, preset selector),
    // the A and B state buttons, the icon buttons, the overlay look (the
    // process-wide default) and the context menu.
    looks::LookAndFeelToolbar toolbarLookAndFeel;
    looks::LookAndFeelToolbarAB stateALookAndFeel;
    looks::LookAndFeelToolbarBA stateBLookAndFeel;
    looks::LookAndFeelToolbarSymbol symbolLookAndFeel;
    looks::LookAndFeelOverlay overlayLookAndFeel;
    looks::LookAndFeelContextMenu menuLookAndFeel;

    juce::String latestVersion;
    bool updateAvailable = false;
    bool recordedNoticesRead = false;
    int toolbarLeftInset = 0, toolbarRightInset = 0;

    TimerThread timerThread;

    // Unscaled content size below the toolbar; products set their own.
    int baseWidth = 400, baseHeight = 300;
    int toolbarHeight = 28;

    bool sliderSettingsDirty = true;
    bool showScaleMenuItems = true;

private:
    void deliverFrame() override;

    // Whether an editor of another instance is on the screen.
    [[nodiscard]] bool anotherEditorIsShowing() const;

    // Construction steps.
    void readVersionSettings();
    void readScaleSetting();
    void readFrameRateSetting();
    void watchSliderFeel();
    void buildToolbar();
    void configureIconButton (juce::ToggleButton& button, int glyph);
    void configureTextButton (juce::ToggleButton& button, juce::LookAndFeel& lookAndFeel, const juce::String& text,
                              const juce::String& tooltip);

    // Destruction steps.
    void handDefaultLookAndFeelOn();

    // Frame steps.
    void advanceCurtain();
    void followSettingsGeneration();
    void flushDeferredParameters();
    void followSliderSettings();
    void refreshToolbarState();
    void refreshUndoTooltips();
    void refreshPresetList();
    void refreshPresetSelection();
    void showLatencyNotice();
    void considerUpdateNotice();
    // The notices about the user's files that are waiting (UserNotices), in
    // one box; at the first frame, with those other processes kept on file
    // for the next editor (ImportNotices::postRecorded).
    void tellWaitingNotices();
    void takeUpdateAnswer (const UpdateCheck::Answer& answer);

    // Request steps, one per request.
    void handle (const OverlayRequests::AddUserPreset& request);
    void handle (const OverlayRequests::OverwriteUserPreset& request);
    void handle (const OverlayRequests::DeleteUserPreset& request);
    void handle (const OverlayRequests::RevertDefaultPreset& request);
    void handle (const OverlayRequests::OverwriteDefaultPreset& request);
    void handle (const OverlayRequests::InstanceRenamed& request);
    void handle (const OverlayRequests::OpenProductPage& request);
    void handle (const OverlayRequests::CheckForUpdates& request);
    void handle (const OverlayRequests::SetScale& request);
    void handle (const OverlayRequests::SetSliderMode& request);
    void handle (const OverlayRequests::SetSliderIncrementMode& request);
    void handle (const OverlayRequests::SetMouseSensitivity& request);
    void handle (const OverlayRequests::SetUpdateChecks& request);
    void handle (const OverlayRequests::SetHighestQualityRendering& request);
    // The requests of a surface this editor shows come to handleRequest.
    void takeRequestsOf (AbstractOverlay& surface);
    void setGlobalParameter (int index, double value);
    // "Preset not saved", with the file's own words on why when there are any.
    void reportFailedSave (const juce::String& detail);
    // The delete or overwrite dialog was confirmed after the host had
    // selected another preset: nothing was done, and a box says so.
    void tellPresetChangedMeanwhile (const juce::String& title, const juce::String& presetName,
                                     const juce::String& whatWasAsked);
    // Shows why no new user preset can be stored (full list or unusable
    // preset file); false when one can.
    bool tellWhyNoUserPresetCanBeSaved();

    // Paste steps.
    void storePastedPreset (const juce::String& name);

    // Menu steps.
    void openPresetDialog (int id);
    void openShareDialog();
    void toggleHelp();

    SableMoorLabsAudioProcessor& processor;
    ParamController& controller;

    ParameterBindings bindings;
    // The global settings that change the slider feel (slider mode and mouse
    // sensitivity), looked at once per frame.
    ParameterChangePoller sliderFeelWatch;

    // The "url" thread of the version query; after the processor and
    // controller it reads, before everything its answers reach.
    UpdateCheck updateCheck;

    SwitchableTooltipWindow tooltipWindow;
    Curtain curtain;
    ToolbarButtons buttons;
    PresetComboBox presetSelector;

    std::vector<std::pair<juce::Component::SafePointer<juce::Component>, int>> controlParameters;

    std::unique_ptr<AbstractOverlay> overlay;
    std::unique_ptr<KVLDialog> dialog;
    WindowOverlay* dialogOverlay = nullptr; // owned by the dialog
    InputShield dialogShield;               // over the editor while the dialog is open
    // Every window the editor and its dialog open, tied to the editor's
    // window: transient for the host's window, hidden, moved and raised with
    // the editor, the keys to the frontmost.
    EditorWindowTie windowTie { *this };
    std::unique_ptr<InfoBanner> infoBanner;
    ClickFocus clickFocus { *this };

    int tickCount = 0;
    int updatePhase = 0;
    int frameRate = 25;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SableMoorLabsEditor)
};
