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

. "$(dirname "$0")/../../tools/xvfb_display.sh"
start_xvfb "$work" || { echo "bench_window_frames: Xvfb did not start"; exit 2; }
echo "bench_window_frames: $seconds s of play in a window under Xvfb"
"$program" "$seconds"
