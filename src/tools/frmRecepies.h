#pragma once

#include "kit/RecordEditor.h"
#include "kit/RecordList.h"

namespace nw {

class frmAddRecepie : public RecordEditor {
    Q_OBJECT
public:
    explicit frmAddRecepie(const ToolContext& context);
    QString& RecepiesID;
};

// Favourite recipes: the name and cooking time side by side.
class frmRecepies : public RecordListWindow {
    Q_OBJECT
public:
    explicit frmRecepies(const ToolContext& context);
    void LoadRecepies() { Load(); }

protected:
    RecordRow rowFor(const Record& row) const override;
    RecordEditor* createEditor() override { return new frmAddRecepie(context()); }
};

} // namespace nw
