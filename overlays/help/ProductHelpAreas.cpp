/*
 * Registers the product editor's help areas with a sink, one addHelpArea call per control, each
 * under a HelpKeys key and with the side its tip opens on. The calls run in one fixed sequence,
 * with the four resize areas skipped in full-screen mode. The union of the energy label and slider
 * forms a single area.
 */
#include "overlays/help/ProductHelpAreas.h"

#include "overlays/help/HelpKeys.h"

namespace
{
// These numbers match HelpTipGeometry's side codes: 0 below, 1 left, 2 above, 3 right. Its
// centred-below side 4 and the automatic -1 are not used by any area here.
enum Side
{
    below = 0,
    left = 1,
    above = 2,
    right = 3
};
} // namespace

void addProductHelpAreas (HelpAreaSink& help, const ProductHelpLayout& l)
{
    help.addHelpArea (l.fullScreenButton, HelpKeys::fullscreen, below);

    // The resize corner, both resize edges and the resize handle get help only in windowed mode.
    if (! l.fullScreen)
    {
        help.addHelpArea (l.resizeCorner, HelpKeys::resize, right);
        help.addHelpArea (l.resizeRightEdge, HelpKeys::resizeH, right);
        help.addHelpArea (l.resizeBottomEdge, HelpKeys::resizeV, below);
        help.addHelpArea (l.resizeHandle, HelpKeys::resizeHandle, above);
    }

    // JUCE's getUnion returns the other rectangle when one of them is empty. An empty label
    // therefore still gives the slider's bounds, and both empty gives an empty area.
    help.addHelpArea (l.energyLabel.getUnion (l.energySlider), HelpKeys::energy, right);
    help.addHelpArea (l.freqKnob, HelpKeys::frequency, above);
    help.addHelpArea (l.slopeKnob, HelpKeys::slope, above);
    help.addHelpArea (l.mixKnob, HelpKeys::mix, above);
    help.addHelpArea (l.dynamicButton, HelpKeys::dynamic, right);
    help.addHelpArea (l.bypassButton, HelpKeys::bypass, right);
    help.addHelpArea (l.analyserInButton, HelpKeys::analyzerIn, below);
    help.addHelpArea (l.analyserOutButton, HelpKeys::analyzerOut, below);
    help.addHelpArea (l.dcArea, HelpKeys::dc, right);
    help.addHelpArea (l.evenButton, HelpKeys::even, left);
    help.addHelpArea (l.oddButton, HelpKeys::odd, right);
    help.addHelpArea (l.reflectButton, HelpKeys::reflect, below);
    help.addHelpArea (l.minPhaseButton, HelpKeys::min, below);
    help.addHelpArea (l.linPhaseButton, HelpKeys::lin, below);
    help.addHelpArea (l.widthSlider, HelpKeys::width, right);
    help.addHelpArea (l.correlationArea, HelpKeys::correlation, left);
    help.addHelpArea (l.displayArea, HelpKeys::display, above);
}
