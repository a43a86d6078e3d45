#!/usr/bin/env bash
# Installs what is missing, builds the test build (AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs the whole suite headless. Widget tests
# run under a virtual X server; OpenGL tests render through EGL or that server.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh" --test
build="${VESK_TEST_BUILD_DIR:-$root/build/test}"
export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVESK_SANITIZE=ON -DVESK_BUILD_TESTS=ON \
  -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" >/dev/null
cmake --build "$build"

runtime=$(mktemp -d)
chmod 700 "$runtime"
export XDG_RUNTIME_DIR="$runtime"
export FIREBIRD_LOCK="$runtime/firebird"
# The leak checker's record of dynamic TLS can go stale once dlopen'ed
# plugins (Firebird's engine) grow a thread's TLS vector; its tracer then
# crashes at exit ("Tracer caught signal 11"), or not, depending on the
# memory layout of the test program. Static TLS blocks are still scanned.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:intercept_tls_get_addr=0:${ASAN_OPTIONS:-}"
export LSAN_OPTIONS="suppressions=$root/scripts/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export QT_QPA_PLATFORM=xcb
jobs=$(nproc)
cd "$build"
status=0
xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" \
  ctest --output-on-failure --timeout 600 -j "$jobs" "$@" || status=$?
rm -rf "$runtime"
exit $status
