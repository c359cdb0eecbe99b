#!/usr/bin/python3
"""Reference values of tests/dsp/crossover/MinimumPhaseCrossoverTest.cpp and
tests/dsp/crossover/SlopeTablesTest.cpp.

Run: /usr/bin/python3 tools/reference/crossover.py
"""

import importlib.util
import os
import re

import numpy as np
from scipy import signal

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.join(HERE, "..", "..")


def slope_table_tools():
    """The response functions of the slope-table generator."""
    spec = importlib.util.spec_from_file_location("generate_slope_tables",
                                                  os.path.join(HERE, "..", "generate_slope_tables.py"))
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


def table_rows(name):
    """The rows of one table in dsp/crossover/SlopeTableData.cpp."""
    with open(os.path.join(ROOT, "dsp", "crossover", "SlopeTableData.cpp")) as f:
        text = f.read()
    body = text[text.index(name):]
    body = body[:body.index("};")]
    return [np.array([float(v) for v in row.split(",")]) for row in re.findall(r"\{ ([^}]*) \}", body)]


def main():
    # MinimumPhaseCrossover.FullSlopeIsAFourthOrderButterworthOnTheSide.
    b, a = signal.butter(4, 100, "highpass", fs=48000)
    hz = [25, 50, 100, 200, 1000]
    _, h = signal.freqz(b, a, worN=hz, fs=48000)
    print("fourth-order Butterworth high-pass at 100 Hz, 48 kHz:",
          ", ".join(f"{f} Hz {20 * np.log10(abs(v)):.4f} dB" for f, v in zip(hz, h)))

    # SlopeTables.AllPassRowsFollowTheHighPassPhase: the anchor rows' largest
    # phase difference between all-pass and high-pass where the high-pass is
    # above -12 dB, on the generator's 4001-point grid.
    tools = slope_table_tools()
    sections = table_rows("minimumPhaseSections")
    allpass = table_rows("phaseMatchingAllPass")
    for index in (0, 42, 43, 100):
        hp = tools.response(sections[index], index, tools.W_CHECK)
        mask = 20 * np.log10(np.abs(hp)) > -12
        ap = tools.allpass_response(allpass[index][0], allpass[index][1], tools.W_CHECK)
        print(f"row {index}: phase mismatch {tools.phase_error(ap, hp, mask):.2f} degrees")


if __name__ == "__main__":
    main()
