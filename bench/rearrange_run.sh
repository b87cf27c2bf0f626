#!/usr/bin/env bash
# The rearrangement program's run of a two-row table (NAME, 20 bytes from 1 to 1; ORT, 15 bytes
# from 36 to 21) over a generated data file whose records end with a line feed, against
# LC_ALL=C awk printing the same records with substr, in the same run. Prints both times, their
# ratio (run / awk; the goal is at most 1) and the run's peak memory for the file and one four
# times as large (it stays flat). With tmux it also times the whole program in a terminal, from
# the Enter that runs the saved table to its main menu coming back (screen polled every 10 ms).
#   bench/rearrange_run.sh BUILD_FOLDER [RECORDS]      (default 1000000 records of 100 bytes)
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
records=${2:-1000000}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$build/bin/mkarchiv" demo "$work/demo" --records 1 >/dev/null
cp "$work/demo/ARCHIV/DEMO.MSK" "$work/DEMO.MSK"
rm -rf "$work/demo"

run() {  # FOLDER: prints "seconds records peak_kb"
  local out
  rm -f "$1/OUT.100"
  out=$( { /usr/bin/time -f "%M" "$build/bench/rearrange_run_bench" "$1" DEMO.100 OUT.100 > "$work/run.out"; } 2>&1 )
  echo "$(cat "$work/run.out") $out"
}

mkdir -p "$work/large"
"$build/bin/mkarchiv" data "$work/DEMO.100" --mask "$work/DEMO.MSK" --records "$records" --lf
"$build/bin/mkarchiv" data "$work/large/DEMO.100" --mask "$work/DEMO.MSK" --records $((records * 4)) --lf
bytes=$(stat -c %s "$work/DEMO.100")
cat "$work/DEMO.100" > /dev/null  # both read from the page cache

read -r s written kb <<< "$(run "$work")"
t0=$(date +%s.%N)
LC_ALL=C awk '{ printf "%s%-80s", substr($0, 1, 20), substr($0, 21, 20) substr($0, 56, 15) }' "$work/DEMO.100" > "$work/awk.out"
t1=$(date +%s.%N)
a=$(echo "$t1 - $t0" | bc -l)
# The same records: header, NAME, ORT, blanks to 100 bytes (the end records left aside).
cmp -s <(head -c $((records * 100)) "$work/OUT.100") <(head -c $((records * 100)) "$work/awk.out") ||
  echo "note: the outputs differ" >&2
rm -f "$work/OUT.100" "$work/awk.out"
read -r _ _ large_kb <<< "$(run "$work/large")"
whole=""
if command -v tmux >/dev/null; then
  c="$work/C"
  mkdir -p "$c/ARCHIV"
  mv "$work/DEMO.100" "$c/ARCHIV/DEMO.100"
  cp "$work/DEMO.MSK" "$c/ARCHIV/DEMO.MSK"
  printf 'C:\\ARCHIV\\DEMO    .MSK\r\nC:\\ARCHIV\\DEMO    .100\r\n' > "$c/PNAME.QZ1"
  printf '001\r\n001\r\n020\r\n020\r\nN\r\n\r\n001\r\n020\r\n002\r\n036\r\n050\r\n015\r\nN\r\n\r\n021\r\n035\r\n' > "$c/ARCHIV/T1.UMW"
  : > "$c/QUARN.QZ1"
  sock="rearrange-bench-$$"
  t() { tmux -L "$sock" "$@"; }
  shows() { t capture-pane -p -t b | grep -qF -- "$1"; }
  await() { until shows "$1"; do sleep 0.01; done; }
  LANG=C.UTF-8 t -u new-session -d -s b -x 100 -y 30 \
    "cd '$c' && DOS_DRIVES='C=$c' DOS_PROGRAMS='$build/bin' '$build/bin/rearrange'; sleep 600"
  await "Sélect fichier"; t send-keys -t b s
  await "*.999"; t send-keys -t b Enter
  await "Longueur du fichier but"; t send-keys -t b Enter
  await "Fichier but"; t send-keys -t b O U T Enter
  await "C:│OUT     .100"; t send-keys -t b r
  await "Nom tableau  :"; t send-keys -t b t 1 Enter
  await "Réagencement fichier"
  t0=$(date +%s.%N)
  t send-keys -t b Enter
  until [ -e "$c/ARCHIV/OUT.100" ] && shows "Sélect fichier"; do sleep 0.01; done
  t1=$(date +%s.%N)
  t kill-server
  whole=$(echo "$t1 - $t0" | bc -l)
fi
printf 'data file      %d bytes, %d records (%s)\n' "$bytes" "$records" "records end with a line feed"
printf 'run            %.3f s  (%d records written)\n' "$s" "$written"
printf 'awk substr     %.3f s\n' "$a"
printf 'ratio          %.2f  (run / awk, one run)\n' "$(echo "$s / $a" | bc -l)"
[ -n "$whole" ] && printf 'whole program  %.3f s in a terminal, ratio %.2f to awk\n' "$whole" "$(echo "$whole / $a" | bc -l)"
printf 'peak memory    %d KB for %d records, %d KB for %d records\n' "$kb" "$records" "$large_kb" $((records * 4))
