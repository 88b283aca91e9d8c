# Sourced by the web scripts: what Debian's emscripten needs around it.
# Its JavaScript optimiser loads acorn, which Debian installs among its node modules.
export NODE_PATH="/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}"
for tool in emcmake em++ node; do
  command -v "$tool" >/dev/null || { echo "web: $tool is missing (make web installs it)" >&2; exit 2; }
done
