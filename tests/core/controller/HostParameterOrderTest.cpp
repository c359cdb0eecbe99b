/*
 * Tests HostParameterOrder's mapping between internal parameter indexes and the positions the host
 * sees, and its per-parameter range factors. Until setOrder is called the mapping answers each
 * index unchanged. An order's entries outside the list leave their positions as they were.
 */
#include <gtest/gtest.h>

#include "core/controller/HostParameterOrder.h"

#include <limits>
#include <vector>

TEST (HostParameterOrder, MapsBothWaysOnceAnOrderIsSet)
{
    HostParameterOrder order (17);
    EXPECT_FALSE (order.isActive());
    EXPECT_EQ (order.getHostPosition (4), 4);

    std::vector<int> reversed (17);
    // Uses 16 - i to reverse 17 entries, so internal 0 sits at host position 16 and internal 16 at
    // 0.
    for (int i = 0; i < 17; ++i)
        reversed[(size_t) i] = 16 - i;
    order.setOrder (reversed);

    EXPECT_TRUE (order.isActive());
    EXPECT_EQ (order.getHostPosition (0), 16);
    EXPECT_EQ (order.getInternalIndex (16), 0);
    // Outside the list both ways answer the index as it came.
    EXPECT_EQ (order.getHostPosition (17), 17);
    EXPECT_EQ (order.getInternalIndex (-1), -1);
}

TEST (HostParameterOrder, EntriesOutsideTheListKeepTheirPositions)
{
    HostParameterOrder order (3);
    // Both 7 and -1 lie outside three parameters, so only internal 2 moves, to position 0.
    // Position 1 then maps to itself.
    order.setOrder ({ 2, 7, -1 });

    EXPECT_EQ (order.getInternalIndex (0), 2);
    EXPECT_EQ (order.getInternalIndex (1), 1);
    EXPECT_EQ (order.getHostPosition (2), 0);
}

TEST (HostParameterOrder, RangeFactorScalesTowardsTheHostAndBack)
{
    HostParameterOrder order (17);
    order.setRangeFactor (5, 0.5f);
    order.setRangeFactor (6, 0.0f);
    order.setRangeFactor (7, std::numeric_limits<float>::infinity());

    EXPECT_TRUE (order.hasRangeFactor (5));
    EXPECT_FALSE (order.hasRangeFactor (6)) << "only a finite positive factor is taken";
    EXPECT_FALSE (order.hasRangeFactor (7));
    // The value goes to the host divided by the factor: 0.25 / 0.5 = 0.5. Coming back it is
    // multiplied: 0.5 * 0.5 = 0.25. A value of 0.75 gives 1.5, cut to 1. Parameter 6's rejected
    // factor leaves its value unchanged.
    EXPECT_FLOAT_EQ (order.toHostValue (5, 0.25f), 0.5f);
    EXPECT_FLOAT_EQ (order.toHostValue (5, 0.75f), 1.0f) << "limited to the host's range";
    EXPECT_FLOAT_EQ (order.fromHostValue (5, 0.5f), 0.25f);
    EXPECT_FLOAT_EQ (order.toHostValue (6, 0.75f), 0.75f);
}
