#!/usr/bin/env bash
# Checks that every source file compiles on its own, not only inside the
# unity batch of the normal builds, where it may lean on what an earlier
# member of its batch included. Configures a build without batches
# (VESK_UNITY=OFF, no sanitizers, unoptimised) and compiles each .cpp of its
# compile_commands.json alone, syntax only: nothing is generated or linked.
# With --headers, each header of the tree is compiled as the one include of
# a source of its own as well (included twice, so a missing guard shows).
# The compilations go through the shared compiler cache, so a second run
# costs seconds plus whatever changed. Prints every failure with the
# compiler's message and exits non-zero when any file fails.
#
#   scripts/check-standalone.sh [--headers]
#
# VESK_JOBS limits the parallel jobs (default: every core);
# VESK_STANDALONE_BUILD_DIR moves the build (default build/standalone).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="${VESK_STANDALONE_BUILD_DIR:-$root/build/standalone}"
jobs="${VESK_JOBS:-$(nproc)}"
headers=()
for argument in "$@"; do
  case "$argument" in
    --headers) headers=(--headers) ;;
    *) echo "usage: $0 [--headers]" >&2; exit 2 ;;
  esac
done

"$root/scripts/install-deps.sh" --test
unset CFLAGS CXXFLAGS CPPFLAGS LDFLAGS
start=$(date +%s.%N)
# The benchmarks are sources too; their library is among the test packages.
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVESK_UNITY=OFF -DVESK_SANITIZE=OFF \
  -DVESK_BUILD_TESTS=ON -DVESK_BUILD_BENCH=ON -DCGAL_DO_NOT_WARN_ABOUT_CMAKE_BUILD_TYPE=TRUE \
  -DCMAKE_CXX_FLAGS= -DCMAKE_C_FLAGS= -DCMAKE_CXX_FLAGS_DEBUG="-O0 -g0" -DCMAKE_C_FLAGS_DEBUG="-O0 -g0" >/dev/null
status=0
python3 "$root/scripts/compile-alone.py" --root "$root" --build "$build" --jobs "$jobs" "${headers[@]}" || status=$?
finished=$(date +%s.%N)
awk -v s="$start" -v f="$finished" -v j="$jobs" 'BEGIN { printf "Wall time: %.0f s (%d jobs)\n", f - s, j }'
exit $status
