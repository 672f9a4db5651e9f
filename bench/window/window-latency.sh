#!/usr/bin/env bash
# The device window's felt speed: starts the window on a virtual display with the pattern lock
# over Notes, draws with XTEST pointer moves and reads the screen back (quillmoor-window-latency),
# for each GTK renderer named, then the window process's resident memory.
#   bench/window/window-latency.sh BINDIR [SAMPLES] [RENDERER...]   (gl, GTK's own default here, and cairo)
set -uo pipefail
bin=$(cd "$1" && pwd) samples=${2:-300}
shift 2 2>/dev/null || shift $#
renderers=("$@")
[ ${#renderers[@]} -eq 0 ] && renderers=(gl cairo)
source=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

if [ "${QUILLMOOR_LATENCY_INSIDE:-}" != 1 ]; then
  "$bin/quillmoor" run --keep "$work/device" "$source/tests/window/notes_pattern_setup.qms" >/dev/null || exit 1
  QUILLMOOR_LATENCY_INSIDE=1 QUILLMOOR_LATENCY_DEVICE="$work/device/notes_pattern_setup" \
    xvfb-run -a -s "-screen 0 1024x900x24" "$0" "$bin" "$samples" "${renderers[@]}"
  exit $?
fi

for renderer in "${renderers[@]}"; do
  rm -rf "$work/device"
  cp -r "$QUILLMOOR_LATENCY_DEVICE" "$work/device"
  GSK_RENDERER=$renderer GDK_BACKEND=x11 NO_AT_BRIDGE=1 "$bin/quillmoor-play" --root "$work/device" --device 375x667 --scale 1 --verbose \
    >"$work/play.out" 2>"$work/play.err" &
  play=$!
  for _ in $(seq 150); do grep -q "^screen at" "$work/play.out" && break; sleep 0.1; done
  read -r ox oy <<<"$(grep "^screen at" "$work/play.out" | head -1 | sed 's/screen at \([0-9.]*\),\([0-9.]*\).*/\1 \2/')"
  window=$(xdotool search --sync --onlyvisible --pid $play | head -1)
  eval "$(xdotool getwindowgeometry --shell "$window")"
  # Notes in the dock, then the pattern's first dot.
  xdotool mousemove $((X + ox + 57)) $((Y + oy + 617)) click 1
  sleep 1
  printf '%-8s ' "$renderer"
  "$bin/quillmoor-window-latency" "$((X + ox + 66)),$((Y + oy + 154))" 45 "$samples"
  echo "$(printf '%-8s ' "$renderer")resident $(awk '/VmRSS/ { print $2, $3 }' /proc/$play/status), peak $(awk '/VmHWM/ { print $2, $3 }' /proc/$play/status)"
  kill -TERM $play
  wait $play
done
