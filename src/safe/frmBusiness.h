#pragma once

#include "kit/RecordEditor.h"
#include "kit/RecordList.h"

namespace nw {

// Business data: titles and free text, such as bank or client details.
class frmAddBusiness : public RecordEditor {
    Q_OBJECT
public:
    explicit frmAddBusiness(const ToolContext& context);
    QString& BusinessID;
};

class frmBusiness : public RecordListWindow {
    Q_OBJECT
public:
    explicit frmBusiness(const ToolContext& context);
    void LoadBusiness() { Load(); }

protected:
    RecordRow rowFor(const Record& row) const override;
    RecordEditor* createEditor() override { return new frmAddBusiness(context()); }
};

} // namespace nw
