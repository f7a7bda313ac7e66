#!/usr/bin/env bash
# Shared set-up for play.sh and test.sh: installs the Debian packages the
# project needs when any is missing, then configures and builds everything.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD_DIR=${BUILD_DIR:-$here/build}

packages=(
  cmake g++ pkg-config make
  libsdl2-dev libx11-dev libpng-dev libjpeg-dev zlib1g-dev libvorbis-dev libmsgpack-cxx-dev
  libfreetype-dev fonts-ipafont-gothic
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth xdotool x11-apps x11-utils xfonts-base procps netpbm sox vorbis-tools python3 python3-msgpack gdb
  clang libclang-rt-14-dev
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo_cmd=()
  [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -q
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

jobs=$(nproc 2>/dev/null || echo 2)
# Every program the window tests run was installed above: a missing one stops
# the configure instead of leaving its tests out.
cmake -S "$here" -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=${BUILD_TYPE:-RelWithDebInfo} -DQ_REQUIRE_WINDOW_TESTS=ON >/dev/null
cmake --build "$BUILD_DIR" -j"$jobs"
