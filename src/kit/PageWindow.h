#pragma once

#include "kit/Leavable.h"

#include <QWidget>

namespace nw {

// A tool window whose typed work waits for its own "Save" (a diary page).
// However it is left, with changes it first asks "Save changes?": Save
// writes them, Don't Save gives them up, Cancel stays.
class PageWindow : public QWidget, public Leavable {
    Q_OBJECT
public:
    using QWidget::QWidget;

    bool leave(Leaving how) override;
    // The text of its text boxes, when it has changes.
    QString unsavedText() const override;

protected:
    virtual bool hasChanges() const = 0;
    // False when nothing could be written (the user has been told).
    virtual bool saveChanges() = 0;
    // Saved or given up: what is shown now counts as unchanged.
    virtual void forgetChanges() = 0;

    void closeEvent(QCloseEvent* event) override;
};

} // namespace nw
