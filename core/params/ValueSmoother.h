#pragma once

// A linear value ramp, one per parameter, kept by the parameter controller.
// The processor retimes it when the sample rate changes and resets it when
// audio stops; the ramp length is ceil(rate * ramp time) samples.
class ValueSmoother
{
public:
    ValueSmoother();

    void setSampleRate (double rate);
    void setRampTime (double seconds);

    // Ends a running ramp: the output jumps to the target.
    void reset();

    void setTarget (double newTarget);

    // One sample of the ramp; returns the new output.
    double next();

    double getSampleRate() const noexcept { return smootherRate; }
    double getRampTime() const noexcept { return rampTime; }
    int getRampLength() const noexcept { return rampLength; }
    double getRampStep() const noexcept { return rampStep; }
    double getOutput() const noexcept { return output; }
    double getTarget() const noexcept { return target; }
    bool isRamping() const noexcept { return ramping; }

private:
    void recomputeRamp();

    double rampTime = 0.1;
    double smootherRate = 44100.0;
    int rampLength = 1;
    double rampStep = 1.0;

    bool ramping = false;
    int counter = 0;
    double rampStart = 0.0;
    double position = 0.0;
    double increment = 0.0;

    double output = 0.0;
    double target = 0.0;
};
