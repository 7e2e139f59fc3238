#pragma once

#include <QString>

namespace nw {

// The program puts plain text on the clipboard and nothing else.
class Clipboard {
public:
    static QString text();
    static void setText(const QString& text);
    // For passwords: clipboard managers are asked not to keep it, and it is
    // taken off the clipboard after `clearAfterMs` unless something else
    // has been copied since.
    static void setSecret(const QString& text, int clearAfterMs = kSecretMs);

    static constexpr int kSecretMs = 30000;
};

} // namespace nw
