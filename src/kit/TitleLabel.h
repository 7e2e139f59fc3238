#pragma once

#include <QString>

class QLabel;
class QWidget;

namespace nw {

// The title across the top of every tool window: a leading blank in the
// caption, 18-point bold Tahoma, grey on light grey, 495 twips high.
constexpr int kTitleHeightTwips = 495;
QLabel* makeTitleLabel(const QString& caption, QWidget* parent);

} // namespace nw
