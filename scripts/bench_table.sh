#!/usr/bin/env bash
# The whole game's speed in one table: start-up (to the first presented
# frame, against what the platform alone takes to open the window, upload the
# same textures and present, and against reading and decoding the same files
# on one thread) and the heaviest frame of each scene against the 16.7 ms
# frame budget and the 0.2 ms CPU goal. Runs the benchmark programs of a
# build with JSON output; start-up needs a window, so it runs under xvfb-run
# when there is no display.
#
#   scripts/bench_table.sh [build folder, default build]
#
# The machine's load is printed with the table: on a busy machine every
# figure grows, start-up above all.
set -uo pipefail
build=${1:-build}
bench=$build/bench
for p in bench_startup bench_screens bench_battle_frame; do
  [ -x "$bench/$p" ] || { echo "bench_table: $bench/$p not built" >&2; exit 1; }
done
out=$(mktemp -d /tmp/bench_table.XXXXXX)
trap 'rm -rf "$out"' EXIT

load_before=$(cut -d' ' -f1-3 /proc/loadavg)

# One process per start-up benchmark: a process's peak memory is that of its
# first start only.
window() {
  if [ -n "${DISPLAY:-}" ]; then "$@"; else "$(dirname "$0")/../tests/play/xvfb.sh" /dev/null "$@"; fi
}
n=0
for filter in 'BM_StartupToFirstFrameOneThread' 'BM_StartupToFirstFrame/' 'BM_PlatformToFirstPresent' \
  'BM_ReadAndDecodeStartupFiles' 'BM_TitleFrameWithGl'; do
  n=$((n + 1))
  window "$bench/bench_startup" --benchmark_filter="$filter" \
    --benchmark_out="$out/startup$n.json" --benchmark_out_format=json >"$out/startup$n.log" 2>&1 ||
    echo "bench_table: bench_startup $filter failed (see its log)" >&2
done
# The trace lines of the asset loads go to standard output: the figures go to
# a file of their own.
"$bench/bench_screens" --benchmark_out="$out/screens.json" --benchmark_out_format=json \
  >"$out/screens.log" 2>&1 ||
  echo "bench_table: bench_screens failed" >&2
"$bench/bench_battle_frame" --benchmark_out="$out/battle.json" --benchmark_out_format=json \
  >"$out/battle.log" 2>&1 ||
  echo "bench_table: bench_battle_frame failed" >&2

load_after=$(cut -d' ' -f1-3 /proc/loadavg)

python3 - "$out" "$load_before" "$load_after" <<'EOF'
import json, os, sys
out, load_before, load_after = sys.argv[1:4]
runs = {}
for name in sorted(os.listdir(out)):
    if not name.endswith(".json"):
        continue
    try:
        with open(os.path.join(out, name)) as f:
            data = json.load(f)
    except (OSError, ValueError):
        continue
    for b in data.get("benchmarks", []):
        runs[b["name"]] = b

def ms(b, key):
    scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[b.get("time_unit", "ns")]
    return b[key] * scale

def find(prefix):
    for name, b in runs.items():
        if name.split("/")[0] == prefix:
            return b
    return None

print(f"Load average: {load_before} before, {load_after} after (8 cores)")
print()
print("Start-up (from the start of the run to the first presented frame; mean of 5 starts,")
print("the first start's own time and the process's peak memory at its first present)")
one = find("BM_StartupToFirstFrameOneThread")
pool = find("BM_StartupToFirstFrame")
platform = find("BM_PlatformToFirstPresent")
decode = find("BM_ReadAndDecodeStartupFiles")
if all(b and not b.get("error_occurred") for b in (one, pool, platform)):
    p = ms(platform, "real_time")
    # Textures: those made by the first frame, and of them those GL has taken
    # (the game gives a texture to GL at its first draw).
    print(f"  {'':40} {'mean ms':>9} {'first ms':>9} {'x platform':>10} {'main CPU':>9} "
          f"{'peak MB':>8} {'textures MB':>12} {'in GL MB':>9}")
    for label, b in (("pictures decoded ahead (game)", pool), ("one thread (pool off)", one),
                     ("platform: window, uploads, present", platform)):
        print(f"  {label:40} {ms(b, 'real_time'):9.1f} {b['first_run_ms']:9.1f} "
              f"{ms(b, 'real_time') / p:10.2f} {ms(b, 'cpu_time'):9.1f} {b['peak_rss_MB']:8.1f} "
              f"{b['texture_MB']:12.1f} {b['uploaded_MB']:9.1f}")
    if decode and not decode.get("error_occurred"):
        f = ms(decode, "real_time")
        print(f"  {'read and decode, one thread':40} {f:9.1f} {'':9} {f / p:10.2f}")
    ratio = ms(pool, "real_time") / p
    budget = platform["peak_rss_MB"] + 40
    print(f"  goal: first frame <= 1.1 x the platform's: {ratio:.2f} x "
          f"({'met' if ratio <= 1.1 else 'not met'})")
    print(f"  goal: peak RSS <= the platform's peak + 40 MB: {pool['peak_rss_MB']:.1f} MB against "
          f"{budget:.1f} MB ({'met' if pool['peak_rss_MB'] <= budget else 'not met'})")
    if decode and not decode.get("error_occurred"):
        print(f"  (for information: first frame = {ms(pool, 'real_time') / f:.2f} x reading and "
              f"decoding on one thread)")
else:
    print("  not measured (no window or no data set; see the logs)")

print()
print("Heaviest frame of each scene (update + batch fill, no GL submission)")
scenes = [
    ("title", ["BM_TitleMenuFrame"]),
    ("slot screen", ["BM_SlotSelectFrame"]),
    ("greeting", ["BM_TrialGreetingFrame"]),
    ("chapter card", ["BM_ChapterCardFrame"]),
    ("preparation", ["BM_PrepMenuFrame", "BM_PrepSortieFrame", "BM_PrepItemFrame"]),
    ("battle, HUD, free cursor", ["BM_BattleFrameShippedStage"]),
    ("battle, HUD + combat window", ["BM_BattleFrameCombatWindow"]),
    ("enemy phase, 30 enemies", ["BM_EnemyPhaseFrame"]),
    ("battle, full 100x100 stage", ["BM_BattleFrameFullStage"]),
]
print(f"  {'scene':30} {'CPU us':>8} {'of 16.7 ms':>10} {'goal 200 us':>12}  benchmark")
for label, names in scenes:
    found = [runs[n] for n in runs if n.split("/")[0] in names and not runs[n].get("error_occurred")]
    if not found:
        print(f"  {label:30} {'-':>8} {'':>10} {'':>12}  not measured")
        continue
    # A benchmark timing its own heaviest frame reports it as its (manual) time.
    def frame_ms(b):
        return ms(b, "real_time" if "manual_time" in b["name"] else "cpu_time")
    b = max(found, key=frame_ms)
    cpu = frame_ms(b)
    print(f"  {label:30} {cpu * 1000:8.2f} {cpu / (1000 / 60) * 100:9.2f}% "
          f"{'met' if cpu <= 0.2 else 'NOT met':>12}  {b['name']}")

print()
print("With GL (driver and present included; under Xvfb the driver is llvmpipe)")
gl = find("BM_TitleFrameWithGl")
if gl and not gl.get("error_occurred"):
    wall = ms(gl, "real_time")
    print(f"  title frame: {wall:.2f} ms wall ({wall / (1000 / 60) * 100:.1f}% of 16.7 ms), "
          f"main thread CPU {gl['main_cpu_per_frame_ms']:.2f} ms")
else:
    print("  not measured (no window)")
EOF
