#!/usr/bin/env bash
# Installs what is missing, builds the test build (AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs the whole suite headless. Widget tests
# run under a virtual X server; OpenGL tests render through EGL or that server.
# Arguments go to ctest. VESK_JOBS limits the parallel jobs of the build and
# of the suite (default: every core). Prints ccache's hit rate and the wall
# and processor times of the build and of the suite.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh" --test
build="${VESK_TEST_BUILD_DIR:-$root/build/test}"
jobs="${VESK_JOBS:-$(nproc)}"

# The same compile flags whoever runs this, so every clone shares the
# compiler cache (its settings come with the launcher, cmake/VeskBuild.cmake).
unset CFLAGS CXXFLAGS CPPFLAGS LDFLAGS
mkdir -p "$build"
# Processor time (user + system, seconds) of every finished child of this
# script so far, compilers and test programs included, in $cpu. The wall
# time alone says little on a shared machine; this is what a clean clone
# costs on any number of cores.
cpu_times() {
  times >"$build/cpu-times.txt"
  cpu=$(awk 'NR == 2 { for (i = 1; i <= 2; ++i) { split($i, t, "m"); s += t[1] * 60 + t[2] } printf "%.1f", s }' \
    "$build/cpu-times.txt")
}
cpu_times
cpu_start=$cpu
export CCACHE_STATSLOG="$build/ccache-stats.log"
rm -f "$CCACHE_STATSLOG"
start=$(date +%s.%N)
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVESK_SANITIZE=ON -DVESK_BUILD_TESTS=ON \
  -DCMAKE_CXX_FLAGS= -DCMAKE_C_FLAGS= -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" -DCMAKE_C_FLAGS_DEBUG="-O1 -g1" >/dev/null
cmake --build "$build" -j "$jobs"
built=$(date +%s.%N)
cpu_times
cpu_built=$cpu
if [[ -s "$CCACHE_STATSLOG" ]] && command -v ccache >/dev/null; then
  ccache --show-log-stats | awk '/^ *Hits:/ { hits = $2; total = $4 }
    END { if (total > 0) printf "ccache: %d of %d compilations from the cache (%.1f %% hits)\n", hits, total, 100 * hits / total }'
else
  echo "ccache: nothing compiled"
fi
unset CCACHE_STATSLOG

runtime=$(mktemp -d)
chmod 700 "$runtime"
export XDG_RUNTIME_DIR="$runtime"
export FIREBIRD_LOCK="$runtime/firebird"
# The leak checker's record of dynamic TLS can go stale once dlopen'ed
# plugins (Firebird's engine) grow a thread's TLS vector; its tracer then
# crashes at exit ("Tracer caught signal 11"), or not, depending on the
# memory layout of the test program. Static TLS blocks are still scanned.
# Freed memory stays with the test program instead of going back to the
# system every few seconds, only to be faulted in again by the next window
# (in the window tests about 8 % fewer page faults and 5 % less processor
# time; the checks are the same).
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:intercept_tls_get_addr=0:allocator_release_to_os_interval_ms=-1:${ASAN_OPTIONS:-}"
export LSAN_OPTIONS="suppressions=$root/scripts/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export QT_QPA_PLATFORM=xcb
# Mesa's software renderer draws in the calling thread instead of one thread
# per core: the same pixels, and a quarter less processor time for the GL
# tests, whose frames are small and many programs run side by side.
export LP_NUM_THREADS="${LP_NUM_THREADS:-0}"
# A virtual display for the tests without one of their own (each shard of a
# widget test program starts its own, tests/support/run_gtest_shard.py, so
# their windows never meet another shard's). Xvfb picks a free display
# number itself (-displayfd), so suites running side by side never share or
# take down each other's display, as xvfb-run -a can when started together.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$runtime/display" 2>"$runtime/xvfb.log" &
xvfb=$!
trap 'kill $xvfb 2>/dev/null || true' EXIT
for _ in $(seq 200); do
  [[ -s "$runtime/display" ]] && break
  kill -0 $xvfb 2>/dev/null || { cat "$runtime/xvfb.log" >&2; echo "The virtual display did not start." >&2; exit 1; }
  sleep 0.05
done
export DISPLAY=":$(head -n1 "$runtime/display")"
# A window manager on it, as a user's desktop has one: windows are framed,
# moved, stacked and closed by it, and the window tests that move or close
# top-level windows see what a user sees (repaints, shared GL contexts).
openbox --sm-disable >"$runtime/openbox.log" 2>&1 &
wm=$!
trap 'kill $wm 2>/dev/null || true; kill $xvfb 2>/dev/null || true' EXIT
for _ in $(seq 200); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  kill -0 $wm 2>/dev/null || { cat "$runtime/openbox.log" >&2; echo "The window manager did not start." >&2; exit 1; }
  sleep 0.05
done
cd "$build"
status=0
ctest --output-on-failure --timeout 600 -j "$jobs" "$@" || status=$?
kill $wm 2>/dev/null || true
kill $xvfb 2>/dev/null || true
# Reaped, so that their processor time counts with the suite's.
wait $wm $xvfb 2>/dev/null || true
finished=$(date +%s.%N)
cpu_times
cpu_finished=$cpu
rm -rf "$runtime"
if [[ $status -ne 0 && -f Testing/Temporary/LastTest.log ]]; then
  echo "Failed cases:"
  grep -h '^vesk-test: \(FAILED\|ERROR\)' Testing/Temporary/LastTest.log | sed 's/^vesk-test: /  /' || true
fi
awk -v s="$start" -v b="$built" -v f="$finished" -v j="$jobs" \
    -v cs="$cpu_start" -v cb="$cpu_built" -v cf="$cpu_finished" \
  'BEGIN { printf "Wall time: build %.0f s, suite %.0f s (%d jobs)\n", b - s, f - b, j
           printf "Processor time: build %.0f s, suite %.0f s, together %.0f s (user + system)\n", cb - cs, cf - cb, cf - cs }'
exit $status
