#include "data/modCrypt.h"

#include "data/Settings.h"

#include <cmath>

namespace nw::modCrypt {

namespace {

// 0x80..0x9F of Windows-1252; the five unassigned codes map to the C1
// controls of the same number, as Windows itself converts them.
constexpr char16_t kHigh[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

long long reducedKey(const QString& key) {
    long long sum = 0;
    for (QChar c : key)
        sum += toCp1252(c);
    // The historic order: multiply by 0.1 in double precision, divide, floor.
    return static_cast<long long>(std::floor(double(sum) * 0.1 / 6.0));
}

long long offset(long long a, long long k, int c, bool encrypt) {
    switch (c) {
    case 1:
        return encrypt ? a + (k - 5) + 1 : a - (k - 5) - 1;
    case 2:
        return encrypt ? a - (k - 4) + 2 : a + (k - 4) - 2;
    case 3:
        return encrypt ? a + (k - 2) + 3 : a - (k - 2) - 3;
    case 4:
        return encrypt ? a - (k - 3) + 4 : a + (k - 3) - 4;
    case 5:
        return encrypt ? a + (k - 5) + 5 : a - (k - 5) - 5;
    default:
        return encrypt ? a - (k - 2) : a + (k - 2);
    }
}

// A code outside 0..255 has no character: it is left out, as it always was.
QString convert(const QString& text, const QString& key, bool encrypt, bool* complete) {
    const long long k = reducedKey(key);
    QString out;
    out.reserve(text.size());
    int c = 0;
    if (complete)
        *complete = true;
    for (QChar ch : text) {
        const long long a = toCp1252(ch);
        if (complete && a == '?' && ch != QLatin1Char('?'))
            *complete = false; // not in the code page: comes back as '?'
        c = (c + 1) % 6;
        const long long v = offset(a, k, c, encrypt);
        if (v < 0 || v > 255) {
            if (complete)
                *complete = false;
            continue;
        }
        out.append(fromCp1252(int(v)));
    }
    return out;
}

} // namespace

int toCp1252(QChar c) {
    const char16_t u = c.unicode();
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF))
        return u;
    for (int i = 0; i < 32; ++i)
        if (kHigh[i] == u)
            return 0x80 + i;
    return '?';
}

QChar fromCp1252(int code) {
    if (code >= 0x80 && code < 0xA0)
        return QChar(kHigh[code - 0x80]);
    return QChar(char16_t(code));
}

QString Encrypt(const QString& text, const QString& key) {
    return convert(text, key, true, nullptr);
}

QString Decrypt(const QString& text, const QString& key) {
    return convert(text, key, false, nullptr);
}

bool CanEncrypt(const QString& text, const QString& key) {
    bool complete = true;
    convert(text, key, true, &complete);
    return complete;
}

QString cipherKey() {
    return Settings::cipherKey();
}

} // namespace nw::modCrypt
