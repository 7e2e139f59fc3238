/*
 * Checks that a file is a small PCM RIFF/WAVE file before handing its path to a player. That
 * player is either a replaceable handler or the first of pw-play, paplay and aplay found on the
 * PATH, started detached so nothing waits for it. isWave walks the RIFF chunks from byte 12 until
 * it reaches "fmt ", then checks that chunk's fields.
 */
#include "desktop/Sound.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QtEndian>

namespace nw {

namespace {

Sound::Player& player() {
    static Sound::Player p;
    return p;
}

// An alarm chime is short; anything much larger is not ours.
constexpr qint64 kLargestWave = 16 * 1024 * 1024;

// Reads little-endian values at the given offset with no bounds check; callers make sure the bytes
// are there.
quint32 le32(const QByteArray& b, qsizetype at) {
    return qFromLittleEndian<quint32>(b.constData() + at);
}
quint16 le16(const QByteArray& b, qsizetype at) {
    return qFromLittleEndian<quint16>(b.constData() + at);
}

// PipeWire, PulseAudio or ALSA, whichever the desktop has. The file is
// passed as an argument, never through a shell.
void playWithDesktop(const QString& path) {
    struct Choice {
        const char* program;
        QStringList arguments;
    };
    const Choice choices[] = {
        {"pw-play", {path}},
        {"paplay", {path}},
        {"aplay", {QStringLiteral("-q"), QStringLiteral("--"), path}},
    };
    for (const Choice& choice : choices) {
        // When none of the programs is found, nothing plays and no error is given.
        const QString program = QStandardPaths::findExecutable(QLatin1String(choice.program));
        if (!program.isEmpty()) {
            // The process is not waited on, and whether it started is not checked.
            QProcess::startDetached(program, choice.arguments);
            return;
        }
    }
}

} // namespace

void Sound::setPlayer(Player p) {
    player() = std::move(p);
}

bool Sound::isWave(const QByteArray& bytes) {
    // Bytes 0–3 hold "RIFF", bytes 4–7 the total size (not checked) and bytes 8–11 "WAVE".
    if (bytes.size() < 12 || !bytes.startsWith("RIFF") || bytes.mid(8, 4) != "WAVE")
        return false;
    // The chunks in turn until "fmt ", which must describe plain PCM.
    qsizetype at = 12;
    // Each chunk starts with an 8-byte header: a four-byte name, then a little-endian size.
    while (at + 8 <= bytes.size()) {
        const quint32 size = le32(bytes, at + 4);
        if (bytes.mid(at, 4) == "fmt ") {
            // The fmt body holds format (2 bytes), channels (2), rate (4), byte rate (4), block
            // align (2) and bits (2), 16 bytes in all, so bits sits at at+22.
            if (size < 16 || at + 8 + 16 > bytes.size())
                return false;
            const quint16 format = le16(bytes, at + 8);
            const quint16 channels = le16(bytes, at + 10);
            const quint32 rate = le32(bytes, at + 12);
            const quint16 bits = le16(bytes, at + 22);
            return format == 1 && channels >= 1 && channels <= 8 && rate >= 1000 &&
                   rate <= 384000 && (bits == 8 || bits == 16 || bits == 24 || bits == 32);
        }
        // Chunks are padded to an even length: a 7-byte chunk at 12 moves at to 12+8+7+1 = 28. A
        // size past the end ends the loop with false.
        at += 8 + qsizetype(size) + (size & 1);
    }
    return false;
}

bool Sound::PlayWaveFile(const QString& path) {
    const QFileInfo info(path);
    if (!info.isFile() || info.size() > kLargestWave)
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // Only the first 4096 bytes are read, so the "fmt " chunk has to lie wholly within them.
    if (!isWave(file.read(4096)))
        return false;
    if (player())
        player()(path);
    else
        playWithDesktop(path);
    return true;
}

} // namespace nw
