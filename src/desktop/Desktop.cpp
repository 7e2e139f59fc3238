/*
 * Opens addresses through a handler that tests can install, or through QDesktopServices when none
 * is set. openAddress first checks the address with addressToOpen and shows a dialog whenever it
 * does not open it.
 */
#include "desktop/Desktop.h"

#include "data/Addresses.h"
#include "desktop/Dialogs.h"

#include <QDesktopServices>

namespace nw {

namespace {
Desktop::Handler& handler() {
    // One handler for the whole program, created on first use; an empty std::function tests false,
    // so openUrl falls back to QDesktopServices.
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

bool Desktop::openAddress(QWidget* parent, const QString& address) {
    const auto url = addressToOpen(address);
    // A refused address is never handed to openUrl, so the handler only ever sees addresses the
    // policy allows.
    if (!url) {
        Dialogs::error(parent, QStringLiteral("This address cannot be opened:\n\n%1\n\n"
                                              "Only web addresses (http, https, ftp) and mail "
                                              "addresses are opened.")
                                   .arg(address));
        return false;
    }
    // False here means nothing could open the address even though the policy allowed it.
    if (openUrl(*url))
        return true;
    Dialogs::information(parent,
                         QStringLiteral("No program could be started to open:\n\n%1").arg(address));
    return false;
}

} // namespace nw
