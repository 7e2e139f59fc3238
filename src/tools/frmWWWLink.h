#pragma once

#include "kit/RecordEditor.h"
#include "kit/RecordList.h"

class QComboBox;

namespace nw {

class frmAddWWW : public RecordEditor {
    Q_OBJECT
public:
    explicit frmAddWWW(const ToolContext& context);
    QString& WWWID;

protected:
    Fields fieldsToSave() const override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QComboBox* cboRating = nullptr;
};

// Favourite web links with a rating, opened in the browser from the list.
class frmWWWLink : public RecordListWindow {
    Q_OBJECT
public:
    explicit frmWWWLink(const ToolContext& context);
    void LoadWWW() { Load(); }
    // The selected link in the user's browser, by the program's address rule.
    void OpenURL();

protected:
    RecordRow rowFor(const Record& row) const override;
    RecordEditor* createEditor() override { return new frmAddWWW(context()); }
};

// "Very Good" … "Very Poor" for the stored 0 … 4; empty for anything else.
QString ratingLabel(const QVariant& stored);

} // namespace nw
