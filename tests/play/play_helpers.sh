# Shared by the real-window play scripts (sourced, not run): starts the built
# game in a fresh Xvfb with an empty save folder, drives it with xdotool and
# reads the screen back with xwd (xwd_to_ppm.py turns the dump into a PPM). A
# script defines its road as a function and ends with
# `play_road <function> "$@"`; the road then runs inside the X server with the
# helpers below, and the screenshots and logs are kept in the artifacts folder
# when it fails.
#
# script usage: <script> <game executable> <artifacts folder>

play_here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

# play_road <road function> <game> <artifacts>: outside the X server, starts
# one for the calling script; inside it, runs the road.
play_road() {
  local road="$1"
  if [ -n "${Q_INSIDE:-}" ]; then
    game="$2"
    work="$Q_WORK"
    saves="$XDG_DATA_HOME/Ostrevan/Quarrendelsave_R51"
    step=0
    pid=""
    "$road"
    echo "PLAYED"
    exit 0
  fi
  set -u
  local game artifacts status
  game="$(readlink -f "$2")"
  artifacts="$3"
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  export XDG_DATA_HOME="$work/xdg"
  mkdir -p "$XDG_DATA_HOME"
  unset SDL_VIDEODRIVER XDG_RUNTIME_DIR
  export SDL_AUDIODRIVER=dummy
  export Q_WORK="$work"
  # The road drives a game that runs in real time with keys held for real
  # time: on a machine loaded by other work the game's frames must not
  # stretch past the road's waits, as a player's game in the foreground does
  # not. Where the system allows it (root, or a raised nice limit), the road,
  # its X server and the game run ahead of that work.
  renice -n -10 -p $$ >/dev/null 2>&1 || true
  Q_INSIDE=1 "$play_here/xvfb.sh" "$work/xvfb.log" "$(readlink -f "$0")" "$game" > "$work/run.log" 2>&1
  status=$?
  cat "$work/run.log"
  if [ $status -ne 0 ] || ! grep -q '^PLAYED$' "$work/run.log"; then
    mkdir -p "$artifacts"
    for f in "$work"/*.ppm; do [ -f "$f" ] && cp "$f" "$artifacts/"; done
    cp "$work"/*.log "$artifacts/" 2>/dev/null
    [ -d "$work/xdg" ] && cp -r "$work/xdg" "$artifacts/saves"
    echo "screenshots, logs and the save folder kept in $artifacts"
    echo "--- stderr"; grep -v 'not found' "$work/stderr.log" | tail -n 20
    exit 1
  fi
  exit 0
}

# --- inside the X server -------------------------------------------------

fail() { echo "FAIL at $step: $*"; [ -n "$pid" ] && kill "$pid" 2>/dev/null; exit 1; }

shot() {
  step="$1"
  xwd -root -silent > "$work/$1.xwd" 2>/dev/null || fail "no screenshot"
  python3 "$play_here/xwd_to_ppm.py" "$work/$1.xwd" "$work/$1.ppm" || fail "screenshot unreadable"
  rm -f "$work/$1.xwd"
}

# probe <name> "x,y,r,g,b,tol" ...: the screen shows them within 15 seconds
# (fades and wipes run in frames, which a loaded machine makes slower), or
# within PROBE_TRIES half-seconds when set.
probe() {
  local name="$1"; shift
  for _ in $(seq 1 "${PROBE_TRIES:-30}"); do
    shot "$name"
    python3 "$play_here/check_pixels.py" "$work/$name.ppm" "$@" > "$work/$name.probe" && return 0
    sleep 0.5
  done
  cat "$work/$name.probe"
  fail "pixels of $name"
}

# probe_not <name> "x,y,r,g,b,tol" ...: after waiting `settle` seconds, the
# screen does not show every one of them (what a key must not have opened).
probe_not() {
  local name="$1" settle="$2"; shift 2
  sleep "$settle"
  shot "$name"
  python3 "$play_here/check_pixels.py" "$work/$name.ppm" "$@" > "$work/$name.probe" &&
    fail "$name: the screen shows what it should not"
  return 0
}

# key <xdotool key name> [pause]: held, then released, then a pause for what
# it started. The game reads the keyboard's state once a frame, so a key must
# stay down across a frame's read even when a loaded machine stretches the
# frames: an arrow is held 0.2 s (12 frames, short of the map cursor's repeat
# after 16), any other key 0.3 s (the decide and cancel keys act on the press
# alone). The release goes to the server, not to the window: a key that quits
# the game may have closed the window by then, and a key left down in the
# server would be found held by the next start.
key() {
  local hold=0.3
  case "$1" in Up|Down|Left|Right) hold=0.2 ;; esac
  xdotool keydown --window "$wid" "$1"; sleep "$hold"
  xdotool keyup "$1"; sleep "${2:-0.4}"
}

# The game's message box ("エラー"; at the start when the music cannot play
# and the X server has the fonts for a box): its window id, or nothing.
# xdotool does not read the box's UTF-8 title; xwininfo does, in a UTF-8 locale.
find_box() {
  LC_ALL=C.UTF-8 xwininfo -root -children 2>/dev/null |
    sed -n 's/^ *\(0x[0-9a-f]*\) "エラー":.*/\1/p' | head -n 1
}

# Presses Return in the box, as a player answers it.
answer_box() {
  xdotool windowfocus --sync "$1" 2>/dev/null
  xdotool key --window "$1" Return
}

# launch_game: starts the game in the background; pid is its process id.
launch_game() {
  cd /  # the program must find its own folder
  # A script's background job starts with SIGINT ignored: the game starts as
  # from a terminal instead, with SIGINT at its default.
  env --default-signal=INT "$game" >> "$work/stdout.log" 2>> "$work/stderr.log" &
  pid=$!
}

# The game's window: its id in wid, or nothing.
find_game_window() {
  wid=$(xdotool search --name 'Quarrendel' 2>/dev/null | head -n 1)
}

# wait_at_start <check>: asks the function <check> every 0.1 s until it
# holds, for 60 seconds at most (false then); fails if the game ends meanwhile.
wait_at_start() {
  for _ in $(seq 1 600); do
    "$1" && return 0
    kill -0 "$pid" 2>/dev/null || fail "the program ended at start"
    sleep 0.1
  done
  return 1
}

# The game's window shows and no box is open (a box is answered).
window_without_box() {
  box=$(find_box)
  [ -n "$box" ] && answer_box "$box"
  find_game_window
  [ -n "$wid" ] && [ -z "$(find_box)" ]
}

start_game() {
  launch_game
  wait_at_start window_without_box || fail "no game window"
  xdotool windowfocus --sync "$wid"
  sleep 3  # the title fades in
}

# The global save of a first run: 13 lines with CR LF, the first-run volumes first.
check_global_save() {
  step="global save"
  local save="$saves/globalsave.dat"
  [ -f "$save" ] || fail "no globalsave.dat in the save folder"
  local lines crlf
  lines=$(wc -l < "$save")
  crlf=$(grep -c $'\r$' "$save")
  [ "$lines" -eq 13 ] && [ "$crlf" -eq 13 ] || fail "globalsave.dat has $lines lines, $crlf with CR LF"
  head -n 1 "$save" | grep -q $'^60 60 65\r$' || fail "first line is not the first-run volumes"
}

# expect_exit [exit code] [what ends it]: the program ends by itself within
# 30 seconds with that exit code (0 unless said).
expect_exit() {
  local want="${1:-0}" what="${2:-the quit entry}"
  for _ in $(seq 1 300); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$pid" 2>/dev/null && fail "$what did not end the program"
  wait "$pid"; local code=$?
  pid=""
  [ "$code" -eq "$want" ] || fail "exit code $code"
}

# Pixels of the screens, where they draw on the 1280 x 720 window.
TITLE_MENU=("640,680,190,199,210,30" "300,383,185,151,93,40")  # lower band; the circles

# From the title: new game entry, slot 1; a slot with a file loads it.
choose_slot_1() {
  key z 1.5
  key z 3  # 60 frames after the choice the slot loads
}
