// The kinds of field an editor binds to a column: how each shows a stored
// value and gives back what is to be stored.
#include "kit/RecordEditor.h"

#include "controls/PictureField.h"
#include "controls/SecretBox.h"
#include "data/Clock.h"
#include "desktop/Commands.h"
#include "data/StoredText.h"
#include "data/Schema.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QSpinBox>

namespace nw {

namespace {

// Shown empty: the date of a record whose stored date is none the picker
// can show.
const QDate kNoDate(100, 1, 1);

// An invalid QVariant and a null one both count as no value, and the fields below then leave their
// control as it was instead of showing an empty or zero value.
bool isNull(const QVariant& v) {
    return !v.isValid() || v.isNull();
}

// A control that shows and gives back plain text (a line, a secret box).
template <class W> Binding textBinding(const Column& column, W* widget) {
    // The binding holds the column, the widget, a loader that puts a stored value in, and a reader
    // that gives the text back; the text is always stored as a string, empty included.
    return {column, widget,
            [widget](const QVariant& v) {
                if (!isNull(v))
                    widget->setText(v.toString());
            },
            [widget] { return QVariant(widget->text()); }};
}

} // namespace

QLineEdit* RecordEditor::addLine(const char* name, const QString& label, const Column& column,
                                 const Beside& beside) {
    auto* edit = new QLineEdit(this);
    edit->setObjectName(QLatin1String(name));
    addBinding(label, textBinding(column, edit));
    // With a Beside, the line edit is wrapped together with the extra widget and may stretch
    // across the line.
    if (beside)
        putBeside(edit, beside, false);
    return edit;
}

QLineEdit*
RecordEditor::addShortLine(const char* name, const QString& label, const Column& column, int chars,
                           const std::function<QWidget*(QLineEdit* box, QWidget* line)>& after) {
    auto* edit = new QLineEdit(this);
    edit->setObjectName(QLatin1String(name));
    // The width fits chars+1 zeros in the current font: chars 5 measures "000000", one digit more
    // than asked.
    edit->setMaximumWidth(
        edit->fontMetrics().horizontalAdvance(QString(chars + 1, QLatin1Char('0'))));
    addBinding(label, textBinding(column, edit));
    // putBeside is always called here, keeping the width; with no `after`, the Beside gives
    // nullptr and the line holds only the box and a stretch.
    putBeside(
        edit, [&](QWidget* line) { return after ? after(edit, line) : nullptr; }, true);
    return edit;
}

void RecordEditor::putBeside(QWidget* field, const Beside& beside, bool keepWidth) {
    // The field moves into a line of its own with what comes beside it;
    // the line takes the field's place and stays nameless.
    auto* line = new QWidget(this);
    // replaceWidget hands back the layout item that held the field; deleting it leaves the field
    // itself alive for the new line.
    delete fields()->replaceWidget(field, line);
    auto* layout = new QHBoxLayout(line);
    layout->setContentsMargins(0, 0, 0, 0);
    field->setParent(line);
    // A kept width gets no stretch factor and the trailing stretch below takes the spare room;
    // otherwise the field takes it.
    layout->addWidget(field, keepWidth ? 0 : 1);
    if (QWidget* extra = beside(line))
        layout->addWidget(extra);
    if (keepWidth)
        layout->addStretch(1);
    // Focus given to the line passes on to the field.
    line->setFocusProxy(field);
    // When the field was the last binding added, the binding now refers to the line, the widget
    // that actually sits in the form.
    if (!bindings_.isEmpty() && bindings_.last().widget == field)
        bindings_.last().widget = line;
}

QPlainTextEdit* RecordEditor::addText(const char* name, const QString& label,
                                      const Column& column) {
    auto* edit = new QPlainTextEdit(this);
    edit->setObjectName(QLatin1String(name));
    // The scroll bar is always shown, and Tab moves to the next field instead of inserting a tab
    // character.
    edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    edit->setTabChangesFocus(true);
    QPalette yellow = edit->palette();
    // Pale yellow with black text, whatever the current palette's own colors are.
    yellow.setColor(QPalette::Base, QColor(0xFF, 0xFF, 0xC0));
    yellow.setColor(QPalette::Text, Qt::black);
    edit->setPalette(yellow);
    addBinding(label,
               {column, edit,
                [edit](const QVariant& v) {
                    if (!isNull(v))
                        edit->setPlainText(v.toString());
                },
                [edit] { return QVariant(edit->toPlainText()); }},
               1);
    return edit;
}

QComboBox* RecordEditor::addCombo(const char* name, const QString& label, const Column& column,
                                  const QStringList& items, ComboStores stores) {
    auto* box = new QComboBox(this);
    box->setObjectName(QLatin1String(name));
    box->addItems(items);
    addBinding(label, {column, box,
                       [box, stores](const QVariant& v) {
                           // -1 selects nothing, and it stays so unless the stored value names an
                           // entry.
                           int index = -1;
                           if (stores == ComboStores::Index) {
                               bool ok = false;
                               const qint64 stored = v.toLongLong(&ok);
                               // An index is used only when it converts and lies in range: with
                               // three items, 2 selects the third, while 3, -1 or text such as "a"
                               // leave nothing chosen.
                               if (!isNull(v) && ok && stored >= 0 && stored < box->count())
                                   index = int(stored);
                           } else if (!isNull(v)) {
                               // findText gives -1 for text that is no entry, so the box then
                               // shows nothing.
                               index = box->findText(v.toString());
                           }
                           // Nothing chosen for a value that is none of the entries.
                           box->setCurrentIndex(index);
                       },
                       [box, stores] {
                           // Nothing chosen is stored as NULL rather than index -1 or empty text.
                           if (box->currentIndex() < 0)
                               return QVariant();
                           if (stores == ComboStores::Index)
                               return QVariant(box->currentIndex());
                           return QVariant(box->currentText());
                       }});
    return box;
}

QComboBox* RecordEditor::addEditableCombo(const char* name, const QString& label,
                                          const Column& column, const QStringList& items) {
    auto* box = new QComboBox(this);
    box->setObjectName(QLatin1String(name));
    box->setEditable(true);
    // Typed text is never added to the list; it is only the value read back.
    box->setInsertPolicy(QComboBox::NoInsert);
    box->addItems(items);
    // Starts empty rather than showing the first item.
    box->setEditText(QString());
    addBinding(label, {column, box,
                       [box](const QVariant& v) {
                           if (!isNull(v))
                               box->setEditText(v.toString());
                       },
                       [box] { return QVariant(box->currentText()); }});
    // The box a person types in carries the field's name.
    box->lineEdit()->setAccessibleName(box->accessibleName());
    return box;
}

QDateEdit* RecordEditor::addDate(const char* name, const QString& label, const Column& column) {
    auto* picker = new QDateEdit(this);
    picker->setObjectName(QLatin1String(name));
    picker->setCalendarPopup(true);
    picker->setDisplayFormat(QLocale().dateFormat(QLocale::ShortFormat));
    // The first day it can show stands for "no date": it shows empty.
    picker->setMinimumDate(kNoDate);
    // QDateEdit shows the special value text when its date equals the minimum, so kNoDate appears
    // blank.
    picker->setSpecialValueText(QStringLiteral(" "));
    // A new record starts at today; loading any value replaces this, since the loader always sets
    // a date.
    picker->setDate(Clock::today());
    addBinding(label, {column, picker,
                       [picker](const QVariant& v) {
                           // A stored date at or before kNoDate, past the maximum, or unreadable
                           // shows blank: text that forms::dateFromText cannot read gives an
                           // invalid QDate, and so kNoDate.
                           const QDate day = forms::dateFromText(v.toString());
                           const bool shown =
                               day.isValid() && day > kNoDate && day <= picker->maximumDate();
                           picker->setDate(shown ? day : kNoDate);
                       },
                       [picker] {
                           // Blank is stored as NULL; any other date is stored in
                           // forms::dateText's form.
                           if (picker->date() == kNoDate)
                               return QVariant();
                           return QVariant(forms::dateText(picker->date()));
                       }});
    return picker;
}

QLineEdit* RecordEditor::addTime(const char* name, const QString& label, const Column& column) {
    auto* edit = new QLineEdit(this);
    edit->setObjectName(QLatin1String(name));
    // The placeholder shows 10:30 in the form the field displays times.
    edit->setPlaceholderText(forms::shownTime(QTime(10, 30)));
    const auto typed = [edit] { return forms::timeFromTyped(edit->text()); };
    // Typing settles into the locale's form when the box is left.
    connect(edit, &QLineEdit::editingFinished, edit, [edit, typed] {
        // Text that does not read as a time is left as typed, so the check below can name it.
        if (const QTime time = typed(); time.isValid())
            edit->setText(forms::shownTime(time));
    });
    addBinding(label, {column, edit,
                       [edit](const QVariant& v) {
                           const QTime time = forms::timeFromText(v.toString());
                           // A stored text that is no time is shown as it is.
                           edit->setText(time.isValid() ? forms::shownTime(time)
                                                        : (isNull(v) ? QString() : v.toString()));
                       },
                       [edit, typed] {
                           // An empty box stores an empty string, not NULL.
                           if (edit->text().trimmed().isEmpty())
                               return QVariant(QString());
                           const QTime time = typed();
                           // Unreadable text is stored as typed; the third function reports it.
                           return time.isValid() ? QVariant(forms::timeText(time))
                                                 : QVariant(edit->text());
                       },
                       [edit, typed] {
                           // Gives an empty string when the box is empty or holds a time;
                           // otherwise a message that names the typed text and two forms to use.
                           if (edit->text().trimmed().isEmpty() || typed().isValid())
                               return QString();
                           return QStringLiteral("\"%1\" is not a time. Type it as %2 or %3.")
                               .arg(edit->text(), forms::shownTime(QTime(10, 30)),
                                    QStringLiteral("22:30"));
                       }});
    return edit;
}

QSpinBox* RecordEditor::addNumber(const char* name, const QString& label, const Column& column,
                                  int minimum, int maximum) {
    auto* box = new QSpinBox(this);
    box->setObjectName(QLatin1String(name));
    box->setRange(minimum, maximum);
    // A text column stores the number as digits; any other kind stores it as an int.
    const bool asText = column.kind == ColumnKind::Text;
    addBinding(label, {column, box,
                       [box](const QVariant& v) {
                           bool ok = false;
                           // The stored value is read through its text, so " 42 " gives 42; a
                           // value outside the box's range, or no number at all, shows the
                           // minimum.
                           const qint64 number = v.toString().trimmed().toLongLong(&ok);
                           const bool shown =
                               ok && number >= box->minimum() && number <= box->maximum();
                           box->setValue(shown ? int(number) : box->minimum());
                       },
                       [box, asText] {
                           return asText ? QVariant(QString::number(box->value()))
                                         : QVariant(box->value());
                       }});
    return box;
}

QCheckBox* RecordEditor::addCheck(const char* name, const QString& caption, const Column& column) {
    auto* box = new QCheckBox(caption, this);
    box->setObjectName(QLatin1String(name));
    box->setAccessibleName(fieldName(caption));
    // YesNo columns store schema::yesNo of the check; other kinds store 1 or 0.
    const bool yesNo = column.kind == ColumnKind::YesNo;
    addBinding(QString(), {column, box,
                           [box](const QVariant& v) {
                               if (!isNull(v))
                                   box->setChecked(schema::isYes(v.toLongLong()));
                           },
                           [box, yesNo] {
                               return QVariant(yesNo ? schema::yesNo(box->isChecked())
                                                     : int(box->isChecked()));
                           }});
    return box;
}

SecretBox* RecordEditor::addSecret(const char* name, const QString& label, const Column& column,
                                   const Beside& beside) {
    auto* box = new SecretBox(this);
    box->setObjectName(QLatin1String(name));
    // The secret box is bound like a line edit: its text goes in and comes back as a string.
    addBinding(label, textBinding(column, box));
    // The box a person types in carries the field's name.
    box->lineEdit()->setAccessibleName(box->accessibleName());
    if (beside)
        putBeside(box, beside, false);
    return box;
}

PictureField* RecordEditor::addPicture(const char* name, const QString& label,
                                       const Column& column) {
    auto* field = new PictureField(this);
    field->setObjectName(QLatin1String(name));
    addBinding(label,
               {column, field,
                [field](const QVariant& v) {
                    if (!isNull(v))
                        field->setBytes(v.toByteArray());
                },
                [field] {
                    // No picture is NULL, not an empty blob.
                    return field->bytes().isEmpty() ? QVariant() : QVariant(field->bytes());
                }},
               1);
    return field;
}

} // namespace nw
