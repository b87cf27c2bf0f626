#!/usr/bin/env bash
# End to end in a real terminal: on a demo archive the launcher stand-in zobl starts the
# retrieval program through the launch token ("1 Recherche"); a term typed in the keyword form,
# F3, the hit list, F9 marks the first hit in the result file, F7 saves the hits into a new data
# file, Esc gives a new form, Esc leaves with the return token and the launcher back. With the
# exit-mode file the program ends to the shell.
#   retrieval.sh BIN_FOLDER
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
e2e_drive "$1"
"$bin/mkarchiv" demo "$c" >/dev/null

e2e_run zobl

e2e_wait "═ Zobl ═"
e2e_keys 1
e2e_wait "Keywords with AND combinations"
e2e_wait "Recherche selon champs données"
e2e_wait "C:│DEMO    .100"
[ ! -e "$c/QUARN.QZ1" ] || e2e_fail "the launch token was not taken"

# A term in the name field, F3: the hit list over the result file beside the mask.
e2e_keys "m?ller"
e2e_wait "m?ller"
e2e_keys F3
e2e_wait " Nombre: "
e2e_wait "ESC=Fin F1=Auxiliaire F3=Recherche F7=Annexe F9=Marque"
[ -e "$c/ARCHIV/SUCHD001.SUC" ] || e2e_fail "no result file SUCHD001.SUC beside the mask"
hits=$(e2e_screen | sed -n 's/.*Nombre: \([0-9]*\).*/\1/p' | head -1)
[ "${hits:-0}" -gt 0 ] || e2e_fail "no hits counted"
size=$(stat -c %s "$c/ARCHIV/SUCHD001.SUC")
[ "$size" -eq $(( (hits + 1) * 100 )) ] || e2e_fail "result file of $size bytes for $hits hits"
e2e_screen | sed -n '5p' | grep -q "M.LLER" || e2e_fail "the first hit is not an M?LLER"

# F9 marks the first hit in the file and moves down.
e2e_keys F9
e2e_wait "│√│"
e2e_wait "Afficher: 2 "
[ "$(head -c 1 "$c/ARCHIV/SUCHD001.SUC" | od -An -tu1 | tr -d ' ')" = "251" ] || e2e_fail "the mark is not in the file"

# F7 and " 1 Sauveg'de Fich. de rechche": the result file saved into a new data file beside the
# data file, the records as they stand (the mark too) and an end record of its own.
e2e_keys F7
e2e_wait " 1 Sauveg'de Fich. de rechche"
e2e_keys Enter
e2e_wait "Indiquer nom fichier"
e2e_keys "export"
e2e_wait "export  .100"
e2e_keys Enter
e2e_wait "Sauvegardé dans: EXPORT  .100"
e2e_wait "ESC=Fin F1=Auxiliaire F3=Recherche F7=Annexe F9=Marque"
saved="$c/ARCHIV/EXPORT.100"
[ -e "$saved" ] || e2e_fail "no EXPORT.100 beside the data file"
[ "$(stat -c %s "$saved")" -eq "$size" ] || e2e_fail "EXPORT.100 is not as long as the result file"
cmp -s -n $(( hits * 100 )) "$saved" "$c/ARCHIV/SUCHD001.SUC" || e2e_fail "the saved records differ from the hits"
[ "$(tail -c 100 "$saved" | head -c 1 | od -An -tu1 | tr -d ' ')" = "26" ] || e2e_fail "no end record"
tail -c 100 "$saved" | grep -q "Fin du fichier : EXPORT  .100" || e2e_fail "the end record does not name EXPORT  .100"
ls "$c/ARCHIV" | grep -qi '\.tmp$' && e2e_fail "a temporary file was left"

# Esc: a new keyword form, the term kept.
e2e_keys Escape
e2e_wait "Keywords with AND combinations"
e2e_wait "--------.---"
e2e_wait "M?LLER"

# Esc again: the result file deleted, the return token, the launcher back (it takes the token).
e2e_keys Escape
e2e_wait "═ Zobl ═"
e2e_wait_gone "Keywords with AND combinations"
[ ! -e "$c/ARCHIV/SUCHD001.SUC" ] || e2e_fail "the result file was not deleted"
[ ! -e "$c/PELLUM.QZ1" ] || e2e_fail "the launcher did not take the return token"

# With the exit-mode file the program ends to the shell.
: > "$c/EXE-EXEP.QZ1"
e2e_keys 1
e2e_wait "Keywords with AND combinations"
e2e_keys Escape
e2e_wait "exit code 0"
e2e_wait_gone "═ Zobl ═"
[ ! -e "$c/PELLUM.QZ1" ] || e2e_fail "a return token in the exit mode"
echo "retrieval in a real terminal: ok"
