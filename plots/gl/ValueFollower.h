#pragma once

#include <cmath>

// Moves a value towards a target frame by frame. A step of dt seconds moves
// it by the fraction 2^(-dt * rate) of the remaining distance; with
// rate = -20 log2 (c) that fraction is c^(20 dt). In angle mode distances wrap
// around the circle. Used by one thread (the plot's GL thread).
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
            value += std::exp2 (-dt * rate) * d;
        else
            value = target;
    }

    [[nodiscard]] bool isMoving() const { return std::abs (distance()) > threshold; }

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
