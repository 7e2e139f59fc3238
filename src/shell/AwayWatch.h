#pragma once

#include <QDateTime>
#include <QObject>

namespace nw {

// Tells when the person at the computer went away: the last key or mouse
// input anywhere in the program (on the program's clock), and the
// desktop's word that its screen locked, where it gives one.
class AwayWatch : public QObject {
    Q_OBJECT
public:
    explicit AwayWatch(QObject* parent = nullptr);
    ~AwayWatch() override;

    QDateTime lastInput() const { return last_; }
    void touch();

Q_SIGNALS:
    void desktopLocked();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private Q_SLOTS:
    void screenSaverActive(bool active);

private:
    QDateTime last_;
};

} // namespace nw
