#!/usr/bin/env bash
# The gauge on a headless sway, started by sway's configuration as a session
# starts it, with XWayland on offer and UPower mocked at 60 % on battery. It
# must choose to be a layer surface: at its place atop the output on every
# workspace, dodging, leaving the keyboard with the terminal, painting its own
# alpha, opening its menu and About as ordinary windows, and going on on the
# output left when its own is unplugged. Screenshots (grim) tell where it is
# and how see-through.
# Skips (status 77) where sway, its tools or a build with layer surfaces
# (LayerShellQt) are missing.
# Usage: sway-test.sh <the built dimmerling> <the bus configuration for the UPower mock>
set -euo pipefail
program=$1
bus_config=$2
here=$(dirname "$0")

skip() { echo "SKIP: $*"; exit 77; }
for tool in sway swaymsg grim foot wtype dbus-daemon; do
    command -v "$tool" > /dev/null || skip "$tool is not installed"
done
/usr/bin/python3 -c 'import dbusmock' 2> /dev/null || skip "python3-dbusmock is not installed"
[[ $(ldd "$program") == *libLayerShellQt* ]] || skip "this build makes no layer surfaces (LayerShellQt was not found)"

source "$here/checks.sh"

# The system bus and the UPower mock: one battery at 60 %, the AC adapter out.
dbus-daemon --nofork --config-file "$bus_config" --print-address=3 3> "$work/bus" &
pids+=($!)
wait_for test -s "$work/bus" || { echo "FAIL: no system bus"; exit 1; }
bus=$(head -1 "$work/bus")
DBUS_SYSTEM_BUS_ADDRESS=$bus /usr/bin/python3 -m dbusmock --system --template upower > "$work/mock.log" 2>&1 &
pids+=($!)
DBUS_SYSTEM_BUS_ADDRESS=$bus /usr/bin/python3 - << 'EOF'
import time, dbus
bus = dbus.bus.BusConnection(__import__("os").environ["DBUS_SYSTEM_BUS_ADDRESS"])
for _ in range(100):
    if bus.name_has_owner("org.freedesktop.UPower"):
        break
    time.sleep(0.1)
manager = bus.get_object("org.freedesktop.UPower", "/org/freedesktop/UPower")
dbus.Interface(manager, "org.freedesktop.DBus.Mock").SetupDisplayDevice(
    1, 2, 60.0, 60.0, 100.0, 10.0, 3600, 0, True, "", 1)
dbus.Interface(manager, dbus.PROPERTIES_IFACE).Set("org.freedesktop.UPower", "OnBattery", True)
EOF

# The program in a folder of its own; clicks, not the pointer passing, dodge.
mkdir -m 700 "$work/runtime" && mkdir "$work/app"
cp "$program" "$work/app/dimmerling"
printf '[PowerMenu]\nMoveMouseOver=0\nEnableTray=0\nWarnBelow20=0\n' > "$work/app/settings.ini"
# A terminal that shows nothing but what is typed into it, and gets the keyboard.
cat > "$work/config" << EOF
output HEADLESS-1 resolution 1280x800 position 0 0
default_border none
exec foot --app-id typing sh -c 'printf "\\033[?25l"; read -r line; printf "%s\\n" "\$line" > $work/typed; printf "\\033[2J"; exec sleep 600'
exec sh -c 'echo "\$DISPLAY" > $work/display; exec $work/app/dimmerling 2> $work/gauge.log'
EOF
env -i PATH="$PATH" HOME="$work" LANG=C.UTF-8 XDG_RUNTIME_DIR="$work/runtime" WLR_BACKENDS=headless WLR_RENDERER=pixman \
    WLR_LIBINPUT_NO_DEVICES=1 DBUS_SYSTEM_BUS_ADDRESS="$bus" DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent \
    sway --config "$work/config" > "$work/sway.log" 2>&1 &
pids+=($!)
sway_ipc() { SWAYSOCK=$(echo "$work"/runtime/sway-ipc.*.sock) swaymsg "$@"; }
check "sway is up" wait_for sway_ipc -t get_version -q

# The box the gauge covers in the top rows (40, or as many as given) of a screenshot, as
# "left,top widthxheight", and the alpha of its white part over what lies beneath.
screenshot() {
    WAYLAND_DISPLAY=wayland-1 XDG_RUNTIME_DIR="$work/runtime" grim -t ppm "$work/shot.ppm"
    /usr/bin/python3 - "$work/shot.ppm" "${1:-40}" << 'EOF'
import sys
data = open(sys.argv[1], "rb").read()
rows = int(sys.argv[2])
magic, width, height, depth, pixels = data.split(maxsplit=4)
width, height = int(width), int(height)
def at(x, y):
    i = (y * width + x) * 3
    return pixels[i:i + 3]
beneath = at(width - 1, rows - 1)
box = [(x, y) for y in range(rows) for x in range(width)
       if max(abs(a - b) for a, b in zip(at(x, y), beneath)) > 6]
if not box:
    print("nothing")
    sys.exit()
xs, ys = [x for x, _ in box], [y for _, y in box]
left, top = min(xs), min(ys)
# The white part: right of the 60 % bar, left of the frame, above the text's line.
white = at(left + 240, top + 4)
alpha = round((white[0] - beneath[0]) / (255 - beneath[0]) * 255)
print(f"{left},{top} {max(xs) - left + 1}x{max(ys) - top + 1} alpha {alpha}")
EOF
}
shot=""
# A left click at x, y from the session's one pointer (the headless sway has none of its own).
mkfifo "$work/pointer"
WAYLAND_DISPLAY=wayland-1 XDG_RUNTIME_DIR="$work/runtime" /usr/bin/python3 "$here/virtual-pointer.py" 1280 800 \
    < "$work/pointer" &
pids+=($!)
exec 4> "$work/pointer"
click() { echo "$*" >&4; }
placed_at() { shot=$(screenshot); [[ $shot == "$1 257x17 "* ]]; }
# Where the gauge first stands is its right place; where that lies is tst_meter's to check.
right=""
first_placed() { shot=$(screenshot); [[ $shot =~ ^([0-9]+,2)\ 257x17\  ]] && right=${BASH_REMATCH[1]}; }
# Something open below the gauge at the right place.
menu_open() {
    shot=$(screenshot 300)
    local size=${shot#* }
    size=${size%% *}
    [ "${size#*x}" -ge 50 ]
}
# Once the first reading is shown.
alpha_near() { shot=$(screenshot); local alpha=${shot##* }; [ "$alpha" -ge $(($1 - 4)) ] && [ "$alpha" -le $(($1 + 4)) ]; }
focused_app() {
    sway_ipc -t get_tree | /usr/bin/python3 -c '
import json, sys
def walk(node):
    if node.get("focused"):
        print(node.get("app_id") or node.get("name"))
    for child in node.get("nodes", []) + node.get("floating_nodes", []):
        walk(child)
walk(json.load(sys.stdin))'
}

check "at its right place, 2 px down, 257 x 17" wait_for first_placed
echo "   seen: $shot"
check "its own alpha: 130 of 255 at 60 %" wait_for alpha_near 130
check "a layer surface, not an XWayland window" test -z "$(sway_ipc -t get_tree | grep -i dimmerling)"
check "the terminal has the keyboard" wait_for test "$(focused_app)" = typing
# Another terminal on the second workspace (its background shows the gauge's dark frame).
sway_ipc -q workspace 2
sway_ipc -q exec "foot --app-id second sh -c 'printf \"\\033[?25l\"; exec sleep 600'"
check "on the second workspace too" wait_for placed_at "$right"
echo "   seen: $shot"
sway_ipc -q workspace 1
check "the terminal has the keyboard again" wait_for test "$(focused_app)" = typing
click 1100 10
check "a click dodges it to the left place" wait_for placed_at 17,2
echo "   seen: $shot"
check "the terminal keeps the keyboard after the click" test "$(focused_app)" = typing
# A new keyboard's first keys go before the terminal takes it: a throwaway key first.
WAYLAND_DISPLAY=wayland-1 XDG_RUNTIME_DIR="$work/runtime" wtype x -s 500 "typed after the click" -k Return
check "what is typed reaches the terminal" wait_for grep -q "typed after the click$" "$work/typed"
click 100 10
check "a second click dodges it back" wait_for placed_at "$right"
echo "   seen: $shot"

# The menu, a popup at the pointer; its About opens an ordinary window.
click 1100 10 right
check "the right button opens the menu" wait_for menu_open
echo "   seen: $shot"
click 1140 20
about_shown() { [[ $(sway_ipc -t get_tree) == *'"name": "About Dimmerling"'* ]]; }
check "its About opens a window" wait_for about_shown
sway_ipc -q '[title="^About Dimmerling$"] kill' || true
check "the menu closed" wait_for placed_at "$right"

# XWayland asked for by hand: still the same session's gauge.
env -i PATH="$PATH" HOME="$work" XDG_RUNTIME_DIR="$work/runtime" WAYLAND_DISPLAY=wayland-1 \
    DISPLAY="$(cat "$work/display")" QT_QPA_PLATFORM=xcb "$work/app/dimmerling" 2> "$work/second.log" || true
check "no second gauge through XWayland" grep -q "already running" "$work/second.log"

# Its output unplugged, the gauge goes on on the one left, at the right place of that one's width: as far
# from its right edge as before, 256 px further left.
sway_ipc -q create_output
sway_ipc -q output HEADLESS-2 resolution 1024x768
sway_ipc -q output HEADLESS-1 unplug
check "its output unplugged: on the other one, at its right place" wait_for placed_at "$((${right%,*} - 256)),2"
echo "   seen: $shot"

[ "$failures" -eq 0 ] && echo "all sway checks passed" || echo "$failures sway checks failed"
exit $((failures > 0))
