#include "exchange/Exchange.h"

#include "data/AppPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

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

OutFile::OutFile(const QString& target) : file_(target) {
    // Written over the data, the export would take everybody's data with it.
    const QString canonical = QFileInfo(target).canonicalFilePath();
    const QString database = QFileInfo(AppPaths::databasePath()).canonicalFilePath();
    if (!canonical.isEmpty() && !database.isEmpty())
        for (const char* companion : {"", "-wal", "-shm", "-journal"})
            if (canonical == database + QLatin1String(companion))
                throw ExchangeError(tr("%1 holds Nookwell's data; please choose another file.")
                                        .arg(shown(target)));
    if (QFileInfo(target).isDir())
        throw ExchangeError(tr("%1 is a folder; please choose a file.").arg(shown(target)));
    if (!file_.open(QIODevice::WriteOnly))
        throw ExchangeError(tr("The file %1 cannot be written: %2").arg(shown(target), file_.errorString()));
    // Empty yet: from here on only its owner can read it, whatever the
    // file it replaces allowed.
    if (!file_.setPermissions(QFile::ReadOwner | QFile::WriteOwner)) {
        file_.cancelWriting();
        throw ExchangeError(tr("The file %1 cannot be made private: %2")
                                .arg(shown(target), file_.errorString()));
    }
}

OutFile::~OutFile() {
    if (!committed_) {
        file_.cancelWriting();
        file_.commit(); // after cancelWriting: removes the file beside the target
    }
}

void OutFile::write(const QByteArray& bytes) {
    if (file_.write(bytes) != bytes.size())
        throw ExchangeError(tr("The file %1 cannot be written: %2")
                                .arg(shown(file_.fileName()), file_.errorString()));
}

void OutFile::commit() {
    committed_ = true;
    if (!file_.commit())
        throw ExchangeError(tr("The file %1 cannot be written: %2")
                                .arg(shown(file_.fileName()), file_.errorString()));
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
        // A CSV header naming the columns of a password list.
        if (line.contains("TITLE") && line.contains("PASSWORD") && line.contains(','))
            return Kind::Passwords;
        return Kind::Unknown;
    }
    return Kind::Unknown;
}

} // namespace nw::exchange
