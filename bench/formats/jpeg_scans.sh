#!/usr/bin/env bash
# How many scans real progressive JPEG files hold, and what a file of more scans costs
# to decode: the figures behind the JPEG reader's limit of 100 scans.
#
# 1. Counts the scans (SOS markers) of the progressive files that Debian's cjpeg and
#    jpegtran write (colour and grey), and of any FILE given, and shows that their
#    -scans scripts stop at 100 scans.
# 2. Writes valid progressions of 10, 50, 100 and 500 scans of one SIZE x SIZE picture
#    (jpeg_scans.c) and times libjpeg's djpeg on each, in turn, ROUNDS times; prints the
#    median processor time, its ratio to the 10-scan file, and peak memory.
#
#   bench/formats/jpeg_scans.sh [FILE...]     (SIZE=2048 ROUNDS=3 WORK=/tmp/kelvane-bench-jpeg)
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
size=${SIZE:-2048}
rounds=${ROUNDS:-3}
work=${WORK:-/tmp/kelvane-bench-jpeg}
"$here/scripts/setup" time python3
mkdir -p "$work"
cc -O2 -o "$work/jpeg_scans" "$here/bench/formats/jpeg_scans.c" -ljpeg

# The scans of a JPEG file: its SOS markers, skipping each scan's entropy-coded data.
scans() {
  python3 - "$1" <<'PY'
import sys
d = open(sys.argv[1], 'rb').read()
i, n = 2, 0
while i + 4 <= len(d):
    if d[i] != 0xFF or d[i + 1] in (0x00, 0xFF) or 0xD0 <= d[i + 1] <= 0xD7:
        i += 1
        continue
    if d[i + 1] == 0xD9:
        break
    length = d[i + 2] * 256 + d[i + 3]
    n += d[i + 1] == 0xDA
    i += 2 + length
print(n)
PY
}

echo "Scans of real progressive files:"
python3 - "$work/picture.ppm" <<'PY'
import sys
w = h = 256
with open(sys.argv[1], 'wb') as f:
    f.write(b'P6\n%d %d\n255\n' % (w, h))
    f.write(bytes(((x * 7 + y * 3) & 255, (x ^ y) & 255, (y * 5) & 255)[c] for y in range(h) for x in range(w) for c in range(3)))
PY
cjpeg -progressive "$work/picture.ppm" >"$work/cjpeg.jpg"
cjpeg -progressive -grayscale "$work/picture.ppm" >"$work/cjpeg-grey.jpg"
cjpeg "$work/picture.ppm" | jpegtran -progressive >"$work/jpegtran.jpg"
cjpeg "$work/picture.ppm" | jpegtran -optimize -progressive >"$work/jpegtran-optimize.jpg"
for f in "$work/cjpeg.jpg" "$work/cjpeg-grey.jpg" "$work/jpegtran.jpg" "$work/jpegtran-optimize.jpg" "$@"; do
  printf '  %4d  %s\n' "$(scans "$f")" "$f"
done
# A scan script of 101 scans: jpegtran refuses it (cdjpeg's MAX_SCANS is 100).
python3 -c 'print(";".join(["0,1,2: 0-0, 0, 0"] + ["%d: %d-%d, 0, 0" % (c, k, k) for c in range(3) for k in range(1, 64)][:100]))' >"$work/101.txt"
if cjpeg "$work/picture.ppm" | jpegtran -scans "$work/101.txt" >/dev/null 2>"$work/101.err"; then
  echo "  jpegtran took a script of 101 scans"
else
  echo "  jpegtran -scans with 101 scans: $(head -1 "$work/101.err")"
fi

echo "Decoding one ${size} x ${size} picture with djpeg, by its number of scans (median of $rounds):"
counts=(10 50 100 500)
for n in "${counts[@]}"; do "$work/jpeg_scans" "$size" "$size" "$n" "$work/scans-$n.jpg"; done
declare -A times memory
for ((r = 0; r < rounds; r++)); do
  for n in "${counts[@]}"; do
    read -r t m < <(/usr/bin/time -f '%U %S %M' djpeg -outfile /dev/null "$work/scans-$n.jpg" 2>&1 | awk '{print $1 + $2, $3}')
    times[$n]+="$t "
    memory[$n]=$m
  done
done
median() { tr ' ' '\n' | grep . | sort -g | awk '{a[NR] = $1} END {print a[int((NR + 1) / 2)]}'; }
base=$(echo "${times[10]}" | median)
for n in "${counts[@]}"; do
  t=$(echo "${times[$n]}" | median)
  printf '  %4d scans (%s bytes): %6.2f s  x %5.1f  %6d KB\n' "$n" "$(stat -c %s "$work/scans-$n.jpg")" "$t" \
    "$(awk -v t="$t" -v b="$base" 'BEGIN {print t / b}')" "${memory[$n]}"
done
