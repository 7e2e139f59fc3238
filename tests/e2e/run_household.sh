#!/usr/bin/env bash
# Two computers of one household on one server: two programs, each with a
# settings and data folder of its own, started with --server. A user signed
# up on one logs in on the other; a public entry written on one is read on
# the other; a page saved on both asks the second; a reminder due now rings
# on both and is moved on once. Driven by keystrokes and clicks as people
# would; the server is checked with psql. Exit code 77: the machine cannot
# run this test.
set -euo pipefail

program=$1
artifacts=$2
mkdir -p "$artifacts"

if [ -z "${NOOKWELL_TEST_SERVER:-}" ] || ! command -v psql >/dev/null; then
    echo "SKIP: no test server"
    exit 77
fi
source "$(dirname "$0")/common.sh"

# A database of this test's own on the test server.
admin=$(cat "$NOOKWELL_TEST_SERVER")
db=nwhousehold_$$
psql -X -q "$admin" -c "DROP DATABASE IF EXISTS $db" \
    -c "CREATE DATABASE $db TEMPLATE template0 ENCODING 'UTF8' LC_COLLATE 'C' LC_CTYPE 'C.UTF-8'" ||
    fail "the test database could not be made"
server="$admin dbname=$db"
# The test's database goes with it, however it ends.
trap 'cleanup; psql -X -q "$admin" -c "DROP DATABASE IF EXISTS $db" >/dev/null 2>&1 || true' EXIT
sql() { psql -X -tA "$server" -c "$1"; }
sql_is() { [ "$(sql "$1" 2>/dev/null)" = "$2" ]; } # query, expected answer

# computer NAME: starts the program as that computer; prints its pid.
computer() {
    local home=$work/$1
    mkdir -p "$home/config" "$home/data" "$home/run"
    chmod 700 "$home/run"
    HOME=$home XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data XDG_RUNTIME_DIR=$home/run \
        "$program" --server "$server" >"$artifacts/household-$1.log" 2>&1 &
    echo $!
}

window_of() { # pid, title: its visible window of that title
    xdotool search --all --onlyvisible --pid "$1" --name "^$2\$" 2>/dev/null | head -n1 | grep .
}
wait_for() { # pid, title, seconds: prints the window id
    local id
    for _ in $(seq $(($3 * 10))); do
        id=$(window_of "$1" "$2" || true)
        [ -n "$id" ] && { echo "$id"; return 0; }
        kill -0 "$1" 2>/dev/null || return 1
        sleep 0.1
    done
    return 1
}
gone_from() { ! window_of "$1" "$2" >/dev/null; }
focus() { # window: to the front, with the keyboard
    xdotool windowactivate --sync "$1" 2>/dev/null || xdotool windowfocus "$1" 2>/dev/null || true
    for _ in $(seq 20); do
        [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ] && break
        sleep 0.1
    done
}
type_line() { # window, text: typed, then Enter
    focus "$1"
    xdotool type --delay 30 "$2"
    xdotool key Return
}
# Everything found on the accessibility bus is looked for in one program.
use() { export NOOKWELL_A11Y_PID=$1; }

log_in() { # pid, password: from the login window to the main window
    local login tip main
    login=$(wait_for "$1" "Log In" 20) || fail "no login window on $1"
    focus "$login"
    xdotool key Return                     # the (only, selected) user
    type_line "$login" "$2"
    main=$(wait_for "$1" "Nookwell 1.00" 20) || fail "$1 did not log in"
    tip=$(wait_for "$1" "Tip of the Day" 10) || fail "no tip of the day on $1"
    focus "$tip"
    xdotool key Return
    for _ in $(seq 50); do gone_from "$1" "Tip of the Day" && break; sleep 0.1; done
    echo "$main"
}

# The kitchen: its user signs up there.
kitchen=$(computer kitchen)
pids+=("$kitchen")
login=$(wait_for "$kitchen" "Log In" 20) || fail "the kitchen's login did not appear"
type_line "$login" "Ada Lovelace"
type_line "$login" "Engine 1843"
until_ok 20 sql_is 'SELECT COUNT(*) FROM "Users"' 1 || fail "nobody was signed up on the server"
sleep 0.3
kitchen_main=$(log_in "$kitchen" "Engine 1843")

# The study logs in as the same user.
study=$(computer study)
pids+=("$study")
study_main=$(log_in "$study" "Engine 1843")
use "$study"
where "label" "Logged in as Ada Lovelace" 10 >/dev/null || fail "the study is not logged in as Ada"
shot household-two-computers

# A public entry written in the kitchen is read in the study.
focus "$kitchen_main"
use "$kitchen"
click_on "check box" "Diaries"
click_on "push button" "Public Diary"
at=$(where "tree" "Public Diary" 10) || fail "the kitchen's public diary did not open"
read -r lx ly <<<"$at"
xdotool mousemove "$lx" "$ly" click 3
sleep 0.5
xdotool key a                              # "&Add": the placeholder is selected
sleep 0.3
xdotool type --delay 20 "Soup in the fridge"
click_on "push button" "Save"
until_ok 10 sql_is 'SELECT "Entry" FROM "PublicDiary"' "Soup in the fridge" ||
    fail "the kitchen's public entry was not stored: $(sql 'SELECT "Entry" FROM "PublicDiary"')"
focus "$study_main"
use "$study"
click_on "check box" "Diaries"
click_on "push button" "Public Diary"
click_on "table cell" "Ada Lovelace"       # the kitchen's entry, by its author
where "text" "Entry" 10 >/dev/null || fail "the study's public diary did not open"
shows_soup() { [[ "$(/usr/bin/python3 "$here/a11y.py" text "text" "Entry")" == *"Soup in the fridge"* ]]; }
until_ok 10 shows_soup || fail "the study does not show the kitchen's entry"
shot household-public-diary

# Today's page open on both; saved in the kitchen, then in the study: the
# study is asked, and keeps its own.
focus "$kitchen_main"
use "$kitchen"
click_on "push button" "Daily Diary"
focus "$study_main"
use "$study"
click_on "push button" "Daily Diary"
focus "$kitchen_main"
use "$kitchen"
click_on "text" "Diary entry"
xdotool key ctrl+a
xdotool type --delay 20 "Written in the kitchen"
click_on "push button" "Save"
until_ok 10 sql_is "SELECT COUNT(*) FROM \"DailyDiary\" WHERE \"Entry\" LIKE '%Written in the kitchen%'" 1 ||
    fail "the kitchen's page was not saved"
focus "$study_main"
use "$study"
click_on "text" "Diary entry"
xdotool key ctrl+a
xdotool type --delay 20 "Written in the study"
click_on "push button" "Save"
asked() { [[ "$(/usr/bin/python3 "$here/a11y.py" tree)" == *"Changed on another computer since you opened it"* ]]; }
until_ok 10 asked || fail "saving in the study asked nothing"
sleep 0.3
shot household-changed-elsewhere
click_on "push button" "Keep Mine"
until_ok 10 sql_is "SELECT COUNT(*) || '|' || COUNT(*) FILTER (WHERE \"Entry\" LIKE '%Written in the study%') FROM \"DailyDiary\"" "1|1" ||
    fail "the study's page was not kept: $(sql 'SELECT "Entry" FROM "DailyDiary"')"

# A reminder due in a moment, every day: it rings on both and moves to
# tomorrow once. Each computer reads today's list again within half a minute.
read -r day due <<<"$(date -d '+40 seconds' '+%m/%d/%Y %H:%M:%S')"
sql "INSERT INTO \"Reminders\" (\"UserID\", \"Date\", \"Time\", \"Reminder\", \"Period\", \"Type\") SELECT \"ID\", '$day', '$due', 'Take the bread out', '1', 2 FROM \"Users\"" >/dev/null
wait_for "$kitchen" "Alarm" 60 >/dev/null || fail "no alarm in the kitchen at $due (now $(date +%H:%M:%S))"
wait_for "$study" "Alarm" 10 >/dev/null || fail "no alarm in the study at $due (now $(date +%H:%M:%S))"
sleep 0.5
shot household-alarm
tomorrow=$(date -d "$(date -d "$day" +%Y-%m-%d) +1 day" +%m/%d/%Y)
until_ok 10 sql_is "SELECT \"Date\" || ' ' || \"Time\" FROM \"Reminders\"" "$tomorrow $due" ||
    fail "the reminder was not moved on once: $(sql 'SELECT "Date", "Time" FROM "Reminders"')"

kill "$kitchen" "$study"
wait "$kitchen" "$study" 2>/dev/null || true
echo "PASS: two computers on one server; screenshots in $artifacts"
