#!/usr/bin/python3
"""Writes pillow_lanczos_fixture.h: a small picture like a photograph (smooth colour,
grain, a sharp-edged disc and bars) and what Pillow's Image.resize(..., Image.LANCZOS)
makes of it at four sizes, as RGB bytes, for the resampler's tests.

    make_pillow_lanczos_fixture.py > pillow_lanczos_fixture.h
"""
import random

import PIL
from PIL import Image, ImageDraw, ImageFilter

w, h = 64, 48
random.seed(7)
red = Image.linear_gradient("L").resize((w, h))
green = Image.radial_gradient("L").resize((w, h))
grain = Image.new("L", (w, h))
grain.putdata([random.randrange(256) for _ in range(w * h)])
grain = grain.filter(ImageFilter.GaussianBlur(0.7))
blue = Image.blend(red.rotate(90).resize((w, h)), grain, 0.5)
photo = Image.merge("RGB", (Image.blend(red, grain, 0.25), Image.blend(green, grain, 0.25), blue))
draw = ImageDraw.Draw(photo)
draw.ellipse((30, 8, 54, 32), fill=(250, 240, 20))
for x in range(4, 24, 4):
    draw.rectangle((x, 30, x + 1, 44), fill=(10, 10, 10))

# Down by 1.5, 3.3 and 10 times the whole picture, and up by 2 its part around the
# disc's edge: (left, top, width, height) of the part, then the size.
cases = [((0, 0, w, h), (43, 32)), ((0, 0, w, h), (19, 15)), ((0, 0, w, h), (6, 5)),
         ((28, 4, 32, 24), (64, 48))]


def array(name, data):
    lines = [f"inline constexpr unsigned char {name}[] = {{"]
    for i in range(0, len(data), 24):
        lines.append("    " + ",".join(str(b) for b in data[i:i + 24]) + ",")
    lines.append("};")
    return "\n".join(lines)


print(f"// Made by make_pillow_lanczos_fixture.py with Pillow {PIL.__version__}; do not edit.")
print("#pragma once\n")
print(f"inline constexpr int kPhotoWidth = {w};")
print(f"inline constexpr int kPhotoHeight = {h};")
print(array("kPhotoRgb", photo.tobytes()))
for (x, y, pw, ph), (width, height) in cases:
    part = photo.crop((x, y, x + pw, y + ph))
    print(array(f"kPillowLanczos{width}x{height}", part.resize((width, height), Image.LANCZOS).tobytes()))
print("\n// The part of kPhotoRgb resized, and Pillow's output.")
print("struct PillowLanczosOutput {\n  int x, y, part_width, part_height;\n  int width, height;\n"
      "  const unsigned char* rgb;\n};")
print("inline constexpr PillowLanczosOutput kPillowLanczosOutputs[] = {")
for (x, y, pw, ph), (width, height) in cases:
    print(f"    {{{x}, {y}, {pw}, {ph}, {width}, {height}, kPillowLanczos{width}x{height}}},")
print("};")
