#!/usr/bin/env bash
# Times kelvane-convert against cp, a floor loop, ffmpeg and Pillow on one corpus:
# 1,000 24-bit 255 x 255 BMPs and 1,000 ANI picture files of 128 x 128. Every tool is
# first checked to write the same bytes as kelvane-convert; then all are run in turn,
# interleaved, ROUNDS times, and the medians, their ratios and peak memory are printed.
# The last column, the median processor time (user + system), is less disturbed than
# wall time when other work shares the machine.
#
# kelvane-convert runs twice: with its default number of workers (one per CPU it may
# use), and as "kelvane -j 1", one file after the other.
#
#   bench/convert/run.sh            (COUNT=1000 ROUNDS=7 WORK=/tmp/kelvane-bench-convert)
#   COUNT=10000 ROUNDS=3 bench/convert/run.sh   (how the time grows with the files)
#
# CANDIDATE=PATH adds another build of kelvane-convert (a change under test) as a row, in
# the photo sets as "candidate" and "candidate-j1", whose outputs must be kelvane-convert's
# bytes too.
#
# Then the pictures people have, to raw RGB565 (--to rgb565): PHOTOS (500) photo-like
# 320 x 240 PNG files, as many JPEG files of the same pictures, and one 4000 x 3000 PNG
# (made by make_photos.py), against ffmpeg and Pillow each converting the whole set in one
# process. ffmpeg's and Pillow's PNG outputs must be kelvane-convert's bytes, and
# Pillow's JPEG outputs too (both decode with libjpeg-turbo); ffmpeg decodes JPEG with its
# own transform and colour conversion, so only its outputs' sizes are checked.
# The PNG set also goes to LVGL 9 C sources with an alpha plane (--to lvgl --cf
# rgb565a8, rows "lvgl" and "lvgl-j1"); neither ffmpeg nor Pillow writes those, so
# these rows are compared with kelvane-convert's own --to rgb565 rows instead.
#
# Then a resize for a panel (part "resize"): the PNG set to raw RGB565 with --resize
# 240x320 (the whole picture centred on black), against Pillow resizing each picture with
# LANCZOS to the same place and packing RGB565, in one process. The resamplers differ, so
# only the outputs' sizes must match; their largest difference is printed.
#
# PARTS="lcd photos resize" (the default) runs every part; PARTS=photos the second alone.
#
# Installs ffmpeg, python3-pil and time from Debian when missing (and the benchmark
# libraries that configuring bench/ asks for, through bench/setup): the benchmark alone
# needs them, never the build or the tests.
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
count=${COUNT:-1000}
photo_count=${PHOTOS:-500}
parts=${PARTS:-lcd photos resize}
rounds=${ROUNDS:-7}
work=${WORK:-/tmp/kelvane-bench-convert}
build=${BUILD:-$here/build/bench-convert}
python=/usr/bin/python3  # Debian's, where python3-pil installs

"$here/bench/setup" ffmpeg python3-pil time

JOBS=${JOBS:-2} "$here/scripts/build" "$build" -DKELVANE_BENCH=ON -DKELVANE_TESTS=OFF \
  -- kelvane-convert kelvane_convert_floor kelvane_convert_corpus >/dev/null
convert=$build/convert/kelvane-convert
floor=$build/bench/convert/kelvane_convert_floor

out=$work/out
fresh_out() { rm -rf "$out"; mkdir -p "$out"; }

if [[ " $parts " == *" lcd "* ]]; then
corpus=$work/corpus
if [ ! -f "$corpus/made-$count" ]; then
  rm -rf "$corpus"
  "$build/bench/convert/kelvane_convert_corpus" "$corpus" "$count"
  touch "$corpus/made-$count"
fi
bmps=("$corpus"/bmp/*.bmp)
anis=("$corpus"/ani/*.ani)

# command_for TOOL DIR OUT: sets cmd to the command line that converts the corpus in the
# direction DIR (ani or bmp) into the folder OUT.
command_for() {
  local tool=$1 dir=$2 out=$3
  case $tool-$dir in
    kelvane-convert-ani) cmd=("$convert" -q --to ani --output-dir "$out" "$corpus/bmp") ;;
    kelvane-convert-bmp) cmd=("$convert" -q --to bmp --output-dir "$out" "$corpus/ani") ;;
    kelvane-j1-ani) cmd=("$convert" -q -j 1 --to ani --output-dir "$out" "$corpus/bmp") ;;
    kelvane-j1-bmp) cmd=("$convert" -q -j 1 --to bmp --output-dir "$out" "$corpus/ani") ;;
    # Raw RGB565 of the same pictures: the same words as --to ani, under ".raw" names; and
    # back, the ANI files read as raw rows of 128.
    rgb565-ani) cmd=("$convert" -q --to rgb565 --output-dir "$out" "$corpus/bmp") ;;
    rgb565-bmp) cmd=("$convert" -q --to bmp --from rgb565 --width 128 --output-dir "$out" "${anis[@]}") ;;
    candidate-ani) cmd=("$CANDIDATE" -q --to ani --output-dir "$out" "$corpus/bmp") ;;
    candidate-bmp) cmd=("$CANDIDATE" -q --to bmp --output-dir "$out" "$corpus/ani") ;;
    cp-ani) cmd=(cp "${bmps[@]}" "$out/") ;;
    cp-bmp) cmd=(cp "${anis[@]}" "$out/") ;;
    floor-ani) cmd=("$floor" ani "$out" "${bmps[@]}") ;;
    floor-bmp) cmd=("$floor" bmp "$out" "${anis[@]}") ;;
    ffmpeg-ani)
      # swscale's default path goes through YUV and dithers; plain point conversion does not.
      cmd=(ffmpeg -nostdin -v error -f image2 -start_number 0 -i "$corpus/bmp/%04d.bmp"
           -vf 'scale=flags=neighbor:sws_dither=none,format=rgb565le'
           -c:v rawvideo -f image2 -start_number 0 "$out/%04d.ani") ;;
    ffmpeg-bmp)
      # ffmpeg widens 5 and 6 bits by copying the high bits down; the table clears them.
      cmd=(ffmpeg -nostdin -v error -f image2 -c:v rawvideo -pixel_format rgb565le -video_size 128x128
           -start_number 0 -i "$corpus/ani/%04d.ani"
           -vf 'scale=flags=neighbor:sws_dither=none,format=bgr24,lutrgb=r=bitand(val\,248):g=bitand(val\,252):b=bitand(val\,248)'
           -c:v bmp -f image2 -start_number 0 "$out/%04d.bmp") ;;
    pillow-ani) cmd=("$python" "$here/bench/convert/pillow_convert.py" ani "$out" "${bmps[@]}") ;;
    pillow-bmp) cmd=("$python" "$here/bench/convert/pillow_convert.py" bmp "$out" "${anis[@]}") ;;
  esac
}

tools=(kelvane-convert kelvane-j1 rgb565 cp floor ffmpeg pillow)
others=(kelvane-j1 rgb565 floor ffmpeg pillow)
if [ -n "${CANDIDATE:-}" ]; then
  tools+=(candidate)
  others+=(candidate)
fi

# Same bytes first: each converter's output must equal kelvane-convert's, file by file.
for dir in ani bmp; do
  fresh_out; command_for kelvane-convert "$dir" "$out"; "${cmd[@]}"; rm -rf "$work/reference"; mv "$out" "$work/reference"
  [ "$(ls "$work/reference" | wc -l)" -eq "$count" ] || { echo "kelvane-convert wrote too few files" >&2; exit 1; }
  for tool in "${others[@]}"; do
    fresh_out; command_for "$tool" "$dir" "$out"; "${cmd[@]}"
    if [ "$tool" = rgb565 ] && [ "$dir" = ani ]; then
      for f in "$out"/*.raw; do mv "$f" "${f%.raw}.ani"; done
    fi
    if ! diff -r -q "$work/reference" "$out" >/dev/null; then
      echo "bench: $tool --to $dir does not write the same bytes as kelvane-convert" >&2
      exit 1
    fi
  done
done
echo "same bytes: ${others[*]} match kelvane-convert in both directions ($count files)"

# Interleaved timing: every round runs each tool once per direction, starting with a
# different tool each round.
times=$work/times.txt
: >"$times"
for ((r = 0; r < rounds; r++)); do
  for ((i = 0; i < ${#tools[@]}; i++)); do
    tool=${tools[$(((i + r) % ${#tools[@]}))]}
    for dir in ani bmp; do
      fresh_out
      command_for "$tool" "$dir" "$out"
      start=$EPOCHREALTIME
      /usr/bin/time -f '%M %U %S' -o "$work/rss" "${cmd[@]}"
      end=$EPOCHREALTIME
      echo "$dir $tool $start $end $(tail -n 1 "$work/rss")" >>"$times"
    done
  done
done
rm -rf "$out"

"$python" - "$times" "$count" "$rounds" "${tools[@]}" <<'PY'
import statistics, sys
rows = [l.split() for l in open(sys.argv[1])]
count, rounds, tools = sys.argv[2], sys.argv[3], sys.argv[4:]
names = {"ani": "BMP to ANI (--to ani)", "bmp": "ANI to BMP (--to bmp)"}
for d in ("ani", "bmp"):
    t = {k: statistics.median(float(r[3]) - float(r[2]) for r in rows if r[0] == d and r[1] == k) for k in tools}
    cpu = {k: statistics.median(float(r[5]) + float(r[6]) for r in rows if r[0] == d and r[1] == k) for k in tools}
    rss = {k: max(int(r[4]) for r in rows if r[0] == d and r[1] == k) for k in tools}
    other = min(t["ffmpeg"], t["pillow"])
    print(f"\n{names[d]}: {count} files, median of {rounds} interleaved runs")
    print(f"{'tool':16} {'median s':>9} {'x cp':>6} {'x floor':>8} {'x fastest other':>16} {'peak RSS MiB':>13} {'cpu s':>6}")
    for k in tools:
        print(f"{k:16} {t[k]:9.3f} {t[k]/t['cp']:6.2f} {t[k]/t['floor']:8.2f} {t[k]/other:16.2f} {rss[k]/1024:13.1f} {cpu[k]:6.2f}")
    k, k1 = t["kelvane-convert"], t["kelvane-j1"]
    print(f"targets: -j 1 x floor {k1/t['floor']:.2f} (<= 1.2), default x cp {k/t['cp']:.2f} (<= 1.0), "
          f"fastest other / default {other/k:.2f} (>= 3), "
          f"peak RSS -j 1 {rss['kelvane-j1']/1024:.1f} MiB (< 8), default {rss['kelvane-convert']/1024:.1f} MiB (< 16), "
          f"rgb565 / default {t['rgb565']/k:.2f} (<= 1.0)")
PY
fi

photos=$work/photos
# The photo sets, made once for the parts that take them.
make_photos() {
  if [ ! -f "$photos/made-$photo_count" ]; then
    rm -rf "$photos"
    "$python" "$here/bench/convert/make_photos.py" "$photos" "$photo_count"
    touch "$photos/made-$photo_count"
  fi
}

# The outputs of two folders, file by file in name order: same_outputs A B [sizes].
same_outputs() {
  local a=("$1"/*) b=("$2"/*)
  [ ${#a[@]} -eq ${#b[@]} ] || return 1
  for i in "${!a[@]}"; do
    if [ "${3:-}" = sizes ]; then
      [ "$(stat -c %s "${a[$i]}")" -eq "$(stat -c %s "${b[$i]}")" ] || return 1
    else
      cmp -s "${a[$i]}" "${b[$i]}" || return 1
    fi
  done
}

if [[ " $parts " == *" photos "* ]]; then
make_photos
declare -A pattern=([png]=%04d.png [jpeg]=%04d.jpg [big]=big.png)

# photo_command TOOL SET OUT: sets cmd to the command line that converts the set (png,
# jpeg or big) into the folder OUT.
photo_command() {
  local tool=$1 set=$2 out=$3
  local files=("$photos/$set"/*)
  case $tool in
    kelvane-convert) cmd=("$convert" -q --to rgb565 --output-dir "$out" "$photos/$set") ;;
    kelvane-j1) cmd=("$convert" -q -j 1 --to rgb565 --output-dir "$out" "$photos/$set") ;;
    lvgl) cmd=("$convert" -q --to lvgl --cf rgb565a8 --output-dir "$out" "$photos/$set") ;;
    lvgl-j1) cmd=("$convert" -q -j 1 --to lvgl --cf rgb565a8 --output-dir "$out" "$photos/$set") ;;
    candidate) cmd=("$CANDIDATE" -q --to rgb565 --output-dir "$out" "$photos/$set") ;;
    candidate-j1) cmd=("$CANDIDATE" -q -j 1 --to rgb565 --output-dir "$out" "$photos/$set") ;;
    ffmpeg)
      cmd=(ffmpeg -nostdin -v error -f image2 -start_number 0 -i "$photos/$set/${pattern[$set]}"
           -vf 'scale=flags=neighbor:sws_dither=none,format=rgb565le'
           -c:v rawvideo -f image2 -start_number 0 "$out/%04d.raw") ;;
    pillow) cmd=("$python" "$here/bench/convert/pillow_convert.py" rgb565 "$out" "${files[@]}") ;;
  esac
}
photo_tools=(kelvane-convert kelvane-j1 ffmpeg pillow lvgl lvgl-j1)
photo_peers=(kelvane-j1 ffmpeg pillow)
if [ -n "${CANDIDATE:-}" ]; then
  photo_tools+=(candidate candidate-j1)
  photo_peers+=(candidate candidate-j1)
fi
# The sets each tool converts: the LVGL rows the PNG set alone.
sets_of() { case $1 in lvgl*) sets=(png) ;; *) sets=(png jpeg big) ;; esac; }

for set in png jpeg big; do
  fresh_out; photo_command kelvane-convert "$set" "$out"; "${cmd[@]}"; rm -rf "$work/reference"; mv "$out" "$work/reference"
  for tool in "${photo_peers[@]}"; do
    fresh_out; photo_command "$tool" "$set" "$out"; "${cmd[@]}"
    check=bytes
    [ "$tool-$set" = ffmpeg-jpeg ] && check=sizes
    if ! same_outputs "$work/reference" "$out" "$check"; then
      echo "bench: $tool on the $set set does not write the same $check as kelvane-convert" >&2
      exit 1
    fi
  done
done
echo "same outputs: ${photo_peers[*]} match kelvane-convert on the photo sets (ffmpeg's JPEG outputs in size only)"
# The LVGL rows: one C source a PNG file, the same with and without -j 1.
fresh_out; photo_command lvgl png "$out"; "${cmd[@]}"; rm -rf "$work/reference"; mv "$out" "$work/reference"
[ "$(ls "$work/reference" | wc -l)" -eq "$photo_count" ] || { echo "bench: --to lvgl wrote too few files" >&2; exit 1; }
fresh_out; photo_command lvgl-j1 png "$out"; "${cmd[@]}"
same_outputs "$work/reference" "$out" || { echo "bench: --to lvgl -j 1 does not write the same bytes" >&2; exit 1; }

times=$work/photo-times.txt
: >"$times"
for ((r = 0; r < rounds; r++)); do
  for ((i = 0; i < ${#photo_tools[@]}; i++)); do
    tool=${photo_tools[$(((i + r) % ${#photo_tools[@]}))]}
    sets_of "$tool"
    for set in "${sets[@]}"; do
      fresh_out
      photo_command "$tool" "$set" "$out"
      start=$EPOCHREALTIME
      /usr/bin/time -f '%M %U %S' -o "$work/rss" "${cmd[@]}"
      end=$EPOCHREALTIME
      echo "$set $tool $start $end $(tail -n 1 "$work/rss")" >>"$times"
    done
  done
done
rm -rf "$out"

"$python" - "$times" "$photo_count" "$rounds" "${photo_tools[@]}" <<'PY'
import statistics, sys
rows = [l.split() for l in open(sys.argv[1])]
count, rounds, tools = sys.argv[2], sys.argv[3], sys.argv[4:]
names = {"png": f"{count} PNG files, 320 x 240", "jpeg": f"{count} JPEG files, 320 x 240", "big": "one PNG, 4000 x 3000"}
goals = {"png": 2, "jpeg": 3, "big": 2}
for s in ("png", "jpeg", "big"):
    here = [k for k in tools if any(r[0] == s and r[1] == k for r in rows)]
    t = {k: statistics.median(float(r[3]) - float(r[2]) for r in rows if r[0] == s and r[1] == k) for k in here}
    cpu = {k: statistics.median(float(r[5]) + float(r[6]) for r in rows if r[0] == s and r[1] == k) for k in here}
    rss = {k: max(int(r[4]) for r in rows if r[0] == s and r[1] == k) for k in here}
    other = min(t["ffmpeg"], t["pillow"])
    # The LVGL rows have no peer: their ratio is to kelvane-convert's --to rgb565 row run
    # with the same workers.
    own = {"lvgl": "kelvane-convert", "lvgl-j1": "kelvane-j1"}
    print(f"\n{names[s]} to --to rgb565 (lvgl rows: --to lvgl --cf rgb565a8): median of {rounds} interleaved runs")
    print(f"{'tool':16} {'median s':>9} {'x fastest other':>16} {'x own rgb565':>13} {'peak RSS MiB':>13} {'cpu s':>6}")
    for k in here:
        versus = f"{t[k]/other:16.2f}" if k not in own else f"{'no peer':>16}"
        mine = f"{t[k]/t[own[k]]:13.2f}" if k in own else f"{'':>13}"
        print(f"{k:16} {t[k]:9.3f} {versus} {mine} {rss[k]/1024:13.1f} {cpu[k]:6.2f}")
    print(f"target: fastest other / default {other/t['kelvane-convert']:.2f} (>= {goals[s]})")
PY
fi

if [[ " $parts " == *" resize "* ]]; then
make_photos
# resize_command TOOL OUT: sets cmd to the command line that fits the PNG set to 240 x 320
# into the folder OUT.
resize_command() {
  local tool=$1 out=$2
  case $tool in
    resize) cmd=("$convert" -q --to rgb565 --resize 240x320 --output-dir "$out" "$photos/png") ;;
    resize-j1) cmd=("$convert" -q -j 1 --to rgb565 --resize 240x320 --output-dir "$out" "$photos/png") ;;
    pillow-resize) cmd=("$python" "$here/bench/convert/pillow_convert.py" fit:240x320 "$out" "$photos/png"/*) ;;
  esac
}
resize_tools=(resize resize-j1 pillow-resize)

fresh_out; resize_command resize "$out"; "${cmd[@]}"; rm -rf "$work/reference"; mv "$out" "$work/reference"
[ "$(ls "$work/reference" | wc -l)" -eq "$photo_count" ] || { echo "bench: --resize wrote too few files" >&2; exit 1; }
fresh_out; resize_command resize-j1 "$out"; "${cmd[@]}"
same_outputs "$work/reference" "$out" || { echo "bench: --resize -j 1 does not write the same bytes" >&2; exit 1; }
fresh_out; resize_command pillow-resize "$out"; "${cmd[@]}"
same_outputs "$work/reference" "$out" sizes || { echo "bench: Pillow's fitted pictures are not 240 x 320" >&2; exit 1; }
# How far apart the two resamplers' pictures are, in RGB565 levels.
"$python" - "$work/reference" "$out" <<'PY'
import os, sys
from PIL import Image, ImageChops, ImageStat
a_dir, b_dir = sys.argv[1], sys.argv[2]
most = [0, 0, 0]
means = []
for name in sorted(os.listdir(a_dir)):
    pictures = []
    for d in (a_dir, b_dir):
        with open(os.path.join(d, name), "rb") as f:
            pictures.append(Image.frombytes("RGB", (240, 320), f.read(), "raw", "BGR;16"))
    diff = ImageChops.difference(*pictures)
    most = [max(m, hi) for m, (lo, hi) in zip(most, diff.getextrema())]
    means.append(ImageStat.Stat(diff).mean)
# The unpacker widens a level to 0-255 as level * 255 / 31 (63 for green).
steps = (255 / 31, 255 / 63, 255 / 31)
mean = [sum(m[c] for m in means) / len(means) / steps[c] for c in range(3)]
print("kelvane-convert --resize against Pillow LANCZOS, in RGB565 levels (red, green, blue): largest "
      + ", ".join(f"{m / s:.0f}" for m, s in zip(most, steps)) + "; mean " + ", ".join(f"{m:.3f}" for m in mean))
PY

times=$work/resize-times.txt
: >"$times"
for ((r = 0; r < rounds; r++)); do
  for ((i = 0; i < ${#resize_tools[@]}; i++)); do
    tool=${resize_tools[$(((i + r) % ${#resize_tools[@]}))]}
    fresh_out
    resize_command "$tool" "$out"
    start=$EPOCHREALTIME
    /usr/bin/time -f '%M %U %S' -o "$work/rss" "${cmd[@]}"
    end=$EPOCHREALTIME
    echo "$tool $start $end $(tail -n 1 "$work/rss")" >>"$times"
  done
done
rm -rf "$out"

"$python" - "$times" "$photo_count" "$rounds" "${resize_tools[@]}" <<'PY'
import statistics, sys
rows = [l.split() for l in open(sys.argv[1])]
count, rounds, tools = sys.argv[2], sys.argv[3], sys.argv[4:]
t = {k: statistics.median(float(r[2]) - float(r[1]) for r in rows if r[0] == k) for k in tools}
cpu = {k: statistics.median(float(r[4]) + float(r[5]) for r in rows if r[0] == k) for k in tools}
rss = {k: max(int(r[3]) for r in rows if r[0] == k) for k in tools}
print(f"\n{count} PNG files, 320 x 240, to --to rgb565 --resize 240x320: median of {rounds} interleaved runs")
print(f"{'tool':16} {'median s':>9} {'x pillow':>9} {'peak RSS MiB':>13} {'cpu s':>6}")
for k in tools:
    print(f"{k:16} {t[k]:9.3f} {t[k]/t['pillow-resize']:9.2f} {rss[k]/1024:13.1f} {cpu[k]:6.2f}")
print(f"pillow / default {t['pillow-resize']/t['resize']:.2f}, pillow / -j 1 {t['pillow-resize']/t['resize-j1']:.2f}; "
      f"processor time pillow / -j 1 {cpu['pillow-resize']/cpu['resize-j1']:.2f}")
PY
fi
