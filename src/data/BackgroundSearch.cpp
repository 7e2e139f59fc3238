#include "data/BackgroundSearch.h"

#include "data/Database.h"
#include "data/Records.h"

#include <QThread>

namespace nw {

class BackgroundSearch::Worker : public QObject {
public:
    Worker(ConnectionMaker open, std::shared_ptr<std::atomic<quint64>> newest)
        : open_(std::move(open)), newest_(std::move(newest)) {}

    // On the search thread.
    SearchAnswer search(qint64 user, const QString& typed, int limit) {
        SearchAnswer answer;
        try {
            if (!db_)
                db_ = open_();
            answer.built = search::isBuilt(*db_);
            if (!answer.built)
                return answer;
            answer.hits = search::find(*db_, user, typed, limit);
            for (const UserAccount& account : UserAccounts(*db_).list())
                answer.authors.insert(account.id, account.name);
        } catch (const DbError& e) {
            answer.error = e.message();
        } catch (const std::exception& e) {
            answer.error = QString::fromUtf8(e.what());
        }
        return answer;
    }
    bool outdated(quint64 question) const { return question != newest_->load(); }

private:
    ConnectionMaker open_;
    std::shared_ptr<std::atomic<quint64>> newest_;
    std::unique_ptr<Database> db_;
};

BackgroundSearch::BackgroundSearch(ConnectionMaker open, QObject* parent)
    : QObject(parent), newest_(std::make_shared<std::atomic<quint64>>(0)) {
    qRegisterMetaType<SearchAnswer>();
    thread_ = new QThread(this);
    thread_->setObjectName(QStringLiteral("Search"));
    worker_ = new Worker(std::move(open), newest_);
    worker_->moveToThread(thread_);
    thread_->start();
}

BackgroundSearch::~BackgroundSearch() {
    newest_->store(0); // a question still waiting is not worth starting
    thread_->quit();
    thread_->wait();
    // The thread is gone: its connection may close here.
    delete worker_;
}

quint64 BackgroundSearch::ask(qint64 user, const QString& typed, int limit) {
    const quint64 question = newest_->load() + 1;
    newest_->store(question);
    Worker* worker = worker_;
    // Alive while the worker runs: its destructor waits for the thread. An
    // answer still on its way when it goes goes with it.
    BackgroundSearch* asker = this;
    QMetaObject::invokeMethod(
        worker_,
        [worker, asker, question, user, typed, limit] {
            // Asked again meanwhile: only the newest question is searched.
            if (worker->outdated(question))
                return;
            SearchAnswer answer = worker->search(user, typed, limit);
            QMetaObject::invokeMethod(
                asker,
                [asker, question, answer] {
                    // A question asked while this one was searched
                    // wants its own answer.
                    if (question == asker->newest())
                        Q_EMIT asker->answered(question, answer);
                },
                Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
    return question;
}

} // namespace nw
