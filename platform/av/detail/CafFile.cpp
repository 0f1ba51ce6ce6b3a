/*
 * Writes AAC packets into a CAF file by hand and reads back a CAF packet table. create opens the
 * file; addPacket only gathers packet bytes and sizes in memory; finish then writes everything at
 * once: header, desc, kuki (an ES descriptor around the AudioSpecificConfig), pakt and data
 * chunks, with every number big-endian. readCafPacketTable walks chunk headers to find pakt and
 * returns its four leading fields.
 */
#include "platform/av/detail/CafFile.h"

#include <cstring>

namespace av::detail {

namespace {

// Writes the low `bytes` bytes of v, most significant first: put(out, 0x0102, 4) gives 00 00 01
// 02.
void put(std::vector<std::uint8_t>& out, std::uint64_t v, int bytes) {
    for (int i = bytes - 1; i >= 0; --i) out.push_back(std::uint8_t(v >> (8 * i)));
}

void putTag(std::vector<std::uint8_t>& out, const char* tag) {
    out.insert(out.end(), tag, tag + 4);
}

// Lengths inside the ES descriptor: 7 bits a byte, high bit "more follows".
void putVariable(std::vector<std::uint8_t>& out, std::uint64_t v) {
    std::uint8_t buf[10];
    int n = 0;
    do {
        buf[n++] = std::uint8_t(v & 0x7F);
        v >>= 7;
    } while (v);
    while (n--) out.push_back(std::uint8_t(buf[n] | (n ? 0x80 : 0)));
}

void putDescriptor(std::vector<std::uint8_t>& out, std::uint8_t tag,
                   const std::vector<std::uint8_t>& body) {
    out.push_back(tag);
    putVariable(out, body.size());
    out.insert(out.end(), body.begin(), body.end());
}

// The magic cookie of AAC: the body of an MPEG-4 "esds" box.
std::vector<std::uint8_t> esDescriptor(const std::vector<std::uint8_t>& config, int bitRate) {
    std::vector<std::uint8_t> decoderConfig;
    decoderConfig.push_back(0x40);  // MPEG-4 audio
    decoderConfig.push_back(0x15);  // audio stream
    put(decoderConfig, 0, 3);       // buffer size
    // Maximum and average bit rate, both the encoder's target.
    put(decoderConfig, std::uint32_t(bitRate), 4);
    put(decoderConfig, std::uint32_t(bitRate), 4);
    putDescriptor(decoderConfig, 0x05, config);

    // Nesting by MPEG-4 descriptor tag: ES (0x03) holds DecoderConfig (0x04), which holds the
    // AudioSpecificConfig as DecoderSpecificInfo (0x05), followed by SLConfig (0x06).
    std::vector<std::uint8_t> es;
    put(es, 0, 2);  // ES id
    es.push_back(0);
    putDescriptor(es, 0x04, decoderConfig);
    putDescriptor(es, 0x06, {0x02});
    std::vector<std::uint8_t> out;
    put(out, 0, 4);  // version and flags, as in an "esds" box
    putDescriptor(out, 0x03, es);
    return out;
}

void putChunk(std::vector<std::uint8_t>& out, const char* tag,
              const std::vector<std::uint8_t>& body) {
    putTag(out, tag);
    // CAF chunk sizes are 64-bit and count only the body.
    put(out, body.size(), 8);
    out.insert(out.end(), body.begin(), body.end());
}

std::uint64_t readBig(const std::uint8_t* p, int bytes) {
    std::uint64_t v = 0;
    for (int i = 0; i < bytes; ++i) v = (v << 8) | p[i];
    return v;
}

}  // namespace

std::unique_ptr<CafAacFile> CafAacFile::create(const std::string& path, int sampleRate,
                                               int channels,
                                               std::vector<std::uint8_t> audioSpecificConfig,
                                               int bitRate) {
    std::unique_ptr<CafAacFile> f(new CafAacFile());
    f->file_ = std::fopen(path.c_str(), "wb");
    if (!f->file_) return nullptr;
    f->sampleRate_ = sampleRate;
    f->channels_ = channels;
    f->bitRate_ = bitRate;
    f->config_ = std::move(audioSpecificConfig);
    return f;
}

CafAacFile::~CafAacFile() {
    if (file_) std::fclose(file_);
}

void CafAacFile::addPacket(const std::uint8_t* data, int size) {
    data_.insert(data_.end(), data, data + size);
    packetSizes_.push_back(std::uint32_t(size));
}

bool CafAacFile::finish(std::int64_t validFrames, std::int32_t primingFrames) {
    if (!file_) return false;
    std::vector<std::uint8_t> out;
    putTag(out, "caff");
    put(out, 1, 2);  // version
    put(out, 0, 2);  // flags

    std::vector<std::uint8_t> desc;
    double rate = sampleRate_;
    std::uint64_t rateBits;
    // memcpy reinterprets the double's bits as an integer without breaking aliasing rules.
    std::memcpy(&rateBits, &rate, 8);
    put(desc, rateBits, 8);
    putTag(desc, "aac ");
    put(desc, 2, 4);     // AAC low complexity
    put(desc, 0, 4);     // bytes per packet: variable
    // Fixed at 1024, the same per-packet figure the pakt remainder uses.
    put(desc, 1024, 4);  // frames per packet
    put(desc, std::uint32_t(channels_), 4);
    put(desc, 0, 4);  // bits per channel
    putChunk(out, "desc", desc);
    putChunk(out, "kuki", esDescriptor(config_, bitRate_));

    const std::int64_t packets = std::int64_t(packetSizes_.size());
    std::vector<std::uint8_t> pakt;
    put(pakt, std::uint64_t(packets), 8);
    put(pakt, std::uint64_t(validFrames), 8);
    put(pakt, std::uint32_t(primingFrames), 4);
    // Frames the packets hold beyond priming and valid audio: 12 packets, 10000 valid and 1024
    // priming give 12288 - 10000 - 1024 = 1264; a negative result is written as 0.
    const std::int64_t remainder = packets * 1024 - validFrames - primingFrames;
    put(pakt, std::uint32_t(remainder > 0 ? remainder : 0), 4);
    for (auto size : packetSizes_) putVariable(pakt, size);
    putChunk(out, "pakt", pakt);

    putTag(out, "data");
    // The extra 4 bytes are the edit count that opens the data chunk's body.
    put(out, data_.size() + 4, 8);
    put(out, 0, 4);  // edit count
    bool ok = std::fwrite(out.data(), 1, out.size(), file_) == out.size() &&
              std::fwrite(data_.data(), 1, data_.size(), file_) == data_.size();
    // fclose's result counts because buffered bytes may fail only then; clearing file_ keeps the
    // destructor from closing it again and makes a second finish return false.
    ok = (std::fclose(file_) == 0) && ok;
    file_ = nullptr;
    return ok;
}

std::optional<CafPacketTable> readCafPacketTable(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return std::nullopt;
    std::optional<CafPacketTable> table;
    std::uint8_t head[12];
    // The first 8 bytes are the file header: the tag, then a 2-byte version and 2-byte flags.
    if (std::fread(head, 1, 8, f) == 8 && std::memcmp(head, "caff", 4) == 0) {
        // Chunks: a 4-byte type and an 8-byte size each.
        while (std::fread(head, 1, 12, f) == 12) {
            const std::int64_t size = std::int64_t(readBig(head + 4, 8));
            if (std::memcmp(head, "pakt", 4) == 0) {
                std::uint8_t p[24];
                // Only the fixed 24-byte head is read: packet count, valid, priming and remainder
                // frames; the search stops at the first pakt whether or not that read succeeds.
                if (size >= 24 && std::fread(p, 1, 24, f) == 24) {
                    table = CafPacketTable{
                        std::int64_t(readBig(p, 8)), std::int64_t(readBig(p + 8, 8)),
                        std::int32_t(readBig(p + 16, 4)), std::int32_t(readBig(p + 20, 4))};
                }
                break;
            }
            // A negative size or a failed seek ends the walk, leaving no table.
            if (size < 0 || std::fseek(f, long(size), SEEK_CUR) != 0) break;
        }
    }
    std::fclose(f);
    return table;
}

}  // namespace av::detail
