#!/usr/bin/env bash
# Which commands of the main window's menus and shown tool bars the window
# tests run: the main window's test program runs through scripts/test.sh
# with a record of every command a case runs through the user driver and
# the list of every command the window offers in each module; then the
# commands no case runs and the figure. Arguments go to scripts/test.sh
# (ctest); --by-test also lists the cases that run each command.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
by_test=
args=()
for arg in "$@"; do
  if [[ $arg == --by-test ]]; then by_test=--by-test; else args+=("$arg"); fi
done
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
export VESK_COMMAND_RECORD="$out/record.txt" VESK_COMMAND_LIST="$out/commands.txt"
status=0
"$root/scripts/test.sh" -R '^vesk_app_tests\.' "${args[@]}" || status=$?
python3 "$root/scripts/command-coverage.py" $by_test "$out/commands.txt" "$out/record.txt"
exit $status
