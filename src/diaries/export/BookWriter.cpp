#include "diaries/export/BookWriter.h"

#include "diaries/export/Book.h"
#include "rtf/Rtf.h"

#include <QAbstractTextDocumentLayout>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QSet>
#include <QSaveFile>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QUrl>

#include <cmath>

namespace nw::book {

namespace {

QString tr(const char* text) {
    return QCoreApplication::translate("nw::book", text);
}

[[noreturn]] void cannotWrite(const QString& path, const QString& reason) {
    throw ExportError(tr("The file %1 cannot be written: %2").arg(QDir::toNativeSeparators(path), reason));
}

// The book's own file: written under another name beside the target and
// renamed over it only when complete.
class BookFile {
public:
    explicit BookFile(const QString& target) : file_(target) {}
    QIODevice* device() { return &file_; }
    QString fileName() const { return file_.fileName(); }
    void open() {
        const bool existed = QFileInfo::exists(file_.fileName());
        if (!file_.open(QIODevice::WriteOnly))
            cannotWrite(file_.fileName(), file_.errorString());
        // A diary is private: a new book is its owner's alone (a book
        // written over keeps the permissions it had).
        if (!existed)
            file_.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    }
    void write(const QByteArray& bytes) {
        if (file_.write(bytes) != bytes.size())
            cannotWrite(file_.fileName(), file_.errorString());
    }
    void write(const QString& text) { write(text.toUtf8()); }
    void commit() {
        if (!file_.commit())
            cannotWrite(file_.fileName(), file_.errorString());
    }
    void discard() {
        if (file_.isOpen())
            file_.cancelWriting();
        file_.commit(); // after cancelWriting: removes what was written, touches nothing else
    }

private:
    QSaveFile file_;
};

// Every picture of `doc` named as `rename` says (given the picture's
// file); the same picture is asked once.
void renamePictures(QTextDocument& doc,
                    const std::function<QString(const rtf::PictureFile&)>& rename) {
    QHash<QString, QString> names;
    changePictures(doc, [&](QTextImageFormat& image) {
        auto known = names.find(image.name());
        if (known == names.end())
            known = names.insert(image.name(), rename(rtf::pictureFile(doc, image)));
        image.setName(*known);
        return true;
    });
}

QString titleDocumentText(const TitlePage& title) {
    QStringList lines{title.user};
    if (!title.range.isEmpty())
        lines << title.range;
    lines << title.made;
    return lines.join(QLatin1Char('\n'));
}

// The title page as a document: the book's title, then who and when.
void titleDocument(QTextDocument& doc, const TitlePage& title, bool centred) {
    heading(doc, title.title, 1);
    QTextCursor cursor(&doc);
    QTextBlockFormat block = cursor.blockFormat();
    if (centred) {
        block.setAlignment(Qt::AlignHCenter);
        cursor.setBlockFormat(block);
    }
    cursor.movePosition(QTextCursor::End);
    QTextBlockFormat line;
    line.setAlignment(centred ? Qt::AlignHCenter : Qt::AlignLeft);
    for (const QString& text : titleDocumentText(title).split(QLatin1Char('\n'))) {
        cursor.insertBlock(line, QTextCharFormat());
        cursor.insertText(text);
    }
}

// ---- PDF: a book with a title page and numbered pages ------------------

class PdfBook final : public BookWriter {
public:
    explicit PdfBook(const QString& target) : file_(target) {}

    void begin(const TitlePage& title) override {
        file_.open();
        pdf_ = std::make_unique<QPdfWriter>(file_.device());
        pdf_->setCreator(QStringLiteral("Nookwell"));
        pdf_->setTitle(title.title);
        pdf_->setResolution(kDpi);
        const bool letter = QLocale().measurementSystem() == QLocale::ImperialUSSystem;
        pdf_->setPageLayout(QPageLayout(QPageSize(letter ? QPageSize::Letter : QPageSize::A4),
                                        QPageLayout::Portrait, QMarginsF(20, 18, 20, 12),
                                        QPageLayout::Millimeter));
        if (!painter_.begin(pdf_.get()))
            cannotWrite(target(), tr("the PDF could not be started"));
        footer_ = 10.0 / 25.4 * kDpi;
        page_ = QSizeF(pdf_->width(), pdf_->height() - footer_);

        QTextDocument doc;
        prepare(doc);
        QFont large = doc.defaultFont();
        large.setPointSizeF(14);
        doc.setDefaultFont(large);
        titleDocument(doc, title, true);
        doc.setTextWidth(page_.width());
        painter_.save();
        painter_.translate(0, page_.height() / 3);
        doc.drawContents(&painter_);
        painter_.restore();
        newPage();
    }

    void add(QTextDocument& doc) override {
        prepare(doc);
        fitPictures(doc, page_ * (96.0 / kDpi));
        // Below what the page holds already: an empty first line as high
        // as that (a first paragraph's own top margin counts for nothing).
        if (used_ > 0) {
            QTextCursor cursor(&doc);
            const QTextBlockFormat first = cursor.blockFormat();
            const QTextCharFormat firstChars = cursor.blockCharFormat();
            cursor.insertBlock();
            cursor.setBlockFormat(first);
            cursor.setBlockCharFormat(firstChars);
            cursor.movePosition(QTextCursor::Start);
            QTextBlockFormat spacer;
            spacer.setLineHeight(used_ * 96.0 / kDpi, QTextBlockFormat::FixedHeight);
            if (QTextList* list = cursor.currentList())
                list->remove(cursor.block());
            cursor.setBlockFormat(spacer);
        }
        doc.setPageSize(page_);
        QAbstractTextDocumentLayout* layout = doc.documentLayout();
        keepHeadingWithText(doc, used_ > 0 ? doc.begin().next() : doc.begin());
        const qreal end = layout->blockBoundingRect(doc.lastBlock()).bottom();
        const int last = std::max(0, int(std::ceil(end / page_.height())) - 1);
        for (int k = 0; k <= last; ++k) {
            if (k > 0)
                newPage();
            painter_.save();
            painter_.translate(0, -k * page_.height());
            QAbstractTextDocumentLayout::PaintContext context;
            // A device pixel short of the page's foot: a line laid out at the
            // next page's top is not cut into a hairline here.
            context.clip = QRectF(0, k * page_.height(), page_.width(), page_.height() - 1);
            painter_.setClipRect(context.clip);
            layout->draw(&painter_, context);
            painter_.restore();
        }
        used_ = end - last * page_.height();
    }

    void commit() override {
        number();
        if (!painter_.end())
            cannotWrite(target(), tr("the PDF could not be finished"));
        pdf_.reset();
        file_.commit();
    }

    void discard() override {
        if (painter_.isActive())
            painter_.end();
        pdf_.reset();
        file_.discard();
    }

private:
    static constexpr int kDpi = 600;

    QString target() const { return file_.fileName(); }

    void prepare(QTextDocument& doc) {
        doc.documentLayout()->setPaintDevice(pdf_.get());
        doc.setDocumentMargin(0);
    }

    // A heading never ends a page: when the first line of its text (after
    // its detail line) would be on the next page, the heading goes there too.
    void keepHeadingWithText(QTextDocument& doc, QTextBlock heading) {
        if (!heading.isValid() || heading.blockFormat().headingLevel() == 0)
            return;
        QTextBlock text = heading.next();
        while (text.isValid() && text.next().isValid() && text.blockFormat().headingLevel() > 0)
            text = text.next(); // a part's, a folder's and the day's headings go together
        if (text.isValid() && text.next().isValid() && text.blockFormat().headingLevel() == 0 &&
            text.charFormat().fontItalic())
            text = text.next();
        if (!text.isValid())
            return;
        QAbstractTextDocumentLayout* layout = doc.documentLayout();
        const auto pageOf = [this](qreal y) { return int(y / page_.height()); };
        if (pageOf(layout->blockBoundingRect(heading).top()) ==
            pageOf(layout->blockBoundingRect(text).bottom() - 1))
            return;
        QTextBlockFormat format = heading.blockFormat();
        format.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
        QTextCursor(heading).setBlockFormat(format);
    }

    // The page's number under the text; the title page has none.
    void number() {
        if (pageNumber_ > 1) {
            painter_.save();
            QFont font = painter_.font();
            font.setPointSizeF(9);
            painter_.setFont(font);
            painter_.setPen(Qt::darkGray);
            painter_.drawText(QRectF(0, page_.height(), page_.width(), footer_),
                              Qt::AlignHCenter | Qt::AlignBottom,
                              QLocale().toString(pageNumber_));
            painter_.restore();
        }
    }

    void newPage() {
        number();
        if (!pdf_->newPage())
            cannotWrite(target(), tr("a new page could not be started"));
        ++pageNumber_;
        used_ = 0;
    }

    BookFile file_;
    std::unique_ptr<QPdfWriter> pdf_;
    QPainter painter_;
    QSizeF page_;
    qreal footer_ = 0;
    qreal used_ = 0;
    int pageNumber_ = 1;
};

// ---- HTML: one file, its pictures inside it ---------------------------

QString escaped(const QString& text) {
    return text.toHtmlEscaped();
}

class HtmlBook final : public BookWriter {
public:
    explicit HtmlBook(const QString& target) : file_(target) {}

    void begin(const TitlePage& title) override {
        file_.open();
        QString head = QStringLiteral(
            "<!DOCTYPE html>\n<html lang=\"%1\">\n<head>\n<meta charset=\"utf-8\">\n"
            "<meta name=\"generator\" content=\"Nookwell\">\n<title>%2</title>\n"
            "<style>\np, li { white-space: pre-wrap; }\nimg { max-width: 100%; height: auto; }\n"
            "</style>\n</head>\n<body style=\"max-width: 48em; margin: 2em auto; padding: 0 1em;\">\n"
            "<header style=\"text-align: center; margin-bottom: 3em;\">\n<h1>%2</h1>\n")
                           .arg(QLocale().bcp47Name(), escaped(title.title));
        for (const QString& line : titleDocumentText(title).split(QLatin1Char('\n')))
            head += QStringLiteral("<p>%1</p>\n").arg(escaped(line));
        head += QStringLiteral("</header>\n");
        file_.write(head);
    }

    void add(QTextDocument& doc) override {
        renamePictures(doc, [](const rtf::PictureFile& picture) {
            if (picture.data.isEmpty())
                return QString();
            return QStringLiteral("data:%1;base64,%2")
                .arg(QLatin1String(picture.mimeType), QLatin1String(picture.data.toBase64()));
        });
        const QString html = doc.toHtml();
        static const QRegularExpression bodyTag(QStringLiteral("<body([^>]*)>"));
        const QRegularExpressionMatch body = bodyTag.match(html);
        const qsizetype end = html.lastIndexOf(QLatin1String("</body>"));
        if (!body.hasMatch() || end < body.capturedEnd())
            return;
        // The document's own default font goes onto its section.
        QString style;
        static const QRegularExpression styleAttribute(QStringLiteral("style=\"([^\"]*)\""));
        if (const auto found = styleAttribute.match(body.captured(1)); found.hasMatch())
            style = found.captured(1).trimmed();
        file_.write(QStringLiteral("<section style=\"%1\">").arg(style));
        file_.write(QStringView(html).sliced(body.capturedEnd(), end - body.capturedEnd()).toUtf8());
        file_.write(QByteArrayLiteral("</section>\n"));
    }

    void commit() override {
        file_.write(QByteArrayLiteral("</body>\n</html>\n"));
        file_.commit();
    }
    void discard() override { file_.discard(); }

private:
    BookFile file_;
};

// ---- Markdown: one file, its pictures in a folder beside it -----------

// Text that Markdown would read as markup: a "#" typed at a line's start,
// "*stars*", "<b>" or another user's "<script>" in the public diary. Qt's
// writer passes text on as it is, so each such character gets the
// backslash CommonMark reads as "this character itself". Code (fixed
// pitch) is written in backticks, where a backslash would show: left as is.
QString escapedMarkdown(const QString& text, bool lineStart) {
    static const QString always = QStringLiteral("\\`*_[]<>#|~&");
    QString out;
    out.reserve(text.size() + 8);
    qsizetype digits = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const bool atStart = lineStart && i == digits;
        if (always.contains(c) || (atStart && (c == u'-' || c == u'+' || c == u'=')) ||
            (lineStart && i == digits && i > 0 && (c == u'.' || c == u')')))
            out += QLatin1Char('\\');
        out += c;
        if (lineStart && i == digits && c.isDigit())
            ++digits;
    }
    return out;
}

void escapeMarkdown(QTextDocument& doc) {
    struct Edit {
        int position;
        int length;
        QString text;
        QTextCharFormat format;
    };
    QList<Edit> edits;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            if (format.isImageFormat() || format.fontFixedPitch())
                continue;
            const QString text = escapedMarkdown(fragment.text(),
                                                 fragment.position() == block.position());
            if (text != fragment.text())
                edits.append({fragment.position(), fragment.length(), text, format});
        }
    }
    QTextCursor cursor(&doc);
    for (qsizetype i = edits.size() - 1; i >= 0; --i) {
        const Edit& edit = edits.at(i);
        cursor.setPosition(edit.position);
        cursor.setPosition(edit.position + edit.length, QTextCursor::KeepAnchor);
        cursor.insertText(edit.text, edit.format);
    }
}

QFileInfo resolved(const QString& target) {
    const QFileInfo info(target);
    return info.isSymLink() ? QFileInfo(info.symLinkTarget()) : info;
}

class MarkdownBook final : public BookWriter {
public:
    // The pictures' folder goes beside the file the book ends up in: the
    // target, or what the target links to.
    explicit MarkdownBook(const QString& target)
        : file_(target), folderName_(resolved(target).completeBaseName() + QStringLiteral("_files")),
          folder_(resolved(target).absoluteDir().filePath(folderName_)) {}

    void begin(const TitlePage& title) override {
        file_.open();
        QTextDocument doc;
        titleDocument(doc, title, false);
        escapeMarkdown(doc);
        file_.write(doc.toMarkdown() + QLatin1Char('\n'));
    }

    void add(QTextDocument& doc) override {
        escapeMarkdown(doc);
        renamePictures(doc, [this](const rtf::PictureFile& picture) { return save(picture); });
        file_.write(doc.toMarkdown() + QLatin1Char('\n'));
    }

    void commit() override { file_.commit(); }

    void discard() override {
        file_.discard();
        for (const QString& path : made_)
            QFile::remove(path);
        if (madeFolder_)
            QDir().rmdir(folder_); // only when empty: never what was there before
    }

private:
    // The picture as a file in the folder, named after its content so the
    // same picture is written once; its name as the Markdown links it. A
    // name taken by something else (a file of the user's, a link) is left
    // alone and the next free name is used: nothing there is written over.
    QString save(const rtf::PictureFile& picture) {
        if (picture.data.isEmpty())
            return {};
        const QString hash = QLatin1String(
            QCryptographicHash::hash(picture.data, QCryptographicHash::Sha256).toHex().left(16));
        if (const auto known = written_.constFind(hash); known != written_.constEnd())
            return link(*known);
        const QFileInfo folder(folder_);
        if (!folder.exists() && !folder.isSymLink()) {
            if (!QDir().mkdir(folder_, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
                cannotWrite(folder_, tr("the folder could not be made"));
            madeFolder_ = true;
        } else if (folder.isSymLink() || !folder.isDir()) {
            cannotWrite(folder_, tr("it is not a folder of its own"));
        }
        for (int n = 1;; ++n) {
            const QString name = n == 1 ? QStringLiteral("picture-%1.%2").arg(hash, picture.suffix)
                                        : QStringLiteral("picture-%1-%2.%3").arg(hash).arg(n).arg(picture.suffix);
            const QString path = folder_ + QLatin1Char('/') + name;
            QFile file(path);
            // Made here and now, or not at all: O_EXCL follows no link.
            if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly,
                          QFile::ReadOwner | QFile::WriteOwner)) {
                made_ << path;
                if (file.write(picture.data) != picture.data.size() || !file.flush())
                    cannotWrite(path, file.errorString());
                written_.insert(hash, name);
                return link(name);
            }
            const QFileInfo there(path);
            if (!there.exists() && !there.isSymLink())
                cannotWrite(path, file.errorString());
            // The same picture from an earlier export: used as it is.
            if (!there.isSymLink() && there.isFile() && there.size() == picture.data.size()) {
                QFile earlier(path);
                if (earlier.open(QIODevice::ReadOnly) && earlier.readAll() == picture.data) {
                    written_.insert(hash, name);
                    return link(name);
                }
            }
        }
    }

    QString link(const QString& name) const {
        return QString::fromLatin1(QUrl::toPercentEncoding(folderName_)) + QLatin1Char('/') + name;
    }

    BookFile file_;
    QString folderName_;
    QString folder_;
    bool madeFolder_ = false;
    QStringList made_;
    QHash<QString, QString> written_; // picture's hash: its file's name
};

// ---- Plain text ----------------------------------------------------------

class TextBook final : public BookWriter {
public:
    explicit TextBook(const QString& target) : file_(target) {}

    void begin(const TitlePage& title) override {
        file_.open();
        file_.write(title.title + QLatin1Char('\n') + underline(title.title, u'=') + QLatin1Char('\n') +
                    titleDocumentText(title) + QStringLiteral("\n\n"));
    }

    void add(QTextDocument& doc) override {
        QString text;
        for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
            QString line = block.text();
            line.remove(QChar::ObjectReplacementCharacter);
            line.replace(QChar::LineSeparator, QLatin1Char('\n'));
            if (QTextList* list = block.textList()) {
                const QTextListFormat::Style style = list->format().style();
                const bool bullet = style == QTextListFormat::ListDisc ||
                                    style == QTextListFormat::ListCircle ||
                                    style == QTextListFormat::ListSquare;
                line.prepend(bullet ? QStringLiteral("• ") : list->itemText(block) + QLatin1Char(' '));
            }
            text += line + QLatin1Char('\n');
            if (const int level = block.blockFormat().headingLevel(); level > 0)
                text += underline(line, level == 1 ? u'=' : u'-') + QLatin1Char('\n');
        }
        file_.write(text + QLatin1Char('\n'));
    }

    void commit() override { file_.commit(); }
    void discard() override { file_.discard(); }

private:
    static QString underline(const QString& text, char16_t mark) {
        return QString(std::max<qsizetype>(text.size(), 3), QChar(mark));
    }
    BookFile file_;
};

} // namespace

std::unique_ptr<BookWriter> makeWriter(Format format, const QString& target) {
    switch (format) {
    case Format::Pdf:
        return std::make_unique<PdfBook>(target);
    case Format::Html:
        return std::make_unique<HtmlBook>(target);
    case Format::Markdown:
        return std::make_unique<MarkdownBook>(target);
    case Format::Text:
        break;
    }
    return std::make_unique<TextBook>(target);
}

} // namespace nw::book
