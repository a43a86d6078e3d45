#!/usr/bin/env bash
# Regenerates docs/FEATURES.md: builds the test build as scripts/test.sh does
# and runs the feature index case (tests/app/FeatureIndexTest.cpp) in its
# writing mode. The menu columns come from the window; the hand-kept class,
# file and tests cells are carried over by action name. Rows of new commands
# come with those cells empty, and the suite fails until they are filled in.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
VESK_WRITE_FEATURES=1 GTEST_FILTER='FeatureIndex.*' exec "$root/scripts/test.sh" -R '^vesk_app_tests\.' "$@"
