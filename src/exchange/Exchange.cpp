#include "exchange/Exchange.h"

#include "data/AppPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace nw::exchange {

namespace {

QString tr(const char* text) {
    return QCoreApplication::translate("nw::exchange", text);
}

QString shown(const QString& path) {
    return QDir::toNativeSeparators(path);
}

} // namespace

QString Report::summary() const {
    return tr("%1 imported, %2 changed, %3 skipped.").arg(imported).arg(changed).arg(skipped);
}

QString Report::text() const {
    QStringList all = lines;
    all << summary();
    return all.join(QLatin1Char('\n'));
}

AskDuplicates answer(Duplicates choice) {
    return [choice](int) { return std::optional<Duplicates>(choice); };
}

std::optional<Duplicates> decide(int count, const AskDuplicates& ask) {
    if (count == 0)
        return Duplicates::Add; // nothing is here already: nothing to skip
    return ask(count);
}

AskDuplicates asking(std::function<std::optional<bool>(int count)> addAgain) {
    return [addAgain = std::move(addAgain)](int count) -> std::optional<Duplicates> {
        const std::optional<bool> add = addAgain(count);
        if (!add)
            return std::nullopt;
        return *add ? Duplicates::Add : Duplicates::Skip;
    };
}

QByteArray readFile(const QString& path, qint64 limit) {
    const QFileInfo info(path);
    if (info.isDir())
        throw ExchangeError(tr("%1 is a folder, not a file.").arg(shown(path)));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw ExchangeError(tr("%1 cannot be read: %2").arg(shown(path), file.errorString()));
    // A device or a pipe has no size: read at most one byte past the limit.
    const QByteArray bytes = file.read(limit + 1);
    if (bytes.size() > limit)
        throw ExchangeError(tr("%1 is too large to import (more than %2 MB).")
                                .arg(shown(path))
                                .arg(limit / (1024 * 1024)));
    if (file.error() != QFile::NoError)
        throw ExchangeError(tr("%1 cannot be read: %2").arg(shown(path), file.errorString()));
    return bytes;
}

QString decodeText(const QByteArray& bytes) {
    QByteArrayView view(bytes);
    if (view.startsWith("\xEF\xBB\xBF"))
        view = view.sliced(3);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(view);
    if (!utf8.hasError())
        return text;
    return QString::fromLatin1(view);
}

OutFile::OutFile(const QString& target) : target_(QFileInfo(target).absoluteFilePath()) {
    const QFileInfo info(target_);
    // Written over the data, the export would take everybody's data with it.
    const QString canonical = info.canonicalFilePath();
    const QString database = QFileInfo(AppPaths::databasePath()).canonicalFilePath();
    if (!canonical.isEmpty() && !database.isEmpty())
        for (const char* companion : {"", "-wal", "-shm", "-journal"})
            if (canonical == database + QLatin1String(companion))
                throw ExchangeError(
                    tr("%1 holds Nookwell's data; please choose another file.").arg(shown(target)));
    if (info.isDir())
        throw ExchangeError(tr("%1 is a folder; please choose a file.").arg(shown(target)));
    // A link planted where the file goes would send the export elsewhere.
    if (info.isSymLink())
        throw ExchangeError(
            tr("%1 is a link to another file; please choose the file itself.").arg(shown(target)));
    // Made with O_EXCL and mode 0600 beside the target: nobody else can
    // open it, not even for the moment before a mode is set.
    temporary_.setFileTemplate(
        info.dir().filePath(QLatin1Char('.') + info.fileName() + QStringLiteral(".XXXXXX")));
    if (!temporary_.open())
        throw ExchangeError(
            tr("The file %1 cannot be written: %2").arg(shown(target), temporary_.errorString()));
}

OutFile::~OutFile() = default; // an uncommitted file beside the target is removed

void OutFile::write(const QByteArray& bytes) {
    if (temporary_.write(bytes) != bytes.size())
        throw ExchangeError(
            tr("The file %1 cannot be written: %2").arg(shown(target_), temporary_.errorString()));
}

void OutFile::commit() {
    // On the disk before it takes the name; the rename replaces the target
    // at once, a link there included, never the file a link points to.
    if (!temporary_.flush() || ::fsync(temporary_.handle()) != 0 ||
        ::rename(QFile::encodeName(temporary_.fileName()).constData(),
                 QFile::encodeName(target_).constData()) != 0)
        throw ExchangeError(tr("The file %1 cannot be written: %2")
                                .arg(shown(target_), QString::fromLocal8Bit(std::strerror(errno))));
    temporary_.setAutoRemove(false);
}

Kind kindOf(const QString& path) {
    const QFileInfo info(path);
    if (info.isDir())
        return Kind::DiaryFolder;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Kind::Unknown;
    // The first line that says something tells.
    QByteArray head = file.read(4096);
    if (head.startsWith("\xEF\xBB\xBF"))
        head.remove(0, 3);
    for (const QByteArray& raw : head.split('\n')) {
        const QByteArray line = raw.trimmed().toUpper();
        if (line.isEmpty())
            continue;
        if (line.startsWith("BEGIN:VCALENDAR"))
            return Kind::Calendar;
        if (line.startsWith("BEGIN:VCARD"))
            return Kind::Contacts;
        // A CSV header with a password column (Title,Password or a
        // browser's name,login_password).
        if (line.contains("PASSWORD") && line.contains(','))
            return Kind::Passwords;
        return Kind::Unknown;
    }
    return Kind::Unknown;
}

} // namespace nw::exchange
