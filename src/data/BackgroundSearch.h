#pragma once

// Searches on a thread of their own, with a connection of their own, so
// typing never waits for the index (a large query on a slow server takes
// seconds). Only the newest question is ever answered: a question asked
// again before an older one was answered replaces it.

#include "data/SearchIndex.h"
#include "data/SecondConnection.h"

#include <QHash>
#include <QObject>

#include <atomic>
#include <memory>

class QThread;

namespace nw {

struct SearchAnswer {
    bool built = true;  // false: the index has not been filled yet
    QList<search::Hit> hits;
    QHash<qint64, QString> authors; // every user's name by ID
    QString error;      // not empty: the search failed, and why
};

class BackgroundSearch : public QObject {
    Q_OBJECT
public:
    // `open` makes the connection, on the search thread, at the first search.
    explicit BackgroundSearch(ConnectionMaker open, QObject* parent = nullptr);
    // Waits for a search under way.
    ~BackgroundSearch() override;

    // Asks for `user`'s own and the shared rows that match `typed`; the
    // number of the question, as answered() gives it back.
    quint64 ask(qint64 user, const QString& typed, int limit);
    // The newest question's number.
    quint64 newest() const { return newest_->load(); }

Q_SIGNALS:
    // The answer to the newest question, on the thread that asked.
    void answered(quint64 question, const nw::SearchAnswer& answer);

private:
    class Worker;
    // Shared with the worker, which may outlive a question's asker.
    std::shared_ptr<std::atomic<quint64>> newest_;
    QThread* thread_ = nullptr;
    Worker* worker_ = nullptr;
};

} // namespace nw

Q_DECLARE_METATYPE(nw::SearchAnswer)
