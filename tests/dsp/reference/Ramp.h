#pragma once

#include <cstdint>

namespace reference
{
// A linear cross-fade driven sample by sample. The weight of the processed
// signal is (counter - start) / (length - start) once the counter has passed
// `start`, so a ramp can hold the dry signal for `start` samples before it
// begins to fade (the bypass fade waits for the latency this way). After each
// sample the counter steps towards 0 while `off` is set and towards `length`
// otherwise, and stays at the end it reaches.
class Ramp
{
public:
    Ramp() = default;

    // Sets start and length and puts the counter at the end that `off` points
    // to, so a prepared ramp rests.
    void setLengths (std::uint32_t newStart, std::uint32_t newLength) noexcept;

    // Puts the counter at the end that `off` points to.
    void moveToEnd() noexcept;

    void setOff (bool shouldBeOff) noexcept   { off = shouldBeOff; }
    bool isOff() const noexcept               { return off; }

    bool isRestingOn() const noexcept         { return ! off && counter == length; }
    bool isRestingOff() const noexcept        { return off && counter == 0; }

    std::uint32_t getStart() const noexcept   { return start; }
    std::uint32_t getLength() const noexcept  { return length; }
    std::uint32_t getCounter() const noexcept { return counter; }

    // Weight of the processed signal at the current sample.
    double getWeight() const noexcept;

    // Moves the counter one step.
    void advance() noexcept;

    // wet[i] = dry[i] + w * (wet[i] - dry[i]) for one channel, advancing the
    // ramp per sample. Written as a difference so that equal dry and wet
    // signals come out bit for bit unchanged during a fade.
    void crossFade (const double* dry, double* wet, unsigned numSamples) noexcept;

    // The same for a pair of channels that share one ramp.
    void crossFade (const double* dryA, const double* dryB,
                    double* wetA, double* wetB, unsigned numSamples) noexcept;

    // Fades a signal against silence: x[i] *= w.
    void fadeFromSilence (double* x, unsigned numSamples) noexcept;

private:
    std::uint32_t length = 1600;
    std::uint32_t start = 0;
    std::uint32_t counter = 0;
    bool off = true;
};
} // namespace reference
