#include "dsp/analyser/RealFft.h"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>
#include <vector>

namespace
{
TEST (RealFft, OrderedLayoutMatchesNumpy)
{
    // x[i] = ((37 i) mod 17 - 8) / 8 for i = 0..31; reference from
    // numpy.fft.rfft(x), rearranged as [X0.re, X16.re, X1.re, X1.im, ..., X15.im]
    // (tools/reference/analyser.py).
    const std::vector<float> expected {
        -1.125f, 0.375f, -1.060600383754402f, -0.34159297874542505f, -2.7540064975730454f, 1.2437541880258522f,
        -1.2893579034349294f, -0.5468097121062725f, -4.755203820042827f, -0.9053300858899107f, -5.215845916607898f,
        -3.01737985821825f, 5.8040899231943825f, 4.867862762194824f, 0.5658042037972294f, 0.0037032744695798536f,
        0.375f, 1.75f, 0.5658042037972292f, -0.7683966431258186f, -2.048886103151555f, 2.173319113931818f,
        -5.215845916607898f, 2.1153625278156825f, 1.2552038200428273f, -0.1553300858899107f, -1.2893579034349294f,
        -0.803154622598351f, 0.4988026775302179f, 0.049210539762846284f, -1.060600383754402f, -3.5027801928668345f
    };

    std::vector<float> input (32), output (32, 99.0f);

    for (int i = 0; i < 32; ++i)
        input[(size_t) i] = (float) (((37 * i) % 17) - 8) / 8.0f;

    RealFft fft (32);
    fft.perform (input.data(), output.data());

    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR (output[i], expected[i], 1.0e-5) << "element " << i;

    // In place gives the same.
    fft.perform (input.data(), input.data());
    EXPECT_EQ (input, output);
}

TEST (RealFft, AnySizeWorksIncludingNonPowersOfTwo)
{
    // The analyser's secondary sizes at 8 kHz and 24 kHz, and the sizes at
    // 44.1 kHz and 192 kHz. A cosine on bin 5 must give N/2 there and
    // (almost) nothing elsewhere, unscaled.
    for (int size : { 2000, 6000, 11520, 96000 })
    {
        std::vector<float> x ((size_t) size), y ((size_t) size);

        for (int i = 0; i < size; ++i)
            x[(size_t) i] = (float) std::cos (2.0 * M_PI * 5.0 * i / size);

        RealFft fft (size);
        fft.perform (x.data(), y.data());

        EXPECT_NEAR (y[10], size / 2.0, size * 1.0e-6) << size;
        EXPECT_NEAR (y[11], 0.0, size * 1.0e-6) << size;
        EXPECT_NEAR (y[0], 0.0, size * 1.0e-6) << size;
        EXPECT_NEAR (y[1], 0.0, size * 1.0e-6) << size;
        EXPECT_NEAR (y[20], 0.0, size * 1.0e-6) << size;
    }
}

TEST (RealFft, PlansCanBeMadeFromSeveralThreadsAtOnce)
{
    // Every plan goes through one process-wide lock; without it FFTW's
    // planner corrupts its shared tables and crashes or plans wrongly.
    std::vector<std::thread> threads;

    for (int t = 0; t < 4; ++t)
        threads.emplace_back ([t]
        {
            for (int round = 0; round < 20; ++round)
            {
                RealFft fft (64 * (1 + (t + round) % 5));
                std::vector<float> x ((size_t) fft.getSize(), 1.0f), y ((size_t) fft.getSize());
                fft.perform (x.data(), y.data());
                EXPECT_FLOAT_EQ (y[0], (float) fft.getSize());
            }
        });

    for (auto& thread : threads)
        thread.join();
}
} // namespace
