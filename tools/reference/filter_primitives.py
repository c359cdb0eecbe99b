#!/usr/bin/python3
"""Reference values of tests/dsp/filters/FilterPrimitivesTest.cpp.

Run: /usr/bin/python3 tools/reference/filter_primitives.py
"""

import numpy as np
from scipy import signal


def main():
    # FilterDesigns.LowPassMatchesButterworthAndSettlesAtOne: a second-order
    # Butterworth low-pass at a quarter of the rate.
    b, a = signal.butter(2, 0.5)
    print("butter(2, 0.5): b =", np.array2string(b, precision=8), " a =", np.array2string(a, precision=8))

    # FilterDesigns.MovingAverageLowPassHasTheMovingAveragesCutOff: the cut-off
    # of a 441-sample moving average at 44.1 kHz, and the first-order
    # Butterworth low-pass there reads -3.0103 dB at its own cut-off.
    length, rate = 441, 44100.0
    cut_off = 0.442947 / np.sqrt(length ** 2 - 1) * rate
    nu = cut_off / rate
    b, a = signal.butter(1, 2 * nu)
    _, h = signal.freqz(b, a, worN=[cut_off], fs=rate)
    print(f"moving-average cut-off: {cut_off:.4f} Hz; first-order Butterworth there: {20 * np.log10(abs(h[0])):.4f} dB")

    # BiquadCascade.FourthOrderButterworthMatchesScipyImpulseResponse.
    sos = signal.butter(4, 100, "highpass", fs=48000, output="sos")
    impulse = np.zeros(8)
    impulse[0] = 1.0
    print("fourth-order Butterworth high-pass at 100 Hz, 48 kHz, impulse response:")
    print("  ", ", ".join(f"{v:.12g}" for v in signal.sosfilt(sos, impulse)))


if __name__ == "__main__":
    main()
