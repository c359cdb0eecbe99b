#!/usr/bin/python3
"""Generates the three embedded knob images under resources/.

  Knob_Metallic_Highlight.png  256 x 256 RGBA: white light on a brushed-metal
                               disc, two opposite sheen lobes that fade towards
                               the centre; transparent outside the disc
  Knob_Noise.png               256 x 256 grey + alpha: fine grain around mid
                               grey at low opacity, tiling (drawn from a
                               periodic spectrum)
  mask.png                     256 x 256 grey + alpha: a white disc with a
                               one-pixel soft edge, transparent outside

Every pixel comes from this script (a fixed seed), so a re-run rewrites the
same bytes. The resource lookup names are the file names with the dot turned
into an underscore: "Knob_Metallic_Highlight_png", "Knob_Noise_png", "mask_png".

Run:  /usr/bin/python3 tools/generate_knob_images.py
"""

import pathlib
import struct
import zlib

import numpy as np

SIZE = 256
RESOURCES = pathlib.Path(__file__).resolve().parent.parent / "resources"


def png_bytes(pixels, colour_type):
    """A PNG file of 8-bit samples: colour type 4 (grey + alpha) or 6 (RGBA)."""
    height, width = pixels.shape[:2]

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, colour_type, 0, 0, 0)
    rows = b"".join(b"\x00" + pixels[y].tobytes() for y in range(height))  # filter 0 on every row
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
            + chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))


def to_bytes(x):
    return np.clip(np.rint(x * 255.0), 0, 255).astype(np.uint8)


def polar_grid():
    centre = (SIZE - 1) / 2.0
    y, x = np.mgrid[0:SIZE, 0:SIZE].astype(np.float64)
    dx, dy = x - centre, y - centre
    radius = np.hypot(dx, dy) / (SIZE / 2.0)  # 1 at the disc's edge
    angle = np.arctan2(dy, dx)
    return radius, angle


def disc_coverage(radius):
    """1 inside the disc, 0 outside, a linear ramp one pixel wide at the edge."""
    edge = (1.0 - radius) * (SIZE / 2.0) + 0.5
    return np.clip(edge, 0.0, 1.0)


def metallic_highlight():
    radius, angle = polar_grid()
    # Two sheen lobes (upper left and lower right) as on a turned metal cap,
    # plus fine concentric brushing; strongest half-way out.
    lobes = np.cos(angle - np.pi / 4.0) ** 8  # image y runs downwards
    brushing = 0.85 + 0.15 * np.cos(radius * 90.0)
    falloff = np.sin(np.clip(radius, 0.0, 1.0) * np.pi) ** 0.7
    alpha = 0.85 * lobes * brushing * falloff * disc_coverage(radius)
    rgba = np.empty((SIZE, SIZE, 4))
    rgba[..., 0:3] = 1.0
    rgba[..., 3] = alpha
    return to_bytes(rgba)


def noise_texture():
    rng = np.random.default_rng(20240611)
    white = rng.standard_normal((SIZE, SIZE))
    # Shape the spectrum a little (periodic, so the texture tiles) for grain
    # that is not pure single-pixel speckle.
    fy = np.fft.fftfreq(SIZE)[:, None]
    fx = np.fft.fftfreq(SIZE)[None, :]
    shaping = 1.0 / (1.0 + (np.hypot(fx, fy) / 0.25) ** 2)
    grain = np.real(np.fft.ifft2(np.fft.fft2(white) * shaping))
    grain /= np.max(np.abs(grain))
    grey_alpha = np.empty((SIZE, SIZE, 2))
    grey_alpha[..., 0] = 0.5 + 0.5 * grain
    grey_alpha[..., 1] = 0.18
    return to_bytes(grey_alpha)


def mask():
    radius, _ = polar_grid()
    grey_alpha = np.empty((SIZE, SIZE, 2))
    grey_alpha[..., 0] = 1.0
    grey_alpha[..., 1] = disc_coverage(radius)
    return to_bytes(grey_alpha)


def main():
    images = {
        "Knob_Metallic_Highlight.png": (metallic_highlight(), 6),
        "Knob_Noise.png": (noise_texture(), 4),
        "mask.png": (mask(), 4),
    }
    for name, (pixels, colour_type) in images.items():
        path = RESOURCES / name
        path.write_bytes(png_bytes(pixels, colour_type))
        print(f"{path.relative_to(RESOURCES.parent)}: {path.stat().st_size} bytes")


if __name__ == "__main__":
    main()
