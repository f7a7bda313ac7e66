#!/bin/sh
# Runs a command under a private X server (Xvfb, 1280 x 720) and returns its
# exit code only once that server has ended.
#
# The server chooses its own display number (-displayfd) and reports it once
# it listens: a number picked by looking for a free one (as xvfb-run -a does)
# can be picked by two test runs started at once, and one of them then has
# no server. Tests that start a server still never run side by side within
# one suite (ctest RESOURCE_LOCK xvfb).
#
# The server runs with -noreset: by default an X server resets whenever its
# last client leaves, and refuses the clients that connect during the reset,
# so a short-lived client (xdotool looking for the window) leaving just as the
# game connects made the game start without a display.
#
# The server has only its built-in fonts unless Q_XVFB_FONT_PATH names a font
# path: without core fonts SDL shows no message box, so a box the game opens
# (the music library's at the start, under SDL's dummy sound) goes to standard
# error and never waits for an answer, whatever fonts the machine has. The
# box tests give the server fonts.
#
# usage: xvfb.sh <server log file> <command> [arguments...]
log="$1"
shift
number_file=$(mktemp)
Xvfb -displayfd 3 -screen 0 1280x720x24 -noreset -nolisten tcp -fp "${Q_XVFB_FONT_PATH:-built-ins}" \
  3>"$number_file" >"$log" 2>&1 &
server=$!
stop_server() {
  kill "$server" 2>/dev/null
  wait "$server" 2>/dev/null
}
trap 'stop_server; exit 143' TERM INT HUP

i=0
while ! grep -q '^[0-9][0-9]*$' "$number_file" 2>/dev/null && kill -0 "$server" 2>/dev/null &&
      [ $i -lt 600 ]; do
  sleep 0.05
  i=$((i + 1))
done
number=$(grep '^[0-9][0-9]*$' "$number_file" 2>/dev/null)
rm -f "$number_file"
if [ -z "$number" ]; then
  echo "xvfb.sh: Xvfb did not start (its log: $log)" >&2
  stop_server
  exit 1
fi

DISPLAY=":$number" "$@"
status=$?
stop_server
exit $status
