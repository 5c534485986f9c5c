#!/usr/bin/python3
"""Writes a seed corpus for the PNG, JPEG, GIF and WebP reader fuzzers with Pillow: small
pictures of every kind each reader handles, and for the camera orientation reader's
fuzzer JPEG, PNG and WebP files with EXIF data. Usage: make_picture_seeds.py FOLDER; the
seeds land in FOLDER/png, FOLDER/jpeg, FOLDER/gif, FOLDER/webp and FOLDER/exif."""
import os
import struct
import sys

from PIL import Image

folder = sys.argv[1]
for kind in ("png", "jpeg", "gif", "webp", "exif"):
    os.makedirs(os.path.join(folder, kind), exist_ok=True)


def gradient(mode, w=13, h=9):
    im = Image.new("RGBA", (w, h))
    im.putdata([(x * 19 % 256, y * 27 % 256, (x * y * 7) % 256, (x + y) * 23 % 256)
                for y in range(h) for x in range(w)])
    return im.convert(mode)


n = 0


def save(kind, im, **options):
    global n
    im.save(os.path.join(folder, kind, f"seed{n}.{kind}"), **options)
    n += 1


for mode in ("1", "L", "LA", "P", "RGB", "RGBA", "I;16"):
    for interlace in (0, 1):
        save("png", gradient("RGBA" if mode == "I;16" else mode).convert(mode) if mode != "I;16"
             else gradient("L").convert("I").point(lambda v: v * 257).convert("I;16"), interlace=interlace)
p = gradient("P")
save("png", p, transparency=bytes(range(0, 256, 16)))
save("png", gradient("L").quantize(4), bits=2)
for mode in ("L", "RGB"):
    save("jpeg", gradient(mode), quality=90)
    save("jpeg", gradient(mode), quality=60, progressive=True)
save("jpeg", gradient("RGB"), quality=75, subsampling=0)
save("gif", gradient("P"))
save("gif", gradient("P"), interlace=True, transparency=3)
frames = [gradient("P"), gradient("P").rotate(90)]
save("gif", frames[0], save_all=True, append_images=frames[1:])
save("webp", gradient("RGB"), lossless=True)
save("webp", gradient("RGBA"), lossless=True)
save("webp", gradient("RGB"), quality=80)
save("webp", gradient("RGBA"), quality=80)
save("webp", gradient("RGBA"), save_all=True, append_images=[gradient("RGBA").rotate(90)], lossless=True)


def big_endian_exif(orientation):
    """EXIF data in Motorola byte order ("MM"), which Pillow does not write: a TIFF
    header, one directory with the width, height and orientation, and no next one."""
    entries = [(0x0100, 3, 1, 13), (0x0101, 3, 1, 9), (0x0112, 3, 1, orientation)]
    tiff = b"MM\x00\x2a" + struct.pack(">I", 8) + struct.pack(">H", len(entries))
    for tag, kind, count, value in entries:
        tiff += struct.pack(">HHIHH", tag, kind, count, value, 0)
    return b"Exif\x00\x00" + tiff + struct.pack(">I", 0)


for orientation in range(1, 9):
    exif = Image.Exif()
    exif[0x0100] = 13
    exif[0x0112] = orientation
    little = exif.tobytes()
    for data in (little, big_endian_exif(orientation)):
        im = gradient("RGB")
        im.save(os.path.join(folder, "exif", f"seed{n}.jpeg"), quality=50, exif=data)
        im.save(os.path.join(folder, "exif", f"seed{n}.png"), exif=data)
        im.save(os.path.join(folder, "exif", f"seed{n}.webp"), lossless=True, exif=data)
        n += 1
print(f"{n} seeds written to {folder}")
