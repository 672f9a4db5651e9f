#!/usr/bin/env bash
# Drives the device window with real X input events on a virtual display, as a person would
# with a mouse and a keyboard, and checks what the device did.
#   window-test.sh BINDIR SOURCEDIR WORKDIR TEST
# Exits 77 (skipped) only when no virtual display can be had.
set -uo pipefail
bin=$1 source=$2 work=$3 test=$4
skip=77

# Device points to window pixels (the screen is shown at one pixel per point).
at() { awk -v x="$1" -v y="$2" -v ox="$ox" -v oy="$oy" 'BEGIN { printf "%.0f %.0f", ox + x, oy + y }'; }
click() { xdotool mousemove --window "$window" $(at "$1" "$2") click 1; sleep 0.5; }
# Finger down at the first point, a move every few points along straight legs, lift at the last.
drag() {
  xdotool mousemove --window "$window" $(at "$1" "$2") mousedown 1
  local x=$1 y=$2
  shift 2
  while [ $# -ge 2 ]; do
    for step in 1 2 3 4 5 6 7 8; do
      xdotool mousemove --window "$window" $(awk -v x="$x" -v y="$y" -v tx="$1" -v ty="$2" -v s=$step -v ox="$ox" -v oy="$oy" \
        'BEGIN { printf "%.0f %.0f", ox + x + (tx - x) * s / 8, oy + y + (ty - y) * s / 8 }')
      sleep 0.02
    done
    x=$1 y=$2
    shift 2
  done
  xdotool mouseup 1
  sleep 0.5
}
# Window pixels relative to the Device button's centre (the header is the toolkit's to lay out).
menu() { xdotool mousemove --window "$window" $(awk -v x="$1" -v y="$2" -v mx="$mx" -v my="$my" 'BEGIN { printf "%.0f %.0f", mx + x, my + y }') click 1; sleep 0.5; }
# The simulator's Matching button under the system prompt, once the window has shown it.
matching() {
  for _ in $(seq 30); do grep -q "^prompt matching at" "$work/play.out" && break; sleep 0.1; done
  xdotool mousemove --window "$window" $(grep "^prompt matching at" "$work/play.out" | head -1 | sed 's/prompt matching at \([0-9]*\),\([0-9]*\)/\1 \2/') click 1
  sleep 0.5
}
typed() { xdotool type --window "$window" --delay 40 "$1"; sleep 0.3; }
key() { xdotool key --window "$window" "$1"; sleep 0.4; }

# ---- the tests: what the person does, then what must have happened ----

# Notes in the dock, then the stored pattern down the left column and along the bottom row.
notes_pattern_steps() {
  click 57 617
  drag 66 154 66 315 66 477 187 477 309 477
}

notes_pattern_check() {
  grep -q "springboard expect lock pattern" "$work/session.qms" || { echo "FAIL: Notes never showed the pattern lock"; return 1; }
  [ "$(grep 'expect lock' "$work/session.qms" | tail -1)" = "springboard expect lock none" ] \
    || { echo "FAIL: Notes is still locked after the drawing"; cat "$work/session.qms"; return 1; }
  grep -q "com.example.notes" "$device/var/mobile/Library/Preferences/com.apple.QuillmoorTime.plist" \
    || { echo "FAIL: the unlock of Notes was not written"; return 1; }
}

# Settings from the dock; the app picker behind the settings password, typed on the keyboard;
# Bank's switch; Home; then Bank from the home screen.
settings_picker_steps() {
  click 318 617
  click 187 221
  typed 1234
  click 255 382
  click 333 207
  key Escape
  click 57 64
}

settings_picker_check() {
  grep -q '<key>com.example.bank</key>' "$device/var/mobile/Library/Preferences/com.apple.quillmoor.plist" \
    || { echo "FAIL: Bank was not switched on in the app picker"; return 1; }
  grep -q 'settings expect screen "enabel App lock"' "$work/session.qms" || { echo "FAIL: the app picker never showed"; cat "$work/session.qms"; return 1; }
  [ "$(grep 'expect lock' "$work/session.qms" | tail -1)" = "springboard expect lock pattern" ] \
    || { echo "FAIL: Bank opened without its lock"; cat "$work/session.qms"; return 1; }
}

# The keyboard after the header's menu: a Touch ID choice in the Biometry submenu, then the
# settings password typed; in the app picker a search for "not" run with Return, so that the
# first row's switch is Notes' (without the search it would be Bank's).
keys_after_menu_steps() {
  click 318 617
  click 187 221
  menu 0 0
  menu -56 110
  menu 172 146
  typed 1234
  click 255 382
  click 192 85
  typed not
  key Return
  click 333 205
}

keys_after_menu_check() {
  grep -q "^settings key return" "$work/session.qms" || { echo "FAIL: Return never reached the Settings app"; cat "$work/session.qms"; return 1; }
  grep -q 'settings expect screen "enabel App lock"' "$work/session.qms" \
    || { echo "FAIL: the settings password typed after the menu did not open the app picker"; cat "$work/session.qms"; return 1; }
  local store="$device/var/mobile/Library/Preferences/com.apple.quillmoor.plist"
  grep -q '<key>com.example.notes</key>' "$store" && ! grep -q '<key>com.example.bank</key>' "$store" \
    || { echo "FAIL: the search did not leave Notes as the only row"; return 1; }
}

# Touch ID chosen in the Device menu; Notes behind the biometric lock; its icon tapped brings up
# the system prompt, whose Matching opens Notes.
biometric_prompt_steps() {
  menu 0 0
  menu -56 110
  menu 172 146
  click 57 617
  click 187 333
  matching
}

biometric_prompt_check() {
  grep -q "^prompt matching at" "$work/play.out" || { echo "FAIL: the system prompt never showed"; return 1; }
  [ "$(grep 'expect lock' "$work/session.qms" | tail -1)" = "springboard expect lock none" ] \
    || { echo "FAIL: Notes is still locked after Matching"; cat "$work/session.qms"; return 1; }
  grep -q "com.example.notes" "$device/var/mobile/Library/Preferences/com.apple.QuillmoorTime.plist" \
    || { echo "FAIL: the unlock of Notes was not written"; return 1; }
}

# The settings password pasted from the clipboard with Ctrl+V opens the settings; Ctrl+S saves the
# screen as a picture at the device's pixel size.
paste_and_save_steps() {
  printf '1234\nignored' | xclip -selection clipboard
  click 318 617
  click 187 221
  key ctrl+v
  click 255 382
  key ctrl+s
}

paste_and_save_check() {
  grep -q 'settings key text 1234' "$work/session.qms" || { echo "FAIL: the clipboard's first line was not typed"; cat "$work/session.qms"; return 1; }
  grep -q 'settings expect screen "enabel App lock"' "$work/session.qms" \
    || { echo "FAIL: the pasted password did not open the app picker"; cat "$work/session.qms"; return 1; }
  local saved
  saved=$(sed -n 's/^screen saved to //p' "$work/play.out")
  [ -f "$saved" ] || { echo "FAIL: no saved screen reported"; cat "$work/play.out"; return 1; }
  [ "$(identify -format '%wx%h' "$saved")" = 750x1334 ] || { echo "FAIL: the saved screen is $(identify -format '%wx%h' "$saved")"; return 1; }
}

# The phone's screen in the window as a picture; "mean stddev" of a part (x y w h, in points).
shot() { import -window "$window" "$1" 2>/dev/null; }
spread() { convert "$1" -crop "$4x$5+$(awk -v a="$ox" -v b="$2" 'BEGIN { printf "%.0f", a + b }')+$(awk -v a="$oy" -v b="$3" 'BEGIN { printf "%.0f", a + b }')" \
  -colorspace gray -format '%[fx:standard_deviation]' info:; }
host_pid() { pgrep -P "$play" -f "quillmoor-$1" | head -1; }
# Waits up to $2 seconds for the host to run as a process other than $3.
new_host() {
  local deadline=$((SECONDS + $2)) pid
  while [ $SECONDS -le "$deadline" ]; do
    pid=$(host_pid "$1")
    [ -n "$pid" ] && [ "$pid" != "$3" ] && ! grep -q '^T' <<<"$(ps -o stat= -p "$pid")" && { echo "$pid"; return 0; }
    sleep 0.1
  done
  return 1
}

# Settings from the dock, then "App lock Settings": its rows must be on screen within a second
# of the finger's lift, with no further touch.
options_rows_steps() {
  click 318 617
  xdotool mousemove --window "$window" $(at 187 136) click 1
  local start=$(date +%s.%N) n=0
  while :; do
    shot "$work/options-$n.png"
    [ "$(spread "$work/options-$n.png" 0 140 375 300)" != 0 ] && break
    if awk -v s="$start" -v n="$(date +%s.%N)" 'BEGIN { exit !(n - s > 1) }'; then
      echo "FAIL: the lock options rows were not drawn within 1 s of the tap"
      return 1
    fi
    n=$((n + 1))
  done
  cp "$work/options-$n.png" "$work/options.png"
}

options_rows_check() {
  grep -q 'settings expect screen "Chose Lock Style"' "$work/session.qms" || { echo "FAIL: the lock options never showed"; cat "$work/session.qms"; return 1; }
}

# Each host killed with SIGKILL: the window says so over the phone, starts it again, and the
# phone goes on (Notes asks for its pattern; Settings opens again); the other host runs on.
host_kill_steps() {
  click 318 617
  local springboard settings
  springboard=$(host_pid springboard) settings=$(host_pid settings)
  # The frames cross in anonymous memory the host inherited, with no name anywhere.
  for pid in "$springboard" "$settings"; do
    readlink "/proc/$pid/fd/3" | grep -q '^/memfd:' || { echo "FAIL: host $pid draws into $(readlink "/proc/$pid/fd/3")"; return 1; }
  done
  ! ls -l "/proc/$play/fd" "/proc/$springboard/fd" | grep -q /dev/shm || { echo "FAIL: a frame file in /dev/shm"; return 1; }
  kill -9 "$springboard"
  sleep 0.3
  [ "$(host_pid settings)" = "$settings" ] || { echo "FAIL: the Settings host did not run on"; return 1; }
  springboard=$(new_host springboard 5 "$springboard") || { echo "FAIL: the home screen was not started again"; return 1; }
  grep -q "springboard host died: killed by signal 9.*quillmoor-springboard.log" "$work/play.err" || { echo "FAIL: the end of the home screen was not said"; cat "$work/play.err"; return 1; }
  [ "$(host_pid settings)" = "$settings" ] || { echo "FAIL: the Settings host did not run on"; return 1; }
  key Escape
  click 57 617
  key Escape
  click 318 617
  kill -9 "$settings"
  sleep 0.5
  shot "$work/settings-killed.png"
  settings=$(new_host settings 5 "$settings") || { echo "FAIL: the Settings app was not started again"; return 1; }
  [ "$(host_pid springboard)" = "$springboard" ] || { echo "FAIL: the home screen did not run on"; return 1; }
  key Escape
  click 318 617
}

host_kill_check() {
  grep -q "springboard expect lock pattern" "$work/session.qms" || { echo "FAIL: Notes did not ask for its pattern after the home screen came back"; cat "$work/session.qms"; return 1; }
  [ "$(grep -c '^restart ' "$work/session.qms")" = 2 ] || { echo "FAIL: the restarts are not in the recording"; cat "$work/session.qms"; return 1; }
  [ "$(grep 'expect screen' "$work/session.qms" | tail -1)" = 'settings expect screen Quillmoor' ] || { echo "FAIL: Settings did not open again"; cat "$work/session.qms"; return 1; }
}

# A host stopped with SIGSTOP: the window never waits for it (Home and the other host answer at
# once), and after 2 s without an answer it is ended and started again.
host_stop_steps() {
  click 318 617
  local springboard settings
  springboard=$(host_pid springboard) settings=$(host_pid settings)
  kill -STOP "$settings"
  key Escape
  click 57 617
  grep -q "springboard expect lock pattern" "$work/session.qms" || { echo "FAIL: the home screen did not answer while Settings was stopped"; return 1; }
  settings=$(new_host settings 6 "$settings") || { echo "FAIL: the stopped Settings app was not started again"; return 1; }
  kill -STOP "$springboard"
  sleep 2.5
  shot "$work/springboard-stopped.png"
  springboard=$(new_host springboard 6 "$springboard") || { echo "FAIL: the stopped home screen was not started again"; return 1; }
  [ "$(host_pid settings)" = "$settings" ] || { echo "FAIL: the Settings host did not run on"; return 1; }
  click 57 617
}

host_stop_check() {
  grep -q "settings host stopped answering for 2 s" "$work/play.err" || { echo "FAIL: the stopped Settings app was not noticed"; cat "$work/play.err"; return 1; }
  grep -q "springboard host stopped answering for 2 s" "$work/play.err" || { echo "FAIL: the stopped home screen was not noticed"; cat "$work/play.err"; return 1; }
  [ "$(grep 'expect lock' "$work/session.qms" | tail -1)" = "springboard expect lock pattern" ] || { echo "FAIL: Notes did not ask for its pattern after the restart"; cat "$work/session.qms"; return 1; }
}

# ---- running one test ----

# --fresh on a folder of the user's, and on a link to a device: refused, naming the folder,
# every file kept; on a device root it makes a new device.
fresh_test() {
  rm -rf "$work" && mkdir -p "$work/mine" && echo "keep me" >"$work/mine/letter.txt"
  "$bin/quillmoor" run --keep "$work/device" "$source/tests/window/notes_pattern_setup.qms" >/dev/null || { echo "FAIL: no device"; return 1; }
  ln -s "$work/device/notes_pattern_setup" "$work/link"
  for root in "$work/mine" "$work/link"; do
    xvfb-run -a -s "-screen 0 1024x900x24" env GDK_BACKEND=x11 NO_AT_BRIDGE=1 timeout 20 "$bin/quillmoor-play" --fresh --root "$root" 2>"$work/fresh.err"
    [ $? = 1 ] && grep -q "refused.*$root" "$work/fresh.err" || { echo "FAIL: --fresh on $root was not refused by name"; cat "$work/fresh.err"; return 1; }
  done
  [ "$(cat "$work/mine/letter.txt")" = "keep me" ] || { echo "FAIL: --fresh touched a folder of the user's"; return 1; }
  [ -f "$work/device/notes_pattern_setup/var/mobile/Library/Preferences/com.apple.quillmoor.plist" ] || { echo "FAIL: --fresh through a link removed the device"; return 1; }
  echo "PASS $test"
}

case "$test" in
  fresh_foreign) for tool in xvfb-run; do command -v "$tool" >/dev/null || exit $skip; done; fresh_test; exit $? ;;
  notes_pattern) setup=notes_pattern_setup ;;
  settings_picker | keys_after_menu | paste_and_save) setup=settings_picker_setup ;;
  biometric_prompt) setup=notes_biometric_setup ;;
  options_rows | host_kill | host_stop) setup=options_rows_setup ;;
  *) echo "unknown window test $test"; exit 2 ;;
esac
device="$work/device/$setup"

if [ "${QUILLMOOR_WINDOW_INSIDE:-}" = 1 ]; then
  export GSK_RENDERER=cairo GDK_BACKEND=x11 NO_AT_BRIDGE=1 HOME="$work/home"
  mkdir -p "$HOME"
  "$bin/quillmoor-play" --root "$device" --device 375x667 --scale 1 --record "$work/session.qms" --verbose \
    >"$work/play.out" 2>"$work/play.err" &
  play=$!
  for _ in $(seq 150); do grep -q "^screen at" "$work/play.out" && break; sleep 0.1; done
  place=$(grep "^screen at" "$work/play.out" | head -1)
  if [ -z "$place" ]; then
    echo "FAIL: the window never showed the screen"
    cat "$work/play.err"
    kill $play
    exit 1
  fi
  read -r ox oy <<<"$(echo "$place" | sed 's/screen at \([0-9.]*\),\([0-9.]*\).*/\1 \2/')"
  read -r mx my <<<"$(grep "^device menu at" "$work/play.out" | head -1 | sed 's/device menu at \([0-9.]*\),\([0-9.]*\).*/\1 \2/')"
  window=$(xdotool search --sync --onlyvisible --pid $play | head -1)
  sleep 0.3
  command -v import >/dev/null && import -window "$window" "$work/start.png" 2>/dev/null
  "${test}_steps"
  status=$?
  command -v import >/dev/null && import -window "$window" "$work/window.png" 2>/dev/null
  kill -TERM $play
  wait $play
  exit $status
fi

for tool in Xvfb xvfb-run xdotool xclip identify; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit $skip; }
done
[ -x "$bin/quillmoor-play" ] || { echo "FAIL: $bin/quillmoor-play is not built"; exit 1; }
rm -rf "$work"
mkdir -p "$work"
"$bin/quillmoor" run --keep "$work/device" "$source/tests/window/$setup.qms" >/dev/null || { echo "FAIL: the device could not be set up"; exit 1; }
QUILLMOOR_WINDOW_INSIDE=1 xvfb-run -a -s "-screen 0 1024x900x24" "$0" "$@" || exit 1
"${test}_check" || exit 1
# The recording plays back to the same result on a fresh device: it carries the settings store
# and the Settings app's own password.
[ "$(stat -c %a "$work/session.qms")" = 600 ] || { echo "FAIL: the recording is not 0600"; exit 1; }
"$bin/quillmoor" run "$work/session.qms" || { echo "FAIL: the recorded session does not replay"; cat "$work/session.qms"; exit 1; }
echo "PASS $test"
