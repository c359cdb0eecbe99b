#pragma once

#include "dsp/filters/BiquadSection.h"

// Two independent second-order sections run side by side, one in each lane
// of a two-double vector (one SSE2 register, which every x86-64 processor
// has; elsewhere the compiler's equivalent or two scalars). Each lane does
// exactly what BiquadSection::process does, in the same order, so the
// results are the same to the last bit; two sections simply cost about what
// one does. The memories are loaded from the sections and stored back, so a
// pair lives only for the length of a chunk.
class SectionPair
{
public:
    typedef double Lanes __attribute__ ((vector_size (16)));

    SectionPair (const BiquadSection& first, const BiquadSection& second) noexcept
        : b0 { first.b0, second.b0 }, b1 { first.b1, second.b1 }, b2 { first.b2, second.b2 },
          a1 { first.a1, second.a1 }, a2 { first.a2, second.a2 },
          x1 { first.x1, second.x1 }, x2 { first.x2, second.x2 },
          y1 { first.y1, second.y1 }, y2 { first.y2, second.y2 }
    {
    }

    static Lanes lanes (double first, double second) noexcept { return Lanes { first, second }; }

    // One sample into each lane.
    Lanes process (Lanes x) noexcept
    {
        const Lanes y = (b0 * x + b1 * x1 + b2 * x2 + a2 * y2) + a1 * y1;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }

    // The memories back into the sections they came from.
    void storeMemories (BiquadSection& first, BiquadSection& second) const noexcept
    {
        first.x1 = x1[0], first.x2 = x2[0], first.y1 = y1[0], first.y2 = y2[0];
        second.x1 = x1[1], second.x2 = x2[1], second.y1 = y1[1], second.y2 = y2[1];
    }

private:
    Lanes b0, b1, b2, a1, a2;
    Lanes x1, x2, y1, y2;
};
