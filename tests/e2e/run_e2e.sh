#!/usr/bin/env bash
# Starts the real program on a virtual screen, signs up and logs in by
# keystrokes as a person would, then checks the database and keeps a
# screenshot in the artifacts folder.
set -euo pipefail

program=$1
artifacts=$2
mkdir -p "$artifacts"
work=$(mktemp -d)
export HOME=$work/home XDG_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$work/run
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
data=$work/data
pids=()
cleanup() {
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*" >&2
    import -window root "$artifacts/failure.png" 2>/dev/null || true
    exit 1
}

# A display of our own.
exec 3> "$work/display"
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
pids+=($!)
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=:$(head -n1 "$work/display")
unset QT_QPA_PLATFORM WAYLAND_DISPLAY

# A window manager for close requests, and a tray for the icon.
openbox --sm-disable >"$work/openbox.log" 2>&1 &
pids+=($!)
trayer --edge bottom --align right --widthtype pixel --width 120 --heighttype pixel \
    --height 28 --transparent false --tint 0x404040 >"$work/trayer.log" 2>&1 &
pids+=($!)
sleep 1

"$program" --data-dir "$data" >"$artifacts/program.log" 2>&1 &
app=$!
pids+=($app)

wait_window() { # name, seconds
    local id=""
    for _ in $(seq $(( $2 * 10 ))); do
        id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n1 || true)
        [ -n "$id" ] && { echo "$id"; return 0; }
        kill -0 "$app" 2>/dev/null || return 1
        sleep 0.1
    done
    return 1
}

type_into() { # window, text, then Return
    xdotool windowfocus --sync "$1" 2>/dev/null || xdotool windowfocus "$1"
    sleep 0.2
    xdotool type --delay 40 "$2"
    xdotool key Return
    sleep 0.5
}

login=$(wait_window "Log In" 20) || fail "the login window did not appear"
type_into "$login" "Ada Lovelace"           # name, Enter moves to the password
type_into "$login" "Engine 1843"            # password, Enter signs up
[ "$(sqlite3 "$data/data.mdb" 'SELECT COUNT(*) FROM Users')" = 1 ] || fail "no user was signed up"
import -window root "$artifacts/login.png" || true
xdotool key Return                          # picks the (only, selected) user
sleep 0.5
type_into "$login" "Engine 1843"            # password, Enter logs in

main=$(wait_window "Nookwell 1.00" 20) || fail "the main window did not open"
# The first activation brings the tip of the day.
tip=$(wait_window "Tip of the Day" 10) || fail "no tip of the day after login"
sleep 0.5
import -window root "$artifacts/tip.png" || true
xdotool windowfocus --sync "$tip" 2>/dev/null || true
xdotool key Return
sleep 1
xdotool search --onlyvisible --name "^Tip of the Day\$" >/dev/null 2>&1 && fail "OK did not close the tip"
import -window root "$artifacts/main-window.png" || fail "no screenshot"

stored=$(sqlite3 "$data/data.mdb" "SELECT Password FROM Users WHERE Name = 'Ada Lovelace'")
case "$stored" in
    '$argon2id$'*) ;;
    *) fail "the password is not stored as a hash: $stored" ;;
esac
[[ "$stored" != *"Engine 1843"* ]] || fail "the password is stored in the clear"

# Closing the window hides it in the tray; the program keeps running.
xdotool windowactivate --sync "$main" 2>/dev/null || xdotool windowfocus "$main"
xdotool key alt+F4
sleep 1
xdotool search --onlyvisible --name "^Nookwell 1.00\$" >/dev/null 2>&1 && fail "closing did not hide the window"
kill -0 "$app" 2>/dev/null || fail "closing the window ended the program"
icon=""
for _ in $(seq 30); do
    icon=$(xdotool search --classname '^nookwell$' 2>/dev/null | while read -r w; do
        g=$(xdotool getwindowgeometry "$w" 2>/dev/null | sed -n 's/.*Geometry: //p')
        case "$g" in [1-9]x[1-9]|[1-9][0-9]x[1-9][0-9]) echo "$w" ;; esac
    done | head -n1)
    [ -n "$icon" ] && break
    sleep 0.2
done
[ -n "$icon" ] || fail "no tray icon"
import -window root "$artifacts/tray.png" || true

# A left click on the icon brings the window back.
eval "$(xdotool getwindowgeometry --shell "$icon")"
xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2)) click 1
wait_window "Nookwell 1.00" 10 >/dev/null || fail "the tray icon did not show the window"

# A second start hands over to this one and ends.
timeout 20 "$program" --data-dir "$data" >/dev/null 2>&1 || fail "the second start did not end cleanly"
kill -0 "$app" 2>/dev/null || fail "the second start ended the first"
[ "$(xdotool search --onlyvisible --name '^Nookwell 1.00$' | wc -l)" = 1 ] || fail "two main windows"

# "Exit Nookwell" from the tray menu ends the program.
xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2)) click 3
sleep 1
import -window root "$artifacts/tray-menu.png" || true
xdotool key Up Return
for _ in $(seq 50); do kill -0 "$app" 2>/dev/null || break; sleep 0.2; done
kill -0 "$app" 2>/dev/null && fail "Exit Nookwell did not end the program"
echo "PASS: signed up, logged in, main window $main; screenshot in $artifacts"
