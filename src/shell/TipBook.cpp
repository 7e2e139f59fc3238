/*
 * Reads a tips file into TipList, one entry per line, and picks a tip through random_. TipIndex is
 * the 1-based pick that currentTip reads, and 0 stands for an empty book. LoadTips clears both
 * first, so a failed load leaves the book empty.
 */
#include "shell/TipBook.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStringDecoder>

#include <algorithm>
#include <cmath>

namespace nw {

TipBook::TipBook(Random random) : random_(std::move(random)) {
    // Without a source of its own, the book uses Qt's global generator.
    if (!random_)
        random_ = [] { return QRandomGenerator::global()->generateDouble(); };
}

bool TipBook::LoadTips(const QString& path) {
    TipList.clear();
    TipIndex = 0;
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return false;

    // Tips files are often written with an old editor: fall back to Latin-1
    // when the text is not valid UTF-8.
    auto utf8 = QStringDecoder(QStringDecoder::Utf8);
    QString text = utf8(bytes);
    if (utf8.hasError())
        text = QString::fromLatin1(bytes);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);

    // Windows breaks go first; replacing lone carriage returns first would turn each CRLF into two
    // line breaks and an empty tip.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    TipList = text.split(QLatin1Char('\n'));
    // A final line break ends the last line; it does not start another one.
    if (TipList.last().isEmpty())
        TipList.removeLast();

    ShowRandomTip();
    return true;
}

void TipBook::ShowRandomTip() {
    if (TipList.isEmpty()) {
        TipIndex = 0;
        return;
    }
    const double r = std::clamp(random_(), 0.0, 1.0);
    const int n = count();
    // For 4 tips and r = 0.6, floor(2.4) + 1 gives tip 3; r = 1.0 would give 5, so min caps it at
    // 4.
    TipIndex = std::min(n, int(std::floor(n * r)) + 1);
}

QString TipBook::currentTip() const {
    if (TipIndex < 1 || TipIndex > count())
        return {};
    return TipList.at(TipIndex - 1);
}

QString TipBook::missingFileText(const QString& fileName) {
    return QStringLiteral("That the ") + fileName + QStringLiteral(" file was not found? ") +
           QStringLiteral("\r\n") + QStringLiteral("\r\n") +
           QStringLiteral("Create a text file named ") + fileName +
           QStringLiteral(" using NotePad with 1 tip per line. ") +
           QStringLiteral("Then place it in the same directory as the application. ");
}

} // namespace nw
