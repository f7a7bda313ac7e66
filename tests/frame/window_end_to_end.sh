#!/bin/bash
# Runs the program in a virtual X display from another folder, lets it run,
# closes it with Alt+F4 and checks the global save and the trace it leaves;
# then starts it again and takes its display away, and ends it by signals.
#
# usage: window_end_to_end.sh <game executable> <artifacts folder>
source "$(dirname "$(readlink -f "$0")")/../play/play_helpers.sh"

close_with_alt_f4() {
  start_game
  sleep 2  # a couple more seconds of frames
  step="Alt+F4"
  xdotool key --window "$wid" alt+F4
  expect_exit 0 "Alt+F4"

  check_global_save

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
  expect_exit 1 "losing the display"
  check_global_save
}

# The ways a desktop asks a program to end (Ctrl+C in its terminal, a
# session's end, its terminal closed): each ends it through its shut-down,
# with exit code 0 and the global save written.
end_by_signals() {
  local signal
  for signal in INT TERM HUP; do
    rm -f "$saves/globalsave.dat"
    start_game
    step="SIG$signal"
    kill -s "$signal" "$pid"
    expect_exit 0 "SIG$signal"
    check_global_save
  done
}

road() {
  close_with_alt_f4
  lose_the_display
  end_by_signals
}

play_road road "$@"
