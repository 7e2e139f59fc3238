#pragma once

#include <QTextEdit>

namespace nw {

// The rich-text box of the diary pages. Its content is stored as RTF
// (src/rtf); what is pasted or dropped is reduced to what RTF keeps
// here, so nothing that shows in the box is lost at the next save.
class RichTextBox : public QTextEdit {
    Q_OBJECT
public:
    explicit RichTextBox(QWidget* parent = nullptr);

    // RTF, or plain text for a stored value that is not RTF.
    void setRtf(const QString& text);
    QString rtf() const;

    // Paste and drop take RTF, HTML, pictures and plain text. Public, so
    // the formatting toolbar can paste through the same filter.
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;

    // The most one paste or drop takes, in characters (or bytes of RTF);
    // more is refused with a message.
    static constexpr qsizetype kMaxPaste = qsizetype(20) * 1024 * 1024;

protected:
    QMimeData* createMimeDataFromSelection() const override;

private:
    static qsizetype pastedSize(const QMimeData* source);
};

} // namespace nw
