#!/usr/bin/env bash
# Every whole-program test runs in exactly one shard: the tests of the shards, each listed as its
# CTest entry plans it, are together the program's tests, each once. Checked with the list of
# times, with a list that knows only every other test and with none.
#   WholeShardsCheck.sh BUILD SOURCE SHARDS TIMES
set -euo pipefail
build="$1"
src="$2"
shards="$3"
times="$4"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# The tests by their full names: "Suite." lines, then "  Test" lines (a comment may follow).
list() {
  BUILD="$build" "$src/tools/wine-run" "$build/tests/test_whole.exe" --gtest_list_tests </dev/null |
    tr -d '\r' | awk '/^[^ ]/ { suite = $1; next } /^  / { print suite $1 }'
}
list | sort >"$work/all"
[ -s "$work/all" ] || { echo "test_whole lists no test" >&2; exit 1; }
awk 'NR % 2 { print NR % 7 + 1, $0 }' "$work/all" >"$work/partial"
status=0
for plan in "$times" "$work/partial" ""; do
  [ -n "$plan" ] && [ ! -f "$plan" ] && continue
  : >"$work/got"
  for ((i = 0; i < shards; i++)); do
    TEST_SHARD_COUNT="$shards" TEST_SHARD_INDEX="$i" TEST_SHARD_TIMES="$plan" list >"$work/shard"
    echo "times ${plan:-none}: shard $i runs $(wc -l <"$work/shard") tests"
    cat "$work/shard" >>"$work/got"
  done
  if ! sort "$work/got" | diff "$work/all" - >"$work/diff"; then
    echo "times ${plan:-none}: the shards do not run every test once (< missing, > twice):" >&2
    cat "$work/diff" >&2
    status=1
  fi
done
exit $status
