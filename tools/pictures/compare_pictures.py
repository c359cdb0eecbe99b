#!/usr/bin/python3
"""Compares two folders of PNG pictures file by file, pixel by pixel.

    tools/pictures/compare_pictures.py BEFORE AFTER [--diffs FOLDER]

Every PNG file of either folder is reported as identical, differing (the
number of pixels that differ and the largest difference of one channel), or
missing from one folder. For each differing picture a diff image goes to the
diffs folder (default: AFTER.diff beside AFTER, emptied of PNG files first):
the before picture dimmed to grey with every differing pixel in red (in a
yellow halo, so that a lone pixel shows), or,
when the sizes differ, before and after side by side.

Exit status: 0 when every picture is in both folders with identical pixels,
1 on any difference or missing picture, 2 when the folders or a file cannot
be read.

PNG files are read with zlib and numpy only (8-bit grey, grey with alpha,
RGB and RGBA, not interlaced: what JUCE writes). Pixels are compared as
RGBA, so an RGB file and an RGBA file with opaque pixels of the same colours
are identical.
"""

import argparse
import struct
import sys
import zlib
from pathlib import Path

import numpy as np

PNG_SIGNATURE = b"\x89PNG\r\n\x1a\n"
CHANNELS = {0: 1, 2: 3, 4: 2, 6: 4}  # colour type -> channels


class PictureError(Exception):
    pass


def read_chunks(data):
    if not data.startswith(PNG_SIGNATURE):
        raise PictureError("not a PNG file")
    pos = len(PNG_SIGNATURE)
    while pos + 8 <= len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if len(body) != length:
            raise PictureError("truncated chunk")
        yield kind, body
        pos += 12 + length
        if kind == b"IEND":
            return
    raise PictureError("no IEND chunk")


def paeth_row(row, prev, bpp):
    """Undoes the Paeth filter in place; each byte needs the one left of it."""
    for i in range(len(row)):
        a = row[i - bpp] if i >= bpp else 0
        b = prev[i]
        c = prev[i - bpp] if i >= bpp else 0
        pa = abs(b - c)
        pb = abs(a - c)
        pc = abs(a + b - 2 * c)
        if pa <= pb and pa <= pc:
            predictor = a
        elif pb <= pc:
            predictor = b
        else:
            predictor = c
        row[i] = (row[i] + predictor) & 0xFF


def average_row(row, prev, bpp):
    for i in range(len(row)):
        a = row[i - bpp] if i >= bpp else 0
        row[i] = (row[i] + ((a + prev[i]) >> 1)) & 0xFF


def sub_row(row, bpp):
    # Each channel is a running sum modulo 256.
    lanes = np.frombuffer(bytes(row), dtype=np.uint8).reshape(-1, bpp).astype(np.uint32)
    return bytearray((np.cumsum(lanes, axis=0) & 0xFF).astype(np.uint8).tobytes())


def unfilter(raw, width, height, bpp):
    stride = width * bpp
    if len(raw) != height * (stride + 1):
        raise PictureError("image data of the wrong length")
    prev = bytearray(stride)
    out = bytearray()
    for y in range(height):
        start = y * (stride + 1)
        kind = raw[start]
        row = bytearray(raw[start + 1:start + 1 + stride])
        if kind == 1:
            row = sub_row(row, bpp)
        elif kind == 2:
            row = bytearray(((np.frombuffer(bytes(row), np.uint8).astype(np.uint16)
                              + np.frombuffer(bytes(prev), np.uint8)) & 0xFF).astype(np.uint8).tobytes())
        elif kind == 3:
            average_row(row, prev, bpp)
        elif kind == 4:
            paeth_row(row, prev, bpp)
        elif kind != 0:
            raise PictureError(f"unknown filter {kind}")
        out += row
        prev = row
    return out


def read_png(path):
    """The picture as a height x width x 4 array of uint8 (RGBA)."""
    try:
        data = path.read_bytes()
    except OSError as error:
        raise PictureError(str(error)) from error
    header = None
    compressed = bytearray()
    for kind, body in read_chunks(data):
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            compressed += body
    if header is None:
        raise PictureError("no IHDR chunk")
    width, height, depth, colour_type, _, _, interlace = header
    if depth != 8 or colour_type not in CHANNELS or interlace != 0:
        raise PictureError(f"unsupported PNG (depth {depth}, colour type {colour_type}, interlace {interlace})")
    channels = CHANNELS[colour_type]
    try:
        raw = zlib.decompress(bytes(compressed))
    except zlib.error as error:
        raise PictureError(f"image data does not inflate: {error}") from error
    pixels = np.frombuffer(bytes(unfilter(raw, width, height, channels)), np.uint8)
    pixels = pixels.reshape(height, width, channels)
    rgba = np.full((height, width, 4), 255, np.uint8)
    if channels in (1, 2):
        rgba[..., :3] = pixels[..., :1]
    else:
        rgba[..., :3] = pixels[..., :3]
    if channels in (2, 4):
        rgba[..., 3] = pixels[..., -1]
    return rgba


def write_png(path, rgb):
    """Writes a height x width x 3 uint8 array as an RGB PNG file."""
    height, width, _ = rgb.shape
    rows = np.concatenate([np.zeros((height, 1), np.uint8), rgb.reshape(height, width * 3)], axis=1)

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    path.write_bytes(PNG_SIGNATURE + chunk(b"IHDR", header)
                     + chunk(b"IDAT", zlib.compress(rows.tobytes(), 6)) + chunk(b"IEND", b""))


def diff_image(before, differing, halo=3):
    """The before picture dimmed to grey, differing pixels red in a yellow halo
    (a lone pixel would be easy to miss)."""
    grey = before[..., :3].mean(axis=2, keepdims=True).astype(np.uint8) // 3
    image = np.repeat(grey, 3, axis=2)
    ring = np.zeros_like(differing)
    height, width = differing.shape
    for dy in range(-halo, halo + 1):
        for dx in range(-halo, halo + 1):
            ring[max(0, dy):height + min(0, dy), max(0, dx):width + min(0, dx)] |= \
                differing[max(0, -dy):height + min(0, -dy), max(0, -dx):width + min(0, -dx)]
    image[ring] = (255, 220, 0)
    image[differing] = (255, 0, 0)
    return image


def side_by_side(before, after):
    height = max(before.shape[0], after.shape[0])
    gap = 8
    canvas = np.full((height, before.shape[1] + gap + after.shape[1], 3), (255, 0, 255), np.uint8)
    canvas[:before.shape[0], :before.shape[1]] = before[..., :3]
    canvas[:after.shape[0], before.shape[1] + gap:] = after[..., :3]
    return canvas


def compare(before_file, after_file, diffs):
    """One report line and whether the pictures are identical."""
    name = before_file.name
    if before_file.read_bytes() == after_file.read_bytes():
        return f"identical  {name}", True
    before, after = read_png(before_file), read_png(after_file)
    if before.shape != after.shape:
        diffs.mkdir(parents=True, exist_ok=True)
        write_png(diffs / name, side_by_side(before, after))
        return (f"DIFFERENT  {name}: size {before.shape[1]}x{before.shape[0]} before, "
                f"{after.shape[1]}x{after.shape[0]} after", False)
    delta = np.abs(before.astype(np.int16) - after.astype(np.int16))
    differing = delta.max(axis=2) > 0
    count = int(differing.sum())
    if count == 0:
        return f"identical  {name} (pixels; the files differ in bytes)", True
    diffs.mkdir(parents=True, exist_ok=True)
    write_png(diffs / name, diff_image(before, differing))
    ys, xs = np.nonzero(differing)
    return (f"DIFFERENT  {name}: {count} pixels differ, max channel difference {int(delta.max())}, "
            f"within x {xs.min()}..{xs.max()}, y {ys.min()}..{ys.max()} (diff: {diffs / name})", False)


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("before", type=Path)
    parser.add_argument("after", type=Path)
    parser.add_argument("--diffs", type=Path, help="folder for the diff images (default: AFTER.diff)")
    args = parser.parse_args(argv)

    for folder in (args.before, args.after):
        if not folder.is_dir():
            print(f"no folder {folder}", file=sys.stderr)
            return 2

    diffs = args.diffs or args.after.parent / (args.after.name + ".diff")
    for stale in diffs.glob("*.png") if diffs.is_dir() else []:
        stale.unlink()

    before_names = {p.name for p in args.before.glob("*.png")}
    after_names = {p.name for p in args.after.glob("*.png")}
    identical = differing = missing = 0

    for name in sorted(before_names | after_names):
        if name not in after_names or name not in before_names:
            where = args.after if name not in after_names else args.before
            print(f"MISSING    {name}: not in {where}")
            missing += 1
            continue
        try:
            line, same = compare(args.before / name, args.after / name, diffs)
        except PictureError as error:
            print(f"UNREADABLE {name}: {error}", file=sys.stderr)
            return 2
        print(line)
        if same:
            identical += 1
        else:
            differing += 1

    print(f"{identical} identical, {differing} differing, {missing} missing")
    return 0 if differing == 0 and missing == 0 else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
