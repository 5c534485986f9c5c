#!/usr/bin/env bash
# PNG decoding by libspng (what the PNG reader uses for large pictures), libpng's row
# reader, libdeflate inflating the whole IDAT stream and nothing more, and the
# PNG reader itself both ways (reader-fastest: libdeflate and its own SSE2 unfiltering,
# what it uses up to 64 MiB of inflated rows), on the photo corpora of
# bench/convert/run.sh: PHOTOS (500) 320 x 240 PNG files and one 4000 x 3000 PNG. The
# pixels are compared first; then the processor time of decoding each set.
#
#   bench/formats/png_decoders.sh   (ROUNDS=3 REPEAT=5 WORK=/tmp/kelvane-bench-convert)
#
# Installs libdeflate-dev, libpng-dev and python3-pil when missing: the benchmark alone
# needs them.
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
rounds=${ROUNDS:-3}
repeat=${REPEAT:-5}
photo_count=${PHOTOS:-500}
work=${WORK:-/tmp/kelvane-bench-convert}
build=${BUILD:-$here/build/bench-formats}
python=/usr/bin/python3

"$here/bench/setup" python3-pil

JOBS=${JOBS:-2} "$here/scripts/build" "$build" -DKELVANE_BENCH=ON -DKELVANE_TESTS=OFF -- kelvane_png_decoders_bench >/dev/null
bench=$build/bench/formats/kelvane_png_decoders_bench

photos=$work/photos
if [ ! -f "$photos/made-$photo_count" ]; then
  rm -rf "$photos"
  "$python" "$here/bench/convert/make_photos.py" "$photos" "$photo_count"
  touch "$photos/made-$photo_count"
fi
echo "== $photo_count PNG files, 320 x 240"
"$bench" "$rounds" "$repeat" "$photos"/png/*.png
echo "== one PNG, 4000 x 3000"
"$bench" "$rounds" "$repeat" "$photos"/big/big.png
