#!/bin/bash
# Runs the program in a virtual X display from another folder, lets it run,
# closes it with Alt+F4 and checks the global save it leaves behind.
set -u
game="$(readlink -f "$1")"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_DATA_HOME="$work/xdg"
mkdir -p "$XDG_DATA_HOME"
unset SDL_VIDEODRIVER
export SDL_AUDIODRIVER=${Q_E2E_AUDIODRIVER:-dummy}

cat > "$work/inner.sh" <<'INNER'
#!/bin/bash
set -u
game="$1"; work="$2"
cd /  # the program must find its own folder
"$game" > "$work/stdout.log" 2> "$work/stderr.log" &
pid=$!
wid=""
for _ in $(seq 1 600); do
  # Under an audio driver that offers one output only, the music library
  # cannot open its own: the program says so in a box and goes on.
  box=$(xdotool search --name '^エラー$' 2>/dev/null | head -n 1)
  if [ -n "$box" ]; then
    xdotool windowfocus --sync "$box" 2>/dev/null
    xdotool key --window "$box" Return
    echo "message box dismissed"
  fi
  wid=$(xdotool search --name 'Quarrendel' 2>/dev/null | head -n 1)
  [ -n "$wid" ] && [ -z "$(xdotool search --name '^エラー$' 2>/dev/null)" ] && break
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
if [ -z "$wid" ]; then
  echo "no game window appeared"; kill "$pid" 2>/dev/null; exit 1
fi
xdotool windowfocus --sync "$wid"
sleep 2  # a couple of seconds of frames
xdotool key --window "$wid" alt+F4
for _ in $(seq 1 300); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
if kill -0 "$pid" 2>/dev/null; then
  echo "the program did not end on Alt+F4"; kill -9 "$pid"; exit 1
fi
wait "$pid"
echo "exit code $?"
INNER
chmod +x "$work/inner.sh"
xvfb-run -a -s "-screen 0 1600x900x24" "$work/inner.sh" "$game" "$work" > "$work/run.log" 2>&1
status=$?
cat "$work/run.log"
fail() {
  echo "FAIL: $*"
  echo "--- stderr"; tail -n 40 "$work/stderr.log" 2>/dev/null
  exit 1
}
[ $status -eq 0 ] || fail "the run did not complete"
grep -q "exit code 0" "$work/run.log" || fail "the program did not exit cleanly"
save="$XDG_DATA_HOME/Ostrevan/Quarrendelsave_R51/globalsave.dat"
[ -f "$save" ] || fail "no globalsave.dat in the save folder"
lines=$(wc -l < "$save")
crlf=$(grep -c $'\r$' "$save")
[ "$lines" -eq 13 ] && [ "$crlf" -eq 13 ] || fail "globalsave.dat has $lines lines, $crlf with CR LF"
head -n 1 "$save" | grep -q $'^60 60 65\r$' || fail "first line is not the first-run volumes"
releases=$(grep -c "releaseSprite" "$work/stdout.log")
[ "$releases" -eq 160 ] || fail "$releases sprite slots released, not 160"
if [ -f "$(dirname "$game")/data.bin" ]; then
  failed=$(grep -c "loadSprite Failed" "$work/stdout.log")
  [ "$failed" -eq 0 ] || fail "$failed pictures missing with the data set present"
fi
echo "PASS"
