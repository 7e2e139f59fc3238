#pragma once

#include "data/Database.h"

#include <QColor>
#include <QMessageBox>
#include <QString>

#include <exception>
#include <functional>
#include <optional>

class QWidget;

namespace nw {

struct MessageRequest {
    QWidget* parent = nullptr;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QString title;
    QString text;
    QMessageBox::StandardButtons buttons = QMessageBox::Ok;
    // Buttons whose standard text does not fit ("Don't Save").
    QList<QPair<QMessageBox::StandardButton, QString>> buttonTexts = {};
    // Shown under "Show Details…": a long list the text sums up.
    QString details = {};
    // A check box under the text ("Do the same for…"), when this is not
    // empty; its state when the message closed is put into *checked.
    QString checkBox = {};
    bool* checked = nullptr;
};

struct FileRequest {
    enum Kind { Open, Save, Folder } kind = Open;
    QWidget* parent = nullptr;
    QString caption;
    QString proposed; // folder or file name
    QString filter;
};

struct ColorRequest {
    QWidget* parent = nullptr;
    QColor initial;
};

// Message boxes, file and colour dialogs go through here so tests can answer
// them.
class Dialogs {
public:
    using MessageHandler = std::function<QMessageBox::StandardButton(const MessageRequest&)>;
    using FileHandler = std::function<QString(const FileRequest&)>;
    using ColorHandler = std::function<std::optional<QColor>(const ColorRequest&)>;

    // Caption is always the program's title, Nookwell.
    static QMessageBox::StandardButton
    message(QWidget* parent, QMessageBox::Icon icon, const QString& text,
            QMessageBox::StandardButtons buttons = QMessageBox::Ok);
    static QMessageBox::StandardButton message(const MessageRequest& request);
    static void error(QWidget* parent, const QString& text) {
        message(parent, QMessageBox::Critical, text);
    }
    static void information(QWidget* parent, const QString& text) {
        message(parent, QMessageBox::Information, text);
    }
    // "Save changes?": Save, Don't Save (QMessageBox::Discard) or Cancel.
    static QMessageBox::StandardButton
    askToSave(QWidget* parent, const QString& text = QStringLiteral("Save changes?"));
    // Empty text when the user cancels.
    static QString openFileName(QWidget* parent, const QString& caption, const QString& proposed,
                                const QString& filter);
    static QString saveFileName(QWidget* parent, const QString& caption, const QString& proposed,
                                const QString& filter);
    // An existing folder; empty when the user cancels.
    static QString folderName(QWidget* parent, const QString& caption, const QString& proposed);
    // The colour picker, starting at `initial`; std::nullopt when the user
    // cancels.
    static std::optional<QColor> color(QWidget* parent, const QColor& initial);

    // Empty: real message boxes. Returns the handler it replaces.
    static MessageHandler setMessageHandler(MessageHandler handler);
    static void setFileHandler(FileHandler handler);   // empty: real dialogs
    static void setColorHandler(ColorHandler handler); // empty: the real picker

    // Who takes a write refused because the user's account is gone (the
    // main window, which goes back to the login); true when it took it.
    // Empty, or false: it is reported as any other failure.
    using AccountGoneHandler = std::function<bool(QWidget* parent)>;
    static void setAccountGoneHandler(AccountGoneHandler handler);
    static bool accountGone(QWidget* parent);
};

// While one exists nobody can be asked (the program or the desktop session
// is ending): messages are written to the log instead of shown, and take
// their first button as answer.
class NoQuestions {
public:
    NoQuestions();
    ~NoQuestions();
    NoQuestions(const NoQuestions&) = delete;
    NoQuestions& operator=(const NoQuestions&) = delete;
    static bool active();

private:
    bool previous_;
};

// Runs one handler's work; any failure becomes a message to the user and
// never leaves the handler. Returns false when the work failed.
template <class Fn> bool guarded(QWidget* parent, const QString& failure, Fn&& work) {
    try {
        work();
        return true;
    } catch (const DbError& e) {
        if (e.kind() != DbError::Kind::AccountGone || !Dialogs::accountGone(parent))
            Dialogs::error(parent, failure + QStringLiteral("\n\n") + e.message());
    } catch (const std::exception& e) {
        Dialogs::error(parent, failure + QStringLiteral("\n\n") + QString::fromUtf8(e.what()));
    } catch (...) {
        Dialogs::error(parent, failure);
    }
    return false;
}

} // namespace nw
