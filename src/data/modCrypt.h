#pragma once

#include <QString>

// The position cipher that older versions stored login and vault passwords
// in. Kept exactly as it was so those texts still read back; characters
// travel through their Windows-1252 codes.
namespace nw::modCrypt {

QString Encrypt(const QString& text, const QString& key);
QString Decrypt(const QString& text, const QString& key);

// True when every character enciphers inside the code range, that is when
// Decrypt(Encrypt(text)) gives the text back.
bool CanEncrypt(const QString& text, const QString& key);

// The key every caller uses; a setting whose default is the historic value.
QString cipherKey();

// Windows-1252 mapping used by the cipher (exposed for tests).
int toCp1252(QChar c);      // '?' (63) for characters the code page lacks
QChar fromCp1252(int code); // code 0..255

} // namespace nw::modCrypt
