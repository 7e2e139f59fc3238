/*
 * Writes the address book's rows as vCard 3.0 or 4.0 files and reads vCard 2.1, 3.0 and 4.0 files
 * back as new address-book rows. On export, rows without a UID are first given a urn:uuid one,
 * stored in one transaction; then card() builds each card through escaped() and appendLine(), and
 * the text goes to an OutFile in chunks. On import, parseCards() cuts the bytes into physical
 * lines with Lines and unfolds them. It keeps only the properties wanted() names, parses each into
 * a Property and hands it to the open Card's add(), which fills one slot per field and notes what
 * it drops. importContacts() then counts duplicates against the stored rows, asks once through
 * decide() and adds the cards in one transaction, reporting what was dropped or skipped.
 */
#include "exchange/Contacts.h"

#include "data/Database.h"
#include "data/Records.h"
#include "data/Tables.h"
#include "data/ContactDates.h"

#include <QCoreApplication>
#include <QDate>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>
#include <QUuid>

#include <algorithm>

// Our own reader and writer: vCard is a line format a few hundred lines
// read fully, and the libraries on offer either bring a VoIP stack's
// grammar engine along (belcard) or are long unmaintained (vformat) and
// would still need the 2.1 quirks handled here.
namespace nw::exchange {

namespace AB = tbl::AddressBook;

namespace {

// Every message in this file is looked up in the one "nw::exchange" translation context.
QString tr(const char* text) {
    return QCoreApplication::translate("nw::exchange", text);
}

// ---------------------------------------------------------------------------
// Writing

// A text value as vCard escapes it.
QString escaped(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        switch (c.unicode()) {
        case '\\':
            out += QLatin1String("\\\\");
            break;
        case ',':
            out += QLatin1String("\\,");
            break;
        case ';':
            out += QLatin1String("\\;");
            break;
        case '\r':
            // A CR LF pair becomes a single "\n" escape, because the LF is skipped here: "a\r\nb"
            // gives "a\nb", not "a\n\nb".
            if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
            out += QLatin1String("\\n");
            break;
        case '\n':
            out += QLatin1String("\\n");
            break;
        default:
            out += c;
        }
    }
    return out;
}

// One content line in UTF-8, folded so that no line holds more than 75
// octets, never inside a character; CRLF after each.
void appendLine(QByteArray& out, const QString& line) {
    constexpr int kMaxOctets = 75;
    const QByteArray utf8 = line.toUtf8();
    int used = 0;
    for (qsizetype i = 0; i < utf8.size();) {
        // The lead byte gives the character's length: 0xF0 and up is four octets, 0xE0 three, 0xC0
        // two. ASCII and continuation bytes count as one, so a fold never splits a multi-octet
        // character.
        const auto lead = uchar(utf8.at(i));
        qsizetype length = 1;
        if (lead >= 0xF0)
            length = 4;
        else if (lead >= 0xE0)
            length = 3;
        else if (lead >= 0xC0)
            length = 2;
        // A sequence cut off at the end of the text is clamped, so the slice never reads past the
        // array.
        length = std::min(length, utf8.size() - i);
        // The fold's leading space is the first octet of the new line, hence used = 1. A 100-octet
        // ASCII line becomes 75 octets, then CRLF and a space, then the other 25.
        if (used + length > kMaxOctets) {
            out += "\r\n ";
            used = 1;
        }
        out += QByteArrayView(utf8).sliced(i, length);
        used += int(length);
        i += length;
    }
    out += "\r\n";
}

// A stored day and month as a vCard date without a year: "--MMDD" (4.0) or
// "--MM-DD" (3.0, whose own form always has a year); a month alone
// "--MM", a day alone "---DD". Nothing when neither was picked.
QString dateValue(const QVariant& stored, VCardVersion version) {
    const contacts::DayMonth date = contacts::parse(stored.toString());
    // A day outside 1 to 31 counts as not picked (0), as does a negative month place from
    // monthPlace().
    const int day = date.day >= 1 && date.day <= 31 ? date.day : 0;
    const int month = std::max(contacts::monthPlace(date.month), 0);
    const auto two = [](int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); };
    // With month place 3 and day 5 this gives "--0305" for 4.0 and "--03-05" for 3.0; a month
    // alone gives "--03", a day alone "---05".
    if (day && month)
        return QStringLiteral("--") + two(month) +
               (version == VCardVersion::V3 ? QStringLiteral("-") : QString()) + two(day);
    if (month)
        return QStringLiteral("--") + two(month);
    if (day)
        return QStringLiteral("---") + two(day);
    return {};
}

// N from a single name: the last word the family name, the rest given.
QString structuredName(const QString& name) {
    // "Ada King Lovelace" gives "Lovelace;Ada King;;;". A single word stays the given name with
    // the family empty, so "Cher" gives ";Cher;;;".
    QStringList words = name.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QString family;
    if (words.size() > 1)
        family = words.takeLast();
    return escaped(family) + QLatin1Char(';') + escaped(words.join(QLatin1Char(' '))) +
           QStringLiteral(";;;");
}

// One card as CRLF-ended, folded lines. FN and N are always written, even for an empty name. Other
// properties appear only when their trimmed column text is not empty.
QByteArray card(const Record& row, const QString& uid, VCardVersion version) {
    const bool v4 = version == VCardVersion::V4;
    // A column with no text reads as an empty string, so a missing value and a blank one are left
    // out alike.
    const auto text = [&row](const Column& column) {
        return row.text(column).value_or(QString()).trimmed();
    };
    QByteArray out;
    appendLine(out, QStringLiteral("BEGIN:VCARD"));
    appendLine(out, v4 ? QStringLiteral("VERSION:4.0") : QStringLiteral("VERSION:3.0"));
    // A UID that is no URI is text, which 4.0 wants said.
    appendLine(out, (v4 && !uid.contains(QLatin1Char(':')) ? QStringLiteral("UID;VALUE=text:")
                                                           : QStringLiteral("UID:")) +
                        escaped(uid));
    const QString name = text(AB::Name);
    appendLine(out, QStringLiteral("FN:") + escaped(name));
    appendLine(out, QStringLiteral("N:") + structuredName(name));
    const auto optional = [&](const QString& property, const Column& column) {
        const QString value = text(column);
        if (!value.isEmpty())
            appendLine(out, property + escaped(value));
    };
    optional(QStringLiteral("NICKNAME:"), AB::Nickname);
    // The address book keeps an address as one text: all of it the street.
    if (const QString address = text(AB::Address); !address.isEmpty())
        appendLine(out, QStringLiteral("ADR:;;") + escaped(address) + QStringLiteral(";;;;"));
    // 4.0 writes type values in lower case and 3.0 in upper case. Otherwise both versions write
    // the same three voice numbers and fax.
    optional(v4 ? QStringLiteral("TEL;TYPE=home,voice:") : QStringLiteral("TEL;TYPE=HOME,VOICE:"),
             AB::HomePhone);
    optional(v4 ? QStringLiteral("TEL;TYPE=work,voice:") : QStringLiteral("TEL;TYPE=WORK,VOICE:"),
             AB::BusinessPhone);
    optional(v4 ? QStringLiteral("TEL;TYPE=cell,voice:") : QStringLiteral("TEL;TYPE=CELL,VOICE:"),
             AB::Mobile);
    optional(v4 ? QStringLiteral("TEL;TYPE=fax:") : QStringLiteral("TEL;TYPE=FAX:"), AB::Fax);
    // Only 3.0 tags the address with TYPE=INTERNET.
    optional(v4 ? QStringLiteral("EMAIL:") : QStringLiteral("EMAIL;TYPE=INTERNET:"), AB::Email);
    optional(QStringLiteral("URL:"), AB::WebSite);
    if (const QString birthday = dateValue(row.value(AB::BirthDay), version); !birthday.isEmpty())
        appendLine(out, QStringLiteral("BDAY:") + birthday);
    // 3.0 has no ANNIVERSARY property, so it gets X-ANNIVERSARY. The reader takes it back through
    // wanted() and the ANNIVERSARY suffix test in Card::add().
    if (const QString day = dateValue(row.value(AB::Aniversary), version); !day.isEmpty())
        appendLine(out,
                   (v4 ? QStringLiteral("ANNIVERSARY:") : QStringLiteral("X-ANNIVERSARY:")) + day);
    appendLine(out, QStringLiteral("END:VCARD"));
    return out;
}

// ---------------------------------------------------------------------------
// Reading

// Longer logical lines are no contact's name, phone or address: a picture,
// a key, or garbage. Their text is never gathered.
constexpr qsizetype kMaxLine = 256 * 1024;

// The physical lines of a file, LF or CRLF (or CR alone) ended.
class Lines {
public:
    explicit Lines(QByteArrayView bytes) : bytes_(bytes) {}
    bool atEnd() const { return at_ >= bytes_.size(); }
    int number() const { return number_; }
    // Returns the next line without its ending. CR, LF or CR LF each end a line, and a CR directly
    // followed by LF is eaten as one ending, so CRLF files are not read with an empty line between
    // lines.
    QByteArrayView next() {
        const qsizetype start = at_;
        qsizetype end = start;
        while (end < bytes_.size() && bytes_[end] != '\n' && bytes_[end] != '\r')
            ++end;
        at_ = end;
        if (at_ < bytes_.size() && bytes_[at_] == '\r')
            ++at_;
        if (at_ < bytes_.size() && bytes_[at_] == '\n')
            ++at_;
        // number() is thus the 1-based count of lines read so far, which parseCards() records as
        // the line where a card begins.
        ++number_;
        return bytes_.sliced(start, end - start);
    }
    // The next line starts with white space: it continues this one.
    bool continues() const { return !atEnd() && (bytes_[at_] == ' ' || bytes_[at_] == '\t'); }

private:
    QByteArrayView bytes_;
    qsizetype at_ = 0;
    int number_ = 0;
};

// The properties the address book has a place for (and the frame).
bool wanted(QByteArrayView name) {
    // The set is built once. Names are compared in upper case, so "tel" and "Tel" match. AGENT is
    // kept so that parseCards() can see a 2.1 agent's card begin.
    static const QList<QByteArray> list =
        QByteArray("BEGIN END VERSION FN N NICKNAME ORG ADR LABEL TEL EMAIL URL BDAY ANNIVERSARY "
                   "X-ANNIVERSARY X-MS-ANNIVERSARY X-EVOLUTION-ANNIVERSARY UID AGENT")
            .split(' ');
    static const QSet<QByteArray> names(list.cbegin(), list.cend());
    return names.contains(name.toByteArray().toUpper());
}

struct Property {
    QByteArray name;        // upper case, without its group
    QSet<QByteArray> types; // lower case
    // Upper case, as parseProperty() stores it; "B" and "BASE64" both mark binary data.
    QByteArray encoding;
    QByteArray charset;
    // Lower case.
    QByteArray valueType;
    // Properties with the same name and ALTID are forms of one value; Card::add() takes the first.
    QByteArray altId;
    // Set by a PREF parameter of any value or by the type "pref".
    bool pref = false;
    int omitYear = 0; // the stand-in year of a date whose year is unknown
    QByteArray value;
};

// Splits at `separator` outside double quotes.
QList<QByteArrayView> splitOutsideQuotes(QByteArrayView text, char separator) {
    // Quotes switch the quoted state on and off, and separators inside quotes are kept. The result
    // always has at least one part: "a;b" gives "a" and "b", and "a;" gives "a" and an empty part.
    QList<QByteArrayView> parts;
    bool quoted = false;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == '"')
            quoted = !quoted;
        else if (text[i] == separator && !quoted) {
            parts << text.sliced(start, i - start);
            start = i + 1;
        }
    }
    parts << text.sliced(start);
    return parts;
}

QByteArray unquoted(QByteArrayView text) {
    // Trims, then drops every double quote, not only the enclosing ones.
    QByteArray out = text.trimmed().toByteArray();
    out.replace('"', QByteArray());
    return out;
}

// "group.NAME;param=a,b;BARE:value"; nothing for a line without a colon.
std::optional<Property> parseProperty(QByteArrayView line) {
    qsizetype colon = -1;
    bool quoted = false;
    // The first colon outside quotes ends the name and parameters, so a quoted parameter value
    // such as "x:y" does not end the name.
    for (qsizetype i = 0; i < line.size(); ++i) {
        if (line[i] == '"')
            quoted = !quoted;
        else if (line[i] == ':' && !quoted) {
            colon = i;
            break;
        }
    }
    if (colon < 0)
        return std::nullopt;
    Property p;
    p.value = line.sliced(colon + 1).toByteArray();
    const QList<QByteArrayView> head = splitOutsideQuotes(line.first(colon), ';');
    QByteArrayView name = head.first().trimmed();
    // A group prefix is dropped: "item1.TEL" becomes "TEL".
    if (const qsizetype dot = name.lastIndexOf('.'); dot >= 0)
        name = name.sliced(dot + 1);
    p.name = name.toByteArray().toUpper();
    for (qsizetype i = 1; i < head.size(); ++i) {
        const QByteArrayView param = head.at(i);
        // A parameter without "=" is bare, as in 2.1, and is read as an encoding or a type.
        // "TEL;TYPE=work,voice;PREF=1:+1 555" gives the types work and voice, pref set and the
        // value "+1 555"; "TEL;WORK;VOICE:+1 555" gives the same types.
        const qsizetype equals = param.indexOf('=');
        const QByteArray key =
            equals < 0 ? QByteArray() : param.first(equals).trimmed().toByteArray().toUpper();
        const QByteArrayView values = equals < 0 ? param : param.sliced(equals + 1);
        for (const QByteArrayView raw : splitOutsideQuotes(values, ',')) {
            const QByteArray value = unquoted(raw);
            const QByteArray upper = value.toUpper();
            if (key.isEmpty() && (upper == "QUOTED-PRINTABLE" || upper == "BASE64" ||
                                  upper == "8BIT" || upper == "7BIT")) {
                p.encoding = upper; // vCard 2.1 names encodings and types bare
            } else if (key.isEmpty() || key == "TYPE") {
                // TYPE="work,voice" means both, as the vCard 4.0 examples use it.
                for (const QByteArray& type : value.toLower().split(','))
                    p.types.insert(type.trimmed());
            } else if (key == "ENCODING") {
                p.encoding = upper;
            } else if (key == "CHARSET") {
                p.charset = value;
            } else if (key == "VALUE") {
                p.valueType = value.toLower();
            } else if (key == "ALTID") {
                p.altId = value;
            } else if (key == "PREF") {
                p.pref = true;
            } else if (key == "X-APPLE-OMIT-YEAR") {
                p.omitYear = value.toInt();
            }
        }
    }
    // The type "pref" counts the same as a PREF parameter.
    if (p.types.contains("pref"))
        p.pref = true;
    return p;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

QByteArray fromQuotedPrintable(QByteArrayView text) {
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // "=C3=A9" gives the two bytes C3 and A9. An "=" that is not followed by two hex digits is
        // kept as it is.
        if (text[i] == '=' && i + 2 < text.size() && hexDigit(text[i + 1]) >= 0 &&
            hexDigit(text[i + 2]) >= 0) {
            out += char(hexDigit(text[i + 1]) * 16 + hexDigit(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// The property's value as text, its escapes still in: decoded from
// quoted-printable and from its character set (UTF-8 unless it says
// otherwise; Latin-1 for bytes that are no UTF-8, so none is lost).
QString rawText(const Property& p) {
    const QByteArray bytes =
        p.encoding == "QUOTED-PRINTABLE" ? fromQuotedPrintable(p.value) : p.value;
    // A named character set other than UTF-8 is tried first. If its decoder is unknown or fails,
    // the bytes are read as UTF-8, and if that fails too, as Latin-1, which takes any byte.
    if (!p.charset.isEmpty() && p.charset.toUpper() != "UTF-8") {
        QStringDecoder named(p.charset.constData());
        if (named.isValid()) {
            QString text = named(bytes);
            if (!named.hasError())
                return text;
        }
    }
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(bytes);
    if (!utf8.hasError())
        return text;
    return QString::fromLatin1(bytes);
}

// A text value with its escapes undone; every line break a "\n".
QString unescaped(QStringView text) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // "\n" and "\N" give a line break, and any other escaped character stands for itself, so
        // "\," gives ",". A backslash at the very end is kept.
        if (c == QLatin1Char('\\') && i + 1 < text.size()) {
            const QChar next = text.at(++i);
            out += next == QLatin1Char('n') || next == QLatin1Char('N') ? QChar(QLatin1Char('\n'))
                                                                        : next;
        } else if (c == QLatin1Char('\r')) {
            if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
            out += QLatin1Char('\n');
        } else {
            out += c;
        }
    }
    // The result is trimmed, so a value made only of spaces reads as empty.
    return out.trimmed();
}

// The components of a structured value (N, ADR, ORG), each unescaped.
QStringList components(const QString& text) {
    QStringList parts;
    qsizetype start = 0;
    // An escaped character is stepped over, so "\;" does not split: "Doe;John\;Jr;;" gives "Doe",
    // "John;Jr" and two empty parts.
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('\\'))
            ++i;
        else if (text.at(i) == QLatin1Char(';')) {
            parts << unescaped(QStringView(text).sliced(start, i - start));
            start = i + 1;
        }
    }
    // The last part, empty when the text ends in ";", is always added.
    parts << unescaped(QStringView(text).sliced(std::min(start, text.size())));
    return parts;
}

QString joined(const QStringList& parts, const QString& separator) {
    // Empty parts are dropped, so the separator never appears twice in a row or at an end.
    QStringList kept;
    for (const QString& part : parts)
        if (!part.isEmpty())
            kept << part;
    return kept.join(separator);
}

struct DayMonthYear {
    int day = 0;
    int month = 0;
    int year = 0;
};

// A birthday in any of vCard's forms, with or without a year or a time:
// 19700315, 1970-03-15, --0315, --03-15, --03, ---15, 1970-03-15T10:00Z.
std::optional<DayMonthYear> parseDate(const QString& value) {
    static const QRegularExpression dayOnly(QStringLiteral("^---(\\d{2})$"));
    static const QRegularExpression noYear(QStringLiteral("^--(\\d{2})(?:-?(\\d{2}))?$"));
    static const QRegularExpression withYear(
        QStringLiteral("^(\\d{4})(?:-?(\\d{2})(?:-?(\\d{2}))?)?$"));
    QString text = value.trimmed();
    // A time part is cut off at its "T": "1970-03-15T10:00Z" is read as "1970-03-15", giving year
    // 1970, month 3 and day 15.
    if (const qsizetype t = text.indexOf(QLatin1Char('T'), 0, Qt::CaseInsensitive); t >= 0)
        text.truncate(t);
    DayMonthYear date;
    // A missing part stays 0: "--03" gives month 3 and day 0, and "---15" gives day 15 and month
    // 0.
    if (const auto m = dayOnly.match(text); m.hasMatch()) {
        date.day = m.captured(1).toInt();
    } else if (const auto n = noYear.match(text); n.hasMatch()) {
        date.month = n.captured(1).toInt();
        date.day = n.captured(2).toInt();
    } else if (const auto y = withYear.match(text); y.hasMatch()) {
        date.year = y.captured(1).toInt();
        date.month = y.captured(2).toInt();
        date.day = y.captured(3).toInt();
    } else {
        return std::nullopt;
    }
    // The day is checked against a leap year, so 29 February passes without a year, while 30
    // February and month 13 fail.
    if (date.month > 12 || date.day > 31 ||
        (date.month && date.day && !QDate(2000, date.month, date.day).isValid()))
        return std::nullopt;
    return date;
}

// A place the address book keeps one value of: the first, or the one the
// file prefers.
struct Slot {
    QString value;
    bool pref = false;
};

struct Card {
    // The line where the card's BEGIN stands, for messages about a card without a name or an end.
    int line = 0;
    QString fn, n, nickname, org, uid, label;
    Slot address, email, url, home, work, mobile, fax;
    std::optional<contacts::DayMonth> birthday, anniversary;
    // Phrases for the report, each naming a value that did not get a place.
    QStringList notKept;
    QSet<QByteArray> alternatives; // "NAME;ALTID" seen

    // A second value for a place: kept if preferred, and noted either way
    // unless it is the same.
    void offer(Slot& slot, const QString& value, bool pref, const QString& what) {
        // An empty value is ignored. If a home phone holds "1", a later home phone "2" without
        // pref is noted and "1" stays. If "2" has pref and "1" has not, "1" is noted and "2" takes
        // the slot. A repeat of the same value only merges its pref.
        if (value.isEmpty())
            return;
        if (slot.value.isEmpty()) {
            slot = {value, pref};
        } else if (slot.value == value) {
            slot.pref = slot.pref || pref;
        } else if (pref && !slot.pref) {
            notKept << what.arg(slot.value);
            slot = {value, pref};
        } else {
            notKept << what.arg(value);
        }
    }

    void offerDate(std::optional<contacts::DayMonth>& place, const Property& p,
                   const QString& value, const QString& unreadable, const QString& year,
                   const QString& another) {
        const auto date = parseDate(value);
        if (!date) {
            notKept << unreadable.arg(value);
            return;
        }
        // A missing day or month is stored as -1, and a month is converted with storedMonth(). The
        // year has no place in the address book.
        const contacts::DayMonth stored{date->day ? date->day : -1,
                                        date->month ? contacts::storedMonth(date->month) : -1};
        // Only the first readable date is kept. A later equal one is dropped silently, and a
        // different one is noted.
        if (place) {
            if (*place != stored)
                notKept << another.arg(value);
            return;
        }
        place = stored;
        // A year is reported as not kept unless it equals the X-APPLE-OMIT-YEAR parameter, which
        // says the year is unknown.
        if (date->year && date->year != p.omitYear)
            notKept << year.arg(date->year);
    }

    void add(const Property& p) {
        if (!p.altId.isEmpty()) {
            // Other forms of one value (another language, say): the first.
            const QByteArray key = p.name + ';' + p.altId;
            if (alternatives.contains(key))
                return;
            alternatives.insert(key);
        }
        // Base64 values, named "BASE64" in 2.1 and "B" in 3.0, are pictures, keys or sounds, with
        // no text to keep.
        if (p.encoding == "BASE64" || p.encoding == "B")
            return;
        const QString text = rawText(p);
        const QByteArray& name = p.name;
        if (name == "FN") {
            if (fn.isEmpty())
                fn = unescaped(text);
        } else if (name == "N") {
            const QStringList parts = components(text);
            // Prefix, given, additional, family, suffix.
            const auto part = [&parts](int i) {
                return i < parts.size() ? parts.at(i) : QString();
            };
            if (n.isEmpty())
                n = joined({part(3), part(1), part(2), part(0), part(4)}, QStringLiteral(" "));
        } else if (name == "NICKNAME") {
            if (nickname.isEmpty())
                nickname = unescaped(text);
        } else if (name == "ORG") {
            if (org.isEmpty())
                org = components(text).value(0);
        } else if (name == "UID") {
            if (uid.isEmpty())
                uid = unescaped(text);
        } else if (name == "ADR") {
            // PO box, extended, street, locality, region, code, country.
            offer(address, joined(components(text), QStringLiteral("\n")), p.pref,
                  tr("address %1"));
        } else if (name == "LABEL") {
            if (label.isEmpty())
                label = unescaped(text);
        } else if (name == "TEL") {
            QString number = unescaped(text);
            // A 4.0 number given as a URI loses its "tel:" prefix.
            if (number.startsWith(QLatin1String("tel:"), Qt::CaseInsensitive))
                number.remove(0, 4);
            const auto is = [&p](const char* type) { return p.types.contains(type); };
            // Fax goes before mobile, mobile before work, and any other type goes to the home
            // phone, so TYPE=work,fax is filed as a fax.
            if (is("fax"))
                offer(fax, number, p.pref, tr("fax %1"));
            else if (is("cell") || is("mobile"))
                offer(mobile, number, p.pref, tr("mobile phone %1"));
            else if (is("work"))
                offer(work, number, p.pref, tr("business phone %1"));
            else
                offer(home, number, p.pref, tr("home phone %1"));
        } else if (name == "EMAIL") {
            offer(email, unescaped(text), p.pref, tr("e-mail address %1"));
        } else if (name == "URL") {
            offer(url, unescaped(text), p.pref, tr("web site %1"));
        } else if (name == "BDAY") {
            offerDate(birthday, p, unescaped(text), tr("birthday \"%1\" (not a date)"),
                      tr("the year %1 of the birthday"), tr("another birthday %1"));
        } else if (name.endsWith("ANNIVERSARY")) {
            offerDate(anniversary, p, unescaped(text), tr("anniversary \"%1\" (not a date)"),
                      tr("the year %1 of the anniversary"), tr("another anniversary %1"));
        }
    }

    // Whom the card is about: its formatted name, else its name's parts,
    // nickname, organization or e-mail address.
    QString name() const {
        // The first non-empty candidate wins, with its white space simplified. An empty result
        // means the card cannot be imported.
        for (const QString* candidate : {&fn, &n, &nickname, &org, &email.value})
            if (!candidate->isEmpty())
                return candidate->simplified();
        return {};
    }
};

QString dateText(const std::optional<contacts::DayMonth>& date) {
    // No date is stored as the text of a default DayMonth.
    return contacts::text(date.value_or(contacts::DayMonth{}));
}

struct Parsed {
    QList<Card> cards;
    QStringList unfinished; // what the report says of cards without an end
    // Set by any BEGIN:VCARD, even one never ended, so a file of broken cards is told apart from a
    // file with no cards.
    bool anyCard = false;
};

Parsed parseCards(const QByteArray& bytes) {
    Parsed parsed;
    QByteArrayView view(bytes);
    // A UTF-8 byte order mark is skipped so that it does not stick to the first property name.
    if (view.startsWith("\xEF\xBB\xBF"))
        view = view.sliced(3);
    Lines lines(view);
    std::optional<Card> card;
    int nested = 0;         // depth inside a 2.1 AGENT's own card
    bool agentOpen = false; // an AGENT without a value: its card follows
    const auto unfinished = [&parsed](const Card& c) {
        const QString name = c.name();
        parsed.unfinished
            << (name.isEmpty()
                    ? tr("The contact that begins on line %1 has no end "
                         "(END:VCARD): not imported.")
                          .arg(c.line)
                    : tr("%1: the contact has no end (END:VCARD): not imported.").arg(name));
    };
    while (!lines.atEnd()) {
        const QByteArrayView first = lines.next();
        const int number = lines.number();
        if (first.trimmed().isEmpty() || first.front() == ' ' || first.front() == '\t')
            continue; // a blank line, or the rest of one not wanted
        qsizetype nameEnd = 0;
        // The name is read before the line is built: up to the first ";" or ":", without its
        // group. Unwanted properties, such as large pictures, are then never copied.
        while (nameEnd < first.size() && first[nameEnd] != ';' && first[nameEnd] != ':')
            ++nameEnd;
        QByteArrayView bare = first.first(nameEnd).trimmed();
        if (const qsizetype dot = bare.lastIndexOf('.'); dot >= 0)
            bare = bare.sliced(dot + 1);
        const bool keep = wanted(bare);
        // Also for a property not kept: its soft line breaks are no lines.
        const qsizetype colon = first.indexOf(':');
        // Quoted-printable is looked for only before the first colon, and also on unwanted lines,
        // so their soft line breaks are consumed here rather than read as new properties.
        const bool quotedPrintable = first.first(colon < 0 ? first.size() : colon)
                                         .toByteArray()
                                         .toUpper()
                                         .contains("QUOTED-PRINTABLE");
        QByteArray line;
        bool tooLong = first.size() > kMaxLine;
        if (keep && !tooLong)
            line = first.toByteArray();
        // Folded lines, and quoted-printable's soft line breaks ("=" last).
        bool softBreak = first.endsWith('=');
        // A quoted-printable line ending in "=" loses the "=" and takes the whole next line as it
        // is. A folded line drops its one leading space or tab. So
        // "NOTE;ENCODING=QUOTED-PRINTABLE:ab=" followed by "cd" gives the value "abcd".
        for (;;) {
            QByteArrayView more;
            if (quotedPrintable && softBreak && !lines.atEnd()) {
                line.chop(1);
                more = lines.next();
            } else if (lines.continues()) {
                more = lines.next().sliced(1);
            } else {
                break;
            }
            softBreak = more.endsWith('=');
            if (!keep || tooLong)
                continue;
            // Once the line passes kMaxLine, what was gathered is cleared and the rest of the line
            // is read and discarded.
            if (line.size() + more.size() > kMaxLine) {
                tooLong = true;
                line.clear();
            } else {
                line += more;
            }
        }
        if (!keep)
            continue;
        if (tooLong) {
            // Only the outer card notes an over-long line; a line inside an agent's card is
            // dropped silently.
            if (card && !nested)
                card->notKept << tr("an over-long %1 line").arg(QString::fromLatin1(bare));
            continue;
        }
        const std::optional<Property> p = parseProperty(line);
        if (!p)
            continue;
        const bool isCard = p->value.trimmed().toUpper() == "VCARD";
        if (p->name == "BEGIN" && isCard) {
            parsed.anyCard = true;
            // A BEGIN directly after an empty AGENT opens the agent's card one level deeper. Any
            // other BEGIN while a card is open reports that card as unfinished and starts a new
            // one.
            if (card && agentOpen) {
                ++nested;
            } else {
                if (card)
                    unfinished(*card); // a new card starts where this one should have ended
                card.emplace();
                card->line = number;
                nested = 0;
            }
            agentOpen = false;
            continue;
        }
        // Any property clears agentOpen, so only a BEGIN on the very next kept line counts as the
        // agent's card.
        agentOpen = p->name == "AGENT" && p->value.trimmed().isEmpty();
        // Properties outside any card are ignored.
        if (!card)
            continue;
        if (p->name == "END" && isCard) {
            // An END inside an agent's card only closes that level; the outer card stays open.
            if (nested) {
                --nested;
                continue;
            }
            parsed.cards << std::move(*card);
            card.reset();
            continue;
        }
        // The agent's own properties are not added, so its name and numbers do not mix into the
        // outer contact.
        if (!nested)
            card->add(*p);
    }
    // A card still open at the end of the file is reported, not imported.
    if (card)
        unfinished(*card);
    return parsed;
}

} // namespace

void exportContacts(const UserData& data, const QString& target, VCardVersion version) {
    const QList<Record> rows = data.list(AB::table, {{AB::ID}});
    // A contact gets its UID the first time it leaves, so that the file
    // coming back (or another program's copy) is known as the same people.
    QHash<qint64, QString> uids;
    {
        // UIDs are stored in a transaction committed before the file is opened, so they remain
        // stored even if writing the file then throws.
        Transaction unit(data.db());
        for (const Record& row : rows) {
            if (!row.text(AB::UID).value_or(QString()).trimmed().isEmpty())
                continue;
            const QString uid =
                QStringLiteral("urn:uuid:") + QUuid::createUuid().toString(QUuid::WithoutBraces);
            data.updateWhere(AB::table, {{AB::ID, row.id()}}, {{AB::UID, uid}});
            uids.insert(row.id(), uid);
        }
        unit.commit();
    }
    OutFile file(target);
    QByteArray out;
    for (const Record& row : rows) {
        // The rows were read before the update, so the new UIDs come from the hash, and rows that
        // had one use their own.
        out += card(row, uids.value(row.id(), row.text(AB::UID).value_or(QString()).trimmed()),
                    version);
        // The output is written in chunks of about a megabyte, so a large address book is never
        // held whole in memory.
        if (out.size() > 1024 * 1024) {
            file.write(out);
            out.clear();
        }
    }
    file.write(out);
    file.commit();
}

std::optional<Report> importContacts(const UserData& data, const QByteArray& bytes,
                                     const AskDuplicates& ask) {
    Parsed parsed = parseCards(bytes);
    // This is thrown before anything is stored, when no BEGIN:VCARD was seen anywhere in the file.
    if (!parsed.anyCard)
        throw ExchangeError(tr("This file holds no contacts in vCard form."));

    // Who is here already: by UID, and by name where one side has none.
    QSet<QString> uids, names, namesWithoutUid;
    // Names are compared simplified and case-folded, so "Ann  Lee" and "ann lee" match.
    data.forEach(AB::table, {AB::Name, AB::UID}, {}, {}, [&](const Record& row) {
        const QString uid = row.text(AB::UID).value_or(QString()).trimmed();
        const QString name = row.text(AB::Name).value_or(QString()).simplified().toCaseFolded();
        if (!uid.isEmpty())
            uids.insert(uid);
        else
            namesWithoutUid.insert(name);
        names.insert(name);
    });
    // A card with a UID is a duplicate when that UID is stored or its name matches a row without a
    // UID; a card without one matches any row by name. With a row "Ann Lee" whose UID is "x", a
    // card "ann lee" with UID "y" is new, but one without a UID is not.
    const auto hereAlready = [&](const Card& c) {
        const QString name = c.name().toCaseFolded();
        return c.uid.isEmpty() ? names.contains(name)
                               : uids.contains(c.uid) || namesWithoutUid.contains(name);
    };
    int duplicates = 0;
    // Nameless cards are left out of the count because they are never imported.
    for (const Card& c : std::as_const(parsed.cards))
        if (!c.name().isEmpty() && hereAlready(c))
            ++duplicates;
    // The count is passed to decide() together with `ask`; no value back means the user cancelled,
    // and nothing has been stored.
    const std::optional<Duplicates> decided = decide(duplicates, ask);
    if (!decided)
        return std::nullopt;
    const Duplicates choice = *decided;

    Report report;
    Transaction unit(data.db());
    // Seeded with the stored UIDs. A card whose UID is already present, as a duplicate imported
    // anyway or a UID repeated within the file, gets a fresh urn:uuid, so no two rows share one.
    QSet<QString> stored = uids; // every UID stays one contact's
    for (Card& c : parsed.cards) {
        const QString name = c.name();
        if (name.isEmpty()) {
            report.skip(tr("A contact without a name, organization or e-mail address (line "
                           "%1): not imported.")
                            .arg(c.line));
            continue;
        }
        if (hereAlready(c) && choice == Duplicates::Skip) {
            report.skip(tr("%1: here already; skipped.").arg(name));
            continue;
        }
        QString uid = c.uid;
        if (!uid.isEmpty() && stored.contains(uid))
            uid = QStringLiteral("urn:uuid:") + QUuid::createUuid().toString(QUuid::WithoutBraces);
        if (!uid.isEmpty())
            stored.insert(uid);
        // LABEL, the printed form of an address, is used only when the card has no ADR.
        const QString address = c.address.value.isEmpty() ? c.label : c.address.value;
        data.add(AB::table, {{AB::Name, name},
                             {AB::Address, address},
                             {AB::HomePhone, c.home.value},
                             {AB::BusinessPhone, c.work.value},
                             {AB::Mobile, c.mobile.value},
                             {AB::Fax, c.fax.value},
                             {AB::Email, c.email.value},
                             {AB::WebSite, c.url.value},
                             {AB::Nickname, c.nickname},
                             {AB::BirthDay, dateText(c.birthday)},
                             {AB::Aniversary, dateText(c.anniversary)},
                             {AB::UID, uid}});
        // A card that lost nothing counts as imported. One that lost something is still stored,
        // and its losses are listed as a change.
        if (c.notKept.isEmpty())
            ++report.imported;
        else
            report.change(tr("%1: not kept: %2.").arg(name, c.notKept.join(QStringLiteral("; "))));
    }
    // Unfinished cards are reported after all the others, in the order they appeared.
    for (const QString& line : std::as_const(parsed.unfinished))
        report.skip(line);
    unit.commit();
    return report;
}

} // namespace nw::exchange
