#!/usr/bin/env bash
# Keys sent by tmux reach the terminal decoder as the BIOS codes the programs test; then a chain
# start carries the screen, the typed-ahead keys and the current directory to the next program.
#   keys.sh KEYECHO_PROGRAM
# tmux can send all of these: F1-F12 with S-, C- and M-, the arrows, Home, End, PPage, NPage
# with C-, BTab, Escape, Enter, BSpace, C-letters, M-letters and typed UTF-8 text.
set -euo pipefail
keyecho=$1
here=$(cd "$(dirname "$0")" && pwd)
E2E_DIR=$(mktemp -d)
. "$here/lib.sh"

mkdir "$E2E_DIR/C"
e2e_start 100 30 sh -c "cd '$E2E_DIR/C' && '$keyecho'; echo \"exit code \$?\"; sleep 600"
e2e_wait "keyecho ready in C:\\, keys waiting 0"

check() {  # check "KEY WORD" send-keys arguments...
  local want=$1
  shift
  e2e_keys "$@"
  e2e_wait "key $want" 5
}
check 3F00 F5
check 5400 S-F1
check 8600 F12
check 6000 C-F3
check 6B00 M-F4
check 8800 S-F12
check 7400 C-Right
check 7300 C-Left
check 7700 C-Home
check 7500 C-End
check 8400 C-PPage
check 7600 C-NPage
check 4700 Home
check 4F00 End
check 5300 DC
check 5200 IC
check 0F00 BTab
check 1E00 M-a
check 7800 M-1
check 1E01 C-a
check 1C0D Enter
check 0E08 BSpace
check 011B Escape
check 0084 -l "ä"
check 00E1 -l "ß"
check 0015 -l "§"
check 0082 -l "é"

# The chain start: the next program starts in C:\SUB on the screen the last one left, with the
# two keys typed ahead.
e2e_keys c
e2e_wait "keyecho ready in C:\\SUB, keys waiting 2"
e2e_wait "key 2D78"
e2e_wait "key 1579"
e2e_wait "key 0082"  # the last program's lines are still there
[ -d "$E2E_DIR/C/SUB" ] || e2e_fail "no folder SUB"

# A run-time error that no trap takes: the terminal is given back, the message stays readable.
e2e_keys e
e2e_wait "exit code 1"
e2e_wait "Run-time error 53"
echo "keys in a real terminal: ok"
