#pragma once

#include "core/processor/ProductIdentity.h"
#include "overlays/base/AbstractOverlay.h"
#include "overlays/base/EditorHooks.h"
#include "services/desktop/PromptLayer.h"
#include "services/localdata/LocalDataImport.h"
#include "services/localdata/LocalDataManager.h"
#include "widgets/controls/MenuMarker.h"
#include "widgets/controls/MouseToggleButton.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <functional>
#include <memory>

class ParamController;

/**
    "SETTINGS": the settings page, shown in a dialog window. A column of
    section tabs on the left, the selected section on the right: "Sliders",
    "Graphics", "Processing", "AAX Config" (only in the AAX wrapper), "Local
    Data", "Updates", "Help" and "About".

    The page changes no setting of the editor itself: its controls send typed
    requests with the value chosen (OverlayRequests::SetScale and its
    siblings), which the editor acts on. Links, the local data manager,
    the AAX flags and the update status are the page's own. Files, folders,
    web pages, alert boxes and file choosers go through the editor services
    (ExternalLauncher, PromptLayer), whose answers arrive asynchronously.

    An import runs on a thread of its own (LocalDataImport): while it runs,
    a progress bar stands in place of "Import Zip", and export and delete
    wait for it. The page watches it with a timer; closed before the import
    has ended, it leaves the outcome to the next editor (UserNotices).

    The section shown last by any page of the process is shown first by the next.

    Message thread only.
*/
class SettingsOverlay final : public WindowOverlay,
                              public UpdateStatusSink,
                              public juce::Slider::Listener
{
public:
    enum Section
    {
        sliders,
        graphics,
        processing,
        aaxConfig,
        localData,
        updates,
        help,
        about,
        numSections
    };

    static const std::array<const char*, numSections> sectionNames;

    // Has the editor compare the stored latest version with the build's (its
    // update notice goes by the same comparison) and answers whether an
    // update is available. Without one the page compares by itself.
    using LatestVersionCheck = std::function<bool()>;

    SettingsOverlay (const juce::String& titleText, juce::AudioProcessor::WrapperType wrapperType,
                     ParamController& controller, LatestVersionCheck latestVersionCheck,
                     const ProductIdentity& product);
    ~SettingsOverlay() override;

    // Sets every control from the stored settings, without notification, and
    // composes the texts. The editor calls it once, right after construction.
    void refreshFromSettings (int sliderMode, int mouseSensitivity, int incrementMode, bool checkForUpdates,
                              bool updateNotifications, float uiScale, int latencySamples, double sampleRate,
                              bool highestQuality);

    // The about and Processing texts.
    void buildInfoText();
    // The update status and the enabled state of the two update buttons;
    // errorText is empty unless the last query failed.
    void updateStatusText (const juce::String& errorText) override;
    // Shows the marker on "Updates" exactly when a newer version is known.
    void refreshUpdateMarker();

    void showTab (int index);
    static int getLastSettingsTab() noexcept;
    // Tests start from a given section.
    static void setLastSettingsTab (int index) noexcept;

    // The state of the controls.
    // 1.25 when "125%" is on, else 1.5 when "150%" is on, else 1.0.
    float getSelectedScale() const;
    // "Linear" slider mode is on.
    bool isLinearMode() const;
    // The mouse toggle: on for continuous increments.
    bool getMouseToggleState() const;
    // "Drag Sensitivity", 1 .. 200.
    int getMouseSensitivity() const;
    // "Check for updates (once per day)".
    bool getCheckForUpdateState() const;
    // "Highest quality rendering".
    bool getHighestQualityState() const;
    int getFrameRate() const;

    void setScale (float newScale, bool force = false) override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    void buttonClicked (juce::Button* button) override;
    void sliderValueChanged (juce::Slider* slider) override;

    bool showsAaxSection() const noexcept { return isAax; }
    LocalDataManager& getDataManager() noexcept { return dataManager; }
    // An import this page started is still running (its progress shown).
    bool isImportUnderWay() const noexcept { return runningImport != nullptr; }
    // What the import's progress bar says (the step, and files written of those expected).
    const juce::String& getImportProgressText() const noexcept { return importProgressText; }

    // The controls, for the editor's tests and the page's own.
    struct Controls
    {
        std::array<juce::ToggleButton, numSections> tabs;
        std::array<juce::Component, numSections> sections;
        juce::Component contentArea;
        MenuMarker updateMarker;

        // Sliders
        juce::Label continuousDragHeading, dragSensitivityHeading, mouseHeading;
        juce::ToggleButton velocity { "Velocity" }, linear { "Linear" };
        juce::Slider dragSensitivity;
        juce::ToggleButton invertButtons { "Invert Left/Right Buttons" };
        MouseToggleButton mouseToggle;

        // Graphics
        juce::Label scaleHeading, frameRateHeading;
        juce::ToggleButton scale100 { "100%" }, scale125 { "125%" }, scale150 { "150%" };
        juce::Slider frameRate;

        // Processing
        juce::Label processingHeading;
        juce::TextEditor processingText;
        juce::ToggleButton highestQuality { "Highest quality rendering" };

        // AAX Config
        juce::Label aaxHeading;
        juce::TextEditor aaxText1, aaxText2, aaxText3;
        juce::ToggleButton oldStepMode { "Force old step mode" };
        juce::ToggleButton legacyPluginId { "Force legacy plugin ID compatibility" };

        // Local Data
        juce::Label dataHeading, exportHeading, importHeading;
        juce::TextButton deleteData, viewData;
        juce::TextEditor dataDescription, exportText, importText;
        juce::TextButton exportZip { "Export Zip" }, importZip { "Import Zip" };
        // How far an import under way has come (0 to 1, or -1 while a step
        // counts nothing); the bar stands where "Import Zip" is.
        double importShown = -1.0;
        juce::ProgressBar importProgress { importShown };

        // Updates
        juce::Label updatesHeading, lookupsHeading;
        juce::TextEditor updateStatus;
        juce::TextButton checkNow { "Check for updates" }, download { "Download latest version" };
        juce::ToggleButton dailyCheck { "Check for updates (once per day)" };

        // Help
        juce::Label helpHeading;
        juce::TextButton manual { "User manual" }, tutorial { "Official video tutorial" };
        juce::TextButton bugReport { "Report a bug" }, support { "Support" };

        // About
        juce::ShapeButton logo { "logo", juce::Colour (0xff000000), juce::Colour (0xff000000),
                                 juce::Colour (0xff000000) };
        juce::Label productName;
        juce::TextButton web, facebook, twitter;
        juce::TextEditor aboutText;
    };

    Controls& getControls() noexcept { return controls; }

    // The addresses the page's links open.
    [[nodiscard]] static juce::URL manualUrl();
    [[nodiscard]] static juce::URL bugReportUrl();
    [[nodiscard]] static juce::URL supportUrl (const juce::String& productName);

private:
    void buildSliders();
    void buildGraphics();
    void buildProcessing();
    void buildAax();
    void buildLocalData();
    void buildUpdates();
    void buildHelp();
    void buildAbout();
    void buildTabs();

    void configureHeading (juce::Label& label, const juce::String& text, Section section);
    void configureTextBox (juce::TextEditor& box, Section section, bool scrollBars);
    void configureTickBox (juce::ToggleButton& button, Section section);
    void configureTextButton (juce::TextButton& button, Section section);
    void configureIconButton (juce::TextButton& button, int glyph, const juce::String& tooltip, Section section);
    void configureRadio (juce::ToggleButton& button, int group, Section section);
    void configureBarSlider (juce::Slider& slider, double maximum, double resetValue, const juce::String& suffix,
                             int textBoxWidth, Section section);

    void layoutTabs();
    void layoutSliders (int w);
    void layoutGraphics (int w);
    void layoutProcessing (int w);
    void layoutAax (int w);
    void layoutLocalData (int w);
    void layoutUpdates (int w);
    void layoutHelp (int w);
    void layoutAbout (int w, int h);
    void applyTextFonts();

    bool handleActionButton (juce::Button* button);
    bool handleLinkButton (juce::Button* button);
    bool handleLocalDataButton (juce::Button* button);
    bool handleAaxFlag (juce::Button* button);

    void exportLocalData();
    void importLocalData();
    void deleteLocalData();
    // The box that tells what a deletion did (owned by no component: the page may be gone).
    static void reportDeletion (const LocalDataManager::DeleteOutcome& outcome, const LocalDataManager& manager);
    void reportImport (const LocalDataManager::ImportOutcome& outcome);
    // The box, or the notice for the next editor, that tells what an import did.
    struct ImportReport
    {
        PromptLayer::Kind kind;
        juce::String title, text;
    };
    [[nodiscard]] static ImportReport importReport (const LocalDataManager::ImportOutcome& outcome,
                                                    const juce::File& backupFolder);
    [[nodiscard]] static UserNotices::Notice importNotice (const LocalDataManager::ImportOutcome& outcome,
                                                           const juce::File& backupFolder);
    // The page follows the import it started: its progress, then its outcome.
    void watchImport (std::shared_ptr<LocalDataImport> started);
    void showImportProgress();
    void probeWriteAccess();

    // Whether an update is available, through the latest version check when
    // there is one.
    bool compareWithLatestVersion();
    juce::String readSetting (const juce::String& section, const juce::String& key) const;

    juce::AudioProcessor::WrapperType wrapperType;
    bool isAax;
    ParamController& controller;
    LatestVersionCheck latestVersionCheck;
    ProductIdentity product;
    LocalDataManager dataManager;

    // The import this page started, while it runs.
    std::shared_ptr<LocalDataImport> runningImport;
    juce::String importProgressText;

    struct ImportTimer final : juce::Timer
    {
        explicit ImportTimer (SettingsOverlay& p) : page (p) {}
        void timerCallback() override { page.showImportProgress(); }
        SettingsOverlay& page;
    };

    ImportTimer importTimer { *this };

    looks::LfTextEditor textEditorLookAndFeel;
    looks::LookAndFeelOverlayCheckbox checkboxLookAndFeel;

    int latencySamples = 0;
    double sampleRate = 44100.0;
    bool updateAvailable = false;

    Controls controls;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SettingsOverlay)
};
