#!/usr/bin/env bash
# The end of a ThreadSanitizer run (scripts/tsan.sh --summary) over a run's
# folder of the size the whole suite makes: the "N of M clean" line comes
# last, and the status says whether a case failed. With the slowest cases
# cut from the sorted list by head, sort died of SIGPIPE under pipefail on
# any list longer than a pipe holds, and the line never came.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/failed"
# 20,000 cases (about 600 KB of times, ten pipes' worth).
seq 1 20000 | awk '{ printf "%d Suite%d.SomeLongerTestCaseName%d\n", $1 % 97, $1, $1 }' >"$work/times"
status=0

check() {  # name, expected status, expected last line, expected text or ""
  local out code=0
  out=$("$root/scripts/tsan.sh" --summary "$work" 20000 cases 2>&1) || code=$?
  if [[ $code -ne $2 ]]; then
    echo "FAILED $1: status $code, expected $2"; status=1
  fi
  if [[ "$(tail -n 1 <<<"$out")" != "$3" ]]; then
    echo "FAILED $1: last line \"$(tail -n 1 <<<"$out")\", expected \"$3\""; status=1
  fi
  if [[ -n "$4" ]] && ! grep -qF -- "$4" <<<"$out"; then
    echo "FAILED $1: no \"$4\" in the output"; status=1
  fi
  # The ten slowest, 96 seconds each, after their heading.
  if [[ $(grep -A 10 '^Slowest test cases' <<<"$out" | grep -c '^96 ') -ne 10 ]]; then
    echo "FAILED $1: not the ten slowest cases"; status=1
  fi
}

check "all clean" 0 "20000 of 20000 test cases clean under ThreadSanitizer" ""
echo "WARNING: ThreadSanitizer: data race" >"$work/failed/vesk_core_tests.Suite7.Case.log"
check "one failed" 1 "19999 of 20000 test cases clean under ThreadSanitizer" "=== vesk_core_tests.Suite7.Case"
[[ $status -eq 0 ]] && echo "tsan.sh summary: all cases passed"
exit $status
