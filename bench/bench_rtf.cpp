// Speed of the RTF reader and writer: one large page (1 MB of RTF) and ten
// years of daily pages (3,650 small ones). Run: build/bench/bench_rtf
// Each case also prints its rate in MB of RTF per second.
#include "controls/rtf/Rtf.h"

#include <QElapsedTimer>
#include <QTest>
#include <QTextDocument>

using namespace nw;

namespace {

// A paragraph as RichEdit writes one, with the formatting a diary page has.
QString paragraph(int n) {
    static const char* const kWords[] = {"morning",  "walked",   "the",     "dog",
                                         "caf\\'e9", "rain",     "letter",  "from",
                                         "Anna",     "\\u8364?", "weekend", "plans"};
    QString p;
    if (n % 7 == 0)
        p += QStringLiteral("\\pard{\\pntext\\f1\\'b7\\tab}{\\*\\pn\\pnlvlblt\\pnf1\\pnindent0"
                            "{\\pntxtb\\'b7}}\\fi-360\\li720 ");
    else
        p += n % 5 == 0 ? QStringLiteral("\\pard\\qc ") : QStringLiteral("\\pard ");
    for (int w = 0; w < 40; ++w) {
        const int k = (n * 7 + w) % 12;
        if (w % 9 == 3)
            p += QStringLiteral("\\b ");
        if (w % 11 == 5)
            p += QStringLiteral("\\cf1\\highlight2 ");
        p += QLatin1String(kWords[k]);
        if (w % 9 == 4)
            p += QStringLiteral("\\b0");
        if (w % 11 == 6)
            p += QStringLiteral("\\cf0\\highlight0");
        p += QLatin1Char(' ');
    }
    return p + QStringLiteral("\\par\r\n");
}

QString page(qsizetype size, int seed) {
    QString rtf = QStringLiteral(
        "{\\rtf1\\ansi\\ansicpg1252\\deff0\\nouicompat\\deflang1033{\\fonttbl{"
        "\\f0\\fnil\\fcharset0 "
        "Calibri;}{\\f1\\fnil\\fcharset2 Symbol;}}\r\n{\\colortbl ;\\red192\\green0\\blue0;"
        "\\red255\\green255\\blue0;}\r\n{\\*\\generator Riched20 10.0.19041}\\viewkind4\\uc1 \r\n"
        "\\pard\\sa200\\sl276\\slmult1\\f0\\fs22\\lang9 ");
    for (int n = seed; rtf.size() < size; ++n)
        rtf += paragraph(n);
    return rtf + QLatin1Char('}');
}

// `count` paragraphs of one word each, as bullets or plain.
QString paragraphs(int count, bool bullets) {
    QString rtf = QStringLiteral("{\\rtf1\\ansi ");
    for (int i = 0; i < count; ++i)
        rtf += bullets ? QStringLiteral("{\\*\\pn\\pnlvlblt}x\\par ") : QStringLiteral("x\\par ");
    return rtf + QLatin1Char('}');
}

// The best of three runs, so the first one's fresh memory is not counted.
double secondsFor(const std::function<void()>& work) {
    qint64 best = std::numeric_limits<qint64>::max();
    for (int run = 0; run < 3; ++run) {
        QElapsedTimer timer;
        timer.start();
        work();
        best = std::min(best, timer.nsecsElapsed());
    }
    return best / 1e9;
}

void rate(const char* what, qsizetype bytes, const std::function<void()>& work) {
    QElapsedTimer timer;
    timer.start();
    work();
    const double seconds = std::max<qint64>(timer.nsecsElapsed(), 1) / 1e9;
    qInfo("%s: %.1f MB/s", what, bytes / seconds / 1e6);
}

} // namespace

class bench_rtf : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() {
        large_ = page(1024 * 1024, 0);
        for (int day = 0; day < 3650; ++day) {
            days_ << page(600 + day % 900, day);
            daysSize_ += days_.last().size();
        }
    }
    void readLargePage() {
        QBENCHMARK {
            QTextDocument doc;
            rtf::read(large_, doc);
        }
        rate("read 1 MB page", large_.size(), [this] {
            QTextDocument doc;
            rtf::read(large_, doc);
        });
    }
    void writeLargePage() {
        QTextDocument doc;
        rtf::read(large_, doc);
        QBENCHMARK {
            rtf::write(doc);
        }
        const qsizetype size = rtf::write(doc).size();
        rate("write 1 MB page", size, [&doc] { rtf::write(doc); });
    }
    void readTenYearsOfPages() {
        QBENCHMARK {
            for (const QString& day : std::as_const(days_)) {
                QTextDocument doc;
                rtf::read(day, doc);
            }
        }
        rate("read 3,650 pages", daysSize_, [this] {
            for (const QString& day : std::as_const(days_)) {
                QTextDocument doc;
                rtf::read(day, doc);
            }
        });
    }
    void writeTenYearsOfPages() {
        std::vector<std::unique_ptr<QTextDocument>> docs;
        for (const QString& day : std::as_const(days_)) {
            docs.push_back(std::make_unique<QTextDocument>());
            rtf::read(day, *docs.back());
        }
        QBENCHMARK {
            for (const auto& doc : docs)
                rtf::write(*doc);
        }
        rate("write 3,650 pages", daysSize_, [&docs] {
            for (const auto& doc : docs)
                rtf::write(*doc);
        });
    }

    // Bullets should cost what plain paragraphs cost, at any length.
    void listsAgainstPlain_data() {
        QTest::addColumn<int>("count");
        for (int count : {5000, 10000, 20000})
            QTest::addRow("%d", count) << count;
    }
    void listsAgainstPlain() {
        QFETCH(int, count);
        const QString bullets = paragraphs(count, true);
        const QString plain = paragraphs(count, false);
        const double list = secondsFor([&] {
            QTextDocument doc;
            rtf::read(bullets, doc);
        });
        const double text = secondsFor([&] {
            QTextDocument doc;
            rtf::read(plain, doc);
        });
        // Qt's own readers of the same paragraphs, for reference.
        const double qtText = secondsFor([&] {
            QTextDocument doc;
            doc.setPlainText(QString(QStringLiteral("x\n")).repeated(count));
        });
        qInfo("%d paragraphs: bullets %.3f s, plain %.3f s (%.2f times); Qt's setPlainText %.3f s",
              count, list, text, list / text, qtText);
    }

private:
    QString large_;
    QStringList days_;
    qsizetype daysSize_ = 0;
};

QTEST_MAIN(bench_rtf)
#include "bench_rtf.moc"
