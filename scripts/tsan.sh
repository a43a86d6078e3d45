#!/usr/bin/env bash
# Builds the test suite with ThreadSanitizer in a build folder of its own and
# runs every test case as a process of its own under it (widget and GL tests
# under a virtual X server and window manager of their own). A test case
# with a data race, a lock-order inversion or a deadlock fails, and so does
# one that does not run or skips itself; parameterised cases (named
# Table/Suite.Case/N) run like the rest. CI does not run this: run it
# whenever code that threads touch changes. Options: -j <jobs> (3 unless
# given; also the build's unless CMAKE_BUILD_PARALLEL_LEVEL is set), -R
# <regex> to pick test cases ("program<TAB>Suite.Case", the program by its
# path) and -X <regex> to leave some out, -t <seconds> a case may take (900
# unless given; a case stopped then is listed as TIMEOUT), -s to run each
# test suite in one process and -n to leave the build as it is (configured,
# not built: only the test programs already built run, e.g. after cmake
# --build build/tsan --target <program>).
#
# oneTBB, Qt and the other system libraries are not instrumented. A parallel
# loop's hand-over to oneTBB's workers is annotated under __SANITIZE_THREAD__
# (core/Parallel.cpp); scripts/tsan.supp names only such libraries, never our
# code.
set -euo pipefail

# The end of a run: the logs of the cases that failed, the slowest cases and
# the "N of M clean" line; fails when a case failed. With --summary it is
# all the script does, for a run's folder (tests/scripts).
summary() {
  local runtime=$1 total=$2 unit=$3 failed log
  failed=$(find "$runtime/failed" -name '*.log' | wc -l)
  for log in "$runtime/failed"/*.log; do
    [[ -e "$log" ]] || continue
    echo "=== $(basename "$log" .log)"
    cat "$log"
  done
  echo "Slowest test cases (seconds):"
  # awk reads the whole list: head would leave sort writing into a closed
  # pipe, and under pipefail its SIGPIPE ended the script before the last
  # line on any list longer than a pipe holds.
  sort -rn "$runtime/times" | awk 'NR <= 10'
  echo "$((total - failed)) of $total test $unit clean under ThreadSanitizer"
  [[ $failed -eq 0 ]]
}
if [[ "${1:-}" == "--summary" ]]; then
  summary "$2" "$3" "$4"
  exit
fi

# Runs one "program<TAB>case" line (from the list made below) and keeps its
# output when the case fails or ThreadSanitizer reports anything. Each case
# has a temporary folder of its own, removed after it (also after a
# timeout), and its wall time is noted.
if [[ "${1:-}" == "--one-case" ]]; then
  program=${2%%$'\t'*}
  case=${2#*$'\t'}
  # The log is named after the case, whose name holds a '/' when the case
  # is parameterised (Stores/ResultFileStore.Case/0): that would name a
  # folder that is not there, so the case would neither run nor leave a log.
  name=${case//\*/all}
  name=${name//\//%}
  log="$VESK_TSAN_RUNTIME/failed/$(basename "$program").$name.log"
  export TMPDIR
  TMPDIR=$(mktemp -d "$VESK_TSAN_RUNTIME/tmp/case.XXXXXX")
  start=$(date +%s)
  status=0
  # Through the shard runner, which gives the case a virtual display and a
  # window manager of its own, as the suite's window cases have: placement
  # and focus cases need the manager, and cases side by side must not take
  # each other's focus.
  timeout "$VESK_TSAN_CASE_TIMEOUT" python3 "$(dirname "$0")/../tests/support/run_gtest_shard.py" --own-display \
    --case-timeout "$VESK_TSAN_CASE_TIMEOUT" -- "$program" --gtest_filter="$case" >"$log" 2>&1 || status=$?
  seconds=$(($(date +%s) - start))
  rm -rf "$TMPDIR"
  echo "$seconds $case" >>"$VESK_TSAN_RUNTIME/times"
  # Every case the filter picks has to run and pass: a filter that picks
  # nothing, or a case that skips itself, is a failure, not a clean case.
  ran=$(grep -c '^\[ RUN      \]' "$log" || true)
  passed=$(grep -c '^\[       OK \]' "$log" || true)
  if [[ $status -eq 124 ]]; then
    echo "TIMEOUT $case ($(basename "$program"), ${seconds} s)"
  elif [[ $status -ne 0 ]] || grep -q "WARNING: ThreadSanitizer" "$log"; then
    echo "FAILED $case ($(basename "$program"), ${seconds} s)"
  elif [[ $ran -eq 0 || $passed -ne $ran ]]; then
    echo "vesk-tsan: $ran case(s) ran and $passed passed; every case picked must run and pass" >>"$log"
    echo "FAILED $case ($(basename "$program"), ${seconds} s: $ran ran, $passed passed)"
  else
    rm -f "$log"
  fi
  exit 0
fi

root=$(cd "$(dirname "$0")/.." && pwd)
jobs=3
pattern=
exclude=
per_suite=
no_build=
case_timeout=900
while [[ $# -gt 0 ]]; do
  case $1 in
    -j) jobs=$2; shift 2 ;;
    -j*) jobs=${1#-j}; shift ;;
    -R) pattern=$2; shift 2 ;;
    -t) case_timeout=$2; shift 2 ;;
    -X) exclude=$2; shift 2 ;;
    -s) per_suite=1; shift ;;
    -n) no_build=1; shift ;;
    *) echo "usage: $0 [-j jobs] [-R regex] [-X regex] [-t seconds a case may take] [-s] [-n]" >&2; exit 2 ;;
  esac
done
"$root/scripts/install-deps.sh" --test
build="${VESK_TSAN_BUILD_DIR:-$root/build/tsan}"
export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVESK_SANITIZE=OFF -DVESK_BUILD_TESTS=ON \
  -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" -DCMAKE_C_FLAGS_DEBUG="-O1 -g" \
  -DCMAKE_CXX_FLAGS="-fsanitize=thread -fno-omit-frame-pointer" -DCMAKE_C_FLAGS="-fsanitize=thread" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=thread" -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=thread" >/dev/null
[[ -n "$no_build" ]] || cmake --build "$build" --parallel "${CMAKE_BUILD_PARALLEL_LEVEL:-$jobs}"

runtime=$(mktemp -d)
chmod 700 "$runtime"
xvfb=
trap 'if [[ -n "$xvfb" ]]; then kill $xvfb 2>/dev/null || true; fi; rm -rf "$runtime"' EXIT
export XDG_RUNTIME_DIR="$runtime"
# The cases that read the repository's test data find it as under ctest.
export VESK_SOURCE_ROOT="$root"
export FIREBIRD_LOCK="$runtime/firebird"
export TSAN_OPTIONS="suppressions=$root/scripts/tsan.supp:second_deadlock_stack=1:history_size=4:${TSAN_OPTIONS:-}"
export QT_QPA_PLATFORM=xcb

# Every test case of every test program, one "program<TAB>case" per line.
cases="$runtime/cases"
: >"$cases"
while IFS= read -r program; do
  "$program" --gtest_list_tests | awk -v p="$program" '
    /^[^ ]/ { suite = $1 }
    /^  [^ ]/ { print p "\t" suite $1 }' >>"$cases"
done < <(find "$build/tests" -type f -perm -u+x -name 'vesk_*_tests' | sort)
if [[ -n "$pattern" ]]; then
  grep -E -- "$pattern" "$cases" >"$cases.selected" || true
  mv "$cases.selected" "$cases"
fi
if [[ -n "$exclude" ]]; then
  grep -v -E -- "$exclude" "$cases" >"$cases.selected" || true
  mv "$cases.selected" "$cases"
fi
# With -s a test suite's cases run in one process: far fewer start-ups of
# the window system and the sanitizer on a loaded machine.
if [[ -n "$per_suite" ]]; then
  awk -F '\t' '{ split($2, part, "."); line = $1 "\t" part[1] ".*"; if (!(line in seen)) { seen[line] = 1; print line } }' \
    "$cases" >"$cases.suites"
  mv "$cases.suites" "$cases"
fi
total=$(wc -l <"$cases")

# One process per test case (or suite, -s). After a test has started an
# outside program (QProcess) the detector can lose track of what happened
# before what in that process and report races that are none: Qt 6.4 starts
# children with clone(CLONE_VM | CLONE_VFORK), even with a child-process
# modifier, so the child runs in the parent's memory until it execs.
mkdir -p "$runtime/failed" "$runtime/tmp"
: >"$runtime/times"
export VESK_TSAN_RUNTIME="$runtime" VESK_TSAN_CASE_TIMEOUT="$case_timeout"
unit=cases
[[ -n "$per_suite" ]] && unit=suites
echo "Running $total test $unit under ThreadSanitizer, $jobs at a time"
# A virtual display, which each case's own display (above) takes as the
# sign that the suite runs under X. Xvfb picks a free display number
# itself (-displayfd), so runs beside other suites never share or take down
# each other's display, as xvfb-run -a can when started together.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$runtime/display" 2>"$runtime/xvfb.log" &
xvfb=$!
for _ in $(seq 200); do
  [[ -s "$runtime/display" ]] && break
  kill -0 $xvfb 2>/dev/null || { cat "$runtime/xvfb.log" >&2; echo "The virtual display did not start." >&2; exit 1; }
  sleep 0.05
done
export DISPLAY=":$(head -n1 "$runtime/display")"
# A process under ThreadSanitizer needs the address-space layout it was
# built for; without randomisation newer kernels cannot place mappings where
# it cannot shadow them.
setarch "$(uname -m)" -R \
  xargs -r -P "$jobs" -n 1 -d '\n' "$root/scripts/tsan.sh" --one-case <"$cases"

summary "$runtime" "$total" "$unit"
