#!/usr/bin/env bash
# The real save dialog (GTK 3 file chooser) under Xvfb, driven by xdotool through
# `kyr save-dialog`: the dialog opens with the proposed name in the proposed folder, the
# user types a name, picks the second file type (which gives the name that type's
# extension) and confirms. That file exists and the overwrite reply is no, so the dialog
# opens again (a second GTK dialog in the same process); the user types another name and
# confirms, and kyr prints it. A screenshot of the open dialog is
# kept as OUTPUT_DIR/save-dialog.png. Exits 77 (skipped) only when Xvfb or xdotool is
# not installed.
# Usage: savedialog_gui_test.sh KYR_TOOL SCREENSHOT_TOOL OUTPUT_DIR
set -euo pipefail
kyr=$1 shot=$2 out=$3
for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done
mkdir -p "$out"
work=$(mktemp -d)
xvfb_pid="" kyr_pid=""
cleanup() {
  [ -z "$kyr_pid" ] || kill "$kyr_pid" 2>/dev/null || true
  [ -z "$xvfb_pid" ] || kill "$xvfb_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAILED: $*"
  for f in kyr.out kyr.err xvfb.log; do
    [ -s "$work/$f" ] && { echo "--- $f"; cat "$work/$f"; }
  done
  exit 1
}

# Xvfb picks a free display itself and writes its number to descriptor 3.
Xvfb -displayfd 3 -screen 0 1920x1200x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || fail "Xvfb did not start"
export DISPLAY=":$(head -n1 "$work/display")"

# A quiet GTK: no accessibility bus, no portal, settings in memory, a home of its own.
export NO_AT_BRIDGE=1 GTK_A11Y=none GTK_USE_PORTAL=0 GSETTINGS_BACKEND=memory
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local"
mkdir -p "$HOME" "$work/docs"
echo old >"$work/docs/report.dat"
# GTK keeps allocations until the process ends, which LeakSanitizer would report.
export ASAN_OPTIONS=detect_leaks=0

caption="KYR save test $$"
"$kyr" save-dialog "filter=\"Text files|*.txt|Data files|*.dat\" caption=\"$caption\"" \
  --name "$work/docs/notes.txt" --overwrite no >"$work/kyr.out" 2>"$work/kyr.err" &
kyr_pid=$!

win=$(timeout 30 xdotool search --sync --name "^$caption\$" | head -n1) ||
  fail "the dialog window did not appear"
xdotool windowfocus --sync "$win"
sleep 1  # let the dialog finish drawing its folder

# Keys go to the focused dialog, which has no window manager around it. The name box has
# the focus: replace the proposal.
xdotool key --clearmodifiers ctrl+a
xdotool type --delay 20 "report.txt"
# Backwards from the name box come Save, Cancel and the file-type box (Tab itself
# completes names in the name box). Open the types, pick the second one, then Tab to Save.
xdotool key --delay 200 shift+Tab shift+Tab shift+Tab
xdotool key --delay 300 space Down Return
sleep 0.5
"$shot" "$out/save-dialog.png" || fail "no screenshot"
xdotool key --delay 200 Tab Tab Return

# Asked again: a new dialog window with the same title.
for _ in $(seq 100); do xdotool getwindowname "$win" >/dev/null 2>&1 || break; sleep 0.1; done
win=$(timeout 30 xdotool search --sync --name "^$caption\$" | head -n1) ||
  fail "the dialog did not open again"
xdotool windowfocus --sync "$win"
sleep 1
xdotool key --clearmodifiers ctrl+a
xdotool type --delay 20 "final.dat"
xdotool key Return

for _ in $(seq 100); do kill -0 "$kyr_pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$kyr_pid" 2>/dev/null && fail "the dialog did not close"
status=0
wait "$kyr_pid" || status=$?
kyr_pid=""
[ "$status" -eq 0 ] || fail "kyr save-dialog exited with $status"
expected="$work/docs/final.dat"
[ "$(cat "$work/kyr.out")" = "$expected" ] || fail "chose '$(cat "$work/kyr.out")', not '$expected'"
grep -qx "type 2" "$work/kyr.err" || fail "the second file type was not reported"
echo "chose $expected, type 2; screenshot in $out/save-dialog.png"
