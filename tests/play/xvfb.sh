#!/bin/sh
# Runs a command under a private X server (xvfb-run -a, 1280 x 720) and
# returns its exit code only once that server has ended.
#
# xvfb-run stops its server on the way out without waiting for it; waiting
# here means the next test's server never overlaps this one. Tests that start
# a server also never run side by side (ctest RESOURCE_LOCK xvfb).
#
# The server runs with -noreset: by default an X server resets whenever its
# last client leaves, and refuses the clients that connect during the reset,
# so a short-lived client (xdotool looking for the window) leaving just as the
# game connects made the game start without a display.
#
# usage: xvfb.sh <server log file> <command> [arguments...]
log="$1"
shift
where=$(mktemp)
xvfb-run -a -e "$log" -s "-screen 0 1280x720x24 -noreset" \
  sh -c 'echo "$DISPLAY" > "$0"; exec "$@"' "$where" "$@"
status=$?
number=$(sed -n 's/^:\([0-9]*\).*/\1/p' "$where")
rm -f "$where"
if [ -n "$number" ]; then
  i=0
  while pgrep -f "^Xvfb :$number " >/dev/null 2>&1 && [ $i -lt 100 ]; do
    sleep 0.1
    i=$((i + 1))
  done
fi
exit $status
