#include <gtest/gtest.h>

#include "overlays/help/HelpAreaList.h"
#include "overlays/help/HelpResources.h"
#include "overlays/help/ProductHelpAreas.h"

namespace
{
class ListSink final : public HelpAreaSink
{
public:
    void clearHelpAreas() override { list.clear(); }
    void addHelpArea (juce::Rectangle<int> bounds, const juce::String& key, int side) override
    {
        list.add (bounds, key, side);
    }

    HelpAreaList list;
};

// Every control at its own place: the n-th at (10 n, 20 n, 5 + n, 6 + n).
ProductHelpLayout numberedLayout()
{
    ProductHelpLayout l;
    int n = 1;
    for (auto* r : { &l.fullScreenButton, &l.resizeCorner, &l.resizeRightEdge, &l.resizeBottomEdge, &l.resizeHandle,
                     &l.energyLabel, &l.energySlider, &l.freqKnob, &l.slopeKnob, &l.mixKnob, &l.dynamicButton,
                     &l.bypassButton, &l.analyserInButton, &l.analyserOutButton, &l.dcArea, &l.evenButton,
                     &l.oddButton, &l.reflectButton, &l.minPhaseButton, &l.linPhaseButton, &l.widthSlider,
                     &l.correlationArea, &l.displayArea })
    {
        *r = { 10 * n, 20 * n, 5 + n, 6 + n };
        ++n;
    }
    return l;
}

struct Expected
{
    const char* key;
    int side;
};

const Expected productTable[] = {
    { "fullscreen", 0 }, { "resize", 3 },      { "resizeH", 3 },     { "resizeV", 0 },      { "resizeHandle", 2 },
    { "energy", 3 },     { "frequency", 2 },   { "slope", 2 },       { "mix", 2 },          { "dynamic", 3 },
    { "bypass", 3 },     { "analyzerIn", 0 },  { "analyzerOut", 0 }, { "dc", 3 },           { "even", 1 },
    { "odd", 3 },        { "reflect", 0 },     { "min", 0 },         { "lin", 0 },          { "width", 3 },
    { "correlation", 1 }, { "display", 2 },
};
} // namespace

TEST (HelpProductAreas, TheProductTableInItsOrderWithItsSides)
{
    const auto layout = numberedLayout();
    ListSink sink;
    addProductHelpAreas (sink, layout);

    ASSERT_EQ (sink.list.size(), (int) std::size (productTable));

    for (int i = 0; i < sink.list.size(); ++i)
    {
        EXPECT_EQ (sink.list.get (i).key, productTable[i].key) << i;
        EXPECT_EQ (sink.list.get (i).side, productTable[i].side) << productTable[i].key;
    }

    EXPECT_EQ (sink.list.get (0).bounds, layout.fullScreenButton);
    EXPECT_EQ (sink.list.get (4).bounds, layout.resizeHandle);
    EXPECT_EQ (sink.list.get (5).bounds, layout.energyLabel.getUnion (layout.energySlider));
    EXPECT_EQ (sink.list.get (6).bounds, layout.freqKnob);
    EXPECT_EQ (sink.list.get (19).bounds, layout.widthSlider);
    EXPECT_EQ (sink.list.get (20).bounds, layout.correlationArea);
    EXPECT_EQ (sink.list.get (21).bounds, layout.displayArea);
}

TEST (HelpProductAreas, FullScreenHidesTheResizeZonesAndEmptyPartsLeaveTheUnion)
{
    auto layout = numberedLayout();
    layout.fullScreen = true;
    layout.energyLabel = {};
    ListSink sink;
    addProductHelpAreas (sink, layout);

    ASSERT_EQ (sink.list.size(), (int) std::size (productTable) - 4);
    EXPECT_EQ (sink.list.get (0).key, "fullscreen");
    EXPECT_EQ (sink.list.get (1).key, "energy");
    EXPECT_EQ (sink.list.get (1).bounds, layout.energySlider);
    EXPECT_EQ (sink.list.get (sink.list.size() - 1).key, "display");
}

TEST (HelpProductAreas, EveryKeyTheEditorsRegisterHasShippedHelp)
{
    const auto resources = HelpResources::load ("KVL Brackwater");

    for (const auto& row : productTable)
        EXPECT_TRUE (resources.lookup (row.key).has_value()) << row.key;

    for (const auto* key : { "undoRedo", "presetManagement", "abStates", "settings", "help" })
        EXPECT_TRUE (resources.lookup (key).has_value()) << key;
}
