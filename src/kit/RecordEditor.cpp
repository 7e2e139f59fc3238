#include "kit/RecordEditor.h"

#include "controls/PictureBox.h"
#include "controls/PictureField.h"
#include "controls/SecretBox.h"
#include "core/Clock.h"
#include "core/Commands.h"
#include "core/Database.h"
#include "core/Dialogs.h"
#include "core/Forms.h"
#include "core/Schema.h"
#include "core/Session.h"
#include "core/Twips.h"
#include "core/WindowPlacement.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <memory>

namespace nw {

namespace {

constexpr int kBandTwips = 1335;
// Shown empty: the date of a record whose stored date is none the picker
// can show.
const QDate kNoDate(100, 1, 1);

bool isNull(const QVariant& v) {
    return !v.isValid() || v.isNull();
}

// A control that shows and gives back plain text (a line, a secret box).
template <class W> Binding textBinding(const Column& column, W* widget) {
    return {column, widget,
            [widget](const QVariant& v) {
                if (!isNull(v))
                    widget->setText(v.toString());
            },
            [widget] { return QVariant(widget->text()); }};
}

} // namespace

RecordEditor::RecordEditor(const EditorDesign& design, const Table& table,
                           const ToolContext& context)
    : QDialog(context.owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                                 Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint),
      design_(design), table_(table), context_(context) {
    setObjectName(QLatin1String(design.name));
    setWindowTitle(design.caption);
    setModal(true);
    const QSize size(twipsToPixels(design.twips.width(), logicalDpiX()),
                     twipsToPixels(design.twips.height(), logicalDpiY()));
    setFixedSize(size);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // The white band with its two pictures.
    auto* band = new QWidget(this);
    band->setObjectName(QStringLiteral("fBand"));
    band->setFixedWidth(twipsToPixels(kBandTwips, logicalDpiX()));
    band->setAutoFillBackground(true);
    QPalette white = band->palette();
    white.setColor(QPalette::Window, Qt::white);
    band->setPalette(white);
    auto* bandLayout = new QVBoxLayout(band);
    auto* top = new PictureBox(QStringLiteral(":/pictures/editor-band-top.svg"), band);
    top->setObjectName(QStringLiteral("Image1"));
    auto* bottom = new PictureBox(QStringLiteral(":/pictures/editor-band-bottom.svg"), band);
    bottom->setObjectName(QStringLiteral("Image2"));
    for (PictureBox* picture : {top, bottom}) {
        picture->setFixedSize(band->width() - 16, band->width() - 16);
        picture->setAccessibleName(QString()); // decoration only
    }
    bandLayout->addWidget(top, 0, Qt::AlignHCenter | Qt::AlignTop);
    bandLayout->addStretch(1);
    bandLayout->addWidget(bottom, 0, Qt::AlignHCenter | Qt::AlignBottom);
    layout->addWidget(band);

    auto* right = new QWidget(this);
    grid_ = new QGridLayout;
    grid_->setColumnStretch(1, 1);
    layout->addWidget(right, 1);
    buildButtons(right);

    if (design.centred)
        centreOnScreen(this, context.owner);
}

RecordEditor::~RecordEditor() = default;

void RecordEditor::buildButtons(QWidget* right) {
    using B = EditorDesign::Buttons;
    auto* outer = new QVBoxLayout(right);
    if (design_.buttons != B::None)
        cmdSave = makeButton("cmdSave", QStringLiteral("Save"), right);
    if (design_.buttons != B::None && design_.buttons != B::SaveOnly)
        cmdClose = makeButton("cmdClose", QStringLiteral("Close"), right);

    if (design_.buttons == B::SaveAboveClose) {
        auto* row = new QHBoxLayout;
        row->addLayout(grid_, 1);
        auto* column = new QVBoxLayout;
        column->addWidget(cmdSave);
        column->addWidget(cmdClose);
        column->addStretch(1);
        row->addLayout(column);
        outer->addLayout(row, 1);
    } else {
        outer->addLayout(grid_, 1);
        auto* row = new QHBoxLayout;
        row->addStretch(1);
        if (design_.buttons == B::CloseSave) {
            row->addWidget(cmdClose);
            row->addWidget(cmdSave);
        } else {
            if (cmdSave)
                row->addWidget(cmdSave);
            if (cmdClose)
                row->addWidget(cmdClose);
        }
        outer->addLayout(row);
    }
    if (cmdSave)
        connect(cmdSave, &QPushButton::clicked, this, [this] { Save(); });
    if (cmdClose)
        connect(cmdClose, &QPushButton::clicked, this, [this] { leave(Leaving::Own); });
}

QGridLayout* RecordEditor::fields() const {
    return frameGrid_ ? frameGrid_ : grid_;
}

void RecordEditor::beginFrame(const char* name, const QString& title) {
    auto* frame = new QGroupBox(title, this);
    frame->setObjectName(QLatin1String(name));
    frameGrid_ = new QGridLayout(frame);
    frameGrid_->setColumnStretch(1, 1);
    const int row = grid_->rowCount();
    grid_->addWidget(frame, row, 0, 1, 2);
}

void RecordEditor::endFrame() {
    frameGrid_ = nullptr;
}

void RecordEditor::addField(const QString& label, QWidget* field, int stretch) {
    QGridLayout* grid = fields();
    const int row = grid->rowCount();
    if (label.isEmpty()) {
        grid->addWidget(field, row, 1);
    } else {
        QLabel* caption = captionFor(label, field, this);
        caption->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        grid->addWidget(caption, row, 0);
        grid->addWidget(field, row, 1);
    }
    grid->setRowStretch(row, stretch);
    if (frameGrid_)
        grid_->setRowStretch(grid_->rowCount() - 1, qMax(stretch, 0));
}

void RecordEditor::addBinding(const QString& label, Binding binding, int stretch) {
    addField(label, binding.widget, stretch);
    bindings_ << std::move(binding);
}

QLineEdit* RecordEditor::addLine(const char* name, const QString& label, const Column& column) {
    auto* edit = new QLineEdit(this);
    edit->setObjectName(QLatin1String(name));
    addBinding(label, textBinding(column, edit));
    return edit;
}

QPlainTextEdit* RecordEditor::addText(const char* name, const QString& label,
                                      const Column& column) {
    auto* edit = new QPlainTextEdit(this);
    edit->setObjectName(QLatin1String(name));
    edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    edit->setTabChangesFocus(true);
    QPalette yellow = edit->palette();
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
                           int index = -1;
                           if (stores == ComboStores::Index) {
                               bool ok = false;
                               const qint64 stored = v.toLongLong(&ok);
                               if (!isNull(v) && ok && stored >= 0 && stored < box->count())
                                   index = int(stored);
                           } else if (!isNull(v)) {
                               index = box->findText(v.toString());
                           }
                           // Nothing chosen for a value that is none of the entries.
                           box->setCurrentIndex(index);
                       },
                       [box, stores] {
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
    box->setInsertPolicy(QComboBox::NoInsert);
    box->addItems(items);
    box->setEditText(QString());
    addBinding(label, {column, box,
                       [box](const QVariant& v) {
                           if (!isNull(v))
                               box->setEditText(v.toString());
                       },
                       [box] { return QVariant(box->currentText()); }});
    return box;
}

QDateEdit* RecordEditor::addDate(const char* name, const QString& label, const Column& column) {
    auto* picker = new QDateEdit(this);
    picker->setObjectName(QLatin1String(name));
    picker->setCalendarPopup(true);
    picker->setDisplayFormat(QLocale().dateFormat(QLocale::ShortFormat));
    // The first day it can show stands for "no date": it shows empty.
    picker->setMinimumDate(kNoDate);
    picker->setSpecialValueText(QStringLiteral(" "));
    picker->setDate(Clock::today());
    addBinding(label, {column, picker,
                       [picker](const QVariant& v) {
                           const QDate day = forms::dateFromText(v.toString());
                           const bool shown =
                               day.isValid() && day > kNoDate && day <= picker->maximumDate();
                           picker->setDate(shown ? day : kNoDate);
                       },
                       [picker] {
                           if (picker->date() == kNoDate)
                               return QVariant();
                           return QVariant(forms::dateText(picker->date()));
                       }});
    return picker;
}

QLineEdit* RecordEditor::addTime(const char* name, const QString& label, const Column& column) {
    auto* edit = new QLineEdit(this);
    edit->setObjectName(QLatin1String(name));
    edit->setPlaceholderText(forms::shownTime(QTime(10, 30)));
    const auto typed = [edit] { return forms::timeFromTyped(edit->text()); };
    // Typing settles into the locale's form when the box is left.
    connect(edit, &QLineEdit::editingFinished, edit, [edit, typed] {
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
                           if (edit->text().trimmed().isEmpty())
                               return QVariant(QString());
                           const QTime time = typed();
                           return time.isValid() ? QVariant(forms::timeText(time))
                                                 : QVariant(edit->text());
                       },
                       [edit, typed] {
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
    const bool asText = column.kind == ColumnKind::Text;
    addBinding(label, {column, box,
                       [box](const QVariant& v) {
                           bool ok = false;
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

SecretBox* RecordEditor::addSecret(const char* name, const QString& label, const Column& column) {
    auto* box = new SecretBox(this);
    box->setObjectName(QLatin1String(name));
    addBinding(label, textBinding(column, box));
    // The box a person types in carries the field's name.
    box->lineEdit()->setAccessibleName(box->accessibleName());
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

void RecordEditor::open(const QString& id) {
    id_ = id;
    // An entry that cannot be read is not edited: a save would write the
    // empty fields over it.
    if (!loadRow())
        return;
    takeSnapshot();
    exec();
}

bool RecordEditor::loadRow() {
    stored_.clear();
    if (id_.isEmpty())
        return true;
    bool ok = false;
    const qint64 id = id_.toLongLong(&ok);
    if (!ok)
        return false;
    std::optional<Record> row;
    if (!guarded(this, QStringLiteral("The entry could not be read."),
                 [&] { row = context_.session.data().load(table_, id, columnsToLoad()); }))
        return false;
    if (!row) {
        Dialogs::error(this, QStringLiteral("This entry no longer exists."));
        return false;
    }
    loadRecord(*row);
    return true;
}

void RecordEditor::loadRecord(const Record& row) {
    stored_.clear();
    for (const Binding& b : std::as_const(bindings_)) {
        if (!row.contains(b.column)) {
            stored_ << std::nullopt;
            continue;
        }
        stored_ << row.value(b.column);
        b.load(stored_.last().value());
    }
}

Fields RecordEditor::fieldsToSave() const {
    Fields fields;
    for (qsizetype i = 0; i < bindings_.size(); ++i) {
        const Binding& b = bindings_.at(i);
        const QVariant now = b.read();
        // What the user left as loaded goes back exactly as it was stored:
        // NULL stays NULL, a value no control can show is kept.
        const bool unchanged = i < snapshot_.size() && now == snapshot_.at(i);
        if (unchanged && i < stored_.size() && stored_.at(i))
            fields << Field{b.column, *stored_.at(i)};
        else
            fields << Field{b.column, now};
    }
    return fields;
}

void RecordEditor::takeSnapshot() {
    snapshot_.clear();
    for (const Binding& b : std::as_const(bindings_))
        snapshot_ << b.read();
    memberModified_ = false;
}

bool RecordEditor::isModified() const {
    if (memberModified_)
        return true;
    for (qsizetype i = 0; i < bindings_.size(); ++i)
        if (i >= snapshot_.size() || bindings_.at(i).read() != snapshot_.at(i))
            return true;
    return false;
}

qint64 RecordEditor::saveRecord(qint64 id, const Fields& fields) {
    return context_.session.data().save(table_, id, fields);
}

bool RecordEditor::write() {
    for (qsizetype i = 0; i < bindings_.size(); ++i) {
        const Binding& b = bindings_.at(i);
        // A field left as loaded is written back as stored: nothing to check.
        if (i < snapshot_.size() && b.read() == snapshot_.at(i))
            continue;
        const QString problem = b.problem ? b.problem() : QString();
        if (!problem.isEmpty()) {
            Dialogs::error(this, problem);
            b.widget->setFocus();
            return false;
        }
    }
    if (!validate())
        return false;
    const qint64 id = id_.isEmpty() ? 0 : id_.toLongLong();
    const Fields values = fieldsToSave();
    qint64 savedId = 0;
    const bool ok = guarded(this, QStringLiteral("The entry could not be saved."), [&] {
        Transaction unit(context_.session.db());
        savedId = saveRecord(id, values);
        unit.commit();
    });
    if (!ok)
        return false; // the editor stays, with everything typed
    id_.clear();
    takeSnapshot();
    if (design_.changesAlarms && context_.LoadAlarms)
        context_.LoadAlarms();
    Q_EMIT saved(savedId);
    return true;
}

bool RecordEditor::Save() {
    if (!write())
        return false;
    finish(true);
    return true;
}

void RecordEditor::finish(bool accepted) {
    finishing_ = true;
    done(accepted ? QDialog::Accepted : QDialog::Rejected);
    finishing_ = false;
}

bool RecordEditor::leave(Leaving how) {
    if (!isVisible())
        return true;
    if (design_.buttons == EditorDesign::Buttons::None) {
        // Saved however it is closed. When that fails the user decides:
        // stay and try again, or close and lose the changes.
        if (isModified() && !write() && how != Leaving::Quit &&
            Dialogs::message(this, QMessageBox::Warning,
                             QStringLiteral("Close anyway? Your changes will be lost."),
                             QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
            return false;
        finish(true);
        return true;
    }
    if (how == Leaving::Own || !isModified()) {
        finish(false);
        return true;
    }
    if (how == Leaving::Quit) {
        write();
        finish(false);
        return true;
    }
    switch (Dialogs::askToSave(this)) {
    case QMessageBox::Save:
        return Save();
    case QMessageBox::Discard:
        finish(false);
        return true;
    default:
        return false;
    }
}

void RecordEditor::reject() {
    // Escape: a way out like any other.
    leave(Leaving::Window);
}

void RecordEditor::closeEvent(QCloseEvent* event) {
    if (finishing_ || leave(Leaving::Window))
        event->accept();
    else
        event->ignore();
}

} // namespace nw
