#!/usr/bin/env bash
# Builds everything (the data set included) and starts the game.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$here/scripts/setup.sh"
exec "${BUILD_DIR:-$here/build}/game/quarrendel" "$@"
