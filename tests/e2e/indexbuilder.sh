#!/usr/bin/env bash
# End to end in a real terminal: a generated archive (mkarchiv) with two index directories
# (mkindex), the hand-off file QAZX.QZ1 and the launch token; qazp runs in tmux, builds both
# indexes and starts the launcher stand-in zobl. Then idxcheck must find every record's key, cut
# and folded as the descriptor says, in order, in each index.
#   indexbuilder.sh BIN_FOLDER
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
e2e_drive "$1"
records=3000

"$bin/mkarchiv" demo "$c" --records "$records" --seed 11 >/dev/null
# Index 1: NAME (20 bytes from 21) and DATUM (10 from 71, right-aligned), equal keys allowed; in
# place of the demo's own index 1.
"$bin/mkindex" --replace --field 20,21 --field 10,71,R "$c/ARCHIV/DEMO.100" 1 I >/dev/null
# Index 2: ORT (15 from 56) and the header's record number (6 from 3), unique.
"$bin/mkindex" --field 15,56 --field 6,3 --unique "$c/ARCHIV/DEMO.100" 2 I >/dev/null
printf 'C:\\ARCHIV\\DEMO    .MSK\r\nC:\\ARCHIV\\DEMO    .100\r\n 1\r\n' > "$c/QAZX.QZ1"
: > "$c/QUARN.QZ1"

e2e_run qazp

# The builder hands over to the launcher, which takes its return token.
e2e_wait "═ Zobl ═" 60
e2e_wait "Recherche"
[ ! -e "$c/QUARN.QZ1" ] || e2e_fail "the builder left the launch token"
[ ! -e "$c/PELLUM.QZ1" ] || e2e_fail "the launcher did not take the return token"
[ -e "$c/FARBEN.INI" ] || e2e_fail "no colour file"
[ -e "$c/IDX.MAX" ] || e2e_fail "no idx.max"
e2e_keys 0
e2e_wait "exit code 0"

# Every record's key, in the order (key, record number), as the builder must have cut it.
e2e_index_holds "$c/ARCHIV/DEMO.I01/DEMO.I01" "$c/ARCHIV/DEMO.100" 100 "21:20:L,71:10:R" "$records"
e2e_index_holds "$c/ARCHIV/DEMO.I02/DEMO.I01" "$c/ARCHIV/DEMO.100" 100 "56:15:L,3:6:L" "$records"
[ ! -e "$c/ARCHIV/DEMO.I01/DEMO.I02" ] || e2e_fail "a continuation file below the limit"
echo "index builder in a real terminal: ok"
