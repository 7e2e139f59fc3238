#pragma once

#include <QString>
#include <QUrl>

#include <functional>

class QWidget;

namespace nw {

// Opens web and mail addresses with the user's programs; tests catch them.
class Desktop {
public:
    using Handler = std::function<bool(const QUrl&)>;
    static void setHandler(Handler handler); // empty: QDesktopServices

    // Opens `address` when the address policy allows it (see addressToOpen);
    // otherwise, or when nothing can open it, tells the user and shows the
    // address. True when it was handed to a program.
    static bool openAddress(QWidget* parent, const QString& address);

private:
    static bool openUrl(const QUrl& url);
};

} // namespace nw
