#include "data/modCrypt.h"

#include <QTest>

using namespace nw::modCrypt;

class tst_cipher : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void encipher_data();
    void encipher();
    void keyEntersOnlyThroughReducedNumber();
    void oneChangedCharacterChangesOnePosition();
    void outOfRangeCodesAreDropped();
    void codePageRoundTrip();
};

void tst_cipher::encipher_data() {
    QTest::addColumn<QString>("plain");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("cipher");
    // Key "914256": codes add up to 315, 315 * 0.1 / 6 = 5.25, so k = 5 and
    // the offsets by position are +1 +1 +6 +2 +5 -3.
    QTest::newRow("empty") << QString() << "914256" << QString();
    QTest::newRow("word") << "abcdefg"
                          << "914256"
                          << "bcifjch";
    QTest::newRow("sixth position gets no offset") << "AAAAAAAAAAAA"
                                                   << "914256"
                                                   << "BBGCF>BBGCF>";
    QTest::newRow("empty key, k = 0") << "aaaaaa"
                                      << ""
                                      << "]gbhac";
    QTest::newRow("apostrophe and space") << "O'Brien x"
                                          << "914256"
                                          << "P(Htnbo!~";
    // 0x80 is the euro sign; +1 lands on an unassigned code that Windows
    // maps to U+0081.
    QTest::newRow("euro") << QStringLiteral("\u20AC") << "914256" << QStringLiteral("\u0081");
}

void tst_cipher::encipher() {
    QFETCH(QString, plain);
    QFETCH(QString, key);
    QFETCH(QString, cipher);
    QCOMPARE(Encrypt(plain, key), cipher);
    QCOMPARE(Decrypt(cipher, key), plain);
    QVERIFY(CanEncrypt(plain, key));
}

void tst_cipher::keyEntersOnlyThroughReducedNumber() {
    // "<<<<<" adds up to 300 and "652419" to 315: both reduce to k = 5.
    const QString text = QStringLiteral("Tom's diary, 2026!");
    QCOMPARE(Encrypt(text, QStringLiteral("<<<<<")), Encrypt(text, QStringLiteral("914256")));
    QCOMPARE(Encrypt(text, QStringLiteral("652419")), Encrypt(text, QStringLiteral("914256")));
    QVERIFY(Encrypt(text, QStringLiteral("99999999")) != Encrypt(text, QStringLiteral("914256")));
}

void tst_cipher::oneChangedCharacterChangesOnePosition() {
    const QString a = Encrypt(QStringLiteral("password12"), QStringLiteral("914256"));
    const QString b = Encrypt(QStringLiteral("passwOrd12"), QStringLiteral("914256"));
    QCOMPARE(a.size(), b.size());
    for (int i = 0; i < a.size(); ++i)
        QCOMPARE(a.at(i) != b.at(i), i == 5);
}

void tst_cipher::outOfRangeCodesAreDropped() {
    // 0xFF at position 1 would become 256, NUL at position 6 would become -3:
    // both are left out, as stored texts always had them.
    const QString text = QStringLiteral("\u00FFbcde") + QChar(0) + QStringLiteral("g");
    QCOMPARE(Encrypt(text, QStringLiteral("914256")), QStringLiteral("cifjh"));
    QVERIFY(!CanEncrypt(text, QStringLiteral("914256")));
    // A character outside the code page cannot come back either.
    QVERIFY(!CanEncrypt(QStringLiteral("\u4E2D"), QStringLiteral("914256")));
}

void tst_cipher::codePageRoundTrip() {
    for (int code = 0; code < 256; ++code)
        QCOMPARE(toCp1252(fromCp1252(code)), code);
    QCOMPARE(toCp1252(QChar(0x2122)), 0x99); // trade mark sign
    QCOMPARE(toCp1252(QChar(0x0100)), int('?'));
}

QTEST_APPLESS_MAIN(tst_cipher)
#include "tst_cipher.moc"
