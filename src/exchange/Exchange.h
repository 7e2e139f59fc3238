#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryFile>

#include <functional>
#include <optional>
#include <stdexcept>

// What every exchange with another program shares: the import's report,
// the one question about duplicates, reading a file with bounds, writing
// one that is the owner's alone, and telling a file's kind by its content.
namespace nw::exchange {

// A file that cannot be read, written or understood; message() says which
// and why, in a sentence the user can act on. Nothing was imported.
class ExchangeError : public std::runtime_error {
public:
    explicit ExchangeError(const QString& message)
        : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& message() const { return message_; }

private:
    QString message_;
};

// What an import did. `lines` has one line per item changed on the way in
// or skipped, each saying what and why.
struct Report {
    int imported = 0; // stored as they were
    int changed = 0;  // stored, but something of them could not be kept
    int skipped = 0;  // not stored
    QStringList lines;

    void change(const QString& line) {
        ++changed;
        lines << line;
    }
    void skip(const QString& line) {
        ++skipped;
        lines << line;
    }
    // "3 imported, 1 changed, 2 skipped."
    QString summary() const;
    // The lines, then the summary, one per line.
    QString text() const;
};

// Items of the file that are here already (the same UID, or the same title
// and user name): stored once more, or left out.
enum class Duplicates { Skip, Add };
// Asked once per import, before anything is written, with how many of the
// file's items are here already; std::nullopt cancels the import.
using AskDuplicates = std::function<std::optional<Duplicates>(int count)>;
// An answer given beforehand (the command line's --on-duplicate).
AskDuplicates answer(Duplicates choice);
// What to do with the `count` items that are here already: asked only
// when there are any; std::nullopt when cancelled.
std::optional<Duplicates> decide(int count, const AskDuplicates& ask);
// A window's question: `addAgain` answers true (add), false (skip), or
// nothing (cancel).
AskDuplicates asking(std::function<std::optional<bool>(int count)> addAgain);

// Progress through a long import: false stops it, and nothing is stored.
using Progress = std::function<bool(int done, int total)>;

// Files larger than this are refused before they are read: no calendar,
// address book or password list of a person comes near it.
inline constexpr qint64 kMaxFileSize = 64 * 1024 * 1024;

// The whole file, read with bounds: a folder, a missing or unreadable
// file, or one larger than `limit` throws ExchangeError.
QByteArray readFile(const QString& path, qint64 limit = kMaxFileSize);

// Text as read from a file: UTF-8 (a byte order mark dropped), else
// Latin-1, so a byte is never lost.
QString decodeText(const QByteArray& bytes);

// A file written under another name beside the target, readable by its
// owner alone from its creation, and given the target's name only when
// complete: a failure or a kill leaves the target as it was. The data file
// of the program, a folder and a link are refused as a target.
class OutFile {
public:
    explicit OutFile(const QString& target);
    ~OutFile();
    OutFile(const OutFile&) = delete;
    OutFile& operator=(const OutFile&) = delete;
    void write(const QByteArray& bytes);
    void commit();

private:
    QString target_;
    QTemporaryFile temporary_;
};

// What a file holds, by its content (never by its name).
enum class Kind { Unknown, Calendar, Contacts, Passwords, DiaryFolder };
Kind kindOf(const QString& path);

} // namespace nw::exchange
