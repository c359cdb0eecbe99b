#include "editor/base/ToolbarLayout.h"

#include "widgets/base/Scalable.h"

#include <algorithm>

ToolbarLayout ToolbarLayout::compute (int editorWidth, float scale, int leftInset, int rightInset)
{
    auto r = [scale] (int k) { return roundScaled (k, scale); };

    const int margin = r (3), buttonHeight = r (22), halfHeight = r (11);
    const int iconWidth = r (24), abWidth = r (36), gap = r (1), spacing = r (14);

    ToolbarLayout l;
    l.productPage = { editorWidth - rightInset - gap - iconWidth - margin, margin, iconWidth, buttonHeight };
    l.settings = { l.productPage.getX() - gap - iconWidth, margin, iconWidth, buttonHeight };
    l.help = { l.settings.getX() - gap - iconWidth, margin, iconWidth, buttonHeight };

    l.undo = { margin + leftInset, margin, iconWidth, buttonHeight };
    l.redo = { l.undo.getRight() + gap, margin, iconWidth, buttonHeight };

    // What is left between redo and the previous/next column once the A/B
    // buttons and the spacings are taken; never below nothing.
    const int room = l.help.getRight() + gap - 5 * spacing - 2 * abWidth - iconWidth - l.redo.getRight();
    const int selectorWidth = std::max (0, std::min (r (maximumSelectorWidth), room));
    l.presetSelector = { l.redo.getRight() + spacing, margin, selectorWidth, buttonHeight };

    l.previousPreset = { l.presetSelector.getRight() + gap, margin, iconWidth, halfHeight };
    l.nextPreset = { l.presetSelector.getRight() + gap, margin + halfHeight, iconWidth, halfHeight };

    l.abState = { l.previousPreset.getRight() + spacing, margin, abWidth, buttonHeight };
    l.abCopy = { l.abState.getRight() + gap, margin, abWidth, buttonHeight };
    return l;
}
