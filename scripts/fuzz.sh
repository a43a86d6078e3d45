#!/usr/bin/env bash
# Builds the fuzz targets of fuzz/ with clang and libFuzzer (a build of its
# own, apart from the normal and test builds) and runs every target for a
# bounded time: scripts/fuzz.sh [seconds per target, default 60].
#
# Each target starts from its seed corpus fuzz/corpus/<stem>/ (and its
# dictionary fuzz/<stem>.dict when there is one). What it finds is kept:
# new inputs in build/fuzz/found/<stem>/ (merge the useful ones into the seed
# corpus by hand), crashes, leaks and time-outs in fuzz/crashers/<stem>/,
# where the test suite replays them once the fault is mended.
#
# VESK_FUZZ_PARALLEL=n runs n targets at once (default 1); VESK_FUZZ_TARGETS
# names the targets to run (default all); VESK_FUZZ_BUILD_DIR moves the build.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds="${1:-60}"
"$root/scripts/install-deps.sh" --test
build="${VESK_FUZZ_BUILD_DIR:-$root/build/fuzz}"
export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
  -DCMAKE_CXX_COMPILER=clang++ -DVESK_BUILD_TESTS=OFF -DVESK_BUILD_FUZZ=ON >/dev/null
cmake --build "$build" --target vesk_fuzz

targets=()
if [[ -n "${VESK_FUZZ_TARGETS:-}" ]]; then
  read -r -a targets <<<"$VESK_FUZZ_TARGETS"
else
  for source in "$root"/fuzz/*Fuzz.cpp; do
    targets+=("$(basename "$source" .cpp)")
  done
fi

# Targets write scratch files on every run: keep them in memory when we can.
if [[ -d /dev/shm && -w /dev/shm ]]; then
  runtime=$(mktemp -d /dev/shm/vesk-fuzz.XXXXXX)
else
  runtime=$(mktemp -d)
fi
chmod 700 "$runtime"
export TMPDIR="$runtime"
export XDG_RUNTIME_DIR="$runtime"
export XDG_CONFIG_HOME="$runtime/config" XDG_DATA_HOME="$runtime/data"
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS="detect_leaks=1:${ASAN_OPTIONS:-}"
export LSAN_OPTIONS="suppressions=$root/scripts/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

run_target() {
  local stem=$1
  local found="$build/found/$stem" crashers="$root/fuzz/crashers/$stem" seeds="$root/fuzz/corpus/$stem"
  mkdir -p "$found" "$crashers" "$seeds"
  local options=(-max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 -print_final_stats=1
    -artifact_prefix="$crashers/")
  [[ -f "$root/fuzz/$stem.dict" ]] && options+=(-dict="$root/fuzz/$stem.dict")
  local status=0
  (cd "$runtime" && "$build/fuzz/$stem" "${options[@]}" "$found" "$seeds") >"$build/$stem.log" 2>&1 || status=$?
  local runs
  runs=$(grep -o 'stat::number_of_executed_units: [0-9]*' "$build/$stem.log" | grep -o '[0-9]*$' || echo "?")
  if [[ $status -eq 0 ]]; then
    echo "$stem: clean, $runs runs in ${seconds}s"
  else
    echo "$stem: FAILED (exit $status) after $runs runs; see $build/$stem.log and $crashers/"
  fi
  return $status
}

failed=0
pids=()
parallel="${VESK_FUZZ_PARALLEL:-1}"
for stem in "${targets[@]}"; do
  if [[ ! -x "$build/fuzz/$stem" ]]; then
    echo "$stem: no such fuzz target" >&2
    failed=1
    continue
  fi
  run_target "$stem" &
  pids+=($!)
  if [[ ${#pids[@]} -ge $parallel ]]; then
    wait "${pids[0]}" || failed=1
    pids=("${pids[@]:1}")
  fi
done
for pid in "${pids[@]}"; do
  wait "$pid" || failed=1
done
rm -rf "$runtime"
exit $failed
