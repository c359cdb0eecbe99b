// The settings page: what its controls do, its texts and the local data manager's boxes.

#include "overlays/settings/SettingsOverlay.h"

#include "core/controller/ParamController.h"
#include "core/settings/DataFolder.h"
#include "core/settings/PathBytes.h"
#include "services/desktop/ExternalLauncher.h"
#include "services/desktop/PromptLayer.h"
#include "services/online/WebAddresses.h"
#include "services/online/VersionText.h"
#include "overlays/settings/SettingsTexts.h"

namespace
{
using Kind = PromptLayer::Kind;

// Both file choosers of the page start in the user's desktop folder.
juce::File chooserStart()
{
    return juce::File::getSpecialLocation (juce::File::userDesktopDirectory);
}

juce::String currentUserName()
{
    // The logon name is cut to its first 255 characters before it goes into the deletion question.
    return juce::SystemStats::getLogonName().substring (0, 255);
}

// A path in a box: a folder named in Latin-1 reads as the text it is.
juce::String quoted (const juce::File& file)
{
    return "\"" + PathBytes::readable (file) + "\"";
}

// The sentence of a box that refuses an operation on local data that cannot
// be worked on: "The local data cannot be <what>: <why>."
juce::String unavailableText (const juce::String& what, const juce::String& why)
{
    return "The local data cannot be " + what + ": " + why + ".";
}
} // namespace

//==============================================================================
// Reading back

float SettingsOverlay::getSelectedScale() const
{
    // 1.25 wins over 1.5 if both are on. With neither on, including when no scale button is on at
    // all, the scale is 1.0.
    if (controls.scale125.getToggleState())
        return 1.25f;

    return controls.scale150.getToggleState() ? 1.5f : 1.0f;
}

bool SettingsOverlay::isLinearMode() const { return controls.linear.getToggleState(); }
bool SettingsOverlay::getMouseToggleState() const { return controls.mouseToggle.getToggleState(); }
// The slider's value is rounded to the nearest integer; for example 2.6 gives 3.
int SettingsOverlay::getMouseSensitivity() const { return juce::roundToInt (controls.dragSensitivity.getValue()); }
bool SettingsOverlay::getCheckForUpdateState() const { return controls.dailyCheck.getToggleState(); }
bool SettingsOverlay::getHighestQualityState() const { return controls.highestQuality.getToggleState(); }
int SettingsOverlay::getFrameRate() const { return juce::roundToInt (controls.frameRate.getValue()); }

juce::String SettingsOverlay::readSetting (const juce::String& section, const juce::String& key) const
{
    juce::String value;
    // A missing setting reads as empty text, so the flag checks below see it as off.
    return controller.getSetting (section, key, value) ? value : juce::String();
}

//==============================================================================
void SettingsOverlay::refreshFromSettings (int sliderMode, int mouseSensitivity, int incrementMode,
                                           bool checkForUpdates, bool /*updateNotifications*/, float uiScale,
                                           int latency, double rate, bool highestQuality)
{
    auto& c = controls;
    const auto quietly = juce::dontSendNotification;

    // Any slider mode other than 0 or 1 leaves both radio buttons as they were.
    if (sliderMode == 0 || sliderMode == 1)
    {
        c.velocity.setToggleState (sliderMode == 0, quietly);
        c.linear.setToggleState (sliderMode == 1, quietly);
    }

    // The comparison is exact, so a scale such as 1.2 matches no button and leaves all three off.
    c.scale100.setToggleState (uiScale == 1.0f, quietly);
    c.scale125.setToggleState (uiScale == 1.25f, quietly);
    c.scale150.setToggleState (uiScale == 1.5f, quietly);

    // Mode 0 turns mouseToggle on and any other value turns invertButtons on, so exactly one of
    // the pair is on.
    c.mouseToggle.setToggleState (incrementMode == 0, quietly);
    c.invertButtons.setToggleState (incrementMode != 0, quietly);

    // Every control is set without notification, so refreshing never sends a request back through
    // sliderValueChanged or buttonClicked.
    c.dragSensitivity.setValue (mouseSensitivity, quietly);
    c.dailyCheck.setToggleState (checkForUpdates, quietly);
    c.highestQuality.setToggleState (highestQuality, quietly);

    latencySamples = latency;
    sampleRate = rate;

    // Only the stored text "1" turns an AAX flag on. Any other text, or none, leaves it off.
    c.oldStepMode.setToggleState (readSetting ("on_load", "AAX_stepped_force_old_behavior") == "1", quietly);
    c.legacyPluginId.setToggleState (readSetting ("on_load", "AAX_useLegacyPluginID") == "1", quietly);

    // latencySamples and sampleRate are set before this line because buildInfoText reads them. The
    // empty error text shows the plain update status.
    buildInfoText();
    updateStatusText ({});
    refreshUpdateMarker();
}

void SettingsOverlay::buildInfoText()
{
    controls.aboutText.setText (SettingsTexts::aboutText (product.version, wrapperType), true);
    controls.processingText.setText (SettingsTexts::processingText (latencySamples, sampleRate), false);
    applyTextFonts();
}

bool SettingsOverlay::compareWithLatestVersion()
{
    // When the editor supplies latestVersionCheck, its answer decides. Otherwise the stored
    // version is compared with the build here.
    if (latestVersionCheck != nullptr)
    {
        // The editor's update notice goes by the same comparison.
        updateAvailable = latestVersionCheck();
    }
    else
    {
        updateAvailable = VersionText::compareWithBuild (readSetting ("last_update_check", "version"), product.version)
                              .updateAvailable;
    }

    return updateAvailable;
}

void SettingsOverlay::updateStatusText (const juce::String& errorText)
{
    SettingsTexts::UpdateInputs inputs;
    inputs.errorText = errorText;
    inputs.storedVersion = readSetting ("last_update_check", "version");
    inputs.storedTime = readSetting ("last_update_check", "time");
    // Compared afresh: the editor clears its flag once it has shown its notice,
    // which must not make the page report an outdated build as up to date.
    inputs.updateAvailable = errorText.isEmpty() && compareWithLatestVersion();
    inputs.nowMs = SettingsTexts::currentTimeMs();

    const auto status = SettingsTexts::updateStatus (inputs);
    controls.updateStatus.setText (status.text, false);

    if (status.checkEnabled.has_value())
        controls.checkNow.setEnabled (*status.checkEnabled);

    if (status.downloadEnabled.has_value())
        controls.download.setEnabled (*status.downloadEnabled);
}

void SettingsOverlay::refreshUpdateMarker()
{
    controls.updateMarker.setVisible (compareWithLatestVersion());
}

//==============================================================================
void SettingsOverlay::sliderValueChanged (juce::Slider* slider)
{
    if (slider == &controls.dragSensitivity)
        sendRequest (OverlayRequests::SetMouseSensitivity { getMouseSensitivity() });
}

void SettingsOverlay::buttonClicked (juce::Button* button)
{
    // Tab buttons are checked first and only switch the visible section.
    for (int i = 0; i < numSections; ++i)
    {
        if (button == &controls.tabs[(size_t) i])
        {
            showTab (i);
            return;
        }
    }

    // The handlers run in order, and the first that knows the button ends the chain. A button that
    // none of them knows does nothing.
    handleActionButton (button) || handleLinkButton (button) || handleLocalDataButton (button)
        || handleAaxFlag (button);
}

bool SettingsOverlay::handleActionButton (juce::Button* button)
{
    auto& c = controls;

    if (button == &c.linear || button == &c.velocity)
    {
        // A radio button also reports being switched off by its group: one
        // change, one action.
        if (button->getToggleState())
            sendRequest (OverlayRequests::SetSliderMode { isLinearMode() });

        // The repaint follows every click of either mode button, including the switch-off report
        // that sends nothing.
        repaint();
    }
    else if (button == &c.mouseToggle || button == &c.invertButtons)
    {
        // The two controls show one setting from opposite sides.
        auto& other = button == &c.mouseToggle ? (juce::Button&) c.invertButtons : (juce::Button&) c.mouseToggle;
        // The other button is set without notification, so this branch runs once per click and
        // sends one request.
        other.setToggleState (! button->getToggleState(), juce::dontSendNotification);
        sendRequest (OverlayRequests::SetSliderIncrementMode { getMouseToggleState() });
        repaint();
    }
    else if (button == &c.highestQuality)
    {
        sendRequest (OverlayRequests::SetHighestQualityRendering { getHighestQualityState() });
    }
    else if (button == &c.dailyCheck)
    {
        sendRequest (OverlayRequests::SetUpdateChecks { getCheckForUpdateState() });
        repaint();
    }
    else if (button == &c.checkNow)
    {
        // The text is set before the request is sent.
        c.updateStatus.setText ("Searching...", false);
        sendRequest (OverlayRequests::CheckForUpdates {});
    }
    else if (button == &c.scale100 || button == &c.scale125 || button == &c.scale150)
    {
        // As with the slider modes, only the button switched on sends the scale, which
        // getSelectedScale reads from the toggles.
        if (button->getToggleState())
            sendRequest (OverlayRequests::SetScale { getSelectedScale() });
    }
    else
    {
        return false;
    }

    return true;
}

juce::URL SettingsOverlay::manualUrl() { return juce::URL (WebAddresses::productManual); }
juce::URL SettingsOverlay::bugReportUrl() { return juce::URL (WebAddresses::bugReport); }

juce::URL SettingsOverlay::supportUrl (const juce::String& productName)
{
    // The product name is escaped so that it can stand in the subject parameter of the mailto
    // link.
    return juce::URL ("mailto:" + juce::String (WebAddresses::supportMailbox)
                      + "?subject=Technical%20support%20for%20" + juce::URL::addEscapeChars (productName, true));
}

bool SettingsOverlay::handleLinkButton (juce::Button* button)
{
    auto& c = controls;
    juce::URL url;

    if (button == &c.manual)
        url = manualUrl();
    else if (button == &c.tutorial)
        return true; // no tutorial yet: nothing opens
    else if (button == &c.bugReport)
        url = bugReportUrl();
    else if (button == &c.support)
        url = supportUrl (product.name);
    else if (button == &c.download || button == &c.web)
        url = juce::URL (WebAddresses::productPage);
    else if (button == &c.facebook)
        url = juce::URL (WebAddresses::makerFacebook);
    else if (button == &c.twitter)
        url = juce::URL (WebAddresses::makerTwitter);
    else
        return false;

    // Every branch that reaches this line has set url; unknown buttons have already returned
    // false.
    ExternalLauncher::get().openUrl (url);
    return true;
}

bool SettingsOverlay::handleAaxFlag (juce::Button* button)
{
    auto& c = controls;

    if (button != &c.oldStepMode && button != &c.legacyPluginId)
        return false;

    // The toggle has already changed when the click arrives, so on is the new state.
    const bool on = button->getToggleState();
    const juce::String state = on ? "active" : "inactive";
    juce::String message;

    if (button == &c.oldStepMode)
    {
        // The flag is stored as "1" or "0", the same text that refreshFromSettings tests.
        controller.setSetting ("on_load", "AAX_stepped_force_old_behavior", on ? "1" : "0");
        message = "Old step mode is now " + state + ". Please reload the affected session.";
    }
    else
    {
        controller.setSetting ("on_load", "AAX_useLegacyPluginID", on ? "1" : "0");

        // The host's plug-in cache names the old ID; it is rebuilt without
        // the file. Only a plain file at that place is removed (beside the
        // data folder, found on the bytes of its path).
        const auto cache = PathBytes::childOf (PathBytes::parentOf (DataFolder::getFolder()),
                                               "Avid/Pro Tools/InstalledAAXPlugIns");

        // Only a plain file is deleted. A folder or a link at that path is left in place.
        if (cache.existsAsFile() && ! cache.isSymbolicLink())
            cache.deleteFile();

        message = "Legacy Plugin ID support is now " + state
                  + ". Please restart Pro Tools and reload the affected session.";
    }

    // The notice has no owner component, so it does not depend on the page staying open.
    PromptLayer::get().showNotice (Kind::plain, "Flag updated", message, "OK", nullptr);
    return true;
}

//==============================================================================
// Local data

bool SettingsOverlay::handleLocalDataButton (juce::Button* button)
{
    auto& c = controls;

    // viewData only opens the data folder; the other three buttons work on the local data.
    if (button == &c.exportZip)
        exportLocalData();
    else if (button == &c.importZip)
        importLocalData();
    else if (button == &c.deleteData)
        deleteLocalData();
    else if (button == &c.viewData)
        ExternalLauncher::get().openDocument (dataManager.getDataFolder());
    else
        return false;

    return true;
}

void SettingsOverlay::exportLocalData()
{
    auto& prompts = PromptLayer::get();
    // The owner is a parameter because the lambda is used both here and in the chooser's callback,
    // where the page may already be gone and the owner is then null.
    const auto noLocalData = [] (juce::Component* owner)
    {
        PromptLayer::get().showNotice (Kind::plain, "Can't find local data", "Error: Invalid local data structure.",
                                       "Ok", owner);
    };

    // An unusable data folder is reported before the file chooser opens.
    if (const auto why = dataManager.whyUnavailable())
    {
        prompts.showNotice (Kind::warning, "Local data export failed", unavailableText ("exported", *why), "Ok", this);
        return;
    }

    const auto markerMissing = [this]
    { return ! PathBytes::childOf (dataManager.getDataFolder(), LocalDataManager::markerFileName).exists(); };

    // Another program's import may have taken it away for a moment: that is the reason then.
    if (markerMissing())
    {
        if (const auto why = dataManager.whyUnavailable())
        {
            prompts.showNotice (Kind::warning, "Local data export failed", unavailableText ("exported", *why), "Ok", this);
            return;
        }

        // The marker is checked again after whyUnavailable. A marker that has come back in the
        // meantime is therefore not reported as missing.
        if (markerMissing())
        {
            noLocalData (this);
            return;
        }
    }

    PromptLayer::FileRequest request;
    request.mode = PromptLayer::FileRequest::Mode::save;
    request.title = "File to be exported";
    request.initialLocation = chooserStart();
    request.patterns = "*.zip";
    request.warnAboutOverwriting = true;
    request.owner = this;

    // The callback holds a SafePointer to the page and its own copy of dataManager, so the export
    // still runs after the page has closed. The notices then simply have no owner.
    prompts.chooseFile (request, [page = juce::Component::SafePointer<SettingsOverlay> (this), noLocalData,
                                  manager = dataManager] (std::optional<juce::File> chosen)
    {
        // A cancelled chooser gives no file and nothing happens.
        if (! chosen.has_value())
            return;

        const auto outcome = manager.exportTo (*chosen);

        // Each result has its own notice. Only the last branch, reached by a completed export,
        // reports success.
        if (outcome.result == LocalDataManager::ExportResult::noLocalData)
            noLocalData (page.getComponent());
        else if (outcome.result == LocalDataManager::ExportResult::unavailable)
            PromptLayer::get().showNotice (Kind::warning, "Local data export failed",
                                           unavailableText ("exported", outcome.reason)
                                               + " No package has been written.",
                                           "Ok", page.getComponent());
        else if (outcome.result == LocalDataManager::ExportResult::refused)
            PromptLayer::get().showNotice (Kind::warning, "Local data export refused",
                                           "No package has been written. " + outcome.reason, "Ok",
                                           page.getComponent());
        else if (outcome.result == LocalDataManager::ExportResult::writeFailed)
            PromptLayer::get().showNotice (Kind::warning, "Local data export failed",
                                           "The local data package could not be written to "
                                               + quoted (*chosen) + " (" + outcome.reason
                                               + "). A file that was there before is left as it was.",
                                           "Ok", page.getComponent());
        else
            PromptLayer::get().showNotice (Kind::plain, "Local data export complete",
                                           "The local data package has been exported.", "Ok", page.getComponent());
    });
}

void SettingsOverlay::importLocalData()
{
    // As with export, an unusable data folder is reported before any file is chosen.
    if (const auto why = dataManager.whyUnavailable())
    {
        reportImport ({ LocalDataManager::ImportResult::unavailable, *why });
        return;
    }

    PromptLayer::FileRequest request;
    request.mode = PromptLayer::FileRequest::Mode::open;
    request.title = "Select local data package to be imported";
    request.initialLocation = chooserStart();
    request.patterns = "*.zip";
    request.owner = this;

    PromptLayer::get().chooseFile (request, [page = juce::Component::SafePointer<SettingsOverlay> (this),
                                             manager = dataManager] (std::optional<juce::File> chosen)
    {
        if (! chosen.has_value())
            return;

        // Off the message thread: an import may take seconds.
        auto started = LocalDataImport::start (manager, *chosen, &SettingsOverlay::importNotice);

        // start gives either a reason text, when no import could be started, or the running job.
        if (const auto* why = std::get_if<juce::String> (&started))
        {
            const auto report = importReport ({ LocalDataManager::ImportResult::unavailable, *why },
                                              manager.getBackupFolder());
            PromptLayer::get().showNotice (report.kind, report.title, report.text, "Ok", page.getComponent());
            return;
        }

        auto& job = std::get<std::shared_ptr<LocalDataImport>> (started);

        // If the page has closed while the chooser was open, the job is not watched and is handed
        // to abandon instead.
        if (page != nullptr)
            page->watchImport (std::move (job));
        else
            job->abandon();
    });
}

void SettingsOverlay::watchImport (std::shared_ptr<LocalDataImport> started)
{
    auto& c = controls;
    runningImport = std::move (started);

    // Nothing else of the page touches the data folder meanwhile.
    c.importZip.setVisible (false);
    c.exportZip.setEnabled (false);
    c.deleteData.setEnabled (false);
    c.importProgress.setVisible (true);

    // Shows the first progress text at once, before importTimer's first tick.
    showImportProgress();
    importTimer.startTimerHz (20);
}

void SettingsOverlay::showImportProgress()
{
    if (runningImport == nullptr)
        return;

    auto& c = controls;

    // When an outcome is present, the timer stops, the job is dropped and the controls hidden or
    // disabled in watchImport come back before the report is shown.
    if (const auto outcome = runningImport->takeOutcome())
    {
        importTimer.stopTimer();
        runningImport.reset();
        c.importProgress.setVisible (false);
        c.importZip.setVisible (true);
        c.exportZip.setEnabled (true);
        c.deleteData.setEnabled (true);
        reportImport (*outcome);
        return;
    }

    using Step = ImportProgress::Step;
    const auto seen = runningImport->look();
    const auto counted = [&seen] (const char* what)
    {
        return juce::String (what) + " " + juce::String (seen.filesWritten) + " of " + juce::String (seen.filesExpected)
               + " files";
    };

    juce::String text;

    switch (seen.step)
    {
        case Step::starting:  text = "Preparing the import"; break;
        // With a known count the text reads, for example, "Unpacking 30 of 120 files"; otherwise a
        // plain description of the step is shown.
        case Step::unpacking: text = seen.filesExpected > 0 ? counted ("Unpacking") : "Unpacking the package"; break;
        case Step::backingUp: text = seen.filesExpected > 0 ? counted ("Backing up") : "Backing up the local data"; break;
        case Step::replacing: text = "Putting the imported data in place"; break;
        case Step::ended:     text = "Finishing the import"; break;
    }

    // Example: 30 of 120 files gives 0.25. The value is clamped to 0..1, and with no expected
    // count it is -1.
    c.importShown = seen.filesExpected > 0 ? juce::jlimit (0.0, 1.0, (double) seen.filesWritten / seen.filesExpected)
                                           : -1.0;
    importProgressText = text;
    c.importProgress.setTextToDisplay (text);
}

SettingsOverlay::ImportReport SettingsOverlay::importReport (const LocalDataManager::ImportOutcome& outcome,
                                                             const juce::File& backupFolder)
{
    using Result = LocalDataManager::ImportResult;
    const auto backup = quoted (backupFolder);
    // Why a package was turned away, after the box's own words.
    const auto why = outcome.reason.isEmpty() ? juce::String() : "\n\n" + outcome.reason;

    switch (outcome.result)
    {
        case Result::unavailable:
            return { Kind::warning, "Local data import failed",
                     unavailableText ("imported", outcome.reason) + " Nothing has been changed." };
        case Result::busy:
            return { Kind::warning, "Local data import failed",
                     "The local data has not been replaced: " + outcome.reason
                         + ". Nothing has been changed. Import again once that program has been closed." };
        case Result::unpackFailed:
            return { Kind::plain, "Opening file failed", "Failed to unzip the provided file." + why };
        case Result::invalidPackage:
            return { Kind::plain, "Invalid local data package",
                     "The file doesn't appear to be a valid local data package. Only packages created "
                     "via the export function can be imported." + why };
        case Result::refused:
            return { Kind::warning, "Local data package refused",
                     "The package has not been imported, and the local data is unchanged." + why };
        // Here the reason, if any, follows a colon inside the sentence instead of a blank line.
        case Result::backupFailed:
            return { Kind::warning, "Local data import failed",
                     "The current local data could not be backed up to " + backup
                         + (outcome.reason.isEmpty() ? juce::String() : ": " + outcome.reason)
                         + ". Nothing has been changed." };
        case Result::swapRestored:
            return { Kind::warning, "Local data import failed",
                     "The imported data could not be put in place. The previous local data has been "
                     "restored." + why };
        case Result::swapFailed:
            return { Kind::warning, "Local data import failed",
                     "The imported data could not be put in place, and the previous local data could not "
                     "be restored. A copy of it is kept in the folder " + backup + "." + why };
        // done leaves the switch, so the success report after it is given only for done.
        case Result::done:
            break;
    }

    return { Kind::plain, "Local data import complete",
             "The local data package has been imported. Note that the previous local data can be "
             "recovered from the folder " + backup + "." };
}

UserNotices::Notice SettingsOverlay::importNotice (const LocalDataManager::ImportOutcome& outcome,
                                                   const juce::File& backupFolder)
{
    const auto report = importReport (outcome, backupFolder);
    // Gives the same title and text as the page's own box, with its first field left empty.
    return { {}, report.title, report.text };
}

void SettingsOverlay::reportImport (const LocalDataManager::ImportOutcome& outcome)
{
    // Uses this page's manager for the backup folder named in the report.
    const auto report = importReport (outcome, dataManager.getBackupFolder());
    PromptLayer::get().showNotice (report.kind, report.title, report.text, "Ok", this);
}

void SettingsOverlay::deleteLocalData()
{
    if (const auto why = dataManager.whyUnavailable())
    {
        reportDeletion ({ LocalDataManager::DeleteResult::unavailable, *why }, dataManager);
        return;
    }

    // A linked data folder is emptied where it leads: the question says where.
    const auto data = dataManager.getDataFolder();
    const auto content = dataManager.getContentFolder();
    // The extra sentence appears only when the data folder is a link whose target is known.
    const auto whereItLeads = data.isSymbolicLink() && content.has_value()
                                  ? "\n\nThe local data folder is a link to " + quoted (*content)
                                        + ": everything in that folder will be deleted."
                                  : juce::String();
    const auto question = "All settings and presets associated with the user \"" + currentUserName()
                          + "\" will be deleted, for every Sable Moor Labs plug-in." + whereItLeads
                          + "\n\nDo you really want to proceed?";

    // Two confirmations are asked in turn. The second captures only the manager, so the deletion
    // still happens if the page closes after the first answer.
    PromptLayer::get().askToConfirm (
        Kind::question, "Deletion of local data", question, "Yes", "Cancel", this,
        [page = juce::Component::SafePointer<SettingsOverlay> (this), manager = dataManager] (bool yes)
        {
            // A "Cancel" or a page that is already gone ends the sequence before the second
            // question is asked.
            if (! yes || page == nullptr)
                return;

            PromptLayer::get().askToConfirm (
                Kind::question, "Confirm deletion of local data", "You are absolutely sure?", "Yes, totally!",
                "Cancel", page.getComponent(), [manager] (bool sure)
                {
                    if (sure)
                        reportDeletion (manager.deleteAll(), manager);
                });
        });
}

void SettingsOverlay::reportDeletion (const LocalDataManager::DeleteOutcome& outcome, const LocalDataManager& manager)
{
    using Result = LocalDataManager::DeleteResult;
    // The folder named is the link's target when it is known, otherwise the data folder itself.
    const auto folder = quoted (manager.getContentFolder().value_or (manager.getDataFolder()));
    auto& prompts = PromptLayer::get();

    switch (outcome.result)
    {
        case Result::deleted:
            // Every deletion notice has no owner, because the page may be gone by the time the
            // second confirmation is answered.
            prompts.showNotice (Kind::plain, "Local data deleted", "Local data has been deleted.", "OK", nullptr);
            break;
        case Result::unavailable:
            prompts.showNotice (Kind::warning, "Local data not deleted",
                                unavailableText ("deleted", outcome.reason) + " Nothing has been removed.", "OK",
                                nullptr);
            break;
        case Result::nothingToDelete:
            prompts.showNotice (Kind::plain, "No local data", "There is no local data to delete: the folder " + folder
                                                                  + " does not exist.", "OK", nullptr);
            break;
        case Result::notAFolder:
            prompts.showNotice (Kind::warning, "Local data not deleted",
                                folder + " is no folder of local data, so it has been left as it is.", "OK", nullptr);
            break;
        case Result::failed:
            prompts.showNotice (Kind::warning, "Local data not deleted",
                                "The local data in " + folder + " could not be deleted completely: " + outcome.reason
                                    + ".",
                                "OK", nullptr);
            break;
    }
}

void SettingsOverlay::probeWriteAccess()
{
    using Result = LocalDataManager::ProbeResult;
    const auto probe = dataManager.probeWriteAccess();
    const auto folder = dataManager.getDataFolder();

    switch (probe.result)
    {
        case Result::writable:
            // Write access needs no notice.
            break;
        case Result::notWritable:
            PromptLayer::get().showNotice (Kind::warning, product.name,
                                           "Can't get write access to config directory: " + PathBytes::readable (folder)
                                               + "\n" + "Please verify the access rights for your computer user.",
                                           "OK", nullptr);
            // After the notice, the folder is revealed so its access rights can be checked.
            ExternalLauncher::get().revealFile (folder);
            break;
        case Result::unusable:
            // No such folder can be shown: the box says what is wrong with its name.
            PromptLayer::get().showNotice (Kind::warning, product.name,
                                           "Can't get write access to config directory: " + probe.reason + ".",
                                           "OK", nullptr);
            break;
    }
}
