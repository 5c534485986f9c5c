#!/usr/bin/python3
"""Pillow's side of the decoding benchmark.

    pillow_decode.py time ROUNDS FILE...   seconds a round takes to decode every file
                                           (bytes read beforehand) and the pixels decoded
    pillow_decode.py same DUMPDIR FILE...  compares each file's Pillow decode with the
                                           picture kelvane_decode_bench dumped for it

Pixels are compared as the readers give them: alpha composited over black by
(c * a + 127) / 255, Pillow's RGBA conversion giving palette and key transparency.
JPEG files are compared with djpeg's output instead, the reader's reference.
"""
import io
import subprocess
import sys
import time

from PIL import Image


def ours(dumpdir, name):
    with open(f"{dumpdir}/{name.rsplit('/', 1)[-1]}.rgb", "rb") as f:
        size = f.readline().split()
        return (int(size[0]), int(size[1])), f.read()


def pillow_rgb(name):
    if name.endswith(".jpg"):
        ppm = subprocess.run(["djpeg", "-ppm", name], check=True, capture_output=True).stdout
        im = Image.open(io.BytesIO(ppm)).convert("RGB")
        return im.size, im.tobytes(), "djpeg"
    im = Image.open(name).convert("RGBA")
    rgba = im.tobytes()
    out = bytearray(len(rgba) // 4 * 3)
    for i in range(len(rgba) // 4):
        a = rgba[4 * i + 3]
        for c in range(3):
            out[3 * i + c] = (rgba[4 * i + c] * a + 127) // 255
    return im.size, bytes(out), "Pillow"


def main():
    mode = sys.argv[1]
    files = sys.argv[3:]
    if mode == "time":
        rounds = int(sys.argv[2])
        data = [open(n, "rb").read() for n in files]
        start = time.process_time()
        pixels = 0
        for _ in range(rounds):
            for b in data:
                im = Image.open(io.BytesIO(b))
                im.load()
                pixels += im.size[0] * im.size[1]
        print(f"{(time.process_time() - start) / rounds:.4f} {pixels // rounds}")
        return
    failed = False
    for name in files:
        size, mine = ours(sys.argv[2], name)
        ref_size, ref, ref_name = pillow_rgb(name)
        differ = sum(1 for i in range(0, len(ref), 3) if mine[i:i + 3] != ref[i:i + 3]) if size == ref_size else -1
        print(f"{name.rsplit('/', 1)[-1]:26} {'same pixels as ' + ref_name if differ == 0 else f'{differ} pixels differ from {ref_name}'}")
        failed |= differ != 0
    sys.exit(1 if failed else 0)


main()
