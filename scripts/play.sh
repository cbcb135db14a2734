#!/usr/bin/env bash
# Installs the dependencies, builds the game (optimised, with debug information) and starts it on
# the bundled data tree. Arguments go to the game (for example: -editor).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$root/scripts/install-deps.sh"
build="${ZUN_BUILD_DIR:-$root/build/release}"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZUN_TESTS=OFF -DZUN_BENCH=OFF
cmake --build "$build" -j "$(nproc)"
exec "$build/bin/zun" "$@"
