#!/bin/sh
# Contact sheets of the built sprites, to look at the art together on the sky colour: the world
# sprites at 2x (about their size on a phone held at arm's length), the interface kit at half size,
# and the large backdrop pieces at half size. Needs ImageMagick (montage).
# Usage: tools/preview/contact_sheet.sh BUILD_DIR [OUT_DIR]
set -eu
build=${1:?usage: contact_sheet.sh BUILD_DIR [OUT_DIR]}
out=${2:-$build/preview}
sprites=$build/assets/sprites
[ -d "$sprites" ] || { echo "no sprites in $sprites: build the sky_assets target first" >&2; exit 1; }
command -v montage >/dev/null || { echo "montage not found: install imagemagick" >&2; exit 1; }
mkdir -p "$out"

# sheet NAME SCALE TILE COLUMNS PATTERN...: every sprite matching a pattern, scaled, labelled.
sheet() {
  name=$1 scale=$2 tile=$3 cols=$4
  shift 4
  files=""
  for pattern in "$@"; do
    for png in "$sprites"/$pattern.png; do [ -f "$png" ] && files="$files $png"; done
  done
  [ -n "$files" ] || return 0
  # shellcheck disable=SC2086
  montage -background '#bfe4fa' -fill '#1d2440' -pointsize 12 -label '%t' $files \
    -resize "$scale" -geometry "$tile+6+6" -tile "${cols}x" "$out/$name.png"
  echo "$out/$name.png"
}
sheet sheet_characters 200% 160x160 8 'player_*' 'crab_*' 'beetle_*' 'turtle_*'
sheet sheet_items 200% 240x160 8 'coin_*' 'pickup_*' 'propeller_*' 'rocket_*' 'shield_*' 'spring_*' 'saw' \
  'flame_*' 'puff' 'spark' 'laser_shot' 'explosion_*'
sheet sheet_platforms 200% 320x80 4 'platform_*'
sheet sheet_ui 50% 250x90 6 'ui_button_*' 'ui_slider_*' 'ui_progress_*' 'ui_panel'
sheet sheet_icons 100% 128x128 9 'ui_icon_*'
sheet sheet_backdrop 50% 200x360 6 'sky' 'wall' 'cloud_*'
