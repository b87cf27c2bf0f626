#!/usr/bin/env bash
# What a program costs while it waits for a key: each waiting screen is brought up in a real
# terminal (tmux) from the launcher stand-in zobl on a demo archive, then left alone; the
# program's processor time (user + system, from /proc) over SECONDS (default 10) is printed as
# a share of one core. The goal is below 1 % on every screen.
#   bench/idle.sh BUILD_FOLDER [SECONDS]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../tests/e2e/lib.sh"
seconds=${2:-10}
e2e_drive "${1:-build}/bin"
"$bin/mkarchiv" demo "$c" --records 300 --seed 5 >/dev/null
hz=$(getconf CLK_TCK)

# The running program's user + system time, in clock ticks.
ticks() {
  local shell pid
  shell=$(e2e_tmux display -p -t e2e '#{pane_pid}')
  pid=$(pgrep -P "$shell" | head -1)
  awk '{ print $14 + $15 }' "/proc/$pid/stat"
}

# measure NAME: the share of a core the program takes over the next SECONDS.
measure() {
  sleep 1  # the screen settles
  local t0 t1
  t0=$(ticks)
  sleep "$seconds"
  t1=$(ticks)
  awk -v n="$1" -v p="$(e2e_program)" -v d=$((t1 - t0)) -v hz="$hz" -v s="$seconds" \
    'BEGIN { printf "%-28s %-10s %6.2f %% of a core (%d ticks in %d s)\n", n, p, 100 * d / hz / s, d, s }'
}

# screen NAME TEXT KEY TEXT...: a new terminal with zobl, the keys typed (each followed by the
# text that shows the screen it leads to), then the measure.
screen() {
  local name=$1
  shift
  [ -n "${E2E_SOCKET:-}" ] && { e2e_tmux kill-server 2>/dev/null || true; }  # the screen before
  e2e_run zobl
  e2e_wait "═ Zobl ═"
  while [ $# -gt 0 ]; do
    e2e_keys "$1"
    e2e_wait "$2"
    shift 2
  done
  measure "$name"
}

screen "launcher menu"
screen "retrieval keyword form" 1 "Keywords with AND combinations"
screen "zelb menu" 2 "Sauvegarde/copie/interclas./conversion"
screen "rearrange menu" 4 "Sélect fichier"
