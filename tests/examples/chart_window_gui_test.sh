#!/usr/bin/env bash
# The chart window (examples/chart-window) under its own Xvfb: the program draws through
# the Cairo canvas in a GTK drawing area and says where its marks are; a screenshot is
# kept as OUTPUT_DIR/chart-window.png, and the pixels of each mark and of the background
# between them have the colours the bitmap canvas gives them. Every step waits for a
# condition with a time limit. Exits 77 (skipped) only when Xvfb is not installed.
# Usage: chart_window_gui_test.sh CHART_WINDOW SCREENSHOT_TOOL OUTPUT_DIR
set -euo pipefail
program=$1 shot=$2 out=$3
command -v Xvfb >/dev/null || { echo "skipped: Xvfb is not installed"; exit 77; }
mkdir -p "$out"
# shellcheck source=../support/xvfb.sh
source "$(dirname "$0")/../support/xvfb.sh"
log_files=(app.out app.err)
start_xvfb 800x600
export NO_AT_BRIDGE=1 GTK_A11Y=none GSETTINGS_BACKEND=memory
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config"
mkdir -p "$HOME"
export ASAN_OPTIONS=detect_leaks=0

"$program" --print-marks --quit-after 90 >"$work/app.out" 2>"$work/app.err" &
app_pid=$!
# The marks are reported once the window has been drawn.
for _ in $(seq 600); do
  grep -q '^background ' "$work/app.out" 2>/dev/null && break
  kill -0 "$app_pid" 2>/dev/null || fail "the program ended early"
  sleep 0.1
done
grep -q '^background ' "$work/app.out" || fail "the window was not drawn within 60 s"
"$shot" "$out/chart-window.png" || fail "no screenshot"

checked=0
while read -r kind rest; do
  case $kind in
    mark) read -r code x y want <<<"$rest" ;;
    background) read -r x y want <<<"$rest"; code=background ;;
    *) continue ;;
  esac
  got=$("$shot" --pixel "$out/chart-window.png" "$x" "$y") || fail "no pixel at $x,$y"
  [ "$got" = "$want" ] || fail "$code at $x,$y is $got, not $want"
  checked=$((checked + 1))
done <"$work/app.out"
[ "$checked" -ge 9 ] || fail "only $checked pixels reported"
echo "$checked pixels as drawn; screenshot in $out/chart-window.png"
