// Speed of the RTF reader and writer: one large page (1 MB of RTF) and ten
// years of daily pages (3,650 small ones). Run: build/bench/bench_rtf
// Each case also prints its rate in MB of RTF per second.
#include "rtf/Rtf.h"

#include <QElapsedTimer>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>

#include <sys/resource.h>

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
    rtf.reserve(size + 4096); // no copies on the way, so a peak is the reader's
    for (int n = seed; rtf.size() < size; ++n)
        rtf += paragraph(n);
    rtf += QLatin1Char('}');
    return rtf;
}

// `count` paragraphs of one word each, as bullets or plain.
QString paragraphs(int count, bool bullets) {
    QString rtf = QStringLiteral("{\\rtf1\\ansi ");
    for (int i = 0; i < count; ++i)
        rtf += bullets ? QStringLiteral("{\\*\\pn\\pnlvlblt}x\\par ") : QStringLiteral("x\\par ");
    return rtf + QLatin1Char('}');
}

// A document's paragraphs, their runs and lists, to be put in again through
// a cursor: what any reader going through Qt's document interface pays at
// least, with nothing parsed.
class Replay {
public:
    explicit Replay(const QTextDocument& doc) {
        for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
            QTextBlockFormat format = b.blockFormat();
            format.clearProperty(QTextFormat::ObjectIndex);
            blocks_.push_back({format, b.charFormat(), b.textList(), {}});
            for (auto it = b.begin(); !it.atEnd(); ++it)
                blocks_.back().runs.append({it.fragment().text(), it.fragment().charFormat()});
        }
    }
    qsizetype runs() const {
        qsizetype n = 0;
        for (const Block& b : blocks_)
            n += 1 + b.runs.size();
        return n;
    }
    void operator()() const {
        QTextDocument d;
        d.setUndoRedoEnabled(false);
        QTextCursor c(&d);
        c.beginEditBlock();
        // Each list of the document read, as the format its next item takes.
        QHash<const QTextList*, QTextBlockFormat> lists;
        for (const Block& b : blocks_) {
            const auto list = b.list ? lists.constFind(b.list) : lists.constEnd();
            const QTextBlockFormat& format = list != lists.constEnd() ? *list : b.format;
            if (&b == &blocks_.front())
                c.setBlockFormat(format);
            else
                c.insertBlock(format, b.charFormat);
            if (b.list && list == lists.constEnd()) {
                c.createList(b.list->format());
                lists.insert(b.list, c.blockFormat());
            }
            for (const auto& [text, runFormat] : b.runs)
                c.insertText(text, runFormat);
        }
        c.endEditBlock();
    }

private:
    struct Block {
        QTextBlockFormat format; // without its list
        QTextCharFormat charFormat;
        const QTextList* list;
        QList<std::pair<QString, QTextCharFormat>> runs;
    };
    std::vector<Block> blocks_;
};

double secondsOnce(const std::function<void()>& work) {
    QElapsedTimer timer;
    timer.start();
    work();
    return timer.nsecsElapsed() / 1e9;
}

long peakKilobytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// The best of several runs, so the first one's fresh memory is not counted
// and a figure to compare with another is not one that was interrupted.
double secondsFor(const std::function<void()>& work, int runs = 7) {
    qint64 best = std::numeric_limits<qint64>::max();
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        work();
        best = std::min(best, timer.nsecsElapsed());
    }
    return best / 1e9;
}

// Two things to compare, run in turn so that both meet the same load on a
// shared machine: the best of each.
std::pair<double, double> bestOfEach(const std::function<void()>& a, const std::function<void()>& b,
                                     int rounds = 9) {
    qint64 bestA = std::numeric_limits<qint64>::max();
    qint64 bestB = bestA;
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        a();
        bestA = std::min(bestA, timer.nsecsElapsed());
        timer.start();
        b();
        bestB = std::min(bestB, timer.nsecsElapsed());
    }
    return {bestA / 1e9, bestB / 1e9};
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
    // Qt's own readers of the same page, for reference: its HTML and its text.
    void qtReadersOfLargePage() {
        QTextDocument doc;
        rtf::read(large_, doc);
        const QString html = doc.toHtml();
        const QString text = doc.toPlainText();
        const double fromHtml = secondsFor(
            [&html] {
                QTextDocument d;
                d.setHtml(html);
            },
            2); // slow enough that a pause matters little
        const double fromText = secondsFor([&text] {
            QTextDocument d;
            d.setPlainText(text);
        });
        // The least any reader through Qt's document interface pays: the
        // page's runs and paragraphs put in as they are, nothing parsed.
        QList<std::pair<QString, QTextCharFormat>> runs;
        for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
            if (b != doc.begin())
                runs.append({QString(), QTextCharFormat()});
            for (auto it = b.begin(); !it.atEnd(); ++it)
                runs.append({it.fragment().text(), it.fragment().charFormat()});
        }
        const auto putRuns = [&runs] {
            QTextDocument d;
            d.setUndoRedoEnabled(false);
            QTextCursor c(&d);
            c.beginEditBlock();
            for (const auto& [run, format] : runs) {
                if (run.isEmpty())
                    c.insertBlock();
                else
                    c.insertText(run, format);
            }
            c.endEditBlock();
        };
        const auto read = [this] {
            QTextDocument d;
            rtf::read(large_, d);
        };
        const auto [ours, replay] = bestOfEach(read, putRuns);
        qInfo("1 MB page: our reader %.1f ms; Qt's setHtml %.1f ms, setPlainText %.1f ms, "
              "its %lld runs put in through a cursor %.1f ms",
              ours * 1e3, fromHtml * 1e3, fromText * 1e3, static_cast<long long>(runs.size()),
              replay * 1e3);
        qInfo("1 MB page: our reader takes %.2f times what putting in its runs takes",
              ours / replay);
        // The same with the paragraphs' formats and lists, which the runs
        // alone leave out: the whole document put in again.
        const auto [oursAgain, whole] = bestOfEach(read, Replay(doc));
        qInfo("1 MB page: with paragraph formats and lists a cursor takes %.1f ms; our reader "
              "%.2f times that",
              whole * 1e3, oursAgain / whole);
    }
    // The text alone, for the search index.
    void plainTextOfLargePage() {
        QBENCHMARK {
            rtf::toPlainText(large_);
        }
        rate("text of 1 MB page", large_.size(), [this] { rtf::toPlainText(large_); });
    }
    // Against the floor: one look at every character, for the backslashes
    // (a vectorised search, as memchr would be).
    void plainTextAgainstScan() {
        qsizetype backslashes = 0;
        const double scan = secondsFor(
            [this, &backslashes] { backslashes = QStringView(large_).count(u'\\'); }, 10);
        const double text = secondsFor([this] { rtf::toPlainText(large_); }, 10);
        const double mb = large_.size() / 1e6;
        qInfo("text of 1 MB page: %.0f MB/s; a scan of it for its %lld backslashes %.0f MB/s "
              "(%.1f times faster)",
              mb / text, static_cast<long long>(backslashes), mb / scan, text / scan);
    }
    void plainTextOfTenYearsOfPages() {
        QBENCHMARK {
            for (const QString& day : std::as_const(days_))
                rtf::toPlainText(day);
        }
        rate("text of 3,650 pages", daysSize_, [this] {
            for (const QString& day : std::as_const(days_))
                rtf::toPlainText(day);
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

    // Memory for a very large page: run this case alone, as the figure is
    // the process's peak.
    void fiftyMegabytePage() {
        const QString huge = page(50 * 1000 * 1000, 0);
        const long before = peakKilobytes();
        {
            QTextDocument doc;
            const double seconds = secondsOnce([&] { rtf::read(huge, doc); });
            qInfo("50 MB page: read in %.1f s, peak grew by %ld MB (the RTF itself %lld MB)",
                  seconds, (peakKilobytes() - before) / 1024,
                  static_cast<long long>(huge.size() * 2 / (1024 * 1024)));
        }
        const long beforeText = peakKilobytes();
        const double seconds = secondsOnce([&] { rtf::toPlainText(huge); });
        qInfo("50 MB page, text alone: %.2f s, peak grew by %ld MB", seconds,
              (peakKilobytes() - beforeText) / 1024);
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
        const auto [list, text] = bestOfEach(
            [&] {
                QTextDocument doc;
                rtf::read(bullets, doc);
            },
            [&] {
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
        // The floor: the paragraphs and lists read put in again through a
        // cursor. What bullets cost there over plain paragraphs is Qt's.
        QTextDocument bulletDoc;
        QTextDocument plainDoc;
        rtf::read(bullets, bulletDoc);
        rtf::read(plain, plainDoc);
        const auto [listFloor, textFloor] = bestOfEach(Replay(bulletDoc), Replay(plainDoc));
        qInfo("%d paragraphs put in through a cursor: bullets %.3f s, plain %.3f s (%.2f times); "
              "ours take %.2f and %.2f times that",
              count, listFloor, textFloor, listFloor / textFloor, list / listFloor,
              text / textFloor);
    }

private:
    QString large_;
    QStringList days_;
    qsizetype daysSize_ = 0;
};

QTEST_MAIN(bench_rtf)
#include "bench_rtf.moc"
