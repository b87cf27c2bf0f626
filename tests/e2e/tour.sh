#!/usr/bin/env bash
# The whole system end to end in one real terminal, as a user goes through it from the launcher
# stand-in zobl: a demo archive of 2000 records with two indexes and an empty indexed file NEU.100
# beside it; little free memory (DOS_MEM_FREE) and the printer into a file (DOS_LPT1).
#   "3"  the index builder fills the demo's indexes;
#   "1"  a search, three marks, the marked records saved into a new data file and printed;
#   "2"  ZELB appends that file to the indexed demo file, qaz extends both indexes and starts
#        ZELB again, which exports the demo file as text and imports that into a new file;
#   "6"  START types the "ZELB.EXE" that qaz left, the menu program offers it and starts ZELB;
#   "4"  a new table rearranges the demo file into NEU.100, qazp builds its index;
#   "5"  sortcall, sortfile in three segments, velkorpa; "3" brings the indexes in line again;
#   "8"  ZUSATZ adds an entry, the menu program and "9" offer it; "7" with work in ARBEIT (the
#        menu program), then without (Tesk);
#   "0"  the shell.
# After each step the files are checked against what tour_expect.pl computes from the files the
# step started from: the records, the printed bytes, every index's keys (idxcheck), the sort
# order, mehrmen.QZ1's check record; and no token or temporary file may be left.
#   tour.sh BIN_FOLDER
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
e2e_drive "$1"
expect() { perl "$here/tour_expect.pl" "$@"; }
E2E_LIMIT=60  # seconds for each screen text: the machine may be busy
a="$c/ARCHIV"
keep="$E2E_DIR/keep"
printer="$E2E_DIR/LPT1.out"
mkdir -p "$keep"
L=100
records=2000

# ---- the archive -----------------------------------------------------------------------------
"$bin/mkarchiv" demo "$c" --records "$records" --seed 3 >/dev/null
# Index 2 of the demo file: the place (15 bytes from 56) and the date (10 from 71, right-aligned).
"$bin/mkindex" --field 15,56 --field 10,71,R "$a/DEMO.100" 2 I >/dev/null
# NEU.100, empty, indexed on its first 20 data bytes: the rearrangement's target.
"$bin/mkarchiv" data "$a/NEU.100" --mask "$a/DEMO.MSK" --records 0
"$bin/mkindex" --field 20,21 "$a/NEU.100" 1 I >/dev/null
demo_index_fields=("21:20:L" "56:15:L,71:10:R")

# The menu program's list of extra programs.
e2e_mehrmen "$c/mehrmen.QZ1" "Menu" "mirk.exe" "Test" "tesk.exe" "Wum" "wum.exe" "Fin programme" "ende"
[ "$(tail -c 37 "$c/mehrmen.QZ1")" = "$(printf '%-25s%-12s' " 28371" "ende")" ] || e2e_fail "the fixture's check record"
expect mehrmen "$c/mehrmen.QZ1" 4 || e2e_fail "the fixture's check record"

# ---- checks ----------------------------------------------------------------------------------
# same FILE WANT WHAT: the file holds exactly the bytes of WANT.
same() {
  cmp -s "$1" "$2" || {
    cmp "$1" "$2" >&2 || true
    e2e_fail "$3"
  }
}
# A file of the drive, found in any case of its name ("QUARN.QZ1" for Quarn.QZ1), or nothing.
on_drive() { find "$1" -maxdepth 1 -iname "$2" | head -1; }
no_token() { [ -z "$(on_drive "$c" Quarn.QZ1)" ] && [ -z "$(on_drive "$c" Pellum.QZ1)" ]; }
no_leftovers() {
  local left
  left=$(find "$c" -name '~*')
  [ -z "$left" ] || e2e_fail "files left beside their place: $left"
}
# The index file is sound and holds the key of every record of the data file, cut and folded as
# its fields say, in key order.
index_holds() { e2e_index_holds "$1" "$2" "$L" "$3"; }  # INDEX DATA FIELDS
demo_indexes_hold() {
  index_holds "$a/DEMO.I01/DEMO.I01" "$a/DEMO.100" "${demo_index_fields[0]}"
  index_holds "$a/DEMO.I02/DEMO.I01" "$a/DEMO.100" "${demo_index_fields[1]}"
}
every_index_sound() {
  local f
  for f in $(find "$a" -path '*.I[0-9][0-9]/*' -type f); do
    "$bin/idxcheck" -q "$f" > "$E2E_DIR/check.txt" || { cat "$E2E_DIR/check.txt" >&2; e2e_fail "idxcheck: $f is broken"; }
  done
}

# Back in the launcher, after programs that replaced it: the launcher runs and shows its menu, it
# has taken the return token, and no launch token is left.
launcher_back() { [ "$(e2e_program)" = zobl ] && e2e_screen | grep -qF "0-9 choix direct" && no_token; }
back_in_launcher() {
  e2e_until 120 "the launcher did not come back, or a token was left" launcher_back
  every_index_sound
  no_leftovers
}
changed() { ! cmp -s "$1" "$2"; }
running() { [ "$(e2e_program)" = "$1" ]; }
size_of() { stat -c %s "$1" 2>/dev/null || echo 0; }

e2e_run zobl DOS_MEM_FREE=80000 DOS_LPT1="file:$printer"
e2e_wait "═ Zobl ═"

# ---- "3": the demo's hand-off file names all its records; both indexes are filled ------------
cp "$a/DEMO.I02/DEMO.I01" "$keep/empty.idx"
e2e_keys 3
e2e_until 120 "the index builder did not fill the second index" changed "$a/DEMO.I02/DEMO.I01" "$keep/empty.idx"
back_in_launcher
demo_indexes_hold

# ---- "1": a search in two fields, three marks, the marked records saved and printed ----------
e2e_keys 1
e2e_wait "Keywords with AND combinations"
e2e_wait "C:│DEMO    .100"
e2e_keys "m?ller" Down Down "köln"
e2e_wait "köln"
e2e_keys F3
e2e_wait " Nombre: "
e2e_wait "ESC=Fin F1=Auxiliaire F3=Recherche F7=Annexe F9=Marque"
result="$a/SUCHD001.SUC"
expect result "$a/DEMO.100" "$L" "SUCHD001.SUC" "21:20:M?LLER" $'56:15:K\x99LN' > "$keep/want.suc"
same "$result" "$keep/want.suc" "the result file is not the upper-cased hits of M?LLER and KÖLN"
hits=$(( $(stat -c %s "$result") / L - 1 ))
[ "$hits" -ge 6 ] || e2e_fail "only $hits hits: too few to mark three"
e2e_screen | grep -qF "Nombre: $hits " || e2e_fail "the list does not count $hits hits"

# F9 marks a hit and moves down: hits 1, 3 and 5 are marked in the result file.
e2e_keys F9 Down F9 Down F9
e2e_wait "Afficher: 6 "
for n in 1 3 5; do printf '\373' | dd of="$keep/want.suc" bs=1 seek=$(( (n - 1) * L )) conv=notrunc 2>/dev/null; done
same "$result" "$keep/want.suc" "the marks of hits 1, 3 and 5 are not in the result file"

# F7, " 3 Records marqués Sauveg'de": AUSWAHL.100 beside the data file.
e2e_keys F7
e2e_wait " 3 Records marqués Sauveg'de"
e2e_keys 3 Enter
e2e_wait "Indiquer nom fichier"
expect marked "$result" "$L" "AUSWAHL .100" > "$keep/want.100"
saved() { cmp -s "$a/AUSWAHL.100" "$keep/want.100"; }
e2e_keys auswahl Enter
# The file is whole before the two seconds of "Sauvegardé dans: AUSWAHL .100", which a busy
# machine may not catch on the screen.
e2e_until 60 "AUSWAHL.100 is not the three marked hits, unmarked, and its end record" saved
e2e_wait_gone "Sauvegardé dans"
e2e_wait "ESC=Fin F1=Auxiliaire F3=Recherche F7=Annexe F9=Marque"

# F7, " 7 Records marqués imprim": the listing of the marked hits, dated today, as one job.
e2e_keys F7
e2e_wait " 7 Records marqués imprim"
before=$(date +%d-%m-%Y)
expect listing "$result" "$a/DEMO.MSK" "$before" > "$keep/want.lpt"
e2e_keys 7 Enter
# Without DRUCKER.TRB the built-in codes are used, after a message of two seconds.
printed_whole() { [ "$(size_of "$printer")" -eq "$(size_of "$keep/want.lpt")" ]; }
e2e_until 60 "the printer did not get a whole listing" printed_whole
e2e_wait_gone "Absence fichier avec printer driver d'actualis"
e2e_wait "ESC=Fin F1=Auxiliaire F3=Recherche F7=Annexe F9=Marque"
if ! cmp -s "$printer" "$keep/want.lpt"; then  # the day may have changed while it printed
  expect listing "$result" "$a/DEMO.MSK" "$(date +%d-%m-%Y)" > "$keep/want.lpt"
  same "$printer" "$keep/want.lpt" "the printed bytes are not the listing of the three marked hits"
fi

# Esc: a new keyword form; Esc: the result file goes and the launcher comes back.
e2e_keys Escape
e2e_wait "Keywords with AND combinations"
e2e_keys Escape
back_in_launcher
[ ! -e "$result" ] || e2e_fail "the result file was left"
demo_indexes_hold

# ---- "2": ZELB appends AUSWAHL.100 to the indexed demo file; qaz extends both indexes --------
cp "$a/DEMO.100" "$keep/demo-before-copy.100"
e2e_keys 2
e2e_wait "Sauvegarde/copie/interclas./conversion"
e2e_keys Enter
e2e_wait "Sauvegarder / Copier / Interclasser"
# Row 1: drive C, AUSWAHL.100, its first and last record as offered; F1, the target DEMO.100.
e2e_keys Enter
e2e_keys A U S W A H L Enter
e2e_wait "AUSWAHL .100 │1"
e2e_keys Enter Enter
e2e_wait "│       1│       3│       3 │"
e2e_keys F1
e2e_wait "Drive but: C"
e2e_keys Enter Enter
e2e_wait "déjà existant"
e2e_keys A
# The builder runs in ZELB's place, writes START.QZ1 and starts ZELB again.
e2e_until 120 "the index builder never wrote START.QZ1" test -e "$c/START.QZ1"
e2e_wait "Sauvegarde/copie/interclas./conversion"
e2e_until 60 "ZELB was not started again" running zelb
no_token || e2e_fail "a token is left while ZELB runs again"
expect appended "$keep/demo-before-copy.100" "$a/AUSWAHL.100" "$L" "DEMO    .100" > "$keep/want.100"
same "$a/DEMO.100" "$keep/want.100" "DEMO.100 is not its records, those of AUSWAHL.100 and the copy's end record"
printf 'C:\\ARCHIV\\DEMO    .MSK\r\nC:\\ARCHIV\\DEMO    .100\r\n %d\r\n' $((records + 1)) > "$keep/want.qzx"
same "$c/QAZX.QZ1" "$keep/want.qzx" "QAZX.QZ1 does not hand off from the first copied record"
printf 'ZELB.EXE\r\n' > "$keep/want.start"
same "$c/START.QZ1" "$keep/want.start" "START.QZ1 is not ZELB.EXE"
demo_indexes_hold

# Item 2: DEMO.100 as text into DEMO.CR1, both names as offered (the target's extension is a
# field step of its own).
expect text "$a/DEMO.100" "$L" > "$keep/want.cr1"
exported() { [ -n "$(on_drive "$a" DEMO.CR1)" ] && cmp -s "$(on_drive "$a" DEMO.CR1)" "$keep/want.cr1"; }
e2e_keys Down Enter
e2e_wait "indiquez départ et but"
e2e_wait "champ but    C:\\DEMO    .CR1"
e2e_keys Enter Enter Enter Enter Enter
e2e_until 60 "DEMO.CR1 is not the data part of each record of DEMO.100 and CR LF" exported
e2e_wait "Sauvegarde/copie/interclas./conversion"
# Item 3: that text into the new data file TEXTE.100, which is not indexed: no hand-off.
expect imported "$keep/want.cr1" "$L" "TEXTE   .100" > "$keep/want.100"
imported() { [ -n "$(on_drive "$a" TEXTE.100)" ] && cmp -s "$(on_drive "$a" TEXTE.100)" "$keep/want.100"; }
e2e_keys Down Down Enter
e2e_wait "Indiquez départ et but"
e2e_wait "Fichier départ:  C:\\DEMO    .CR1"
e2e_keys Enter Enter Enter Enter
e2e_keys T E X T E Enter
e2e_until 60 "TEXTE.100 is not the lines of DEMO.CR1 behind numbered headers, and its end record" imported
e2e_wait "Sauvegarde/copie/interclas./conversion"
same "$c/QAZX.QZ1" "$keep/want.qzx" "the import of a file without indexes wrote a hand-off"
no_leftovers

# Esc: back to the launcher.
e2e_keys Escape
back_in_launcher

# ---- "6": START types ZELB.EXE for the menu program, which starts ZELB -----------------------
e2e_keys 6
e2e_wait "═ Mirk ═"
e2e_wait "Commande : ZELB.EXE"
no_token || e2e_fail "START or the menu program left a token"
same "$c/START.QZ1" "$keep/want.start" "START changed its start file"
e2e_keys Enter
e2e_wait "Sauvegarde/copie/interclas./conversion"
e2e_until 60 "the menu program did not start ZELB" running zelb
no_token || e2e_fail "ZELB did not take its launch token"
e2e_keys Escape
back_in_launcher

# ---- "4": the demo file rearranged into NEU.100 by a new table of three rows; qazp -----------
# Rows: VORNAME (15 bytes from 21) to 1, NAME (20 from 1) to 16, the constant TOUR (4) to 40.
cp "$a/DEMO.100" "$keep/demo-before-table.100"
e2e_keys 4
e2e_wait "Sélect fichier"
e2e_keys s
e2e_wait "C:\\ARCHIV\\*.999"
e2e_wait "NEU     .100"
e2e_keys Down Enter                         # AUSWAHL, DEMO, NEU: DEMO.100
e2e_wait "Longueur du fichier but:80"
e2e_keys Enter
e2e_wait "Fichier but"
e2e_keys N E U Enter
e2e_wait " Réécrire "
e2e_keys Up Enter                           # " Réécrire "
e2e_wait "C:│NEU     .100"
e2e_keys r
e2e_wait "Nom tableau  :"
e2e_keys t o u r Enter
e2e_wait "001 │"
e2e_keys 1 5 Enter 2 1 Enter 1 Enter
e2e_wait "001 │  015   │ 021 │ 035 │   N    │ -----------> │ 001 │ 015"
e2e_keys 2 0 Enter 1 Enter 1 6 Enter
e2e_wait "002 │  020   │ 001 │ 020 │   N    │ -----------> │ 016 │ 035"
e2e_keys 4 Enter 0 Enter
e2e_wait "Constant  :"
e2e_keys T O U R Enter
e2e_wait_gone "Constant  :"
e2e_keys 4 0 Enter
e2e_wait "003 │  004   │ 000 │ 000 │   O    │ -----------> │ 040 │ 043"
e2e_keys F2
e2e_wait_gone "Nom tableau"
back_in_launcher
[ -n "$(on_drive "$a" TOUR.UMW)" ] || e2e_fail "the table was not saved"
expect rearranged "$keep/demo-before-table.100" "$L" 100 "NEU     .100" "15:21:1" "20:1:16" "4:0:40:TOUR" > "$keep/want.100"
same "$a/NEU.100" "$keep/want.100" "NEU.100 is not the demo file through the table"
printf 'C:\\ARCHIV\\DEMO    .MSK\r\nC:\\ARCHIV\\NEU     .100\r\n 0 \r\n' > "$keep/want.qzx"
same "$c/QAZX.QZ1" "$keep/want.qzx" "QAZX.QZ1 does not hand NEU.100 over whole"
index_holds "$a/NEU.I01/NEU.I01" "$a/NEU.100" "21:20:L"
same "$a/DEMO.100" "$keep/demo-before-table.100" "the rearrangement changed its source"

# ---- "5": the demo file sorted by the name in three segments and merged ----------------------
# 80000 bytes free: segments of (80000 - 10000) / 100 - 1 = 699 records.
cp "$a/DEMO.100" "$keep/demo-before-sort.100"
cp "$a/DEMO.I02/DEMO.I01" "$keep/i02.idx"
sorted_inf() { [ -n "$(on_drive "$c" sort.inf)" ] && grep -q $'^ 1399\r$' "$(on_drive "$c" sort.inf)"; }
e2e_keys 5
e2e_until 120 "the sort did not record its segments" sorted_inf
back_in_launcher
printf 'C:\\ARCHIV\\DEMO    .100\r\n100\r\n1\r\n21\r\n20\r\nAUF\r\nN\r\n 3\r\n 1\r\n 700\r\n 1399\r\n' > "$keep/want.inf"
same "$(on_drive "$c" sort.inf)" "$keep/want.inf" "sort.inf is not the request and its three segments"
expect sorted "$keep/demo-before-sort.100" "$a/DEMO.100" "$L" "21:20:AUF" || e2e_fail "DEMO.100 is not its records sorted by the name"
# The sort moves records under the indexes: the merge hands the file to the index builder with
# a hand-off file from record 1, which builds them anew before the launcher comes back.
printf 'C:\\ARCHIV\\DEMO    .MSK\r\nC:\\ARCHIV\\DEMO    .100\r\n 1\r\n' > "$keep/want.qzx"
same "$c/QAZX.QZ1" "$keep/want.qzx" "QAZX.QZ1 does not hand the sorted DEMO.100 over whole"
changed "$a/DEMO.I02/DEMO.I01" "$keep/i02.idx" || e2e_fail "the index builder did not rebuild the second index"
demo_indexes_hold

# ---- "8", "9", "7": an extra program added and offered; the work files cleared ---------------
e2e_keys 8
e2e_wait "Nom d'utilisateur max. 25"
e2e_wait "Fin programme"
e2e_keys Enter Enter Enter Enter
e2e_keys Tour Enter
e2e_keys tour Enter
e2e_keys Enter
e2e_wait "Toutes données correctes O/N"
e2e_keys Enter
e2e_wait "═ Mirk ═"
e2e_wait "tour.exe"
list=$(on_drive "$c" mehrmen.QZ1)
[ "$(stat -c %s "$list")" -eq $((6 * 37)) ] || e2e_fail "the list is not five entries and its check record"
e2e_mehrmen_entry "Tour" "tour.exe" > "$keep/want.entry"
dd if="$list" bs=37 skip=4 count=1 2>/dev/null | cmp -s - "$keep/want.entry" || e2e_fail "the fifth entry is not Tour, tour.exe"
expect mehrmen "$list" 5 || e2e_fail "mehrmen.QZ1's check record"
e2e_keys Escape
back_in_launcher
e2e_keys 9
e2e_wait "═ Mirk ═"
e2e_screen | grep "Tour" | grep -qF "tour.exe" || e2e_fail "the menu program does not offer tour.exe"
e2e_keys Escape
back_in_launcher

# HILFE with work in ARBEIT: the work files and the project file go, the marker stays, the menu
# program comes; without it the marker goes and Tesk comes.
mkdir -p "$c/ARBEIT" "$c/USER"
echo work > "$c/ARBEIT/A.TXT"
echo work > "$c/ARBEIT/b.dat"
echo marker > "$c/BMD.BMD"
echo code > "$c/C.ODE"
e2e_keys 7
e2e_wait "═ Mirk ═"
[ -z "$(ls -A "$c/ARBEIT")" ] || e2e_fail "ARBEIT still holds $(ls -A "$c/ARBEIT")"
[ -e "$c/BMD.BMD" ] || e2e_fail "the marker went although work was pending"
[ -z "$(on_drive "$c" PNAME.QZ1)" ] && [ ! -e "$c/C.ODE" ] || e2e_fail "the project file or C.ODE stayed"
e2e_keys Escape
back_in_launcher
e2e_keys 7
e2e_wait "Tesk : programme"
[ ! -e "$c/BMD.BMD" ] || e2e_fail "the marker stayed"
no_token || e2e_fail "HILFE or Tesk left a token"
e2e_keys Enter
back_in_launcher

# ---- "0": the shell --------------------------------------------------------------------------
e2e_keys 0
e2e_wait "exit code 0"
no_token || e2e_fail "a token was left"
no_leftovers
echo "the tour in a real terminal: ok"
