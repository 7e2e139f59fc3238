#include "data/MoveData.h"

#include "data/Database.h"
#include "data/Passwords.h"
#include "data/Records.h"
#include "data/Schema.h"
#include "data/SearchIndex.h"
#include "data/Vault.h"

#include <QCoreApplication>

#include <map>

namespace nw {

namespace {

QString quoted(std::string_view name) {
    return QLatin1Char('"') + QString::fromLatin1(name.data(), qsizetype(name.size())) +
           QLatin1Char('"');
}

qint64 countOf(Database& db, const Table& table) {
    auto st = db.prepare(QStringLiteral("SELECT COUNT(*) FROM ") + quoted(table.name));
    return st.next() ? st.value(0).toLongLong() : 0;
}

// SQLite keeps what it is given; a server's integer column takes a number
// only. A number written as text is that number; anything else stops the
// move, naming where it is.
QVariant forServer(const Column& column, const QVariant& value, const Table& table,
                   const QVariant& id) {
    if (value.isNull() || !value.isValid())
        return value;
    switch (column.kind) {
    case ColumnKind::AutoNumber:
    case ColumnKind::Long:
    case ColumnKind::Short:
    case ColumnKind::YesNo:
    case ColumnKind::Version: {
        if (boundAs(value) == Bound::Integer)
            return value;
        bool ok = false;
        const qint64 number = value.toString().trimmed().toLongLong(&ok);
        if (ok)
            return number;
        throw DbError(
            QStringLiteral("Nothing was moved: %1 (row %2) holds \"%3\" where a "
                           "number belongs (%4).")
                .arg(table.text(), id.toString(), value.toString().left(40), column.text()));
    }
    case ColumnKind::Bytes:
        return boundAs(value) == Bound::Bytes ? value : QVariant(value.toString().toUtf8());
    case ColumnKind::Text:
    case ColumnKind::DateValue:
        return boundAs(value) == Bound::Bytes ? QVariant(QString::fromUtf8(value.toByteArray()))
                                              : QVariant(value.toString());
    }
    return value;
}

// This file's texts, for Qt's translation.
struct Texts {
    Q_DECLARE_TR_FUNCTIONS(MoveData)
};

// The accounts that still keep a password in an earlier version's cipher
// form, which the fixed key reverses: a login password not yet hashed, or a
// vault entry an older copy of the program wrote. Only that user's own
// login can bring them up to date: hashing what the old form deciphers to
// would lock out a user whose password held a character the old cipher
// dropped or could not write, and a vault key comes from the password.
QStringList accountsInOldForm(Database& from) {
    std::map<qint64, QString> names;
    std::map<qint64, bool> old;
    namespace U = tbl::Users;
    namespace P = tbl::Passwords;
    auto users = from.prepare(QStringLiteral("SELECT %1, %2, %3 FROM %4")
                                  .arg(quoted(U::ID.name), quoted(U::Name.name),
                                       quoted(U::Password.name), quoted(U::kName)));
    while (users.next()) {
        const qint64 id = users.value(0).toLongLong();
        names[id] = users.value(1).toString();
        const QString stored = users.value(2).toString();
        if (!stored.isEmpty() && !passwords::isHash(stored))
            old[id] = true;
    }
    auto entries = from.prepare(QStringLiteral("SELECT %1, %2 FROM %3 WHERE %2 IS NOT NULL")
                                    .arg(quoted(P::UserID.name), quoted(P::Password.name),
                                         quoted(P::kName)));
    while (entries.next()) {
        const QString stored = entries.value(1).toString();
        if (!stored.isEmpty() && !vault::isSealed(stored) && vault::isOldForm(stored))
            old[entries.value(0).toLongLong()] = true;
    }
    QStringList accounts;
    for (const auto& entry : old) {
        const auto name = names.find(entry.first);
        accounts << (name != names.end() ? name->second
                                         : Texts::tr("the removed user %1").arg(entry.first));
    }
    return accounts;
}

} // namespace

void moveToServer(Database& from, Database& to,
                  const std::function<bool(qint64, qint64)>& progress) {
    if (const QStringList old = accountsInOldForm(from); !old.isEmpty())
        throw DbError(
            (old.size() == 1
                 ? Texts::tr("Nothing was moved: %1 still keeps passwords in the form of an "
                             "earlier version of Nookwell, which must never reach the server. "
                             "That user logs in once on this computer first (that brings the "
                             "account up to date); then move again.")
                 : Texts::tr("Nothing was moved: %1 still keep passwords in the form of an "
                             "earlier version of Nookwell, which must never reach the server. "
                             "Each of them logs in once on this computer first (that brings "
                             "the account up to date); then move again."))
                .arg(old.join(QStringLiteral(", "))));
    qint64 total = 0;
    for (const Table& table : schema::tables())
        total += countOf(from, table);

    // The index is built from years of rows in a few statements.
    const LongWork longWork(to);
    Transaction tx(to);
    if (const qint64 users = countOf(to, tbl::Users::table); users > 0)
        throw DbError(QStringLiteral("The server already holds a household's data (%1 users). "
                                     "Nookwell does not merge two households' data; nothing was "
                                     "moved.")
                          .arg(users));
    qint64 done = 0;
    const auto report = [&] {
        if (progress && !progress(done, total))
            throw DbError(QStringLiteral("The move was cancelled; nothing was moved."));
    };
    report();
    for (const Table& table : schema::tables()) {
        if (countOf(to, table) > 0)
            throw DbError(QStringLiteral("The server's %1 table is not empty; nothing was moved.")
                              .arg(table.text()));
        QStringList names;
        QStringList marks;
        for (const Column& c : table.columns) {
            names << quoted(c.name);
            marks << QStringLiteral("?");
        }
        const QString list = names.join(QStringLiteral(", "));
        auto read = from.prepare(QStringLiteral("SELECT ") + list + QStringLiteral(" FROM ") +
                                 quoted(table.name));
        auto write = to.prepare(QStringLiteral("INSERT INTO ") + quoted(table.name) +
                                QStringLiteral(" (") + list + QStringLiteral(") VALUES (") +
                                marks.join(QStringLiteral(", ")) + QLatin1Char(')'));
        while (read.next()) {
            const QVariant id = table.hasId() ? read.value(0) : QVariant();
            for (int c = 0; c < int(table.columns.size()); ++c)
                write.bind(c + 1, forServer(table.columns[c], read.value(c), table, id));
            write.run();
            write.reset();
            if (++done % 200 == 0)
                report();
        }
        // New rows are numbered after every ID this computer ever gave,
        // deleted rows' too: a removed user's ID (and the public entries
        // still under it) never passes to somebody new.
        for (const Column& c : table.columns)
            if (c.kind == ColumnKind::AutoNumber)
                to.numberAfter(table.text(), c.text(), from.highestIdGiven(table.text()));
    }
    search::rebuild(to);
    done = total;
    report();
    tx.commit();
}

} // namespace nw
