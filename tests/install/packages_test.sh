#!/usr/bin/env bash
# packages_test.sh BUILD_DIR SOURCE_DIR: makes the two Debian packages from the build,
# checks their files, dependencies and licence, runs lintian when it is installed and,
# as root, installs and removes both with apt on this machine.
set -euo pipefail
build=$(realpath "$1")
source=$(realpath "$2")
work=$(mktemp -d /tmp/kelvane-packages-XXXXXX)
installed_here=0
lintian_pid=
cleanup() {
  local name
  if [ "$installed_here" -eq 1 ]; then
    # apt refuses to purge a package it does not know at all, so one at a time.
    for name in kelvane kelvane-convert; do
      gone "$name" || apt_get purge "$name" >/dev/null 2>&1 || true
    done
  fi
  [ -z "$lintian_pid" ] || kill "$lintian_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
apt_get() { DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 -y -qq "$@"; }

# Readable by everyone: lintian runs as nobody, and apt reads local packages as _apt.
chmod 755 "$work"
# The folders in the packages take cpack's umask, as in scripts/package.
(cd "$work" && umask 022 && cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work" >cpack.log 2>&1) ||
  { cat "$work/cpack.log"; fail "cpack failed"; exit 1; }
convert_deb=$(ls "$work"/kelvane-convert_*.deb)
window_deb=$(ls "$work"/kelvane_*.deb)
chmod 644 "$convert_deb" "$window_deb"

# lintian takes seconds: it reads the packages while the rest goes on.
if command -v lintian >/dev/null; then
  unprivileged=()
  [ "$(id -u)" -ne 0 ] || unprivileged=(setpriv --reuid=65534 --regid=65534 --clear-groups env HOME=/tmp)
  "${unprivileged[@]}" lintian "$convert_deb" "$window_deb" >"$work/lintian.log" 2>&1 &
  lintian_pid=$!
else
  echo "lintian is not installed: not run (scripts/setup lintian installs it)"
fi

# Every file of each package, nothing more: the converter's package holds nothing of
# the window's.
files() { dpkg-deb -c "$1" | awk '$1 !~ /^d/ {print $6}' | sort; }
expected_convert="./usr/bin/kelvane-convert
./usr/share/bash-completion/completions/kelvane-convert
./usr/share/cmake/Kelvane/KelvaneConfig.cmake
./usr/share/cmake/Kelvane/KelvaneConfigVersion.cmake
./usr/share/doc/kelvane-convert/changelog.Debian.gz
./usr/share/doc/kelvane-convert/copyright
./usr/share/lintian/overrides/kelvane-convert
./usr/share/man/man1/kelvane-convert.1.gz"
expected_window="./usr/bin/kelvane
./usr/share/applications/kelvane.desktop
./usr/share/doc/kelvane/changelog.Debian.gz
./usr/share/doc/kelvane/copyright
./usr/share/icons/hicolor/128x128/apps/kelvane.png
./usr/share/icons/hicolor/32x32/apps/kelvane.png
./usr/share/lintian/overrides/kelvane
./usr/share/man/man1/kelvane.1.gz"
[ "$(files "$convert_deb")" = "$expected_convert" ] ||
  fail "kelvane-convert holds: $(files "$convert_deb" | tr '\n' ' ')"
[ "$(files "$window_deb")" = "$expected_window" ] ||
  fail "kelvane holds: $(files "$window_deb" | tr '\n' ' ')"

# The packages' dependencies, one name a line.
depends() { dpkg-deb -f "$1" Depends | tr ',' '\n' | sed 's/^ *//; s/ .*//' | sed '/^$/d'; }
version=$(dpkg-deb -f "$convert_deb" Version)
[ "$(dpkg-deb -f "$window_deb" Version)" = "$version" ] || fail "the two packages' versions differ"
dpkg-deb -f "$window_deb" Depends | tr ',' '\n' | grep -qx " *kelvane-convert (= $version)" ||
  fail "kelvane does not depend on kelvane-convert $version: $(dpkg-deb -f "$window_deb" Depends)"
# dpkg-shlibdeps found the libraries the programs link.
for lib in libc6 libstdc++6; do
  depends "$convert_deb" | grep -qx "$lib" || fail "kelvane-convert does not depend on $lib"
done
depends "$window_deb" | grep -qx libqt6widgets6 || fail "kelvane does not depend on libqt6widgets6"
if qt=$(depends "$convert_deb" | grep -i qt); then fail "kelvane-convert depends on Qt: $qt"; fi

# The programs are MIT-licensed, so every library they link must allow that. A library
# that is not in this table fails here until its licence has been looked up and added.
declare -A licence=(
  [kelvane-convert]="Expat (ours)"
  [libc6]="LGPL-2.1+"
  [libgcc-s1]="GPL-3+ with the GCC run-time library exception"
  [libstdc++6]="GPL-3+ with the GCC run-time library exception"
  [libgif7]="Expat"
  [libjpeg62-turbo]="BSD-3-clause, IJG and zlib"
  [libspng0]="BSD-2-clause"
  [libdeflate0]="Expat"
  [libwebp7]="BSD-3-clause"
  [libwebpdemux2]="BSD-3-clause"
  [liblz4-1]="BSD-2-clause (the library; only its command-line programs are GPL-2+)"
  [libpng16-16]="libpng"
  [zlib1g]="Zlib"
  [libqt6core6]="LGPL-3, linked dynamically"
  [libqt6gui6]="LGPL-3, linked dynamically"
  [libqt6widgets6]="LGPL-3, linked dynamically"
)
for dep in $(depends "$convert_deb") $(depends "$window_deb"); do
  [ -n "${licence[$dep]:-}" ] || fail "the packages depend on $dep, whose licence is not known to allow MIT"
done

# Both packages carry the licence of LICENSE.
for deb in "$convert_deb" "$window_deb"; do
  name=$(dpkg-deb -f "$deb" Package)
  dpkg-deb -x "$deb" "$work/$name"
  copyright=$work/$name/usr/share/doc/$name/copyright
  cmp -s "$copyright" "$source/packaging/copyright" || fail "$name's copyright is not packaging/copyright"
  grep -qx 'License: Expat' "$copyright" || fail "$name's copyright names no MIT (Expat) licence"
  # The licence paragraph's text, unindented, is LICENSE from its first paragraph on.
  sed -n '/^ Permission is hereby granted/,$p' "$copyright" | sed 's/^ //; s/^\.$//' >"$work/licence.txt"
  [ -s "$work/licence.txt" ] &&
    cmp -s "$work/licence.txt" <(sed -n '/^Permission is hereby granted/,$p' "$source/LICENSE") ||
    fail "$name's copyright does not hold the text of LICENSE"
  zcat "$work/$name/usr/share/doc/$name/changelog.Debian.gz" | head -1 | grep -q "^kelvane ($version) " ||
    fail "$name's changelog does not begin with version $version"
done

# Whether none of the packages named is installed, even in part, and none of their files
# is left.
gone() {
  local name status
  for name in "$@"; do
    status=$(dpkg-query -W -f='${db:Status-Status}' "$name" 2>/dev/null) || true
    [ -z "$status" ] || [ "$status" = not-installed ] || return 1
    [ ! -e "/usr/share/doc/$name" ] && [ ! -e "/usr/bin/$name" ] || return 1
  done
}

# Installing into this machine needs root, and leaves alone a Kelvane installed before.
if [ "$(id -u)" -ne 0 ]; then
  echo "not root: the packages are not installed"
elif ! gone kelvane kelvane-convert; then
  echo "Kelvane is installed here already: the packages are not installed"
else
  installed_here=1
  reference=$work/reference
  mkdir "$reference" && cp "$source/samples/testcard.bmp" "$reference/"
  "$build/convert/kelvane-convert" --to ani "$reference/testcard.bmp" >/dev/null

  # The installed converter converts as the built one does.
  convert_runs() {
    local dir
    dir=$(mktemp -d "$work/run-XXXXXX")
    cp "$source/samples/testcard.bmp" "$dir/"
    /usr/bin/kelvane-convert --to ani "$dir/testcard.bmp" >/dev/null &&
      cmp -s "$dir/testcard.ani" "$reference/testcard.ani"
  }
  window_runs() { [ "$(QT_QPA_PLATFORM=offscreen /usr/bin/kelvane --version)" = "kelvane (Kelvane) ${version%-*}" ]; }

  # The converter alone, then the window; removing the converter takes the window with
  # it. (Each apt run takes seconds: the other orders are left to a fresh machine.)
  apt_get install "$convert_deb" >"$work/apt.log" 2>&1 ||
    { cat "$work/apt.log"; fail "apt-get install kelvane-convert failed"; }
  convert_runs || fail "the installed kelvane-convert does not convert testcard.bmp"
  # A CMake project finds the package, and through it the installed converter; bash
  # completes the targets.
  mkdir "$work/find"
  printf 'cmake_minimum_required(VERSION 3.20)\nproject(find NONE)\nfind_package(Kelvane %s REQUIRED)\nmessage(STATUS "converter: ${KELVANE_CONVERT}")\n' \
    "${version%-*}" >"$work/find/CMakeLists.txt"
  cmake -S "$work/find" -B "$work/find/build" 2>&1 | grep -x -- "-- converter: /usr/bin/kelvane-convert" >/dev/null ||
    fail "find_package(Kelvane) does not find the installed package and converter"
  # shellcheck disable=SC2016
  bash -c 'source /usr/share/bash-completion/completions/kelvane-convert
           COMP_WORDS=(kelvane-convert --to ""); COMP_CWORD=2; _kelvane_convert; printf "%s\n" "${COMPREPLY[@]}"' |
    grep -x lvgl >/dev/null || fail "the installed completion does not offer --to lvgl"
  # Nothing the converter's package brings, however indirectly, is Qt.
  closure=$(apt-cache depends --recurse --no-recommends --no-suggests --no-conflicts --no-breaks \
              --no-replaces --no-enhances kelvane-convert | grep -v '^ ' | sort -u)
  grep -qx libc6 <<<"$closure" || fail "apt knows no dependencies of kelvane-convert: $closure"
  if qt=$(grep -i qt <<<"$closure"); then fail "kelvane-convert brings Qt: $(tr '\n' ' ' <<<"$qt")"; fi
  gone kelvane || fail "installing kelvane-convert installed the window too"
  apt_get install "$window_deb" >"$work/apt.log" 2>&1 ||
    { cat "$work/apt.log"; fail "apt-get install kelvane failed"; }
  window_runs || fail "the installed kelvane does not run"
  apt_get purge kelvane-convert >"$work/apt.log" 2>&1 ||
    { cat "$work/apt.log"; fail "apt-get purge kelvane-convert failed"; }
  gone kelvane kelvane-convert || fail "a package is left after kelvane-convert's removal"
fi

if [ -n "$lintian_pid" ]; then
  wait "$lintian_pid" || true
  lintian_pid=
  [ ! -s "$work/lintian.log" ] || fail "lintian: $(cat "$work/lintian.log")"
fi

if [ "$failures" -ne 0 ]; then
  echo "$failures failed"
  exit 1
fi
echo "packages $version: all checks passed"
