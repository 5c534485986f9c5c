#!/usr/bin/env bash
# install_test.sh BUILD_DIR: installs the build under /usr into a staging folder and
# checks the files, the desktop entry and the manual pages.
set -euo pipefail
build=$1
stage=$(mktemp -d /tmp/kelvane-install-XXXXXX)
trap 'rm -rf "$stage"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

DESTDIR=$stage cmake --install "$build" --prefix /usr >/dev/null

for f in usr/bin/kelvane usr/bin/kelvane-convert; do
  [ -x "$stage/$f" ] || fail "$f is missing or not executable"
done
for f in usr/share/applications/kelvane.desktop \
         usr/share/man/man1/kelvane.1.gz \
         usr/share/man/man1/kelvane-convert.1.gz \
         usr/share/doc/kelvane/copyright \
         usr/share/doc/kelvane/changelog.Debian.gz \
         usr/share/doc/kelvane-convert/copyright \
         usr/share/doc/kelvane-convert/changelog.Debian.gz \
         usr/share/cmake/Kelvane/KelvaneConfig.cmake \
         usr/share/cmake/Kelvane/KelvaneConfigVersion.cmake \
         usr/share/bash-completion/completions/kelvane-convert \
         usr/share/icons/hicolor/32x32/apps/kelvane.png \
         usr/share/icons/hicolor/128x128/apps/kelvane.png; do
  [ -f "$stage/$f" ] || fail "$f is missing"
done

# The programs take their libraries from the system's folders only: a run path would make
# them look elsewhere first, and one with an empty entry (as a build tree's can have)
# looks in the current folder, the folder of pictures the window shows.
for f in "$stage/usr/bin/kelvane" "$stage/usr/bin/kelvane-convert" "$build/mainwindow/kelvane" \
         "$build/convert/kelvane-convert"; do
  [ -f "$f" ] || continue
  if paths=$(readelf -d "$f" | grep -E '\((RPATH|RUNPATH)\)'); then fail "${f#"$stage"} has a run path: $paths"; fi
done

# A PNG's width and height are the big-endian words at bytes 16 and 20.
png_size() { od -An -tu1 -j16 -N8 "$1" | awk '{print $1*16777216+$2*65536+$3*256+$4 "x" $5*16777216+$6*65536+$7*256+$8}'; }
for size in 32 128; do
  icon=$stage/usr/share/icons/hicolor/${size}x${size}/apps/kelvane.png
  [ -f "$icon" ] && [ "$(png_size "$icon")" = "${size}x${size}" ] || fail "icon $size is not ${size} x ${size}"
done

desktop=$stage/usr/share/applications/kelvane.desktop
if ! out=$(desktop-file-validate "$desktop" 2>&1) || [ -n "$out" ]; then fail "desktop-file-validate: $out"; fi
grep -qx 'Icon=kelvane' "$desktop" || fail "the desktop entry names another icon"
grep -q '^Categories=.*Graphics;' "$desktop" || fail "the desktop entry is not in Graphics"
# File managers offer Kelvane for the pictures it opens and hand over the one file chosen.
grep -qx 'Exec=kelvane %f' "$desktop" || fail "the desktop entry does not pass a file"
grep -qx 'MimeType=image/bmp;image/png;image/jpeg;image/gif;image/webp;' "$desktop" ||
  fail "the desktop entry does not take BMP, PNG, JPEG, GIF and WebP files"

for name in kelvane kelvane-convert; do
  page=$stage/usr/share/man/man1/$name.1.gz
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null || echo "man failed")
  [ -z "$warnings" ] || fail "$name.1 renders with warnings: $warnings"
  # Debian keeps manual pages compressed at the highest level, with no name or time.
  [ "$(od -An -tu1 -j3 -N6 "$page" | tr -s ' ')" = " 0 0 0 0 0 2" ] ||
    fail "$name.1.gz is not compressed by gzip -9n"
  for section in NAME SYNOPSIS DESCRIPTION OPTIONS "EXIT STATUS" EXAMPLES; do
    LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$page" 2>/dev/null | grep -qx "$section" || fail "$name.1: no section $section"
  done
done

if [ "$failures" -ne 0 ]; then
  echo "$failures failed"
  exit 1
fi
echo "install layout: all checks passed"
