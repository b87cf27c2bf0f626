#!/usr/bin/env bash
# The retrieval program's scan for "M?LLER" in the name field against LC_ALL=C grep -c -i 'm.ller'
# over the same generated data file, whose records end with a line feed in their data part, in
# the same run. Prints both times, their ratio (scan / grep; the goal is at most 1) and the
# scan's peak memory for a small and the large file (it stays flat).
#   bench/retrieval_scan.sh BUILD_FOLDER [RECORDS]      (default 11000000 records of 100 bytes)
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
records=${2:-11000000}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
src=$(cd "$(dirname "$0")/.." && pwd)

# The demo archive's field list gives the mask (NAME in positions 1 to 20 of an 80-byte data part).
"$build/bin/mkarchiv" demo "$work/demo" --records 1 >/dev/null
cp "$work/demo/ARCHIV/DEMO.MSK" "$work/DEMO.MSK"
rm -rf "$work/demo"

run_scan() {  # FOLDER: prints "seconds read hits peak_kb"
  local out
  out=$( { /usr/bin/time -f "%M" "$build/bench/retrieval_scan_bench" "$1" DEMO.MSK DEMO.100 NAME 'M?LLER' \
           > "$work/scan.out"; } 2>&1 )
  echo "$(cat "$work/scan.out") $out"
  rm -f "$1/SUCHD001.SUC"
}

small=$((records / 10))
mkdir -p "$work/small"
cp "$work/DEMO.MSK" "$work/small/"
"$build/bin/mkarchiv" data "$work/small/DEMO.100" --mask "$work/DEMO.MSK" --records "$small" --lf
"$build/bin/mkarchiv" data "$work/DEMO.100" --mask "$work/DEMO.MSK" --records "$records" --lf
bytes=$(stat -c %s "$work/DEMO.100")
cat "$work/DEMO.100" > /dev/null  # both read from the page cache

read -r _ _ _ small_kb <<< "$(run_scan "$work/small")"
best_scan=""; best_grep=""
for i in 1 2 3; do
  read -r s read hits kb <<< "$(run_scan "$work")"
  t0=$(date +%s.%N)
  lines=$(LC_ALL=C grep -c -i 'm.ller' "$work/DEMO.100")
  t1=$(date +%s.%N)
  g=$(echo "$t1 - $t0" | bc -l)
  best_scan=$(printf '%s\n' "$s" $best_scan | sort -g | head -1)
  best_grep=$(printf '%s\n' "$g" $best_grep | sort -g | head -1)
  peak_kb=$kb
done
printf 'data file      %d bytes, %d records (%s)\n' "$bytes" "$records" "records end with a line feed"
printf 'scan M?LLER    %.3f s  (%d records read, %d hits in the name field)\n' "$best_scan" "$read" "$hits"
printf 'grep m.ller    %.3f s  (%d lines)\n' "$best_grep" "$lines"
printf 'ratio          %.2f  (scan / grep, best of 3)\n' "$(echo "$best_scan / $best_grep" | bc -l)"
printf 'peak memory    %d KB for %d records, %d KB for %d records\n' "$small_kb" "$small" "$peak_kb" "$records"
