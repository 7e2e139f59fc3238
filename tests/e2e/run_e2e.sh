#!/usr/bin/env bash
# Starts the real program on a virtual screen, signs up and logs in by
# keystrokes as a person would, then checks the database and keeps
# screenshots in the artifacts folder. Every wait polls for the state it
# needs; exit code 77 tells CTest the machine cannot run this test.
set -euo pipefail

program=$1
artifacts=$2
standin=$3 # plays the desktop's notification service
mkdir -p "$artifacts"

source "$(dirname "$0")/common.sh"

notified=$work/notifications.log
: >"$notified"
"$standin" "$notified" >"$artifacts/notify-standin.log" 2>&1 &
pids+=($!)
until_ok 10 dbus-send --session --print-reply --dest=org.freedesktop.Notifications \
    /org/freedesktop/Notifications org.freedesktop.Notifications.GetCapabilities ||
    fail "the stand-in notification service did not start"

"$program" --data-dir "$data" >"$artifacts/program.log" 2>&1 &
app=$!
pids+=($app)

visible() { xdotool search --onlyvisible --name "^$1\$" | head -n1 | grep .; }

wait_window() { # name, seconds: prints the window id
    local id=""
    for _ in $(seq $(($2 * 10))); do
        id=$(visible "$1" 2>/dev/null || true)
        [ -n "$id" ] && { echo "$id"; return 0; }
        kill -0 "$app" 2>/dev/null || return 1
        sleep 0.1
    done
    return 1
}

gone() { ! visible "$1" >/dev/null 2>&1; }

focused_is() { [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ]; }

type_into() { # window, text, then Return
    xdotool windowfocus --sync "$1" 2>/dev/null || xdotool windowfocus "$1"
    until_ok 5 focused_is "$1" || true
    xdotool type --delay 30 "$2"
    xdotool key Return
}

# The tip of the day the first activation brings, closed with Enter;
# photographed as $2 when given.
close_tip() { # when (for the failure message)[, screenshot]
    local tip
    tip=$(wait_window "Tip of the Day" 10) || fail "no tip of the day $1"
    [ -z "${2:-}" ] || shot "$2"
    xdotool windowfocus --sync "$tip" 2>/dev/null || true
    until_ok 5 focused_is "$tip" || true
    xdotool key Return
    until_ok 5 gone "Tip of the Day" || fail "OK did not close the tip"
}

sql() { sqlite3 "$data/data.mdb" "$1"; }
sql_is() { [ "$(sql "$1" 2>/dev/null)" = "$2" ]; } # query, expected answer

login=$(wait_window "Log In" 20) || fail "the login window did not appear"

# "Connect to a household server…" by its access key, before anybody has
# signed up: the test server is tested, and after Cancel nothing is kept
# here or changed there.
if [ -n "${NOOKWELL_TEST_SERVER:-}" ] && command -v psql >/dev/null; then
    server=$(cat "$NOOKWELL_TEST_SERVER")
    xdotool key alt+c
    connect=$(wait_window "Connect to a Household Server" 10) || fail "the server dialog did not open"
    xdotool windowfocus --sync "$connect" 2>/dev/null || true
    xdotool type --delay 10 "$server"
    xdotool key Return alt+t                # Enter moves to the password; Test
    where "label" "Connected. The database is empty: Nookwell will make it its own." 20 >/dev/null ||
        fail "the server was not tested: $(/usr/bin/python3 "$here/a11y.py" tree | grep -i -e connect -e server)"
    shot household-server
    click_on "push button" "Cancel"
    until_ok 5 gone "Connect to a Household Server" || fail "Cancel did not close the server dialog"
    ! grep -rqs "Server" "$XDG_CONFIG_HOME" || fail "a cancelled server was kept"
    [ "$(psql -X -tAc "SELECT COUNT(*) FROM pg_tables WHERE schemaname = 'public'" "$server")" = 0 ] ||
        fail "testing the server changed it"
fi
type_into "$login" "Ada Lovelace"           # name, Enter moves to the password
type_into "$login" "Engine 1843"            # password, Enter signs up
# Signing up hashes the password on purpose slowly: wait for the row.
until_ok 20 sql_is 'SELECT COUNT(*) FROM Users' 1 || fail "no user was signed up"
shot login
sleep 0.3
xdotool key Return                          # picks the (only, selected) user
type_into "$login" "Engine 1843"            # password, Enter logs in

main=$(wait_window "Nookwell 1.00" 20) || fail "the main window did not open"
close_tip "after login" tip
sleep 0.3
shot main-window

# Business Data from the side bar; an entry through the popup and the editor.
click_on "check box" "Keep It Safe"     # a category: checked while open
click_on "push button" "Business Data"
list_at=$(where "list" "Business Data" 10) || fail "Business Data did not open"
read -r lx ly <<<"$list_at"
xdotool mousemove "$lx" "$ly" click 3     # empty space: the popup opens all the same
sleep 0.5
xdotool key n                             # "&New Entry"
wait_window "Business Data" 10 >/dev/null || fail "the editor did not open"
click_on "text" "Title"
xdotool type --delay 20 "Bank: O'Brien & Sons"
click_on "text" "Details"
xdotool type --delay 20 'Account 12-34 "current"'
sleep 0.3
shot business-editor
click_on "push button" "Save"
until_ok 10 sql_is "SELECT Title || '|' || Details FROM Business" "Bank: O'Brien & Sons|Account 12-34 \"current\"" ||
    fail "the entry was not stored as typed: $(sql 'SELECT Title, Details FROM Business')"
sleep 0.5
shot business-list

# The daily diary: today's page, written and made bold with the toolbar.
click_on "check box" "Diaries"
click_on "push button" "Daily Diary"
click_on "text" "Diary entry"
xdotool key ctrl+a
xdotool type --delay 20 "Rainy day in the park"
xdotool key ctrl+a
click_on "check box" "Bold"            # a toggle: pressed while the text is bold
click_on "push button" "Save"
today=$(date +%m/%d/%Y)
until_ok 10 sql_is "SELECT COUNT(*) FROM DailyDiary WHERE Date = '$today' AND Entry LIKE '%\\b %Rainy day in the park%'" 1 ||
    fail "today's page was not stored in bold: $(sql 'SELECT Date, Entry FROM DailyDiary')"
sleep 0.3
shot daily-diary
# Another day picked in the calendar: today's is marked as written, bold
# on its rating's colour.
other=1
[ "$(date +%-d)" = 1 ] && other=2
click_on "table cell" "$other"
sleep 0.5
shot diary-calendar
click_on "push button" "Next >>"         # back to the next written day: today
where "text" "Diary entry" 5 >/dev/null || fail "the diary entry is gone"
sleep 0.5

# File → Export…: the daily diary as a PDF book, its file typed and Enter.
xdotool windowactivate --sync "$main" 2>/dev/null || xdotool windowfocus "$main"
sleep 0.3
xdotool key alt+f
sleep 0.5
xdotool key e
export_dialog=$(wait_window "Export" 10) || fail "File → Export… did not open the export dialog"
click_on "text" "File name"
xdotool key ctrl+a
xdotool type --delay 10 "$work/diary.pdf"
sleep 0.3
shot export-dialog
xdotool key Return
written=$(wait_window "Nookwell" 30) || fail "no word that the diary was exported"
xdotool windowfocus --sync "$written" 2>/dev/null || true
xdotool key Return
until_ok 10 gone "Export" || fail "the export dialog did not close after the export"
pdftotext "$work/diary.pdf" - | grep -q "Rainy day in the park" ||
    fail "the exported book lacks today's page: $(pdftotext "$work/diary.pdf" - 2>&1 | head -20)"
pdftotext "$work/diary.pdf" - | grep -q "Ada Lovelace" || fail "the book's title page lacks its author"

# File → Print Preview…, then the preview's own Print and the print
# dialog's PDF file: today's page on paper, as it shows.
xdotool windowactivate --sync "$main" 2>/dev/null || xdotool windowfocus "$main"
sleep 0.3
xdotool key alt+f
sleep 0.5
xdotool key v
wait_window "Print Preview" 10 >/dev/null || fail "File → Print Preview… did not open the preview"
sleep 1
shot print-preview
click_on "push button" "Print"                 # the preview's tool bar
print_dialog=$(wait_window "Print" 10) || fail "the preview's Print did not open the print dialog"
click_on "text" "Output file:"
xdotool key ctrl+a
xdotool type --delay 10 "$work/printed.pdf"
sleep 0.3
shot print-dialog
xdotool key Return
until_ok 20 test -s "$work/printed.pdf" || fail "nothing was printed to $work/printed.pdf"
until_ok 10 bash -c "pdftotext '$work/printed.pdf' - | grep -q 'Rainy day in the park'" ||
    fail "the printed page lacks today's text: $(pdftotext "$work/printed.pdf" - 2>&1 | head)"
xdotool key Escape
until_ok 10 gone "Print Preview" || fail "Escape did not close the preview"

# The free-form diary: a folder and an item in it, through the tree's own
# menu and by typing their names in place. Only those two rows are stored.
click_on "push button" "Free-Form Diary"
root_at=$(where "table cell" "Free-Form Diary" 10) || fail "the free-form diary did not open"
xdotool mousemove $root_at click 3
sleep 0.5
xdotool key Down Return                   # "New Folder"
sleep 0.5
xdotool key ctrl+a
xdotool type --delay 20 "Trips"
xdotool key Return
until_ok 10 sql_is "SELECT group_concat(FolderName, '|') FROM FreeFormFolder" "Trips" ||
    fail "the folder was not stored as named: $(sql 'SELECT ID, FolderName FROM FreeFormFolder')"
folder_at=$(where "table cell" "Trips" 10) || fail "the new folder is not in the tree"
xdotool mousemove $folder_at click 1
xdotool mousemove $folder_at click 3
sleep 0.5
xdotool key Down Down Return              # "New Item"
sleep 0.5
xdotool key ctrl+a
xdotool type --delay 20 "Rome"
xdotool key Return
folder_id=$(sql "SELECT ID FROM FreeFormFolder")
until_ok 10 sql_is "SELECT group_concat(FolderID || ':' || ItemName, '|') FROM FreeFormItems" "$folder_id:Rome" ||
    fail "stray or missing free-form rows: $(sql 'SELECT FolderID, ItemName FROM FreeFormItems')"
sleep 0.3
shot free-form-diary

# The other new windows, as a person first sees them.
click_on "push button" "Public Diary"
sleep 0.5
shot public-diary
click_on "check box" "Keep It Safe"
click_on "push button" "Daily Expenses"
sleep 0.5
shot daily-expenses

# Opens a tool from the side bar, a new entry from its list's popup menu
# (by the command's access key) and types into the editor's first field.
add_entry() { # side bar button, list role, list name, editor caption, key, text
    click_on "push button" "$1"
    local at
    at=$(where "$2" "$3" 10) || fail "$1 did not open"
    read -r lx ly <<<"$at"
    xdotool mousemove "$lx" "$ly" click 3
    sleep 0.5
    xdotool key "$5"
    wait_window "$4" 10 >/dev/null || fail "the $4 editor did not open"
    sleep 0.3
    xdotool type --delay 20 "$6"
}

# An event due a little later today: the alarm window opens at its time
# and the one-time reminder is gone from the table.
click_on "check box" "Organizers"
add_entry "Alarm / Events" tree "Events" "Alarms/Events" a ""
click_on "combo box" "Daily"              # a combo box is read by its value
sleep 0.5
xdotool key Up Up Return                  # from "Daily" to "Once"
click_on "text" "Reminder"
xdotool type --delay 20 "Feed the cat"
due=$(date -d '+12 seconds' +%H:%M:%S)
click_on "text" "Time"
xdotool key ctrl+a
xdotool type --delay 20 "$due"
sleep 0.3
shot event-editor
click_on "push button" "Save"
until_ok 10 sql_is "SELECT Type || '|' || Time || '|' || Reminder FROM Reminders" "0|$due|Feed the cat" ||
    fail "the event was not stored as typed: $(sql 'SELECT Type, Date, Time, Reminder FROM Reminders')"
sleep 0.3
shot events-list
wait_window "Alarm" 30 >/dev/null || fail "no alarm window at $due (now $(date +%H:%M:%S))"
where "label" "Feed the cat" 5 >/dev/null || fail "the alarm window does not show the reminder"
sleep 0.5
shot alarm
until_ok 5 sql_is "SELECT COUNT(*) FROM Reminders" 0 ||
    fail "the one-time reminder was not deleted: $(sql 'SELECT Date, Time FROM Reminders')"
# The desktop was told too, with both actions; its Snooze closes the
# window and keeps the alarm to ring again in ten minutes.
until_ok 5 grep -q "| Feed the cat | snooze,Snooze,dismiss,Dismiss" "$notified" ||
    fail "no notification of the alarm: $(cat "$notified")"
note=$(grep "| Feed the cat |" "$notified" | head -n1 | cut -d' ' -f2)
dbus-send --session --type=method_call --dest=org.freedesktop.Notifications \
    /org/freedesktop/Notifications org.freedesktop.Notifications.Invoke \
    "uint32:$note" string:snooze
until_ok 5 gone "Alarm" || fail "Snooze in the notification did not close the alarm window"
until_ok 5 sql_is "SELECT Reminder FROM Snoozes" "Feed the cat" ||
    fail "the snooze was not stored: $(sql 'SELECT Date, Time, Reminder FROM Snoozes')"
snoozed=$(sql "SELECT Time FROM Snoozes")
[ "$snoozed" = "$(date -d "$due 10 minutes" +%H:%M:%S)" ] ||
    [ "$snoozed" \> "$(date -d "$due 10 minutes" +%H:%M:%S)" ] ||
    fail "snoozed to $snoozed, not ten minutes after $due"
until_ok 5 grep -q "^close $note\$" "$notified" || fail "the snoozed notification stayed"

# A calendar another program wrote, imported from the events list's
# popup menu: the file typed into the file dialog, Enter, the report read.
cat >"$work/dentist.ics" <<'ICS'
BEGIN:VCALENDAR
VERSION:2.0
PRODID:-//Another Calendar//EN
BEGIN:VEVENT
UID:dentist-e2e@example.org
DTSTART:20300105T093000
SUMMARY:See the dentist
END:VEVENT
END:VCALENDAR
ICS
at=$(where tree "Events" 10) || fail "the events list is gone"
read -r lx ly <<<"$at"
xdotool mousemove "$lx" "$ly" click 3
sleep 0.5
shot events-menu
xdotool key i                              # "&Import…"
sleep 1.5                                  # the file dialog, its file name box focused
xdotool type --delay 20 "$work/dentist.ics"
xdotool key Return
until_ok 10 sql_is "SELECT Reminder || '|' || Date || '|' || UID FROM Reminders WHERE ToDoID IS NULL" \
    "See the dentist|01/05/2030|dentist-e2e@example.org" ||
    fail "the calendar was not imported: $(sql 'SELECT Reminder, Date, Time, UID FROM Reminders')"
wait_window "Nookwell" 10 >/dev/null || fail "no report after the import"
sleep 0.3
shot import-report
xdotool key Return
where "tree item" "See the dentist" 10 >/dev/null ||
    where "table cell" "See the dentist" 5 >/dev/null || fail "the imported event is not in the list"
sleep 0.3
shot events-imported

# A task typed into the task editor and saved with Enter: the
# task and its one-time reminder are stored.
add_entry "To Do" tree "To Do" "Add Task" a "Water the plants" # the editor opens on its title
click_on "text" "% Completed"
xdotool key ctrl+a
xdotool type --delay 20 "40"
click_on "check box" "High Priority"
click_on "text" "Title"
sleep 0.3
shot task-editor
xdotool key Return
until_ok 10 sql_is "SELECT Name || '|' || PercentCompleted || '|' || HighPriority FROM ToDo" "Water the plants|40|-1" ||
    fail "the task was not stored as typed: $(sql 'SELECT Name, PercentCompleted, HighPriority FROM ToDo')"
until_ok 10 sql_is "SELECT COUNT(*) FROM Reminders r JOIN ToDo t ON r.ToDoID = t.ID WHERE r.Reminder = 'Due Date for Your Task Water the plants' AND r.Type = 0" 1 ||
    fail "the task has no reminder: $(sql 'SELECT ToDoID, Type, Reminder FROM Reminders')"
sleep 0.3
shot todo-list

# A sticky note: the pad has no buttons; Escape keeps what was typed.
add_entry "Sticky Notes" list "Sticky Notes" "Sticky Notes" n "Buy stamps" # "&New Note"
shot note-pad
xdotool key Escape
until_ok 10 sql_is "SELECT Note FROM Notes" "Buy stamps" ||
    fail "the note was not kept: $(sql 'SELECT Note FROM Notes')"
sleep 0.3
shot sticky-notes

# A contact with a birthday in October, picked from the lists by keyboard.
add_entry "Address Book" tree "Address Book" "Address Book" a "Grace Hopper"
click_on "text" "E-Mail"
xdotool type --delay 20 "grace@example.com"
click_on "combo box" "Birthdate"
sleep 0.5
xdotool key Escape                         # the popup closes; the list keeps focus
for _ in $(seq 10); do xdotool key Down; done   # "9"
xdotool key Tab
for _ in $(seq 11); do xdotool key Down; done   # "Oct"
sleep 0.3
shot contact-editor
xdotool key Return
until_ok 10 sql_is "SELECT Name || '|' || Email || '|' || BirthDay || '|' || Aniversary FROM AddressBook" \
    "Grace Hopper|grace@example.com|9/12|-1/-1" ||
    fail "the contact was not stored as picked: $(sql 'SELECT Name, Email, BirthDay, Aniversary FROM AddressBook')"
sleep 0.3
shot address-book

# The address book leaves as a vCard from its popup menu: the file named
# in the file dialog, then read back.
at=$(where tree "Address Book" 10) || fail "the address book is gone"
read -r lx ly <<<"$at"
xdotool mousemove "$lx" "$ly" click 3
sleep 0.5
xdotool key x                              # "E&xport…"
sleep 1.5
xdotool type --delay 20 "$work/contacts.vcf"
xdotool key Return
until_ok 10 test -s "$work/contacts.vcf" || fail "Export… wrote no vCard file"
grep -q '^FN:Grace Hopper' "$work/contacts.vcf" && grep -q 'grace@example.com' "$work/contacts.vcf" &&
    grep -q '^BDAY:--1009' "$work/contacts.vcf" ||
    fail "the vCard lacks the contact: $(cat "$work/contacts.vcf")"
[ "$(stat -c %a "$work/contacts.vcf")" = 600 ] || fail "the vCard is readable by others"

# An insurance policy, a recipe and a link, each typed and saved with Enter.
click_on "check box" "Keep It Safe"
add_entry "Insurance Data" list " My Insurance Details" "My Insurance Details" n "Harbour Mutual"
click_on "text" "Insurance Type"
xdotool type --delay 20 "Life Insurance"
shot insurance-editor
xdotool key Return
until_ok 10 sql_is "SELECT Company || '|' || Type FROM Insurance" "Harbour Mutual|Life Insurance" ||
    fail "the policy was not stored as typed: $(sql 'SELECT Company, Type FROM Insurance')"
sleep 0.3
shot insurance
# A login kept in the vault: typed masked, stored sealed, never in the clear.
add_entry "My Passwords" list "Passwords" "Passwords" n "Town library" # "&New Entry"
click_on "password text" "Password"
xdotool type --delay 20 "Shelf 42!"
shot password-editor
xdotool key Return
until_ok 10 sql_is "SELECT Title || '|' || Website || '|' || substr(Password, 1, 5) FROM Passwords" \
    "Town library|http://|✱nw1:" ||
    fail "the login was not stored sealed: $(sql 'SELECT Title, Website FROM Passwords')"
[[ "$(sql 'SELECT Password FROM Passwords')" != *"Shelf 42"* ]] || fail "a vault password is stored in the clear"
sleep 0.3
shot passwords
click_on "check box" "Other Tools"
add_entry "Recepies" tree "Recepies" "Recepies" a "Lentil soup"
click_on "text" "Cooking Time"
xdotool type --delay 20 "40 min"
xdotool key Return
until_ok 10 sql_is "SELECT Name || '|' || CookingTime FROM Recepies" "Lentil soup|40 min" ||
    fail "the recipe was not stored as typed: $(sql 'SELECT Name, CookingTime FROM Recepies')"
sleep 0.3
shot recipes
add_entry "WWW Links" tree "WWW Links" "WWW Links" a "Example"
click_on "text" "Link"
xdotool type --delay 20 "www.example.com"
shot link-editor
xdotool key Return
until_ok 10 sql_is "SELECT Name || '|' || URL || '|' || Rating FROM WWW" "Example|www.example.com|-1" ||
    fail "the link was not stored as typed: $(sql 'SELECT Name, URL, Rating FROM WWW')"
sleep 0.3
shot www-links
# A photo: its file chosen in the program's own file dialog by typing the
# path, stored byte for byte and shown beside the list once saved.
cp "$here/../samples/images/pillow/hopper.jpg" "$work/hopper.jpg"
add_entry "Photo Gallary" tree "Photo Album" "Add Photo" a "Hopper"
click_on "push button" "Browse"
dialog=$(wait_window "Open" 10) || fail "Browse did not open the file dialog"
sleep 0.5
shot photo-file-dialog
type_into "$dialog" "$work/hopper.jpg"
until_ok 10 gone "Open" || fail "the file dialog did not take the typed path"
click_on "text" "Details"
xdotool type --delay 20 "In the garden"
sleep 0.3
shot photo-editor
click_on "push button" "Save"
until_ok 10 sql_is "SELECT Title || '|' || Details || '|' || (Photo = readfile('$work/hopper.jpg')) FROM PhotoAlbum" \
    "Hopper|In the garden|1" ||
    fail "the photo was not stored as chosen: $(sql 'SELECT Title, Details, length(Photo) FROM PhotoAlbum')"
sleep 0.5
shot photo-album

# Search: Ctrl+F, a word's beginning, the results as typed; Down and Enter
# open the recipe in its editor. The index holds what was saved.
until_ok 10 sql_is "SELECT COUNT(*) FROM SearchRows WHERE Source = 'Recepies'" 1 ||
    fail "the recipe is not in the search index: $(sql 'SELECT Source, RowKey FROM SearchRows')"
xdotool windowactivate --sync "$main" 2>/dev/null || xdotool windowfocus "$main"
sleep 0.3
xdotool key ctrl+f
sleep 0.3
xdotool type --delay 30 "lent"
results=$(wait_window "Search" 10) || fail "typing in the search box showed no results"
until_ok 10 where "list item" "Lentil soup, Recepies: 40 min" ||
    fail "the recipe was not found: $(/usr/bin/python3 "$here/a11y.py" tree | grep -i lentil)"
sleep 0.3
shot search
xdotool key Down Return
wait_window "Recepies" 10 >/dev/null || fail "Enter on the result did not open the recipe"
sleep 0.5
shot search-opened
xdotool key Escape
until_ok 10 gone "Recepies" || fail "Escape did not close the recipe"

stored=$(sql "SELECT Password FROM Users WHERE Name = 'Ada Lovelace'")
case "$stored" in
    '$argon2id$'*) ;;
    *) fail "the password is not stored as a hash: $stored" ;;
esac
[[ "$stored" != *"Engine 1843"* ]] || fail "the password is stored in the clear"

# Log Out from the File menu; the next person signs up and logs in without
# a restart, and finds none of the first person's records.
log_out() { # [screenshot of the File menu]: File → Log Out; sets $login
    xdotool windowactivate --sync "$main" 2>/dev/null || xdotool windowfocus "$main"
    sleep 0.3
    xdotool key alt+f
    sleep 0.5
    [ -z "${1:-}" ] || shot "$1"
    xdotool key l
    until_ok 10 gone "Nookwell 1.00" || fail "Log Out did not close the main window"
    login=$(wait_window "Log In" 10) || fail "the login did not come back after Log Out"
}
log_out file-menu

# Back in: the welcome page tells the day, the task due and the alarm
# snoozed a moment ago among it.
click_on "list item" "Ada Lovelace"
xdotool key Return
type_into "$login" "Engine 1843"
main=$(wait_window "Nookwell 1.00" 20) || fail "the main window did not open again"
close_tip "after logging in again"
where "tree" "Your day" 10 >/dev/null || fail "the welcome page shows no day"
where "table cell" "Feed the cat (snoozed)" 10 >/dev/null || fail "the day lacks the snoozed alarm"
where "table cell" "To do: Water the plants" 10 >/dev/null || fail "the day lacks the task due"
sleep 0.3
shot welcome-day
log_out
click_on "push button" "New User"
type_into "$login" "Grace Hopper"
type_into "$login" "Cobol 1959"
until_ok 20 sql_is 'SELECT COUNT(*) FROM Users' 2 || fail "the second user was not signed up"
click_on "list item" "Grace Hopper"
xdotool key Return
type_into "$login" "Cobol 1959"
main=$(wait_window "Nookwell 1.00" 20) || fail "the second user's main window did not open"
close_tip "after the second login"
where "label" "Logged in as Grace Hopper" 10 >/dev/null || fail "the right bar does not say who is logged in"
xdotool windowactivate --sync "$main" 2>/dev/null || xdotool windowfocus "$main"
sleep 0.3
xdotool key ctrl+f
sleep 0.3
xdotool type --delay 30 "lent"
wait_window "Search" 10 >/dev/null || fail "typing in the search box showed no results window"
where "label" "Nothing found for “lent”." 10 >/dev/null || fail "the second user found the first one's recipe"
xdotool key Escape

# Ctrl+L locks: the windows hide their contents behind the password prompt.
xdotool key ctrl+l
lock=$(wait_window "Nookwell is Locked" 10) || fail "Ctrl+L did not lock"
sleep 0.3
shot locked
type_into "$lock" "Cobol 1959"
until_ok 10 gone "Nookwell is Locked" || fail "the right password did not unlock"
where "push button" "Daily Diary" 10 >/dev/null || fail "the side bar did not come back after unlocking"

# Change Password from the File menu, typed and confirmed with Enter: the
# stored hash changes. Remove My Account is opened and cancelled.
before=$(sql "SELECT Password FROM Users WHERE Name = 'Grace Hopper'")
xdotool windowactivate --sync "$main" 2>/dev/null || xdotool windowfocus "$main"
sleep 0.3
xdotool key alt+f
sleep 0.5
xdotool key p
change=$(wait_window "Change Password" 10) || fail "Change Password did not open"
type_into "$change" "Cobol 1959"
xdotool type --delay 30 "Flow-Matic 1955"
xdotool key Return
xdotool type --delay 30 "Flow-Matic 1955"
sleep 0.3
shot change-password
xdotool key Return
graces_hash_is_not() { [ "$(sql "SELECT Password FROM Users WHERE Name = 'Grace Hopper'")" != "$1" ]; }
until_ok 20 graces_hash_is_not "$before" ||
    fail "the new password was not stored"
done_box=$(wait_window "Nookwell" 10) || fail "no word that the password was changed"
xdotool windowfocus --sync "$done_box" 2>/dev/null || true
xdotool key Return
until_ok 10 gone "Change Password" || fail "Change Password did not close after the change"
xdotool windowactivate --sync "$main" 2>/dev/null || xdotool windowfocus "$main"
sleep 0.3
xdotool key alt+f
sleep 0.5
xdotool key r
remove=$(wait_window "Remove My Account" 10) || fail "Remove My Account did not open"
sleep 0.3
shot remove-account
click_on "push button" "Cancel"
until_ok 10 gone "Remove My Account" || fail "Cancel did not close Remove My Account"
sql_is "SELECT COUNT(*) FROM Users" 2 || fail "cancelling removed an account"

# Closing the window hides it in the tray; the program keeps running.
# The key goes to whichever window has the focus: when the window manager
# had not yet moved it there, the key is given once more.
for try in 1 2; do
    xdotool windowactivate --sync "$main" 2>/dev/null || xdotool windowfocus "$main"
    sleep 0.3
    xdotool key alt+F4
    until_ok 5 gone "Nookwell 1.00" && break
    [[ $try == 2 ]] && fail "closing did not hide the window"
done
kill -0 "$app" 2>/dev/null || fail "closing the window ended the program"

# The tray icon: our window that the tray panel has taken in.
find_icon() {
    local panel
    for panel in $(xdotool search --classname '^panel$' 2>/dev/null); do
        xwininfo -tree -id "$panel" 2>/dev/null |
            sed -n 's/^ *\(0x[0-9a-f]*\) .*("nookwell" "Nookwell").*/\1/p' | head -n1 | grep . &&
            return 0
    done
    return 1
}
icon=""
for _ in $(seq 50); do
    icon=$(find_icon || true)
    [ -n "$icon" ] && break
    sleep 0.1
done
[ -n "$icon" ] || fail "no tray icon"
shot tray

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
sleep 0.5 # the menu has no name to wait for
shot tray-menu
xdotool key Up Return
until_ok 10 bash -c "! kill -0 $app" || fail "Exit Nookwell did not end the program"
[ ! -e "$data/data.mdb-wal" ] || fail "Exit Nookwell left the write-ahead log behind"

# Ended by SIGTERM (a shutdown, a kill): the page typed but not saved is
# stored, the data file closed cleanly, and the program says it ended well.
"$program" --data-dir "$data" >>"$artifacts/program.log" 2>&1 &
app=$!
pids+=($app)
login=$(wait_window "Log In" 20) || fail "the login window did not appear again"
click_on "list item" "Grace Hopper"
xdotool key Return
type_into "$login" "Flow-Matic 1955"
main=$(wait_window "Nookwell 1.00" 20) || fail "the main window did not open again"
close_tip "at the new start"
click_on "check box" "Diaries"
click_on "push button" "Daily Diary"
click_on "text" "Diary entry"
xdotool type --delay 20 "Written just before the shutdown"
sleep 0.3
shot before-sigterm
kill -TERM "$app"
status=0
wait "$app" || status=$?
[ "$status" = 0 ] || fail "SIGTERM ended the program with status $status"
sql_is "SELECT COUNT(*) FROM DailyDiary d JOIN Users u ON u.ID = d.UserID WHERE u.Name = 'Grace Hopper' AND d.Date = '$today' AND d.Entry LIKE '%Written just before the shutdown%'" 1 ||
    fail "the typed page was lost at SIGTERM: $(sql 'SELECT UserID, Date, Entry FROM DailyDiary')"
[ ! -e "$data/data.mdb-wal" ] || fail "SIGTERM left the write-ahead log behind"
echo "PASS: signed up, logged in, main window $main; screenshots in $artifacts"
