#!/usr/bin/env python3
"""Drives Audacity through its scripting pipe and judges what it exported
(tools/audacity/rate_check.sh starts Audacity and runs this).

    rate_check.py <work folder> <host probe's gtest XML> [rate]

Writes a test file at the rate (48000 unless given) into the work folder: a
1 kHz mid (0.3) and a 30 Hz side (0.5) for 3 s, then silence with a click in
the mid at 3.5 s. In one scripting session it sets the project to the rate
and, for each program, imports the file, applies the plug-in with the
program as Audacity's factory preset and exports the result. The exported
side's level at 30 Hz (after the start-up) must be within 0.1 dB of the
host probe's at that rate, and the click of a linear-phase program where it
was in the input (Audacity trims the latency the plug-in reports). The
probe measures at 48 and 96 kHz; at another rate its 48 kHz level stands
in, but only while its two rates agree within 0.01 dB (the level at 30 Hz
does not depend on the rate). Exit status 1 otherwise.
"""

import math
import os
import struct
import sys
import xml.etree.ElementTree as ElementTree

import numpy as np

PROBE_RATES = (48000, 96000)
PROBE_AGREEMENT_DB = 0.01
SIDE_HZ = 30.0
TONE_END = 3.0      # seconds of mid and side tones
CLICK_AT = 3.5      # seconds
LENGTH = 4.5        # seconds
LEVEL_TOLERANCE_DB = 0.1

# Audacity's factory presets are the plug-in's programs, with the names the
# VST2 interface passes on (24 characters); the probe's test names them too.
PROGRAMS = [
    ("Default", "Default", False),
    ("Morning Coffee (Linear P", "MorningCoffeeLinearPhase", True),
]


def write_test_file(path, rate):
    t = np.arange(int(LENGTH * rate)) / rate
    mid = np.where(t < TONE_END, 0.3 * np.sin(2 * np.pi * 1000.0 * t), 0.0)
    side = np.where(t < TONE_END, 0.5 * np.sin(2 * np.pi * SIDE_HZ * t), 0.0)
    mid[int(CLICK_AT * rate)] = 0.9
    frames = np.empty(2 * len(t), "<f4")
    frames[0::2] = mid + side
    frames[1::2] = mid - side
    data = frames.tobytes()
    fmt = struct.pack("<HHIIHH", 3, 2, rate, rate * 8, 8, 32)  # 32-bit float, stereo
    with open(path, "wb") as f:
        f.write(b"RIFF" + struct.pack("<I", 4 + 8 + len(fmt) + 8 + len(data)) + b"WAVE")
        f.write(b"fmt " + struct.pack("<I", len(fmt)) + fmt)
        f.write(b"data" + struct.pack("<I", len(data)) + data)


def read_wav(path):
    """(rate, frames x channels in -1..1) of a PCM or float WAV file."""
    with open(path, "rb") as f:
        content = f.read()
    if content[:4] != b"RIFF" or content[8:12] != b"WAVE":
        raise ValueError(path + " is no WAV file")
    position, fmt, data = 12, None, None
    while position + 8 <= len(content):
        chunk, size = content[position:position + 4], struct.unpack("<I", content[position + 4:position + 8])[0]
        body = content[position + 8:position + 8 + size]
        if chunk == b"fmt ":
            fmt = body
        elif chunk == b"data":
            data = body
        position += 8 + size + (size & 1)
    tag, channels, rate, _, _, bits = struct.unpack("<HHIIHH", fmt[:16])
    if tag == 0xFFFE:  # extensible: the sub-format's tag
        tag = struct.unpack("<H", fmt[24:26])[0]
    if tag == 3:
        samples = np.frombuffer(data, "<f4" if bits == 32 else "<f8").astype(float)
    elif bits == 16:
        samples = np.frombuffer(data, "<i2") / 32768.0
    elif bits == 24:
        raw = np.frombuffer(data, np.uint8).reshape(-1, 3).astype(np.int32)
        values = raw[:, 0] | (raw[:, 1] << 8) | (raw[:, 2] << 16)
        values[values >= 1 << 23] -= 1 << 24
        samples = values / float(1 << 23)
    else:
        samples = np.frombuffer(data, "<i4") / 2147483648.0
    return rate, samples.reshape(-1, channels)


def amplitude(signal, frequency, rate):
    """A Hann-weighted projection onto the sine, as the host tests measure."""
    n = len(signal)
    i = np.arange(n)
    weights = 0.5 - 0.5 * np.cos(2 * np.pi * (i + 0.5) / n)
    c = np.sum(weights * signal * np.cos(2 * np.pi * frequency * i / rate))
    s = np.sum(weights * signal * np.sin(2 * np.pi * frequency * i / rate))
    return 2 * math.hypot(c, s) / np.sum(weights)


def side_level_db(source, result, rate):
    # After the start-up of the linear-phase program (its latency and a
    # quarter second), before the tones end.
    start, end = int(0.6 * rate), int((TONE_END - 0.1) * rate)
    side_in = (source[start:end, 0] - source[start:end, 1]) / 2
    side_out = (result[start:end, 0] - result[start:end, 1]) / 2
    return 20 * math.log10(amplitude(side_out, SIDE_HZ, rate) / amplitude(side_in, SIDE_HZ, rate))


def click_position(result, rate):
    mid = (result[:, 0] + result[:, 1]) / 2
    after_tones = int((TONE_END + 0.2) * rate)
    return after_tones + int(np.argmax(np.abs(mid[after_tones:])))


class ScriptPipe:
    """One session on Audacity's scripting pipe: each command's answer ends
    with an empty line after "BatchCommand finished"."""

    def __init__(self):
        uid = os.getuid()
        self.to_audacity = open("/tmp/audacity_script_pipe.to.%d" % uid, "w")
        self.from_audacity = open("/tmp/audacity_script_pipe.from.%d" % uid, "r")

    def run(self, command):
        self.to_audacity.write(command + "\n")
        self.to_audacity.flush()
        lines = []
        while True:
            line = self.from_audacity.readline()
            if line == "":
                raise RuntimeError("Audacity closed its scripting pipe during: " + command)
            if line == "\n" and any(l.startswith("BatchCommand finished") for l in lines):
                break
            lines.append(line)
        answer = "".join(lines)
        if "BatchCommand finished: OK" not in answer:
            raise RuntimeError("Audacity refused %r:\n%s" % (command, answer))
        return answer


def probe_levels(xml_path):
    """The host probe's side level at 30 Hz by rate and program (its test's
    name ends in <rate>Hz_<program>), from the gtest XML."""
    levels = {}
    for case in ElementTree.parse(xml_path).iter("testcase"):
        for prop in case.iter("property"):
            if prop.get("name") == "side at 30 Hz in dB":
                rate, program = case.get("name", "").rsplit("_", 2)[-2:]
                levels[(int(rate.rstrip("Hz")), program)] = float(prop.get("value"))
    return levels


def reference_level(probe, rate, program):
    """(level, what it is) the exported level is held against; level None when there is none."""
    if rate in PROBE_RATES:
        return probe.get((rate, program)), "host probe"
    levels = [probe.get((r, program)) for r in PROBE_RATES]
    if None in levels:
        return None, "host probe"
    if max(levels) - min(levels) > PROBE_AGREEMENT_DB:
        return None, "host probe's %s differ" % " and ".join("%.3f" % l for l in levels)
    return levels[0], "host probe at %d" % PROBE_RATES[0]


def main():
    work, probe_xml = sys.argv[1], sys.argv[2]
    rate_wanted = int(sys.argv[3]) if len(sys.argv) > 3 else 48000
    source_path = os.path.join(work, "in%d.wav" % rate_wanted)
    write_test_file(source_path, rate_wanted)
    _, source = read_wav(source_path)
    probe = probe_levels(probe_xml)

    pipe = ScriptPipe()
    pipe.run("SetProject: Rate=%d" % rate_wanted)
    failed = False

    for preset, test_name, linear_phase in PROGRAMS:
        exported = os.path.join(work, "out%d_%s.wav" % (rate_wanted, test_name))
        pipe.run("SelectAll:")
        pipe.run("RemoveTracks:")
        pipe.run('Import2: Filename="%s"' % source_path)
        pipe.run("SelectAll:")
        pipe.run('KvlBrackwater: Use_Preset="Factory Preset:%s"' % preset)
        pipe.run('Export2: Filename="%s" NumChannels=2' % exported)

        rate, result = read_wav(exported)
        level = side_level_db(source, result[:len(source)], rate_wanted)
        reference, reference_name = reference_level(probe, rate_wanted, test_name)
        click = click_position(result, rate_wanted)
        level_ok = rate == rate_wanted and reference is not None and abs(level - reference) <= LEVEL_TOLERANCE_DB
        click_ok = not linear_phase or click == int(CLICK_AT * rate_wanted)
        failed = failed or not level_ok or not click_ok
        print("%d Hz%s %-26s side at 30 Hz %8.3f dB, %s %s dB: %s; click at sample %d (%s)%s"
              % (rate_wanted, "" if rate == rate_wanted else " (exported at %d Hz)" % rate, preset, level,
                 reference_name, "%.3f" % reference if reference is not None else "none",
                 "within %.1f dB" % LEVEL_TOLERANCE_DB if level_ok else "OFF",
                 click, int(CLICK_AT * rate_wanted), "" if click_ok else " MOVED"), flush=True)

    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
