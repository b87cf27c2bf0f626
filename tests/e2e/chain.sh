#!/usr/bin/env bash
# End to end in a real terminal: the launcher stand-in zobl runs in tmux on a temporary drive
# C:, the menu program is chosen, from its extra-program list the stand-in Tesk; a key there
# brings the launcher back through the chain; "Ende" leaves to the shell. On the way the window
# is made too small and large again.
#   chain.sh BIN_FOLDER
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
e2e_drive "$1"

# The menu program's list of extra programs.
e2e_mehrmen "$c/mehrmen.QZ1" "Menu" "mirk.exe" "Test" "tesk.exe" "Wum" "wum.exe" "Fin programme" "ende"
: > "$c/PELLUM.QZ1"

# The programs this chain starts, and no other: the launcher's entry 2 (ZELB.EXE) stays missing.
programs="$E2E_DIR/programs"
mkdir -p "$programs"
for p in zobl mirk tesk; do ln -s "$bin/$p" "$programs/$p"; done

e2e_run zobl DOS_PROGRAMS="$programs"

e2e_wait "Recherche"
e2e_wait "╔"
[ ! -e "$c/PELLUM.QZ1" ] || e2e_fail "the launcher left the return token"

# The bar follows the arrow: black on light grey.
e2e_keys Down
for i in $(seq 1 200); do
  e2e_tmux capture-pane -e -p -t e2e | grep "Zelb" | grep -q "47m" && break
  [ "$i" -eq 200 ] && e2e_fail "the bar did not move to Zelb"
  sleep 0.05
done

# A window too small for 80 x 25 gets a message until it is large enough again.
e2e_tmux resize-window -t e2e -x 60 -y 20
e2e_wait "80 x 25 or larger"
e2e_tmux resize-window -t e2e -x 100 -y 30
e2e_wait "Recherche"
e2e_wait_gone "80 x 25 or larger"

# The launcher starts the menu program; it offers the list's entries.
e2e_keys 9
e2e_wait "═ Mirk ═"
e2e_wait "Test"
e2e_wait "retour au lanceur"
e2e_wait_gone "Recherche"

# From the menu program the stand-in Tesk.
e2e_keys 2
e2e_wait "Tesk : programme"
e2e_wait "<Return>"
e2e_wait_gone "═ Mirk ═"
[ ! -e "$c/QUARN.QZ1" ] || e2e_fail "the launch token was not taken"

# Its key returns to the launcher.
e2e_keys Enter
e2e_wait "═ Zobl ═"
e2e_wait "Recherche"
e2e_wait_gone "Tesk : programme"
[ ! -e "$c/PELLUM.QZ1" ] || e2e_fail "the launcher did not take the return token"

# A program that is not there: a message, and the menu stays.
e2e_keys 2
e2e_wait "Programme absent : ZELB.EXE"

# Ende leaves to the shell with the terminal restored.
e2e_keys 0
e2e_wait "exit code 0"
echo "chain in a real terminal: ok"
