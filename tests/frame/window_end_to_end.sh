#!/bin/bash
# Runs the program in a virtual X display from another folder, lets it run,
# closes it with Alt+F4 and checks the global save and the trace it leaves;
# then starts it again and takes its display away.
#
# usage: window_end_to_end.sh <game executable> <artifacts folder>
source "$(dirname "$(readlink -f "$0")")/../play/play_helpers.sh"

close_with_alt_f4() {
  start_game
  sleep 2  # a couple more seconds of frames
  step="Alt+F4"
  xdotool key --window "$wid" alt+F4
  for _ in $(seq 1 300); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$pid" 2>/dev/null && fail "the program did not end on Alt+F4"
  wait "$pid"
  local code=$?
  pid=""
  [ "$code" -eq 0 ] || fail "exit code $code"

  step="global save"
  local save="$saves/globalsave.dat"
  [ -f "$save" ] || fail "no globalsave.dat in the save folder"
  local lines crlf
  lines=$(wc -l < "$save")
  crlf=$(grep -c $'\r$' "$save")
  [ "$lines" -eq 13 ] && [ "$crlf" -eq 13 ] || fail "globalsave.dat has $lines lines, $crlf with CR LF"
  head -n 1 "$save" | grep -q $'^60 60 65\r$' || fail "first line is not the first-run volumes"

  step="trace"
  local releases failed
  releases=$(grep -c "releaseSprite" "$work/stdout.log")
  [ "$releases" -eq 160 ] || fail "$releases sprite slots released, not 160"
  if [ -f "$(dirname "$game")/data.bin" ]; then
    failed=$(grep -c "loadSprite Failed" "$work/stdout.log")
    [ "$failed" -eq 0 ] || fail "$failed pictures missing with the data set present"
  fi
}

# The display connection lost (another client kills the window): the program
# ends with Xlib's exit code 1, not a crash, and the global save is written.
lose_the_display() {
  rm -f "$saves/globalsave.dat"
  start_game
  step="window killed"
  xdotool windowkill "$wid"
  for _ in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$pid" 2>/dev/null && fail "the program runs on without its display"
  wait "$pid"
  local code=$?
  pid=""
  [ "$code" -eq 1 ] || fail "exit code $code"
  [ -f "$saves/globalsave.dat" ] || fail "no globalsave.dat"
  head -n 1 "$saves/globalsave.dat" | grep -q $'^60 60 65\r$' || fail "globalsave.dat not whole"
}

road() {
  close_with_alt_f4
  lose_the_display
}

play_road road "$@"
