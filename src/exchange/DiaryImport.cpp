#include "exchange/DiaryImport.h"

#include "data/Database.h"
#include "data/Records.h"
#include "diaries/store/DailyDiaryStore.h"
#include "images/ImageDecoder.h"
#include "rtf/Rtf.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QUrl>

#include <yaml-cpp/yaml.h>

#include <algorithm>
#include <map>
#include <tuple>

namespace nw::exchange {

namespace {

QString tr(const char* text) {
    return QCoreApplication::translate("nw::exchange", text);
}

QString shown(const QString& path) {
    return QDir::toNativeSeparators(path);
}

QString dayText(const QDate& day) {
    return day.toString(Qt::ISODate);
}

// A day's text file larger than this is no diary page.
constexpr qint64 kMaxDayFile = 16 * 1024 * 1024;
// Pictures one Markdown page may bring along.
constexpr int kMaxPictures = 64;

// A file of the folder that is named by a day or a month.
struct Source {
    enum Kind { Text, Markdown, Month } kind = Text;
    int year = 0;
    int month = 0;
    int day = 0; // 0: a month file
    QString path;
};

std::optional<Source> sourceOf(const QFileInfo& file) {
    static const QRegularExpression dayName(
        QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})\\.(txt|md|markdown)$"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression monthName(QStringLiteral("^(\\d{4})-(\\d{2})\\.txt$"),
                                              QRegularExpression::CaseInsensitiveOption);
    const QString name = file.fileName();
    Source source;
    source.path = file.filePath();
    if (const auto m = dayName.match(name); m.hasMatch()) {
        source.kind = m.captured(4).compare(QLatin1String("txt"), Qt::CaseInsensitive) == 0
                          ? Source::Text
                          : Source::Markdown;
        source.year = m.captured(1).toInt();
        source.month = m.captured(2).toInt();
        source.day = m.captured(3).toInt();
        return source;
    }
    if (const auto m = monthName.match(name); m.hasMatch()) {
        source.kind = Source::Month;
        source.year = m.captured(1).toInt();
        source.month = m.captured(2).toInt();
        return source;
    }
    return std::nullopt;
}

// The folder's dated files and those of its folders one level down (a
// journal's "data" folder, a folder per year), in date order. Only the
// names are kept, never a file's content.
QList<Source> sourcesIn(const QString& folder) {
    QList<Source> sources;
    const auto add = [&sources](const QString& dir) {
        QDirIterator it(dir, QDir::Files); // an unreadable one is reported
        while (it.hasNext()) {
            it.next();
            if (auto source = sourceOf(it.fileInfo()))
                sources << *source;
        }
    };
    add(folder);
    QDirIterator subfolders(folder, QDir::Dirs | QDir::NoDotAndDotDot);
    while (subfolders.hasNext())
        add(subfolders.next());
    std::sort(sources.begin(), sources.end(), [](const Source& a, const Source& b) {
        return std::tie(a.year, a.month, a.day, a.path) < std::tie(b.year, b.month, b.day, b.path);
    });
    return sources;
}

// A document that loads its pictures through the one decoder, from the
// page's folder only: QTextDocument alone would read any file a page
// names, whole.
class PageDocument : public QTextDocument {
public:
    explicit PageDocument(const QString& folder) : folder_(folder) {}
    bool lostPictures() const { return lost_; }

protected:
    QVariant loadResource(int type, const QUrl& name) override {
        if (type != QTextDocument::ImageResource)
            return {};
        QImage picture;
        const QUrl url = name.isRelative()
                             ? QUrl::fromLocalFile(folder_ + QLatin1Char('/')).resolved(name)
                             : name;
        const QFileInfo file(url.toLocalFile());
        // In the diary's folder or below it, links resolved: a page cannot
        // pull in a picture from elsewhere on the computer.
        const QString inside = QFileInfo(folder_).canonicalFilePath() + QLatin1Char('/');
        if (url.isLocalFile() && file.isFile() && file.canonicalFilePath().startsWith(inside) &&
            loaded_ < kMaxPictures) {
            ++loaded_;
            const DecodedImage decoded = decodeImageFile(file.filePath());
            if (decoded.ok())
                picture = decoded.image;
        }
        if (picture.isNull()) {
            lost_ = true;
            return {};
        }
        addResource(type, name, picture);
        return picture;
    }

private:
    QString folder_;
    int loaded_ = 0;
    bool lost_ = false;
};

// The text with "\n" ending its lines, and without the blank lines a
// file starts or ends with (a page would keep them as empty paragraphs).
QString pageText(QString text) {
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1).isSpace())
        --end;
    text.truncate(end);
    qsizetype start = 0;
    while (start < text.size() && text.at(start) == QLatin1Char('\n'))
        ++start;
    return text.sliced(start);
}

// The inline marks of txt2tags that rich text keeps.
struct Mark {
    QLatin1String text;
    QTextFormat::Property property;
};
const Mark kMarks[] = {{QLatin1String("**"), QTextFormat::FontWeight},
                       {QLatin1String("//"), QTextFormat::FontItalic},
                       {QLatin1String("__"), QTextFormat::TextUnderlineStyle},
                       {QLatin1String("--"), QTextFormat::FontStrikeOut}};

// Sets the mark's format; off gives back the line's own (a title's bold).
void setMark(QTextCharFormat& format, const QTextCharFormat& base, QTextFormat::Property property,
             bool on) {
    if (!on) {
        if (base.hasProperty(property))
            format.setProperty(property, base.property(property));
        else
            format.clearProperty(property);
        return;
    }
    switch (property) {
    case QTextFormat::FontWeight:
        format.setFontWeight(QFont::Bold);
        break;
    case QTextFormat::FontItalic:
        format.setFontItalic(true);
        break;
    case QTextFormat::TextUnderlineStyle:
        format.setFontUnderline(true);
        break;
    default:
        format.setFontStrikeOut(true);
        break;
    }
}

// Where the mark at `at` could close, or -1: txt2tags wants the marked
// text to start and end with something other than a blank. "//" right
// after ':' belongs to an address.
qsizetype closingMark(const QString& line, qsizetype from, QLatin1String mark) {
    for (qsizetype at = line.indexOf(mark, from); at > 0; at = line.indexOf(mark, at + 1)) {
        if (line.at(at - 1).isSpace())
            continue;
        if (mark == QLatin1String("//") && line.at(at - 1) == QLatin1Char(':'))
            continue;
        return at;
    }
    return -1;
}

// One line's text with its bold, italic, underlined and struck-out parts;
// links and pictures ("[...]") stay as they were typed.
void insertMarked(QTextCursor& cursor, const QString& line, const QTextCharFormat& base) {
    QTextCharFormat format = base;
    qsizetype closeAt[std::size(kMarks)];
    std::fill(std::begin(closeAt), std::end(closeAt), -1);
    // A search that found no end finds none later either: each is made
    // once, so a long line costs its length, not its square.
    bool unclosed[std::size(kMarks)] = {};
    bool noBracket = false;
    QString run;
    const auto flush = [&] {
        if (!run.isEmpty())
            cursor.insertText(run, format);
        run.clear();
    };
    for (qsizetype i = 0; i < line.size();) {
        if (line.at(i) == QLatin1Char('[') && !noBracket) {
            if (const qsizetype end = line.indexOf(QLatin1Char(']'), i); end > 0) {
                run += line.sliced(i, end + 1 - i);
                i = end + 1;
                continue;
            }
            noBracket = true;
        }
        bool marked = false;
        for (std::size_t m = 0; m < std::size(kMarks) && !marked; ++m) {
            const QLatin1String mark = kMarks[m].text;
            if (!QStringView(line).sliced(i).startsWith(mark))
                continue;
            if (closeAt[m] == i) {
                flush();
                setMark(format, base, kMarks[m].property, false);
                closeAt[m] = -1;
                marked = true;
            } else if (closeAt[m] < 0 && !unclosed[m] && i + 2 < line.size() &&
                       !line.at(i + 2).isSpace() && line.at(i + 2) != mark.front() &&
                       !(mark == QLatin1String("//") && i > 0 &&
                         line.at(i - 1) == QLatin1Char(':'))) {
                const qsizetype close = closingMark(line, i + 3, mark);
                if (close > 0) {
                    flush();
                    setMark(format, base, kMarks[m].property, true);
                    closeAt[m] = close;
                    marked = true;
                } else {
                    unclosed[m] = true;
                }
            }
        }
        if (marked) {
            i += 2;
            continue;
        }
        run += line.at(i++);
    }
    flush();
}

// RedNotebook's text (txt2tags): titles ("= Title =", "== Part =="),
// lists ("- item", "+ item") and the inline marks become rich text; the
// rest stays as typed, each line a paragraph.
void readTxt2tags(const QString& text, QTextDocument& doc) {
    static const QRegularExpression title(
        QStringLiteral("^\\s*(=+|\\++)\\s*(\\S.*?)\\s*\\1(\\s*\\[[^\\]]*\\])?\\s*$"));
    static const QRegularExpression item(QStringLiteral("^\\s*([-+]) (.*)$"));
    QTextCursor cursor(&doc);
    QTextList* list = nullptr;
    bool first = true;
    const QStringList lines = pageText(text).split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        auto heading = title.match(line);
        // A rule of "=" is no title.
        if (heading.hasMatch() &&
            heading.captured(2).count(QLatin1Char(heading.captured(1).front().toLatin1())) ==
                heading.captured(2).size())
            heading = QRegularExpressionMatch();
        const auto listed = heading.hasMatch() ? QRegularExpressionMatch() : item.match(line);
        QTextBlockFormat block;
        QTextCharFormat format;
        QString content = line;
        if (heading.hasMatch()) {
            const int level = int(std::min<qsizetype>(heading.captured(1).size(), 6));
            block.setHeadingLevel(level);
            format.setProperty(QTextFormat::FontSizeAdjustment, std::max(4 - level, 0));
            format.setFontWeight(QFont::Bold);
            content = heading.captured(2);
        } else if (listed.hasMatch()) {
            content = listed.captured(2);
        }
        if (first)
            cursor.setBlockFormat(block);
        else
            cursor.insertBlock(block, QTextCharFormat());
        first = false;
        if (listed.hasMatch()) {
            const auto style = listed.captured(1) == QLatin1String("-")
                                   ? QTextListFormat::ListDisc
                                   : QTextListFormat::ListDecimal;
            if (list && list->format().style() == style)
                list->add(cursor.block());
            else
                list = cursor.createList(style);
        } else {
            list = nullptr;
        }
        insertMarked(cursor, content, format);
    }
}

// One source's day and its text, ready to store.
struct Day {
    QDate date;
    QString rtf;
    QString loss; // what of it could not be kept, for the report
};

// The days of a RedNotebook month file: day of the month → {text: ...}.
// Days that cannot be taken are reported; a file that is no journal month
// throws ExchangeError.
QList<Day> monthDays(const Source& source, const QByteArray& bytes, Report& report) {
    const QString name = QFileInfo(source.path).fileName();
    if (!QDate(source.year, source.month, 1).isValid())
        throw ExchangeError(tr("%1: there is no such month.").arg(name));
    std::map<int, QString> texts; // in order of the day
    try {
        const YAML::Node root = YAML::Load(decodeText(bytes).toStdString());
        if (root.IsNull())
            return {};
        if (!root.IsMap())
            throw ExchangeError(tr("%1 is no month of a journal.").arg(name));
        for (const auto& entry : root) {
            int number = 0;
            if (!YAML::convert<int>::decode(entry.first, number)) {
                report.skip(tr("%1: \"%2\" is no day of the month.")
                                .arg(name, QString::fromStdString(entry.first.IsScalar()
                                                                      ? entry.first.Scalar()
                                                                      : std::string())));
                continue;
            }
            const QDate date(source.year, source.month, number);
            if (!date.isValid()) {
                report.skip(tr("%1: there is no such day.")
                                .arg(QStringLiteral("%1-%2-%3")
                                         .arg(source.year, 4, 10, QLatin1Char('0'))
                                         .arg(source.month, 2, 10, QLatin1Char('0'))
                                         .arg(number, 2, 10, QLatin1Char('0'))));
                continue;
            }
            const YAML::Node text = entry.second.IsMap() ? entry.second["text"] : YAML::Node();
            if (!text.IsDefined() || !text.IsScalar() || text.Scalar().empty()) {
                report.skip(tr("%1: there is no text on this day.").arg(dayText(date)));
                continue;
            }
            texts[number] = QString::fromStdString(text.Scalar());
        }
    } catch (const YAML::Exception& e) {
        throw ExchangeError(tr("%1 cannot be read as a journal month: %2")
                                .arg(name, QString::fromStdString(e.what())));
    }
    QList<Day> days;
    for (const auto& [number, text] : texts) {
        QTextDocument doc;
        readTxt2tags(text, doc);
        days << Day{QDate(source.year, source.month, number), rtf::write(doc), {}};
    }
    return days;
}

// The day of a text or Markdown file.
Day fileDay(const Source& source, const QByteArray& bytes) {
    const QFileInfo file(source.path);
    const QDate date(source.year, source.month, source.day);
    if (!date.isValid())
        throw ExchangeError(tr("%1: there is no such day.").arg(file.fileName()));
    PageDocument doc(file.absolutePath());
    const QString text = pageText(decodeText(bytes));
    if (source.kind == Source::Markdown)
        doc.setMarkdown(text, QTextDocument::MarkdownDialectCommonMark);
    else
        doc.setPlainText(text);
    Day day{date, rtf::write(doc), {}};
    if (doc.lostPictures())
        day.loss =
            tr("%1: a picture it shows could not be read and was left out.").arg(file.fileName());
    return day;
}

bool isBlank(const QString& entry) {
    return entry.trimmed().isEmpty() ||
           rtf::toPlainText(entry).trimmed() == DailyDiaryStore::newEntry();
}

// The page's writing, then the imported, as one page.
QString appended(const QString& entry, const QString& imported) {
    QTextDocument doc;
    rtf::read(entry, doc);
    QTextCursor cursor(&doc);
    cursor.movePosition(QTextCursor::End);
    if (!cursor.block().text().isEmpty())
        cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
    cursor.insertBlock(QTextBlockFormat(), QTextCharFormat()); // a blank line between
    rtf::insert(cursor, imported);
    return rtf::write(doc);
}

} // namespace

AskClash answer(Clash choice) {
    return [choice](const QDate&) { return std::optional<ClashAnswer>(ClashAnswer{choice, true}); };
}

std::optional<Report> importDiaryFolder(const UserData& data, const QString& folder,
                                        const AskClash& ask, const Progress& progress) {
    const QFileInfo info(folder);
    if (!info.isDir())
        throw ExchangeError(tr("%1 is no folder.").arg(shown(folder)));
    if (!info.isReadable() || !info.isExecutable())
        throw ExchangeError(tr("The folder %1 cannot be read.").arg(shown(folder)));
    const QList<Source> sources = sourcesIn(folder);
    if (sources.isEmpty())
        throw ExchangeError(tr("%1 holds no days: its files should be named by their day "
                               "(2024-03-15.txt or .md) or month (2024-03.txt).")
                                .arg(shown(folder)));

    // Progress counts the days of the calendar each file covers: one, or
    // its month's.
    int total = 0;
    for (const Source& source : sources) {
        const QDate month(source.year, source.month, 1);
        total += source.kind == Source::Month && month.isValid() ? month.daysInMonth() : 1;
    }
    int done = 0;
    if (progress && !progress(done, total))
        return std::nullopt;

    Report report;
    const DailyDiaryStore store(data);
    Transaction unit(data.db());
    data.holdOwner();
    std::optional<Clash> forAll;
    // The days this import has handled: a second file of the same day
    // joins the first, or is skipped as it was.
    QHash<QDate, bool> stored;

    // false: cancelled.
    const auto storeDay = [&](const Day& day) -> bool {
        std::optional<Clash> choice;
        std::optional<DayPage> page;
        if (const auto it = stored.constFind(day.date); it != stored.cend()) {
            choice = *it ? Clash::Append : Clash::Skip;
            page = store.page(day.date);
        } else {
            page = store.page(day.date);
            if (page && !isBlank(page->entry)) {
                choice = forAll;
                if (!choice) {
                    const std::optional<ClashAnswer> answer =
                        ask ? ask(day.date) : ClashAnswer{Clash::Skip, false};
                    if (!answer)
                        return false;
                    choice = answer->choice;
                    if (answer->forAll)
                        forAll = choice;
                }
            }
        }
        if (choice == Clash::Skip) {
            report.skip(
                tr("%1: the day has a page already, left as it was.").arg(dayText(day.date)));
            stored.insert(day.date, false);
            return true;
        }
        DayPage written;
        if (page) {
            written = *page;
            if (written.notes == DailyDiaryStore::newNotes())
                written.notes.clear();
            if (written.rating < 0)
                written.rating = 1;
        } else {
            written.rating = 1;
        }
        written.entry = choice == Clash::Append && page ? appended(page->entry, day.rtf) : day.rtf;
        store.save(day.date, written);
        if (!day.loss.isEmpty())
            report.change(day.loss);
        else if (!stored.contains(day.date))
            ++report.imported;
        stored.insert(day.date, true);
        return true;
    };

    for (const Source& source : sources) {
        const int start = done;
        const QDate month(source.year, source.month, 1);
        const int covers =
            source.kind == Source::Month && month.isValid() ? month.daysInMonth() : 1;
        try {
            const QByteArray bytes =
                readFile(source.path, source.kind == Source::Month ? kMaxFileSize : kMaxDayFile);
            const QList<Day> days = source.kind == Source::Month
                                        ? monthDays(source, bytes, report)
                                        : QList<Day>{fileDay(source, bytes)};
            for (const Day& day : days) {
                if (!storeDay(day))
                    return std::nullopt;
                done = std::min(done + 1, start + covers);
                if (progress && !progress(done, total))
                    return std::nullopt;
            }
        } catch (const ExchangeError& e) {
            report.skip(e.message());
        }
        if (done != start + covers) {
            done = start + covers;
            if (progress && !progress(done, total))
                return std::nullopt;
        }
    }
    unit.commit();
    return report;
}

} // namespace nw::exchange
