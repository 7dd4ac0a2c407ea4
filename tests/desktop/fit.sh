#!/usr/bin/env bash
# The windows on a real X server with a window manager: starts the desktop program on a virtual
# screen of the given size under openbox, opens the Picture window, and checks with xwininfo and
# the frames openbox reports that every window lies inside the screen, frame included, and that
# no window covers another. Prints the windows' frame rectangles.
# Usage: fit.sh PROGRAM WIDTHxHEIGHT. Needs xvfb, openbox, xdotool and x11-utils.
set -euo pipefail
for tool in Xvfb openbox xdotool xwininfo xprop; do
  command -v "$tool" >/dev/null || { echo "$tool is missing: run scripts/install-deps" >&2; exit 1; }
done
program=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
screen=$2
work=$(mktemp -d)
pids=()
trap 'kill "${pids[@]}" 2>/dev/null; wait; rm -rf "$work"' EXIT

# The server picks a free display itself, so that several of these can run at once.
Xvfb -displayfd 3 -screen 0 "${screen}x24" -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { echo "Xvfb did not start" >&2; cat "$work/xvfb.log" >&2; exit 1; }
export DISPLAY=:$(cat "$work/display")
export QT_QPA_PLATFORM=xcb

cd "$work"
openbox >/dev/null 2>&1 &
pids=($! "${pids[@]}")
for _ in $(seq 100); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  sleep 0.1
done
"$program" >"$work/program.log" 2>&1 &
pids=($! "${pids[@]}")

# The window of the given title, once mapped.
window() {
  local id=
  for _ in $(seq 100); do
    id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -1) && [ -n "$id" ] && break
    sleep 0.1
  done
  [ -n "$id" ] || { echo "no window \"$1\"" >&2; cat "$work/program.log" >&2; exit 1; }
  echo "$id"
}

# The outer rectangle "left top right bottom" (right and bottom exclusive) of a window: its
# inside from xwininfo grown by the frame the window manager gives it.
outer() {
  local x y w h extents l r t b
  read -r x y w h < <(xwininfo -id "$1" | awk '/Absolute upper-left X/ {x = $NF}
    /Absolute upper-left Y/ {y = $NF} /^  Width/ {w = $NF} /^  Height/ {h = $NF}
    END {print x, y, w, h}')
  extents=$(xprop -id "$1" _NET_FRAME_EXTENTS)
  case $extents in *=*) ;; *) echo "no frame around window $1" >&2; exit 1 ;; esac
  read -r l r t b <<<"$(echo "${extents#*=}" | tr -d ,)"
  # A window manager that frames nothing would let every window pass unframed.
  [ "$t" -gt 0 ] || { echo "window $1 has no title bar" >&2; exit 1; }
  echo $((x - l)) $((y - t)) $((x + w + r)) $((y + h + b))
}

width=${screen%x*}
height=${screen#*x}
failed=0
check() {
  local names=("$@") rects=() i j
  for n in "${names[@]}"; do rects+=("$(outer "$(window "$n")")"); done
  for i in "${!names[@]}"; do
    read -r l t r b <<<"${rects[$i]}"
    echo "  ${names[$i]}: frame $l,$t $((r - l))x$((b - t))"
    if [ "$l" -lt 0 ] || [ "$t" -lt 0 ] || [ "$r" -gt "$width" ] || [ "$b" -gt "$height" ]; then
      echo "FAIL: ${names[$i]} is not inside the ${screen} screen"
      failed=1
    fi
    for ((j = i + 1; j < ${#names[@]}; j++)); do
      read -r l2 t2 r2 b2 <<<"${rects[$j]}"
      if [ "$l" -lt "$r2" ] && [ "$l2" -lt "$r" ] && [ "$t" -lt "$b2" ] && [ "$t2" -lt "$b" ]; then
        echo "FAIL: ${names[$i]} and ${names[$j]} overlap"
        failed=1
      fi
    done
  done
}

main=$(window Karvelt)
window Analysis >/dev/null
window Result >/dev/null
# The program places its windows again once they are framed.
sleep 1
echo "${screen}, at the start:"
check Karvelt Analysis Result
xdotool windowactivate --sync "$main" key alt+p
window Picture >/dev/null
sleep 1
echo "${screen}, with the Picture window:"
check Karvelt Analysis Result Picture
exit $failed
