#!/usr/bin/env bash
# The picture readers against libpng, Qt's QImageReader and Pillow on the same files:
# first every file's pixels are compared (PNG, GIF and WebP with Pillow's decode, JPEG
# with djpeg's), then each tool decodes every file of a kind from memory, ROUNDS rounds
# in one process, REPEAT times interleaved; the median processor time a round takes is
# printed per kind, with its ratio to Pillow's. Last, the peak memory of reading a PNG
# that claims 100,000 x 100,000 pixels in a few KB and of PNG and WebP files that claim
# 8192 x 8192 pixels but end early.
#
#   bench/formats/run.sh            (ROUNDS=5 REPEAT=5 WORK=/tmp/kelvane-bench-formats)
#
# Installs python3-pil, qt6-image-formats-plugins (Qt's WebP reader), libpng-dev and
# time when missing: the benchmark alone needs them.
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
rounds=${ROUNDS:-5}
repeat=${REPEAT:-5}
work=${WORK:-/tmp/kelvane-bench-formats}
build=${BUILD:-$here/build/bench-formats}
python=/usr/bin/python3  # Debian's, where python3-pil installs

"$here/bench/setup" python3-pil qt6-image-formats-plugins time

JOBS=${JOBS:-2} "$here/scripts/build" "$build" -DKELVANE_BENCH=ON -DKELVANE_TESTS=OFF \
  -- kelvane_decode_bench kelvane_qt_decode_bench >/dev/null
ours=$build/bench/formats/kelvane_decode_bench
qt=$build/bench/formats/kelvane_qt_decode_bench
export QT_QPA_PLATFORM=offscreen

corpus=$work/corpus
[ -f "$corpus/png-rgb.png" ] || "$python" "$here/bench/formats/make_corpus.py" "$corpus"
all=("$corpus"/*.png "$corpus"/*.jpg "$corpus"/*.gif "$corpus"/*.webp)

rm -rf "$work/dump" && mkdir -p "$work/dump"
"$ours" dump "$work/dump" "${all[@]}"
"$python" "$here/bench/formats/pillow_decode.py" same "$work/dump" "${all[@]}" || true

times=$work/times.txt
: >"$times"
for kind in png jpg gif webp; do
  files=("$corpus"/*."$kind")
  tools=(kelvane qt pillow)
  [ "$kind" = png ] && tools+=(libpng)
  for ((r = 0; r < repeat; r++)); do
    for tool in "${tools[@]}"; do
      case $tool in
        kelvane | libpng) line=$("$ours" time "$tool" "$rounds" "${files[@]}") ;;
        qt) line=$("$qt" "$rounds" "${files[@]}" 2> >(grep -v XDG_RUNTIME_DIR >&2)) ;;
        pillow) line=$("$python" "$here/bench/formats/pillow_decode.py" time "$rounds" "${files[@]}") ;;
      esac
      echo "$kind $tool $line" >>"$times"
    done
  done
done

"$python" - "$times" "$rounds" "$repeat" <<'PY'
import statistics, sys
rows = [l.split() for l in open(sys.argv[1])]
print(f"\nprocessor ms to decode each kind's files once (median of {sys.argv[3]} runs of {sys.argv[2]} rounds)")
print(f"{'files':6} {'tool':8} {'ms':>8} {'Mpixel/s':>9} {'x Pillow':>9}")
for kind in ("png", "jpg", "gif", "webp"):
    t = {}
    px = {}
    for r in rows:
        if r[0] == kind:
            t.setdefault(r[1], []).append(float(r[2]))
            px[r[1]] = int(r[3])
    med = {k: statistics.median(v) for k, v in t.items()}
    for k, v in med.items():
        print(f"{kind:6} {k:8} {v * 1000:8.1f} {px[k] / v / 1e6:9.1f} {v / med['pillow']:9.2f}")
PY

echo
for f in "$corpus"/bomb/*; do
  /usr/bin/time -f '%M' -o "$work/rss" "$ours" dump "$work/dump" "$f" 2>"$work/bomb.txt" || true
  echo "$(basename "$f") ($(stat -c %s "$f") bytes): $(head -n 1 "$work/bomb.txt"); peak RSS $(($(tail -n 1 "$work/rss") / 1024)) MiB"
done
