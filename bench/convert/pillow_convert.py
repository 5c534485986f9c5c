"""Converts a batch with Pillow in one process, as a user of Python would.

    python3 pillow_convert.py ani|bmp|rgb565|fit:WxH OUTDIR FILE...

ani: 24-bit BMP to RGB565 words through Pillow's "BGR;16" mode (Pillow 9 has no raw
packer "BGR;16" for RGB images, so the image is converted to that mode first).
bmp: ANI picture files (128 words to a row) to 24-bit BMP through the raw unpacker
"BGR;16". Pillow widens a level to 0-255 by scaling (level * 255 / 31); the point table
maps each widened value back to level * 8 (level * 4 for green), the colours the ANI
format defines, and the BMP is saved with no resolution, as Kelvane writes it.
rgb565: any picture Pillow opens (the photo corpora's PNG and JPEG files) to RGB565
words, low byte first, under ".raw" names, as kelvane-convert --to rgb565 writes them.
fit:WxH: the same, each picture first resized with LANCZOS to fit W x H whole, aspect
ratio kept, and centred on black, as kelvane-convert --to rgb565 --resize WxH does.
"""
import os
import sys

from PIL import Image


def widened_to_shifted():
    table = list(range(256))
    five = {v * 255 // 31: v << 3 for v in range(32)}
    six = {v * 255 // 63: v << 2 for v in range(64)}
    red = [five.get(i, i) for i in table]
    green = [six.get(i, i) for i in table]
    return red + green + red


def fitted(rgb, width, height):
    """rgb resized to fit width x height whole and centred on black."""
    if width * rgb.height <= height * rgb.width:
        w, h = width, min(height, (rgb.height * width * 2 + rgb.width) // (2 * rgb.width))
    else:
        w, h = min(width, (rgb.width * height * 2 + rgb.height) // (2 * rgb.height)), height
    canvas = Image.new("RGB", (width, height))
    canvas.paste(rgb.resize((w, h), Image.LANCZOS), ((width - w) // 2, (height - h) // 2))
    return canvas


def main():
    direction, outdir, files = sys.argv[1], sys.argv[2], sys.argv[3:]
    if direction.startswith("fit:"):
        width, height = (int(side) for side in direction[4:].split("x"))
        for name in files:
            with Image.open(name) as im:
                rgb = fitted(im if im.mode == "RGB" else im.convert("RGB"), width, height)
                data = rgb.convert("BGR;16").tobytes("raw", "BGR;16")
            base = os.path.splitext(os.path.basename(name))[0]
            with open(os.path.join(outdir, base + ".raw"), "wb") as out:
                out.write(data)
    elif direction in ("ani", "rgb565"):
        extension = ".ani" if direction == "ani" else ".raw"
        for name in files:
            with Image.open(name) as im:
                rgb = im if im.mode == "RGB" else im.convert("RGB")
                data = rgb.convert("BGR;16").tobytes("raw", "BGR;16")
            base = os.path.splitext(os.path.basename(name))[0]
            with open(os.path.join(outdir, base + extension), "wb") as out:
                out.write(data)
    else:
        lut = widened_to_shifted()
        for name in files:
            with open(name, "rb") as f:
                data = f.read()
            im = Image.frombytes("RGB", (128, len(data) // 256), data, "raw", "BGR;16")
            base = os.path.splitext(os.path.basename(name))[0]
            im.point(lut).save(os.path.join(outdir, base + ".bmp"), "BMP", dpi=(0, 0))


if __name__ == "__main__":
    main()
