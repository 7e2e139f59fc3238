#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

class QWidget;

namespace nw {

// Hides what the program's windows show while it is locked, without closing
// any of them: a modal editor keeps its loop and its typed text, and each
// window gets back exactly what it showed, its focus included. A window
// shown while the veil is down is covered as it appears.
class LockVeil : public QObject {
    Q_OBJECT
public:
    static inline const QString kCoverText = QStringLiteral("Nookwell is locked.");

    using QObject::QObject;
    ~LockVeil() override;

    // Every visible window of the program, and `evenHidden` (a main window
    // waiting in the tray). Alarms hide their own text and stay as they are.
    void cover(const QList<QWidget*>& evenHidden);
    // A window, and whatever it opens, that stays uncovered: the prompt.
    void spare(QWidget* window);
    void lift();
    bool covering() const { return down_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Veiled {
        QPointer<QWidget> window;
        QList<QPointer<QWidget>> hidden;
        QPointer<QWidget> focus;
        QPointer<QWidget> cover;
    };
    void veil(QWidget* window);
    bool spared(const QWidget* window) const;

    bool down_ = false;
    QList<Veiled> veiled_;
    QList<QPointer<QWidget>> spared_;
};

} // namespace nw
