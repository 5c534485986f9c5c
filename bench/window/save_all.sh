#!/usr/bin/env bash
# The window's "Save All" against kelvane-convert on the same photos: COUNT (20) JPEG
# photos of 4000 x 3000 pixels (12 Mpx), made with Pillow, converted to ANI files by
# both ("Save All *.ani" and kelvane-convert --to ani FILES), in turn, ROUNDS (5) times
# each; prints each one's median wall time and the window's time as a ratio of the
# converter's, after checking that both wrote the same bytes.
#   bench/window/save_all.sh    (COUNT=20 ROUNDS=5 WORK=/tmp/kelvane-bench-save-all)
# Installs Pillow from Debian and what configuring bench/ asks for (bench/setup).
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
count=${COUNT:-20}
rounds=${ROUNDS:-5}
work=${WORK:-/tmp/kelvane-bench-save-all}
build=${BUILD:-$here/build/bench}
python=/usr/bin/python3  # Debian's, where python3-pil installs

"$here/bench/setup" python3-pil
"$here/scripts/build" "$build" -DKELVANE_BENCH=ON -DKELVANE_TESTS=OFF -DCMAKE_BUILD_TYPE=Release \
  -- kelvane-convert save_all >/dev/null
convert=$build/convert/kelvane-convert
save_all=$build/bench/window/save_all

mkdir -p "$work/photos"
if [ "$(find "$work/photos" -name '*.jpg' | wc -l)" -ne "$count" ]; then
  rm -f "$work"/photos/*.jpg
  "$python" - "$work/photos" "$count" <<'PY'
import random, sys
from PIL import Image, ImageFilter
folder, count = sys.argv[1], int(sys.argv[2])
w, h = 4000, 3000
# Smooth colour with grain, as a photograph compresses.
base = Image.merge("RGB", (Image.linear_gradient("L").resize((w, h)),
                           Image.radial_gradient("L").resize((w, h)),
                           Image.linear_gradient("L").rotate(90).resize((w, h))))
grain = Image.effect_noise((w, h), 30).filter(ImageFilter.GaussianBlur(1)).convert("RGB")
rng = random.Random(3)
for i in range(count):
    photo = Image.blend(base, grain, 0.1 + 0.2 * rng.random())
    photo.save(f"{folder}/photo{i:02}.jpg", quality=90)
PY
fi

export QT_QPA_PLATFORM=offscreen
# The window keeps its filter in the configuration folder: a private one here.
export XDG_CONFIG_HOME=$work/config
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
for to in ani; do
  window_times=()
  convert_times=()
  for ((round = 0; round < rounds; round++)); do
    rm -rf "$work/window" "$work/convert"
    cp -r "$work/photos" "$work/window"
    cp -r "$work/photos" "$work/convert"
    sync
    window_times+=("$("$save_all" "$work/window" "$to" 2>/dev/null | cut -d' ' -f1)")
    start=$(date +%s.%N)
    "$convert" -q --to "$to" "$work"/convert/*.jpg 2>/dev/null
    convert_times+=("$(awk -v a="$start" -v b="$(date +%s.%N)" 'BEGIN { print b - a }')")
  done
  diff -r "$work/window" "$work/convert" >/dev/null || { echo "save_all: the window and the converter differ" >&2; exit 1; }
  w=$(printf '%s\n' "${window_times[@]}" | median)
  c=$(printf '%s\n' "${convert_times[@]}" | median)
  awk -v to="$to" -v n="$count" -v w="$w" -v c="$c" \
    'BEGIN { printf "to %s, %d photos of 12 Mpx: window %.2f s, kelvane-convert %.2f s, ratio %.2f\n", to, n, w, c, w / c }'
done
rm -rf "$work/window" "$work/convert"
