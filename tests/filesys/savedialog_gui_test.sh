#!/usr/bin/env bash
# The real save dialog (GTK 3 file chooser) under Xvfb, driven by xdotool through
# `kyr save-dialog`: the dialog opens with the proposed name in the proposed folder, the
# user types a name, picks the second file type (which gives the name that type's
# extension) and confirms. That file exists and the overwrite reply is no, so the dialog
# opens again (a second GTK dialog in the same process) with that name; the user types
# another name and confirms, and kyr prints it. A screenshot of the second dialog is kept
# as OUTPUT_DIR/save-dialog.png. Every step waits for a condition (window shown or gone,
# name box text read through the clipboard, process ended) with a time limit, so that a
# loaded machine makes the test slower, not flaky. Exits 77 (skipped) only when Xvfb or xdotool is
# not installed.
# Usage: savedialog_gui_test.sh KYR_TOOL SCREENSHOT_TOOL OUTPUT_DIR
set -euo pipefail
kyr=$1 shot=$2 out=$3
for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done
mkdir -p "$out"
# shellcheck source=../support/xvfb.sh
source "$(dirname "$0")/../support/xvfb.sh"
log_files=(kyr.out kyr.err)
start_xvfb 1920x1200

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
app_pid=$!

# Under load (ASan, parallel tests) everything is slow: each step waits for what it needs,
# never for a fixed time. wait_until SECONDS COMMAND... retries COMMAND until it succeeds.
wait_until() {
  local limit=$1
  shift
  local deadline=$((SECONDS + limit))
  until "$@"; do
    ((SECONDS < deadline)) || return 1
    kill -0 "$app_pid" 2>/dev/null || return 1
    sleep 0.2
  done
}
# The dialog window, once it is mapped (GTK names it before it shows it).
dialog_window() { xdotool search --onlyvisible --name "^$caption\$" 2>/dev/null | head -n1; }
window_shown() { win=$(dialog_window) && [ -n "$win" ]; }
window_focused() { timeout 10 xdotool windowfocus --sync "$win" 2>/dev/null; }
window_gone() { ! xdotool getwindowname "$1" >/dev/null 2>&1; }
# Whether the focused name box holds $1: its text is selected and copied, and the
# screenshot helper reads the clipboard. This also shows that the dialog takes keys.
name_box_is() {
  xdotool key --clearmodifiers ctrl+a ctrl+c
  [ "$("$shot" --clipboard 2>/dev/null)" = "$1" ]
}
# Waits for the dialog with name $1 in its name box and gives it the focus.
await_dialog() {
  wait_until 60 window_shown || fail "the dialog window did not appear"
  wait_until 30 window_focused || fail "the dialog took no focus"
  wait_until 30 name_box_is "$1" || fail "the name box did not show '$1'"
}

await_dialog notes.txt
# Keys go to the focused dialog, which has no window manager around it. The name box has
# the focus and its text is selected: replace the proposal.
xdotool type --delay 20 "report.txt"
wait_until 30 name_box_is report.txt || fail "the typed name did not arrive"
# Backwards from the name box come Save, Cancel and the file-type box (Tab itself
# completes names in the name box). Down in the type box picks the second type, which
# gives the name its extension; then Tab to Save. X delivers the keys in order.
xdotool key --delay 100 shift+Tab shift+Tab shift+Tab Down Tab Tab Return

# report.dat exists and the reply is no: asked again, a new dialog window with the same
# title, proposing the name with the second type's extension.
first=$win
wait_until 60 window_gone "$first" || fail "the first dialog did not close"
await_dialog report.dat
"$shot" "$out/save-dialog.png" || fail "no screenshot"
xdotool type --delay 20 "final.dat"
wait_until 30 name_box_is final.dat || fail "the typed name did not arrive"
xdotool key Return

# The process ends by itself once the name is accepted (at most 60 s).
for _ in $(seq 300); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.2; done
kill -0 "$app_pid" 2>/dev/null && fail "the dialog did not close"
status=0
wait "$app_pid" || status=$?
app_pid=""
[ "$status" -eq 0 ] || fail "kyr save-dialog exited with $status"
expected="$work/docs/final.dat"
[ "$(cat "$work/kyr.out")" = "$expected" ] || fail "chose '$(cat "$work/kyr.out")', not '$expected'"
grep -qx "type 2" "$work/kyr.err" || fail "the second file type was not reported"
echo "chose $expected, type 2; screenshot in $out/save-dialog.png"
