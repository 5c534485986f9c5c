#!/usr/bin/env bash
# Resamplers against Pillow's Image.resize(..., Image.LANCZOS): ours, pixman's separable
# convolution with Lanczos-3 and libswscale's SWS_LANCZOS, on three pictures like
# photographs shrunk by 1.5, 3.3 and 10 times and enlarged 2 times. Prints, per case and
# resampler, the largest and mean difference from Pillow's output in levels per channel,
# and the least time of ROUNDS runs with its ratio to ours (Pillow's own time taken by
# pillow_lanczos.py in the same run).
#
#   bench/geometry/run.sh        (ROUNDS=5 WORK=/tmp/kelvane-bench-geometry)
#
# Installs python3-pil, libpixman-1-dev and libswscale-dev when missing: the benchmark
# alone needs them.
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
rounds=${ROUNDS:-5}
work=${WORK:-/tmp/kelvane-bench-geometry}
build=${BUILD:-$here/build/bench-geometry}

"$here/bench/setup" python3-pil

JOBS=${JOBS:-2} "$here/scripts/build" "$build" -DKELVANE_BENCH=ON -DKELVANE_TESTS=OFF -DKELVANE_GUI=OFF \
  -- kelvane_resample_compare >/dev/null
/usr/bin/python3 "$here/bench/geometry/pillow_lanczos.py" "$work" "$rounds"
"$build/bench/geometry/kelvane_resample_compare" "$work/cases.txt" "$rounds"
