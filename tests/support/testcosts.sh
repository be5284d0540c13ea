#!/bin/bash
# Writes the tests' measured times (testcosts.cmake) from the times ctest kept of the last runs in a build folder
# (Testing/Temporary/CTestCostData.txt): every test of ten seconds or more, rounded up, longest first. Run it after
# a run of the whole suite (ctest -j$(nproc)), as busy as the suite's own runs are.
# Usage: testcosts.sh BUILD_DIR > tests/testcosts.cmake
set -euo pipefail
data=$1/Testing/Temporary/CTestCostData.txt
[ -f "$data" ] || { echo "no $data: run the suite there first" >&2; exit 1; }
echo "# Seconds per test of ten or more, longest first, as a run of the suite measured them."
echo "# support/testcosts.sh writes the file from such a run."
echo "set(QUARN_TEST_SECONDS"
# Lines "name runs seconds" until the line "---" that starts the failed tests.
awk '$0 == "---" { exit } NF == 3 && $3 >= 10 { printf "%s %d\n", $1, int($3 + 0.999) }' "$data" \
    | sort -k2,2nr -k1,1 | awk '{ printf "    %s %s\n", $1, $2 }'
echo ")"
