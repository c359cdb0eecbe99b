#include "dsp/filters/VectorSinCos.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

// Within a couple of units in the last place of the library's sin and cos,
// over the angles the harmonics stage sees (256 times the signal) and far
// beyond, on every instruction set the processor has; non-finite angles give
// what the library gives.
TEST (VectorSinCos, AgreesWithTheLibraryToTheLastBitsOnEveryInstructionSet)
{
    std::mt19937 random (3);
    std::vector<double> angles;
    for (double range : { 1.0, 10.0, 1000.0, 3.0e5, 1.0e8, 1.0e9 })
    {
        std::uniform_real_distribution<double> distribution (-range, range);
        for (int i = 0; i < 20000; ++i)
            angles.push_back (distribution (random));
    }
    // Quadrant edges, zero of both signs, tiny values.
    for (int k = -64; k <= 64; ++k)
        for (double offset : { -1e-12, 0.0, 1e-12 })
            angles.push_back (k * 0.7853981633974483 + offset);
    for (double special : { 0.0, -0.0, 1e-300, -1e-300, 5e-324 })
        angles.push_back (special);
    // An odd count, so the last few go through the single-angle path.
    angles.push_back (0.1);

    using Set = VectorSinCos::InstructionSet;
    for (auto set : { Set::sse2, Set::avx2, Set::avx512 })
    {
        if (VectorSinCos::useInstructionSet (set) != set)
            continue;
        SCOPED_TRACE ((int) set);

        std::vector<double> sines (angles.size()), cosines (angles.size());
        VectorSinCos::compute (angles.data(), sines.data(), cosines.data(), (unsigned) angles.size());

        for (std::size_t i = 0; i < angles.size(); ++i)
        {
            const double ulp = std::numeric_limits<double>::epsilon();
            ASSERT_NEAR (sines[i], std::sin (angles[i]), 2.0 * ulp) << angles[i];
            ASSERT_NEAR (cosines[i], std::cos (angles[i]), 2.0 * ulp) << angles[i];
        }
    }

    for (double bad : { std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN() })
    {
        double s = 0.0, c = 0.0;
        VectorSinCos::compute (&bad, &s, &c, 1);
        EXPECT_TRUE (std::isnan (s) && std::isnan (c));
    }

    VectorSinCos::useInstructionSet (Set::avx512);
}
