#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

namespace nw {

// Plays the program's sounds with the desktop's own player; tests catch
// them. A sound never holds up the program: it plays on by itself.
class Sound {
public:
    // Receives the path of a wave file that was found good to play.
    using Player = std::function<void(const QString& path)>;
    static void setPlayer(Player player); // empty: the desktop's player

    // Plays a wave file once. A file that is missing, too large or not a
    // PCM wave file plays nothing and says nothing. True when handed over.
    static bool PlayWaveFile(const QString& path);

    // Whether `bytes` begin as a PCM wave file a player can take.
    static bool isWave(const QByteArray& bytes);
};

} // namespace nw
