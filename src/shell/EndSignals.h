#pragma once

#include <QObject>

class QSocketNotifier;

namespace nw {

// Turns SIGTERM, SIGINT and SIGHUP into `endRequested` on the event loop,
// so the program ends as at the end of the desktop session: open work
// saved, the database closed. The handler itself only writes a byte to a
// pipe. A second signal while the first is being handled ends the program
// at once. One instance at a time; the handlers are restored when it goes.
class EndSignals : public QObject {
    Q_OBJECT
public:
    explicit EndSignals(QObject* parent = nullptr);
    ~EndSignals() override;
    EndSignals(const EndSignals&) = delete;
    EndSignals& operator=(const EndSignals&) = delete;

Q_SIGNALS:
    void endRequested(int signal);

private:
    void readSignal();
    QSocketNotifier* notifier_ = nullptr;
};

} // namespace nw
