#!/bin/sh
# make web: builds the libraries once (build-deps.sh), then the game for the browser into
# BUILD/site (index.html, .js, .wasm, the thread worker and the preloaded .data).
# Usage: build.sh BUILD [JOBS] [CMAKE ARGS...]
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:?usage: build.sh BUILD [JOBS] [CMAKE ARGS...]}
jobs=${2:-2}
shift $(($# > 1 ? 2 : 1))
. "$root/tools/web/env.sh"
mkdir -p "$build"
build=$(cd "$build" && pwd)

sh "$root/tools/web/build-deps.sh" "$build/deps" "$jobs"
emcmake cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_C_FLAGS_RELEASE="-Os -flto -DNDEBUG" -DCMAKE_CXX_FLAGS_RELEASE="-Os -flto -DNDEBUG" \
  -DCMAKE_PROJECT_INCLUDE="$root/tools/web/web.cmake" -DSKY_WEB_DEPS="$build/deps/prefix" "$@" >"$build/configure.log" 2>&1 ||
  { tail -n 40 "$build/configure.log" >&2; exit 1; }
# The browser build's targets keep to the layers too (the desktop suite checks its own).
python3 "$root/tools/layers/check_includes.py" "$build/layers.txt" "$root"
cmake --build "$build" -j "$jobs" --target skyhop_web store_roundtrip
echo "Built $build/site/index.html"
