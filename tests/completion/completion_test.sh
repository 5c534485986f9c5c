#!/usr/bin/env bash
# The bash completion of kelvane-convert:
#   completion_test.sh KELVANE_CONVERT COMPLETION_SCRIPT
# sources the script and completes command lines as bash would, with the converter on
# the path. The values offered after each option are those its usage error lists (which
# come from the format table), and after --cf those the converter takes with the --to
# on the line.
set -euo pipefail
convert=$1
script=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir "$tmp/bin" "$tmp/work"
ln -s "$convert" "$tmp/bin/kelvane-convert"
PATH=$tmp/bin:$PATH
cd "$tmp/work"
# shellcheck source=/dev/null
source "$script"
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# What bash offers for the command line given as words, the last being the one completed
# (bash splits "--to=" into "--to" "=" ""), one a line, sorted.
offered() {
  COMP_WORDS=("$@")
  COMP_CWORD=$(($# - 1))
  COMPREPLY=()
  _kelvane_convert
  [ ${#COMPREPLY[@]} -eq 0 ] || printf '%s\n' "${COMPREPLY[@]}" | sort
}

# The values that the converter's usage error for "OPTION ?" lists ("--rotate takes 90,
# 180 or 270 (degrees clockwise), not '?'"), one a line, sorted.
listed() {
  local err
  err=$(kelvane-convert "$1" '?' 2>&1 >/dev/null) || true
  sed -n "s/^kelvane-convert: $1 takes \(.*\) not '?'\$/\1/p" <<<"$err" |
    sed -e 's/ ([^)]*)//g' -e 's/,$//' -e 's/ or /, /g' -e 's/, /\n/g' | sort
}

for option in --to --from --cf --layout --compress --byte-order --fit --rotate --flip --lvgl-version; do
  expected=$(listed "$option")
  # --cf is --color-format's other name, as its message says.
  [ "$option" != --cf ] || expected=$(err=$(kelvane-convert --cf '?' 2>&1 >/dev/null || true)
    sed -n "s/^kelvane-convert: --color-format takes \(.*\) not '?'\$/\1/p" <<<"$err" |
      sed -e 's/,$//' -e 's/, /\n/g' | sort)
  [ -n "$expected" ] || fail "$option: the converter's message lists no value"
  [ "$(offered kelvane-convert "$option" '')" = "$expected" ] ||
    fail "$option offers $(offered kelvane-convert "$option" '' | tr '\n' ' '), the converter lists $(tr '\n' ' ' <<<"$expected")"
  [ "$(offered kelvane-convert "$option" = '')" = "$expected" ] || fail "$option= offers other values"
done
# A value begun is completed.
[ "$(offered kelvane-convert --to lvgl-b)" = lvgl-bin ] || fail "--to lvgl-b is not completed to lvgl-bin"

# --cf after --to T offers the colour formats that the converter takes with --to T (none
# for a target that takes no other than its own rgb565).
all_formats=$(offered kelvane-convert --cf '')
for target in $(listed --to); do
  accepted=$(for format in $all_formats; do
    ! kelvane-convert --to "$target" --cf "$format" --print-outputs picture.png >/dev/null 2>&1 || echo "$format"
  done | sort)
  [ "$accepted" != rgb565 ] || accepted=
  for line in "--to $target" "--to = $target"; do
    # shellcheck disable=SC2086
    got=$(offered kelvane-convert $line -q --cf '')
    [ "$got" = "$accepted" ] ||
      fail "$line --cf offers $(tr '\n' ' ' <<<"$got"), the converter takes $(tr '\n' ' ' <<<"$accepted")"
  done
done
[ -n "$(offered kelvane-convert --to lvgl --cf '')" ] || fail "--to lvgl --cf offers nothing"
[ -z "$(offered kelvane-convert --to lvgl --cf '' | grep -x mono)" ] || fail "--to lvgl --cf offers mono"

# Options after a dash; files otherwise, and after -o.
touch photo.png photo.jpg
[ "$(offered kelvane-convert --to c --dep)" = --depfile ] || fail "--dep is not completed to --depfile"
[ "$(offered kelvane-convert --to c --print)" = --print-outputs ] || fail "--print is not completed to --print-outputs"
[ "$(offered kelvane-convert --to c photo.p)" = photo.png ] || fail "photo.p is not completed to photo.png"
[ "$(offered kelvane-convert --to c -o photo.j)" = photo.jpg ] || fail "-o photo.j is not completed to photo.jpg"
[ -z "$(offered kelvane-convert --to c --resize '')" ] || fail "--resize offers values"

[ "$failures" -eq 0 ] || exit 1
echo ok
