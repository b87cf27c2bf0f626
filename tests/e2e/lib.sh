# Helpers of the end-to-end tests: a private tmux server with one window, screen reads, waits.
# The caller sets up E2E_DIR (a temporary folder) before calling e2e_start; e2e_drive does so.

E2E_LIB=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

# e2e_drive BIN_FOLDER: bin (the folder's absolute path), E2E_DIR (a new temporary folder) and c,
# drive C: in it, made.
e2e_drive() {
  bin=$(cd "$1" && pwd)
  E2E_DIR=$(mktemp -d)
  c="$E2E_DIR/C"
  mkdir -p "$c"
  trap 'rm -rf "$E2E_DIR"' EXIT
}

# mehrmen.QZ1, the menu program's list of extra programs: 37-byte records of a 25-byte label (a
# shorter one gets a blank and then F9h bytes) and a 12-byte program name, then the check record:
# the sum of each label's 25 bytes and its first 12 once more, with a leading blank, and the
# program field of the last entry.
# e2e_mehrmen_entry LABEL PROGRAM: one record, on standard output.
e2e_mehrmen_entry() {
  local s=$1 i
  printf '%s' "$s"
  if [ ${#s} -lt 25 ]; then
    printf ' '
    for ((i = ${#s} + 1; i < 25; i++)); do printf '\371'; done
  fi
  printf '%-12s' "$2"
}

# e2e_mehrmen_sum FILE ENTRIES: the check value of the file's first ENTRIES records.
e2e_mehrmen_sum() {
  local sum=0 r b
  for ((r = 0; r < $2; r++)); do
    for b in $(od -An -tu1 -j $((r * 37)) -N 25 "$1"); do sum=$((sum + b)); done
    for b in $(od -An -tu1 -j $((r * 37)) -N 12 "$1"); do sum=$((sum + b)); done
  done
  echo "$sum"
}

# e2e_mehrmen FILE LABEL PROGRAM [LABEL PROGRAM...]: the list of these entries and its check
# record.
e2e_mehrmen() {
  local file=$1 n=0 last=
  shift
  : > "$file"
  while [ $# -gt 0 ]; do
    e2e_mehrmen_entry "$1" "$2" >> "$file"
    last=$2 n=$((n + 1))
    shift 2
  done
  printf '%-25s%-12s' " $(e2e_mehrmen_sum "$file" "$n")" "$last" >> "$file"
}

e2e_fail() {
  echo "FAIL: $*" >&2
  echo "---- screen ----" >&2
  e2e_screen >&2 || true
  exit 1
}

# e2e_start COLUMNS ROWS COMMAND...: a detached tmux server on a private socket runs the command
# in a window of that size; escape-time is low so that a lone Esc is not held back.
e2e_start() {
  command -v tmux >/dev/null || { echo "tmux is not installed"; exit 77; }
  local cols=$1 rows=$2
  shift 2
  E2E_SOCKET="archiv-e2e-$$"
  local term=screen
  infocmp tmux-256color >/dev/null 2>&1 && term=tmux-256color
  cat > "$E2E_DIR/tmux.conf" <<CONF
set -g escape-time 10
set -g default-terminal $term
set -g default-size ${cols}x${rows}
CONF
  trap 'tmux -L "$E2E_SOCKET" kill-server 2>/dev/null; rm -rf "$E2E_DIR"' EXIT
  LANG=C.UTF-8 LC_ALL=C.UTF-8 tmux -u -L "$E2E_SOCKET" -f "$E2E_DIR/tmux.conf" \
    new-session -d -s e2e -x "$cols" -y "$rows" "$@"
}

# e2e_run PROGRAM [NAME=VALUE...]: e2e_start in a window of 100 x 30 with the program of bin run
# in drive C: (DOS_DRIVES, DOS_PROGRAMS bin, then the settings given); after it the shell shows
# "exit code N" and waits.
e2e_run() {
  local program=$1
  shift
  e2e_start 100 30 env DOS_DRIVES="C=$c" DOS_PROGRAMS="$bin" "$@" \
    sh -c "cd '$c' && '$bin/$program'; echo \"exit code \$?\"; sleep 600"
}

e2e_tmux() { tmux -L "$E2E_SOCKET" "$@"; }
e2e_screen() { e2e_tmux capture-pane -p -t e2e; }
e2e_keys() { e2e_tmux send-keys -t e2e "$@"; }

# e2e_wait TEXT [SECONDS]: polls the screen until it shows the text (fixed string); SECONDS is
# E2E_LIMIT (10 unless set) when not given.
e2e_wait() {
  local text=$1 limit=${2:-${E2E_LIMIT:-10}} i=0
  while ! e2e_screen | grep -qF -- "$text"; do
    i=$((i + 1))
    [ "$i" -gt $((limit * 20)) ] && e2e_fail "the screen never showed \"$text\""
    sleep 0.05
  done
}

# e2e_wait_gone TEXT [SECONDS]: polls until the screen no longer shows the text.
e2e_wait_gone() {
  local text=$1 limit=${2:-${E2E_LIMIT:-10}} i=0
  while e2e_screen | grep -qF -- "$text"; do
    i=$((i + 1))
    [ "$i" -gt $((limit * 20)) ] && e2e_fail "the screen kept showing \"$text\""
    sleep 0.05
  done
}

# e2e_until SECONDS WHAT COMMAND...: polls until the command succeeds; fails saying WHAT.
e2e_until() {
  local limit=$1 what=$2 i=0
  shift 2
  until "$@"; do
    i=$((i + 1))
    [ "$i" -gt $((limit * 20)) ] && e2e_fail "$what"
    sleep 0.05
  done
}

# e2e_program: the name of the program that the window's shell runs now, empty between two.
e2e_program() {
  local shell child
  shell=$(e2e_tmux display -p -t e2e '#{pane_pid}')
  child=$(pgrep -P "$shell" | head -1 || true)
  [ -n "$child" ] && cat "/proc/$child/comm" 2>/dev/null || true
}

# e2e_index_keys INDEX: fails unless idxcheck finds the index file sound; else its keys as lines
# "KEY<tab>RECORD" in code page 437, in the index's order.
e2e_index_keys() {
  "$bin/idxcheck" "$1" > "$E2E_DIR/check.txt" || { cat "$E2E_DIR/check.txt" >&2; e2e_fail "idxcheck: $1 is broken"; }
  iconv -f UTF-8 -t CP437 < "$E2E_DIR/check.txt" | perl -ne 'print "$1\t$2\n" if /^  "(.*)" (\d+)$/'
}

# e2e_index_holds INDEX DATA L FIELDS [COUNT]: the index file is sound and holds the key of every
# record of the data file (of L-byte records; COUNT of them when given, else at least one), cut
# and folded as FIELDS (FIRST:LENGTH:L|R,...) say, in key order.
e2e_index_holds() {
  local fields
  e2e_index_keys "$1" > "$E2E_DIR/got.keys"
  IFS=, read -ra fields <<< "$4"
  perl "$E2E_LIB/tour_expect.pl" keys "$2" "$3" "${fields[@]}" > "$E2E_DIR/want.keys"
  if [ -n "${5:-}" ]; then
    [ "$(wc -l < "$E2E_DIR/want.keys")" -eq "$5" ] || e2e_fail "expected $5 keys"
  else
    [ -s "$E2E_DIR/want.keys" ] || e2e_fail "no records in $2"
  fi
  cmp -s "$E2E_DIR/want.keys" "$E2E_DIR/got.keys" || {
    diff "$E2E_DIR/want.keys" "$E2E_DIR/got.keys" | head -5 >&2
    e2e_fail "the keys of $1 are not those of the records of $2"
  }
}
