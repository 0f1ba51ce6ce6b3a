/*
 * Converts an AMR narrow-band file to a mono 16-bit WAV file by decoding it frame by frame with
 * the opencore decoder. After checking the magic, it writes a header for zero frames and appends
 * 160 decoded samples per frame. It then seeks back and rewrites the header with the real frame
 * count.
 */
#include "media/ZVAmr2Wav.h"

#include <opencore-amrnb/interf_dec.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>

#include "media/ZVFileHandle.h"

namespace {

constexpr char kMagic[] = "#!AMR\n";
constexpr std::size_t kMagicSize = 6;
constexpr int kSamplesPerFrame = 160;
constexpr int kPcmFrameBytes = kSamplesPerFrame * 2;
constexpr int kHeaderBytes = 48;

// Bit rates of the speech modes 0 to 7; the other modes carry no speech.
constexpr std::array<int, 8> kModeRates = {4750, 5150, 5900, 6700, 7400, 7950, 10200, 12200};

// Bytes of a frame with its header byte, from the mode's bit rate; 0 for a
// mode without one.
int frameSize(std::uint8_t header) {
    // The mode sits in bits 3 to 6 of the header byte.
    const int mode = (header >> 3) & 0x0f;
    if (mode >= static_cast<int>(kModeRates.size())) return 0;
    // Bits per 20 ms frame, then bytes rounded to the nearest, plus the header byte. Mode 7 gives
    // 12200 / 50 = 244 bits, and 30.5 + 0.5 rounds to 31, so 32 bytes, the size of the frame
    // buffer. Mode 0 gives 95 bits, so 12 + 1 = 13.
    const double bits = kModeRates[mode] / 50;
    return static_cast<int>(bits * 0.125 + 0.5) + 1;
}

void put16(std::uint8_t* at, std::uint16_t v) {
    at[0] = v & 0xff;
    at[1] = v >> 8;
}
void put32(std::uint8_t* at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) at[i] = (v >> (8 * i)) & 0xff;
}

// A 20-byte fmt chunk (4 zero bytes past the usual 16) makes the header 48 bytes, so the RIFF size
// is data + 40. 8000 Hz × 2 bytes gives the byte rate of 16000.
std::array<std::uint8_t, kHeaderBytes> wavHeader(std::uint32_t frames) {
    std::array<std::uint8_t, kHeaderBytes> h{};
    const std::uint32_t dataBytes = frames * kPcmFrameBytes;
    std::memcpy(&h[0], "RIFF", 4);
    put32(&h[4], dataBytes + 40);
    std::memcpy(&h[8], "WAVE", 4);
    std::memcpy(&h[12], "fmt ", 4);
    put32(&h[16], 20);
    put16(&h[20], 1);
    put16(&h[22], 1);
    put32(&h[24], 8000);
    put32(&h[28], 16000);
    put16(&h[32], 2);
    put16(&h[34], 16);
    put32(&h[36], 0);
    std::memcpy(&h[40], "data", 4);
    put32(&h[44], dataBytes);
    return h;
}

struct DecoderState {
    void* state = Decoder_Interface_init();
    ~DecoderState() {
        if (state) Decoder_Interface_exit(state);
    }
};

}  // namespace

int ZVAmr2Wav::convertAmrFile(const std::optional<std::string>& amrPath,
                              const std::optional<std::string>& wavPath) {
    if (!amrPath || !wavPath) return -1;
    auto in = openFile(*amrPath, "rb");
    if (!in) return 0;
    char magic[kMagicSize];
    if (std::fread(magic, 1, kMagicSize, in.get()) != kMagicSize ||
        std::memcmp(magic, kMagic, kMagicSize) != 0)
        return 0;

    auto out = openFile(*wavPath, "wb");
    if (!out) return 0;
    auto header = wavHeader(0);
    if (std::fwrite(header.data(), 1, header.size(), out.get()) != header.size()) return 0;

    // Frees the decoder on every return below.
    DecoderState decoder;
    if (!decoder.state) return 0;
    std::uint8_t frame[32];
    short pcm[kSamplesPerFrame];
    std::uint32_t frames = 0;
    bool writeFailed = false;

    // The first frame's header byte and size serve for the whole file.
    const int first = std::fgetc(in.get());
    const std::uint8_t modeHeader = static_cast<std::uint8_t>(first);
    // Nothing after the magic gives size 0 and no frames, so the result is 0.
    const int size = first == EOF ? 0 : frameSize(modeHeader);
    if (size > 0) {
        frame[0] = modeHeader;
        bool haveFrame = std::fread(frame + 1, 1, size - 1, in.get()) == std::size_t(size - 1);
        while (haveFrame) {
            std::memset(pcm, 0, sizeof pcm);
            Decoder_Interface_Decode(decoder.state, frame, pcm, 0);
            if (std::fwrite(pcm, 1, sizeof pcm, out.get()) != sizeof pcm) {
                writeFailed = true;
                break;
            }
            ++frames;
            // Bytes up to the next header byte of the same mode are skipped.
            int c;
            // Resynchronises on the next byte equal to the first header byte, so frames of other
            // modes are not decoded.
            while ((c = std::fgetc(in.get())) != EOF && c != modeHeader) {
            }
            haveFrame =
                c != EOF && std::fread(frame + 1, 1, size - 1, in.get()) == std::size_t(size - 1);
        }
    }

    header = wavHeader(frames);
    if (std::fseek(out.get(), 0, SEEK_SET) != 0 ||
        std::fwrite(header.data(), 1, header.size(), out.get()) != header.size())
        writeFailed = true;
    // The handle leaves its guard before fclose, so it is not closed twice; a failing close counts
    // as a failed write.
    if (std::fclose(out.release()) != 0) writeFailed = true;
    return writeFailed ? 0 : static_cast<int>(frames);
}
