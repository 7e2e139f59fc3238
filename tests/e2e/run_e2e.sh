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

if [ -n "${NOOKWELL_E2E_BEFORE:-}" ]; then eval "$NOOKWELL_E2E_BEFORE"; fi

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
sleep 1
import -window root "$artifacts/main-window.png" || fail "no screenshot"

stored=$(sqlite3 "$data/data.mdb" "SELECT Password FROM Users WHERE Name = 'Ada Lovelace'")
case "$stored" in
    '$argon2id$'*) ;;
    *) fail "the password is not stored as a hash: $stored" ;;
esac
[[ "$stored" != *"Engine 1843"* ]] || fail "the password is stored in the clear"

if [ -n "${NOOKWELL_E2E_AFTER:-}" ]; then eval "$NOOKWELL_E2E_AFTER"; fi
echo "PASS: signed up, logged in, main window $main; screenshot in $artifacts"
