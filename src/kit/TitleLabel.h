#pragma once

#include <QLabel>
#include <QString>

namespace nw {

// The title across the top of every tool window: a leading blank in the
// caption, 18-point bold Tahoma, grey on light grey, 495 twips high. Its
// text is what the accessibility bus reads, so " - Saved" is heard too.
constexpr int kTitleHeightTwips = 495;

class TitleLabel : public QLabel {
    Q_OBJECT
public:
    TitleLabel(const QString& caption, QWidget* parent);

    // The caption the window was given (" Daily Diary").
    const QString& caption() const { return caption_; }
    // A new caption, shown as it is (a page that drops the leading blank
    // once loaded).
    void setCaption(const QString& caption);
    // A page reports a save by " - Saved" after its caption, until the
    // next change.
    void setSaved(bool saved);
    bool isSaved() const { return saved_; }

private:
    QString caption_;
    bool saved_ = false;
};

TitleLabel* makeTitleLabel(const QString& caption, QWidget* parent);

} // namespace nw
