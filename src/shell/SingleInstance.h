#pragma once

#include <QObject>
#include <QString>

#include <memory>

class QLocalServer;
class QLockFile;

namespace nw {

// One running Nookwell per data folder: a second start asks the running one
// to come forward and ends, so no alarm ever rings twice.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    explicit SingleInstance(const QString& dataDir, QObject* parent = nullptr);
    ~SingleInstance() override;

    // True when this process is now the one for the folder. False when
    // another one runs; it has then been asked to come forward.
    bool claim();

    static QString serverName(const QString& dataDir);

Q_SIGNALS:
    void activationRequested();

private:
    bool askRunningOne() const;

    QString dataDir_;
    QString name_;
    std::unique_ptr<QLockFile> lock_;
    QLocalServer* server_ = nullptr;
};

} // namespace nw
