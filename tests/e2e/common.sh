# Sourced by the real-program tests: skips when the machine lacks the
# tools, then gives the test a work folder, a virtual screen with a window
# manager and a tray, the accessibility bus, and the helpers below. The
# caller sets `program` and `artifacts` first.

for tool in Xvfb xdotool xprop xwininfo openbox trayer sqlite3 dbus-launch pdftotext; do
    if ! command -v "$tool" >/dev/null; then
        echo "SKIP: $tool is not installed"
        exit 77
    fi
done
a11y_bus=/usr/libexec/at-spi-bus-launcher
here=$(cd "$(dirname "$0")" && pwd)
if [ ! -x "$a11y_bus" ] || ! /usr/bin/python3 "$here/a11y.py" --check 2>/dev/null; then
    echo "SKIP: the accessibility bus or its Python bindings are not installed"
    exit 77
fi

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

shot() { # name: a screenshot is evidence, not a condition of passing
    import -window root "$artifacts/$1.png" 2>/dev/null || echo "WARNING: no screenshot $1.png" >&2
}

fail() {
    echo "FAIL: $*" >&2
    shot failure
    /usr/bin/python3 "$here/a11y.py" tree >"$artifacts/failure-controls.txt" 2>&1 || true
    exit 1
}

# until SECONDS COMMAND...: polls every 0.1 s until COMMAND succeeds.
until_ok() {
    local tries=$(($1 * 10))
    shift
    for _ in $(seq "$tries"); do
        "$@" >/dev/null 2>&1 && return 0
        sleep 0.1
    done
    return 1
}

# A display of our own.
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
pids+=($!)
until_ok 10 test -s "$work/display" || fail "Xvfb did not start"
export DISPLAY=:$(head -n1 "$work/display")
unset QT_QPA_PLATFORM WAYLAND_DISPLAY

# A session bus with the accessibility bus on it: controls are found there,
# by role and name, as assistive technology finds them.
eval "$(dbus-launch --sh-syntax)"
pids+=("$DBUS_SESSION_BUS_PID")
"$a11y_bus" --launch-immediately >"$work/a11y.log" 2>&1 &
pids+=($!)
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
where() { /usr/bin/python3 "$here/a11y.py" where "$@"; } # role, name[, seconds]: "X Y"
click_on() { # role, name: a left click in its middle
    local at
    at=$(where "$1" "$2" 10) || fail "no $1 \"$2\" on the screen"
    xdotool mousemove $at click 1
}

# A window manager for close requests, and a tray for the icon.
# It is ready once it names itself on the root window; one that gave up
# (another one claimed the display first) is started once more.
wm_ready() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
for try in 1 2; do
    openbox --sm-disable >>"$work/openbox.log" 2>&1 &
    pids+=($!)
    until_ok 10 wm_ready && break
    [[ $try == 2 ]] && fail "no window manager: $(tail -n 3 "$work/openbox.log")"
done
start_tray() {
    trayer --edge bottom --align right --widthtype pixel --width 120 --heighttype pixel \
        --height 28 --transparent false --tint 0x404040 >>"$work/trayer.log" 2>&1 &
    pids+=($!)
}
# The tray sometimes gives up when it starts before the window manager is
# ready; one more try then.
start_tray
if ! until_ok 5 xdotool search --classname '^panel$'; then
    start_tray
    until_ok 10 xdotool search --classname '^panel$' ||
        fail "no tray panel: $(tail -n 3 "$work/trayer.log")"
fi
