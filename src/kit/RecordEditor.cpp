#include "kit/RecordEditor.h"

#include "controls/PictureBox.h"
#include "controls/SecretBox.h"
#include "desktop/Commands.h"
#include "data/Database.h"
#include "desktop/Dialogs.h"
#include "data/Session.h"
#include "data/Twips.h"
#include "desktop/WindowPlacement.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace nw {

namespace {

constexpr int kBandTwips = 1335;

} // namespace

RecordEditor::RecordEditor(const EditorDesign& design, const Table& table,
                           const ToolContext& context)
    : QDialog(context.owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                                 Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint),
      design_(design), table_(table), context_(context), session_(this, [this] {
          if (loadRow())
              takeSnapshot();
      }) {
    setObjectName(QLatin1String(design.name));
    setWindowTitle(design.caption);
    // Only the main window waits for it: a ringing alarm stays in reach.
    setWindowModality(Qt::WindowModal);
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
    if (design_.buttons != B::None) {
        cmdSave = makeButton("cmdSave", QStringLiteral("Save"), right);
        // Enter in a one-line field saves, as in any dialog; a button with
        // the focus takes Enter itself.
        cmdSave->setDefault(true);
        cmdSave->setAutoDefault(true);
    }
    if (design_.buttons != B::None && design_.buttons != B::SaveOnly) {
        cmdClose = makeButton("cmdClose", QStringLiteral("Close"), right);
        cmdClose->setAutoDefault(true);
    }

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
    frameRow_ = 0;
    frameColumn_ = 0;
    const int row = grid_->rowCount();
    grid_->addWidget(frame, row, 0, 1, 2);
}

void RecordEditor::nextColumn() {
    if (!frameGrid_)
        return;
    ++frameColumn_;
    frameRow_ = 0;
    frameGrid_->setColumnStretch(2 * frameColumn_ + 1, 1);
}

void RecordEditor::endFrame() {
    frameGrid_ = nullptr;
}

void RecordEditor::addField(const QString& label, QWidget* field, int stretch,
                            const Beside& beside) {
    QGridLayout* grid = fields();
    int row = grid->rowCount();
    int column = 0;
    if (frameGrid_) {
        row = frameRow_++;
        column = 2 * frameColumn_;
    }
    if (label.isEmpty()) {
        grid->addWidget(field, row, column + 1);
    } else {
        QLabel* caption = captionFor(label, field, this);
        caption->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        grid->addWidget(caption, row, column);
        grid->addWidget(field, row, column + 1);
    }
    // A row shared by several columns stretches as its tallest field asks.
    grid->setRowStretch(row, qMax(column > 0 ? grid->rowStretch(row) : 0, stretch));
    if (frameGrid_) {
        const int frameRow = grid_->rowCount() - 1;
        grid_->setRowStretch(frameRow, qMax(grid_->rowStretch(frameRow), qMax(stretch, 0)));
    }
    if (beside)
        putBeside(field, beside, false);
}

void RecordEditor::addBinding(const QString& label, Binding binding, int stretch) {
    addField(label, binding.widget, stretch);
    bindings_ << std::move(binding);
}

void RecordEditor::open(const QString& id) {
    id_ = id;
    // An entry that cannot be read is not edited: a save would write the
    // empty fields over it.
    if (!loadRow())
        return;
    takeSnapshot();
    focusInScreenOrder();
    exec();
}

void RecordEditor::focusInScreenOrder() {
    // The buttons were made before the fields: Tab reaches them last, in
    // the order they stand, and the editor opens on its first field.
    QList<QPushButton*> buttons;
    if (design_.buttons == EditorDesign::Buttons::CloseSave)
        buttons = {cmdClose, cmdSave};
    else
        buttons = {cmdSave, cmdClose};
    buttons.removeAll(nullptr);
    QWidget* first = nullptr;
    QWidget* last = nullptr;
    for (QWidget* w = nextInFocusChain(); w && w != this; w = w->nextInFocusChain()) {
        if (!(w->focusPolicy() & Qt::TabFocus) || buttons.contains(w) || !isAncestorOf(w) ||
            !w->isVisibleTo(this) || !w->isEnabled())
            continue;
        if (!first)
            first = w;
        last = w;
    }
    if (!focusOrdered_ && last && !buttons.isEmpty()) {
        focusOrdered_ = true;
        // Qt will not move a widget after the last one of the window's
        // chain: a hidden stop at the end gives the buttons a place.
        auto* end = new QWidget(last->parentWidget());
        end->setObjectName(QStringLiteral("focusEnd"));
        end->setFocusPolicy(Qt::TabFocus);
        end->hide();
        for (QPushButton* button : std::as_const(buttons)) {
            setTabOrder(last, button);
            last = button;
        }
    }
    if (first)
        first->setFocus();
}

bool RecordEditor::loadRow() {
    session_.close();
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
    QList<std::optional<QVariant>> stored;
    for (const Binding& b : std::as_const(bindings_))
        stored << (row->contains(b.column) ? std::optional(row->value(b.column)) : std::nullopt);
    session_.open(id, {stored, row->version()});
    loadRecord(*row);
    return true;
}

void RecordEditor::loadRecord(const Record& row) {
    for (const Binding& b : std::as_const(bindings_))
        if (row.contains(b.column))
            b.load(row.value(b.column));
}

Fields RecordEditor::fieldsToSave() const {
    Fields fields;
    for (qsizetype i = 0; i < bindings_.size(); ++i) {
        const Binding& b = bindings_.at(i);
        const QVariant now = b.read();
        // What the user left as loaded is not written: it stays as stored
        // (NULL, a value no control can show), also when something else
        // changed it meanwhile (an alarm that rang moved its date).
        const bool unchanged = i < snapshot_.size() && now == snapshot_.at(i);
        const auto& stored = session_.loaded();
        if (unchanged && i < stored.size() && stored.at(i))
            continue;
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

Versioned<qint64> RecordEditor::saveRecord(qint64 id, const Fields& fields, qint64 seen) {
    return context_.session.data().save(table_, id, fields, seen);
}

bool RecordEditor::storedDiffers(qint64 id, const Fields& fields) const {
    Columns columns;
    for (const Field& f : fields)
        columns << f.column;
    std::optional<Record> now;
    try {
        now = context_.session.data().load(table_, id, columns);
    } catch (const std::exception&) {
        return true; // unknown: the user decides
    }
    if (!now)
        return true;
    const auto& stored = session_.loaded();
    for (const Field& f : fields)
        for (qsizetype i = 0; i < bindings_.size(); ++i)
            if (bindings_.at(i).column == f.column &&
                (i >= stored.size() || !stored.at(i) || *stored.at(i) != now->value(f.column)))
                return true;
    return false;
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
    // Changed elsewhere meanwhile (another computer, or an alarm here that
    // moved the date on): only the fields changed here are written, so
    // the user is asked only when the change touched one of them.
    // The values as read stay: a field left as loaded keeps what is stored.
    const SaveOutcome outcome = session_.save(
        QStringLiteral("The entry could not be saved."), session_.loaded(),
        [&](qint64 seen) {
            Transaction unit(context_.session.db());
            const Versioned<qint64> saved = saveRecord(id, values, seen);
            unit.commit();
            savedId = saved.value;
            return saved.version;
        },
        [&] { return storedDiffers(id, values); });
    if (outcome != SaveOutcome::Saved)
        return false; // the editor stays, with everything typed or theirs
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
    if (how == Leaving::Gone) {
        // Nothing can be saved for an account that is gone.
        finish(false);
        return true;
    }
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

QString RecordEditor::unsavedText() const {
    QStringList lines;
    for (qsizetype i = 0; i < bindings_.size(); ++i) {
        const Binding& b = bindings_.at(i);
        if (qobject_cast<const SecretBox*>(b.widget))
            continue;
        const QVariant value = b.read();
        if (value.typeId() != QMetaType::QString || value.toString().isEmpty() ||
            (i < snapshot_.size() && value == snapshot_.at(i)))
            continue;
        lines << b.widget->accessibleName() + QStringLiteral(": ") + value.toString();
    }
    return lines.join(QLatin1Char('\n'));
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
