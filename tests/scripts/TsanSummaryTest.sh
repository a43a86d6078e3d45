#!/usr/bin/env bash
# The end of a ThreadSanitizer run (scripts/tsan.sh --summary) over a run's
# folder of the size the whole suite makes, and single cases judged
# (--one-case): the "N of M clean" line comes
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

# Single cases through --one-case, with a stand-in for a test program that
# answers as GoogleTest does for each filter. A parameterised case's name
# holds '/', which once named a log folder that was not there: the case
# neither ran nor left a log, and the run called itself clean.
rm -rf "$work" && mkdir -p "$work/failed" "$work/tmp"
: >"$work/times"
cat >"$work/vesk_fake_tests" <<'PROGRAM'
#!/usr/bin/env bash
filter=${1#--gtest_filter=}
case $filter in
  Good.Case|Stores/Table.Case/0)
    echo "[ RUN      ] $filter"; echo "[       OK ] $filter (1 ms)"; exit 0 ;;
  Stores/Table.Bad/1)
    echo "[ RUN      ] $filter"; echo "[  FAILED  ] $filter (1 ms)"; exit 1 ;;
  Skip.Case)
    echo "[ RUN      ] $filter"; echo "[  SKIPPED ] $filter (0 ms)"; exit 0 ;;
  *)
    echo "[==========] 0 tests from 0 test suites ran. (0 ms total)"; exit 0 ;;
esac
PROGRAM
chmod +x "$work/vesk_fake_tests"
for case in Good.Case Stores/Table.Case/0 Stores/Table.Bad/1 Gone.Case Skip.Case; do
  VESK_TSAN_RUNTIME="$work" VESK_TSAN_CASE_TIMEOUT=60 \
    "$root/scripts/tsan.sh" --one-case "$work/vesk_fake_tests"$'\t'"$case" >>"$work/one-case.out"
done
code=0
out=$("$root/scripts/tsan.sh" --summary "$work" 5 cases 2>&1) || code=$?
if [[ $code -ne 1 || "$(tail -n 1 <<<"$out")" != "2 of 5 test cases clean under ThreadSanitizer" ]]; then
  echo "FAILED single cases: status $code, last line \"$(tail -n 1 <<<"$out")\", expected 1 and 2 of 5 clean"
  status=1
fi
for expected in "FAILED Stores/Table.Bad/1" "FAILED Gone.Case" "FAILED Skip.Case"; do
  if ! grep -qF -- "$expected" "$work/one-case.out"; then
    echo "FAILED single cases: no \"$expected\" in what the cases printed"; status=1
  fi
done
if grep -qE "FAILED (Good.Case|Stores/Table.Case/0)" "$work/one-case.out"; then
  echo "FAILED single cases: a passing case was reported as failed"; status=1
fi
[[ $status -eq 0 ]] && echo "tsan.sh summary and single cases: all cases passed"
exit $status
