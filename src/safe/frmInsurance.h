#pragma once

#include "kit/RecordEditor.h"
#include "kit/RecordList.h"

namespace nw {

// One insurance policy: company, kind, agent, amount, maturity and plan.
class frmAddInsurance : public RecordEditor {
    Q_OBJECT
public:
    explicit frmAddInsurance(const ToolContext& context);
    QString& InsuranceID;
};

class frmInsurance : public RecordListWindow {
    Q_OBJECT
public:
    explicit frmInsurance(const ToolContext& context);
    void LoadInsurance() { Load(); }

protected:
    RecordRow rowFor(const Record& row) const override;
    RecordEditor* createEditor() override { return new frmAddInsurance(context()); }
};

} // namespace nw
