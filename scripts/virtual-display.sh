# Sourced by the project's picture scripts: start_virtual_display WIDTHxHEIGHT starts Xvfb on
# the first free display number from 99, sets xvfb_pid and exports DISPLAY, and waits (at most
# five seconds) until the server answers.
start_virtual_display() {
  local display=99
  while [[ -e /tmp/.X11-unix/X$display || -e /tmp/.X$display-lock ]]; do
    display=$((display + 1))
  done
  Xvfb ":$display" -screen 0 "${1}x24" -nolisten tcp >/dev/null 2>&1 &
  xvfb_pid=$!
  export DISPLAY=":$display"
  for _ in $(seq 50); do
    xdpyinfo >/dev/null 2>&1 && break
    sleep 0.1
  done
}
