#pragma once

#include "data/Tables.h"

#include <QObject>

namespace nw {

// Tells open windows that rows of a table changed behind them (an alarm
// that rang moved or deleted its reminder), so that they show it.
class RecordChanges : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    void tell(const Table& table) { Q_EMIT changed(table.text()); }

Q_SIGNALS:
    void changed(const QString& table);
};

} // namespace nw
