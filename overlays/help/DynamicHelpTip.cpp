/*
 * Draws and lays out the help bubble. The owner sets the area, title and description and then
 * calls placeNextTo, which positions the description box, asks HelpTipGeometry for the body
 * rectangle beside the area on the displays, and keeps the shift that was applied to stay on
 * screen. paint rebuilds the bubble path each time from the area's screen position, the tip's
 * screen bounds and that shift, so the pointer follows the area. A scale change refreshes the
 * description font and repaints; the geometry is recomputed at the next placement.
 */
#include "overlays/help/DynamicHelpTip.h"

#include "overlays/help/HelpTipGeometry.h"
#include "widgets/style/FontCache.h"

#include <cmath>

using HelpTipGeometry::px;

DynamicHelpTip::DynamicHelpTip()
{
    setOpaque (false);
    setInterceptsMouseClicks (false, false);

    description.setMultiLine (true, true);
    description.setReadOnly (true);
    // The box only displays text, so it has no caret and no popup menu.
    description.setCaretVisible (false);
    description.setPopupMenuEnabled (false);
    // Laid out without scroll bars from the start, so the width the text
    // wraps at never loses a scroll bar's room.
    description.setScrollbarsShown (false);
    description.setIndents (0, 0);
    description.setLookAndFeel (&bubbleLookAndFeel);
    scaleLook (bubbleLookAndFeel);
    addAndMakeVisible (description);
}

DynamicHelpTip::~DynamicHelpTip()
{
    description.setLookAndFeel (nullptr);
}

void DynamicHelpTip::setScale (float newScale, bool)
{
    ScalableComponent::setScale (newScale, true);
}

void DynamicHelpTip::scaleChanged()
{
    // The size goes through px with the current scale; the second argument also makes this the
    // font for any text set later.
    description.applyFontToAllText (FontCache::getRegularFont ((float) px (15, scale)), true);
    repaint();
}

void DynamicHelpTip::setArea (juce::Rectangle<int> areaInTarget, int newSide)
{
    area = areaInTarget;
    side = newSide;
}

void DynamicHelpTip::setTitle (const juce::String& newTitle)
{
    title = newTitle;
    repaint();
}

void DynamicHelpTip::setDescription (const juce::String& text)
{
    description.setText (text, true);

    // Laid out once at the full width, then cut to the text's height.
    const int width = HelpTipGeometry::descriptionWidth (maxWidth, scale);
    // The first size gives the box room to lay the text out at its final width; getTextHeight then
    // reports the wrapped height, and the box is cut to that plus 2.
    description.setSize (width, HelpTipGeometry::descriptionLayoutHeight (scale));
    description.setSize (width, description.getTextHeight() + 2);
    description.setScrollbarsShown (false);
}

void DynamicHelpTip::setInvisible (bool shouldBeInvisible)
{
    const float alpha = shouldBeInvisible ? 0.0f : 1.0f;
    setAlpha (alpha);
    // Without a compositing window manager the window's own opacity may be
    // ignored, so the parts drawn into it follow as well.
    description.setAlpha (alpha);
}

juce::Point<int> DynamicHelpTip::targetOrigin() const
{
    // The SafePointer becomes null once the target is deleted; the origin is then (0, 0), so the
    // area is used as it stands.
    return target != nullptr ? target->localPointToGlobal (juce::Point<int>()) : juce::Point<int>();
}

int DynamicHelpTip::chooseSide() const
{
    juce::Rectangle<int> topLevel;

    // Without a target the top-level bounds stay empty when they are passed to the automatic
    // choice.
    if (target != nullptr)
        topLevel = target->getTopLevelComponent()->getBounds();

    return HelpTipGeometry::chooseSide (side, area, topLevel);
}

juce::Point<int> DynamicHelpTip::keepOnScreen (juce::Rectangle<int> onScreen) const
{
    return HelpTipGeometry::keepOnScreen (onScreen, environment->displayUserAreas());
}

juce::Rectangle<int> DynamicHelpTip::placeNextTo()
{
    // Indents and position are set again at each placement because the box's offset inside the
    // body depends on the scale.
    description.setIndents (0, 0);
    description.setTopLeftPosition (HelpTipGeometry::descriptionPosition (scale));

    HelpTipGeometry::PlacementRequest request;
    request.area = area;
    request.side = chooseSide();
    request.descriptionSize = { description.getWidth(), description.getHeight() };
    request.maxWidth = maxWidth;
    request.scale = scale;
    request.targetOnScreen = targetOrigin();

    const auto placement = HelpTipGeometry::placeNextTo (request, environment->displayUserAreas());
    // Kept for paint, which draws the pointer against this shift; resetPointerShift sets it back
    // to zero.
    pointerShift = placement.pointerShift;
    return placement.body;
}

void DynamicHelpTip::paint (juce::Graphics& g)
{
    // A blind tip draws nothing at all: no shadow, no body and no title.
    if (getAlpha() == 0.0f)
        return;

    const auto areaOnScreen = area + targetOrigin();
    const auto pointer = HelpTipGeometry::pointerTowards (areaOnScreen, getScreenBounds(), pointerShift, scale);
    const auto path = HelpTipGeometry::bubblePath (getLocalBounds(), pointer, scale);

    const auto fillShifted = [&] (int dx, int dy)
    { g.fillPath (path, juce::AffineTransform::translation ((float) dx, (float) dy)); };

    // back is a negative offset that grows with the scale: scale 1 gives floor(-0.5) = -1 and
    // scale 2 gives floor(-1.5) = -2. The darker copies of the path spread up, left and one step
    // right, the lighter ones down and down-right, and together they form the shadow around the
    // body.
    const int back = (int) std::floor (0.5 - (double) scale);
    g.setColour (juce::Colour (0x30000000));
    fillShifted (0, back);
    fillShifted (back, 0);
    fillShifted (px (1, scale), 0);
    g.setColour (juce::Colour (0x15000000));
    fillShifted (0, px (1, scale));
    fillShifted (px (1, scale), px (1, scale));
    fillShifted (px (2, scale), px (2, scale));

    // The white body is filled last, so the shadow copies show only where they stick out past it.
    g.setColour (juce::Colour (0xffffffff));
    g.fillPath (path);

    g.setColour (juce::Colour (0xff000000));
    g.setFont (getTitleFont (scale));
    // The title is vertically centred and left-aligned in its bounds, and shortened with an
    // ellipsis when it is too long.
    g.drawText (title, HelpTipGeometry::titleBounds (getWidth(), scale), juce::Justification::centredLeft, true);
}

juce::Font DynamicHelpTip::getTitleFont (float scale)
{
    return FontCache::getBoldFont ((float) px (16, scale));
}
