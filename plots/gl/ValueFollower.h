#pragma once

#include <cmath>

// Moves a value towards a target frame by frame. The speed is given as
// rate = -20 log2 (c): a frame of 1/60 s moves the value by c^(1/3) of the
// remaining distance. Frames of other lengths move it as far as the same time
// in 60 Hz frames would, so an animation takes the same time at any frame
// rate, and a frame of length 0 moves nothing. In angle mode distances wrap
// around the circle. Used by one thread (the plot's render thread).
class ValueFollower
{
public:
    [[nodiscard]] static double rateFor (double c) { return -20.0 * std::log2 (c); }

    double target = 0.0;
    double threshold = 0.00001;
    bool angleMode = false;
    double rate = rateFor (0.9);
    double value = 0.0;

    void step (double dt)
    {
        const double d = distance();

        if (std::abs (d) > threshold)
            value += fractionMoved (dt) * d;
        else
            value = target;
    }

    // The fraction of the distance a step of dt seconds covers: 2^(-rate / 60)
    // per 1/60 s.
    [[nodiscard]] double fractionMoved (double dt) const
    {
        const double perFrameAt60Hz = std::exp2 (-rate / 60.0);
        return dt <= 0.0 ? 0.0 : 1.0 - std::pow (1.0 - std::min (1.0, perFrameAt60Hz), 60.0 * dt);
    }

    void jumpToTarget() { value = target; }

    [[nodiscard]] bool isMoving() const { return std::abs (distance()) > threshold; }

    // Whether the value stands on its target: a step after the follower stops
    // moving puts it there.
    [[nodiscard]] bool hasArrived() const { return value == target; }

private:
    [[nodiscard]] double distance() const
    {
        if (! angleMode)
            return target - value;

        constexpr double pi = 3.14159265358979323846;
        double w = std::fmod (value - target + pi, 2.0 * pi) - pi;

        if (w < -pi)
            w += 2.0 * pi;

        return -w;
    }
};
