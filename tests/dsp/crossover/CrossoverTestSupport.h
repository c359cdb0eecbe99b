#pragma once

#include "dsp/engine/AudioChunks.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

// Drives a crossover over whole signals in chunks of at most 32 samples, the
// way the engine does.
struct CrossoverSignals
{
    std::vector<double> side, mid, gain;
};

template <typename Crossover>
CrossoverSignals runCrossover (Crossover& crossover, CrossoverSignals in, unsigned chunkSize = maxChunkFrames)
{
    const size_t total = in.side.size();
    in.mid.resize (total, 0.0);
    in.gain.resize (total, 0.0);

    for (size_t start = 0; start < total; start += chunkSize)
    {
        MonoChunk s, m, g;
        s.count = m.count = g.count = (unsigned) std::min<size_t> (chunkSize, total - start);
        for (unsigned i = 0; i < s.count; ++i)
        {
            s[i] = in.side[start + i];
            m[i] = in.mid[start + i];
            g[i] = in.gain[start + i];
        }
        crossover.process (s, m, g);
        for (unsigned i = 0; i < s.count; ++i)
        {
            in.side[start + i] = s[i];
            in.mid[start + i] = m[i];
        }
    }
    return in;
}

// Every slope setting (index 0 … 100, order 0.5 … 4) at a low, a middle and a
// high crossover frequency, with the magnitude the side's high-pass should
// have at half the crossover frequency: a / (1 + a) in power, a = Ω^(2n), where
// Ω is the prototype frequency the digital f0 / 2 maps to (bilinear warping, ≈ 0.5).
struct SlopeCase
{
    int index;
    double hz, nu, order, halfFrequencyTargetDb;
};

inline std::vector<SlopeCase> everySlopeCase (double sampleRate)
{
    std::vector<SlopeCase> cases;
    for (double hz : { 40.0, 120.0, 500.0 })
    {
        const double nu = hz / sampleRate;
        const double omegaHalf = std::tan (std::numbers::pi * nu / 2.0) / std::tan (std::numbers::pi * nu);

        for (int index = 0; index <= 100; ++index)
        {
            const double n = index / 100.0 * 3.5 + 0.5;
            const double a = std::pow (omegaHalf, 2.0 * n);
            cases.push_back ({ index, hz, nu, n, 10.0 * std::log10 (a / (1.0 + a)) });
        }
    }
    return cases;
}

// Amplitude of the component at frequency f (cycles per sample) over the
// given range, by projection onto sine and cosine (the range holds whole cycles).
inline double toneAmplitude (const std::vector<double>& x, size_t begin, size_t end, double f)
{
    double re = 0.0, im = 0.0;
    for (size_t n = begin; n < end; ++n)
    {
        const double phase = 2.0 * std::numbers::pi * f * (double) n;
        re += x[n] * std::cos (phase);
        im += x[n] * std::sin (phase);
    }
    return 2.0 * std::hypot (re, im) / (double) (end - begin);
}

// Discrete-time Fourier transform of a finite response at f (cycles per sample).
inline std::complex<double> dtft (const std::vector<double>& x, double f)
{
    std::complex<double> sum;
    for (size_t n = 0; n < x.size(); ++n)
        sum += x[n] * std::polar (1.0, -2.0 * std::numbers::pi * f * (double) n);
    return sum;
}

inline std::vector<double> sine (size_t length, double f)
{
    std::vector<double> x (length);
    for (size_t n = 0; n < length; ++n)
        x[n] = std::sin (2.0 * std::numbers::pi * f * (double) n);
    return x;
}

// Deterministic noise in −1 … 1.
inline std::vector<double> noise (size_t length, unsigned seed = 1)
{
    std::vector<double> x (length);
    unsigned state = seed * 2654435761u + 1u;
    for (auto& v : x)
    {
        state = state * 1664525u + 1013904223u;
        v = (double) (state >> 8) / (double) (1u << 23) - 1.0;
    }
    return x;
}
