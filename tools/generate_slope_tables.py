#!/usr/bin/python3
"""Generates dsp/crossover/SlopeTableData.cpp, the crossover's three slope tables.

Each of the 101 rows (slope index 0 ... 100) describes, for a crossover at
angular frequency 1, a high-pass of curve order n = index / 100 * 3.5 + 0.5
built from three analog second-order sections:

  section 1: (s^2 + q1 s) / (s^2 + q0 s + 1)     for index <= 42
             s^2 / (s^2 + q0 s + q1)              for index >  42
  section 2: (s^2 + q2 s + q3) / (s^2 + q4 s + q5)
  section 3: (s^2 + q6 s + q7) / (s^2 + q8 s + q9)

Targets, with a = w^(2n), measured on w from 1/16 to 16:
  minimum-phase sections: |H|^2 follows a / (1 + a), exactly -3.0103 dB at w = 1;
  linear-phase sections:  |H|^4 follows a / (1 + a) (the filter runs forwards
                          and backwards, so its magnitude applies squared);
  phase-matching all-pass (f, e): follows the minimum-phase high-pass's phase
                          where that is above -12 dB; first order (e = 0) up to
                          index 42, second order (natural frequency f, Q = e) above.

Rows 0, 42, 43 and 100 of each table are fixed anchors. The others are fitted by
continuation (each row starts from its neighbour's solution), working inwards
from both anchors of a span in parallel and keeping the better fit, with a
near-minimax fit (growing L^p norm) of the dB error. Each row aims at its target
plus the anchors' own errors blended across the span, so that rows next to an
anchor share its error shape and a slope sweep changes smoothly. The all-pass
rows are minimax fits of the phase difference.

Run:  /usr/bin/python3 tools/generate_slope_tables.py
It writes dsp/crossover/SlopeTableData.cpp and prints, per row, the largest error of each
sections table, the all-pass phase mismatch and the largest excess of the step
to the next row over the step of the targets (about 10 minutes on 6 cores).
"""

import multiprocessing
import os
import sys

import numpy as np
from scipy.optimize import least_squares, minimize, minimize_scalar

LAST_LOW = 42
ROWS = 101

ANCHOR_MIN = {
    0: "63.416119, 1.180519, 6.465294, 0.273652, 1.672073, 0.146937, 62.691144, 13.794532, 7.4113, 2.901162",
    42: "1.435002, -0.000012, 7.408916, 1.384898, 7.399188, 1.316472, 1.066266, 0.034061, 1.038802, 0.031314",
    43: "1.411503, 1.00053, 0.397097, 0.026652, 0.399689, 0.027002, 1.347245, 0.027195, 1.350101, 0.027481",
    100: "0.765367, 1.0, 7.975207, 0.0, 9.216641, 9.900694, 1.241434, 0.0, 1.847759, 1.0",
}
ANCHOR_ALLPASS = {
    0: "0.118474, 0",
    42: "0.973902, 0",
    43: "0.199502, 0.217056",
    100: "1.0, 0.82867",
}
ANCHOR_LIN = {
    0: "105.78818, 105.199681, 1.668576, 0.354889, 1.993437, 0.575523, 8.200223, 0.391987, 8.526479, 0.605072",
    42: "1.557158, 0.03406, 1.837407, 0.999058, 10.650037, 0.351083, 10.818298, 2.111057, 1.180759, 0.191424",
    43: "1.455398, 0.576727, 1.503256, 0.778431, 1.449558, 0.940924, 0.736353, 0.02976, 0.043205, 0.000002",
    100: "0.81644, 1.000039, 1.498155, 1.000102, 1.209368, 1.000118, 0.968308, 1.0001, 1.747209, 1.000045",
}

W = np.logspace(np.log10(1 / 16), np.log10(16), 321)
W_CHECK = np.logspace(np.log10(1 / 16), np.log10(16), 4001)
MINUS_3 = 10 * np.log10(0.5)


def parse(text):
    return np.array([float(v) for v in text.split(",")])


def order(index):
    return index / 100 * 3.5 + 0.5


def target_db(index, w):
    a = w ** (2 * order(index))
    return 10 * np.log10(a / (1 + a))


def response(q, index, w):
    s = 1j * w
    if index > LAST_LOW:
        h = s * s / (s * s + q[0] * s + q[1])
    else:
        h = (s * s + q[1] * s) / (s * s + q[0] * s + 1)
    h = h * (s * s + q[2] * s + q[3]) / (s * s + q[4] * s + q[5])
    h = h * (s * s + q[6] * s + q[7]) / (s * s + q[8] * s + q[9])
    return h


def allpass_response(f, e, w):
    s = 1j * w
    if e == 0:
        return (s - f) / (s + f)
    return (s * s / f**2 - s / (e * f) + 1) / (s * s / f**2 + s / (e * f) + 1)


def error_db(q, index, w, power):
    # power 1: |H|^2 against the target; power 2: |H|^4.
    return power * 10 * np.log10(np.abs(response(q, index, w)) ** 2) - target_db(index, w)


def lower_bounds(index):
    lb = np.full(10, 1e-9)
    lb[[3, 7]] = 0.0
    if index <= LAST_LOW:
        lb[1] = -1e-3
    return lb


def anchor_error_blend(index, power, w):
    """The anchors' own errors, blended linearly across the span between them.

    Fitting each row to its target plus this blend (instead of the bare target)
    lets the rows next to an anchor share its error shape, so neighbouring rows
    differ by little more than their targets do."""
    lo, hi = (0, LAST_LOW) if index <= LAST_LOW else (LAST_LOW + 1, ROWS - 1)
    anchors = ANCHOR_MIN if power == 1 else ANCHOR_LIN
    t = (index - lo) / (hi - lo)
    return ((1 - t) * error_db(parse(anchors[lo]), lo, w, power)
            + t * error_db(parse(anchors[hi]), hi, w, power))


def fit_sections(q0, index, power):
    """Minimax fit of one row, started from q0 (a neighbour's row)."""
    lb = lower_bounds(index)
    q0 = np.maximum(q0, lb + 1e-12)
    blend = anchor_error_blend(index, power, W)

    def residuals(q, p):
        e = error_db(q, index, W, power) - blend
        at1 = power * 10 * np.log10(np.abs(response(q, index, np.array([1.0]))[0]) ** 2) - MINUS_3
        # An L^p norm with growing p approaches the minimax fit.
        return np.concatenate([np.abs(e) ** (p / 2) * np.sign(e), [200 * at1]])

    q = q0
    for p in (2, 6, 12, 20):
        q = least_squares(residuals, q, args=(p,), bounds=(lb, np.inf), x_scale="jac",
                          xtol=1e-14, ftol=1e-14, gtol=1e-14, max_nfev=4000).x
    return q


def max_error(q, index, power):
    return np.abs(error_db(q, index, W_CHECK, power)).max()


def max_fit_error(q, index, power):
    return np.abs(error_db(q, index, W_CHECK, power) - anchor_error_blend(index, power, W_CHECK)).max()


def fit_chain(args):
    """Fits the rows strictly between start and stop, each from the one before."""
    start_row, start, stop, power = args
    step = 1 if stop > start else -1
    q = start_row
    fitted = {}
    for i in range(start + step, stop, step):
        q = fit_sections(q, i, power)
        fitted[i] = q
    print(f"chain {start}->{stop} fitted (power {power})", file=sys.stderr)
    return fitted


def fit_tables(tables):
    """Continues from both ends of each span of each table (in parallel) and
    keeps the better fit per row."""
    jobs = []
    for anchors, power in tables:
        rows = {i: parse(t) for i, t in anchors.items()}
        for lo, hi in ((0, LAST_LOW), (LAST_LOW + 1, ROWS - 1)):
            jobs.append((rows[lo], lo, hi, power))
            jobs.append((rows[hi], hi, lo, power))
    with multiprocessing.Pool(min(len(jobs), max(1, os.cpu_count() - 2))) as pool:
        chains = pool.map(fit_chain, jobs)
    results = []
    for t, (anchors, power) in enumerate(tables):
        rows = {i: parse(text) for i, text in anchors.items()}
        candidates = chains[4 * t: 4 * t + 4]
        for i in range(ROWS):
            if i not in rows:
                options = [c[i] for c in candidates if i in c]
                rows[i] = min(options, key=lambda r: max_fit_error(r, i, power))
        results.append(rows)
    return results


def phase_error(ap, hp, mask):
    return np.abs(np.angle(ap[mask] / hp[mask], deg=True)).max()


def fit_allpass(min_rows):
    rows = {i: parse(t) for i, t in ANCHOR_ALLPASS.items()}
    for i in range(ROWS):
        if i in rows:
            continue
        hp = response(min_rows[i], i, W_CHECK)
        mask = 20 * np.log10(np.abs(hp)) > -12
        if i <= LAST_LOW:
            res = minimize_scalar(lambda lf: phase_error(allpass_response(np.exp(lf), 0, W_CHECK), hp, mask),
                                  bounds=(np.log(0.01), np.log(10)), method="bounded",
                                  options={"xatol": 1e-10})
            rows[i] = np.array([np.exp(res.x), 0.0])
        else:
            best = None
            starts = [rows[i - 1]] + [np.array([f, e]) for f in (0.3, 0.6, 1.0) for e in (0.3, 0.6, 0.9)]
            for start in starts:
                res = minimize(lambda x: phase_error(allpass_response(np.exp(x[0]), np.exp(x[1]), W_CHECK), hp, mask),
                               np.log(start), method="Nelder-Mead",
                               options={"xatol": 1e-9, "fatol": 1e-9, "maxiter": 4000})
                if best is None or res.fun < best.fun:
                    best = res
            rows[i] = np.exp(best.x)
    return rows


def format_row(row, anchor):
    if anchor is not None:
        return anchor
    return ", ".join(f"{v:.17g}" for v in row)


def write_table(out, name, rows, anchors, width):
    out.append(f"const double {name}[numRows][{width}] = {{")
    for i in range(ROWS):
        out.append(f"    {{ {format_row(rows[i], anchors.get(i))} }}, // {i}")
    out.append("};")
    out.append("")


def report(min_rows, ap_rows, lin_rows):
    for i in range(ROWS):
        hp = response(min_rows[i], i, W_CHECK)
        mask = 20 * np.log10(np.abs(hp)) > -12
        ph = phase_error(allpass_response(ap_rows[i][0], ap_rows[i][1], W_CHECK), hp, mask)
        steps = ""
        if i + 1 < ROWS:
            tstep = np.abs(target_db(i + 1, W_CHECK) - target_db(i, W_CHECK))
            smin = (np.abs(error_db(min_rows[i + 1], i + 1, W_CHECK, 1) + target_db(i + 1, W_CHECK)
                           - error_db(min_rows[i], i, W_CHECK, 1) - target_db(i, W_CHECK)) - tstep).max()
            slin = (np.abs(error_db(lin_rows[i + 1], i + 1, W_CHECK, 2) + target_db(i + 1, W_CHECK)
                           - error_db(lin_rows[i], i, W_CHECK, 2) - target_db(i, W_CHECK)) - tstep).max()
            steps = f"  step excess min {smin:.4f} lin {slin:.4f} dB"
        print(f"{i:3d}  min {max_error(min_rows[i], i, 1):.4f} dB  lin {max_error(lin_rows[i], i, 2):.4f} dB"
              f"  phase {ph:6.2f} deg{steps}")


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    path = os.path.join(here, "..", "dsp", "crossover", "SlopeTableData.cpp")

    min_rows, lin_rows = fit_tables([(ANCHOR_MIN, 1), (ANCHOR_LIN, 2)])
    ap_rows = fit_allpass(min_rows)
    report(min_rows, ap_rows, lin_rows)

    out = [
        "// Generated by tools/generate_slope_tables.py. Do not edit by hand.",
        "// Rows 0, 42, 43 and 100 are the fixed anchors of each table; the others are",
        "// fitted to the curve order of their index (see the generator).",
        "",
        '#include "dsp/crossover/SlopeTables.h"',
        "",
        "namespace SlopeTables",
        "{",
    ]
    write_table(out, "minimumPhaseSections", min_rows, ANCHOR_MIN, 10)
    write_table(out, "phaseMatchingAllPass", ap_rows, ANCHOR_ALLPASS, 2)
    write_table(out, "linearPhaseSections", lin_rows, ANCHOR_LIN, 10)
    out.append("} // namespace SlopeTables")
    with open(path, "w") as f:
        f.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
