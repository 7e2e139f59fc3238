#pragma once

#include <QDateTime>
#include <QWidget>

class QComboBox;
class QLabel;
class QPushButton;

namespace nw {

class Timer;

// The window of one ringing reminder: a small window of its own, above the
// others and in reach whatever else is open. It chimes once after half a
// second and closes by itself after 15 seconds.
class frmAlarm : public QWidget {
    Q_OBJECT
public:
    // `lateSince`: when a reminder that rings late was due; invalid when it
    // rings on time.
    frmAlarm(const QString& reminder, const QDateTime& lateSince = {});
    ~frmAlarm() override;

    // The reminder shown, as decimal text.
    QString AMID;

    // Hidden: only that an alarm is due shows, and the window waits to be
    // seen; closed meanwhile, it is only put away. Shown again, it comes
    // back if it was put away and closes by itself as usual.
    void setPrivate(bool hidden);
    static inline const QString kPrivateText =
        QStringLiteral("An alarm is due. Unlock Nookwell to see it.");

    // Whether it chimes (before it shows); on by default.
    void setChime(bool chime) { chime_ = chime; }
    // The snooze offered first, in minutes.
    void setSnoozeMinutes(int minutes);
    int snoozeMinutes() const;
    // Closes it as snoozed: neither dismissed nor expired.
    void closeSnoozed();
    // It no longer closes by itself.
    void holdOpen();

Q_SIGNALS:
    // Once, however the window went.
    void closed();
    // The person closed it (Close, Escape or the close box) before it
    // closed by itself.
    void dismissed();
    // "Snooze" was pressed: the window stays until closeSnoozed().
    void snoozeRequested(int minutes);

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QLabel* lblReminder = nullptr;
    QLabel* lblDue = nullptr;
    QPushButton* cmdClose = nullptr;
    QComboBox* cboSnooze = nullptr;
    QPushButton* cmdSnooze = nullptr;
    Timer* Timer1 = nullptr;
    Timer* Timer3 = nullptr;
    bool closed_ = false;
    bool private_ = false;
    bool putAway_ = false;
    bool chime_ = true;
    bool expiring_ = false; // closing by itself
    bool snoozed_ = false;
    QString reminder_;
};

} // namespace nw
