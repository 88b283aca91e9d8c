# Sourced by the scripts that run the game's window under a virtual X server.
# start_xvfb DIR: starts Xvfb on a free display (its log in DIR/xvfb.log), sets xvfb_pid, and exports
# DISPLAY, XDG_DATA_HOME (DIR/data) and a silent SDL_AUDIODRIVER unless one is set. False when the
# server did not come up within five seconds.
start_xvfb() {
  Xvfb -displayfd 3 -screen 0 720x1080x24 -nolisten tcp -noreset 3>"$1/display" 2>"$1/xvfb.log" &
  xvfb_pid=$!
  for _ in $(seq 50); do grep -q '[0-9]' "$1/display" && break; sleep 0.1; done
  grep -q '[0-9]' "$1/display" || return 1
  export DISPLAY=":$(tr -dc '0-9' <"$1/display")" XDG_DATA_HOME="$1/data"
  export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
}
