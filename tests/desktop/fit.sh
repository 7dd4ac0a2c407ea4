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
# A loaded machine (the whole suite at once) can take seconds to start the window manager.
wm=
for _ in $(seq 300); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && wm=1 && break
  sleep 0.1
done
[ -n "$wm" ] || { echo "openbox did not start" >&2; exit 1; }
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
# inside from xwininfo grown by the frame the window manager gives it; nothing while the window
# has no frame with a title bar (a window manager that framed nothing would let every window
# pass).
outer() {
  local x y w h extents l r t b
  read -r x y w h < <(xwininfo -id "$1" | awk '/Absolute upper-left X/ {x = $NF}
    /Absolute upper-left Y/ {y = $NF} /^  Width/ {w = $NF} /^  Height/ {h = $NF}
    END {print x, y, w, h}')
  extents=$(xprop -id "$1" _NET_FRAME_EXTENTS)
  case $extents in *=*) ;; *) return 0 ;; esac
  read -r l r t b <<<"$(echo "${extents#*=}" | tr -d ,)"
  [ "$t" -gt 0 ] || return 0
  echo $((x - l)) $((y - t)) $((x + w + r)) $((y + h + b))
}

width=${screen%x*}
height=${screen#*x}
failed=0
# The windows' rectangles once they have stopped moving (the program places its windows again
# once they are framed).
rects=()
settle() {
  local ids=() before= now id n
  for n in "$@"; do
    id=$(window "$n") || exit 1
    ids+=("$id")
  done
  for _ in $(seq 150); do
    rects=()
    for id in "${ids[@]}"; do rects+=("$(outer "$id")"); done
    now=$(printf '%s;' "${rects[@]}")
    [ "$now" = "$before" ] && [[ $now != *";;"* && $now != ";"* ]] && return
    before=$now
    sleep 0.3
  done
}
check() {
  local names=("$@") i j
  settle "${names[@]}"
  for i in "${!names[@]}"; do
    if [ -z "${rects[$i]}" ]; then
      echo "FAIL: ${names[$i]} has no frame with a title bar"
      failed=1
      continue
    fi
    read -r l t r b <<<"${rects[$i]}"
    echo "  ${names[$i]}: frame $l,$t $((r - l))x$((b - t))"
    if [ "$l" -lt 0 ] || [ "$t" -lt 0 ] || [ "$r" -gt "$width" ] || [ "$b" -gt "$height" ]; then
      echo "FAIL: ${names[$i]} is not inside the ${screen} screen"
      failed=1
    fi
    for ((j = i + 1; j < ${#names[@]}; j++)); do
      [ -n "${rects[$j]}" ] || continue
      read -r l2 t2 r2 b2 <<<"${rects[$j]}"
      if [ "$l" -lt "$r2" ] && [ "$l2" -lt "$r" ] && [ "$t" -lt "$b2" ] && [ "$t2" -lt "$b" ]; then
        echo "FAIL: ${names[$i]} and ${names[$j]} overlap"
        failed=1
      fi
    done
  done
}

main=$(window Karvelt) || exit 1
echo "${screen}, at the start:"
check Karvelt Analysis Result
xdotool windowactivate --sync "$main" key alt+p
echo "${screen}, with the Picture window:"
check Karvelt Analysis Result Picture
exit $failed
