#!/usr/bin/env bash
# Times the window's start-up against a minimal Qt 6 widget program, without and with a
# line of text, under Xvfb with the Openbox window manager and a D-Bus session bus, as on
# a desktop:
#   bench/window/startup.sh [BUILD_DIR] [FOLDER] [ROUNDS]
# BUILD_DIR is configured with -DKELVANE_BENCH=ON (default build/bench); kelvane starts
# in FOLDER (default: your home folder, as a desktop's menu starts it).
# Installs what configuring bench/ asks for when missing (bench/setup).
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
# Absolute, since each program starts in FOLDER.
build=$(realpath -m "${1:-$here/build/bench}")
folder=${2:-$HOME}
rounds=${3:-21}
"$here/bench/setup"
"$here/scripts/build" "$build" -DKELVANE_BENCH=ON -DKELVANE_TESTS=OFF -DCMAKE_BUILD_TYPE=Release \
  -- kelvane window_startup minimal_window minimal_text_window first_paint >/dev/null
xvfb-run -a -s "-screen 0 1280x1024x24" dbus-run-session -- "$here/scripts/with_window_manager" \
  env -u QT_QPA_PLATFORM "$build/bench/window/window_startup" "$build/bench/window/libfirst_paint.so" \
  "$build/mainwindow/kelvane" "$build/bench/window/minimal_window" \
  "$build/bench/window/minimal_text_window" "$folder" "$rounds"
