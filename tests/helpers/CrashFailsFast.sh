#!/usr/bin/env bash
# A test program that crashes under Wine ends within seconds with a failure, and its log shows
# the backtrace with the name of the function that crashed, instead of a debugger waiting for a
# person until the test's time-out.
#   CrashFailsFast.sh <build tree> <source tree>
set -uo pipefail
build="$1"
source_dir="$2"
limit=30
log="$build/tests/crash-on-purpose.log"
start=$(date +%s)
BUILD="$build" timeout 120 "$source_dir/tools/wine-run" "$build/tests/crash_on_purpose.exe" \
  </dev/null >"$log" 2>&1
status=$?
took=$(( $(date +%s) - start ))
cat "$log"
echo "exit status $status after $took s"
failed=0
fail() { echo "$1"; failed=1; }
[ $status -ne 0 ] && [ $status -ne 124 ] || fail "the crashing program did not end with a failure of its own"
[ $took -le $limit ] || fail "the crashing program took more than $limit s to end"
grep -q 'about to crash' "$log" || fail "the test did not run up to the crash"
! grep -q 'still running after the crash' "$log" || fail "the program went on after the crash"
grep -q '^Backtrace:' "$log" || fail "no backtrace in the log"
grep -q 'WriteThroughNullPointer.*CrashOnPurpose\.cpp' "$log" ||
  fail "the backtrace does not name the function that crashed"
exit $failed
