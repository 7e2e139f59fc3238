/*
 * Builds and runs the window of one ringing reminder: its text, a notice when it rings late, a
 * choice of snooze and Close. Two single-shot timers drive it: one plays the chime after 500 ms if
 * chime_ is set, and the other closes the window after 15 seconds unless holdOpen or private mode
 * has stopped it. closeEvent turns every way of going into one closed() signal, and adds
 * dismissed() only when the person closed it. In private mode a close only hides the window until
 * setPrivate(false) brings it back. Snooze only emits snoozeRequested; the owner ends the window
 * with closeSnoozed().
 */
#include "reminders/frmAlarm.h"

#include "data/AppPaths.h"
#include "data/Clock.h"
#include "desktop/Commands.h"
#include "data/StoredText.h"
#include "desktop/Sound.h"
#include "data/Twips.h"
#include "desktop/WindowPlacement.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace nw {

frmAlarm::frmAlarm(const QString& reminder, const QDateTime& lateSince)
    : QWidget(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint |
                           Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint) {
    setObjectName(QStringLiteral("frmAlarm"));
    setWindowTitle(tr("Alarm"));
    // An accepted close deletes the window, so the destructor runs afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    // A row taller than of old, for the snooze.
    setFixedSize(twipsToPixels(4530, logicalDpiX()), twipsToPixels(2940, logicalDpiY()));

    auto* Label1 = new QLabel(QStringLiteral("An Alarm was Scheduled For :"), this);
    Label1->setObjectName(QStringLiteral("Label1"));

    // The real text is kept so that setPrivate(false) can put it back after kPrivateText has
    // replaced it.
    reminder_ = reminder;
    lblReminder = new QLabel(reminder, this);
    lblReminder->setObjectName(QStringLiteral("lblReminder"));
    lblReminder->setFrameShape(QFrame::Box);
    lblReminder->setWordWrap(true);
    lblReminder->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Plain text, so markup in a reminder shows literally.
    lblReminder->setTextFormat(Qt::PlainText);
    lblReminder->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    lblReminder->setMargin(4);
    QFont bold(QStringLiteral("Arial"));
    bold.setPointSizeF(9);
    bold.setBold(true);
    lblReminder->setFont(bold);
    // Navy on light yellow in any desktop theme.
    QPalette note = lblReminder->palette();
    note.setColor(QPalette::Window, QColor(0xFF, 0xFF, 0xC0));
    note.setColor(QPalette::WindowText, QColor(0x00, 0x00, 0x80));
    note.setColor(QPalette::Text, QColor(0x00, 0x00, 0x80));
    lblReminder->setPalette(note);
    lblReminder->setAutoFillBackground(true);
    Label1->setBuddy(lblReminder);

    lblDue = new QLabel(this);
    lblDue->setObjectName(QStringLiteral("lblDue"));
    if (lateSince.isValid())
        lblDue->setText(
            QStringLiteral("It was due at %1 on %2.")
                .arg(forms::shownTime(lateSince.time()), forms::dateText(lateSince.date())));
    // setPrivate later reads whether this text is empty to decide whether the line shows again.
    lblDue->setVisible(lateSince.isValid());

    auto* Label2 =
        new QLabel(QStringLiteral("This will automatically close after 15 seconds."), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    QFont note825(QStringLiteral("Arial"));
    note825.setPointSizeF(8.25);
    note825.setBold(true);
    note825.setItalic(true);
    Label2->setFont(note825);
    Label2->setWordWrap(true);

    cmdClose = makeButton("cmdClose", QStringLiteral("Close"), this);
    cmdClose->setDefault(true);
    // Close goes through close(), so closeEvent decides whether this dismisses the reminder or
    // only puts the window away.
    connect(cmdClose, &QPushButton::clicked, this, &QWidget::close);

    cboSnooze = new QComboBox(this);
    cboSnooze->setObjectName(QStringLiteral("cboSnooze"));
    cboSnooze->setAccessibleName(tr("Snooze for"));
    cboSnooze->addItem(tr("5 minutes"), 5);
    cboSnooze->addItem(tr("10 minutes"), 10);
    cboSnooze->addItem(tr("15 minutes"), 15);
    cboSnooze->addItem(tr("30 minutes"), 30);
    cboSnooze->addItem(tr("1 hour"), 60);
    // Index 1 is 10 minutes, the choice until setSnoozeMinutes picks another.
    cboSnooze->setCurrentIndex(1);
    cmdSnooze = makeButton("cmdSnooze", tr("&Snooze"), this);
    // The window stays open after this; only closeSnoozed() ends it as snoozed.
    connect(cmdSnooze, &QPushButton::clicked, this,
            [this] { Q_EMIT snoozeRequested(snoozeMinutes()); });
    // Someone choosing how long is not left with a window that vanishes.
    connect(cboSnooze, &QComboBox::activated, this, &frmAlarm::holdOpen);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(lblReminder, 1);
    layout->addWidget(lblDue);
    auto* snooze = new QHBoxLayout;
    snooze->addStretch(1);
    snooze->addWidget(cboSnooze);
    snooze->addWidget(cmdSnooze);
    layout->addLayout(snooze);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(Label2, 1);
    bottom->addWidget(cmdClose, 0, Qt::AlignBottom);
    layout->addLayout(bottom);

    // The chime once, half a second in; the sound plays on by itself.
    Timer1 = new Timer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(500);
    Timer1->setSingleShot(true);
    // chime_ is read when the timer fires, so setChime(false) called after construction but within
    // 500 ms still silences it.
    connect(Timer1, &Timer::timeout, this, [this] {
        if (chime_)
            Sound::PlayWaveFile(AppPaths::asset(QStringLiteral("tantan.wav")));
    });
    Timer3 = new Timer(this);
    Timer3->setObjectName(QStringLiteral("Timer3"));
    Timer3->setInterval(15000);
    Timer3->setSingleShot(true);
    connect(Timer3, &Timer::timeout, this, [this] {
        // The flag keeps closeEvent from emitting dismissed(). It is cleared afterwards because in
        // private mode the close is refused, and a later close by the person must count as a
        // dismissal.
        expiring_ = true;
        close();
        expiring_ = false; // put away while locked: it may be closed later
    });
    Timer1->start();
    Timer3->start();

    centreOnScreen(this);
    cmdClose->setFocus();
}

void frmAlarm::setSnoozeMinutes(int minutes) {
    // A number of minutes not on the list, such as 20, leaves the current choice in place.
    const int at = cboSnooze->findData(minutes);
    if (at >= 0)
        cboSnooze->setCurrentIndex(at);
}

int frmAlarm::snoozeMinutes() const {
    // The item data holds the minutes given in addItem, so "1 hour" yields 60.
    return cboSnooze->currentData().toInt();
}

void frmAlarm::holdOpen() {
    Timer3->stop();
}

void frmAlarm::closeSnoozed() {
    // Set before close() so that closeEvent emits closed() without dismissed().
    snoozed_ = true;
    close();
}

void frmAlarm::setPrivate(bool hidden) {
    private_ = hidden;
    // Nothing to snooze until it has rung, after the unlock.
    cboSnooze->setEnabled(!hidden);
    cmdSnooze->setEnabled(!hidden);
    lblReminder->setText(hidden ? kPrivateText : reminder_);
    lblDue->setVisible(!hidden && !lblDue->text().isEmpty());
    // While hidden, nothing closes the window by itself; it waits.
    if (hidden) {
        Timer3->stop();
        return;
    }
    // The full 15 seconds start again whenever the timer is not running.
    if (!Timer3->isActive())
        Timer3->start();
    // A window that was closed while hidden was only put away, so it is shown and raised again
    // here.
    if (putAway_) {
        putAway_ = false;
        show();
        raise();
    }
}

frmAlarm::~frmAlarm() {
    // Emits closed() for a window deleted without a close event, so the signal comes exactly once
    // either way.
    if (!closed_) {
        closed_ = true;
        Q_EMIT closed();
    }
}

void frmAlarm::closeEvent(QCloseEvent* event) {
    // While private and not yet closed, a close is refused and the window is only hidden, marked
    // putAway_.
    if (private_ && !closed_) {
        // Nobody has read it yet: it waits for the unlock.
        event->ignore();
        putAway_ = true;
        hide();
        return;
    }
    event->accept();
    if (!closed_) {
        closed_ = true;
        // dismissed() is emitted only when neither the timer nor a snooze closed the window.
        if (!expiring_ && !snoozed_)
            Q_EMIT dismissed();
        Q_EMIT closed();
    }
}

void frmAlarm::keyPressEvent(QKeyEvent* event) {
    // Escape goes through close() like the Close button, so it dismisses the reminder too.
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace nw
