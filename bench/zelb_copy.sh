#!/usr/bin/env bash
# The copy program copying a generated data file (one range, all records, into a new target)
# against `cat SRC > DST`, `cp --reflink=never SRC DST` and `cat SRC > DST && sync -d DST` of the
# same bytes, in the same run, all from the page cache onto the same file system. Prints the times
# (best of 5), the ratios (copy / cat, copy / cp, and copy / cat + sync: the copy puts its target on
# the disk before it reports it done unless DOS_SYNC=0; the goal is at most 1 against the peer
# that does the same) and the copy's peak memory for a tenth of the file and the whole (it stays
# flat: the host moves the bytes, the program holds none of them).
#   bench/zelb_copy.sh BUILD_FOLDER [RECORDS]      (default 10000000 records of 100 bytes, 1 GB)
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
records=${2:-10000000}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The demo's mask and project file; a data file of RECORDS records made of tenths of it.
"$build/bin/mkarchiv" demo "$work/demo" --records 1 >/dev/null
small=$((records / 10))
mkdir -p "$work/small" "$work/large"
for d in small large; do
  cp "$work/demo/ARCHIV/DEMO.MSK" "$work/$d/"
  "$build/bin/mkarchiv" pname "$work/$d" 'C:\DEMO    .MSK' 'C:\DEMO    .100' >/dev/null
done
"$build/bin/mkarchiv" data "$work/small/DEMO.100" --mask "$work/small/DEMO.MSK" --records "$small" >/dev/null
head -c -100 "$work/small/DEMO.100" > "$work/tenth"
for i in $(seq 1 10); do cat "$work/tenth"; done > "$work/large/DEMO.100"
tail -c 100 "$work/small/DEMO.100" >> "$work/large/DEMO.100"
rm "$work/tenth"
bytes=$(stat -c %s "$work/large/DEMO.100")
cat "$work/large/DEMO.100" > /dev/null

run_copy() {  # FOLDER RECORDS: leaves "seconds peak_kb" in $work/copy.res
  rm -f "$1/NEW.100"
  /usr/bin/time -o "$work/time.out" -f "%M" "$build/bench/zelb_copy_bench" "$1" DEMO NEW "$2" > "$work/copy.out"
  cmp -s <(head -c -100 "$1/DEMO.100") <(head -c -100 "$1/NEW.100") || { echo "the copy differs" >&2; exit 1; }
  echo "$(cat "$work/copy.out") $(tail -1 "$work/time.out")" > "$work/copy.res"
}
timed() {  # COMMAND...: prints the seconds
  local t0 t1
  t0=$(date +%s.%N); "$@"; t1=$(date +%s.%N)
  echo "$t1 - $t0" | bc -l
}

run_copy "$work/small" "$small"
read -r _ small_kb < "$work/copy.res"
best_copy=""; best_cat=""; best_cp=""; best_sync=""
for i in 1 2 3 4 5; do
  run_copy "$work/large" "$records"
  read -r s kb < "$work/copy.res"
  rm -f "$work/large/NEW.100"
  c=$(timed sh -c "cat '$work/large/DEMO.100' > '$work/large/CAT.100'")
  rm -f "$work/large/CAT.100"
  p=$(timed cp --reflink=never "$work/large/DEMO.100" "$work/large/CP.100")
  rm -f "$work/large/CP.100"
  # The copy puts its target on the disk before it reports it done (unless DOS_SYNC=0): so
  # does this peer.
  y=$(timed sh -c "cat '$work/large/DEMO.100' > '$work/large/CAT.100' && sync -d '$work/large/CAT.100'")
  rm -f "$work/large/CAT.100"
  best_copy=$(printf '%s\n' "$s" $best_copy | sort -g | head -1)
  best_cat=$(printf '%s\n' "$c" $best_cat | sort -g | head -1)
  best_cp=$(printf '%s\n' "$p" $best_cp | sort -g | head -1)
  best_sync=$(printf '%s\n' "$y" $best_sync | sort -g | head -1)
  large_kb=$kb
done
printf 'data file      %d bytes, %d records of 100 bytes\n' "$bytes" "$records"
printf 'zelb copy      %.3f s  (the whole program, one range into a new file)\n' "$best_copy"
printf 'cat            %.3f s\n' "$best_cat"
printf 'cp             %.3f s  (--reflink=never)\n' "$best_cp"
printf 'cat + sync     %.3f s  (the target then on the disk: sync -d)\n' "$best_sync"
printf 'ratio          %.2f  (copy / cat, best of 5), %.2f (copy / cp), %.2f (copy / cat + sync)\n' \
  "$(echo "$best_copy / $best_cat" | bc -l)" "$(echo "$best_copy / $best_cp" | bc -l)" \
  "$(echo "$best_copy / $best_sync" | bc -l)"
printf 'syncing        %s\n' "$([ "${DOS_SYNC:-1}" = 0 ] && echo "off (DOS_SYNC=0)" || echo "on")"
printf 'peak memory    %d KB for %d records, %d KB for %d records\n' "$small_kb" "$small" "$large_kb" "$records"
