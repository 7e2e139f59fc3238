#pragma once

#include <QString>

#include <span>
#include <string_view>

// Every table and column of data.mdb, declared once. The schema is created
// from these and every statement is built from them, so a misspelled name
// does not compile.
namespace nw {

// Version: the row's version (Table::versioned), never written by a window.
enum class ColumnKind { AutoNumber, Text, Long, Short, YesNo, Bytes, DateValue, Version };

struct Column {
    std::string_view table;
    std::string_view name;
    ColumnKind kind;

    QString text() const { return QString::fromLatin1(name.data(), qsizetype(name.size())); }
    friend constexpr bool operator==(const Column&, const Column&) = default;
};

struct Table {
    std::string_view name;
    std::span<const Column> columns;

    QString text() const { return QString::fromLatin1(name.data(), qsizetype(name.size())); }
    // Tables with an owner column hold one user's rows each.
    bool perUser() const;
    bool has(const Column& column) const { return column.table == name; }
    bool hasId() const;
    // Tables whose rows carry a version, raised by every change, so a save
    // can tell that another computer changed the row since it was read.
    bool versioned() const;
};

// The column of that version, named alike in every versioned table.
inline constexpr std::string_view kRowVersion = "RowVersion";

namespace tbl {

using K = ColumnKind;

namespace Users {
inline constexpr std::string_view kName = "Users";
inline constexpr Column ID{kName, "ID", K::AutoNumber};
inline constexpr Column Name{kName, "Name", K::Text};
inline constexpr Column Password{kName, "Password", K::Text};
// The moment the user's reminders were last checked, "mm/dd/yyyy HH:mm:ss"
// on the wall clock: what rang while the program was closed is found by it.
inline constexpr Column AlarmsChecked{kName, "AlarmsChecked", K::Text};
// The user's vault key, enciphered under a key derived from the password.
inline constexpr Column VaultKey{kName, "VaultKey", K::Text};
inline constexpr Column kColumns[] = {ID, Name, Password, AlarmsChecked, VaultKey};
inline constexpr Table table{kName, kColumns};
} // namespace Users

namespace Reminders {
inline constexpr std::string_view kName = "Reminders";
inline constexpr Column ID{kName, "ID", K::AutoNumber};
inline constexpr Column UserID{kName, "UserID", K::Long};
inline constexpr Column Date{kName, "Date", K::Text};
inline constexpr Column Time{kName, "Time", K::Text};
inline constexpr Column Reminder{kName, "Reminder", K::Text};
inline constexpr Column Period{kName, "Period", K::Text};
inline constexpr Column Type{kName, "Type", K::Short};
inline constexpr Column ToDoID{kName, "ToDoID", K::Long};
inline constexpr Column RowVersion{kName, kRowVersion, K::Version};
// The iCalendar UID of an event that came from, or went to, a calendar
// file: importing that file again finds the reminder by it.
inline constexpr Column UID{kName, "UID", K::Text};
inline constexpr Column kColumns[] = {ID,     UserID, Date,   Time,       Reminder,
                                      Period, Type,   ToDoID, RowVersion, UID};
inline constexpr Table table{kName, kColumns};
} // namespace Reminders

// An alarm snoozed: it rings again at Date and Time with its text, once,
// and is deleted then. ReminderID names the reminder it came from (none
// for a birthday).
namespace Snoozes {
inline constexpr std::string_view kName = "Snoozes";
inline constexpr Column ID{kName, "ID", K::AutoNumber};
inline constexpr Column UserID{kName, "UserID", K::Long};
inline constexpr Column ReminderID{kName, "ReminderID", K::Long};
inline constexpr Column Date{kName, "Date", K::Text};
inline constexpr Column Time{kName, "Time", K::Text};
inline constexpr Column Reminder{kName, "Reminder", K::Text};
inline constexpr Column RowVersion{kName, kRowVersion, K::Version};
inline constexpr Column kColumns[] = {ID, UserID, ReminderID, Date, Time, Reminder, RowVersion};
inline constexpr Table table{kName, kColumns};
} // namespace Snoozes

namespace ToDo {
inline constexpr std::string_view kName = "ToDo";
inline constexpr Column ID{kName, "ID", K::AutoNumber};
inline constexpr Column UserID{kName, "UserID", K::Long};
inline constexpr Column Name{kName, "Name", K::Text};
inline constexpr Column Description{kName, "Description", K::Text};
inline constexpr Column Status{kName, "Status", K::Short};
inline constexpr Column DueDate{kName, "DueDate", K::Text};
inline constexpr Column DueTime{kName, "DueTime", K::Text};
inline constexpr Column PercentCompleted{kName, "PercentCompleted", K::Text};
inline constexpr Column HighPriority{kName, "HighPriority", K::YesNo};
inline constexpr Column RowVersion{kName, kRowVersion, K::Version};
inline constexpr Column UID{kName, "UID", K::Text}; // as Reminders.UID
inline constexpr Column kColumns[] = {ID,           UserID,     Name,    Description,
                                      Status,       DueDate,    DueTime, PercentCompleted,
                                      HighPriority, RowVersion, UID};
inline constexpr Table table{kName, kColumns};
} // namespace ToDo

namespace Notes {
inline constexpr std::string_view kName = "Notes";
inline constexpr Column ID{kName, "ID", K::AutoNumber};
inline constexpr Column UserID{kName, "UserID", K::Long};
inline constexpr Column Note{kName, "Note", K::Text};
inline constexpr Column RowVersion{kName, kRowVersion, K::Version};
inline constexpr Column kColumns[] = {ID, UserID, Note, RowVersion};
inline constexpr Table table{kName, kColumns};
} // namespace Notes

namespace AddressBook {
inline constexpr std::string_view kName = "AddressBook";
inline constexpr Column ID{kName, "ID", K::AutoNumber};
inline constexpr Column UserID{kName, "UserID", K::Long};
inline constexpr Column Name{kName, "Name", K::Text};
inline constexpr Column Address{kName, "Address", K::Text};
inline constexpr Column HomePhone{kName, "HomePhone", K::Text};
inline constexpr Column BusinessPhone{kName, "BusinessPhone", K::Text};
inline constexpr Column Mobile{kName, "Mobile", K::Text};
inline constexpr Column Fax{kName, "Fax", K::Text};
inline constexpr Column Email{kName, "Email", K::Text};
inline constexpr Column WebSite{kName, "WebSite", K::Text};
inline constexpr Column Nickname{kName, "Nickname", K::Text};
inline constexpr Column BirthDay{kName, "BirthDay", K::Text};
inline constexpr Column Aniversary{kName, "Aniversary", K::Text};
inline constexpr Column RowVersion{kName, kRowVersion, K::Version};
inline constexpr Column UID{kName, "UID", K::Text}; // a vCard's UID, as Reminders.UID
inline constexpr Column kColumns[] = {
    ID,  UserID, Name,    Address,  HomePhone, BusinessPhone, Mobile,
    Fax, Email,  WebSite, Nickname, BirthDay,  Aniversary,    RowVersion, UID};
inline constexpr Table table{kName, kColumns};
} // namespace AddressBook

namespace DailyDiary {
inline constexpr std::string_view kName = "DailyDiary";
inline constexpr Column UserID{kName, "UserID", K::Long};
inline constexpr Column Date{kName, "Date", K::Text};
inline constexpr Column Entry{kName, "Entry", K::Text};
inline constexpr Column Notes{kName, "Notes", K::Text};
inline constexpr Column Rating{kName, "Rating", K::Short};
inline constexpr Column RowVersion{kName, kRowVersion, K::Version};
inline constexpr Column kColumns[] = {UserID, Date, Entry, Notes, Rating, RowVersion};
inline constexpr Table table{kName, kColumns};
} // namespace DailyDiary

// The page a new day starts from: per weekday (1 Monday … 7 Sunday) or
// for every day (0), in RTF like a page.
namespace DiaryTemplates {
inline constexpr std::string_view kName = "DiaryTemplates";
inline constexpr Column ID{kName, "ID", K::AutoNumber};
inline constexpr Column UserID{kName, "UserID", K::Long};
inline constexpr Column Weekday{kName, "Weekday", K::Short};
inline constexpr Column Entry{kName, "Entry", K::Text};
inline constexpr Column RowVersion{kName, kRowVersion, K::Version};
inline constexpr Column kColumns[] = {ID, UserID, Weekday, Entry, RowVersion};
inline constexpr Table table{kName, kColumns};
} // namespace DiaryTemplates

namespace FreeFormFolder {
inline constexpr std::string_view kName = "FreeFormFolder";
inline constexpr Column ID{kName, "ID", K::AutoNumber};
inline constexpr Column UserID{kName, "UserID", K::Long};
inline constexpr Column FolderName{kName, "FolderName", K::Text};
inline constexpr Column RowVersion{kName, kRowVersion, K::Version};
inline constexpr Column kColumns[] = {ID, UserID, FolderName, RowVersion};
inline constexpr Table table{kName, kColumns};
} // namespace FreeFormFolder

namespace FreeFormItems {
inline constexpr std::string_view kName = "FreeFormItems";
inline constexpr Column ID{kName, "ID", K::AutoNumber};
inline constexpr Column UserID{kName, "UserID", K::Long};
inline constexpr Column FolderID{kName, "FolderID", K::Long};
inline constexpr Column ItemName{kName, "ItemName", K::Text};
inline constexpr Column Entry{kName, "Entry", K::Text};
inline constexpr Column RowVersion{kName, kRowVersion, K::Version};
inline constexpr Column kColumns[] = {ID, UserID, FolderID, ItemName, Entry, RowVersion};
inline constexpr Table table{kName, kColumns};
} // namespace FreeFormItems

namespace PublicDiary {
inline constexpr std::string_view kName = "PublicDiary";
inline constexpr Column ID{kName, "ID", K::AutoNumber};
inline constexpr Column UserID{kName, "UserID", K::Long};
inline constexpr Column UserName{kName, "UserName", K::Text};
inline constexpr Column Date{kName, "Date", K::DateValue};
inline constexpr Column Entry{kName, "Entry", K::Text};
inline constexpr Column RowVersion{kName, kRowVersion, K::Version};
inline constexpr Column kColumns[] = {ID, UserID, UserName, Date, Entry, RowVersion};
inline constexpr Table table{kName, kColumns};
} // namespace PublicDiary

namespace Biography {
inline constexpr std::string_view kName = "Biography";
inline constexpr Column UserID{kName, "UserID", K::Long};
inline constexpr Column Entry{kName, "Entry", K::Text};
inline constexpr Column RowVersion{kName, kRowVersion, K::Version};
inline constexpr Column kColumns[] = {UserID, Entry, RowVersion};
inline constexpr Table table{kName, kColumns};
} // namespace Biography

namespace Ideas {
inline constexpr std::string_view kName = "Ideas";
inline constexpr Column UserID{kName, "UserID", K::Long};
inline constexpr Column Entry{kName, "Entry", K::Text};
inline constexpr Column RowVersion{kName, kRowVersion, K::Version};
inline constexpr Column kColumns[] = {UserID, Entry, RowVersion};
inline constexpr Table table{kName, kColumns};
} // namespace Ideas

namespace Thoughts {
inline constexpr std::string_view kName = "Thoughts";
inline constexpr Column UserID{kName, "UserID", K::Long};
inline constexpr Column Entry{kName, "Entry", K::Text};
inline constexpr Column RowVersion{kName, kRowVersion, K::Version};
inline constexpr Column kColumns[] = {UserID, Entry, RowVersion};
inline constexpr Table table{kName, kColumns};
} // namespace Thoughts

namespace Passwords {
inline constexpr std::string_view kName = "Passwords";
inline constexpr Column ID{kName, "ID", K::AutoNumber};
inline constexpr Column UserID{kName, "UserID", K::Long};
inline constexpr Column Title{kName, "Title", K::Text};
inline constexpr Column Username{kName, "Username", K::Text};
inline constexpr Column Password{kName, "Password", K::Text};
inline constexpr Column Website{kName, "Website", K::Text};
inline constexpr Column Details{kName, "Details", K::Text};
inline constexpr Column RowVersion{kName, kRowVersion, K::Version};
inline constexpr Column kColumns[] = {ID,       UserID,  Title,   Username,
                                      Password, Website, Details, RowVersion};
inline constexpr Table table{kName, kColumns};
} // namespace Passwords

namespace Expenses {
inline constexpr std::string_view kName = "Expenses";
inline constexpr Column ID{kName, "ID", K::AutoNumber};
inline constexpr Column UserID{kName, "UserID", K::Long};
inline constexpr Column Date{kName, "Date", K::Text};
inline constexpr Column ExpenseList{kName, "ExpenseList", K::Text};
inline constexpr Column Total{kName, "Total", K::Text};
inline constexpr Column RowVersion{kName, kRowVersion, K::Version};
inline constexpr Column kColumns[] = {ID, UserID, Date, ExpenseList, Total, RowVersion};
inline constexpr Table table{kName, kColumns};
} // namespace Expenses

namespace Insurance {
inline constexpr std::string_view kName = "Insurance";
inline constexpr Column ID{kName, "ID", K::AutoNumber};
inline constexpr Column UserID{kName, "UserID", K::Long};
inline constexpr Column Company{kName, "Company", K::Text};
inline constexpr Column Type{kName, "Type", K::Text};
inline constexpr Column MaturityDate{kName, "MaturityDate", K::Text};
inline constexpr Column Amount{kName, "Amount", K::Text};
inline constexpr Column Plan{kName, "Plan", K::Text};
inline constexpr Column Agent{kName, "Agent", K::Text};
inline constexpr Column RowVersion{kName, kRowVersion, K::Version};
inline constexpr Column kColumns[] = {ID,     UserID, Company, Type,      MaturityDate,
                                      Amount, Plan,   Agent,   RowVersion};
inline constexpr Table table{kName, kColumns};
} // namespace Insurance

namespace PhotoAlbum {
inline constexpr std::string_view kName = "PhotoAlbum";
inline constexpr Column ID{kName, "ID", K::AutoNumber};
inline constexpr Column UserID{kName, "UserID", K::Long};
inline constexpr Column Title{kName, "Title", K::Text};
inline constexpr Column Details{kName, "Details", K::Text};
inline constexpr Column Photo{kName, "Photo", K::Bytes};
inline constexpr Column RowVersion{kName, kRowVersion, K::Version};
inline constexpr Column kColumns[] = {ID, UserID, Title, Details, Photo, RowVersion};
inline constexpr Table table{kName, kColumns};
} // namespace PhotoAlbum

namespace Recepies {
inline constexpr std::string_view kName = "Recepies";
inline constexpr Column ID{kName, "ID", K::AutoNumber};
inline constexpr Column UserID{kName, "UserID", K::Long};
inline constexpr Column Name{kName, "Name", K::Text};
inline constexpr Column CookingTime{kName, "CookingTime", K::Text};
inline constexpr Column Ingradients{kName, "Ingradients", K::Text};
inline constexpr Column Procedure{kName, "Procedure", K::Text};
inline constexpr Column RowVersion{kName, kRowVersion, K::Version};
inline constexpr Column kColumns[] = {ID,          UserID,    Name,      CookingTime,
                                      Ingradients, Procedure, RowVersion};
inline constexpr Table table{kName, kColumns};
} // namespace Recepies

namespace WWW {
inline constexpr std::string_view kName = "WWW";
inline constexpr Column ID{kName, "ID", K::AutoNumber};
inline constexpr Column UserID{kName, "UserID", K::Long};
inline constexpr Column Name{kName, "Name", K::Text};
inline constexpr Column URL{kName, "URL", K::Text};
inline constexpr Column Rating{kName, "Rating", K::Short};
inline constexpr Column Details{kName, "Details", K::Text};
inline constexpr Column RowVersion{kName, kRowVersion, K::Version};
inline constexpr Column kColumns[] = {ID, UserID, Name, URL, Rating, Details, RowVersion};
inline constexpr Table table{kName, kColumns};
} // namespace WWW

namespace Business {
inline constexpr std::string_view kName = "Business";
inline constexpr Column ID{kName, "ID", K::AutoNumber};
inline constexpr Column UserID{kName, "UserID", K::Long};
inline constexpr Column Title{kName, "Title", K::Text};
inline constexpr Column Details{kName, "Details", K::Text};
inline constexpr Column RowVersion{kName, kRowVersion, K::Version};
inline constexpr Column kColumns[] = {ID, UserID, Title, Details, RowVersion};
inline constexpr Table table{kName, kColumns};
} // namespace Business

namespace Intresting {
inline constexpr std::string_view kName = "Intresting";
inline constexpr Column ID{kName, "ID", K::AutoNumber};
inline constexpr Column UserID{kName, "UserID", K::Long};
inline constexpr Column Title{kName, "Title", K::Text};
inline constexpr Column Details{kName, "Details", K::Text};
inline constexpr Column RowVersion{kName, kRowVersion, K::Version};
inline constexpr Column kColumns[] = {ID, UserID, Title, Details, RowVersion};
inline constexpr Table table{kName, kColumns};
} // namespace Intresting

// The search index beside the tables above (see SearchIndex.h): what each
// indexed row is; the index's rowid is this ID.
namespace SearchRows {
inline constexpr std::string_view kName = "SearchRows";
inline constexpr Column ID{kName, "ID", K::AutoNumber};
inline constexpr Column UserID{kName, "UserID", K::Long};
inline constexpr Column Source{kName, "Source", K::Text}; // the table's name
inline constexpr Column RowKey{kName, "RowKey", K::Text};
inline constexpr Column Date{kName, "Date", K::Text}; // "yyyy-MM-dd", for newest first
// A hash of the text the row was indexed with (see SearchIndex.cpp).
inline constexpr Column Digest{kName, "Digest", K::Long};
inline constexpr Column kColumns[] = {ID, UserID, Source, RowKey, Date, Digest};
inline constexpr Table table{kName, kColumns};
} // namespace SearchRows

// The full-text index of those rows (each backend's own kind of table):
// an entry's words, kept under the ID of its SearchRows row. A file's
// index is a full-text table of Title and Body that keeps no copy of the
// text, tied by its rowid; a server's has ID and Words alone.
namespace SearchIndex {
inline constexpr std::string_view kName = "SearchIndex";
inline constexpr Column ID{kName, "ID", K::Long};
inline constexpr Column Title{kName, "Title", K::Text};
inline constexpr Column Body{kName, "Body", K::Text};
inline constexpr Column Words{kName, "Words", K::Text}; // a server's weighted words
inline constexpr Column kColumns[] = {ID, Title, Body, Words};
inline constexpr Table table{kName, kColumns};
} // namespace SearchIndex

// One row once the index has been filled from every row.
namespace SearchState {
inline constexpr std::string_view kName = "SearchState";
inline constexpr Column Built{kName, "Built", K::Long};
inline constexpr Column kColumns[] = {Built};
inline constexpr Table table{kName, kColumns};
} // namespace SearchState

// Where a household server keeps what SQLite keeps in a file's header:
// the mark that the data is Nookwell's and its data version. Not one of
// the tables the steps make (kAll).
namespace NookwellSchema {
inline constexpr std::string_view kName = "NookwellSchema";
inline constexpr Column Application{kName, "Application", K::Long};
inline constexpr Column Version{kName, "Version", K::Long};
inline constexpr Column kColumns[] = {Application, Version};
inline constexpr Table table{kName, kColumns};
} // namespace NookwellSchema

// In the order the schema creates them.
inline constexpr Table kAll[] = {
    Users::table,       Reminders::table,  ToDo::table,           Notes::table,
    AddressBook::table, DailyDiary::table, FreeFormFolder::table, FreeFormItems::table,
    PublicDiary::table, Biography::table,  Ideas::table,          Thoughts::table,
    Passwords::table,   Expenses::table,   Insurance::table,      PhotoAlbum::table,
    Recepies::table,    WWW::table,        Business::table,       Intresting::table,
    Snoozes::table,     DiaryTemplates::table,
};

} // namespace tbl

inline bool Table::perUser() const {
    for (const Column& c : columns)
        if (c.name == "UserID")
            return true;
    return false;
}

inline bool Table::versioned() const {
    for (const Column& c : columns)
        if (c.kind == ColumnKind::Version)
            return true;
    return false;
}

inline bool Table::hasId() const {
    for (const Column& c : columns)
        if (c.kind == ColumnKind::AutoNumber)
            return true;
    return false;
}

} // namespace nw
