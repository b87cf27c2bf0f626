#!/usr/bin/env bash
# HILFE clearing a work folder of many files, the whole program in a pseudo-terminal, against
# `find ARBEIT -type f -delete` on the same names, in the same run. Names in mixed case
# (found through the kept folder listing) and in upper case (found at the first try). Prints
# the best of 5 for each and the ratios (the goal for mixed case is at most 3).
#   bench/hilfe_names.sh BUILD_FOLDER [FILES]      (default 5000)
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
files=${2:-5000}
command -v script >/dev/null || { echo "script (util-linux) is needed" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/none"

fill() {  # FORMAT: a fresh ARBEIT with FILES names
  rm -rf "$work/c"
  mkdir -p "$work/c/ARBEIT" "$work/c/USER"
  (cd "$work/c/ARBEIT" && seq -f "$1" 1 "$files" | xargs touch)
}
ms() { echo "($2 - $1) / 1000000" | bc; }
run_hilfe() {  # FORMAT: milliseconds of one run; the folder must be empty afterwards
  fill "$1"
  local t0 t1
  t0=$(date +%s%N)
  (cd "$work/c" && DOS_PROGRAMS="$work/none" TERM=xterm \
     script -qec "stty rows 25 cols 80; $build/bin/hilfe" /dev/null </dev/null >/dev/null 2>&1) || true
  t1=$(date +%s%N)
  [ -z "$(ls -A "$work/c/ARBEIT")" ] || { echo "hilfe left files in ARBEIT" >&2; exit 1; }
  ms "$t0" "$t1"
}
run_find() {
  fill "$1"
  local t0 t1
  t0=$(date +%s%N)
  find "$work/c/ARBEIT" -type f -delete
  t1=$(date +%s%N)
  ms "$t0" "$t1"
}
best() { sort -n | head -1; }

for kind in mixed upper; do
  fmt="Dat%05g.txt"; [ "$kind" = upper ] && fmt="DAT%05g.TXT"
  h=$(for i in 1 2 3 4 5; do run_hilfe "$fmt"; done | best)
  f=$(for i in 1 2 3 4 5; do run_find "$fmt"; done | best)
  printf '%s case, %s files: hilfe %s ms, find -delete %s ms, ratio %.2f\n' "$kind" "$files" "$h" "$f" \
    "$(echo "$h / $f" | bc -l)"
done
