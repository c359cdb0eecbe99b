#pragma once

#include "dsp/filters/InstructionSet.h"

// Sine and cosine of many angles at once, on vectors: two lanes with SSE2
// (every x86-64 processor), four with AVX2 or eight with AVX-512 when the
// processor has them (chosen at run time). Each result is within one unit in
// the last place or so of the library's sin and cos (the argument is reduced
// by π/2 in four parts, then the usual minimax polynomials, as in Cephes):
// sums and differences of them stay within rounding of the library's. Angles
// beyond ±2^30 go to the library one by one.
namespace VectorSinCos
{
    // sines[i] = sin(angles[i]), cosines[i] = cos(angles[i]) for i < n.
    void compute (const double* angles, double* sines, double* cosines, unsigned n) noexcept;

    using InstructionSet = ::InstructionSet;

    // For tests: use `set` (when the processor has it); returns the set in use.
    InstructionSet useInstructionSet (InstructionSet set) noexcept;
} // namespace VectorSinCos
