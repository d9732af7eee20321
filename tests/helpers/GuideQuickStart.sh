#!/usr/bin/env bash
# Follows "Your first game in ten minutes" of docs/making-a-game.md word for word (its shell
# steps and its script, taken from the guide itself) and the guide's pictures of the save and
# load screens, in a folder of its own; runs the game it makes in a Wine session of its own, with
# the sound device that the guide gives a prefix of one's own instead of the session's, and
# judges the screen as a player sees it: the room with Aki and her first line, then, after a
# click and the first choice, the evening sea, and at its page end the key Z opens the save
# screen on its own pictures. Then the menu's タイトルに戻る runs the guide's title script, whose
# はじめから goes to a story that ends as the guide's example ending does and returns to the
# title by itself, landing at its choices, whose つづきから opens the load screen.
set -euo pipefail
build="$1"
src="$2"
export BUILD="$build"
export SESSION="$build/sessions/guide"
home="$SESSION/home"
rm -rf "$home"
mkdir -p "$home"
DISPLAY=$(DISPLAY= "$src/tools/wine-session" start)
export DISPLAY
game_pid=
finish() {
  [ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null || true
  "$src/tools/wine-session" stop >/dev/null 2>&1 || true
}
trap finish EXIT

# The guide's code blocks of the quick start: the script block (it begins with "# My first
# game") and the shell steps; the build step is the test's own build, and the game is started
# below so that the test holds its process.
python3 - "$src/docs/making-a-game.md" "$home" <<'PY'
import re, sys
text = open(sys.argv[1], encoding="utf-8").read()
part = text[text.index("## Your first game"):text.index("The logo fades in")]
blocks = ["\n".join(l[7:] for l in b.split("\n")).strip("\n")
          for b in re.findall(r"((?:^       .*\n|^\n)+)", part, re.M)]
script = [b for b in blocks if b.startswith("# My first game")]
assert len(script) == 1, "the guide's first script is not found"
steps = []
for b in blocks:
    if b.startswith("# My first game"):
        continue
    for line in b.split("\n"):
        # The repository is the test's source tree and the build its build tree.
        if line.startswith("tools/build"):
            continue
        if line.strip() == "R=$PWD":
            line = "R=$SRC"
        line = line.replace("$R/build", "$BUILD")
        if "wine game.exe" in line:
            continue
        steps.append(line)
# The save and load screens' pictures, drawn in the same folder.
part = text[text.index("### The save and load screens"):]
save = [b for b in re.findall(r"((?:^    \S.*\n|^      .*\n)+)", part, re.M) if "save_cp.png" in b]
assert len(save) == 1, "the guide's save screen pictures are not found"
steps += ["cd ~/mygame-art"] + [l[4:] for l in save[0].rstrip("\n").split("\n")]
open(sys.argv[2] + "/START.utf8", "w", encoding="utf-8").write(script[0] + "\n")
open(sys.argv[2] + "/steps.sh", "w").write("\n".join(steps) + "\n")
# The sound device of a prefix of one's own, set in the shell that starts the game (which the
# test starts itself), the home folder being the test's.
part = text[text.index("## Running it in a Wine prefix of your own"):]
part = part[:part.index("\n## ", 1)]
sound = [b for b in re.findall(r"((?:^    \S.*\n)+)", part, re.M) if "ALSA_CONFIG_PATH" in b]
assert len(sound) == 1, "the guide's sound device is not found"
lines = [l[4:].replace("~/", sys.argv[2] + "/") for l in sound[0].rstrip("\n").split("\n")]
open(sys.argv[2] + "/sound.sh", "w").write("\n".join(l for l in lines if "wine game.exe" not in l) + "\n")
# The title script.
part = text[text.index("### The end of the script, and the title"):]
title = [b for b in re.findall(r"((?:^    \S.*\n)+)", part, re.M) if b.startswith("    # The title")]
assert len(title) == 1, "the guide's title script is not found"
open(sys.argv[2] + "/TITLE.utf8", "w", encoding="utf-8").write(
    "".join(l[4:] + "\n" for l in title[0].rstrip("\n").split("\n")))
# The example ending, as the story the title's はじめから goes to.
part = text[text.index("### A game's own ending"):]
ending = [b for b in re.findall(r"((?:^    \S.*\n|^\n)+)", part, re.M) if "^go(TITLE)" in b]
assert len(ending) == 1, "the guide's example ending is not found"
open(sys.argv[2] + "/STORY.utf8", "w", encoding="utf-8").write(
    "::START\n" + "".join(l[4:] + "\n" for l in ending[0].strip("\n").split("\n")))
PY
grep -q "make-pxl" "$home/steps.sh" || { echo "the guide's steps make no picture" >&2; exit 1; }
(cd "$home" && HOME="$home" SRC="$src" bash -e -c 'mkdir -p ~/mygame-art && cp START.utf8 ~/mygame-art/ && . ./steps.sh' >"$home/steps.log" 2>&1) ||
  { cat "$home/steps.log" >&2; echo "a step of the guide failed" >&2; exit 1; }
# Stored as the guide stores the first script.
for s in TITLE STORY; do
  iconv -f UTF-8 -t CP932 "$home/$s.utf8" | sed 's/$/\r/' > "$home/mygame/txt/$s.TXT"
done
. "$src/tools/wine-env"
# Without a sound device the game would wait behind "DirectSoundが使用できません。" and never show
# its first line.
unset ALSA_CONFIG_PATH
. "$home/sound.sh"
[ -n "${ALSA_CONFIG_PATH:-}" ] && [ -f "$ALSA_CONFIG_PATH" ] ||
  { echo "the guide's sound device set-up names no ALSA configuration" >&2; exit 1; }
(cd "$home/mygame" && exec wine game.exe >"$home/game.log" 2>&1 </dev/null) &
game_pid=$!

# The game's window by its title, the caption the script sets.
win=
for _ in $(seq 1 60); do
  win=$(xdotool search --name "はじめてのゲーム" 2>/dev/null | head -1) && [ -n "$win" ] && break
  sleep 1
done
[ -n "$win" ] || { echo "no window titled はじめてのゲーム" >&2; exit 1; }
eval "$(xdotool getwindowgeometry --shell "$win")"
# The client area is 800 x 600 at the bottom of the window, inside its frame (the caption and
# the menu bar lie above it).
frame=$(( (WIDTH - 800) / 2 ))
cx=$((X + frame))
cy=$((Y + HEIGHT - frame - 600))
shot="$home/shot.png"
pixel() { convert "$shot" -format "%[fx:int(255*u.p{$((cx + $1)),$((cy + $2))}.r)] %[fx:int(255*u.p{$((cx + $1)),$((cy + $2))}.g)] %[fx:int(255*u.p{$((cx + $1)),$((cy + $2))}.b)]" info:; }
near() { # "r g b" against "r g b", each within 24
  local a=($1) b=($2) d i
  for i in 0 1 2; do
    d=$(( a[i] - b[i] )); [ ${d#-} -le 24 ] || return 1
  done
}
white_in_text() { # white text pixels on the first text rows of the window
  convert "$shot" -crop "500x70+$((cx + 124))+$((cy + 420))" +repage -fuzz 10% -fill black +opaque white \
      -format "%[fx:int(mean*w*h)]" info:
}
text_in_window() { # light pixels (typed or grey choice text) on the first text rows of the window
  convert "$shot" -crop "500x70+$((cx + 124))+$((cy + 420))" +repage -colorspace Gray -threshold 55% \
      -format "%[fx:int(mean*w*h)]" info:
}
wait_for() { # what, test; polls the screen for up to 40 s
  for _ in $(seq 1 80); do
    import -window root "$shot"
    if eval "$2"; then return 0; fi
    sleep 0.5
  done
  echo "the screen never showed $1 (window $X,$Y ${WIDTH}x$HEIGHT, client at $cx,$cy)" >&2
  cp "$shot" "$home/failed.png"
  exit 1
}
wait_for "Aki's first line over the room" \
  '[ "$(white_in_text)" -gt 200 ] && near "$(pixel 400 240)" "240 200 168" && near "$(pixel 30 20)" "86 133 197"'
click() { xdotool mousemove "$1" "$2" sleep 0.3 mousedown 1 sleep 0.15 mouseup 1; }
click $((cx + 400)) $((cy + 200))
# The choices come in grey; the first one lies on the window's first text line.
sleep 2
click $((cx + 170)) $((cy + 430))
wait_for "the evening sea" 'near "$(pixel 30 20)" "254 175 96" && [ "$(white_in_text)" -gt 100 ]'
# The line ends its page: saving is offered, and Z opens the save screen with the guide's
# background and slot rows.
sleep 1
xdotool keydown z sleep 0.15 keyup z
wait_for "the save screen" 'near "$(pixel 100 50)" "31 46 91" && near "$(pixel 785 89)" "64 96 144"'
# Back to the game, and from the menu bar above the picture to the title: システム, its last
# item but one, and OK to the question.
xdotool mousemove $((cx + 400)) $((cy + 300)) sleep 0.3 mousedown 3 sleep 0.15 mouseup 3
wait_for "the sea again" 'near "$(pixel 30 20)" "254 175 96"'
click $((cx + 30)) $((cy - 10))
sleep 1
xdotool key Up sleep 0.2 key Up sleep 0.2 key Return
sleep 1
xdotool key Return
# The title's choices lie on the window's first two text lines. はじめから goes to a story whose
# last page is Aki's line over the title's sea.
sleep 3
click $((cx + 170)) $((cy + 430))
wait_for "the story's last line" 'near "$(pixel 30 20)" "254 175 96" && [ "$(white_in_text)" -gt 100 ]'
# After the click the story ends as the guide's example ending does: it fades the music and the
# scene out and goes back to the title by itself, where the sea comes in again from black and the
# grey choices wait on an empty page, Aki's white line gone.
click $((cx + 400)) $((cy + 200))
wait_for "the title's choices after the ending" \
  'near "$(pixel 30 20)" "254 175 96" && [ "$(text_in_window)" -gt 100 ] && [ "$(white_in_text)" -lt 20 ]'
# There つづきから opens the load screen.
sleep 0.5
click $((cx + 170)) $((cy + 455))
wait_for "the load screen" 'near "$(pixel 100 50)" "31 61 31" && near "$(pixel 785 89)" "64 96 144"'
echo "the guide's first game runs: room, Aki, her line, the choice, the sea, the save screen, the title, the example ending back to the title and the load screen"
