#!/usr/bin/python3
"""Checks compare_pictures.py: its PNG reader undoes every row filter a PNG
writer may choose, and its verdicts and exit status follow the pictures."""

import contextlib
import io
import struct
import sys
import tempfile
import unittest
import zlib
from pathlib import Path

import numpy as np

sys.path.insert(0, str(Path(__file__).resolve().parent))
import compare_pictures as cp  # noqa: E402


def paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    return a if pa <= pb and pa <= pc else (b if pb <= pc else c)


def filtered_png(pixels, filters):
    """An RGBA PNG whose row y is written with filters[y % len(filters)]."""
    height, width, bpp = pixels.shape
    data = bytearray()
    prev = [0] * (width * bpp)
    for y in range(height):
        row = [int(v) for v in pixels[y].reshape(-1)]
        kind = filters[y % len(filters)]
        out = []
        for i, x in enumerate(row):
            a = row[i - bpp] if i >= bpp else 0
            b = prev[i]
            c = prev[i - bpp] if i >= bpp else 0
            predictor = [0, a, b, (a + b) >> 1, paeth(a, b, c)][kind]
            out.append((x - predictor) & 0xFF)
        data.append(kind)
        data += bytes(out)
        prev = row

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

    return (cp.PNG_SIGNATURE + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(bytes(data))) + chunk(b"IEND", b""))


class ReadPng(unittest.TestCase):
    def test_every_row_filter_is_undone(self):
        rng = np.random.default_rng(7)
        pixels = rng.integers(0, 256, (9, 13, 4), dtype=np.uint8)
        with tempfile.TemporaryDirectory() as folder:
            for filters in ([0], [1], [2], [3], [4], [0, 1, 2, 3, 4]):
                path = Path(folder) / "p.png"
                path.write_bytes(filtered_png(pixels, filters))
                np.testing.assert_array_equal(cp.read_png(path), pixels, err_msg=str(filters))

    def test_an_rgb_file_reads_as_opaque_rgba(self):
        rgb = np.arange(4 * 5 * 3, dtype=np.uint8).reshape(4, 5, 3)
        with tempfile.TemporaryDirectory() as folder:
            path = Path(folder) / "p.png"
            cp.write_png(path, rgb)
            rgba = cp.read_png(path)
        np.testing.assert_array_equal(rgba[..., :3], rgb)
        self.assertTrue((rgba[..., 3] == 255).all())

    def test_what_is_no_png_is_refused(self):
        with tempfile.TemporaryDirectory() as folder:
            path = Path(folder) / "p.png"
            path.write_bytes(b"GIF89a")
            with self.assertRaises(cp.PictureError):
                cp.read_png(path)


class CompareFolders(unittest.TestCase):
    def run_compare(self, before, after):
        out = io.StringIO()
        with contextlib.redirect_stdout(out), contextlib.redirect_stderr(io.StringIO()):
            status = cp.main([str(before), str(after)])
        return status, out.getvalue()

    def test_verdicts_and_exit_status(self):
        picture = np.zeros((6, 8, 3), np.uint8)
        changed = picture.copy()
        changed[2, 5] = (0, 9, 0)
        with tempfile.TemporaryDirectory() as root:
            before, after = Path(root) / "before", Path(root) / "after"
            before.mkdir()
            after.mkdir()
            for name in ("same.png", "changed.png", "gone.png"):
                cp.write_png(before / name, picture)
            cp.write_png(after / "same.png", picture)
            cp.write_png(after / "changed.png", changed)

            self.assertEqual(self.run_compare(before, before)[0], 0)

            status, report = self.run_compare(before, after)
            self.assertEqual(status, 1)
            self.assertIn("identical  same.png", report)
            self.assertIn("changed.png: 1 pixels differ, max channel difference 9, within x 5..5, y 2..2", report)
            self.assertIn("MISSING    gone.png", report)
            diff = cp.read_png(Path(root) / "after.diff" / "changed.png")
            self.assertEqual(tuple(diff[2, 5, :3]), (255, 0, 0))

            cp.write_png(after / "gone.png", picture[:3])
            self.assertIn("gone.png: size 8x6 before, 8x3 after", self.run_compare(before, after)[1])

            self.assertEqual(self.run_compare(before, Path(root) / "nowhere")[0], 2)


if __name__ == "__main__":
    unittest.main()
