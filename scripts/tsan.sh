#!/usr/bin/env bash
# Builds the test suite with ThreadSanitizer in a build folder of its own and
# runs every test case as a process of its own under it (widget and GL tests
# under a virtual X server). A test case with a data race, a lock-order
# inversion or a deadlock fails. CI does not run this: run it whenever code
# that threads touch changes. Arguments go to ctest (e.g. -j3 -R Progress).
#
# oneTBB, Qt and the other system libraries are not instrumented. The code
# marks where work is handed over through them (parallel loops, UI-thread
# calls) under __SANITIZE_THREAD__; scripts/tsan.supp names only those
# libraries, never our code.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh" --test
build="${VESK_TSAN_BUILD_DIR:-$root/build/tsan}"
export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVESK_SANITIZE=OFF -DVESK_BUILD_TESTS=ON \
  -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" -DCMAKE_C_FLAGS_DEBUG="-O1 -g" \
  -DCMAKE_CXX_FLAGS="-fsanitize=thread -fno-omit-frame-pointer" -DCMAKE_C_FLAGS="-fsanitize=thread" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=thread" -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=thread" >/dev/null
cmake --build "$build"

runtime=$(mktemp -d)
chmod 700 "$runtime"
trap 'rm -rf "$runtime"' EXIT
export XDG_RUNTIME_DIR="$runtime"
export FIREBIRD_LOCK="$runtime/firebird"
export TSAN_OPTIONS="suppressions=$root/scripts/tsan.supp:second_deadlock_stack=1:history_size=4:${TSAN_OPTIONS:-}"
export QT_QPA_PLATFORM=xcb
cd "$build"
# A process under ThreadSanitizer needs the address-space layout it was
# built for; switching randomisation off keeps newer kernels from placing
# mappings where it cannot shadow them.
xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" \
  setarch "$(uname -m)" -R ctest --output-on-failure --timeout 900 "$@"
