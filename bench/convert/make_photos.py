#!/usr/bin/python3
"""Writes the photo corpora of bench/convert/run.sh with Pillow: COUNT photo-like
320 x 240 pictures (smooth colour with grain like a photograph's, each a different
window of a larger scene) as PNG files and as JPEG files, and one 4000 x 3000 PNG.

    make_photos.py FOLDER COUNT
"""
import os
import random
import sys

from PIL import Image, ImageFilter


def scene(w, h):
    """Gradients for colour, blurred noise for grain: compresses as a photograph does."""
    red = Image.linear_gradient("L").resize((w, h))
    green = Image.radial_gradient("L").resize((w, h))
    grain = Image.effect_noise((w, h), 40).filter(ImageFilter.GaussianBlur(1))
    blue = Image.blend(red.rotate(90).resize((w, h)), grain, 0.5)
    return Image.merge("RGB", (Image.blend(red, grain, 0.2), Image.blend(green, grain, 0.2), blue))


folder, count = sys.argv[1], int(sys.argv[2])
for kind in ("png", "jpeg", "big"):
    os.makedirs(f"{folder}/{kind}", exist_ok=True)
w, h = 320, 240
large = scene(1280, 960)
rng = random.Random(2)
for i in range(count):
    x, y = rng.randrange(1280 - w), rng.randrange(960 - h)
    photo = large.crop((x, y, x + w, y + h))
    if i % 2:
        photo = photo.transpose(Image.Transpose.FLIP_LEFT_RIGHT)
    photo.save(f"{folder}/png/{i:04d}.png")
    photo.save(f"{folder}/jpeg/{i:04d}.jpg", quality=90)
scene(4000, 3000).save(f"{folder}/big/big.png")
