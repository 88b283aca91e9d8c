#!/bin/sh
# Builds the game's libraries for the browser from Debian's source packages, as static libraries
# installed into DIR/prefix: SDL2, FreeType, Box2D, then SDL2_ttf, SDL2_mixer (WAV only) and
# SDL2_image (PNG through stb); FreeType with only the modules a TrueType font needs. A library
# built already from the same source with the same options (DIR/prefix/.done-NAME) is skipped.
# Every object is compiled with -pthread: the game's threads need shared memory, and the
# linker refuses to mix objects built with and without it.
# Usage: build-deps.sh DIR [JOBS]
set -eu

dir=${1:?usage: build-deps.sh DIR [JOBS]}
jobs=${2:-2}
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$dir/prefix" "$dir/build"
dir=$(cd "$dir" && pwd)
prefix=$dir/prefix
. "$here/env.sh"

sh "$here/sources.sh" "$dir" libsdl2 freetype box2d libsdl2-ttf libsdl2-mixer libsdl2-image

# Small code first: the browser downloads it. Link-time optimisation lets the game's link drop what
# it never calls across the libraries.
release="-Os -flto -DNDEBUG"

# build NAME PACKAGE CMAKE-ARGS...: configure, build and install one library, logging to DIR/build.
build() {
  name=$1 package=$2
  shift 2
  src=$dir/src/$(cat "$dir/src/.done-$package")
  # Built already, from the same source with the same options.
  want="$(basename "$src") $release $*"
  [ -f "$prefix/.done-$name" ] && [ "$(cat "$prefix/.done-$name")" = "$want" ] && return 0
  log=$dir/build/$name.log
  echo "Building $name for the browser ($(basename "$src"))"
  rm -rf "$dir/build/$name"
  # A later -DCMAKE_C_FLAGS among the library's own arguments replaces the first.
  if emcmake cmake -S "$src" -B "$dir/build/$name" -DCMAKE_BUILD_TYPE=Release \
       -DCMAKE_C_FLAGS=-pthread -DCMAKE_CXX_FLAGS=-pthread \
       -DCMAKE_C_FLAGS_RELEASE="$release" -DCMAKE_CXX_FLAGS_RELEASE="$release" \
       -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" \
       -DBUILD_SHARED_LIBS=OFF "$@" >"$log" 2>&1 &&
     cmake --build "$dir/build/$name" -j "$jobs" >>"$log" 2>&1 &&
     cmake --install "$dir/build/$name" >>"$log" 2>&1; then
    echo "$want" >"$prefix/.done-$name"
  else
    echo "build-deps.sh: $name failed; the end of $log:" >&2
    tail -n 30 "$log" >&2
    return 1
  fi
}

# wait_all PID...: waits for every job; fails when any failed.
wait_all() {
  status=0
  for pid in "$@"; do wait "$pid" || status=1; done
  return $status
}

# SDL2's configure step is most of the time and serial: the other two build beside it. The game
# shows no video and sets no run-length colour keys: SDL leaves out its YUV and RLE code; and it
# converts only between Unicode forms, which SDL's own iconv does (the C library's carries the
# tables of every Asian code page).
build sdl2 libsdl2 "-DCMAKE_C_FLAGS=-pthread -DSDL_HAVE_YUV=0 -DSDL_HAVE_RLE=0" -DSDL_SYSTEM_ICONV=OFF -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_PTHREADS=ON & a=$!
# (The list's checksum among the options builds FreeType again when the list changes.)
build freetype freetype "-DCMAKE_C_FLAGS=-pthread -I$here -include $here/freetype-modules.h" \
  "-DSKY_FT_MODULES=$(cksum <"$here/freetype-module-list.h" | cut -d ' ' -f 1)" -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
  -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON & b=$!
build box2d box2d -DBOX2D_BUILD_UNIT_TESTS=OFF -DBOX2D_BUILD_TESTBED=OFF -DBOX2D_BUILD_DOCS=OFF & c=$!
wait_all $a $b $c

build sdl2_ttf libsdl2-ttf -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF -DSDL2TTF_SAMPLES=OFF & a=$!
build sdl2_mixer libsdl2-mixer -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_CMD=OFF \
  -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MP3=OFF -DSDL2MIXER_MIDI=OFF \
  -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_VORBIS=OFF -DSDL2MIXER_WAVE=ON & b=$!
build sdl2_image libsdl2-image -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_TESTS=OFF \
  -DSDL2IMAGE_BACKEND_STB=ON -DSDL2IMAGE_DEPS_SHARED=OFF -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_BMP=OFF \
  -DSDL2IMAGE_GIF=OFF -DSDL2IMAGE_JPG=OFF -DSDL2IMAGE_JXL=OFF -DSDL2IMAGE_LBM=OFF -DSDL2IMAGE_PCX=OFF \
  -DSDL2IMAGE_PNG=ON -DSDL2IMAGE_PNM=OFF -DSDL2IMAGE_QOI=OFF -DSDL2IMAGE_SVG=OFF -DSDL2IMAGE_TGA=OFF \
  -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF -DSDL2IMAGE_XCF=OFF -DSDL2IMAGE_XPM=OFF -DSDL2IMAGE_XV=OFF & c=$!
wait_all $a $b $c
