#include "kit/RecordEditor.h"

#include "controls/PictureBox.h"
#include "core/Database.h"
#include "core/Dialogs.h"
#include "core/Session.h"
#include "core/Twips.h"
#include "core/WindowPlacement.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace nw {

namespace {

constexpr int kBandTwips = 1335;

QPushButton* editorButton(const char* name, const QString& caption, QWidget* parent) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QLatin1String(name));
    button->setAccessibleName(caption);
    // Enter belongs to the fields: no button saves by accident.
    button->setAutoDefault(false);
    button->setDefault(false);
    return button;
}

QString labelName(const QString& label) {
    QString name = label;
    name.remove(QLatin1Char('&'));
    name.remove(QLatin1Char(':'));
    return name.trimmed();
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

void RecordEditor::buildButtons(QWidget* right) {
    using B = EditorDesign::Buttons;
    auto* outer = new QVBoxLayout(right);
    if (design_.buttons != B::None)
        cmdSave = editorButton("cmdSave", QStringLiteral("Save"), right);
    if (design_.buttons != B::None && design_.buttons != B::SaveOnly)
        cmdClose = editorButton("cmdClose", QStringLiteral("Close"), right);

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
        connect(cmdClose, &QPushButton::clicked, this, &QDialog::reject);
}

QLineEdit* RecordEditor::addLine(const char* name, const QString& label, const Column& column) {
    auto* edit = new QLineEdit(this);
    edit->setObjectName(QLatin1String(name));
    addField(label, edit);
    bindings_ << Binding{edit, column};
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
    addField(label, edit, 1);
    bindings_ << Binding{edit, column};
    return edit;
}

void RecordEditor::addField(const QString& label, QWidget* field, int stretch) {
    const int row = grid_->rowCount();
    auto* caption = new QLabel(label, this);
    caption->setBuddy(field);
    caption->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    field->setAccessibleName(labelName(label));
    grid_->addWidget(caption, row, 0);
    grid_->addWidget(field, row, 1);
    grid_->setRowStretch(row, stretch);
}

void RecordEditor::open(const QString& id) {
    id_ = id;
    loadRow();
    exec();
}

void RecordEditor::loadRow() {
    if (id_.isEmpty())
        return;
    bool ok = false;
    const qint64 id = id_.toLongLong(&ok);
    if (!ok)
        return;
    std::optional<Record> row;
    // A failed read leaves the fields as they are, after saying so.
    if (!guarded(this, QStringLiteral("The entry could not be read."),
                 [&] { row = context_.session.data().load(table_, id); }))
        return;
    if (!row) {
        Dialogs::error(this, QStringLiteral("This entry no longer exists."));
        return;
    }
    loadRecord(*row);
}

void RecordEditor::loadRecord(const Record& row) {
    for (const Binding& b : std::as_const(bindings_)) {
        const auto text = row.text(b.column);
        if (!text)
            continue; // NULL: the box keeps its text
        if (auto* line = qobject_cast<QLineEdit*>(b.widget))
            line->setText(*text);
        else if (auto* box = qobject_cast<QPlainTextEdit*>(b.widget))
            box->setPlainText(*text);
    }
}

Fields RecordEditor::fieldsToSave() const {
    Fields fields;
    for (const Binding& b : bindings_) {
        if (auto* line = qobject_cast<QLineEdit*>(b.widget))
            fields << Field{b.column, line->text()};
        else if (auto* box = qobject_cast<QPlainTextEdit*>(b.widget))
            fields << Field{b.column, box->toPlainText()};
    }
    return fields;
}

qint64 RecordEditor::saveRecord(qint64 id, const Fields& fields) {
    return context_.session.data().save(table_, id, fields);
}

bool RecordEditor::Save() {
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
    Q_EMIT saved(savedId);
    saving_ = true;
    accept();
    saving_ = false;
    return true;
}

void RecordEditor::reject() {
    // An editor without buttons saves however it is closed; if that fails
    // it stays open with what was typed.
    if (design_.buttons == EditorDesign::Buttons::None && !saving_) {
        Save();
        return;
    }
    QDialog::reject();
}

} // namespace nw
