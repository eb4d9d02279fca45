#!/usr/bin/env python3
"""How much of each frame the point trails light up.

Renders the given beats twice with selvara-capture (film grain off in both, trails off in the
second) and prints, per beat, the share of pixels whose luma differs by at least 24 levels, the
measure the trails are held to (at least 1 % wherever a trail is on).

  bench/trail-share.py [--capture PATH] [--size WxH] [--threshold N] [--keep DIR] BEATS...

BEATS are single beats (430) or stretches FROM:TO:STEP (382:434:4, TO excluded). Needs xvfb-run and
the release build (or --capture)."""

import argparse
import os
import subprocess
import sys
import struct
import tempfile
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def beats_from(arguments):
    beats = []
    for a in arguments:
        if ":" in a:
            start, stop, step = (float(x) for x in a.split(":"))
            b = start
            while b < stop - 1e-6:
                beats.append(round(b, 3))
                b += step
        else:
            beats.append(float(a))
    return beats


def capture(executable, beats, size, without, out):
    environment = dict(os.environ, LIBGL_ALWAYS_SOFTWARE="1", GALLIUM_DRIVER="llvmpipe",
                       SDL_AUDIODRIVER="dummy")
    command = ["xvfb-run", "-a", "-s", "-screen 0 1280x800x24", executable,
               "--beats", ",".join("%g" % b for b in beats), "--size", size,
               "--without", without, "--out", out]
    subprocess.run(command, check=True, env=environment, stdout=subprocess.DEVNULL)


def frame_name(beat):
    return "beat-%07.3f.png" % beat


def read_png(path):
    """(width, height, channels, rows) of an 8-bit, non-interlaced RGB or RGBA PNG."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(path + ": not a PNG")
    offset = 8
    idat = []
    while offset < len(data):
        length, kind = struct.unpack(">I4s", data[offset:offset + 8])
        body = data[offset + 8:offset + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            if depth != 8 or colour not in (2, 6) or interlace:
                raise ValueError(path + ": only 8-bit RGB or RGBA, not interlaced")
            channels = 3 if colour == 2 else 4
        elif kind == b"IDAT":
            idat.append(body)
        offset += 12 + length
    raw = zlib.decompress(b"".join(idat))
    stride = width * channels
    rows = []
    previous = bytearray(stride)
    for y in range(height):
        start = y * (stride + 1)
        kind = raw[start]
        row = bytearray(raw[start + 1:start + 1 + stride])
        if kind == 1:
            for i in range(channels, stride):
                row[i] = (row[i] + row[i - channels]) & 255
        elif kind == 2:
            row = bytearray((a + b) & 255 for a, b in zip(row, previous))
        elif kind == 3:
            for i in range(stride):
                left = row[i - channels] if i >= channels else 0
                row[i] = (row[i] + ((left + previous[i]) >> 1)) & 255
        elif kind == 4:
            for i in range(stride):
                a = row[i - channels] if i >= channels else 0
                b = previous[i]
                c = previous[i - channels] if i >= channels else 0
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                row[i] = (row[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(row)
        previous = row
    return width, height, channels, rows


def luma(path):
    _, _, channels, rows = read_png(path)
    values = []
    for row in rows:
        r, g, b = row[0::channels], row[1::channels], row[2::channels]
        # Rec. 601 weights in 8-bit fixed point.
        values.extend((77 * x + 150 * y + 29 * z) >> 8 for x, y, z in zip(r, g, b))
    return values


def share(with_path, without_path, threshold):
    a = luma(with_path)
    b = luma(without_path)
    apart = sum(1 for x, y in zip(a, b) if abs(x - y) >= threshold)
    return 100.0 * apart / max(len(a), 1)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--capture", default=os.path.join(ROOT, "build/release/selvara-capture"))
    parser.add_argument("--size", default="640x400")
    parser.add_argument("--threshold", type=int, default=24)
    parser.add_argument("--keep", help="folder to keep the frames in (with/ and without/)")
    parser.add_argument("beats", nargs="+")
    arguments = parser.parse_args()
    beats = beats_from(arguments.beats)
    work = arguments.keep or tempfile.mkdtemp(prefix="trail-share-")
    with_dir = os.path.join(work, "with")
    without_dir = os.path.join(work, "without")
    capture(arguments.capture, beats, arguments.size, "grain", with_dir)
    capture(arguments.capture, beats, arguments.size, "trails,grain", without_dir)
    low = []
    for b in beats:
        name = frame_name(b)
        s = share(os.path.join(with_dir, name), os.path.join(without_dir, name), arguments.threshold)
        print("%8.3f  %6.2f %%%s" % (b, s, "  < 1 %" if s < 1.0 else ""), flush=True)
        if s < 1.0:
            low.append(b)
    print("under 1 %%: %s" % (", ".join("%g" % b for b in low) if low else "none"))
    return 0


if __name__ == "__main__":
    sys.exit(main())
