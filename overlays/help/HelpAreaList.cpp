/*
 * Keeps the help areas in the order they were added and looks them up by point or by index.
 */
#include "overlays/help/HelpAreaList.h"

void HelpAreaList::add (juce::Rectangle<int> bounds, const juce::String& key, int side)
{
    areas.push_back ({ bounds, key, side });
}

int HelpAreaList::findAt (juce::Point<int> p) const
{
    for (size_t i = 0; i < areas.size(); ++i)
        if (areas[i].bounds.contains (p))
            return (int) i;

    return -1;
}

HelpArea HelpAreaList::get (int index) const
{
    // Covers the -1 that findAt returns for no match, as well as any index past the end after the
    // list has been cleared.
    if (index < 0 || index >= size())
        return {};

    return areas[(size_t) index];
}
