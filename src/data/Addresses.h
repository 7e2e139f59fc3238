#pragma once

#include <QString>
#include <QUrl>

#include <optional>

namespace nw {

// The one policy for addresses the program opens (its web site, stored web
// links, the vault's sites): web, ftp and mail addresses only. A text that
// starts with "www." is a web address. Anything else (a local file, a
// program, another scheme) is never handed to the desktop.
std::optional<QUrl> addressToOpen(const QString& text);

// Nothing written yet: blank, or a scheme alone ("http://").
bool isBlankAddress(const QString& text);

} // namespace nw
