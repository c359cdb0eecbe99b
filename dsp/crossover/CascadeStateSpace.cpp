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

    // One section's step in difference form, in type T: `input` and the input
    // memories in, the section's output and the next section's input
    // memories (this section's outputs before the update) out.
    template <typename T>
    [[gnu::always_inline]] inline void sectionStep (const DifferenceForm::Section& s, T& y1, T& dy,
                                                    T& input, T& inputMemory, T& inputDifference) noexcept
    {
        const T difference = ((T) s.outputSum * y1 + (T) s.outputDifference * dy)
                           + ((T) s.b0 * input + (T) s.inputSum * inputMemory + (T) s.inputDifference * inputDifference);
        const T y = y1 + difference;
        inputMemory = y1;
        inputDifference = dy;
        y1 = y;
        dy = difference;
        input = y;
    }

    // One sample through the cascade in difference form, in type T.
    template <typename T>
    T step (const DifferenceForm& filter, T* v, T x) noexcept
    {
        T input = x;
        T inputMemory = v[0], inputDifference = v[1];
        v[1] = x - v[0];
        v[0] = x;

        for (unsigned k = 0; k < filter.count; ++k)
            sectionStep (filter.sections[k], v[2 + 2 * k], v[3 + 2 * k], input, inputMemory, inputDifference);

        return input;
    }

    // The same with the number of sections fixed, in extended precision, from
    // section `first` on: the sections before it must be at rest with zero
    // input (then they give zeros, and skipping them changes nothing).
    template <unsigned sections>
    Precise preciseStep (const DifferenceForm& filter, Precise* v, Precise x, unsigned first) noexcept
    {
        Precise input = 0, inputMemory = 0, inputDifference = 0;
        if (first == 0)
        {
            input = x;
            inputMemory = v[0];
            inputDifference = v[1];
            v[1] = x - v[0];
            v[0] = x;
        }

        for (unsigned k = first; k < sections; ++k)
            sectionStep (filter.sections[k], v[2 + 2 * k], v[3 + 2 * k], input, inputMemory, inputDifference);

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
    filter.setFrom (cascade);
    dimensions = 2 + 2 * filter.count;
    setImpulseStates();
    setResponsesAndSteps();
}

namespace
{
    // The states after an impulse and j zeros (j < segmentLength).
    template <unsigned sections>
    void impulseStatesOf (const DifferenceForm& filter, std::array<State, segmentLength>& states) noexcept
    {
        PreciseState v {};
        for (unsigned j = 0; j < segmentLength; ++j)
        {
            preciseStep<sections> (filter, v.data(), j == 0 ? 1 : 0, 0);
            states[j] = rounded (v);
        }
    }

    // The zero-input response of the d-th unit state over one piece: its
    // outputs, and the state it ends in. The sections before the one the unit
    // state belongs to stay at rest.
    template <unsigned sections>
    void unitResponse (const DifferenceForm& filter, unsigned d, double* outputs, State& end) noexcept
    {
        PreciseState v {};
        v[d] = 1;
        const unsigned first = d < 2 ? 0 : (d - 2) / 2;

        for (unsigned j = 0; j < segmentLength; ++j)
            outputs[j] = (double) preciseStep<sections> (filter, v.data(), 0, first);

        end = rounded (v);
    }

    // The two above for the design's number of sections.
    struct Responses
    {
        void (*impulseStates) (const DifferenceForm&, std::array<State, segmentLength>&) noexcept;
        void (*unitResponse) (const DifferenceForm&, unsigned, double*, State&) noexcept;
    };

    template <unsigned sections>
    constexpr Responses responsesWith { impulseStatesOf<sections>, unitResponse<sections> };

    Responses responsesFor (unsigned sections) noexcept
    {
        static_assert (BiquadCascade::maxSections == 3);
        switch (sections)
        {
            case 0: return responsesWith<0>;
            case 1: return responsesWith<1>;
            case 2: return responsesWith<2>;
            default: return responsesWith<3>;
        }
    }
} // namespace

void Design::setImpulseStates() noexcept
{
    responsesFor (filter.count).impulseStates (filter, impulseStates);
}

void Design::setResponsesAndSteps() noexcept
{
    const auto response = responsesFor (filter.count).unitResponse;
    for (unsigned d = 0; d < dimensions; ++d)
        response (filter, d, zeroInputOutput[d].data(), segmentStep.columns[d]);

    for (unsigned d = dimensions; d < maxDimensions; ++d)
    {
        zeroInputOutput[d].fill (0.0);
        segmentStep.columns[d] = {};
    }

    segmentPowers[0] = {};
    for (unsigned d = 0; d < maxDimensions; ++d)
        segmentPowers[0].columns[d].v[d] = 1.0;

    for (unsigned j = 1; j < segmentsPerGroup; ++j)
        for (unsigned d = 0; d < maxDimensions; ++d)
            multiply (segmentStep, segmentPowers[j - 1].columns[d], segmentPowers[j].columns[d]);

    for (unsigned d = 0; d < maxDimensions; ++d)
        multiply (segmentStep, segmentPowers[segmentsPerGroup - 1].columns[d], groupStep.columns[d]);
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
// The loops that carry the weight at a block's completion, written once on a
// state-sized pack of eight doubles made of the instruction set's own vectors
// (four of two, two of four, or one of eight), so that every operation maps
// onto single instructions: a 64-byte generic vector is split by the compiler
// through memory on the narrower sets, which is many times slower. Each lane
// sees the same operations in the same order on every set.
// The helpers are always inlined into the per-set functions, so the
// vector-passing convention never crosses a call.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace
{
    // A vector of `width` doubles, and the same with its lanes in reverse order.
    template <unsigned width> struct NativeVector;

    template <> struct NativeVector<2>
    {
        typedef double Type __attribute__ ((vector_size (16), may_alias));
        typedef double Unaligned __attribute__ ((vector_size (16), aligned (8), may_alias));
        typedef long long Mask __attribute__ ((vector_size (16)));
        [[gnu::always_inline]] static Type reversed (Type v) noexcept { return __builtin_shuffle (v, Mask { 1, 0 }); }
    };

    template <> struct NativeVector<4>
    {
        typedef double Type __attribute__ ((vector_size (32), may_alias));
        typedef double Unaligned __attribute__ ((vector_size (32), aligned (8), may_alias));
        typedef long long Mask __attribute__ ((vector_size (32)));
        [[gnu::always_inline]] static Type reversed (Type v) noexcept { return __builtin_shuffle (v, Mask { 3, 2, 1, 0 }); }
    };

    template <> struct NativeVector<8>
    {
        typedef double Type __attribute__ ((vector_size (64), may_alias));
        typedef double Unaligned __attribute__ ((vector_size (64), aligned (8), may_alias));
        typedef long long Mask __attribute__ ((vector_size (64)));
        [[gnu::always_inline]] static Type reversed (Type v) noexcept
        {
            return __builtin_shuffle (v, Mask { 7, 6, 5, 4, 3, 2, 1, 0 });
        }
    };

    // Eight doubles as 8 / width vectors of `width` lanes.
    template <unsigned width>
    struct Pack
    {
        using Native = typename NativeVector<width>::Type;
        static constexpr unsigned parts = maxDimensions / width;
        Native part[parts];

        using Unaligned = typename NativeVector<width>::Unaligned;

        [[gnu::always_inline]] static Pack load (const double* p) noexcept
        {
            Pack v;
            #pragma GCC unroll 8
            for (unsigned k = 0; k < parts; ++k)
                v.part[k] = *reinterpret_cast<const Unaligned*> (p + k * width);
            return v;
        }

        [[gnu::always_inline]] void store (double* p) const noexcept
        {
            #pragma GCC unroll 8
            for (unsigned k = 0; k < parts; ++k)
                *reinterpret_cast<Unaligned*> (p + k * width) = part[k];
        }

        [[gnu::always_inline]] static Pack zero() noexcept
        {
            Pack v;
            #pragma GCC unroll 8
            for (auto& x : v.part)
                x = Native {};
            return v;
        }

        [[gnu::always_inline]] double lane (unsigned i) const noexcept { return part[i / width][i % width]; }

        [[gnu::always_inline]] Pack& operator+= (const Pack& other) noexcept
        {
            #pragma GCC unroll 8
            for (unsigned k = 0; k < parts; ++k)
                part[k] += other.part[k];
            return *this;
        }

        [[gnu::always_inline]] Pack operator+ (const Pack& other) const noexcept
        {
            Pack v = *this;
            v += other;
            return v;
        }

        [[gnu::always_inline]] Pack operator-() const noexcept
        {
            Pack v;
            #pragma GCC unroll 8
            for (unsigned k = 0; k < parts; ++k)
                v.part[k] = -part[k];
            return v;
        }

        [[gnu::always_inline]] Pack operator* (double x) const noexcept
        {
            Pack v;
            #pragma GCC unroll 8
            for (unsigned k = 0; k < parts; ++k)
                v.part[k] = part[k] * x;
            return v;
        }

        // this += a · x, lane by lane (one multiply-add where the set has it).
        [[gnu::always_inline]] void addProduct (const Pack& a, double x) noexcept
        {
            #pragma GCC unroll 8
            for (unsigned k = 0; k < parts; ++k)
                part[k] += a.part[k] * x;
        }

        [[gnu::always_inline]] static Pack lower (const Pack& a, const Pack& b) noexcept
        {
            Pack v;
            #pragma GCC unroll 8
            for (unsigned k = 0; k < parts; ++k)
                v.part[k] = a.part[k] < b.part[k] ? a.part[k] : b.part[k];
            return v;
        }

        [[gnu::always_inline]] static Pack higher (const Pack& a, const Pack& b) noexcept
        {
            Pack v;
            #pragma GCC unroll 8
            for (unsigned k = 0; k < parts; ++k)
                v.part[k] = a.part[k] > b.part[k] ? a.part[k] : b.part[k];
            return v;
        }

        [[gnu::always_inline]] double largestLane() const noexcept
        {
            Native m = part[0];
            #pragma GCC unroll 8
            for (unsigned k = 1; k < parts; ++k)
                m = m > part[k] ? m : part[k];
            double x = m[0];
            #pragma GCC unroll 8
            for (unsigned i = 1; i < width; ++i)
                x = m[i] > x ? m[i] : x;
            return x;
        }

        [[gnu::always_inline]] double smallestLane() const noexcept
        {
            Native m = part[0];
            #pragma GCC unroll 8
            for (unsigned k = 1; k < parts; ++k)
                m = m < part[k] ? m : part[k];
            double x = m[0];
            #pragma GCC unroll 8
            for (unsigned i = 1; i < width; ++i)
                x = m[i] < x ? m[i] : x;
            return x;
        }

        // The eight values stored in reverse order from p on.
        [[gnu::always_inline]] void storeReversed (double* p) const noexcept
        {
            #pragma GCC unroll 8
            for (unsigned k = 0; k < parts; ++k)
                *reinterpret_cast<Unaligned*> (p + k * width) = NativeVector<width>::reversed (part[parts - 1 - k]);
        }
    };

    template <unsigned width>
    [[gnu::always_inline]] inline Pack<width> times (const Matrix& m, const Pack<width>& s) noexcept
    {
        using P = Pack<width>;
        // Two partial sums halve the chain of dependent multiply-adds.
        P even = P::load (m.columns[0].v.data()) * s.lane (0);
        P odd = P::load (m.columns[1].v.data()) * s.lane (1);
        #pragma GCC unroll 8
        for (unsigned d = 2; d < maxDimensions; d += 2)
        {
            even.addProduct (P::load (m.columns[d].v.data()), s.lane (d));
            odd.addProduct (P::load (m.columns[d + 1].v.data()), s.lane (d + 1));
        }
        return even + odd;
    }

    template <unsigned width>
    [[gnu::always_inline]] inline void carryBackKernel (const Matrix& m, const State& start, const State* ends,
                                                         unsigned count, State* out) noexcept
    {
        using P = Pack<width>;
        if (count == 0)
            return;

        P state = P::load (start.v.data());
        state.store (out[count - 1].v.data());

        for (unsigned i = count - 1; i-- > 0;)
        {
            state = times (m, state) + P::load (ends[i + 1].v.data());
            state.store (out[i].v.data());
        }
    }

    template <unsigned width>
    [[gnu::always_inline]] inline void endStatesKernel (const Design& design, const double* block, unsigned length,
                                                         unsigned first, unsigned end, State* ends) noexcept
    {
        using P = Pack<width>;
        const double* z = design.impulseStates[0].v.data();

        for (unsigned q = first; q < end; ++q)
        {
            const double* x = block + q * segmentLength;
            const unsigned n = std::min (segmentLength, length - q * segmentLength);

            // Four partial sums keep the multiply-adds independent of each other.
            P sums[4] = { P::zero(), P::zero(), P::zero(), P::zero() };
            unsigned j = 0;
            for (; j + 4 <= n; j += 4)
                #pragma GCC unroll 8
                for (unsigned k = 0; k < 4; ++k)
                    sums[k].addProduct (P::load (z + (j + k) * maxDimensions), x[j + k]);
            for (; j < n; ++j)
                sums[0].addProduct (P::load (z + j * maxDimensions), x[j]);

            ((sums[0] + sums[1]) + (sums[2] + sums[3])).store (ends[q].v.data());
        }
    }

    template <unsigned width>
    [[gnu::always_inline]] inline unsigned scanTailKernel (const Design& design, const State& start, double lastOutput,
                                                           unsigned length, double silence, double* reversed) noexcept
    {
        using P = Pack<width>;
        constexpr unsigned vectors = segmentLength / maxDimensions;
        const auto& g = design.zeroInputOutput;

        bool positive = lastOutput > 0.0;

        // The largest magnitude of the running half-wave, kept per lane while
        // pieces of one sign go by and gathered only at a change of sign.
        double largest = std::abs (lastOutput);
        P largestLanes = P::zero();

        // The state at each piece's start: from the group's start with one
        // matrix per piece, and across whole groups with one matrix, so that
        // the steps do not wait for each other and rounding does not pile up.
        P groupState = P::load (start.v.data());

        for (unsigned c0 = 0; c0 < length; c0 += segmentLength)
        {
            const unsigned piece = (c0 / segmentLength) % segmentsPerGroup;
            if (piece == 0 && c0 > 0)
                groupState = times (design.groupStep, groupState);

            const P state = times (design.segmentPowers[piece], groupState);

            // The piece's values, 8 per pack.
            P y[vectors];
            #pragma GCC unroll 8
            for (unsigned v = 0; v < vectors; ++v)
            {
                P even = P::load (g[0].data() + 8 * v) * state.lane (0);
                P odd = P::load (g[1].data() + 8 * v) * state.lane (1);
                #pragma GCC unroll 8
                for (unsigned d = 2; d < maxDimensions; d += 2)
                {
                    even.addProduct (P::load (g[d].data() + 8 * v), state.lane (d));
                    odd.addProduct (P::load (g[d + 1].data() + 8 * v), state.lane (d + 1));
                }
                y[v] = even + odd;
            }

            const unsigned n = std::min (segmentLength, length - c0);

            // Most pieces keep one sign throughout: then only their largest
            // magnitude matters, and they are stored backwards whole.
            if (n == segmentLength)
            {
                P low = y[0], high = y[0];
                #pragma GCC unroll 8
                for (unsigned v = 1; v < vectors; ++v)
                {
                    low = P::lower (low, y[v]);
                    high = P::higher (high, y[v]);
                }

                const bool oneSign = positive ? low.smallestLane() > 0.0 : high.largestLane() <= 0.0;

                if (oneSign)
                {
                    largestLanes = P::higher (largestLanes, P::higher (high, -low));
                    double* const end = reversed - c0 - (segmentLength - 1);
                    #pragma GCC unroll 8
                    for (unsigned v = 0; v < vectors; ++v)
                        y[vectors - 1 - v].storeReversed (end + 8 * v);

                    continue;
                }
            }

            largest = std::max (largest, largestLanes.largestLane());
            largestLanes = P::zero();

            double values[segmentLength];
            #pragma GCC unroll 8
            for (unsigned v = 0; v < vectors; ++v)
                y[v].store (values + 8 * v);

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

    template <unsigned width>
    [[gnu::always_inline]] inline void groupEndsKernel (const Design& design, const State* segmentEnds, unsigned segments,
                                                         unsigned firstGroup, unsigned endGroup, State* groupEnds) noexcept
    {
        using P = Pack<width>;
        for (unsigned g = firstGroup; g < endGroup; ++g)
        {
            const unsigned first = g * segmentsPerGroup;
            const unsigned count = std::min (first + segmentsPerGroup, segments) - first;

            // Piece j's end state crosses the j pieces before it: independent
            // products, summed in two halves.
            P even = P::load (segmentEnds[first].v.data());
            P odd = P::zero();
            for (unsigned j = 1; j < count; ++j)
            {
                const P carried = times (design.segmentPowers[j], P::load (segmentEnds[first + j].v.data()));
                if (j % 2 == 0)
                    even += carried;
                else
                    odd += carried;
            }
            (even + odd).store (groupEnds[g].v.data());
        }
    }

    // The kernels for each instruction set, `width` doubles per vector.
    void endStatesSse2 (const Design& d, const double* b, unsigned l, unsigned f, unsigned e, State* o) noexcept
    {
        endStatesKernel<2> (d, b, l, f, e, o);
    }

    unsigned scanTailSse2 (const Design& d, const State& s, double o, unsigned l, double q, double* r) noexcept
    {
        return scanTailKernel<2> (d, s, o, l, q, r);
    }

    void carryBackSse2 (const Matrix& m, const State& s, const State* e, unsigned c, State* o) noexcept
    {
        carryBackKernel<2> (m, s, e, c, o);
    }

    void groupEndsSse2 (const Design& d, const State* s, unsigned n, unsigned f, unsigned e, State* o) noexcept
    {
        groupEndsKernel<2> (d, s, n, f, e, o);
    }

   #if defined(__x86_64__) || defined(__i386__)
    [[gnu::target ("avx2,fma")]] void endStatesAvx2 (const Design& d, const double* b, unsigned l, unsigned f, unsigned e, State* o) noexcept
    {
        endStatesKernel<4> (d, b, l, f, e, o);
    }

    [[gnu::target ("avx2,fma")]] unsigned scanTailAvx2 (const Design& d, const State& s, double o, unsigned l, double q, double* r) noexcept
    {
        return scanTailKernel<4> (d, s, o, l, q, r);
    }

    [[gnu::target ("avx2,fma")]] void carryBackAvx2 (const Matrix& m, const State& s, const State* e, unsigned c, State* o) noexcept
    {
        carryBackKernel<4> (m, s, e, c, o);
    }

    [[gnu::target ("avx2,fma")]] void groupEndsAvx2 (const Design& d, const State* s, unsigned n, unsigned f, unsigned e, State* o) noexcept
    {
        groupEndsKernel<4> (d, s, n, f, e, o);
    }

    [[gnu::target ("avx512f")]] void endStatesAvx512 (const Design& d, const double* b, unsigned l, unsigned f, unsigned e, State* o) noexcept
    {
        endStatesKernel<8> (d, b, l, f, e, o);
    }

    [[gnu::target ("avx512f")]] unsigned scanTailAvx512 (const Design& d, const State& s, double o, unsigned l, double q, double* r) noexcept
    {
        return scanTailKernel<8> (d, s, o, l, q, r);
    }

    [[gnu::target ("avx512f")]] void carryBackAvx512 (const Matrix& m, const State& s, const State* e, unsigned c, State* o) noexcept
    {
        carryBackKernel<8> (m, s, e, c, o);
    }

    [[gnu::target ("avx512f")]] void groupEndsAvx512 (const Design& d, const State* s, unsigned n, unsigned f, unsigned e, State* o) noexcept
    {
        groupEndsKernel<8> (d, s, n, f, e, o);
    }
   #endif

    struct Kernels
    {
        void (*endStates) (const Design&, const double*, unsigned, unsigned, unsigned, State*) noexcept;
        unsigned (*scanTail) (const Design&, const State&, double, unsigned, double, double*) noexcept;
        void (*carryBack) (const Matrix&, const State&, const State*, unsigned, State*) noexcept;
        void (*groupEnds) (const Design&, const State*, unsigned, unsigned, unsigned, State*) noexcept;
    };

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

// The products in plain order (d = 0, 1, … added to zero), on two-lane
// vectors: the numbers of a scalar loop, on every processor.
void multiply (const Matrix& m, const State& s, State& out) noexcept
{
    using P = Pack<2>;
    P sum = P::zero();
    for (unsigned d = 0; d < maxDimensions; ++d)
        sum.addProduct (P::load (m.columns[d].v.data()), s.v[d]);
    sum.store (out.v.data());
}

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
