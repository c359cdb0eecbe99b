#include "dsp/crossover/CascadeStateSpace.h"

#include <algorithm>

namespace CascadeStateSpace
{
namespace
{
    // The design's responses are worked out in extended precision, so that
    // the sums built from them are limited by the rounding of their use only.
    using Precise = long double;

    // One sample through the cascade in difference form, in type T.
    template <typename T>
    T step (const DifferenceForm& filter, T* v, T x) noexcept
    {
        T input = x;
        T inputMemory = v[0], inputDifference = v[1];
        v[1] = x - v[0];
        v[0] = x;

        for (unsigned k = 0; k < filter.count; ++k)
        {
            const auto& s = filter.sections[k];
            T& y1 = v[2 + 2 * k];
            T& dy = v[3 + 2 * k];
            const T difference = ((T) s.outputSum * y1 + (T) s.outputDifference * dy)
                               + ((T) s.b0 * input + (T) s.inputSum * inputMemory + (T) s.inputDifference * inputDifference);
            const T y = y1 + difference;

            // The next section's input memories are this section's outputs before the update.
            inputMemory = y1;
            inputDifference = dy;
            y1 = y;
            dy = difference;
            input = y;
        }

        return input;
    }

    using PreciseState = std::array<Precise, maxDimensions>;
    using PreciseMatrix = std::array<PreciseState, maxDimensions>; // [column][row]

    PreciseMatrix square (const PreciseMatrix& m) noexcept
    {
        PreciseMatrix out {};
        for (unsigned d = 0; d < maxDimensions; ++d)
            for (unsigned k = 0; k < maxDimensions; ++k)
                for (unsigned i = 0; i < maxDimensions; ++i)
                    out[d][i] += m[k][i] * m[d][k];
        return out;
    }

    State rounded (const PreciseState& s) noexcept
    {
        State out;
        for (unsigned i = 0; i < maxDimensions; ++i)
            out.v[i] = (double) s[i];
        return out;
    }
} // namespace

void DifferenceForm::setFrom (const BiquadCascade& cascade) noexcept
{
    count = cascade.getNumSections();

    // Sums of two coefficients are formed exactly (extended precision) and
    // rounded once.
    for (unsigned k = 0; k < count; ++k)
    {
        const auto& c = cascade.getSection (k);
        auto& s = sections[k];
        s.b0 = c.b0;
        s.inputSum = (double) ((Precise) c.b1 + (Precise) c.b2);
        s.inputDifference = -c.b2;
        s.outputSum = (double) ((Precise) c.a1 + (Precise) c.a2 - 1);
        s.outputDifference = -c.a2;
    }
}

void Design::setFrom (const BiquadCascade& cascade) noexcept
{
    filter.setFrom (cascade);
    dimensions = 2 + 2 * filter.count;

    PreciseMatrix step32 {};

    for (unsigned d = 0; d < maxDimensions; ++d)
    {
        PreciseState v {};
        if (d < dimensions)
            v[d] = 1;

        for (unsigned j = 0; j < segmentLength; ++j)
            zeroInputOutput[d][j] = d < dimensions ? (double) step<Precise> (filter, v.data(), 0) : 0.0;

        step32[d] = d < dimensions ? v : PreciseState {};
        segmentStep.columns[d] = rounded (step32[d]);
    }

    PreciseState impulse {};
    for (unsigned j = 0; j < segmentLength; ++j)
    {
        step<Precise> (filter, impulse.data(), j == 0 ? 1 : 0);
        impulseStates[j] = rounded (impulse);
    }

    static_assert (segmentsPerGroup == 8);
    const auto step256 = square (square (square (step32)));
    for (unsigned d = 0; d < maxDimensions; ++d)
        groupStep.columns[d] = rounded (step256[d]);
}

void multiply (const Matrix& m, const State& s, State& out) noexcept
{
    State sum;
    for (unsigned d = 0; d < maxDimensions; ++d)
        for (unsigned i = 0; i < maxDimensions; ++i)
            sum.v[i] += m.columns[d].v[i] * s.v[d];
    out = sum;
}

void multiplyAdd (const Matrix& m, const State& s, const State& add, State& out) noexcept
{
    State sum = add;
    for (unsigned d = 0; d < maxDimensions; ++d)
        for (unsigned i = 0; i < maxDimensions; ++i)
            sum.v[i] += m.columns[d].v[i] * s.v[d];
    out = sum;
}

void runBackward (const DifferenceForm& filter, State& state, double* x, unsigned n) noexcept
{
    for (unsigned i = n; i-- > 0;)
        x[i] = step<double> (filter, state.v.data(), x[i]);
}

void runFromRest (const DifferenceForm& filter, const double* x, unsigned n, State& out) noexcept
{
    State state;
    for (unsigned i = n; i-- > 0;)
        step<double> (filter, state.v.data(), x[i]);
    out = state;
}

void endStateFromRest (const Design& design, const double* x, unsigned n, State& out) noexcept
{
    State sum;
    for (unsigned j = 0; j < n; ++j)
        for (unsigned i = 0; i < maxDimensions; ++i)
            sum.v[i] += design.impulseStates[j].v[i] * x[j];
    out = sum;
}

void zeroInputResponse (const Design& design, const State& state, double* out, unsigned n) noexcept
{
    std::fill (out, out + n, 0.0);
    for (unsigned d = 0; d < design.dimensions; ++d)
        for (unsigned m = 0; m < n; ++m)
            out[m] += state.v[d] * design.zeroInputOutput[d][m];
}
} // namespace CascadeStateSpace
