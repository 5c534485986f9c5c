#!/usr/bin/env bash
# Peak memory of kelvane-convert on large pictures: 8000 x 6000 pixels as a baseline
# JPEG, a non-interlaced PNG with alpha, a progressive JPEG and an interlaced PNG, each
# converted with --to rgb565 and --to ani, measured by /usr/bin/time -v. A baseline JPEG
# and a non-interlaced PNG are converted a few rows at a time: their peak stays far below
# the picture's size (8000 x 6000 x 2 bytes = 92 MiB of words). Progressive JPEG and
# interlaced PNG may hold the picture. The last row resizes the baseline JPEG to 320 x 240
# on the way, which holds a few rows too.
#
#   bench/convert/memory.sh            (WORK=/tmp/kelvane-bench-memory)
#   CANDIDATE=PATH bench/convert/memory.sh   adds another build of kelvane-convert
#
# Installs python3-pil, ffmpeg (Pillow writes no interlaced PNG) and time from Debian
# when missing, to make the pictures and to measure.
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
work=${WORK:-/tmp/kelvane-bench-memory}
build=${BUILD:-$here/build/bench-convert}
python=/usr/bin/python3  # Debian's, where python3-pil installs

"$here/bench/setup" python3-pil ffmpeg time

JOBS=${JOBS:-2} "$here/scripts/build" "$build" -DKELVANE_BENCH=ON -DKELVANE_TESTS=OFF -- kelvane-convert >/dev/null
convert=$build/convert/kelvane-convert

mkdir -p "$work"
if [ ! -f "$work/made" ]; then
  "$python" - "$work" <<'PY'
import sys
from PIL import Image
work = sys.argv[1]
w, h = 8000, 6000
# Smooth gradients and a ring pattern: a picture a photo's size that compresses to a
# few MiB, with alpha that varies across it.
r = Image.linear_gradient("L").resize((w, h))
g = Image.radial_gradient("L").resize((w, h))
b = Image.linear_gradient("L").rotate(90).resize((w, h))
a = Image.radial_gradient("L").rotate(45).resize((w, h))
rgb = Image.merge("RGB", (r, g, b))
rgb.save(f"{work}/baseline.jpg", quality=90, progressive=False)
rgb.save(f"{work}/progressive.jpg", quality=90, progressive=True)
rgba = Image.merge("RGBA", (r, g, b, a))
rgba.save(f"{work}/plain.png", compress_level=1)
PY
  ffmpeg -nostdin -v error -y -i "$work/plain.png" -flags +ildct "$work/interlaced.png"
  touch "$work/made"
fi

tools=(kelvane-convert)
[ -n "${CANDIDATE:-}" ] && tools+=(candidate)
# Each run: the picture, then the options.
runs=()
for picture in baseline.jpg plain.png progressive.jpg interlaced.png; do
  for to in rgb565 ani; do runs+=("$picture --to $to"); done
done
runs+=("baseline.jpg --to rgb565 --resize 320x240")

printf '%-16s %-16s %-32s %14s %8s\n' tool picture options "peak RSS MiB" "wall s"
for run in "${runs[@]}"; do
  read -r picture options <<<"$run"
  for tool in "${tools[@]}"; do
    bin=$convert
    [ "$tool" = candidate ] && bin=$CANDIDATE
    rm -f "$work/out"
    # The warning that an ANI file keeps only a corner goes with the output.
    # shellcheck disable=SC2086  # the options are words
    /usr/bin/time -v -o "$work/time.txt" "$bin" -q $options -o "$work/out" "$work/$picture" 2>"$work/err" ||
      { cat "$work/err" >&2; exit 1; }
    kib=$(sed -n 's/.*Maximum resident set size (kbytes): //p' "$work/time.txt")
    wall=$(sed -n 's/.*Elapsed (wall clock) time (h:mm:ss or m:ss): //p' "$work/time.txt")
    printf '%-16s %-16s %-32s %14.1f %8s\n' "$tool" "$picture" "$options" "$(awk "BEGIN { print $kib / 1024 }")" "$wall"
  done
done
rm -f "$work/out" "$work/time.txt" "$work/err"
