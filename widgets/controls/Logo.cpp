#include "widgets/controls/Logo.h"

#include "widgets/style/FontCache.h"
#include "widgets/style/Palette.h"

namespace
{
// A ring around three waves over two moor hills, drawn in a 100 x 62 box.
juce::Path makeMark()
{
    juce::Path p;
    p.setUsingNonZeroWinding (true);

    // Ring: the inner circle runs the other way round, leaving a hole.
    p.addEllipse (19.0f, 0.0f, 62.0f, 62.0f);
    juce::Path inner;
    inner.addEllipse (25.0f, 6.0f, 50.0f, 50.0f);
    p.addPath (inner, juce::AffineTransform::verticalFlip (62.0f));

    // Three waves across the ring, each a band with a cubic crest.
    const float rows[] = { 24.0f, 33.0f, 42.0f };

    for (int i = 0; i < 3; ++i)
    {
        const float y = rows[i];
        const float left = i == 1 ? 0.0f : 8.0f;
        const float right = i == 1 ? 100.0f : 92.0f;
        const float mid = (left + right) * 0.5f;
        p.startNewSubPath (left, y);
        p.cubicTo (left + 12.0f, y - 6.0f, mid - 12.0f, y - 6.0f, mid, y);
        p.cubicTo (mid + 12.0f, y + 6.0f, right - 12.0f, y + 6.0f, right, y);
        p.lineTo (right, y + 3.0f);
        p.cubicTo (right - 12.0f, y + 9.0f, mid + 12.0f, y + 9.0f, mid, y + 3.0f);
        p.cubicTo (mid - 12.0f, y - 3.0f, left + 12.0f, y - 3.0f, left, y + 3.0f);
        p.closeSubPath();
    }

    // Two hills on the horizon of the ring.
    p.startNewSubPath (32.0f, 18.0f);
    p.cubicTo (37.0f, 8.0f, 45.0f, 8.0f, 52.0f, 18.0f);
    p.closeSubPath();
    p.startNewSubPath (47.0f, 18.0f);
    p.cubicTo (54.0f, 10.0f, 62.0f, 10.0f, 68.0f, 18.0f);
    p.closeSubPath();

    return p;
}
} // namespace

Logo::Logo()
{
    setBufferedToImage (true);
    setInterceptsMouseClicks (false, false);
}

const juce::Path& Logo::markPath()
{
    static const juce::Path mark = makeMark();
    return mark;
}

Logo::Layout Logo::layoutFor (int height, float s)
{
    const auto t = [s] (double n) { return (int) (n * s); };
    Layout layout;
    layout.centreX = t (78.5);
    layout.makerBaseline = height - t (40.5);
    layout.productBaseline = layout.makerBaseline + t (22.5);
    layout.markBox = { layout.centreX - t (40.5), layout.makerBaseline - t (69.5), t (80.5), t (49.5) };
    return layout;
}

void Logo::paint (juce::Graphics& g)
{
    const auto layout = layoutFor (getHeight(), scale);
    const auto& mark = markPath();

    g.setColour (juce::Colour (0xe0f0f0f0));
    g.fillPath (mark, mark.getTransformToScaleToFit (layout.markBox.toFloat(), true, juce::Justification::centred));

    const auto drawLettering = [&g, &layout] (const juce::String& text, juce::Font font, int baseline, juce::Colour colour)
    {
        g.setFont (font);
        g.setColour (juce::Colour (0x50000000));
        g.drawSingleLineText (text, layout.centreX + 1, baseline + 1, juce::Justification::horizontallyCentred);
        g.setColour (colour);
        g.drawSingleLineText (text, layout.centreX, baseline, juce::Justification::horizontallyCentred);
    };

    drawLettering (logoProductText, FontCache::getRegularFont (31.8f * scale), layout.productBaseline, juce::Colour (0xe0f0f0f0));
    drawLettering (logoMakerText, FontCache::getSemiBoldFont (17.04f * scale), layout.makerBaseline, juce::Colour (0xe0707070));
}
