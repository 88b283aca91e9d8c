#!/usr/bin/env bash
# Frame times of the game's window under a virtual X server: runs window_frames for a while.
# Usage: window_frames.sh path/to/window_frames [seconds]  (default: $WINDOW_SECONDS, else 60)
set -uo pipefail

program=${1:?usage: window_frames.sh path/to/window_frames [seconds]}
seconds=${2:-${WINDOW_SECONDS:-60}}
command -v Xvfb >/dev/null || { echo "bench_window_frames: Xvfb is missing"; exit 2; }

work=$(mktemp -d "${TMPDIR:-/tmp}/skyhop-window.XXXXXX")
xvfb_pid=""
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 720x1080x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
xvfb_pid=$!
for _ in $(seq 50); do grep -q '[0-9]' "$work/display" && break; sleep 0.1; done
export DISPLAY=":$(tr -dc '0-9' <"$work/display")" XDG_DATA_HOME="$work/data"
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
echo "bench_window_frames: $seconds s of play in a window under Xvfb"
"$program" "$seconds"
