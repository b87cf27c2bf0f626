# Helpers of the end-to-end tests: a private tmux server with one window, screen reads, waits.
# The caller sets up E2E_DIR (a temporary folder) before calling e2e_start.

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
