#!/bin/bash
# Plays the built game in a real X window (Xvfb) the way a player would, with
# an empty save folder: title -> new game -> slot 1 -> greeting -> chapter
# card -> battle; a unit walks and waits; the system menu suspends; the title
# loads slot 1 again and the battle stands as it was left; the turn ends and
# the enemy phase plays; the game is suspended once more and quit from the
# title. Checks pixels where the screens draw and the save files the game
# writes. Screenshots are kept in the artifacts folder when a check fails.
#
# usage: real_window_play.sh <game executable> <artifacts folder>
set -u
game="$(readlink -f "$1")"
artifacts="$2"
here="$(cd "$(dirname "$0")" && pwd)"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_DATA_HOME="$work/xdg"
mkdir -p "$XDG_DATA_HOME"
unset SDL_VIDEODRIVER XDG_RUNTIME_DIR
export SDL_AUDIODRIVER=dummy
export Q_WORK="$work" Q_HERE="$here"

cat > "$work/inner.sh" <<'INNER'
#!/bin/bash
set -u
game="$1"; work="$Q_WORK"; here="$Q_HERE"
saves="$XDG_DATA_HOME/Ostrevan/Quarrendelsave_R51"
step=0
fail() { echo "FAIL at $step: $*"; kill "$pid" 2>/dev/null; exit 1; }
shot() {
  step="$1"
  xwd -root -silent > "$work/$1.xwd" 2>/dev/null || fail "no screenshot"
  xwdtopnm "$work/$1.xwd" > "$work/$1.ppm" 2>/dev/null || fail "screenshot unreadable"
}
# probe <name> "x,y,r,g,b,tol" ...: the screen shows them within 15 seconds
# (fades and wipes run in frames, which a loaded machine makes slower).
probe() {
  local name="$1"; shift
  for _ in $(seq 1 30); do
    shot "$name"
    python3 "$here/check_pixels.py" "$work/$name.ppm" "$@" > "$work/$name.probe" && return 0
    sleep 0.5
  done
  cat "$work/$name.probe"
  fail "pixels of $name"
}
key() {
  xdotool keydown --window "$wid" "$1"; sleep 0.15
  xdotool keyup --window "$wid" "$1"; sleep "${2:-0.4}"
}
start_game() {
  cd /  # the program must find its own folder
  "$game" >> "$work/stdout.log" 2>> "$work/stderr.log" &
  pid=$!
  wid=""
  for _ in $(seq 1 600); do
    box=$(xdotool search --name '^エラー$' 2>/dev/null | head -n 1)
    if [ -n "$box" ]; then
      xdotool windowfocus --sync "$box" 2>/dev/null
      xdotool key --window "$box" Return
    fi
    wid=$(xdotool search --name 'Quarrendel' 2>/dev/null | head -n 1)
    [ -n "$wid" ] && [ -z "$(xdotool search --name '^エラー$' 2>/dev/null)" ] && break
    kill -0 "$pid" 2>/dev/null || fail "the program ended at start"
    sleep 0.1
  done
  [ -n "$wid" ] || fail "no game window"
  xdotool windowfocus --sync "$wid"
  sleep 3  # the title fades in
}
# From the title: new game entry, slot 1; a slot with a file loads it.
choose_slot_1() {
  key z 1.5
  key z 3  # 60 frames after the choice the slot loads
}
# Colours on the battle map while the camera rests at its start (cells are 60
# pixels; cell (3, 4), character 0's start, is centred near (390, 425)).
BLUE="47,111,181,40"          # a ready unit's shirt
DONE="48,71,102,30"            # the same unit drawn darker once it has acted
IN_RANGE="100,152,150,35"      # grass under the blue of a movement range

start_game
probe 01-title "640,680,190,199,210,30" "300,383,185,151,93,40"
choose_slot_1
probe 02-greeting "640,200,240,228,200,30"
[ -f "$saves/save00.dat" ] && fail "a new game wrote a slot file before any save"
key z 3
probe 03-chapter-card "640,500,40,35,55,30"
key z 5    # the battle starts, the player banner shows for 90 frames
sleep 2
# Character 0 stands on cell (3, 4); (4, 4) and (5, 4) are free.
probe 04-battle "390,425,$BLUE" "510,425,$IN_RANGE" "1180,60,90,110,126,40"
key z 0.6              # select the unit under the cursor
key Right 0.5; key Right 0.5
key z 2                # walk
key Down 0.5; key z 1  # the last command entry: wait
probe 05-moved "510,425,$DONE" "390,425,$IN_RANGE"
key Up 0.5; key z 1    # an empty cell: the system menu
key Up 0.4; key Up 0.4  # wraps to entry 3, suspend
key z 0.6; key Left 0.5; key z 3
probe 06-back-on-title "640,680,190,199,210,30"
[ -f "$saves/save00.dat" ] || fail "suspend wrote no slot file"
[ -f "$saves/save00chuukan.dat" ] || fail "suspend wrote no mid-battle file"
cp "$saves/save00.dat" "$work/first-slot.dat"
cp "$saves/save00chuukan.dat" "$work/first-chuukan.dat"

choose_slot_1
sleep 6  # the battle starts again: its player banner takes the keys for 90 frames
probe 07-loaded "510,425,$DONE"
# Suspend again at once: what the game writes is what it read.
key Up 0.5; key z 1; key Up 0.4; key Up 0.4; key z 0.6; key Left 0.5; key z 3
cmp -s "$saves/save00chuukan.dat" "$work/first-chuukan.dat" || fail "the loaded battle differs from the saved one"
choose_slot_1
sleep 6
# End the turn (entry 4): a unit is still ready, so the box asks first.
key Up 0.5; key z 1; key Up 0.4; key z 0.6; key Left 0.5; key z 1
probe 08-enemy-phase "1180,60,90,110,126,40"
sleep 20  # the enemies plan, walk and fight; the next player banner follows
probe 09-next-turn "1180,60,90,110,126,40"
key Up 0.5; key z 1; key Up 0.4; key Up 0.4; key z 0.6; key Left 0.5; key z 3
probe 10-title-again "640,680,190,199,210,30"
cmp -s "$saves/save00chuukan.dat" "$work/first-chuukan.dat" && fail "the enemy phase changed nothing that was saved"
# Quit: the last title entry.
key Up 0.5; key z 2
for _ in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$pid" 2>/dev/null && fail "the quit entry did not end the program"
wait "$pid"; code=$?
[ "$code" -eq 0 ] || fail "exit code $code"
[ -f "$saves/globalsave.dat" ] || fail "no global save at exit"
echo "PLAYED"
INNER
chmod +x "$work/inner.sh"
xvfb-run -a -s "-screen 0 1280x720x24" "$work/inner.sh" "$game" > "$work/run.log" 2>&1
status=$?
cat "$work/run.log"
if [ $status -ne 0 ] || ! grep -q PLAYED "$work/run.log"; then
  mkdir -p "$artifacts"
  for f in "$work"/*.ppm; do [ -f "$f" ] && cp "$f" "$artifacts/"; done
  cp "$work"/*.log "$artifacts/" 2>/dev/null
  echo "screenshots and logs kept in $artifacts"
  echo "--- stderr"; grep -v 'not found' "$work/stderr.log" | tail -n 20
  exit 1
fi
