#!/bin/sh
# Fetches Debian source packages into DIR/src with `apt-get source`, from the same Debian archive
# the machine installs its packages from. The deb-src entries are derived from the machine's own
# apt sources at run time and kept in a private apt state under DIR/apt: the system's apt
# configuration is left as it is, and no root is needed.
# Usage: sources.sh DIR PACKAGE...
set -eu

dir=${1:?usage: sources.sh DIR PACKAGE...}
shift
mkdir -p "$dir/apt/parts" "$dir/apt/lists/partial" "$dir/apt/cache/archives/partial" "$dir/src"
dir=$(cd "$dir" && pwd)

# Debian's own archive entries only (paths ending in /debian or /debian-security), as deb-src.
derive() {
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    awk 'BEGIN { RS = ""; ORS = "\n\n" }
         /(^|\n)Types:[^\n]*deb/ && /(^|\n)URIs:[^\n]*\/debian(-security)?\/?([ \n]|$)/ &&
         !/(^|\n)Enabled: *no/ {
           sub(/(^|\n)Types:[^\n]*/, "\nTypes: deb-src"); print
         }' "$f"
  done
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] || continue
    sed -n 's/^[[:space:]]*deb[[:space:]]\(.*\/debian\(-security\)\{0,1\}\/\{0,1\}[[:space:]].*\)$/deb-src \1/p' "$f"
  done
}
derive > "$dir/apt/parts/debian-src.sources.tmp"
if ! grep -q "deb-src" "$dir/apt/parts/debian-src.sources.tmp"; then
  echo "sources.sh: no Debian archive found in the machine's apt sources" >&2
  exit 1
fi
# One-line entries go in a .list file, deb822 stanzas in a .sources file.
grep '^deb-src ' "$dir/apt/parts/debian-src.sources.tmp" > "$dir/apt/parts/debian-src.list" || true
grep -v '^deb-src ' "$dir/apt/parts/debian-src.sources.tmp" > "$dir/apt/parts/debian-src.sources" || true
rm -f "$dir/apt/parts/debian-src.sources.tmp"

apt_private() {
  apt-get -q -o Dir::Etc::SourceList=/dev/null -o "Dir::Etc::SourceParts=$dir/apt/parts" \
    -o "Dir::State::Lists=$dir/apt/lists" -o "Dir::Cache=$dir/apt/cache" \
    -o Debug::NoLocking=1 -o APT::Sandbox::User="$(id -un)" "$@"
}

updated=""
for p in "$@"; do
  [ -f "$dir/src/.done-$p" ] && continue
  if [ -z "$updated" ]; then
    apt_private update >"$dir/apt/update.log" 2>&1 || { cat "$dir/apt/update.log" >&2; exit 1; }
    updated=1
  fi
  echo "Fetching the Debian source package $p"
  (cd "$dir/src" && apt_private source "$p") >"$dir/src/$p.log" 2>&1 || {
    cat "$dir/src/$p.log" >&2
    exit 1
  }
  # The folder dpkg-source made: <package>-<upstream version>.
  folder=$(sed -n 's/^dpkg-source: info: extracting [^ ]* in //p' "$dir/src/$p.log" | tail -n 1)
  [ -n "$folder" ] && [ -d "$dir/src/$folder" ] || { echo "sources.sh: $p did not unpack" >&2; exit 1; }
  echo "$folder" >"$dir/src/.done-$p"
done
