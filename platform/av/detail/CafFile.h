#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace av::detail {

// AAC in a Core Audio file. FFmpeg's CAF muxer cannot write AAC, and its
// demuxer ignores the packet table's priming and remainder frames; these
// two fill both gaps.
class CafAacFile {
  public:
    // Opens (creates) the file at once so a bad path fails early.
    static std::unique_ptr<CafAacFile> create(const std::string& path, int sampleRate, int channels,
                                              std::vector<std::uint8_t> audioSpecificConfig,
                                              int bitRate);
    ~CafAacFile();
    CafAacFile(const CafAacFile&) = delete;
    CafAacFile& operator=(const CafAacFile&) = delete;

    void addPacket(const std::uint8_t* data, int size);
    // Writes the whole file: `validFrames` of audio after `primingFrames`.
    bool finish(std::int64_t validFrames, std::int32_t primingFrames);

  private:
    CafAacFile() = default;
    std::FILE* file_ = nullptr;
    int sampleRate_ = 0;
    int channels_ = 0;
    int bitRate_ = 0;
    std::vector<std::uint8_t> config_;
    std::vector<std::uint8_t> data_;
    std::vector<std::uint32_t> packetSizes_;
};

struct CafPacketTable {
    std::int64_t packets = 0;
    std::int64_t validFrames = 0;
    std::int32_t primingFrames = 0;
    std::int32_t remainderFrames = 0;
};

// The packet table of a local CAF file; none when it has none or is no CAF.
std::optional<CafPacketTable> readCafPacketTable(const std::string& path);

}  // namespace av::detail
