#!/usr/bin/env bash
# What the programs send to the disk, whole programs under strace: a text export into a new text,
# a copy into a new data file (under an append note), a rearrangement run into a new target
# (under a note) and a sort (segments sorted beside, then merged beside, each renamed in) each
# run once, and bench/sync_order.py checks the order of their writes, fdatasync, fsync, renames
# and removals.
# With --time it then times each job (the best of 3) with syncing on and off (DOS_SYNC=0) and
# prints the ratios on / off.
#   bench/sync.sh BUILD_FOLDER [RECORDS] [--time]   (default 20000 records of 100 bytes)
# Exit status 77 (skipped) when strace is missing or may not trace here.
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
records=${2:-20000}
timing=${3:-}
here=$(cd "$(dirname "$0")" && pwd)
command -v strace >/dev/null || { echo "strace is not installed: skipped"; exit 77; }
strace -o /dev/null true 2>/dev/null || { echo "strace may not trace here (ptrace): skipped"; exit 77; }
work=$(mktemp -d)
trap '[ -n "${KEEP:-}" ] || rm -rf "$work"' EXIT; [ -n "${KEEP:-}" ] && echo "$work"

"$build/bin/mkarchiv" demo "$work/demo" --records 1 >/dev/null
mask="$work/demo/ARCHIV/DEMO.MSK"
setup() {  # FOLDER: the mask, the project file and the data file DEMO.100 of RECORDS records
  rm -rf "$1"; mkdir -p "$1"
  cp "$mask" "$1/"
  "$build/bin/mkarchiv" pname "$1" 'C:\DEMO    .MSK' 'C:\DEMO    .100' >/dev/null
  cp "$work/data.100" "$1/DEMO.100"
  printf 'C:\\DEMO.100\r\n100\r\n1\r\n21\r\n20\r\nAUF\r\nN\r\n' > "$1/sort.inf"
}
"$build/bin/mkarchiv" data "$work/data.100" --mask "$mask" --records "$records" >/dev/null

job() {  # NAME FOLDER: runs one job on the prepared folder
  case "$1" in
    export) "$build/bench/zelb_convert_bench" "$2" export DEMO OUT "$records" ;;
    copy) "$build/bench/zelb_copy_bench" "$2" DEMO NEW "$records" ;;
    rearrange) "$build/bench/rearrange_run_bench" "$2" DEMO.100 OUT.100 ;;
    sort)  # in segments, then the run-merge program
      DOS_MEM_FREE=${SORT_MEM:-65536} "$build/bench/sortmerge_bench" sort "$2" && : > "$2/PELLUM.QZ1" &&
        DOS_MEM_FREE=${SORT_MEM:-65536} "$build/bench/sortmerge_bench" merge "$2" ;;
  esac
}

calls=openat,write,pwrite64,ftruncate,fdatasync,fsync,rename,renameat,renameat2,unlink,unlinkat
faults=0
for j in export copy rearrange sort; do
  setup "$work/$j"
  strace -f -y -qq -e trace=$calls -o "$work/$j.trace" env DOS_SYNC=1 bash -c "$(declare -f job); build='$build' records=$records; job $j '$work/$j'" >/dev/null
  printf '%-10s ' "$j"
  python3 "$here/sync_order.py" "$work/$j.trace" "$work/$j" || faults=1
  # DOS_SYNC=0: none at all.
  setup "$work/$j"
  strace -f -y -qq -e trace=fdatasync,fsync -o "$work/$j.off" env DOS_SYNC=0 bash -c "$(declare -f job); build='$build' records=$records; job $j '$work/$j'" >/dev/null
  if grep -q "$work/$j" "$work/$j.off"; then echo "  DOS_SYNC=0: still synced"; faults=1; fi
done
[ "$faults" = 0 ] || exit 1

[ "$timing" = --time ] || exit 0
best_of_3() {  # SYNC NAME: the best seconds of three runs
  local best="" t0 t1
  for i in 1 2 3; do
    setup "$work/t"; sync
    t0=$(date +%s.%N); DOS_SYNC=$1 job "$2" "$work/t" >/dev/null; t1=$(date +%s.%N)
    best=$(printf '%s\n' "$(echo "$t1 - $t0" | bc -l)" $best | sort -g | head -1)
  done
  echo "$best"
}
printf '%-10s %9s %9s %6s   (%d records of 100 bytes)\n' job "sync s" "no sync s" ratio "$records"
for j in export copy rearrange sort; do
  on=$(best_of_3 1 "$j"); off=$(best_of_3 0 "$j")
  printf '%-10s %9.3f %9.3f %6.2f\n' "$j" "$on" "$off" "$(echo "$on / $off" | bc -l)"
done
