#pragma once

#include <QUrl>

#include <functional>

namespace nw {

// Opens web and mail addresses with the user's programs; tests catch them.
class Desktop {
public:
    using Handler = std::function<bool(const QUrl&)>;
    static bool openUrl(const QUrl& url);
    static void setHandler(Handler handler); // empty: QDesktopServices
};

} // namespace nw
