#!/bin/bash
# The start-up's message box in a real window: an X server with core fonts
# (so that SDL's box shows) and no sound (so that the music library's box
# "エラー" opens over the game's window). While the box is open, each way of
# ending the game still ends it as it would without the box, from a fresh
# start each: SIGTERM, SIGINT and SIGHUP, Alt+F4 and the close box on the
# game's window end it with exit code 0, the window killed (a lost display)
# with exit code 1; each time the global save is whole and the box has gone
# with the game. Return in the box closes the box alone: the game goes on to
# its title and still ends by Alt+F4.
#
# usage: box_end_to_end.sh <game executable> <artifacts folder> <close_window tool>
source "$(dirname "$(readlink -f "$0")")/../play/play_helpers.sh"

if [ -z "${Q_INSIDE:-}" ]; then
  if [ $# -ne 3 ]; then
    echo "usage: $0 <game executable> <artifacts folder> <close_window tool>"
    exit 2
  fi
  fonts=/usr/share/fonts/X11/misc
  if [ ! -f "$fonts/fonts.dir" ]; then
    echo "no core fonts in $fonts (scripts/setup.sh installs xfonts-base)"
    exit 1
  fi
  export Q_XVFB_FONT_PATH="$fonts,built-ins"
  Q_CLOSE_WINDOW="$(readlink -f "$3")"
  export Q_CLOSE_WINDOW
fi

# SDL's box draws its text in a medium 12-point core font.
check_fonts() {
  step="fonts"
  [ -n "$(xlsfonts -fn '-*-*-medium-r-normal--*-120-*-*-*-*-*-*' 2>/dev/null | head -n 1)" ] ||
    fail "the X server has no font for a box"
}

# Starts the game afresh and waits until its box shows beside its window:
# box is the box's window, box_processes the process that shows it (the
# game's newest child) with its own children.
window_and_box() {
  box=$(find_box)
  find_game_window
  [ -n "$box" ] && [ -n "$wid" ]
}

start_to_box() {
  launch_game
  wait_at_start window_and_box || fail "no game window and box within 60 seconds"
  local shower
  shower=$(pgrep -n -P "$pid")
  [ -n "$shower" ] || fail "no process shows the box"
  box_processes="$shower $(pgrep -P "$shower" | tr '\n' ' ')"
}

# The box's processes still running (one that has ended but is not reaped
# yet, as when the game has gone before it, counts as ended).
box_processes_left() {
  local p state
  for p in $box_processes; do
    state=$(ps -o stat= -p "$p" 2>/dev/null)
    [ -n "$state" ] && [ "${state#Z}" = "$state" ] && echo -n "$p "
  done
}

# The box's window and processes are gone within 10 seconds.
box_gone() {
  step="$1"
  for _ in $(seq 1 100); do
    [ -z "$(find_box)" ] && [ -z "$(box_processes_left)" ] && return 0
    sleep 0.1
  done
  [ -n "$(find_box)" ] && fail "the box is still open"
  fail "the box's processes still run: $(box_processes_left)"
}

# end_with_box_open <way>: the game, its box open, ended that way.
end_with_box_open() {
  local way="$1" want=0
  rm -f "$saves/globalsave.dat"
  start_to_box
  step="$way with the box open"
  case "$way" in
    SIGTERM | SIGINT | SIGHUP) kill -s "${way#SIG}" "$pid" ;;
    Alt+F4) xdotool key --window "$wid" alt+F4 ;;
    "the close box") "$Q_CLOSE_WINDOW" "$wid" || fail "the close message was not sent" ;;
    "the window killed")
      xdotool windowkill "$wid"
      want=1
      ;;
  esac
  expect_exit "$want" "$way"
  check_global_save
  box_gone "the box after $way"
}

# Return in the box: the box closes, the game goes on to its title.
answer_and_go_on() {
  rm -f "$saves/globalsave.dat"
  start_to_box
  step="Return in the box"
  answer_box "$box"
  box_gone "the box after Return"
  kill -0 "$pid" 2>/dev/null || fail "the game ended with its box"
  xdotool windowfocus --sync "$wid"
  probe title-after-the-box "${TITLE_MENU[@]}"
  step="Alt+F4 on the title"
  xdotool key --window "$wid" alt+F4
  expect_exit 0 "Alt+F4"
  check_global_save
}

road() {
  check_fonts
  local way
  for way in SIGTERM SIGINT SIGHUP Alt+F4 "the close box" "the window killed"; do
    end_with_box_open "$way"
  done
  answer_and_go_on
}

play_road road "$@"
