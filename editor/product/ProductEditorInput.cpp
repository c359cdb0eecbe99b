// The product editor's answers to the user outside its knobs and bars: the
// switches, the context menu, keys, the mouse over the window (resizing, the
// crosshair and freeze), full screen and the help areas.

#include "editor/product/KvlHalyardAudioProcessorEditor.h"

#include "core/controller/ParamController.h"
#include "core/params/SlopeParameter.h"
#include "editor/product/EditorSizeRules.h"
#include "editor/product/ProductLayout.h"
#include "editor/product/ProductMenu.h"

using P = ProductParameters;

// The menu's edits arrive as plain values, for example 1.0 for the "1/12 oct" smoothing item, and
// are mapped to the parameter's normalised range before reaching the bindings.
void KvlHalyardAudioProcessorEditor::setParameter (int index, double plainValue)
{
    // A menu item is a gesture of its own for the host.
    getBindings().editAsGesture (index, param (index).normalise (plainValue));
}

void KvlHalyardAudioProcessorEditor::buttonClicked (juce::Button* button)
{
    // The switches of parameters reach them through their bindings.
    SableMoorLabsEditor::buttonClicked (button);

    // The base runs first, so the full-screen switch only flips the mode after any binding work
    // for the same click.
    if (button == &fullScreenButton)
        isFullScreen() ? exitFullScreen() : enterFullScreen();
}

bool KvlHalyardAudioProcessorEditor::keyPressed (const juce::KeyPress& key, juce::Component* origin)
{
    // Escape closes a prompt over the editor before it leaves full screen.
    if (sendKeyToThePrompt (key))
        return true;

    // Escape is only consumed in full screen; in a window it falls through to the base like any
    // other key.
    if (key == juce::KeyPress::escapeKey && isFullScreen())
    {
        exitFullScreen();
        return true;
    }

    return SableMoorLabsEditor::keyPressed (key, origin);
}

// The cached flags let later events that carry no modifiers read them, as bandHandleWheelMoved
// does with shiftDown.
void KvlHalyardAudioProcessorEditor::modifierKeysChanged (const juce::ModifierKeys& modifiers)
{
    shiftDown = modifiers.isShiftDown();
    ctrlDown = modifiers.isCtrlDown();
    altDown = modifiers.isAltDown();
}

void KvlHalyardAudioProcessorEditor::bandHandleWheelMoved (BandHandleList& source, float amount)
{
    // Wheel moves from any other handle list are ignored.
    if (&source != &bandHandles)
        return;

    // Shift moves the wheel from the slope to the mix.
    const int index = shiftDown ? P::mix : P::slope;
    auto& p = param (index);
    const float step = p.getNormalisedInterval (true);
    // Wheeling with a negative amount raises the value by one interval step and a positive amount
    // lowers it, clamped to 0..1. For example 0.98 with step 0.05 and a negative amount gives
    // 1.03, clamped to 1.0.
    const float value = juce::jlimit (0.0f, 1.0f, p.getValueNormalised() + (amount < 0.0f ? step : -step));
    getBindings().editAsGesture (index, value);
}

//==============================================================================
juce::PopupMenu KvlHalyardAudioProcessorEditor::buildProductMenu()
{
    // A snapshot for the ticks only; settings stored as integers count as on when nonzero, and
    // smoothing 0, 1 or 2 picks the ticked sub-item.
    ProductMenu::State state;
    state.fixedLatency = param (P::fixedLatency).getBoolValue();
    state.tilt = param (P::analyserTilt).getBoolValue();
    state.smoothing = param (P::analyzerSmoothing).getValueAsInt();
    state.slopeInDecibels = readSettingInt ("filterslope", "decibel") != 0;
    state.fastAnimations = readSettingInt ("animations", "fast") != 0;
    state.highContrast = readSettingInt ("highcontrast", "active") != 0;
    state.fullScreen = isFullScreen();
    state.defaultSizeStored = isCustomDefaultSizeStored();
    return ProductMenu::build (state);
}

void KvlHalyardAudioProcessorEditor::showContextMenu (const juce::MouseEvent& event, const juce::PopupMenu& firstItems)
{
    // The caller's items come first and the product's items are appended after them.
    auto menu = firstItems;
    // The iterator only points into the menu it walks, so that menu lives here.
    const auto productItems = buildProductMenu();

    for (juce::PopupMenu::MenuItemIterator it (productItems); it.next();)
        menu.addItem (it.getItem());

    // Scale items are hidden in full screen. The flag is set just before the base builds its part
    // of the menu.
    showScaleMenuItems = ! isFullScreen();
    SableMoorLabsEditor::showContextMenu (event, menu);
}

void KvlHalyardAudioProcessorEditor::toggleSetting (const char* section, const char* key)
{
    // Any nonzero stored value, 2 included, toggles to "0"; only 0 toggles to "1".
    getController().setSetting (section, key, readSettingInt (section, key) == 0 ? "1" : "0");
}

void KvlHalyardAudioProcessorEditor::toggleSlopeDisplay()
{
    toggleSetting ("filterslope", "decibel");
    // The setting is read back after the write so the slope knob's text switches unit at once.
    readSlopeDisplaySetting();
    slopeKnob.updateText();
}

void KvlHalyardAudioProcessorEditor::handleSizeItem (int id)
{
    namespace Id = ProductMenu::Id;

    // Ids none of these branches match fall through and do nothing, which handleMenuResult relies
    // on for the base's ids.
    if (id == Id::enterFullScreen)
        enterFullScreen();
    else if (id == Id::exitFullScreen)
        exitFullScreen();
    else if (id == Id::resetSize)
        resetEditorSize();
    else if (id == Id::storeSizeAsDefault)
    {
        // The window size is converted back to its unscaled content size (without the toolbar) so
        // the default holds at any scale.
        const auto stored = EditorSizeRules::unscaledContentSize (getWidth(), getHeight(), scale, toolbarHeight);
        setCustomDefaultSize (stored.width, stored.height);
    }
    else if (id == Id::revertDefaultSize)
        setCustomDefaultSize (0, 0);
}

void KvlHalyardAudioProcessorEditor::handleMenuResult (int id)
{
    // Only fixedLatency is needed, because parameterEditFor reads the state just to flip that
    // item.
    ProductMenu::State state;
    state.fixedLatency = param (P::fixedLatency).getBoolValue();

    // The order matters: slopeInDecibels is also returned by settingToggledBy, so it is tested
    // first to get the extra re-read and knob refresh of toggleSlopeDisplay.
    if (const auto edit = ProductMenu::parameterEditFor (id, state))
        setParameter (edit->index, edit->plainValue);
    else if (id == ProductMenu::Id::slopeInDecibels)
        toggleSlopeDisplay();
    else if (const auto setting = ProductMenu::settingToggledBy (id))
        toggleSetting (setting->section, setting->key);
    else
        handleSizeItem (id);

    // The base sees what is not the product's, and the slope unit change.
    if (! ProductMenu::isProductId (id) || id == ProductMenu::Id::slopeInDecibels)
        SableMoorLabsEditor::handleMenuResult (id);
}

//==============================================================================
juce::MouseCursor KvlHalyardAudioProcessorEditor::cursorAt (juce::Point<int> position) const
{
    // Full screen shows no resize cursors, since mouseDown refuses to resize there.
    if (isFullScreen())
        return juce::MouseCursor::NormalCursor;

    // The corner is tested before the edges it overlaps, so a point within the last R(10) pixels
    // of both edges shows the diagonal cursor.
    if (layout.resizeCorner.contains (position))
        return juce::MouseCursor::BottomRightCornerResizeCursor;

    if (layout.resizeRightEdge.contains (position))
        return juce::MouseCursor::RightEdgeResizeCursor;

    if (layout.resizeBottomEdge.contains (position))
        return juce::MouseCursor::BottomEdgeResizeCursor;

    return juce::MouseCursor::NormalCursor;
}

// Only the cursor changes on a move.
void KvlHalyardAudioProcessorEditor::mouseMove (const juce::MouseEvent& event)
{
    // The crosshair shows only while a button is held, and a drag moves it
    // (mouseDrag): a move (or the mouse coming in or going out) changes
    // nothing the display draws, and brings no frame.
    setMouseCursor (cursorAt (event.getPosition()));
}

void KvlHalyardAudioProcessorEditor::mouseDown (const juce::MouseEvent& event)
{
    const auto at = event.getPosition();
    const auto& mods = event.mods;
    // Kept so mouseDrag can resize by the change since the last event.
    lastMousePosition = at;

    const bool inCorner = layout.resizeCorner.contains (at);
    const bool onRight = layout.resizeRightEdge.contains (at);
    const bool onBottom = layout.resizeBottomEdge.contains (at);
    // Only a press without the right button, outside full screen, in a resize zone, starts a
    // resize.
    resizing = (inCorner || onRight || onBottom) && ! isFullScreen() && ! mods.isRightButtonDown();
    // Mode 0 is the corner, 1 the right edge and 2 the bottom edge; the bottom wins where both
    // edge strips meet outside the corner. Mode 0 is also left over when no zone is hit, but then
    // resizing is false.
    resizeMode = inCorner ? 0 : (onBottom ? 2 : (onRight ? 1 : 0));

    const auto area = display.getBounds();
    // The zone is the display's full width and crosshairZoneHeight rows from its top, for example
    // 340 rows at H = 500 and scale 1.0.
    const bool inCrosshairZone = at.x >= area.getX() && at.x < area.getRight() && at.y >= area.getY()
                                 && at.y < area.getY() + ProductLayout::crosshairZoneHeight (getHeight(), scale);
    crosshair = inCrosshairZone && mods.isLeftButtonDown() && ! resizing && ! mods.isRightButtonDown()
                && ! mods.isMiddleButtonDown();
    // Freeze is held for the press whenever the "plot"/"freeze" setting reads 0 and the right
    // button is not down; mouseUp clears it.
    freezeDisplay = readSettingInt ("plot", "freeze") == 0 && ! mods.isRightButtonDown();

    auto& plot = display.getPlot();
    plot.setCrosshairEnabled (crosshair);
    // The plot takes positions relative to the display's top-left corner.
    plot.setMousePosition ((at - area.getPosition()).toFloat());
    plot.repaintPlot();

    // The right-button menu opens only when the editor is enabled, with no leading items.
    if (isEnabled() && mods.isRightButtonDown())
        showContextMenu (event, {});
}

void KvlHalyardAudioProcessorEditor::mouseDrag (const juce::MouseEvent& event)
{
    const auto at = event.getPosition();
    const auto delta = at - lastMousePosition;

    if (resizing)
    {
        // lastMousePosition moves with each step, so deltas add up: dragging x from 600 to 605 and
        // then to 612 widens the editor by 5 and then by 7.
        if (resizeMode == 0)
            setEditorSize (getWidth() + delta.x, getHeight() + delta.y);
        else if (resizeMode == 1)
            setEditorSize (getWidth() + delta.x, getHeight());
        else
            setEditorSize (getWidth(), getHeight() + delta.y);

        lastMousePosition = at;
        return;
    }

    // Outside a resize, a drag shows the normal cursor even over a resize zone.
    setMouseCursor (juce::MouseCursor::NormalCursor);

    // Only a drag that started with the crosshair on moves it, and not while the right or middle
    // button is held.
    if (crosshair && ! event.mods.isRightButtonDown() && ! event.mods.isMiddleButtonDown())
    {
        display.getPlot().setMousePosition ((at - display.getPosition()).toFloat());
        display.getPlot().repaintPlot();
    }
}

// Any release ends every press state, whichever button it was.
void KvlHalyardAudioProcessorEditor::mouseUp (const juce::MouseEvent&)
{
    crosshair = false;
    resizing = false;
    freezeDisplay = false;
    display.getPlot().setCrosshairEnabled (false);
    display.getPlot().repaintPlot();
    setMouseCursor (juce::MouseCursor::NormalCursor);
}

//==============================================================================
void KvlHalyardAudioProcessorEditor::enterFullScreen()
{
    const auto wrapper = product.wrapperType;
    // The VST and Audio Unit wrappers are the two treated as hosts that delete the editor's
    // children.
    const bool hostDeletesItsChildren = wrapper == juce::AudioProcessor::wrapperType_VST
                                        || wrapper == juce::AudioProcessor::wrapperType_AudioUnit;
    fullScreenMode.enter (hostDeletesItsChildren);
}

void KvlHalyardAudioProcessorEditor::exitFullScreen()
{
    fullScreenMode.leave();
}

void KvlHalyardAudioProcessorEditor::hostWindowClosing()
{
    // The product is only told about this editor while it is still the active one.
    if (product.getActiveEditor() == this)
        product.editorBeingDeleted (this);

    resizeHandle.setVisible (true);
}

//==============================================================================
void KvlHalyardAudioProcessorEditor::registerHelpAreas (HelpAreaSink& help)
{
    // The base's areas are registered before the control areas.
    SableMoorLabsEditor::registerHelpAreas (help);
    addControlHelpAreas (help);
}
