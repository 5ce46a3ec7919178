# Sourced by the GUI tests: a work directory, an own Xvfb and the cleanup of both.
# The caller sets app_pid to the program it starts (the cleanup ends it), names its
# program's logs in log_files (fail prints them with Xvfb's) and calls start_xvfb WxH.
work=$(mktemp -d)
xvfb_pid="" app_pid=""
log_files=()
cleanup() {
  [ -z "$app_pid" ] || kill "$app_pid" 2>/dev/null || true
  [ -z "$xvfb_pid" ] || kill "$xvfb_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAILED: $*"
  for f in "${log_files[@]}" xvfb.log; do
    [ -s "$work/$f" ] && { echo "--- $f"; cat "$work/$f"; }
  done
  exit 1
}

# Starts Xvfb with one screen of SIZE (WxH) and exports its DISPLAY. Xvfb picks a free
# display itself and writes its number to descriptor 3.
start_xvfb() {
  Xvfb -displayfd 3 -screen 0 "$1x24" -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
  xvfb_pid=$!
  for _ in $(seq 300); do [ -s "$work/display" ] && break; sleep 0.1; done
  [ -s "$work/display" ] || fail "Xvfb did not start"
  export DISPLAY=":$(head -n1 "$work/display")"
}
