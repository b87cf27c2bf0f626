#!/usr/bin/env bash
# The copy program's text export and import against shell pipelines that give the same bytes, in
# the same run, from the page cache onto the same file system:
#   export  the data records through   LC_ALL=C fold -b -w100 | cut -b21- | sed 's/$/\r/'
#   import  the text through           mawk, one printf a record, and the end record
# Prints the times (best of 3), the ratios (program / pipeline, the goal is at most 1) and the
# program's peak memory for a tenth of the records and for all (it stays flat: a batch of 79
# records and blocks of 64 KB).
#   bench/zelb_convert.sh BUILD_FOLDER [RECORDS]      (default 1000000 records of 100 bytes)
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
records=${2:-1000000}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$build/bin/mkarchiv" demo "$work/demo" --records 1 >/dev/null
small=$((records / 10))
for d in small large; do
  mkdir -p "$work/$d"
  cp "$work/demo/ARCHIV/DEMO.MSK" "$work/$d/"
  "$build/bin/mkarchiv" pname "$work/$d" 'C:\DEMO    .MSK' 'C:\DEMO    .100' >/dev/null
done
"$build/bin/mkarchiv" data "$work/small/DEMO.100" --mask "$work/small/DEMO.MSK" --records "$small" >/dev/null
"$build/bin/mkarchiv" data "$work/large/DEMO.100" --mask "$work/large/DEMO.MSK" --records "$records" >/dev/null
bytes=$(stat -c %s "$work/large/DEMO.100")

dashes=$(printf -- '-%.0s' $(seq 65))
export_peer() {  # FOLDER
  head -c -100 "$1/DEMO.100" | LC_ALL=C fold -b -w100 | LC_ALL=C cut -b21- | LC_ALL=C sed 's/$/\r/' > "$1/PEER.CR1"
}
import_peer() {  # FOLDER
  LC_ALL=C mawk -v dashes="$dashes" 'BEGIN { ORS = "" }
    { sub(/\r$/, ""); printf " 1%06X            %-80.80s", NR, $0 }
    END { printf "%c-Fin fichier depuis : NEW     .100%s", 26, dashes }' "$1/OUT.CR1" > "$1/PEER.100"
}
run_program() {  # FOLDER export|import RECORDS: leaves "seconds peak_kb" in $work/run.res
  if [ "$2" = export ]; then rm -f "$1/OUT.CR1"; set -- "$1" export DEMO OUT "$3"
  else rm -f "$1/NEW.100"; set -- "$1" import OUT NEW "$3"; fi
  /usr/bin/time -o "$work/time.out" -f "%M" "$build/bench/zelb_convert_bench" "$@" > "$work/run.out"
  echo "$(cat "$work/run.out") $(tail -1 "$work/time.out")" > "$work/run.res"
}
timed() {  # COMMAND...: prints the seconds
  local t0 t1
  t0=$(date +%s.%N); "$@"; t1=$(date +%s.%N)
  echo "$t1 - $t0" | bc -l
}
best() { printf '%s\n' "$@" | sort -g | head -1; }

cat "$work/large/DEMO.100" > /dev/null
for way in export import; do
  run_program "$work/small" "$way" "$small"
  read -r _ kb < "$work/run.res"
  eval "${way}_small_kb=$kb"
done
export_times=() export_peer_times=() import_times=() import_peer_times=()
for i in 1 2 3; do
  run_program "$work/large" export "$records"
  read -r s export_kb < "$work/run.res"; export_times+=("$s")
  export_peer_times+=("$(timed export_peer "$work/large")")
  cmp -s "$work/large/OUT.CR1" "$work/large/PEER.CR1" || { echo "the export differs from its pipeline" >&2; exit 1; }
  run_program "$work/large" import "$records"
  read -r s import_kb < "$work/run.res"; import_times+=("$s")
  import_peer_times+=("$(timed import_peer "$work/large")")
  cmp -s "$work/large/NEW.100" "$work/large/PEER.100" || { echo "the import differs from its pipeline" >&2; exit 1; }
done
e=$(best "${export_times[@]}"); ep=$(best "${export_peer_times[@]}")
m=$(best "${import_times[@]}"); mp=$(best "${import_peer_times[@]}")
printf 'data file      %d bytes, %d records of 100 bytes\n' "$bytes" "$records"
printf 'zelb export    %.3f s  (the whole program, into a new text)\n' "$e"
printf 'its pipeline   %.3f s  (fold | cut | sed)\n' "$ep"
printf 'zelb import    %.3f s  (the whole program, into a new data file)\n' "$m"
printf 'its pipeline   %.3f s  (mawk)\n' "$mp"
printf 'ratios         %.2f export, %.2f import  (program / pipeline, best of 3)\n' \
  "$(echo "$e / $ep" | bc -l)" "$(echo "$m / $mp" | bc -l)"
printf 'peak memory    export %d KB for %d records, %d KB for %d; import %d KB, %d KB\n' \
  "$export_small_kb" "$small" "$export_kb" "$records" "$import_small_kb" "$import_kb"
