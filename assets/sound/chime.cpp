// Writes the alarm chime, "tantan.wav": two soft bell strokes, a fifth
// apart, as 16-bit mono PCM at 22,050 samples a second.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

constexpr int kRate = 22050;
constexpr double kPi = 3.14159265358979323846;

// Writes low byte first, the little-endian order WAV fields use: 0x1234 becomes 0x34 then 0x12.
void put16(std::vector<unsigned char>& out, std::uint16_t v) {
    out.push_back(static_cast<unsigned char>(v & 0xff));
    out.push_back(static_cast<unsigned char>(v >> 8));
}

// Byte i holds bits 8i to 8i+7, so the output is little-endian like put16.
void put32(std::vector<unsigned char>& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<unsigned char>((v >> (8 * i)) & 0xff));
}

// A bell stroke: a tone with a few of its overtones, struck and dying away.
void stroke(std::vector<double>& samples, double start, double pitch) {
    // Start time in seconds becomes a sample index, truncated: 0.35 s gives 7717.
    const int first = static_cast<int>(start * kRate);
    // Each stroke lasts 0.9 s, which is 19845 samples.
    const int length = static_cast<int>(0.9 * kRate);
    // Each pair is a multiple of the pitch and that overtone's weight.
    const double partials[][2] = {{1.0, 1.0}, {2.0, 0.45}, {3.01, 0.2}, {4.2, 0.1}};
    // Stops at the end of the buffer, so a stroke that starts late is cut short rather than
    // written past the end.
    for (int i = 0; i < length && first + i < static_cast<int>(samples.size()); ++i) {
        const double t = static_cast<double>(i) / kRate;
        // The level rises linearly over the first 4 ms (about 88 samples), so the stroke starts
        // from zero.
        const double attack = std::min(1.0, t / 0.004);
        double v = 0;
        for (const auto& p : partials)
            v += p[1] * std::sin(2 * kPi * pitch * p[0] * t) * std::exp(-t * (3.5 + 2.5 * p[0]));
        // Adds rather than assigns, so overlapping strokes mix; the sum can pass 1, which the clip
        // below handles.
        samples[first + i] += 0.32 * attack * v;
    }
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT.wav\n", argv[0]);
        return 2;
    }
    // 1.4 s of silence (30870 samples); the second stroke ends at sample 27562, inside it.
    std::vector<double> samples(static_cast<std::size_t>(1.4 * kRate), 0.0);
    stroke(samples, 0.0, 784.0);   // G5
    stroke(samples, 0.35, 523.25); // C5

    std::vector<unsigned char> data;
    for (double s : samples) {
        // Clips to [-1, 1] and scales by 32000, just under the 16-bit limit of 32767.
        const double clipped = std::max(-1.0, std::min(1.0, s));
        // Going through int16_t first keeps the two's-complement bits of negative samples.
        put16(data,
              static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(clipped * 32000))));
    }
    std::vector<unsigned char> out;
    const char* riff = "RIFF";
    out.insert(out.end(), riff, riff + 4);
    // RIFF size counts everything after this field: 4 for "WAVE", 24 for the fmt chunk, 8 for the
    // data header, plus the samples.
    put32(out, static_cast<std::uint32_t>(36 + data.size()));
    const char* wavefmt = "WAVEfmt ";
    out.insert(out.end(), wavefmt, wavefmt + 8);
    // The fmt chunk body is 16 bytes for plain PCM.
    put32(out, 16);
    put16(out, 1); // PCM
    put16(out, 1); // mono
    put32(out, kRate);
    // Byte rate is the sample rate times the 2-byte block.
    put32(out, kRate * 2);
    // One frame is 2 bytes: one channel of 16 bits.
    put16(out, 2);
    put16(out, 16);
    const char* dataTag = "data";
    out.insert(out.end(), dataTag, dataTag + 4);
    put32(out, static_cast<std::uint32_t>(data.size()));
    out.insert(out.end(), data.begin(), data.end());

    // A failed open, short write or failed close all report through perror and exit with 1.
    std::FILE* file = std::fopen(argv[1], "wb");
    if (!file || std::fwrite(out.data(), 1, out.size(), file) != out.size() ||
        std::fclose(file) != 0) {
        std::perror(argv[1]);
        return 1;
    }
    return 0;
}
