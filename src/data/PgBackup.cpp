#include "data/PgDatabase.h"

#include "data/Backup.h"
#include "data/DataChoice.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

namespace nw {

QString PgDatabase::copyUnavailable() const {
    if (!Backup::serverDumpProgram().isEmpty())
        return {};
    return QStringLiteral("The data is kept on a household server, whose own backup "
                          "(pg_dump) keeps it; pg_dump is not installed here.");
}

CopyOutcome PgDatabase::copyInto(const CopyOrder& order) {
    CopyOutcome out;
    const QString& temporary = order.file;
    QProcess dump;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const auto& [name, value] : clientVariables())
        environment.insert(name, value);
    // The password goes in a password file of its own that only this user
    // can read, for as long as the dump runs: never in its environment,
    // which stays readable while it runs.
    QTemporaryDir passwordFolder;
    if (const QString password = usedPassword(); !password.isEmpty()) {
        QFile file(passwordFolder.filePath(QStringLiteral("pgpass")));
        if (!passwordFolder.isValid() || !file.open(QIODevice::WriteOnly) ||
            !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) ||
            file.write(datachoice::passwordFileLine({{}, {}, {}, {}, password})) < 0 ||
            !file.flush()) {
            out.error = QStringLiteral("pg_dump could not be given the server's password (%1).")
                         .arg(file.errorString());
            return out;
        }
        environment.insert(QStringLiteral("PGPASSFILE"), file.fileName());
    }
    dump.setProcessEnvironment(environment);
    dump.setProcessChannelMode(QProcess::SeparateChannels);
    dump.start(Backup::serverDumpProgram(),
               {QStringLiteral("--format=custom"), QStringLiteral("--no-password"),
                QStringLiteral("--file=") + temporary});
    if (!dump.waitForStarted()) {
        out.error = QStringLiteral("pg_dump could not be started (%1).").arg(dump.errorString());
        return out;
    }
    // No pages to count: the progress only learns that it goes on. It is
    // asked once before the first wait, so a cancel is never too late for
    // a small database.
    do {
        if (order.progress && !order.progress(0, 0)) {
            dump.kill();
            dump.waitForFinished();
            out.cancelled = true;
            out.error = QStringLiteral("The backup was cancelled.");
            return out;
        }
    } while (!dump.waitForFinished(100));
    if (dump.exitStatus() != QProcess::NormalExit || dump.exitCode() != 0) {
        const QString said = QString::fromLocal8Bit(dump.readAllStandardError()).trimmed();
        out.error = QStringLiteral("pg_dump could not copy the server's data%1")
                     .arg(said.isEmpty() ? QStringLiteral(".") : QStringLiteral(": ") + said);
        return out;
    }
    out.ok = true;
    return out;
}

} // namespace nw
