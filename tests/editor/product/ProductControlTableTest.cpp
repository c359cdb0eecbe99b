/*
 * Opens the product editor through the fixture and checks its control table from several sides.
 * The table drives the help areas, which are registered in table order after the editor base's
 * toolbar areas, with a side for each. It also drives the parameter bindings, with one row per
 * shown value, and each row has a layout slot of its own and a parent. Other checks cover help
 * text for every registered key, full screen dropping the resize areas, and a binding made from
 * outside being let go when the editor closes.
 */
#include "tests/editor/product/ProductEditorFixture.h"

#include "overlays/help/HelpResources.h"

#include <map>
#include <set>

// The product editor's control table: what it registers with the inline
// help, in which order, and that it binds every parameter the editor shows
// exactly once.

namespace
{
// The first five areas the sink receives belong to the toolbar, so every index into
// productHelpTable is offset by this count.
constexpr int toolbarAreas = 5; // the editor base's, registered first

struct ExpectedHelp
{
    const char* key;
    // Compared as a plain number with the side the editor registers.
    int side;
};

// Order matters: entry i must be area toolbarAreas + i. The areaOf indices below count from here,
// for example 0 for fullscreen, 5 for energy and 21 for display.
const ExpectedHelp productHelpTable[] = {
    { "fullscreen", 0 }, { "resize", 3 },      { "resizeH", 3 },     { "resizeV", 0 },      { "resizeHandle", 2 },
    { "energy", 3 },     { "frequency", 2 },   { "slope", 2 },       { "mix", 2 },          { "dynamic", 3 },
    { "bypass", 3 },     { "analyzerIn", 0 },  { "analyzerOut", 0 }, { "dc", 3 },           { "even", 1 },
    { "odd", 3 },        { "reflect", 0 },     { "min", 0 },         { "lin", 0 },          { "width", 3 },
    { "correlation", 1 }, { "display", 2 },
};
} // namespace

TEST_F (ProductEditorTest, HelpAreasFollowTheTableInItsOrderWithItsSides)
{
    auto& e = openEditor();
    auto c = e.getControls();
    // Controls inside the plot have bounds relative to it. Adding the display's position gives the
    // editor coordinates the sink records.
    const auto plotOrigin = e.getDisplay().getPosition();
    RecordingHelpAreas sink;
    e.registerHelpAreas (sink);

    ASSERT_EQ (sink.list.size(), toolbarAreas + (int) std::size (productHelpTable));

    for (int i = 0; i < (int) std::size (productHelpTable); ++i)
    {
        const auto area = sink.list.get (toolbarAreas + i);
        EXPECT_EQ (area.key, productHelpTable[i].key) << i;
        EXPECT_EQ (area.side, productHelpTable[i].side) << productHelpTable[i].key;
    }

    const auto areaOf = [&sink] (int i) { return sink.list.get (toolbarAreas + i).bounds; };
    // The layout's own inputs, taken from the open editor, so the two computed areas can be
    // recomputed and compared.
    const ProductLayout::Inputs in { e.getWidth(), e.getHeight(), e.getScale(), e.getToolbarHeight(),
                                     e.getToolbarButtons().help.getX() };

    EXPECT_EQ (areaOf (0), c.fullScreen.getBounds());
    EXPECT_EQ (areaOf (1), e.getMouseZones().corner);
    EXPECT_EQ (areaOf (4), c.resizeHandle.getBounds() + plotOrigin);
    // The energy area covers the label and the knob together.
    EXPECT_EQ (areaOf (5), c.energyLabel.getBounds().getUnion (c.energy.getBounds()) + plotOrigin);
    EXPECT_EQ (areaOf (6), c.freq.getBounds() + plotOrigin);
    EXPECT_EQ (areaOf (11), c.analyserIn.getBounds()) << "the toolbar row's switches sit on the editor";
    EXPECT_EQ (areaOf (13), e.getMouseZones().dc);
    EXPECT_EQ (areaOf (19), c.width.getBounds() + plotOrigin);
    EXPECT_EQ (areaOf (20), ProductLayout::correlationHelpArea (in, e.getDisplay().getBounds()));
    EXPECT_EQ (areaOf (21), ProductLayout::displayHelpArea (in, e.getDisplay().getBounds()));

    // Where areas overlap the earlier one wins: the resize corner over the
    // width bar's lower right, the left edge's DC zone over the display.
    const auto cornerOverWidth = c.width.getBounds().getBottomRight() + plotOrigin - juce::Point<int> (2, 2);
    ASSERT_TRUE (e.getMouseZones().corner.contains (cornerOverWidth));
    // findAt returns the first registered area containing the point, so "resize" wins over
    // "width", which comes later.
    EXPECT_EQ (sink.list.get (sink.list.findAt (cornerOverWidth)).key, "resize");
    // A point near the left edge, below the toolbar, where the dc zone and the display overlap.
    EXPECT_EQ (sink.list.get (sink.list.findAt ({ 2, in.toolbarHeight + 40 })).key, "dc");
}

TEST_F (ProductEditorTest, FullScreenHidesTheResizeZonesAndAnEmptyPartLeavesTheUnion)
{
    auto& e = openEditor();
    auto c = e.getControls();
    e.enterFullScreen();
    ASSERT_TRUE (e.isFullScreen());
    // With empty bounds the label drops out of the union, leaving the energy area exactly the
    // knob's bounds.
    c.energyLabel.setBounds ({});

    RecordingHelpAreas sink;
    e.registerHelpAreas (sink);

    // The four resize entries are missing in full screen, so "energy" now follows "fullscreen"
    // directly.
    ASSERT_EQ (sink.list.size(), toolbarAreas + (int) std::size (productHelpTable) - 4);
    EXPECT_EQ (sink.list.get (toolbarAreas).key, "fullscreen");
    EXPECT_EQ (sink.list.get (toolbarAreas + 1).key, "energy");
    EXPECT_EQ (sink.list.get (toolbarAreas + 1).bounds, c.energy.getBounds() + e.getDisplay().getPosition());
    EXPECT_EQ (sink.list.get (sink.list.size() - 1).key, "display");
    // Returns to windowed mode so the fixture closes a normal editor.
    e.exitFullScreen();
}

TEST_F (ProductEditorTest, EveryKeyTheEditorsRegisterHasShippedHelp)
{
    auto& e = openEditor();
    const auto resources = HelpResources::load ("KVL Brackwater");
    int keys = 0;

    for (const auto& row : e.getControlTable())
    {
        // Rows without a help key register no help area and need no help text.
        if (row.help.key == nullptr)
            continue;

        ++keys;
        EXPECT_TRUE (resources.lookup (row.help.key).has_value()) << row.help.key;
    }

    // The table may hold more keyed rows than productHelpTable, but never fewer.
    EXPECT_GE (keys, (int) std::size (productHelpTable));

    // The keys of the toolbar areas must have help text too.
    for (const auto* key : { "undoRedo", "presetManagement", "abStates", "settings", "help" })
        EXPECT_TRUE (resources.lookup (key).has_value()) << key;
}

TEST_F (ProductEditorTest, EveryParameterTheEditorShowsHasOneRowPerValue)
{
    auto& e = openEditor();
    const auto& table = e.getControlTable();
    const auto& bindings = e.getBindings();

    // Reached through the context menu, or (the old energy factor) not at all.
    const std::set<int> withoutControl { P::analyserTilt, P::fixedLatency, P::filterEnergyFactor,
                                         P::analyzerSmoothing };

    for (int index = 0; index < P::numParameters; ++index)
    {
        std::vector<const ProductControls::Row*> rows;
        for (const auto& row : table)
            if (row.parameter == index)
                rows.push_back (&row);

        if (withoutControl.count (index) != 0)
        {
            EXPECT_TRUE (rows.empty()) << param (index).getId();
            continue;
        }

        if (index == P::phase)
        {
            // A pair of switches, one for each of the parameter's two values.
            ASSERT_EQ (rows.size(), 2u);
            std::set<int> shown;
            for (const auto* row : rows)
            {
                const auto* s = std::get_if<ProductControls::Switch> (&row->item);
                ASSERT_NE (s, nullptr);
                shown.insert (s->values.on);
                EXPECT_EQ (s->values.off, 1 - s->values.on);
            }
            EXPECT_EQ (shown, (std::set<int> { 0, 1 }));
        }
        else
        {
            EXPECT_EQ (rows.size(), 1u) << param (index).getId();
        }

        for (const auto* row : rows)
        {
            ASSERT_NE (row->component(), nullptr) << param (index).getId();
            // Each row's component must be bound to the row's own parameter.
            EXPECT_EQ (bindings.indexOf (*row->component()), index) << param (index).getId();
        }
    }

    // Nothing is bound but the table's rows.
    const auto boundRows = std::count_if (table.begin(), table.end(),
                                          [] (const auto& row) { return row.parameter != ProductControls::noParameter; });
    EXPECT_EQ (bindings.getNumBound(), (int) boundRows);
}

TEST_F (ProductEditorTest, EveryControlIsOneRowWithASlotOfItsOwn)
{
    auto& e = openEditor();
    auto c = e.getControls();
    std::map<const juce::Component*, int> rowsOf;
    std::vector<ProductControls::Slot> slots;

    for (const auto& row : e.getControlTable())
    {
        ASSERT_NE (row.slot, nullptr);
        // A slot used by two rows would have the layout place two controls in one place.
        EXPECT_EQ (std::count (slots.begin(), slots.end(), row.slot), 0) << "two rows share a layout slot";
        slots.push_back (row.slot);

        if (const auto* component = row.component())
        {
            ++rowsOf[component];
            // A row parented to the plot must be a child of the display's plot; any other row must
            // be a child of the editor itself.
            const auto& parent = row.parent == ProductControls::Parent::plot
                                     ? static_cast<juce::Component&> (e.getDisplay().getPlot())
                                     : static_cast<juce::Component&> (e);
            EXPECT_EQ (component->getParentComponent(), &parent) << component->getName();
        }
    }

    // Using operator[] gives 0 for a control with no row, so a missing control fails here rather
    // than going unnoticed.
    for (const juce::Component* control :
         std::initializer_list<const juce::Component*> { &c.fullScreen, &c.freq, &c.mix, &c.slope, &c.dynamic,
                                                         &c.bypass, &c.analyserIn, &c.analyserOut, &c.width,
                                                         &c.widthLabel, &c.minPhase, &c.linPhase, &c.reflect, &c.even,
                                                         &c.odd, &c.energyLabel, &c.energy, &c.resizeHandle })
        EXPECT_EQ (rowsOf[control], 1) << control->getName() << " " << control->getTitle();

    // Eighteen distinct components, so no row brings a component beyond those listed.
    EXPECT_EQ (rowsOf.size(), 18u);
}

TEST_F (ProductEditorTest, AControlBoundFromOutsideIsLetGoWhenTheEditorCloses)
{
    // A slider that outlives the editor: once the editor is gone, moving it
    // reaches nobody (a listener left behind would point into the freed editor).
    BetterSlider outside;
    auto& e = openEditor();
    // Bound through the editor's own bindings, although the slider belongs to the test.
    e.getBindings().bindSlider (outside, P::mix);
    outside.setValue (0.25, juce::sendNotificationSync);
    EXPECT_NEAR (param (P::mix).getValueNormalised(), 0.25, 1e-6);

    closeEditor();
    outside.setValue (0.75, juce::sendNotificationSync);
    // After closeEditor, moving the slider must leave the parameter at 0.25.
    EXPECT_NEAR (param (P::mix).getValueNormalised(), 0.25, 1e-6);
}
