#!/usr/bin/python3
"""Reference values of tests/dsp/analyser/RealFftTest.cpp and
tests/dsp/analyser/FasterFFTAnalyzerProcessorTest.cpp.

Run: /usr/bin/python3 tools/reference/analyser.py
"""

import numpy as np


def ordered_layout():
    # RealFft.OrderedLayoutMatchesNumpy: x[i] = ((37 i) mod 17 - 8) / 8, the
    # transform rearranged as [X0.re, X16.re, X1.re, X1.im, ..., X15.im].
    x = np.array([((37 * i) % 17 - 8) / 8 for i in range(32)])
    X = np.fft.rfft(x)
    layout = [X[0].real, X[16].real]
    for k in range(1, 16):
        layout += [X[k].real, X[k].imag]
    print("rfft, ordered layout:")
    print("  ", ", ".join(repr(float(v)) for v in layout))


def windowed_bin_powers():
    # AnalyserAtRate.SteadySineGivesTheWindowedBinPowers and
    # ConstantShowsAtZeroHertzScaledByTheWindow: the periodic Hann window of an
    # analysis with 2 Hz bins, spectra scaled by 1 / (rms(window) * N / 2).
    for fs in (8000.0, 24000.0, 48000.0, 192000.0):
        n = int(fs / 2)
        window = 0.5 - 0.5 * np.cos(2 * np.pi * np.arange(n) / n)
        rms = np.sqrt(np.mean(window ** 2))
        t = np.arange(n) / fs
        spectrum = np.fft.rfft(window * 0.5 * np.sin(2 * np.pi * 100 * t)) / (rms * n / 2)
        power = np.abs(spectrum) ** 2
        others = np.delete(power, [49, 50, 51])
        print(f"{fs:g} Hz, 0.5 at 100 Hz: bin {power[50]:.9f}, neighbours {power[49]:.10f} {power[51]:.10f},"
              f" elsewhere below {others.max():.1e}")
        print(f"{fs:g} Hz, a constant: rfft(window)[0] / (rms * N / 2) = 1 / rms(window) = "
              f"{np.fft.rfft(window)[0].real / (rms * n / 2):.15f}")


def main():
    ordered_layout()
    windowed_bin_powers()


if __name__ == "__main__":
    main()
