/*
 * Opens addresses through a replaceable handler whose result is returned; with no handler set,
 * QDesktopServices opens them.
 */
#include "core/Desktop.h"

#include <QDesktopServices>

namespace nw {

namespace {
Desktop::Handler& handler() {
    static Desktop::Handler h;
    return h;
}
} // namespace

bool Desktop::openUrl(const QUrl& url) {
    if (handler())
        return handler()(url);
    return QDesktopServices::openUrl(url);
}

void Desktop::setHandler(Handler h) {
    handler() = std::move(h);
}

} // namespace nw
