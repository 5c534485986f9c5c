#!/usr/bin/python3
"""Compares kelvane-convert --to png with other readers, pixel by pixel, on BMP files.

    bench/bmp/compare_with_peer.py [--convert PATH] [--timeout S] FILE|DIR...

Each BMP file (a DIR gives its *.bmp files, in name order) is converted with
`kelvane-convert --to png -o TMP FILE` and read by each peer reader present: Pillow
(Debian's python3-pil) and GdkPixbuf (gir1.2-gdkpixbuf-2.0). Install them with
`scripts/setup python3-pil gir1.2-gdkpixbuf-2.0`; neither the build nor the tests need
them. Both pictures are laid over black by their alpha and cut to RGB565, then compared.

One line a file: "matched", "differs" (how many pixels, the largest step in any RGB565
channel, and the first pixel that differs), "refused" (the converter's reason) or
"peer refused"; and how long the converter took. A converter that crashes, or runs past
--timeout, is "CRASH" or "HANG". The exit status is 1 when any file crashed or hung.
"""

import argparse
import os
import subprocess
import sys
import tempfile
import time

try:
    from PIL import Image
except ImportError:
    Image = None

try:
    import gi
    gi.require_version("GdkPixbuf", "2.0")
    from gi.repository import GdkPixbuf
except (ImportError, ValueError):
    GdkPixbuf = None


def over_black_565(width, height, rgba):
    """rgba: bytes of width * height * 4. Returns a list of (r5, g6, b5) tuples."""
    out = []
    for i in range(0, width * height * 4, 4):
        r, g, b, a = rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]
        if a != 255:
            r, g, b = ((c * a + 127) // 255 for c in (r, g, b))
        out.append((r >> 3, g >> 2, b >> 3))
    return out


def read_pillow(path):
    with Image.open(path) as im:
        im.load()
        rgba = im.convert("RGBA")
        return rgba.width, rgba.height, rgba.tobytes()


def read_gdk(path):
    pb = GdkPixbuf.Pixbuf.new_from_file(path)
    if not pb.get_has_alpha():
        pb = pb.add_alpha(False, 0, 0, 0)
    w, h, stride = pb.get_width(), pb.get_height(), pb.get_rowstride()
    data = pb.get_pixels()
    rows = b"".join(data[y * stride:y * stride + w * 4] for y in range(h))
    return w, h, rows


def read_plain(path):
    """A small reader written from the format's description, for the files the peers
    refuse or misread: uncompressed BI_RGB, BI_BITFIELDS and BI_ALPHABITFIELDS at 1, 2,
    4, 8, 16, 24 and 32 bits, and BI_PNG and BI_JPEG through Pillow. No run-length
    data. Bitfields are scaled to 8 bits with rounding. An alpha mask counts where the
    header holds one (56 bytes and more, or BI_ALPHABITFIELDS); all-zero alpha is opaque."""
    import struct
    data = open(path, "rb").read()
    u32 = lambda o: struct.unpack_from("<I", data, o)[0]
    i32 = lambda o: struct.unpack_from("<i", data, o)[0]
    off, size = u32(10), u32(14)
    if size == 12:
        w, h, planes, bpp = struct.unpack_from("<HHHH", data, 18)
        compression, used, entry = 0, 0, 3
    else:
        w, h = i32(18), i32(22)
        planes, bpp = struct.unpack_from("<HH", data, 26)
        compression = u32(30) if size >= 20 else 0
        used = u32(46) if size >= 36 else 0
        entry = 4
    if size in (16, 64) and compression not in (0,):
        raise ValueError("OS/2 compression %d" % compression)
    if compression in (4, 5):
        import io
        with Image.open(io.BytesIO(data[off:])) as im:
            return read_pillow_image(im)
    if compression not in (0, 3, 6):
        raise ValueError("compression %d" % compression)
    top_down = h < 0
    h = abs(h)
    if w <= 0 or h == 0 or planes != 1 or bpp not in (1, 2, 4, 8, 16, 24, 32):
        raise ValueError("size, planes or depth")
    if w * h > 1 << 26 or off + (w * bpp + 31) // 32 * 4 * h > len(data):
        raise ValueError("larger than the file")
    masks, alpha = None, 0
    if bpp in (16, 32):
        if compression in (3, 6):
            at = 14 + 40  # after a 40-byte header, or inside a longer one: the same place
            masks = [u32(at), u32(at + 4), u32(at + 8)]
            if compression == 6 or size >= 56:
                alpha = u32(at + 12)
        elif bpp == 16:
            masks = [0x7C00, 0x03E0, 0x001F]
        else:
            masks = [0xFF0000, 0xFF00, 0xFF]
    palette = []
    if bpp <= 8:
        count = used or (1 << bpp)
        count = min(count, 1 << bpp)
        at = 14 + size
        for i in range(count):
            if at + entry * i + 3 > off:
                break
            b, g, r = data[at + entry * i:at + entry * i + 3]
            palette.append((r, g, b))

    def field(v, m):
        if not m:
            return 0
        shift = (m & -m).bit_length() - 1
        top = m >> shift
        return ((v & m) >> shift) * 255 * 2 // top + 1 >> 1 if top else 0

    stride = (w * bpp + 31) // 32 * 4
    out = bytearray(w * h * 4)
    any_alpha = False
    for y in range(h):
        row = data[off + stride * y:off + stride * (y + 1)]
        dy = y if top_down else h - 1 - y
        for x in range(w):
            if bpp <= 8:
                per = 8 // bpp
                i = row[x // per] >> (8 - bpp * (x % per + 1)) & ((1 << bpp) - 1)
                r, g, b = palette[i] if i < len(palette) else (0, 0, 0)
                a = 255
            elif bpp == 24:
                b, g, r = row[3 * x:3 * x + 3]
                a = 255
            else:
                n = bpp // 8
                v = int.from_bytes(row[n * x:n * x + n], "little")
                r, g, b = (field(v, m) for m in masks)
                a = field(v, alpha) if alpha else 255
                any_alpha = any_alpha or a != 0
            out[4 * (dy * w + x):4 * (dy * w + x) + 4] = bytes((r, g, b, a))
    if alpha and not any_alpha:
        out[3::4] = b"\xff" * (w * h)
    return w, h, bytes(out)


def read_pillow_image(im):
    im.load()
    rgba = im.convert("RGBA")
    return rgba.width, rgba.height, rgba.tobytes()


def peers():
    found = [("plain", read_plain)]
    if Image is not None:
        found.append(("pillow", read_pillow))
    if GdkPixbuf is not None:
        found.append(("gdk", read_gdk))
    return found


def compare(ours, theirs):
    (w1, h1, p1), (w2, h2, p2) = ours, theirs
    if (w1, h1) != (w2, h2):
        return "differs: %d x %d against %d x %d" % (w1, h1, w2, h2)
    a, b = over_black_565(w1, h1, p1), over_black_565(w2, h2, p2)
    diffs = [i for i in range(len(a)) if a[i] != b[i]]
    if not diffs:
        return "matched"
    step = max(abs(x - y) for i in diffs for x, y in zip(a[i], b[i]))
    i = diffs[0]
    return "differs: %d pixels, up to %d steps; first (%d,%d) ours %s peer %s" % (
        len(diffs), step, i % w1, i // w1, a[i], b[i])


def bmp_files(args):
    for arg in args:
        if os.path.isdir(arg):
            for name in sorted(os.listdir(arg), key=str.lower):
                if name.lower().endswith(".bmp"):
                    yield os.path.join(arg, name)
        else:
            yield arg


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--convert", default=os.path.join(
        here, "..", "..", "build", "test", "convert", "kelvane-convert"))
    parser.add_argument("--timeout", type=float, default=10.0)
    parser.add_argument("paths", nargs="+")
    args = parser.parse_args()
    readers = peers()
    if not readers:
        sys.exit("no peer reader: scripts/setup python3-pil gir1.2-gdkpixbuf-2.0")

    bad = False
    with tempfile.TemporaryDirectory() as tmp:
        out = os.path.join(tmp, "out.png")
        for path in bmp_files(args.paths):
            if os.path.exists(out):
                os.remove(out)
            start = time.monotonic()
            try:
                run = subprocess.run([args.convert, "--to", "png", "-q", "-o", out, path],
                                     capture_output=True, text=True, timeout=args.timeout)
            except subprocess.TimeoutExpired:
                print("%s\tHANG (over %g s)" % (path, args.timeout))
                bad = True
                continue
            took = time.monotonic() - start
            if run.returncode < 0 or run.returncode > 2:
                print("%s\tCRASH (status %d)" % (path, run.returncode))
                bad = True
                continue
            message = run.stderr.strip().replace("\n", " | ")
            ours = None
            if run.returncode == 0 and os.path.exists(out):
                ours = read_pillow(out) if Image is not None else read_gdk(out)
            results = []
            for name, read in readers:
                try:
                    theirs = read(path)
                except Exception as e:  # a peer's refusal, whatever it raises
                    results.append("%s refused (%s)" % (name, str(e).strip()[:60]))
                    continue
                if ours is None:
                    results.append("%s read it" % name)
                else:
                    results.append("%s %s" % (name, compare(ours, theirs)))
            verdict = "read" if ours is not None else "refused: " + message
            if ours is not None and message:
                verdict += " (" + message + ")"
            print("%s\t%s\t%.3f s\t%s" % (path, verdict, took, "; ".join(results)))
    sys.exit(1 if bad else 0)


if __name__ == "__main__":
    main()
