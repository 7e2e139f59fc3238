/*
 * Declares the interesting-things editor, whose IntrestingID refers to its id text, and the list
 * window that makes that editor and loads on request through LoadIntresting.
 */
#pragma once

#include "kit/RecordEditor.h"
#include "kit/RecordList.h"

namespace nw {

// Interesting things: a list of titles with free text.
class frmAddIntresting : public RecordEditor {
    Q_OBJECT
public:
    explicit frmAddIntresting(const ToolContext& context);
    QString& IntrestingID;
};

class frmIntresting : public RecordListWindow {
    Q_OBJECT
public:
    explicit frmIntresting(const ToolContext& context);
    void LoadIntresting() { Load(); }

protected:
    RecordRow rowFor(const Record& row) const override;
    RecordEditor* createEditor() override { return new frmAddIntresting(context()); }
};

} // namespace nw
