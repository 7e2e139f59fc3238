#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

class QWidget;

namespace nw {

// Hides what the program's windows show while it is locked, without closing
// any of them: a modal editor keeps its loop and its typed text, and each
// window gets back exactly what it showed, its focus included.
class LockVeil : public QObject {
    Q_OBJECT
public:
    static inline const QString kCoverText = QStringLiteral("Nookwell is locked.");

    using QObject::QObject;
    ~LockVeil() override;

    // Every visible window of the program but `spared` (and alarms, which
    // hide their own text).
    void cover(const QList<QWidget*>& spared);
    void lift();
    bool covering() const { return !veiled_.isEmpty(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Veiled {
        QPointer<QWidget> window;
        QList<QPointer<QWidget>> hidden;
        QPointer<QWidget> focus;
        QPointer<QWidget> cover;
    };
    QList<Veiled> veiled_;
};

} // namespace nw
