/*
 * Tests ZVAmr2Wav::convertAmrFile, which turns a narrow-band AMR file (magic "#!AMR\n" followed by
 * frames) into a WAV file and returns the number of frames it wrote. Frames are either built by
 * hand from a header byte and filler, or produced by the opencore-amrnb encoder. The output is
 * then checked byte by byte through its little-endian header fields and sample energy. The cases
 * cover the frame size of each mode, skipped garbage, truncated frames, and inputs with no
 * playable frame.
 */
#include <gtest/gtest.h>

#include <opencore-amrnb/interf_enc.h>

#include <cmath>
#include <cstring>
#include <numbers>

#include "media/ZVAmr2Wav.h"
#include "tests/media/MediaTestSupport.h"

namespace {

using mediatest::MediaTest;

// Little-endian 32-bit read at an offset: bytes 80 3E 00 00 give 0x3E80 = 16000.
std::uint32_t le32(const std::string& bytes, std::size_t at) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(bytes[at + i]);
    return v;
}

// A 12.2 kbit/s frame by hand: header byte 0x3C (mode 7, quality bit) and
// 31 payload bytes that never repeat the header byte.
std::string handFrame(unsigned char fill = 0x11) {
    // 1 header byte plus 31 payload bytes gives the 32-byte mode-7 frame.
    return std::string(1, '\x3C') + std::string(31, static_cast<char>(fill));
}

// Frames of a 400 Hz tone from the reference encoder, mode 7.
std::string encodedTone(int frames) {
    // The argument 0 turns DTX off, so every 20 ms input yields a speech frame.
    void* encoder = Encoder_Interface_init(0);
    std::string out;
    short speech[160];
    unsigned char frame[64];
    for (int f = 0; f < frames; ++f) {
        // 160 samples at 8000 Hz is one 20 ms frame; f * 160 + i keeps the sine's phase continuous
        // across frames.
        for (int i = 0; i < 160; ++i)
            speech[i] = static_cast<short>(
                8000 * std::sin(2 * std::numbers::pi * 400 * (f * 160 + i) / 8000.0));
        const int n = Encoder_Interface_Encode(encoder, MR122, speech, frame, 0);
        // The encoder returns the frame's length in bytes, header included.
        out.append(reinterpret_cast<char*>(frame), n);
    }
    Encoder_Interface_exit(encoder);
    return out;
}

class ZVAmr2WavTest : public MediaTest {
  protected:
    std::string wav() { return (home.path() / "out.wav").string(); }
    std::string wavBytes() { return foundation::FileManager::readFile(wav()).value_or(""); }
    int convert(const std::string& amrBytes) {
        return ZVAmr2Wav::convertAmrFile(writeFile("in.amr", amrBytes), wav());
    }
};

TEST_F(ZVAmr2WavTest, OneSecondBecomesFiftyFramesOfWav) {
    std::string amr = "#!AMR\n";
    for (int i = 0; i < 50; ++i) amr += handFrame();
    ASSERT_EQ(convert(amr), 50);
    const std::string out = wavBytes();
    // 50 frames × 160 samples × 2 bytes = 16000 data bytes after a 48-byte header.
    ASSERT_EQ(out.size(), 48u + 16000u);
    EXPECT_EQ(out.substr(0, 4), "RIFF");
    // The RIFF size counts everything after its first 8 bytes: 48 − 8 + 16000 = 16040.
    EXPECT_EQ(le32(out, 4), 16040u);
    EXPECT_EQ(out.substr(8, 8), "WAVEfmt ");
    // The fmt chunk is 20 bytes long, 4 more than the basic PCM layout; the extra field at offset
    // 36 must be 0.
    EXPECT_EQ(le32(out, 16), 20u);
    EXPECT_EQ(le32(out, 24), 8000u);
    // At offset 24 is the 8000 Hz rate; at offset 28 is the byte rate, 8000 × 2 = 16000.
    EXPECT_EQ(le32(out, 28), 16000u);
    EXPECT_EQ(le32(out, 36), 0u);
    EXPECT_EQ(out.substr(40, 4), "data");
    EXPECT_EQ(le32(out, 44), 16000u);
}

TEST_F(ZVAmr2WavTest, EncodedSpeechDecodesWithItsEnergy) {
    ASSERT_EQ(convert("#!AMR\n" + encodedTone(25)), 25);
    const std::string out = wavBytes();
    ASSERT_EQ(out.size(), 48u + 25 * 320);
    double energy = 0;
    const auto* samples = reinterpret_cast<const std::int16_t*>(out.data() + 48);
    // Skips the first 5 frames (800 samples) so the codec's start-up transient does not lower the
    // average; 20 frames remain, 3200 samples.
    for (int i = 160 * 5; i < 25 * 160; ++i) energy += double(samples[i]) * samples[i];
    const double rms = std::sqrt(energy / (20 * 160));
    // The sine's amplitude is 8000, so its RMS is 8000 / √2 ≈ 5657.
    EXPECT_GT(rms, 2000);  // the tone's 5657, less the codec's loss
}

TEST_F(ZVAmr2WavTest, EverySpeechModeReadsFramesOfItsOwnSize) {
    // Bytes per frame from the bit rate, halves rounded up (7400 bit/s: 18.5
    // payload bytes, 19), one header byte added.
    struct Case {
        int mode;
        std::size_t size;
    };
    // For mode 7: 12200 bit/s × 0.02 s = 244 bits = 30.5 bytes, rounded up to 31, plus the header
    // byte = 32.
    const Case cases[] = {{0, 13}, {1, 14}, {2, 16}, {3, 18}, {4, 20}, {5, 21}, {6, 27}, {7, 32}};
    for (const auto& c : cases) {
        const std::string frame =
            std::string(1, static_cast<char>(c.mode << 3 | 0x04)) + std::string(c.size - 1, '\x11');
        EXPECT_EQ(convert("#!AMR\n" + frame), 1) << "mode " << c.mode;
        // A frame one byte short of its mode's size is not counted.
        EXPECT_EQ(convert("#!AMR\n" + frame.substr(0, c.size - 1)), 0)
            << "mode " << c.mode << ", one byte short";
    }
}

TEST_F(ZVAmr2WavTest, GarbageBetweenFramesIsSkipped) {
    // The three stray bytes between the frames are passed over, and both frames are decoded: 2 ×
    // 320 data bytes.
    ASSERT_EQ(convert("#!AMR\n" + handFrame() + "\x01\x02\x03" + handFrame()), 2);
    EXPECT_EQ(wavBytes().size(), 48u + 640u);
}

TEST_F(ZVAmr2WavTest, FilesWithoutAPlayableFrameFail) {
    struct Case {
        const char* name;
        std::string bytes;
        int result;
        // An output size of 0 means no file was written at all.
        std::size_t outputSize;  // 48: just the header of 0 frames
    };
    const Case cases[] = {
        {"magic only", "#!AMR\n", 0, 48},
        {"wide-band magic", "#!AMR-WB\n" + handFrame(), 0, 0},
        {"empty", "", 0, 0},
        {"no-data mode first", "#!AMR\n\x7C" + handFrame(), 0, 48},
        {"comfort noise mode first", "#!AMR\n\x44" + std::string(40, '\x01'), 0, 48},
        {"cut-off first frame", "#!AMR\n" + handFrame().substr(0, 20), 0, 48},
        {"cut-off last frame", "#!AMR\n" + handFrame() + handFrame().substr(0, 10), 1, 48 + 320},
    };
    for (const auto& c : cases) {
        std::filesystem::remove(wav());
        EXPECT_EQ(convert(c.bytes), c.result) << c.name;
        EXPECT_EQ(wavBytes().size(), c.outputSize) << c.name;
        if (c.outputSize >= 48) {
            // Whenever a file is written, its data size field must match the bytes actually after
            // the header.
            EXPECT_EQ(le32(wavBytes(), 44), c.outputSize - 48) << c.name;
        }
    }
    // A missing path returns -1. A missing input file, or an output in a directory that does not
    // exist, returns 0.
    EXPECT_EQ(ZVAmr2Wav::convertAmrFile(std::nullopt, wav()), -1);
    EXPECT_EQ(ZVAmr2Wav::convertAmrFile(wav(), std::nullopt), -1);
    EXPECT_EQ(ZVAmr2Wav::convertAmrFile((home.path() / "none.amr").string(), wav()), 0);
    EXPECT_EQ(ZVAmr2Wav::convertAmrFile(writeFile("a.amr", "#!AMR\n" + handFrame()),
                                        (home.path() / "no" / "dir.wav").string()),
              0);
}

}  // namespace
