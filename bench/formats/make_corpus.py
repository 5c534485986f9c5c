#!/usr/bin/python3
"""Writes the decoding benchmark's files with Pillow: one 1024 x 768 picture, smooth
colour with grain like a photograph's, in each kind the readers handle, and a PNG bomb
(100,000 x 100,000 pixels claimed in a few bytes).

    make_corpus.py FOLDER
"""
import io
import os
import struct
import sys
import zlib

from PIL import Image, ImageFilter

folder = sys.argv[1]
os.makedirs(folder, exist_ok=True)
w, h = 1024, 768
red = Image.linear_gradient("L").resize((w, h))
green = Image.radial_gradient("L").resize((w, h))
grain = Image.effect_noise((w, h), 40).filter(ImageFilter.GaussianBlur(1))
blue = Image.blend(red.rotate(90).resize((w, h)), grain, 0.5)
photo = Image.merge("RGB", (Image.blend(red, grain, 0.2), Image.blend(green, grain, 0.2), blue))
alpha = Image.radial_gradient("L").resize((w, h))
with_alpha = photo.copy()
with_alpha.putalpha(alpha)

photo.save(f"{folder}/png-rgb.png")
with_alpha.save(f"{folder}/png-rgba.png")
photo.convert("L").save(f"{folder}/png-grey.png")
palette = photo.quantize(256)
palette.save(f"{folder}/png-palette-trns.png", transparency=bytes(range(256)))
photo.save(f"{folder}/jpeg-baseline.jpg", quality=90)
photo.save(f"{folder}/jpeg-progressive.jpg", quality=90, progressive=True)
photo.convert("L").save(f"{folder}/jpeg-grey.jpg", quality=90)
palette.save(f"{folder}/gif.gif")
photo.save(f"{folder}/webp-lossy.webp", quality=80)
photo.save(f"{folder}/webp-lossless.webp", lossless=True)
with_alpha.save(f"{folder}/webp-lossless-alpha.webp", lossless=True)


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))


ihdr = struct.pack(">IIBBBBB", 100000, 100000, 8, 2, 0, 0, 0)
bomb = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + chunk(b"IDAT", zlib.compress(bytes(300001) * 8, 9)) + chunk(b"IEND", b"")
os.makedirs(f"{folder}/bomb", exist_ok=True)
with open(f"{folder}/bomb/bomb.png", "wb") as f:
    f.write(bomb)
# Pictures within the limits that claim far more than their few bytes hold: 8192 x 8192
# PNG and WebP files cut short after their first rows.
ihdr = struct.pack(">IIBBBBB", 8192, 8192, 8, 2, 0, 0, 0)
claims = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + chunk(b"IDAT", zlib.compress(bytes(24577) * 4, 9)[:-4])
with open(f"{folder}/bomb/claims-8192.png", "wb") as f:
    f.write(claims)
tiny = io.BytesIO()
Image.new("RGB", (8192, 8192), (10, 20, 30)).save(tiny, "webp", lossless=True)
with open(f"{folder}/bomb/claims-8192.webp", "wb") as f:
    f.write(tiny.getvalue()[:-8])
