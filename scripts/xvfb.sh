# Sourced: start_xvfb starts a private Xvfb on a free display, exports
# DISPLAY, sets a German keymap (so xdotool types umlauts as they are) and
# stops the server when the calling shell exits.
start_xvfb() {
  local fifo_dir
  fifo_dir=$(mktemp -d)
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -noreset -nolisten tcp \
    3>"$fifo_dir/display" >"$fifo_dir/log" 2>&1 &
  XVFB_PID=$!
  trap 'kill "$XVFB_PID" 2>/dev/null || true' EXIT
  for _ in $(seq 100); do
    [ -s "$fifo_dir/display" ] && break
    sleep 0.1
  done
  [ -s "$fifo_dir/display" ] || { echo "Xvfb did not start:"; cat "$fifo_dir/log"; rm -rf "$fifo_dir"; return 1; }
  export DISPLAY=":$(head -n1 "$fifo_dir/display")"
  rm -rf "$fifo_dir"
  setxkbmap -display "$DISPLAY" de || echo "setxkbmap failed; typing umlauts may not work"
  echo "Xvfb on $DISPLAY"
}
