#!/usr/bin/env bash
# The sort program and the run-merge program, whole, on a generated data file of 100-byte records
# (mkarchiv data --lf, so each record is a line), sorted by columns 21 to 40:
# - sortfile + velkorpa at DOS_MEM_FREE=16777216 (6 segments for 1 M records) against
#   LC_ALL=C sort -k1.21,1.40 of the records without the end record;
# - velkorpa alone against LC_ALL=C sort -m -k1.21,1.40 of the same runs as files;
# - the peak memory of both programs for 1 M and 4 M records (flat: the setting plus a few MB);
# - the times at the default setting (327680 bytes) too.
# Ratios are taken in one run (ours / theirs, each the best of three; the goal is at most 1). sort gets -t with a byte
# that no record holds, so that its field 1 is the whole line and -k1.21,1.40 compares columns 21
# to 40 as the programs do: with the default blank-separated fields, field 1 of these records
# ends after the header's record number and the key would be empty.
#   bench/sortmerge.sh BUILD_FOLDER [RECORDS] [LARGE_RECORDS]   (default 1000000 and 4000000)
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
records=${2:-1000000}
large=${3:-4000000}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
L=100
sep=$'\x01'

"$build/bin/mkarchiv" demo "$work/demo" --records 1 >/dev/null
mask="$work/demo/ARCHIV/DEMO.MSK"

# FOLDER RECORDS: a data file DATA.100 and its sort.inf (columns 21 to 40, ascending).
prepare() {
  mkdir -p "$1"
  "$build/bin/mkarchiv" data "$1/DATA.100" --mask "$mask" --records "$2" --lf
  printf 'C:\\DATA.100\r\n100\r\n1\r\n21\r\n20\r\nAUF\r\nN\r\n' > "$1/sort.inf"
  cat "$1/DATA.100" > /dev/null
}
# MODE FOLDER SETTING: "seconds peak_kb" of sortmerge_bench, the best of three runs on the same
# input (the folder's DATA.100, sort.inf and PELLUM.QZ1 are put back before each run).
run() {
  local out kb best="" s
  for f in DATA.100 sort.inf; do cp "$2/$f" "$work/keep.$f"; done
  for i in 1 2 3; do
    for f in DATA.100 sort.inf; do cp "$work/keep.$f" "$2/$f"; done
    [ "$1" = merge ] && : > "$2/PELLUM.QZ1"
    kb=$( { DOS_MEM_FREE=$3 /usr/bin/time -f "%M" "$build/bench/sortmerge_bench" "$1" "$2" > "$work/run.out"; } 2>&1 | tail -1)
    s=$(cut -d' ' -f1 "$work/run.out")
    best=$(printf '%s\n' "$s" $best | sort -g | head -1)
  done
  echo "$best $kb"
}
# COMMAND...: the best wall time of three runs, in seconds.
best_of_3() {
  local best="" t0 t1
  for i in 1 2 3; do
    t0=$(now); "$@"; t1=$(now)
    best=$(printf '%s\n' "$(echo "$t1 - $t0" | bc -l)" $best | sort -g | head -1)
  done
  echo "$best"
}
now() { date +%s.%N; }
ratio() { echo "$1 / $2" | bc -l; }
segments() { sed -n 8p "$1/sort.inf" | tr -d ' \r'; }

# ---- 1 M records at 16 MB --------------------------------------------------------------------
big=16777216
prepare "$work/a" "$records"
bytes=$(stat -c %s "$work/a/DATA.100")
head -c $((bytes - L)) "$work/a/DATA.100" > "$work/lines.txt"

read -r sort_s sort_kb <<< "$(run sort "$work/a" $big)"
S=$(segments "$work/a")
# The runs as files, for sort -m, from the segment starts sortfile appended.
starts=$(sed -n "9,$((8 + S))p" "$work/a/sort.inf" | tr -d ' \r')
total=$((bytes / L - 1))
i=0
set -- $starts
while [ $# -gt 0 ]; do
  first=$1; shift
  next=${1:-$((total + 1))}
  dd if="$work/a/DATA.100" of="$work/run$i.txt" bs=1M iflag=skip_bytes,count_bytes \
     skip=$(((first - 1) * L)) count=$(((next - first) * L)) status=none
  i=$((i + 1))
done
: > "$work/a/PELLUM.QZ1"
read -r merge_s merge_kb <<< "$(run merge "$work/a" $big)"
head -c $((bytes - L)) "$work/a/DATA.100" | LC_ALL=C sort -c -s -t "$sep" -k1.21,1.40 \
  || { echo "the merged file is not in order" >&2; exit 1; }

gnu_sort=$(best_of_3 env LC_ALL=C sort -t "$sep" -k1.21,1.40 -o "$work/sorted.txt" "$work/lines.txt")
gnu_merge=$(best_of_3 env LC_ALL=C sort -m -t "$sep" -k1.21,1.40 -o "$work/merged.txt" "$work"/run*.txt)
rm -f "$work"/run*.txt "$work/merged.txt" "$work/sorted.txt"
both=$(echo "$sort_s + $merge_s" | bc -l)

printf 'data file            %d bytes, %d records of %d bytes (each a line)\n' "$bytes" "$total" "$L"
printf 'DOS_MEM_FREE=%d: %d segments\n' "$big" "$S"
printf '  sortfile           %.3f s, peak %d KB\n' "$sort_s" "$sort_kb"
printf '  velkorpa           %.3f s, peak %d KB\n' "$merge_s" "$merge_kb"
printf '  both               %.3f s\n' "$both"
printf '  sort -k1.21,1.40   %.3f s\n' "$gnu_sort"
printf '  sort -m (%d runs)   %.3f s\n' "$S" "$gnu_merge"
printf '  ratio both / sort  %.2f\n' "$(ratio "$both" "$gnu_sort")"
printf '  ratio velkorpa / sort -m  %.2f\n' "$(ratio "$merge_s" "$gnu_merge")"

# ---- the default setting -------------------------------------------------------------------------
prepare "$work/b" "$records"
read -r dsort_s dsort_kb <<< "$(run sort "$work/b" 327680)"
dS=$(segments "$work/b")
: > "$work/b/PELLUM.QZ1"
read -r dmerge_s dmerge_kb <<< "$(run merge "$work/b" 327680)"
rm -rf "$work/b"
printf 'DOS_MEM_FREE=327680: %d segments\n' "$dS"
printf '  sortfile           %.3f s, peak %d KB\n' "$dsort_s" "$dsort_kb"
printf '  velkorpa           %.3f s, peak %d KB\n' "$dmerge_s" "$dmerge_kb"

# ---- peak memory for the large file --------------------------------------------------------------
rm -rf "$work/a" "$work/lines.txt"
prepare "$work/c" "$large"
read -r lsort_s lsort_kb <<< "$(run sort "$work/c" $big)"
lS=$(segments "$work/c")
: > "$work/c/PELLUM.QZ1"
read -r lmerge_s lmerge_kb <<< "$(run merge "$work/c" $big)"
printf '%d records at DOS_MEM_FREE=%d: %d segments\n' "$large" "$big" "$lS"
printf '  sortfile           %.3f s, peak %d KB (%d KB for %d records)\n' "$lsort_s" "$lsort_kb" "$sort_kb" "$records"
printf '  velkorpa           %.3f s, peak %d KB (%d KB for %d records)\n' "$lmerge_s" "$lmerge_kb" "$merge_kb" "$records"
