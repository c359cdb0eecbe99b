#include "dsp/crossover/CascadeStateSpace.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>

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
        s.inputSum = (double) ((long double) c.b1 + (long double) c.b2);
        s.inputDifference = -c.b2;
        s.outputSum = (double) ((long double) c.a1 + (long double) c.a2 - 1);
        s.outputDifference = -c.a2;
    }
}

void Design::setFrom (const BiquadCascade& cascade) noexcept
{
    beginFrom (cascade);
    completeTables();
}

void Design::beginFrom (const BiquadCascade& cascade) noexcept
{
    filter.setFrom (cascade);
    dimensions = 2 + 2 * filter.count;
    tablesReady = false;

    PreciseState impulse {};
    for (unsigned j = 0; j < segmentLength; ++j)
    {
        step<Precise> (filter, impulse.data(), j == 0 ? 1 : 0);
        impulseStates[j] = rounded (impulse);
    }
}

void Design::completeTables() noexcept
{
    if (tablesReady)
        return;

    // The unit states' responses side by side: independent chains, each with
    // the same operations as on its own, so the values do not change.
    std::array<PreciseState, maxDimensions> v {};
    for (unsigned d = 0; d < dimensions; ++d)
        v[d][d] = 1;

    for (unsigned j = 0; j < segmentLength; ++j)
        for (unsigned d = 0; d < dimensions; ++d)
            zeroInputOutput[d][j] = (double) step<Precise> (filter, v[d].data(), 0);

    for (unsigned d = dimensions; d < maxDimensions; ++d)
        zeroInputOutput[d].fill (0.0);

    for (unsigned d = 0; d < maxDimensions; ++d)
        segmentStep.columns[d] = rounded (v[d]);

    segmentPowers[0] = {};
    for (unsigned d = 0; d < maxDimensions; ++d)
        segmentPowers[0].columns[d].v[d] = 1.0;

    for (unsigned j = 1; j < segmentsPerGroup; ++j)
        for (unsigned d = 0; d < maxDimensions; ++d)
            multiply (segmentStep, segmentPowers[j - 1].columns[d], segmentPowers[j].columns[d]);

    for (unsigned d = 0; d < maxDimensions; ++d)
        multiply (segmentStep, segmentPowers[segmentsPerGroup - 1].columns[d], groupStep.columns[d]);

    tablesReady = true;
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

namespace
{
    // The pass with every memory in a register (the generic step keeps them
    // in memory): the same operations in the same order.
    template <unsigned sections>
    void runBackwardWith (const DifferenceForm& filter, State& state, double* x, unsigned n) noexcept
    {
        double v[maxDimensions];
        std::copy (state.v.begin(), state.v.end(), v);
        const auto& f = filter.sections;

        for (unsigned i = n; i-- > 0;)
        {
            double input = x[i];
            double inputMemory = v[0], inputDifference = v[1];
            v[1] = input - v[0];
            v[0] = input;

            for (unsigned k = 0; k < sections; ++k)
            {
                const auto& s = f[k];
                const double y1 = v[2 + 2 * k], dy = v[3 + 2 * k];
                const double difference = (s.outputSum * y1 + s.outputDifference * dy)
                                        + (s.b0 * input + s.inputSum * inputMemory + s.inputDifference * inputDifference);
                const double y = y1 + difference;
                inputMemory = y1;
                inputDifference = dy;
                v[2 + 2 * k] = y;
                v[3 + 2 * k] = difference;
                input = y;
            }

            x[i] = input;
        }

        std::copy (v, v + maxDimensions, state.v.begin());
    }
} // namespace

void runBackward (const DifferenceForm& filter, State& state, double* x, unsigned n) noexcept
{
    switch (filter.count)
    {
        case 3: runBackwardWith<3> (filter, state, x, n); break;
        case 2: runBackwardWith<2> (filter, state, x, n); break;
        case 1: runBackwardWith<1> (filter, state, x, n); break;
        default:
            for (unsigned i = n; i-- > 0;)
                x[i] = step<double> (filter, state.v.data(), x[i]);
            break;
    }
}

void zeroInputResponse (const Design& design, const State& state, double* out, unsigned n) noexcept
{
    std::fill (out, out + n, 0.0);
    for (unsigned d = 0; d < design.dimensions; ++d)
        for (unsigned m = 0; m < n; ++m)
            out[m] += state.v[d] * design.zeroInputOutput[d][m];
}

//==============================================================================
// The two loops that carry the weight at a block's completion, written once
// with vector types and compiled for each instruction set; the processor's
// best is chosen at run time.
// The vector helpers below are always inlined into the per-set functions, so
// the vector-passing convention never crosses a call.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace
{
    typedef double Vec8 __attribute__ ((vector_size (64), may_alias));
    typedef long long Mask8 __attribute__ ((vector_size (64)));

    [[gnu::always_inline]] inline Vec8 load (const double* p) noexcept
    {
        Vec8 v;
        __builtin_memcpy (&v, p, sizeof (v));
        return v;
    }

    [[gnu::always_inline]] inline void store (double* p, Vec8 v) noexcept
    {
        __builtin_memcpy (p, &v, sizeof (v));
    }

    [[gnu::always_inline]] inline Vec8 broadcast (double x) noexcept
    {
        return Vec8 {} + x;
    }

    [[gnu::always_inline]] inline Vec8 times (const Matrix& m, const Vec8 s) noexcept
    {
        // Two partial sums halve the chain of dependent multiply-adds.
        Vec8 even = load (m.columns[0].v.data()) * s[0];
        Vec8 odd = load (m.columns[1].v.data()) * s[1];
        for (unsigned d = 2; d < maxDimensions; d += 2)
        {
            even += load (m.columns[d].v.data()) * s[d];
            odd += load (m.columns[d + 1].v.data()) * s[d + 1];
        }
        return even + odd;
    }

    [[gnu::always_inline]] inline void carryBackKernel (const Matrix& m, const State& start, const State* ends,
                                                         unsigned count, State* out) noexcept
    {
        if (count == 0)
            return;

        Vec8 state = load (start.v.data());
        store (out[count - 1].v.data(), state);

        for (unsigned i = count - 1; i-- > 0;)
        {
            state = times (m, state) + load (ends[i + 1].v.data());
            store (out[i].v.data(), state);
        }
    }

    [[gnu::always_inline]] inline void endStatesKernel (const Design& design, const double* block, unsigned length,
                                                         unsigned first, unsigned end, State* ends) noexcept
    {
        const double* z = design.impulseStates[0].v.data();

        for (unsigned q = first; q < end; ++q)
        {
            const double* x = block + q * segmentLength;
            const unsigned n = std::min (segmentLength, length - q * segmentLength);

            // Four partial sums keep the multiply-adds independent of each other.
            Vec8 sums[4] = {};
            unsigned j = 0;
            for (; j + 4 <= n; j += 4)
                for (unsigned k = 0; k < 4; ++k)
                    sums[k] += load (z + (j + k) * maxDimensions) * x[j + k];
            for (; j < n; ++j)
                sums[0] += load (z + j * maxDimensions) * x[j];

            store (ends[q].v.data(), (sums[0] + sums[1]) + (sums[2] + sums[3]));
        }
    }

    [[gnu::always_inline]] inline Vec8 reversed8 (Vec8 v) noexcept
    {
        return __builtin_shuffle (v, Mask8 { 7, 6, 5, 4, 3, 2, 1, 0 });
    }

    [[gnu::always_inline]] inline double horizontalMax (Vec8 v) noexcept
    {
        double m = v[0];
        for (unsigned i = 1; i < 8; ++i)
            m = v[i] > m ? v[i] : m;
        return m;
    }

    [[gnu::always_inline]] inline double horizontalMin (Vec8 v) noexcept
    {
        double m = v[0];
        for (unsigned i = 1; i < 8; ++i)
            m = v[i] < m ? v[i] : m;
        return m;
    }

    [[gnu::always_inline]] inline unsigned scanTailKernel (const Design& design, const State& start, double lastOutput,
                                                           unsigned length, double silence, double* reversed) noexcept
    {
        constexpr unsigned vectors = segmentLength / 8;
        const auto& g = design.zeroInputOutput;

        bool positive = lastOutput > 0.0;

        // The largest magnitude of the running half-wave, kept per lane while
        // pieces of one sign go by and gathered only at a change of sign.
        double largest = std::abs (lastOutput);
        Vec8 largestLanes {};

        // The state at each piece's start: from the group's start with one
        // matrix per piece, and across whole groups with one matrix, so that
        // the steps do not wait for each other and rounding does not pile up.
        Vec8 groupState = load (start.v.data());

        for (unsigned c0 = 0; c0 < length; c0 += segmentLength)
        {
            const unsigned piece = (c0 / segmentLength) % segmentsPerGroup;
            if (piece == 0 && c0 > 0)
                groupState = times (design.groupStep, groupState);

            const Vec8 state = times (design.segmentPowers[piece], groupState);

            Vec8 y[vectors];
            for (unsigned v = 0; v < vectors; ++v)
            {
                Vec8 even = load (g[0].data() + 8 * v) * state[0];
                Vec8 odd = load (g[1].data() + 8 * v) * state[1];
                for (unsigned d = 2; d < maxDimensions; d += 2)
                {
                    even += load (g[d].data() + 8 * v) * state[d];
                    odd += load (g[d + 1].data() + 8 * v) * state[d + 1];
                }
                y[v] = even + odd;
            }

            const unsigned n = std::min (segmentLength, length - c0);

            // Most pieces keep one sign throughout: then only their largest
            // magnitude matters, and they are stored backwards whole.
            if (n == segmentLength)
            {
                Vec8 low = y[0], high = y[0];
                for (unsigned v = 1; v < vectors; ++v)
                {
                    low = low < y[v] ? low : y[v];
                    high = high > y[v] ? high : y[v];
                }

                const bool oneSign = positive ? horizontalMin (low) > 0.0 : horizontalMax (high) <= 0.0;

                if (oneSign)
                {
                    const Vec8 peak = high > -low ? high : -low;
                    largestLanes = largestLanes > peak ? largestLanes : peak;
                    double* const end = reversed - c0 - (segmentLength - 1);
                    for (unsigned v = 0; v < vectors; ++v)
                        store (end + 8 * v, reversed8 (y[vectors - 1 - v]));

                    continue;
                }
            }

            largest = std::max (largest, horizontalMax (largestLanes));
            largestLanes = Vec8 {};

            const double* values = reinterpret_cast<const double*> (y);
            for (unsigned m = 0; m < n; ++m)
            {
                const double value = values[m];
                const bool valuePositive = value > 0.0;

                if (valuePositive != positive)
                {
                    if (largest < silence)
                        return c0 + m;

                    positive = valuePositive;
                    largest = 0.0;
                }

                largest = std::max (largest, std::abs (value));
                *(reversed - (c0 + m)) = value;
            }
        }

        return length;
    }

    [[gnu::always_inline]] inline void groupEndsKernel (const Design& design, const State* segmentEnds, unsigned segments,
                                                         unsigned firstGroup, unsigned endGroup, State* groupEnds) noexcept
    {
        for (unsigned g = firstGroup; g < endGroup; ++g)
        {
            const unsigned first = g * segmentsPerGroup;
            const unsigned count = std::min (first + segmentsPerGroup, segments) - first;

            // Piece j's end state crosses the j pieces before it: independent
            // products, summed in two halves.
            Vec8 even = load (segmentEnds[first].v.data());
            Vec8 odd {};
            for (unsigned j = 1; j < count; ++j)
            {
                const Vec8 carried = times (design.segmentPowers[j], load (segmentEnds[first + j].v.data()));
                if (j % 2 == 0)
                    even += carried;
                else
                    odd += carried;
            }
            store (groupEnds[g].v.data(), even + odd);
        }
    }

    using EndStates = void (*) (const Design&, const double*, unsigned, unsigned, unsigned, State*) noexcept;
    using GroupEnds = void (*) (const Design&, const State*, unsigned, unsigned, unsigned, State*) noexcept;
    using ScanTail = unsigned (*) (const Design&, const State&, double, unsigned, double, double*) noexcept;
    using CarryBack = void (*) (const Matrix&, const State&, const State*, unsigned, State*) noexcept;

    struct Kernels
    {
        EndStates endStates;
        ScanTail scanTail;
        CarryBack carryBack;
        GroupEnds groupEnds;
    };

    void groupEndsSse2 (const Design& d, const State* s, unsigned n, unsigned f, unsigned e, State* o) noexcept
    {
        groupEndsKernel (d, s, n, f, e, o);
    }

    void carryBackSse2 (const Matrix& m, const State& s, const State* e, unsigned c, State* o) noexcept
    {
        carryBackKernel (m, s, e, c, o);
    }

    void endStatesSse2 (const Design& d, const double* b, unsigned l, unsigned f, unsigned e, State* o) noexcept
    {
        endStatesKernel (d, b, l, f, e, o);
    }

    unsigned scanTailSse2 (const Design& d, const State& s, double o, unsigned l, double q, double* r) noexcept
    {
        return scanTailKernel (d, s, o, l, q, r);
    }

   #if defined(__x86_64__) || defined(__i386__)
    [[gnu::target ("avx2,fma")]] void endStatesAvx2 (const Design& d, const double* b, unsigned l, unsigned f, unsigned e, State* o) noexcept
    {
        endStatesKernel (d, b, l, f, e, o);
    }

    [[gnu::target ("avx2,fma")]] unsigned scanTailAvx2 (const Design& d, const State& s, double o, unsigned l, double q, double* r) noexcept
    {
        return scanTailKernel (d, s, o, l, q, r);
    }

    [[gnu::target ("avx2,fma")]] void carryBackAvx2 (const Matrix& m, const State& s, const State* e, unsigned c, State* o) noexcept
    {
        carryBackKernel (m, s, e, c, o);
    }

    [[gnu::target ("avx2,fma")]] void groupEndsAvx2 (const Design& d, const State* s, unsigned n, unsigned f, unsigned e, State* o) noexcept
    {
        groupEndsKernel (d, s, n, f, e, o);
    }

    [[gnu::target ("avx512f")]] void groupEndsAvx512 (const Design& d, const State* s, unsigned n, unsigned f, unsigned e, State* o) noexcept
    {
        groupEndsKernel (d, s, n, f, e, o);
    }

    [[gnu::target ("avx512f")]] void carryBackAvx512 (const Matrix& m, const State& s, const State* e, unsigned c, State* o) noexcept
    {
        carryBackKernel (m, s, e, c, o);
    }

    [[gnu::target ("avx512f")]] void endStatesAvx512 (const Design& d, const double* b, unsigned l, unsigned f, unsigned e, State* o) noexcept
    {
        endStatesKernel (d, b, l, f, e, o);
    }

    [[gnu::target ("avx512f")]] unsigned scanTailAvx512 (const Design& d, const State& s, double o, unsigned l, double q, double* r) noexcept
    {
        return scanTailKernel (d, s, o, l, q, r);
    }
   #endif

    Kernels kernelsFor (InstructionSet set) noexcept
    {
       #if defined(__x86_64__) || defined(__i386__)
        if (set == InstructionSet::avx512)
            return { endStatesAvx512, scanTailAvx512, carryBackAvx512, groupEndsAvx512 };

        if (set == InstructionSet::avx2)
            return { endStatesAvx2, scanTailAvx2, carryBackAvx2, groupEndsAvx2 };
       #endif
        return { endStatesSse2, scanTailSse2, carryBackSse2, groupEndsSse2 };
    }

    InstructionSetChoice<Kernels> choice (kernelsFor);

    const Kernels& kernels() noexcept { return choice.get(); }
} // namespace

InstructionSet useInstructionSet (InstructionSet set) noexcept
{
    return choice.use (set);
}

InstructionSet getInstructionSet() noexcept
{
    return choice.getSet();
}

void endStatesFromRest (const Design& design, const double* block, unsigned length,
                        unsigned first, unsigned end, State* ends) noexcept
{
    kernels().endStates (design, block, length, first, end, ends);
}

void groupEndsFromSegments (const Design& design, const State* segmentEnds, unsigned segments,
                            unsigned firstGroup, unsigned endGroup, State* groupEnds) noexcept
{
    kernels().groupEnds (design, segmentEnds, segments, firstGroup, endGroup, groupEnds);
}

void carryBack (const Matrix& m, const State& start, const State* ends, unsigned count, State* out) noexcept
{
    kernels().carryBack (m, start, ends, count, out);
}

unsigned scanTail (const Design& design, const State& start, double lastOutput, unsigned length,
                   double silence, double* reversed) noexcept
{
    return kernels().scanTail (design, start, lastOutput, length, silence, reversed);
}
} // namespace CascadeStateSpace
