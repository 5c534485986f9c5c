#!/usr/bin/python3
"""Makes the resampler benchmark's pictures and Pillow's LANCZOS outputs of them, and
times Pillow. Three pictures like photographs, 1800 x 1200, are made with Pillow:
"landscape" (smooth colour, grain at several scales), "detail" (fine grain, sharp-edged
shapes and thin lines) and "alpha" (detail with an alpha mask of soft and hard edges).
Each is shrunk by 1.5, 3.3 and 10 times; a 600 x 400 part of each is enlarged 2 times.

    pillow_lanczos.py FOLDER ROUNDS

Writes FOLDER/NAME.rgba (raw RGBA rows), FOLDER/NAME-WxH.rgba (Pillow's output) and
FOLDER/cases.txt, a line per case: source file, its width and height, output width and
height, Pillow's output file, and the least of ROUNDS times Pillow took, in seconds
(Image.resize on an RGBA picture: premultiply, resample, un-premultiply).
"""
import os
import random
import sys
import time

from PIL import Image, ImageDraw, ImageFilter

folder, rounds = sys.argv[1], int(sys.argv[2])
os.makedirs(folder, exist_ok=True)
w, h = 1800, 1200
random.seed(1)


def noise(blur):
    im = Image.effect_noise((w, h), 64)
    return im.filter(ImageFilter.GaussianBlur(blur)) if blur else im


def stretch(im):
    lo, hi = im.getextrema()
    return im.point(lambda v: (v - lo) * 255 // max(1, hi - lo))


red = Image.linear_gradient("L").resize((w, h))
green = Image.radial_gradient("L").resize((w, h))
blue = red.rotate(90).resize((w, h))
coarse = [stretch(noise(b)) for b in (40, 12, 3)]
landscape = Image.merge("RGB", [Image.blend(Image.blend(c, coarse[i], 0.5), coarse[(i + 1) % 3], 0.3)
                                for i, c in enumerate((red, green, blue))])
fine = noise(0.6)
detail = Image.merge("RGB", [Image.blend(c, fine, 0.35) for c in (green, blue, red)])
draw = ImageDraw.Draw(detail)
for _ in range(60):
    x, y = random.randrange(w), random.randrange(h)
    r = random.randrange(10, 160)
    colour = tuple(random.randrange(256) for _ in range(3))
    if random.random() < 0.5:
        draw.ellipse((x - r, y - r, x + r, y + r), fill=colour)
    else:
        draw.rectangle((x - r, y - r // 3, x + r, y + r // 3), fill=colour)
for i in range(0, w, 37):
    draw.line((i, 0, w - i, h), fill=(255, 255, 255), width=1 + i % 3)
alpha = Image.new("L", (w, h), 0)
ImageDraw.Draw(alpha).ellipse((100, 50, w - 100, h - 50), fill=255)
alpha = Image.blend(alpha, green, 0.3)
with_alpha = detail.copy()
with_alpha.putalpha(alpha)

pictures = {"landscape": landscape.convert("RGBA"), "detail": detail.convert("RGBA"), "alpha": with_alpha}
lines = []


def case(name, source, width, height):
    source_file = f"{folder}/{name}.rgba"
    with open(source_file, "wb") as f:
        f.write(source.tobytes())
    best = float("inf")
    for _ in range(rounds):
        start = time.perf_counter()
        out = source.resize((width, height), Image.LANCZOS)
        best = min(best, time.perf_counter() - start)
    out_file = f"{folder}/{name}-{width}x{height}.rgba"
    with open(out_file, "wb") as f:
        f.write(out.tobytes())
    lines.append(f"{source_file} {source.width} {source.height} {width} {height} {out_file} {best:.6f}")


for name, im in pictures.items():
    for factor in (1.5, 3.3, 10):
        case(name, im, round(w / factor), round(h / factor))
    case(f"{name}-part", im.crop((600, 400, 1200, 800)), 1200, 800)
with open(f"{folder}/cases.txt", "w") as f:
    f.write("\n".join(lines) + "\n")
