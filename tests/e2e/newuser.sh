#!/usr/bin/env bash
# End to end in a real terminal, as a new user meets the system: the demo archive; the launcher
# stand-in zobl starts the index builder ("3"), which fills the demo's index from its QAZX.QZ1
# and comes back, and idxcheck finds every record in it. Started from the shell without the
# launch token, the retrieval program ends at once with a line saying so and status 1; on a
# DOS_DRIVES it cannot use, a program ends with a line naming it and status 2, before it takes
# the screen.
#   newuser.sh BIN_FOLDER
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
e2e_drive "$1"
"$bin/mkarchiv" demo "$c" --records 120 >/dev/null

e2e_start 100 30 env DOS_DRIVES="C=$c" DOS_PROGRAMS="$bin" \
  sh -c "cd '$c' && '$bin/zobl'; echo \"zobl exit \$?\"; '$bin/retrieval' 2>'$E2E_DIR/token.err'; \
         echo \"retrieval exit \$?\"; DOS_DRIVES=garbage '$bin/zobl' 2>'$E2E_DIR/drives.err'; \
         echo \"drives exit \$?\"; sleep 600"

e2e_wait "═ Zobl ═"
e2e_keys 3
# The builder has run (it made farben.ini) and the launcher runs again in its place.
shell=$(e2e_tmux display -p -t e2e '#{pane_pid}')
for i in $(seq 1 600); do
  child=$(pgrep -P "$shell" | head -1 || true)
  [ -e "$c/FARBEN.INI" ] && [ -n "$child" ] && [ "$(cat "/proc/$child/comm" 2>/dev/null)" = zobl ] && break
  [ "$i" -eq 600 ] && e2e_fail "the builder did not hand back to the launcher"
  sleep 0.05
done
e2e_wait "═ Zobl ═"
# The launcher takes the return token as it starts, which may be just after its process shows.
for i in $(seq 1 200); do
  [ ! -e "$c/QUARN.QZ1" ] && [ ! -e "$c/PELLUM.QZ1" ] && break
  [ "$i" -eq 200 ] && e2e_fail "a token was left"
  sleep 0.05
done
"$bin/idxcheck" -q "$c/ARCHIV/DEMO.I01/DEMO.I01" > "$E2E_DIR/check.txt" || e2e_fail "the demo's index is broken"
grep -q " 120 entries" "$E2E_DIR/check.txt" || { cat "$E2E_DIR/check.txt" >&2; e2e_fail "the demo's index does not hold the 120 records"; }

e2e_keys 0
e2e_wait "zobl exit 0"
e2e_wait "retrieval exit 1"
[ "$(cat "$E2E_DIR/token.err")" = "retrieval: this program is started from the launcher (the launch token Quarn.QZ1 is missing in the current folder)" ] ||
  e2e_fail "retrieval without its token said: $(cat "$E2E_DIR/token.err")"
e2e_wait "drives exit 2"
grep -qx 'zobl: DOS_DRIVES: "garbage" is not LETTER=FOLDER (such as C=/srv/archiv;A=/media/disk)' "$E2E_DIR/drives.err" ||
  e2e_fail "an unusable DOS_DRIVES said: $(cat "$E2E_DIR/drives.err")"
e2e_screen | grep -q "═ Zobl ═" && e2e_fail "the launcher took the screen on an unusable setting"
echo "a new user's road in a real terminal: ok"
