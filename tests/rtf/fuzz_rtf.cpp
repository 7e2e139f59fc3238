// libFuzzer target for the RTF reader and writer: any input reads without
// a crash, and what it reads saves as 7-bit RTF that saves again the same.
//
// Build it with clang (the library is instrumented too):
//   CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DNOOKWELL_FUZZ=ON
//   cmake --build build-fuzz --target fuzz_rtf
// and run it on our samples as a start:
//   build-fuzz/tests/fuzz_rtf -max_len=65536 -timeout=10 fuzz-corpus tests/samples/rtf/*/
//   tests/samples/rtf/richedit-samples/*/
#include "rtf/Rtf.h"

#include <QGuiApplication>
#include <QTextCursor>
#include <QTextDocument>

#include <cstdint>
#include <cstdlib>

namespace {

void check(bool condition) {
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static QGuiApplication* app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "fuzz_rtf";
        static char* argv[] = {name, nullptr};
        return new QGuiApplication(argc, argv);
    }();
    Q_UNUSED(app);

    const QByteArrayView input(reinterpret_cast<const char*>(data), qsizetype(size));
    QTextDocument doc;
    nw::rtf::readBytes(input, doc);
    const QString saved = nw::rtf::write(doc);
    for (const QChar c : saved)
        check(c.unicode() < 0x80);
    QTextDocument back;
    nw::rtf::read(saved, back);
    check(nw::rtf::write(back) == saved);

    // The same input as stored text, and pasted into a page.
    QTextDocument text;
    nw::rtf::read(QString::fromLatin1(input), text);
    QTextDocument page;
    page.setPlainText(QStringLiteral("before after"));
    QTextCursor cursor(&page);
    cursor.setPosition(7);
    nw::rtf::insertBytes(cursor, input);
    nw::rtf::write(page);
    return 0;
}
