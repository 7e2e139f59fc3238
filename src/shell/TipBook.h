#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace nw {

// The tips of the tip-of-the-day window: one tip per line of a text file,
// shown in random order with repeats allowed.
class TipBook {
public:
    // Gives a number in [0, 1); tests pass their own sequence.
    using Random = std::function<double()>;

    explicit TipBook(Random random = {});

    // Reads every line, empty ones included, then picks a random tip. False
    // when there is no readable file at `path`; the book is then empty.
    bool LoadTips(const QString& path);
    // Picks a tip at random; every tip is equally likely.
    void ShowRandomTip();

    bool isEmpty() const { return TipList.isEmpty(); }
    int count() const { return int(TipList.size()); }
    // 1-based; 0 while the book is empty.
    int index() const { return TipIndex; }
    // The tip on show; empty while the book is empty.
    QString currentTip() const;

    // What the window shows in the tip's place when the file is missing.
    static QString missingFileText(const QString& fileName = QStringLiteral("TIPOFDAY.TXT"));

private:
    Random random_;
    QStringList TipList;
    int TipIndex = 0;
};

} // namespace nw
