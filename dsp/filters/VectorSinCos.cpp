/*
 * Computes sine and cosine over arrays in vector groups of 2, 4 or 8 lanes, with the kernel chosen
 * once through an InstructionSetChoice table. Each group reduces its angles by multiples of π/2,
 * evaluates the two polynomials on the remainder, then swaps and negates the results by quadrant.
 * Groups that hold an angle beyond largestAngle, and tail angles beyond it, use the library's
 * sincos instead. compute reads the active table on every call, and useInstructionSet rebuilds it.
 */
#include "dsp/filters/VectorSinCos.h"

#include <juce_core/juce_core.h>

#include <cmath>

// The vector helpers are always inlined into the per-set functions, so the
// vector-passing convention never crosses a call.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace VectorSinCos
{
namespace
{
    // π/2 in four parts: the first three have 24 significant bits, so their
    // products with a quadrant number below 2^29 are exact.
    constexpr double halfPi1 = 0x1.921fb4p+0;
    constexpr double halfPi2 = 0x1.4442dp-24;
    constexpr double halfPi3 = 0x1.846988p-48;
    constexpr double halfPi4 = 0x1.8cc51701b839ap-72;
    constexpr double twoOverPi = 0.6366197723675814;

    // Beyond this the quadrant number could leave the exact range.
    constexpr double largestAngle = 0x1p+28;

    // Adding 1.5·2^52 rounds to the nearest integer, which then sits in the
    // low bits of the sum.
    constexpr double roundingShift = 0x1.8p+52;

    template <int lanes>
    struct Vectors
    {
        // Each vector is lanes × 8 bytes: 16 bytes for 2 lanes, 64 for 8.
        typedef double Real __attribute__ ((vector_size (8 * lanes)));
        typedef long long Integer __attribute__ ((vector_size (8 * lanes)));
    };

    template <typename Real>
    [[gnu::always_inline]] inline Real polynomial (Real z, const double (&c)[6]) noexcept
    {
        // Horner's rule over the six coefficients, highest power first.
        Real sum = z * c[0] + c[1];
        for (int i = 2; i < 6; ++i)
            sum = sum * z + c[i];
        return sum;
    }

    template <int lanes>
    [[gnu::always_inline]] inline void sinCos (typename Vectors<lanes>::Real x, typename Vectors<lanes>::Real& sine,
                                                typename Vectors<lanes>::Real& cosine) noexcept
    {
        using Real = typename Vectors<lanes>::Real;
        using Integer = typename Vectors<lanes>::Integer;

        // Minimax coefficients on |r| ≤ π/4 (Cephes).
        static constexpr double sinePolynomial[6] = { 1.58962301576546568060e-10, -2.50507477628578072866e-8,
                                                      2.75573136213857245213e-6, -1.98412698295895385996e-4,
                                                      8.33333333332211858878e-3, -1.66666666666666307295e-1 };
        static constexpr double cosinePolynomial[6] = { -1.13585365213876817300e-11, 2.08757008419747316778e-9,
                                                        -2.75573141792967388112e-7, 2.48015872888517045348e-5,
                                                        -1.38888888888730564116e-3, 4.16666666666665929218e-2 };

        // Example x = 2: x·2/π ≈ 1.27, so quadrant is 1 and the low bits of q hold 1. For negative
        // quadrants those bits hold the value in two's complement, so q & 3 is still the quadrant
        // mod 4.
        const Real shifted = x * twoOverPi + roundingShift;
        const Real quadrant = shifted - roundingShift;
        Integer q;
        __builtin_memcpy (&q, &shifted, sizeof (q));

        // Subtracting the parts one at a time keeps r accurate where x lies close to a multiple of
        // π/2.
        const Real r = (((x - quadrant * halfPi1) - quadrant * halfPi2) - quadrant * halfPi3) - quadrant * halfPi4;
        const Real z = r * r;
        const Real s = r + r * (z * polynomial (z, sinePolynomial));
        const Real c = (1.0 - z * 0.5) + z * z * polynomial (z, cosinePolynomial);

        // Vector comparisons give −1 or 0 per lane, and ?: then chooses lane by lane. Continuing x
        // = 2: r ≈ 0.429 and q is odd, so the polynomials swap, giving sin 2 = cos r ≈ 0.909.
        // Because (q + 1) & 2 is set, cos 2 = −sin r ≈ −0.416.
        const Integer swap = (q & 1) != 0;
        const Integer sineNegative = (q & 2) != 0;
        const Integer cosineNegative = ((q + 1) & 2) != 0;
        const Real sv = swap ? c : s;
        const Real cv = swap ? s : c;
        sine = sineNegative ? -sv : sv;
        cosine = cosineNegative ? -cv : cv;
    }

    template <int lanes>
    [[gnu::always_inline]] inline void computeKernel (const double* angles, double* sines, double* cosines, unsigned n) noexcept
    {
        using Real = typename Vectors<lanes>::Real;
        unsigned i = 0;

        for (; i + lanes <= n; i += lanes)
        {
            Real x, s, c;
            __builtin_memcpy (&x, angles + i, sizeof (x));

            // A single out-of-range lane sends the whole group to the library.
            bool inRange = true;
            for (int k = 0; k < lanes; ++k)
                inRange = inRange && std::abs (x[k]) <= largestAngle;

            if (! inRange)
            {
                for (int k = 0; k < lanes; ++k)
                    ::sincos (angles[i + (unsigned) k], sines + i + k, cosines + i + k);
                continue;
            }

            sinCos<lanes> (x, s, c);
            __builtin_memcpy (sines + i, &s, sizeof (s));
            __builtin_memcpy (cosines + i, &c, sizeof (c));
        }

        // The tail of fewer than lanes angles goes through the two-lane kernel one angle at a
        // time, with 0 in the unused lane.
        for (; i < n; ++i)
        {
            if (! (std::abs (angles[i]) <= largestAngle))
            {
                ::sincos (angles[i], sines + i, cosines + i);
                continue;
            }

            typename Vectors<2>::Real x { angles[i], 0.0 }, s, c;
            sinCos<2> (x, s, c);
            sines[i] = s[0];
            cosines[i] = c[0];
        }
    }

    using Compute = void (*) (const double*, double*, double*, unsigned) noexcept;

    void computeSse2 (const double* a, double* s, double* c, unsigned n) noexcept { computeKernel<2> (a, s, c, n); }

   #if defined(__x86_64__) || defined(__i386__)
    // The target attribute lets only these functions use the wider instructions. choiceFor hands
    // them out only for a set that availableInstructionSet has confirmed.
    [[gnu::target ("avx2,fma")]] void computeAvx2 (const double* a, double* s, double* c, unsigned n) noexcept
    {
        computeKernel<4> (a, s, c, n);
    }

    [[gnu::target ("avx512f")]] void computeAvx512 (const double* a, double* s, double* c, unsigned n) noexcept
    {
        computeKernel<8> (a, s, c, n);
    }
   #endif

    struct Choice
    {
        Compute compute;
    };

    Choice choiceFor (InstructionSet set) noexcept
    {
       #if defined(__x86_64__) || defined(__i386__)
        if (set == InstructionSet::avx512)
            return { computeAvx512 };

        if (set == InstructionSet::avx2)
            return { computeAvx2 };
       #endif
        return { computeSse2 };
    }

    // The table stays empty until the first compute or useInstructionSet call fills it.
    InstructionSetChoice<Choice> choice (choiceFor);
} // namespace

InstructionSet useInstructionSet (InstructionSet set) noexcept
{
    return choice.use (set);
}

void compute (const double* angles, double* sines, double* cosines, unsigned n) noexcept
{
    choice.get().compute (angles, sines, cosines, n);
}
} // namespace VectorSinCos
