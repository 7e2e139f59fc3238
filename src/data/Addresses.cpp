/*
 * Decides which typed texts may be opened as web, ftp or mail addresses, and which count as not
 * written yet.
 */
#include "data/Addresses.h"

#include <QRegularExpression>

namespace nw {

std::optional<QUrl> addressToOpen(const QString& text) {
    QString address = text.trimmed();
    if (address.startsWith(QLatin1String("www."), Qt::CaseInsensitive))
        address.prepend(QStringLiteral("http://"));
    const QUrl url(address, QUrl::TolerantMode);
    if (!url.isValid())
        return std::nullopt;
    const QString scheme = url.scheme().toLower();
    // A mailto address needs an @ in its path, so "mailto:" alone is refused.
    if (scheme == QLatin1String("mailto"))
        return url.path().contains(QLatin1Char('@')) ? std::optional<QUrl>(url) : std::nullopt;
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https") ||
        scheme == QLatin1String("ftp"))
        return url.host().isEmpty() ? std::nullopt : std::optional<QUrl>(url);
    return std::nullopt;
}

bool isBlankAddress(const QString& text) {
    static const QRegularExpression schemeAlone(QStringLiteral("^([a-z][a-z0-9+.-]*:/*)?$"),
                                                QRegularExpression::CaseInsensitiveOption);
    return schemeAlone.match(text.trimmed()).hasMatch();
}

} // namespace nw
