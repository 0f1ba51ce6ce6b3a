/*
 * Finds where the sample bytes of a recording lie and reads them as 16-bit PCM. locate walks a
 * Core Audio file chunk by chunk, keeping the last description it parsed until it reaches the data
 * chunk; any other readable file counts as raw samples from its first byte. readPcm16 checks
 * locate's layout, seeks to the samples, reads them and turns big-endian samples round, so callers
 * always get little-endian bytes.
 */
#include "media/ZVPcmData.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

#include "media/ZVFileHandle.h"

namespace {

// Folds count bytes, most significant first, into one number: bytes 01 02 give 0x0102, which is
// 258. At most 8 bytes fit.
std::uint64_t bigEndian(const unsigned char* bytes, int count) {
    std::uint64_t v = 0;
    for (int i = 0; i < count; ++i) v = (v << 8) | bytes[i];
    return v;
}

double bigEndianDouble(const unsigned char* bytes) {
    const std::uint64_t bits = bigEndian(bytes, 8);
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

// The 32-byte audio description: rate, format id, flags, bytes per packet,
// frames per packet, channels, bits per channel.
ZVPcmData::Format parseDescription(const unsigned char* d) {
    ZVPcmData::Format f;
    f.sampleRate = bigEndianDouble(d);
    f.linearPcm = std::string_view(reinterpret_cast<const char*>(d + 8), 4) == "lpcm";
    const auto flags = bigEndian(d + 12, 4);
    // Only flag bits 0 (floats) and 1 (little-endian) are read; any other bits are ignored.
    f.isFloat = flags & 1;
    f.littleEndian = flags & 2;
    f.channels = static_cast<int>(bigEndian(d + 24, 4));
    f.bitsPerChannel = static_cast<int>(bigEndian(d + 28, 4));
    return f;
}

}  // namespace

bool ZVPcmData::isPcm16() const {
    return format && format->linearPcm && !format->isFloat && format->bitsPerChannel == 16 &&
           format->sampleRate >= 1 && format->sampleRate <= 1e6 && format->channels >= 1 &&
           format->channels <= 16;
}

bool ZVPcmData::isPcm16(double sampleRate, int channels) const {
    return isPcm16() && format->littleEndian && format->sampleRate == sampleRate &&
           format->channels == channels;
}

void ZVPcmData::swapBytes(std::int16_t* samples, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        const auto v = static_cast<std::uint16_t>(samples[i]);
        samples[i] = static_cast<std::int16_t>(static_cast<std::uint16_t>((v << 8) | (v >> 8)));
    }
}

std::optional<ZVPcmData> ZVPcmData::locate(const std::string& path) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    if (ec) return std::nullopt;
    auto file = openFile(path, "rb");
    if (!file) return std::nullopt;
    unsigned char head[8];
    // A file under 8 bytes, or one without the caff tag, is taken whole as samples with no format.
    if (size < 8 || std::fread(head, 1, 8, file.get()) != 8 ||
        std::string_view(reinterpret_cast<char*>(head), 4) != "caff")
        return ZVPcmData{0, size, std::nullopt};

    // Chunks: a four-letter type and a 64-bit big-endian size (-1 for a data
    // chunk that runs to the end of the file). Audio data starts with a
    // 32-bit edit count.
    std::uint64_t at = 8;
    std::optional<Format> format;
    while (at + 12 <= size) {
        unsigned char chunk[12];
        if (std::fseek(file.get(), static_cast<long>(at), SEEK_SET) != 0 ||
            std::fread(chunk, 1, 12, file.get()) != 12)
            return std::nullopt;
        const std::string_view type(reinterpret_cast<char*>(chunk), 4);
        const std::uint64_t chunkSize = bigEndian(chunk + 4, 8);
        const std::uint64_t body = at + 12;
        if (type == "data") {
            // A data chunk whose header sits at 100 with size 1004 has its body at 112 and ends at
            // 1116. Skipping the 4-byte edit count gives samples at 116, 1000 bytes long. A size
            // of all ones, or one that runs past the file, is cut at the file's end.
            if (body + 4 > size) return std::nullopt;
            const std::uint64_t end =
                chunkSize == ~std::uint64_t(0) || body + chunkSize > size ? size : body + chunkSize;
            if (end < body + 4) return std::nullopt;
            return ZVPcmData{body + 4, end - body - 4, format};
        }
        if (type == "desc" && chunkSize >= 32) {
            unsigned char description[32];
            // The read position is already at the chunk body, just past the header read above. The
            // loop returns at the data chunk, so only a description that comes before it is used.
            if (std::fread(description, 1, 32, file.get()) != 32) return std::nullopt;
            format = parseDescription(description);
        }
        // A chunk that claims more bytes than the file has left means a damaged file. body never
        // exceeds size here, so the subtraction cannot wrap.
        if (chunkSize > size - body) return std::nullopt;
        at = body + chunkSize;
    }
    return std::nullopt;
}

std::optional<ZVPcmData::Pcm16> ZVPcmData::readPcm16(const std::string& path) {
    const auto data = locate(path);
    // A Core Audio file with no description passes with the 16 kHz mono defaults, just as a
    // non-Core Audio file does.
    if (!data || (data->format && !data->isPcm16())) return std::nullopt;
    auto file = openFile(path, "rb");
    if (!file || std::fseek(file.get(), static_cast<long>(data->offset), SEEK_SET) != 0)
        return std::nullopt;
    Pcm16 pcm;
    if (data->format) {
        pcm.sampleRate = static_cast<int>(data->format->sampleRate);
        pcm.channels = data->format->channels;
    }
    pcm.samples.resize(data->length);
    if (std::fread(pcm.samples.data(), 1, pcm.samples.size(), file.get()) != pcm.samples.size())
        return std::nullopt;
    // Only whole samples are swapped; an odd trailing byte stays as it was read.
    if (data->isBigEndian())
        swapBytes(reinterpret_cast<std::int16_t*>(pcm.samples.data()), pcm.samples.size() / 2);
    return pcm;
}
