#!/usr/bin/env bash
# Start-up time of the window: from launching the game to its first drawn frame, under a virtual X
# server. Prints each run and the median. Target: under 200 ms.
# Usage: startup.sh path/to/skyhop [runs [more flags for the game]]
set -uo pipefail

game=${1:?usage: startup.sh path/to/skyhop [runs [flags]]}
runs=${2:-5}
shift $(( $# > 1 ? 2 : 1 ))
flags=("$@")
command -v Xvfb >/dev/null || { echo "bench_startup: Xvfb is missing"; exit 2; }

work=$(mktemp -d "${TMPDIR:-/tmp}/skyhop-startup.XXXXXX")
xvfb_pid="" game_pid=""
cleanup() {
  [ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

. "$(dirname "$0")/../../tools/xvfb_display.sh"
start_xvfb "$work" || { echo "bench_startup: Xvfb did not start"; exit 2; }

launch=() inproc=()
for ((run = 1; run <= runs; run++)); do
  rm -f "$work/err" && mkfifo "$work/err"
  start=$(date +%s%N)
  "$game" --data-dir "$work/data" "${flags[@]}" 2>"$work/err" >/dev/null &
  game_pid=$!
  exec 4<"$work/err"
  seen=""
  while IFS= read -r -t 10 line <&4; do
    case $line in *"first frame after "*)
      seen=$(( ($(date +%s%N) - start) / 1000000 ))
      inside=${line##*first frame after }
      inside=${inside%% ms*}
      break ;;
    esac
  done
  kill -TERM "$game_pid" 2>/dev/null
  cat <&4 >/dev/null  # let it write its last lines
  exec 4<&-
  wait "$game_pid" 2>/dev/null
  game_pid=""
  [ -n "$seen" ] || { echo "bench_startup: run $run drew no frame within 10 s"; exit 1; }
  echo "run $run: first frame ${seen} ms after launch (${inside} ms after the program's own start-up)"
  launch+=("$seen") inproc+=("$inside")
done

median() { printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
echo "bench_startup: median first frame ${runs} runs: $(median "${launch[@]}") ms after launch," \
  "$(median "${inproc[@]}") ms in process (target < 200 ms)"
echo "figure startup.first_frame_ms $(median "${launch[@]}")"
