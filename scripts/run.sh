#!/usr/bin/env bash
# Installs what is missing, builds a release build and starts Vesk TD.
# Arguments are passed to the program (the first one names a file to open).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
build="$root/build/release"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVESK_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" --target vesk-td
exec "$build/app/vesk-td" "$@"
