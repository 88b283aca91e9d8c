#!/usr/bin/env bash
# Runs one libFuzzer program for a while from its seed corpus.
# Usage: run_fuzzer.sh FUZZER SECONDS SEEDS [CORPUS]
#   CORPUS keeps what the run finds (make fuzz); without it a temporary folder does (make test).
# A failing input is written beside FUZZER as crashes/<name>-...; copied into
# tests/fuzz/regressions/<name>/ it runs with every test run from then on.
set -uo pipefail

fuzzer=${1:?usage: run_fuzzer.sh FUZZER SECONDS SEEDS [CORPUS]}
seconds=${2:?seconds}
seeds=${3:?seed corpus}
corpus=${4:-}
name=$(basename "$fuzzer")
name=${name#fuzz_}

if [ ! -x "$fuzzer" ]; then
  echo "skipped: $fuzzer is not built (make fuzz-build makes the clang build of the fuzz targets)"
  exit 77
fi

temporary=""
if [ -z "$corpus" ]; then
  temporary=$(mktemp -d "${TMPDIR:-/tmp}/skyhop-fuzz-$name.XXXXXX")
  corpus=$temporary
  trap 'rm -rf "$temporary"' EXIT
fi
crashes="$(dirname "$fuzzer")/crashes"
mkdir -p "$corpus" "$crashes"

dict=()
words="$(dirname "$0")/$name.dict"
[ -f "$words" ] && dict=(-dict="$words")

echo "fuzzing $name for $seconds s from $seeds"
"$fuzzer" -max_total_time="$seconds" -timeout=30 -print_final_stats=1 "${dict[@]}" \
  -artifact_prefix="$crashes/$name-" "$corpus" "$seeds"
status=$?
if [ $status -ne 0 ]; then
  echo "fuzz $name failed (status $status): the input is in $crashes/;" \
    "copy it into tests/fuzz/regressions/$name/ and fix what it shows"
fi
exit $status
