#!/usr/bin/env bash
# End to end in a real terminal: the launcher's companions on a temporary drive C:. "6" starts
# START, which types the start file's command for the menu stand-in; "7" starts HILFE, which
# clears the files of ARBEIT and then starts the menu, and with nothing left there Tesk; "8"
# starts ZUSATZ, where a new entry is typed, and after its goodbye the menu offers it. The list
# file's bytes and check record are checked.
#   companions.sh BIN_FOLDER
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
e2e_drive "$1"

# The menu program's list of extra programs.
e2e_mehrmen "$c/mehrmen.QZ1" "Menu" "mirk.exe" "Texte" "calc.exe" "Liste" "liste.exe" "Fin programme" "ende"
[ "$(e2e_mehrmen_sum "$c/mehrmen.QZ1" 4)" = 27489 ] || e2e_fail "the fixture's check value"
[ "$(tail -c 37 "$c/mehrmen.QZ1")" = "$(printf '%-25s%-12s' " 27489" "ende")" ] || e2e_fail "the fixture's check record"
printf 'ZELB.EXE\r\n' > "$c/START.QZ1"

e2e_run zobl
back_to_launcher() {
  e2e_keys Escape
  e2e_wait_gone "═ Mirk ═"
  e2e_wait "═ Zobl ═"
}

# START: the menu program finds the command typed ahead.
e2e_wait "═ Zobl ═"
e2e_keys 6
e2e_wait "═ Mirk ═"
e2e_wait "Commande : ZELB.EXE"
[ "$(cat "$c/START.QZ1")" = $'ZELB.EXE\r' ] || e2e_fail "START changed its start file"
back_to_launcher

# HILFE with files in ARBEIT: they go, the marker stays, the menu program comes.
mkdir -p "$c/ARBEIT" "$c/USER"
echo work > "$c/ARBEIT/A.TXT"
echo work > "$c/ARBEIT/b.dat"
echo marker > "$c/BMD.BMD"
echo project > "$c/PNAME.QZ1"
e2e_keys 7
e2e_wait "═ Mirk ═"
[ -z "$(ls -A "$c/ARBEIT")" ] || e2e_fail "ARBEIT still holds $(ls -A "$c/ARBEIT")"
[ -e "$c/BMD.BMD" ] || e2e_fail "the marker went although work was pending"
[ ! -e "$c/PNAME.QZ1" ] || e2e_fail "the project file stayed"
back_to_launcher
# Without them: the marker goes and Tesk comes, whose key leads back to the launcher.
e2e_keys 7
e2e_wait "Tesk : programme"
[ ! -e "$c/BMD.BMD" ] || e2e_fail "the marker stayed"
e2e_keys Enter
e2e_wait "═ Zobl ═"

# ZUSATZ: the four entries kept, a fifth typed, the list confirmed.
e2e_keys 8
e2e_wait "Nom d'utilisateur max. 25"
e2e_wait "Fin programme"
e2e_keys Enter Enter Enter Enter
e2e_keys Wum Enter
e2e_keys wum Enter
e2e_keys Enter
e2e_wait "Toutes données correctes O/N"
e2e_keys Enter
e2e_wait "═ Mirk ═"
e2e_wait "Wum"
e2e_screen | grep "Wum" | grep -q "wum.exe" || e2e_fail "the menu does not offer wum.exe"
list=$(ls "$c" | grep -i '^mehrmen.qz1$')
[ "$(stat -c %s "$c/$list")" -eq $((6 * 37)) ] || e2e_fail "the list is not five entries and its check record"
[ "$(dd if="$c/$list" bs=1 skip=$((4 * 37)) count=37 2>/dev/null)" = "$(e2e_mehrmen_entry Wum wum.exe)" ] ||
  e2e_fail "the fifth record"
sum=$(e2e_mehrmen_sum "$c/$list" 5)
[ "$(dd if="$c/$list" bs=1 skip=$((5 * 37)) count=37 2>/dev/null)" = "$(printf '%-25s%-12s' " $sum" wum.exe)" ] ||
  e2e_fail "the check record is not \" $sum\" and the last program"
[ -z "$(ls "$c" | grep '^~ZUS')" ] || e2e_fail "a file written beside the list was left"

back_to_launcher
e2e_keys 0
e2e_wait "exit code 0"
echo "the companions in a real terminal: ok"
