#!/usr/bin/env bash
# The game's Wine session ended at once (a crash or a power cut) again and again while its
# script rewrites its global variables and its read marks: after every kill, global.dat and
# readal.dat read back whole. The game runs in a Wine prefix of its own in the build tree, so
# that ending its session ends nothing else.
#   KillDuringWrites.sh <build tree> <source tree>
set -euo pipefail
build="$1"
source_dir="$2"
rounds="${KILL_ROUNDS:-12}"
globals=100

export BUILD="$build/killtest"
"$source_dir/tools/wine-prefix"
. "$source_dir/tools/wine-env"
prefix="$BUILD/wineprefix"
[ "$WINEPREFIX" = "$prefix" ] || { echo "not the kill test's own prefix: $WINEPREFIX"; exit 1; }
end_session() { WINEPREFIX="$prefix" wineserver -k 2>/dev/null || true; WINEPREFIX="$prefix" wineserver -w 2>/dev/null || true; }
own_display=0
if [ -z "${DISPLAY:-}" ]; then
  DISPLAY=$("$source_dir/tools/xvfb-start"); export DISPLAY; own_display=1
fi
cleanup() { end_session; if [ $own_display = 1 ]; then "$source_dir/tools/xvfb-stop"; fi; }
trap cleanup EXIT
end_session

game="$BUILD/game"
rm -rf "$game"
mkdir -p "$game/txt" "$game/save"
cp "$build/game/game.exe" "$game/"
checker="$build/tests/SaveStoreCheck.exe"
win_save="Z:${game//\//\\}\\save"

# The script: a message window, then a loop that gives every global variable a value that is
# alternately long and empty (so the file grows and shrinks) and shows a page whose wait saves
# the read marks.
long=$(printf 'x%.0s' $(seq 1 200))
{
  printf '::START\r\n'
  printf 'var %%f, $s, $t\r\n'
  printf 'wnd(1,NUM)\r\nwnd(0,POS,100,390)\r\nwnd(0,SIZE,600,200)\r\nwnd(0,TXT,24,52,4,0,4,26)\r\n'
  printf 'wnd(0,CEL,8,40,584,152,0x203070)\r\ncls(0)\r\n'
  printf '$t="%s"\r\n' "$long"
  printf '%%f=0\r\n^wh(%%f>=0)\r\n%%f=1-%%f\r\n$s=""\r\n^if(%%f==1)\r\n$s=$t\r\n^endi\r\n'
  for i in $(seq 1 $globals); do printf 'global($v%d, $s)\r\n' "$i"; done
  printf '\x82\xa0\\f\r\n\r\n'
  printf '^endw\r\n::END\r\n'
} > "$game/txt/START.TXT"
wine "$checker" settings "$win_save" </dev/null

stat_of() { stat -c '%i %s %y' "$1" 2>/dev/null || echo none; }
written_globals=0
written_marks=0
failures=0
for round in $(seq 1 "$rounds"); do
  before=$(stat_of "$game/save/global.dat")
  wine "$game/game.exe" </dev/null >/dev/null 2>&1 &
  pid=$!
  # The loop is running once global.dat changes.
  changed=0
  for _ in $(seq 1 300); do
    if [ "$(stat_of "$game/save/global.dat")" != "$before" ]; then changed=1; break; fi
    sleep 0.05
  done
  if [ $changed = 0 ]; then
    echo "round $round: the game did not write global.dat within 15 s"
    end_session; wait "$pid" 2>/dev/null || true
    exit 1
  fi
  # Somewhere inside the loop's writes.
  sleep "0.$(printf '%03d' $(( (RANDOM % 700) + 50 )))"
  end_session
  wait "$pid" 2>/dev/null || true
  if out=$(wine "$checker" check "$win_save" $globals </dev/null | tr -d '\r'); then
    echo "round $round: $out"
    g=${out#globals=}; g=${g%% *}
    m=${out##*marks=}
    [ "$g" -gt 0 ] && written_globals=$((written_globals + 1))
    [ "$m" -gt 0 ] && written_marks=$((written_marks + 1))
  else
    echo "round $round: $out"
    failures=$((failures + 1))
  fi
  end_session
done

leftover=$(ls "$game/save" | grep -v -x -e system.dat -e global.dat -e readal.dat -e global.dat.new -e readal.dat.new || true)
echo "rounds $rounds, not whole $failures, with globals $written_globals, with marks $written_marks"
[ -z "$leftover" ] || { echo "unexpected files in the save folder: $leftover"; exit 1; }
[ $failures = 0 ] && [ $written_globals -gt 0 ] && [ $written_marks -gt 0 ]
