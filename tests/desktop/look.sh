#!/usr/bin/env bash
# Check by eye: runs the desktop program on a virtual display with a window manager, loads the
# shipped example through the file boxes, opens the Picture window, runs it, stops the Run with
# the Result window's Stop button, opens a box with a long caption and the About box, and closes
# the window, taking screenshots of each step into the given folder (default: look in the build
# folder). KARVELT names the program, SCREEN the virtual display's size (default 1280x800). Needs xvfb, openbox, xdotool and imagemagick
# (scripts/install-deps).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
program=${KARVELT:-$root/build/src/ui/karvelt}
[ -x "$program" ] || program=$root/build-desktop/src/ui/karvelt
build=$(cd "$(dirname "$program")/../.." && pwd)
out=$(mkdir -p "${1:-$build/look}" && cd "${1:-$build/look}" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$root/examples/baker.net" "$root/examples/example.mdl" "$work/"
# Where the Picture menu item stands on the menu bar.
PICTURE_X=${PICTURE_X:-150}
SCREEN=${SCREEN:-1280x800}

cat >"$work/drive.sh" <<SCRIPT
set -euo pipefail
cd "$work"
openbox >/dev/null 2>&1 &
sleep 1
"$program" & pid=\$!
sleep 2
shot() { import -window root "$out/\$1.png"; }
w=\$(xdotool search --onlyvisible --name '^Karvelt\$' | head -1)
eval \$(xdotool getwindowgeometry --shell \$w)
xdotool windowactivate --sync \$w
shot 01_start
xdotool mousemove --window \$w 20 10 click 1; sleep 0.5
shot 02_files_menu
xdotool mousemove --window \$w 40 35 click 1; sleep 1
shot 03_environment_box
for f in example.env example.lst baker.net example.mdl example.clu example.ana; do
  xdotool type --delay 20 "\$f"; xdotool key Return; sleep 1
done
shot 04_loaded
# The repetitions label: its place in the design, scaled as the window is.
scale=\$(echo "\$WIDTH / 617" | bc -l)
lx=\$(printf '%.0f' "\$(echo "260 * \$scale" | bc -l)")
ly=\$(printf '%.0f' "\$(echo "22 + 516 * \$scale" | bc -l)")
xdotool mousemove --window \$w \$lx \$ly click 1; sleep 1
shot 05_repetitions_box
xdotool key ctrl+a; xdotool type "100000"; xdotool key Return; sleep 0.5
# The Picture menu item (after About) opens the Picture window with the network as loaded, in
# the room the other windows leave, where the Run's new best clusterings are drawn in it.
xdotool mousemove --window \$w $PICTURE_X 10 click 1; sleep 1
pw=\$(xdotool search --onlyvisible --name '^Picture\$' | head -1)
shot 05_picture_loaded
# Where the windows stand (their insides; the frames add to them), against the screen's size.
for n in Karvelt Analysis Result Picture; do
  echo "\$n \$(xdotool search --onlyvisible --name "^\$n\$" getwindowgeometry --shell | tr '\\n' ' ')"
done >"$out/geometry.txt"
xdotool windowactivate --sync \$w
# Run from the keyboard; the Result window's Stop button is enabled while it goes on.
xdotool key ctrl+r
for i in 1 2 3; do sleep 0.7; shot 06_running_\$i; done
r=\$(xdotool search --onlyvisible --name '^Result\$' | head -1)
eval \$(xdotool getwindowgeometry --shell \$r)
# Clicks on the main window during the Run are dropped: the repetitions label is not opened.
xdotool mousemove --window \$w \$lx \$ly click 1
sleep 0.3
xdotool mousemove --window \$r \$((WIDTH / 2)) \$((HEIGHT - 18)) click 1
sleep 1
shot 07_stopped
xdotool windowactivate --sync \$pw; sleep 0.3
import -window \$pw "$out/07_picture_window.png"
# The debug label: its box shows the long caption whole, in the title bar and inside.
xdotool windowactivate --sync \$w
dx=\$(printf '%.0f' "\$(echo "250 * \$scale" | bc -l)")
dy=\$(printf '%.0f' "\$(echo "22 + 478 * \$scale" | bc -l)")
xdotool mousemove --window \$w \$dx \$dy click 1
sleep 0.5
shot 08_long_caption
xdotool key Escape; sleep 0.3
xdotool windowactivate --sync \$w key alt+a; sleep 0.7
shot 09_about
xdotool key Return; sleep 0.3
set +e
for i in \$(seq 1 30); do
  kill -0 \$pid 2>/dev/null || break
  [ \$i -eq 1 ] || sleep 1
  xdotool windowactivate --sync \$w key alt+F4 2>/dev/null
done
wait \$pid; echo "exit status \$?" >"$out/exit_status.txt"
SCRIPT
xvfb-run -a -s "-screen 0 ${SCREEN}x24" bash "$work/drive.sh"
ls "$work" >"$out/files_written.txt"
cat "$out/exit_status.txt"
