#!/usr/bin/env bash
# Peak memory of kelvane-convert on large pictures: 8000 x 6000 pixels as a baseline
# JPEG, a non-interlaced PNG with alpha, a progressive JPEG and an interlaced PNG, each
# converted with --to rgb565 and --to ani, measured by /usr/bin/time -v. A baseline JPEG
# and a non-interlaced PNG are converted a few rows at a time: their peak stays far below
# the picture's size (8000 x 6000 x 2 bytes = 92 MiB of words). Progressive JPEG and
# interlaced PNG may hold the picture. The last row resizes the baseline JPEG to 320 x 240
# on the way, which holds a few rows too.
#
# The second table holds runs whose pictures are held whole, against the budget that
# --memory gives (default: a quarter of the machine's memory, at most 1024 MiB): a PNG
# of 8192 x 8192 pixels into an LVGL image (ARGB8888 and RGB565) and a C header of
# ARGB8888 bytes, two 8000 x 6000 JPEGs side by side with -j 2 --memory 400, and 80
# pictures of 1200 x 900 turned with -j 1 and -j 64 --memory 20. A run over the budget
# is refused with a message ("refused"); the others should stay near the budget plus a
# fixed allowance, whatever -j.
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
if [ ! -f "$work/made-held" ]; then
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
# One colour of 8192 x 8192: a file of a few hundred kilobytes, a picture of 256 MiB.
Image.new("RGBA", (8192, 8192), (200, 30, 40, 255)).save(f"{work}/huge.png", compress_level=9)
import os
os.makedirs(f"{work}/many", exist_ok=True)
small = rgb.resize((1200, 900))
for i in range(80):
    small.save(f"{work}/many/{i:02}.jpg", quality=90)
PY
  cp "$work/baseline.jpg" "$work/baseline2.jpg"
  ffmpeg -nostdin -v error -y -i "$work/plain.png" -flags +ildct "$work/interlaced.png"
  touch "$work/made-held"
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

echo
# Each run: a name, the budget in MiB (empty: the default), then the options and files.
default_mib=$(awk '/MemTotal/ { m = int($2 / 1024 / 4); print (m > 1024 ? 1024 : m) }' /proc/meminfo)
held=(
  "huge-lvgl-bin|--to lvgl-bin --cf argb8888 -o $work/out huge.png"
  "huge-lvgl-bin|--memory 64 --to lvgl-bin --cf argb8888 -o $work/out huge.png"
  "huge-lvgl|--to lvgl -o $work/out huge.png"
  "huge-c|--to c --cf argb8888 -o $work/out huge.png"
  "two-jpegs|-j 2 --memory 400 --to lvgl-bin --cf argb8888 --output-dir $work/outs baseline.jpg baseline2.jpg"
  "80-pictures|-j 1 --memory 20 --rotate 90 --to rgb565 --output-dir $work/outs many"
  "80-pictures|-j 64 --memory 20 --rotate 90 --to rgb565 --output-dir $work/outs many"
)
printf '%-16s %-14s %-52s %12s %12s %8s\n' tool case options "peak RSS MiB" "budget MiB" "wall s"
for run in "${held[@]}"; do
  name=${run%%|*}
  options=${run#*|}
  budget=$default_mib
  [[ $options =~ --memory\ ([0-9]+) ]] && budget=${BASH_REMATCH[1]}
  for tool in "${tools[@]}"; do
    bin=$convert
    [ "$tool" = candidate ] && bin=$CANDIDATE
    rm -rf "$work/out" "$work/outs"
    mkdir -p "$work/outs"
    status=0
    # shellcheck disable=SC2086  # the options are words
    (cd "$work" && /usr/bin/time -v -o "$work/time.txt" "$bin" -q -f $options 2>"$work/err") || status=$?
    kib=$(sed -n 's/.*Maximum resident set size (kbytes): //p' "$work/time.txt")
    wall=$(sed -n 's/.*Elapsed (wall clock) time (h:mm:ss or m:ss): //p' "$work/time.txt")
    shown=$(echo "$options" | sed "s|$work/||g")
    [ "$status" -ne 0 ] && wall="$wall refused"
    [ "$status" -ne 0 ] && ! grep -q "that --memory allows" "$work/err" && { cat "$work/err" >&2; wall="$wall (failed)"; }
    printf '%-16s %-14s %-52s %12.1f %12s %8s\n' "$tool" "$name" "$shown" "$(awk "BEGIN { print $kib / 1024 }")" "$budget" "$wall"
  done
done
rm -rf "$work/out" "$work/outs" "$work/time.txt" "$work/err"
