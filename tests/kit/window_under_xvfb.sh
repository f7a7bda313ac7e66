#!/bin/sh
# Opens the probe's real window on a private X server, checks its title and
# size, presses Alt+F4 and expects the loop to end with the shut-down run.
probe="$1"
unset SDL_VIDEODRIVER
export SDL_AUDIODRIVER=dummy
exec "$(dirname "$0")/../play/xvfb.sh" /dev/null sh -c '
  probe="$1"
  out=$(mktemp)
  "$probe" >"$out" 2>&1 &
  pid=$!
  # Asked again until found: a search walks the window tree, and a window
  # that goes while it walks (SDL makes and drops some at start) ends it.
  wid=""
  i=0
  while [ -z "$wid" ] && [ $i -lt 200 ]; do
    wid=$(xdotool search --name "Window probe" 2>/dev/null | head -n 1)
    [ -n "$wid" ] || sleep 0.1
    i=$((i + 1))
  done
  if [ -z "$wid" ]; then echo "no window"; cat "$out"; kill $pid; exit 1; fi
  # Wait for the first frame: the window is active and the loop runs.
  i=0
  while ! grep -q "first frame" "$out" && [ $i -lt 100 ]; do sleep 0.1; i=$((i + 1)); done
  name=$(xdotool getwindowname "$wid")
  size=$(xdotool getwindowgeometry "$wid" | sed -n "s/.*Geometry: //p")
  # Z held for a second: the keyboard repeats, the buffered reader must not.
  xdotool keydown z
  sleep 1
  xdotool keyup z
  sleep 0.3
  # Alt+Enter to full screen and back leaves the game running in its window.
  xdotool key alt+Return
  sleep 0.5
  xdotool key alt+Return
  sleep 0.5
  kill -0 $pid 2>/dev/null || { echo "ended by Alt+Enter"; cat "$out"; exit 1; }
  after=$(xdotool getwindowgeometry "$wid" | sed -n "s/.*Geometry: //p")
  xdotool key alt+F4
  i=0
  while kill -0 $pid 2>/dev/null && [ $i -lt 100 ]; do sleep 0.1; i=$((i + 1)); done
  if kill -0 $pid 2>/dev/null; then echo "still running after Alt+F4"; kill $pid; exit 1; fi
  cat "$out"
  status=0
  [ "$name" = "Window probe ウィンドウ" ] || { echo "title: $name"; status=1; }
  [ "$size" = "1280x720" ] || { echo "size: $size"; status=1; }
  [ "$after" = "1280x720" ] || { echo "size after Alt+Enter twice: $after"; status=1; }
  grep -q "shut down after" "$out" || { echo "no shut-down"; status=1; }
  [ "$(grep -c "key down 44" "$out")" = 1 ] || { echo "Z read as new presses $(grep -c "key down 44" "$out") times"; status=1; }
  grep -q "Z held" "$out" && grep -q "Z released" "$out" || { echo "Z not seen in the snapshot"; status=1; }
  exit $status
' sh "$probe"
