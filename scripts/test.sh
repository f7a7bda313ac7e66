#!/usr/bin/env bash
# Builds everything and runs every test; exits non-zero on any failure.
# Needs no display and no sound card: tests use SDL's offscreen video and
# dummy audio drivers, and the window tests start their own Xvfb.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
export BUILD_DIR=${BUILD_DIR:-$here/build}
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
"$here/scripts/setup.sh"
jobs=$(nproc 2>/dev/null || echo 2)
ctest --test-dir "$BUILD_DIR" --output-on-failure -j"$jobs"

# Short fuzz runs of every reader of outside bytes (the long runs are in the notes).
if [ -f "$here/fuzz/CMakeLists.txt" ] && command -v clang++ >/dev/null; then
  "$here/scripts/fuzz.sh" "${FUZZ_SECONDS:-20}"
fi
