#!/usr/bin/env python3
"""Sound through a host on a JACK server of the check's own, for the checks
by hand that run hosts on JACK's dummy driver (tools/qtractor/smoke.sh,
tools/muse/smoke.sh). numpy, and jack_rec of Debian's jackd2.

    jackaudio.py tones OUT.wav [RATE]   writes the test file (48 kHz unless given)

The test file is a stereo 32-bit float WAV of TONES_SECONDS: a 1 kHz mid
(0.3) and a 30 Hz side (0.5), so that the plug-in's every program, which
makes the low end mono, leaves the mid as it is and takes the side at
30 Hz down by far more than MIN_SIDE_CUT_DB. record() takes a host's
output ports with jack_rec while the host plays it (play_and_record()
starts and stops the host's transport around it), and heard() says what
the recording holds.
"""

import math
import subprocess
import sys
import threading
from pathlib import Path

import numpy as np

sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "audacity"))
from rate_check import amplitude, read_wav  # noqa: E402

TONES_SECONDS = 8
MID_HZ, MID_LEVEL = 1000.0, 0.3
SIDE_HZ, SIDE_LEVEL = 30.0, 0.5
MIN_SIDE_CUT_DB = 10.0
MID_TOLERANCE_DB = 3.0
SILENCE = 1e-4


def write_tones(path, rate=48000):
    t = np.arange(int(TONES_SECONDS * rate)) / rate
    mid = MID_LEVEL * np.sin(2 * np.pi * MID_HZ * t)
    side = SIDE_LEVEL * np.sin(2 * np.pi * SIDE_HZ * t)
    frames = np.empty(2 * len(t), "<f4")
    frames[0::2] = mid + side
    frames[1::2] = mid - side
    data = frames.tobytes()
    fmt = (3).to_bytes(2, "little") + (2).to_bytes(2, "little") + rate.to_bytes(4, "little") \
        + (rate * 8).to_bytes(4, "little") + (8).to_bytes(2, "little") + (32).to_bytes(2, "little")
    with open(path, "wb") as f:
        f.write(b"RIFF" + (4 + 8 + len(fmt) + 8 + len(data)).to_bytes(4, "little") + b"WAVE")
        f.write(b"fmt " + len(fmt).to_bytes(4, "little") + fmt)
        f.write(b"data" + len(data).to_bytes(4, "little") + data)


def record(ports, seconds, out, environment=None):
    """jack_rec of the ports for the seconds into out (a WAV file); True when it ended well.
    It connects itself to the ports, which must exist, and ends after the seconds."""
    done = subprocess.run(["jack_rec", "-f", str(out), "-d", str(seconds), "-b", "32"] + list(ports),
                          env=environment, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                          timeout=seconds + 60)
    return done.returncode == 0 and Path(out).exists()


def ports_listed(ports, environment=None):
    """True when JACK lists every one of the ports."""
    listed = subprocess.run(["jack_lsp"], env=environment, capture_output=True, text=True).stdout.split("\n")
    return all(p in listed for p in ports)


def play_and_record(pilot, toggle, ports, seconds, out, environment=None):
    """Records the ports with jack_rec for the seconds into out while the host plays:
    `toggle` starts the host's transport once jack_rec is connected (waited for by the
    pilot, tools/x11/xwindows.py) and stops it after. What heard() says of the
    recording; None when jack_rec recorded nothing."""
    recorded = []
    recorder = threading.Thread(target=lambda: recorded.append(record(ports, seconds, out, environment)))
    recorder.start()
    pilot.need(lambda: "jackrec:" in subprocess.run(["jack_lsp", "-c", ports[0]], env=environment,
                                                    capture_output=True, text=True).stdout,
               "jack_rec connected")
    toggle()
    recorder.join()
    toggle()
    return heard(out) if recorded == [True] else None


def heard(path):
    """What a recording of the test file through the plug-in holds: the sounding
    seconds, the mid's level at 1 kHz and the side's at 30 Hz, both in dB from the
    test file's, over the sounding stretch less its first half second (the
    plug-in's start and a linear-phase program's latency); and a verdict."""
    rate, frames = read_wav(path)
    sounding = np.flatnonzero(np.max(np.abs(frames), axis=1) > SILENCE)
    if len(sounding) < rate:
        return {"seconds": len(sounding) / rate, "ok": False,
                "say": "%.2f s of sound, too little to judge" % (len(sounding) / rate)}
    start, end = sounding[0] + rate // 2, sounding[-1]
    mid = (frames[start:end, 0] + frames[start:end, 1]) / 2
    side = (frames[start:end, 0] - frames[start:end, 1]) / 2
    mid_db = 20 * math.log10(max(amplitude(mid, MID_HZ, rate), 1e-12) / MID_LEVEL)
    side_db = 20 * math.log10(max(amplitude(side, SIDE_HZ, rate), 1e-12) / SIDE_LEVEL)
    ok = abs(mid_db) <= MID_TOLERANCE_DB and side_db <= -MIN_SIDE_CUT_DB
    return {"seconds": len(sounding) / rate, "mid_db": mid_db, "side_db": side_db, "ok": ok,
            "say": "%.1f s of sound: mid at 1 kHz %+.1f dB, side at 30 Hz %+.1f dB (%s)"
                   % (len(sounding) / rate, mid_db, side_db,
                      "processed" if ok else "NOT as the plug-in processes it")}


def main():
    if len(sys.argv) in (3, 4) and sys.argv[1] == "tones":
        write_tones(sys.argv[2], int(sys.argv[3]) if len(sys.argv) == 4 else 48000)
        return 0
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main())
