// The picture set, one file per look the editor side can take:
//
//   editor_<pct>.png                   the product editor at 100, 125 and 150 %
//   editor_out_dynamic_<pct>.png       both spectra, Dyn Bump, x², linear phase
//   editor_bypass_<pct>.png            bypass on: the controls and display dimmed
//   editor_hover_<pct>.png             the mouse over the Dyn Bump switch
//   toolbar_<state>_<pct>.png          the toolbar row: edited on A, on B with
//                                      undo and redo, a user preset selected
//   banner_<kind>_<pct>.png            the toolbar row under a notice and the
//                                      update banner
//   settings_<section>_<pct>.png       each section of the settings page
//   dialog_<name>_<pct>.png            the preset, share and instance dialogs
//   help_tip_<pct>.png                 the inline help showing the Mix tip
//   menu_<name>_<pct>.png              the context menu, the preset menu and
//                                      the preset list, each a menu window
//   tooltip_<pct>.png                  a toolbar tooltip
//
// What would change between runs is held still: no audio thread runs (the
// display gets a synthetic spectrum and filter curve through its own API
// after the last frame), the editor's frame timer is stopped and its frames
// run here, the version query never starts, the instance has a fixed name,
// the undo clock is scripted, settings start from an empty data folder for
// each picture, the mouse pointer is parked in the screen's corner, and the
// OpenGL frame is read back only after the display has stopped rendering
// (every animation at its target).
#include "tools/editor_snapshot/PictureSet.h"

#include "core/controller/ParamController.h"
#include "editor/base/EditorMenus.h"
#include "editor/product/KvlHalyardAudioProcessorEditor.h"
#include "overlays/dialogs/ConfirmationOverlays.h"
#include "overlays/help/DynamicHelpOverlay.h"
#include "overlays/settings/SettingsOverlay.h"
#include "overlays/settings/SettingsTexts.h"
#include "plugin/KvlHalyardAudioProcessor.h"
#include "tests/common/MessagePump.h"
#include "tests/common/RecordingServices.h"
#include "tests/common/StillDesktop.h"
#include "tests/plots/support/DisplayHarness.h"
#include "tools/editor_snapshot/EditorCapture.h"

#include <cstdlib>
#include <functional>
#include <iostream>
#include <vector>

namespace
{
using P = KvlHalyardAudioProcessor;
using Parameters = std::vector<std::pair<int, double>>; // index, plain value

constexpr float uiScales[] { 1.0f, 1.25f, 1.5f };
constexpr int settleTicks = 8;     // the curtain is gone after four
constexpr int restMs = 600;        // no OpenGL frame for this long: the display is at rest
constexpr int frameLimitMs = 30000;
const juce::Point<int> editorPosition { 40, 40 };
const char* const instanceName = "Low End Bus";
const char* const userPresetName = "Warm Low End";

juce::String percent (float scale)
{
    return juce::String (juce::roundToInt (scale * 100.0f));
}

// The product editor whose frames the pictures run one at a time.
class StillEditor final : public KvlHalyardAudioProcessorEditor
{
public:
    explicit StillEditor (KvlHalyardAudioProcessor& p)
        : KvlHalyardAudioProcessorEditor (p, std::make_unique<NoForegroundWindow>())
    {
        timerThread.stop();
    }

    // Nothing of the pictures may come from the network.
    void checkForUpdates() override {}

    // The inline help reads the scripted desktop.
    std::unique_ptr<AbstractOverlay> createHelpOverlay() override
    {
        return std::make_unique<DynamicHelpOverlay> (getProcessor().getIdentity().name, helpDesktop);
    }

    StillHelpDesktop helpDesktop;
};

// The screen's bottom right corner, where no window of the pictures reaches.
juce::Point<int> parkedPointer()
{
    const auto screen = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->totalArea;
    return screen.getBottomRight() - juce::Point<int> (1, 1);
}

void parkMousePointer()
{
    juce::Desktop::setMousePosition (parkedPointer());
    MessagePump::run (50);
}

// The build date is the one text of the settings page that differs between
// two builds of the same source.
void holdBuildDateStill (juce::Component& root)
{
    const auto buildDate = SettingsTexts::buildDateText();
    const juce::String still ("Jan  1 2000, 00:00:00");

    for (auto* editor : root.getChildren())
    {
        if (auto* text = dynamic_cast<juce::TextEditor*> (editor); text != nullptr && text->getText().contains (buildDate))
            text->setText (text->getText().replace (buildDate, still), false);
        else if (auto* label = dynamic_cast<juce::Label*> (editor); label != nullptr && label->getText().contains (buildDate))
            label->setText (label->getText().replace (buildDate, still), juce::dontSendNotification);

        holdBuildDateStill (*editor);
    }
}

juce::TextEditor* findTextEditor (juce::Component& root)
{
    for (auto* child : root.getChildren())
    {
        if (auto* text = dynamic_cast<juce::TextEditor*> (child); text != nullptr && text->isVisible())
            return text;

        if (auto* found = findTextEditor (*child))
            return found;
    }

    return nullptr;
}

// The newest popup menu window on the desktop.
juce::Component* findMenuWindow()
{
    auto& desktop = juce::Desktop::getInstance();

    for (int i = desktop.getNumComponents(); --i >= 0;)
        if (auto* c = desktop.getComponent (i); c != nullptr && c->getName() == "menu" && c->isVisible())
            return c;

    return nullptr;
}

juce::Image onBackground (const juce::Image& image, juce::Colour background)
{
    juce::Image flat (juce::Image::RGB, image.getWidth(), image.getHeight(), true);
    juce::Graphics g (flat);
    g.fillAll (background);
    g.drawImageAt (image, 0, 0);
    return flat;
}

juce::Image snapshot (juce::Component& component)
{
    return onBackground (component.createComponentSnapshot (component.getLocalBounds(), true, 1.0f),
                         juce::Colours::black);
}

//==============================================================================
// One processor and its editor on the desktop, as the pictures start: a fresh
// data folder, the scale and parameter values set, the first frames run.
class Session
{
public:
    Session (const juce::File& dataFolder, float scale, const Parameters& parameters)
    {
        dataFolder.deleteRecursively();
        dataFolder.createDirectory();

        processor = std::make_unique<KvlHalyardAudioProcessor>();
        processor->setInstanceName (instanceName, false);

        auto& controller = processor->getParamController();
        controller.lockUndoHistory()->setClock ([t = (uint32_t) 0]() mutable { return t += 60000; }); // no two edits merge
        controller.setSetting ("ui_scale", "scale", juce::String (scale, 2));
        processor->setRateAndBufferSizeDetails (48000.0, 512);
        processor->prepareToPlay (48000.0, 512);

        for (const auto& [index, value] : parameters)
            controller.setParameterWithoutUndo (index, controller.getParameters()[index].normalise (value));

        editor = std::make_unique<StillEditor> (*processor);
        processor->setEditorOpen (true);
        editor->setTopLeftPosition (editorPosition);
        editor->addToDesktop (0);
        editor->setVisible (true);
        frames = EditorCapture::startReading (*editor);

        tick (settleTicks);
        // The latency notice of the first frames closes by a timer.
        editor->closeInfoBanner();
    }

    ~Session()
    {
        juce::PopupMenu::dismissAllActiveMenus();
        EditorCapture::stopReading (*editor);
        editor.reset();
        processor->setEditorOpen (false);
        processor->releaseResources();
        processor.reset();
        MessagePump::run (20);
    }

    StillEditor& ed() { return *editor; }
    ParamController& controller() { return processor->getParamController(); }
    KvlHalyardAudioProcessor& proc() { return *processor; }

    // Runs the editor's frame n times, delivering what each posts.
    void tick (int n = 1)
    {
        for (int i = 0; i < n; ++i)
        {
            editor->frameTick();
            MessagePump::flush();
        }
    }

    // The whole editor with its display at rest on the synthetic curves.
    juce::Image editorPicture()
    {
        tick (2);
        feedSyntheticDisplay();

        if (! waitForDisplayAtRest())
            return {};

        return EditorCapture::compose (*editor, frames->latest());
    }

    // The toolbar row as it is drawn (no OpenGL in it).
    juce::Image toolbarPicture()
    {
        tick (2);
        const auto area = editor->getLocalBounds().withHeight (editor->getToolbarHeight());
        return editor->createComponentSnapshot (area, true, 1.0f);
    }

private:
    void feedSyntheticDisplay()
    {
        auto& display = editor->getDisplay();
        DisplayHarness::feedSyntheticCurves (display);
        display.setCorrelation (0.6f, -0.3f);
        display.getPlot().repaintPlot();
    }

    // A frame drawn after the curves came, then none for restMs.
    bool waitForDisplayAtRest()
    {
        const int before = frames->frameCount();

        if (! MessagePump::runUntil ([&] { return frames->frameCount() > before; }, frameLimitMs))
            return false;

        const auto limit = juce::Time::getMillisecondCounter() + (juce::uint32) frameLimitMs;

        while (juce::Time::getMillisecondCounter() < limit)
        {
            const int count = frames->frameCount();
            MessagePump::run (restMs);

            if (frames->frameCount() == count)
                return true;
        }

        return false;
    }

    std::unique_ptr<KvlHalyardAudioProcessor> processor;
    std::unique_ptr<StillEditor> editor;
    std::shared_ptr<EditorCapture::GlFrames> frames;
};

//==============================================================================
// The pictures of one scale.
class Pictures
{
public:
    Pictures (const juce::File& out, const juce::File& data, float s) : folder (out), dataFolder (data), scale (s) {}

    void renderAll()
    {
        editorPictures();
        toolbarPictures();
        bannerPictures();
        settingsPictures();
        dialogPictures();
        helpPicture();
        menuPictures();
        tooltipPicture();
    }

    int failures = 0;

private:
    void save (const juce::String& name, const juce::Image& image)
    {
        const auto file = folder.getChildFile (name + "_" + percent (scale) + ".png");

        if (image.isValid() && EditorCapture::writePng (image, file))
            return;

        std::cerr << file.getFileName() << ": no picture\n";
        ++failures;
    }

    void editorPictures()
    {
        save ("editor", Session (dataFolder, scale, {}).editorPicture());
        save ("editor_out_dynamic", Session (dataFolder, scale, { { P::analyserOut, 1.0 }, { P::dynamic, 1.0 },
                                                                  { P::even, 1.0 }, { P::phase, 1.0 },
                                                                  { P::mix, 60.0 } })
                                        .editorPicture());
        save ("editor_bypass", Session (dataFolder, scale, { { P::bypass, 1.0 } }).editorPicture());

        // The real pointer goes over a switch (the framework asks the system
        // where it is) and its move reaches the editor's window as the
        // system's would.
        Session hover (dataFolder, scale, {});
        auto& button = hover.ed().getControls().dynamic;
        movePointer (hover.ed(), button.getScreenBounds().getCentre());
        save ("editor_hover", button.isMouseOver (true) ? hover.editorPicture() : juce::Image());

        // And back to its corner, so that no later picture finds it here.
        movePointer (hover.ed(), parkedPointer());
    }

    static void movePointer (juce::Component& window, juce::Point<int> screenPosition)
    {
        juce::Desktop::setMousePosition (screenPosition);

        if (auto* peer = window.getPeer())
            peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse,
                                    window.getLocalPoint (nullptr, screenPosition).toFloat(), {},
                                    juce::MouseInputSource::defaultPressure,
                                    juce::MouseInputSource::defaultOrientation, juce::Time::currentTimeMillis());
    }

    void toolbarPictures()
    {
        {
            Session s (dataFolder, scale, {});
            s.controller().setParameterWithUndo (P::mix, 0.25f);
            save ("toolbar_a_edited", s.toolbarPicture());
        }
        {
            Session s (dataFolder, scale, {});
            s.controller().switchToB();
            s.controller().setParameterWithUndo (P::mix, 0.25f);
            s.controller().setParameterWithUndo (P::width, 0.75f);
            s.controller().undo();
            save ("toolbar_b_undo_redo", s.toolbarPicture());
        }
        {
            Session s (dataFolder, scale, {});
            selectUserPreset (s);
            save ("toolbar_user_preset", s.toolbarPicture());
        }
    }

    static void selectUserPreset (Session& s)
    {
        auto& c = s.controller();
        if (const auto slot = c.saveAsNewUserPreset (userPresetName).getSlot())
            c.setCurrentPreset (*slot);

        s.tick (2);
    }

    void bannerPictures()
    {
        {
            Session s (dataFolder, scale, {});
            s.ed().showNotice ("The clipboard holds no KVL Brackwater state to paste.", 0);
            save ("banner_notice", s.toolbarPicture());
        }
        {
            Session s (dataFolder, scale, {});
            s.ed().showInfoBanner (juce::Colour (SableMoorLabsEditor::updateBannerColour),
                                   "Version 9.9.9 now available! Click here to open the product page.",
                                   OverlayRequests::OpenProductPage {}, 0);
            save ("banner_update", s.toolbarPicture());
        }
    }

    // The dialog window the session's editor shows, after a frame.
    void saveDialog (const juce::String& name, Session& s)
    {
        s.tick (2);
        auto* dialog = s.ed().getDialog();

        if (dialog == nullptr)
        {
            save (name, {});
            return;
        }

        holdBuildDateStill (*dialog);
        save (name, snapshot (*dialog));
    }

    void settingsPictures()
    {
        const char* names[] = { "sliders", "graphics", "processing", "aax", "local_data", "updates", "help", "about" };

        for (int section = 0; section < SettingsOverlay::numSections; ++section)
        {
            if (section == SettingsOverlay::aaxConfig) // shown only in the AAX wrapper
                continue;

            Session s (dataFolder, scale, {});
            SettingsOverlay::setLastSettingsTab (section);
            s.ed().openSettingsPage();
            saveDialog (juce::String ("settings_") + names[section], s);
        }
    }

    void dialogPictures()
    {
        const std::pair<const char*, int> fromMenu[] = {
            { "dialog_add_preset", MenuId::saveAsUserPreset },
            { "dialog_overwrite_default", MenuId::saveAsDefault },
            { "dialog_revert_default", MenuId::revertDefault },
            { "dialog_share", MenuId::shareState },
            { "dialog_rename_instance", MenuId::renameInstance },
        };

        for (const auto& [name, id] : fromMenu)
        {
            Session s (dataFolder, scale, {});
            s.ed().handleMenuResult (id);
            saveDialog (name, s);
        }

        for (const auto& [name, id] : { std::pair<const char*, int> { "dialog_overwrite_user_preset", MenuId::overwriteUserPreset },
                                        std::pair<const char*, int> { "dialog_delete_user_preset", MenuId::deleteUserPreset } })
        {
            Session s (dataFolder, scale, {});
            selectUserPreset (s);
            s.ed().handleMenuResult (id);
            saveDialog (name, s);
        }

        {
            // A name the add dialog refuses: its reason under the field.
            Session s (dataFolder, scale, {});
            s.ed().handleMenuResult (MenuId::saveAsUserPreset);

            if (auto* dialog = s.ed().getDialog())
                if (auto* field = findTextEditor (*dialog))
                    MessagePump::type (*field, "Default");

            saveDialog ("dialog_add_preset_refused", s);
        }
        {
            Session s (dataFolder, scale, {});
            s.ed().showOverlayInDialog (std::make_unique<CannotCreatePresetOverlay> ("ALL USER PRESET SLOTS IN USE"));
            saveDialog ("dialog_all_slots_in_use", s);
        }
    }

    void helpPicture()
    {
        // Switched on by its toolbar button, as the user does.
        Session s (dataFolder, scale, {});
        s.ed().getToolbarButtons().help.triggerClick();
        MessagePump::flush();
        auto* overlay = dynamic_cast<DynamicHelpOverlay*> (s.ed().getOverlay());

        if (overlay == nullptr)
        {
            save ("help_tip", {});
            return;
        }

        s.tick (2); // registers the help areas
        s.ed().helpDesktop.mouse = s.ed().getControls().mix.getScreenBounds().getCentre();

        for (int i = 0; i < 2 * HelpHoverTracker::ticksBeforeShowing; ++i)
            overlay->tick();

        auto& tip = overlay->getTip();

        if (! tip.isVisible())
        {
            save ("help_tip", {});
            return;
        }

        const auto picture = s.editorPicture();
        const auto editorArea = s.ed().getScreenBounds();
        const auto tipArea = tip.getScreenBounds();
        const auto whole = editorArea.getUnion (tipArea);

        juce::Image canvas (juce::Image::RGB, whole.getWidth(), whole.getHeight(), true);
        {
            juce::Graphics g (canvas);
            g.fillAll (juce::Colour (0xff202020));
            g.drawImageAt (picture, editorArea.getX() - whole.getX(), editorArea.getY() - whole.getY());
            g.drawImageAt (tip.createComponentSnapshot (tip.getLocalBounds(), true, 1.0f),
                           tipArea.getX() - whole.getX(), tipArea.getY() - whole.getY());
        }

        save ("help_tip", picture.isValid() ? canvas : juce::Image());
    }

    void saveMenu (const juce::String& name)
    {
        auto* window = findMenuWindow();
        save (name, window != nullptr ? snapshot (*window) : juce::Image());
        juce::PopupMenu::dismissAllActiveMenus();
        MessagePump::runUntil ([] { return findMenuWindow() == nullptr; });
    }

    void menuPictures()
    {
        Session s (dataFolder, scale, {});
        auto& editor = s.ed();

        // Clicked near the top, so that the whole menu fits below on the screen.
        const auto at = juce::Point<float> (200.0f, (float) editor.getToolbarHeight() + 10.0f);
        const auto now = juce::Time (2000, 0, 1, 0, 0);
        const juce::MouseEvent click (juce::Desktop::getInstance().getMainMouseSource(), at,
                                      juce::ModifierKeys::rightButtonModifier, juce::MouseInputSource::defaultPressure,
                                      0.0f, 0.0f, 0.0f, 0.0f, &editor, &editor, now, at, now, 1, false);
        editor.showContextMenu (click, {});
        saveMenu ("menu_context");

        auto& selector = editor.getPresetSelector();
        selector.mouseDown (click.getEventRelativeTo (&selector));
        saveMenu ("menu_presets");

        selector.showPopup();
        saveMenu ("menu_preset_list");
    }

    void tooltipPicture()
    {
        Session s (dataFolder, scale, {});
        auto& tips = s.ed().getTooltipWindow();
        auto& copy = s.ed().getToolbarButtons().copyAToB;
        // Taken at once: the window's timer hides a tip the mouse is not on.
        tips.displayTip (copy.getScreenBounds().getBottomLeft(), copy.getTooltip());
        save ("tooltip", tips.isVisible() ? snapshot (tips) : juce::Image());
        tips.hideTip();
    }

    const juce::File folder, dataFolder;
    const float scale;
};
} // namespace

namespace PictureSet
{
int render (const juce::File& folder, const juce::File& dataFolder)
{
    // What leaves the process is recorded, never done: no browser, no box,
    // and the system clipboard (shared with every program on the display) is
    // never read.
    RecordingLauncher launcher;
    RecordingPrompts prompts;
    LocalClipboard clipboard;

    parkMousePointer();
    int failures = 0;

    for (const float scale : uiScales)
    {
        Pictures pictures (folder, dataFolder, scale);
        pictures.renderAll();
        failures += pictures.failures;
    }

    return failures;
}
} // namespace PictureSet
