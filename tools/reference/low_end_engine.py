#!/usr/bin/python3
"""Reference values of tests/dsp/engine/LowEndEngineTest.cpp and of the side
attenuation checked through the hosts in tests/host/ProductHostTest.cpp.

Run: /usr/bin/python3 tools/reference/low_end_engine.py
"""

import numpy as np
from scipy import signal


def decibels(x):
    return 20 * np.log10(abs(x))


def magnitude(b, a, hz, fs):
    return abs(signal.freqz(b, a, worN=[hz], fs=fs)[1][0])


def prewarped_bilinear(num, den, fc, fs):
    """A prototype at angular frequency 1, moved to fc Hz by the bilinear
    transform with the frequency warped at fc."""
    wc = 2 * fs * np.tan(np.pi * fc / fs)
    num = [c / wc ** (len(num) - 1 - i) for i, c in enumerate(num)]
    den = [c / wc ** (len(den) - 1 - i) for i, c in enumerate(den)]
    return signal.bilinear(num, den, fs)


def side_attenuation_and_mix():
    # SideAttenuationAndMixFigures (and the host-level check): minimum phase,
    # slope 100 % (a fourth-order Butterworth high-pass), f0 100 Hz, 48 kHz.
    fs, f0 = 48000.0, 100.0
    b, a = signal.butter(4, f0, "high", fs=fs)
    print("mix 100 %:", ", ".join(f"{hz} Hz {decibels(magnitude(b, a, hz, fs)):.4f} dB"
                                  for hz in (25.0, 50.0, 100.0, 200.0)))

    # Mix 10 % leaves g = -8 dB of the side below the crossover: (1 - g) H + g A,
    # A the bilinear transform (warped at f0) of the phase-matching all-pass
    # (s^2 - 1.20675 s + 1) / (s^2 + 1.20675 s + 1).
    g = 10 ** (-8 / 20)
    results = []
    for hz in (100.0, 12.5):
        h = signal.freqz(b, a, worN=[hz], fs=fs)[1][0]
        s = 1j * np.tan(np.pi * hz / fs) / np.tan(np.pi * f0 / fs)
        allpass = (s * s - 1.20675 * s + 1) / (s * s + 1.20675 * s + 1)
        results.append(f"{hz} Hz {decibels((1 - g) * h + g * allpass):.4f} dB")
    print("mix 10 %:", ", ".join(results))


def reflect_impulse_response():
    # ReflectImpulseResponseMatchesReference: 44.1 kHz, f0 100 Hz; the side
    # band-limited by a low-pass at f0 and a high-pass at 30 Hz (Q 0.5 each),
    # copied into the mid at -15 dB, negative at 662 and positive at 1323 samples.
    fs = 44100.0
    low_pass = prewarped_bilinear([0, 0, 1], [1, 2, 1], 100.0, fs)
    high_pass = prewarped_bilinear([1, 0, 0], [1, 2, 1], 30.0, fs)
    impulse = np.zeros(8000)
    impulse[0] = 1.0
    r = signal.lfilter(*high_pass, signal.lfilter(*low_pass, impulse))
    g = 10 ** (-15 / 20)

    def mid(k):
        later = r[k - 1323] if k >= 1323 else 0.0
        earlier = r[k - 662] if k >= 662 else 0.0
        return g * (later - earlier)

    print("reflect, mid after an impulse on the side:")
    for k in (661, 662, 663, 700, 1000, 1322, 1323, 1324, 1500, 2000, 3000, 5000):
        print(f"  {k}: {mid(k)!r}")


def harmonics():
    # HarmonicsAppearAtTwiceAndThriceTheFrequency: f0 300 Hz, 44.1 kHz, a side
    # sine of 2e-4 at 50 Hz; x = A |H(50)|, the even part 64 x^2 |H(100)| in the
    # side, the odd part 256^2 x^3 / 24 |H(150)| in the mid,
    # H = scipy.signal.butter(2, 300, fs=44100).
    fs = 44100.0
    b, a = signal.butter(2, 300, fs=fs)
    x = 2e-4 * magnitude(b, a, 50.0, fs)
    print(f"even harmonic at 100 Hz: {64 * x ** 2 * magnitude(b, a, 100.0, fs)!r}")
    print(f"odd harmonic at 150 Hz: {256 ** 2 * x ** 3 / 24 * magnitude(b, a, 150.0, fs)!r}")


def main():
    side_attenuation_and_mix()
    reflect_impulse_response()
    harmonics()


if __name__ == "__main__":
    main()
