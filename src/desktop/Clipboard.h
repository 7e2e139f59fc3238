#pragma once

#include <QString>

namespace nw {

// The program puts plain text on the clipboard and nothing else.
class Clipboard {
public:
    static QString text();
    static void setText(const QString& text);
    // For passwords: clipboard managers are asked not to keep it, and it is
    // taken off the clipboard after `clearAfterMs`, and when the program
    // ends, unless something else has been copied since.
    static void setSecret(const QString& text, int clearAfterMs = kSecretMs);
    // Takes a secret the program copied off the clipboard now, if it is
    // still there.
    static void forgetSecret();

    static constexpr int kSecretMs = 20000;
};

} // namespace nw
