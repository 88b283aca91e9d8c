#!/usr/bin/env bash
# The real window under a virtual X server: start the game, drag and press keys, take a screenshot,
# and fail when the game died or drew a single colour.
# Usage: xvfb_check.sh path/to/skyhop [output folder]
set -uo pipefail

game=${1:?usage: xvfb_check.sh path/to/skyhop [output folder]}
out=${2:-$(mktemp -d "${TMPDIR:-/tmp}/skyhop-xvfb.XXXXXX")}
mkdir -p "$out"
shift $(( $# > 1 ? 2 : 1 ))
extra=("$@")  # more flags for the game (--scene 3 ...)

for tool in Xvfb xdotool import convert; do
  command -v "$tool" >/dev/null || { echo "xvfb_check: $tool is missing"; exit 2; }
done

xvfb_pid="" game_pid=""
cleanup() {
  [ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null
}
trap cleanup EXIT
fail() {
  echo "xvfb_check: FAIL: $*"
  echo "--- game log ($out/game.log) ---"
  tail -n 30 "$out/game.log" 2>/dev/null
  exit 1
}

# Wait up to $1 tenths of a second for the command after it to succeed.
wait_for() {
  local tenths=$1
  shift
  for ((i = 0; i < tenths; i++)); do
    "$@" && return 0
    sleep 0.1
  done
  return 1
}

# A free display: the server picks one and writes its number.
. "$(dirname "$0")/xvfb_display.sh"
start_xvfb "$out" || fail "Xvfb did not start (see $out/xvfb.log)"
unset SDL_VIDEODRIVER
"$game" --data-dir "$out/data" "${extra[@]}" >"$out/game.out" 2>"$out/game.log" &
game_pid=$!

first_frame() { grep -q "first frame after" "$out/game.log"; }
wait_for 100 first_frame || fail "no first frame within 10 s"
wid=$(timeout 5 xdotool search --sync --name '^Skyhop$' | head -n 1)
[ -n "$wid" ] || fail "no window named Skyhop"

# Play a little: a drag across the lower half, then the keys the game reads.
timeout 5 xdotool windowfocus "$wid" 2>/dev/null
timeout 5 xdotool mousemove --window "$wid" 270 700 mousedown 1 \
  mousemove --window "$wid" 200 680 sleep 0.1 mousemove --window "$wid" 340 660 sleep 0.1 mouseup 1
timeout 5 xdotool key --delay 80 Left Right a d space 1
sleep 1
kill -0 "$game_pid" 2>/dev/null || { wait "$game_pid"; fail "the game died (exit status $?)"; }

shot="$out/screenshot.png"
timeout 10 import -window root "$shot" || fail "no screenshot"
eval "$(xdotool getwindowgeometry --shell "$wid")"  # X Y WIDTH HEIGHT
convert "$shot" -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$out/window.png"
colours=$(convert "$out/window.png" -format '%k' info:)
echo "xvfb_check: screenshot $shot (window ${WIDTH}x${HEIGHT} at $X,$Y: $colours colours, in $out/window.png)"
[ "$colours" -gt 1 ] || fail "the window is blank (one colour)"

# SDL turns SIGTERM into a quit: the game must end on its own, cleanly.
kill -TERM "$game_pid"
wait_for 50 bash -c "! kill -0 $game_pid 2>/dev/null" || fail "the game did not quit on SIGTERM"
wait "$game_pid"
status=$?
game_pid=""
[ "$status" -eq 0 ] || fail "the game quit with status $status"
grep -m1 "first frame after" "$out/game.log" | sed 's/^/xvfb_check: /'
echo "xvfb_check: PASS"
