#!/usr/bin/env bash
# kelvane_add_images() as a firmware project uses it:
#   cmake_module_test.sh BUILD_DIR SOURCE_DIR
# installs the converter's package from BUILD_DIR into a folder, configures project/
# against it (find_package(Kelvane)) with Make and, when ninja is there, with Ninja and
# the build tree's converter named by KELVANE_CONVERT, builds it and runs its program;
# then checks that a second build converts nothing, that a changed picture is converted
# again alone, and that changed options convert their pictures again.
set -euo pipefail
build=$1
source=$2
here=$source/tests/cmake_module
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$tmp/prefix" --component convert >/dev/null
[ -f "$tmp/prefix/share/cmake/Kelvane/KelvaneConfig.cmake" ] || fail "KelvaneConfig.cmake is not installed"
[ -f "$tmp/prefix/share/cmake/Kelvane/KelvaneConfigVersion.cmake" ] || fail "KelvaneConfigVersion.cmake is not installed"
convert=$tmp/prefix/bin/kelvane-convert

# The pictures, made from RGB565 words: a 2 x 2 (red, green, blue, white), b 3 x 1, c 1 x 2.
cp -r "$here/project" "$tmp/project"
mkdir "$tmp/project/pictures"
words() { local name=$1 width=$2; shift 2; printf "$@" >"$tmp/$name.raw"
  "$convert" -q --to bmp --from rgb565 --width "$width" -o "$tmp/project/pictures/$name.bmp" "$tmp/$name.raw"; }
words a 2 '\x00\xf8\xe0\x07\x1f\x00\xff\xff'
words b 3 '\x34\x12\x78\x56\xbc\x9a'
words c 1 '\xe0\x07\x00\xf8'

# What the program prints: the headers' words as given (1 x 0xF800 + 2 x 0x07E0 + ...),
# c's bytes (its RGB565 words low byte first, then two opaque alpha bytes), and b
# stretched to 4 x 4 in RGB332, a byte a pixel.
expected_little=$(cat <<'END'
a 2 x 2: 329753
b 3 x 1: 167768
c 1 x 2, format 0x14, 6 bytes: 4035
b.raw 16 bytes: 11740
END
)
# The same with --byte-order big for the headers: their words' bytes swapped.
expected_big=$(sed -e 's/^a 2 x 2: .*/a 2 x 2: 400898/' -e 's/^b 3 x 1: .*/b 3 x 1: 219788/' <<<"$expected_little")

conversions() { grep -o 'Converting [a-z]*\.bmp (kelvane-convert [^)]*)' "$1" | sort || true; }

check_generator() {
  local generator=$1 dir=$tmp/$2; shift 2
  echo "== $generator"
  cmake -S "$tmp/project" -B "$dir" -G "$generator" -DCMAKE_PREFIX_PATH="$tmp/prefix" \
        -DLVGL_STUBS="$source/tests/lvgl/stubs/lvgl9" "$@" >"$dir.configure" 2>&1 ||
    { cat "$dir.configure"; fail "$generator: configuring failed"; }
  cmake --build "$dir" >"$dir.1" 2>&1 || { cat "$dir.1"; fail "$generator: the first build failed"; }
  [ "$(conversions "$dir.1" | wc -l)" -eq 4 ] || { cat "$dir.1"; fail "$generator: the first build did not convert the four pictures"; }
  [ "$("$dir/sums")" = "$expected_little" ] || { "$dir/sums"; fail "$generator: the program printed other values"; }

  cmake --build "$dir" >"$dir.2" 2>&1
  [ -z "$(conversions "$dir.2")" ] || { cat "$dir.2"; fail "$generator: a build with nothing changed converted again"; }

  # b.bmp is a picture of two calls: both convert it again, and nothing else.
  sleep 1
  touch "$tmp/project/pictures/b.bmp"
  cmake --build "$dir" >"$dir.3" 2>&1
  [ "$(conversions "$dir.3")" = "$(printf '%s\n' \
     'Converting b.bmp (kelvane-convert --to c)' \
     'Converting b.bmp (kelvane-convert --to raw --cf rgb332 --resize 4x4 --fit fill)')" ] ||
    { cat "$dir.3"; fail "$generator: after b.bmp changed, not it alone was converted again"; }

  # New options for the headers convert their pictures again, and only theirs.
  cmake -DHEADER_OPTIONS="--byte-order;big" "$dir" >/dev/null
  cmake --build "$dir" >"$dir.4" 2>&1
  [ "$(conversions "$dir.4")" = "$(printf '%s\n' \
     'Converting a.bmp (kelvane-convert --to c --byte-order big)' \
     'Converting b.bmp (kelvane-convert --to c --byte-order big)')" ] ||
    { cat "$dir.4"; fail "$generator: new options did not convert the headers' pictures again, alone"; }
  [ "$("$dir/sums")" = "$expected_big" ] || { "$dir/sums"; fail "$generator: the program printed other values with the new options"; }
  cmake -DHEADER_OPTIONS="" "$dir" >/dev/null
}

check_generator "Unix Makefiles" make
[ -z "$(grep -o 'KELVANE_CONVERT:FILEPATH=.*' "$tmp/make/CMakeCache.txt" | grep -v "=$convert\$")" ] ||
  fail "the converter was not found beside the package"
if command -v ninja >/dev/null; then
  check_generator Ninja ninja -DKELVANE_CONVERT="$build/convert/kelvane-convert"
else
  echo "ninja is not installed: Make only"
fi
# Calls that cannot work fail when CMake configures, saying why.
refused() {
  local name=$1 call=$2 message=$3
  mkdir -p "$tmp/$name/a" "$tmp/$name/b"
  cp "$tmp/project/pictures/a.bmp" "$tmp/$name/a/x.bmp"
  cp "$tmp/project/pictures/a.bmp" "$tmp/$name/b/x.bmp"
  printf 'cmake_minimum_required(VERSION 3.20)\nproject(%s NONE)\nfind_package(Kelvane REQUIRED)\n%s\n' \
    "$name" "$call" >"$tmp/$name/CMakeLists.txt"
  if cmake -S "$tmp/$name" -B "$tmp/$name/build" -DCMAKE_PREFIX_PATH="$tmp/prefix" >"$tmp/$name.log" 2>&1; then
    fail "$name: configuring succeeded"
  fi
  tr -s ' \n' '  ' <"$tmp/$name.log" | grep -F -- "$message" >/dev/null ||
    { cat "$tmp/$name.log"; fail "$name: the error does not say: $message"; }
}
refused one_name_twice 'kelvane_add_images(TARGET icons TO c FILES a/x.bmp b/x.bmp)' \
  "b/x.bmp and $tmp/one_name_twice/a/x.bmp would both be converted into $tmp/one_name_twice/build/kelvane/icons/x.h"
refused unknown_target 'kelvane_add_images(TARGET icons TO ani FILES a/x.bmp)' \
  "TO takes lvgl, c, lvgl-bin or raw, not 'ani'"
echo "ok"
