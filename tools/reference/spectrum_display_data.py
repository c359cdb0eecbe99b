#!/usr/bin/python3
"""Reference values of tests/editor/analyser/SpectrumDisplayDataTest.cpp.

Run: /usr/bin/python3 tools/reference/spectrum_display_data.py
"""

import math

import numpy as np


def frequency_table(minimum, maximum, bin_width):
    """Bin frequencies while they are farther apart than the logarithmic
    steps, then logarithmic points up to the maximum (1024 steps over the
    whole range)."""
    e = math.log(minimum)
    r = math.log(maximum) - e
    g = r / 1024
    table = []
    if bin_width != 0:
        k = 1
        while True:
            f = k * bin_width
            if (k + 1) * bin_width > maximum or math.log((k + 1) / k) <= g:
                break
            if f >= minimum:
                table.append(f)
            k += 1
    h = 0 if not table else math.ceil((math.log(table[-1]) - e) / g)
    table += [math.exp(e + j * r / 1023) for j in range(h, 1024)]
    return table


def tilt_decibels(hz):
    """|D / N| of the RIAA-shaped tilt (3180, 318 and 75 us), 0 dB at 1 kHz."""
    def ratio(f):
        s = 2j * math.pi * f
        n = s * (1 + s * 318e-6)
        d = 1 + s * (3180e-6 + 75e-6) + s * s * (3180e-6 * 75e-6)
        return abs(d / n)
    return 20 * math.log10(ratio(hz) / ratio(1000.0))


def time_smoothing(tick_rate, time_constant):
    """A first-order low-pass at 1 / (2 pi timeConstant) Hz by the bilinear
    transform, run once per display tick: b0 = b1, c2."""
    t = 1 / (2 * math.pi * time_constant) / tick_rate
    k = 1 / math.tan(math.pi * t)
    return 1 / (1 + k), -(1 - k) / (1 + k)


def main():
    f = frequency_table(6.0, 2000.0, 2.0)
    print(f"6 to 2000 Hz, 2 Hz bins: {len(f)} points; f[0] {f[0]}, f[1] {f[1]}, f[172] {f[172]},"
          f" f[173] {f[173]:.6f}, f[479] {f[479]:.9f}")

    print("tilt:", ", ".join(f"{hz:g} Hz {tilt_decibels(hz):.6f} dB"
                             for hz in (6.0, 20.0, 50.0, 100.0, 500.0, 1000.0, 2000.0)))

    for fps in (25.0, 100.0):
        b0, c2 = time_smoothing(fps, 0.05)
        print(f"time smoothing at {fps:g} frames per second, 0.05 s: b0 = b1 = {b0!r}, c2 = {c2!r}")


if __name__ == "__main__":
    main()
