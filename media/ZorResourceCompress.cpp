/*
 * Picks a compressor by resource type and runs it on the global queue. Pictures are decoded and
 * rewritten as JPEG, audio is streamed through LAME into MP3, and video is exported by the
 * platform's export session. Each of the three writes a new file in the local media cache and
 * passes its path to success. Image and video results are posted to the main queue through onMain,
 * while audio calls back on its worker. Empty callbacks are skipped.
 */
#include "media/ZorResourceCompress.h"

#include <lame/lame.h>

#include <cstdio>
#include <filesystem>
#include <vector>

#include "app/ZVDirectoryManager.h"
#include "media/CWAImgCompressUtil.h"
#include "media/ZVFileHandle.h"
#include "media/ZVPcmData.h"
#include "platform/av/Asset.h"
#include "platform/av/ExportSession.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/FileManager.h"

namespace {

using foundation::DispatchQueue;

// The callback and error are moved into the block, and an empty callback is skipped there.
void onMain(ZorResourceCompress::Failure failure, foundation::Error error) {
    DispatchQueue::main().async([failure = std::move(failure), error = std::move(error)] {
        if (failure) failure(error);
    });
}

void onMain(ZorResourceCompress::Success success, std::string path) {
    DispatchQueue::main().async([success = std::move(success), path = std::move(path)] {
        if (success) success(path);
    });
}

// JPEG at full quality into a new file of the local image cache.
void writeJpeg(const gfx::ImagePtr& image, const ZorResourceCompress::Success& success,
               const ZorResourceCompress::Failure& failure) {
    // Runs on the calling worker. A null JPEG or a failed atomic write posts error -1, so exactly
    // one of the two callbacks is posted.
    const auto jpeg = CWAImgCompressUtil::compressImageToData(image, 1.0);
    const std::string path = ZVDirectoryManager::sharedDirectoryManager().imageCacheNewFile(false);
    if (!jpeg ||
        !foundation::FileManager::writeAtomically(
            path, std::string_view(reinterpret_cast<const char*>(jpeg->data()), jpeg->size()))) {
        onMain(failure, foundation::Error("ZorImageResourceCompress", -1));
        return;
    }
    onMain(success, path);
}

// Owns the LAME context for one encoding: a null lame_init result is checked by encodeMp3, and
// every later return closes the context here.
struct Lame {
    lame_global_flags* flags = lame_init();
    ~Lame() {
        if (flags) lame_close(flags);
    }
};

}  // namespace

// Makes a new compressor on each call. The worker lambdas capture only the path and the callbacks,
// not the compressor, so dropping the returned pointer does not cut the work short. Type 0 or any
// unknown value gets video.
std::shared_ptr<ZorResourceCompress> ZorResourceCompress::compressorForType(ZorResourceType type) {
    if (type == kZorResourceImage) return std::make_shared<ZorImageResourceCompress>();
    if (type == kZorResourceAudio) return std::make_shared<ZorAudioResourceCompress>();
    return std::make_shared<ZorVideoResourceCompress>();
}

void ZorResourceCompress::compress(const std::string& path, ZorResourceType type, Success success,
                                   Failure failure) {
    compressorForType(type)->compress(path, std::move(success), std::move(failure));
}

void ZorResourceCompress::compressWithNSData(std::string data, ZorResourceType type,
                                             Success success, Failure failure) {
    compressorForType(type)->compressWithNSData(std::move(data), std::move(success),
                                                std::move(failure));
}

void ZorImageResourceCompress::compress(const std::string& path, Success success, Failure failure) {
    // An unreadable or undecodable file fails with -1 on the main queue.
    DispatchQueue::global().async([path, success, failure] {
        auto image = gfx::Image::fromFile(path);
        if (!image) {
            onMain(failure, foundation::Error("ZorImageResourceCompress", -1));
            return;
        }
        writeJpeg(image, success, failure);
    });
}

void ZorImageResourceCompress::compressWithNSData(std::string data, Success success,
                                                  Failure failure) {
    DispatchQueue::global().async([data = std::move(data), success, failure] {
        auto image =
            gfx::Image::fromData(reinterpret_cast<const std::uint8_t*>(data.data()), data.size());
        if (!image) {
            onMain(failure, foundation::Error("ZorImageResourceCompress", -1));
            return;
        }
        // The longer side becomes 1024 points, small pictures included.
        const gfx::Size size = image->size();
        // For example, 3000×2000 becomes 1024 wide and 2000·1024/3000 ≈ 683 high; a square picture
        // takes the second branch and becomes 1024×1024.
        const gfx::Size target = size.width > size.height
                                     ? gfx::Size{1024, size.height * 1024 / size.width}
                                     : gfx::Size{size.width * 1024 / size.height, 1024};
        writeJpeg(CWAImgCompressUtil::compressImageSize(image, target, 1.0), success, failure);
    });
}

bool ZorAudioResourceCompress::encodeMp3(const std::string& input, const std::string& output) {
    const auto samples = ZVPcmData::locate(input);
    if (!samples) return false;
    // A recording says what it holds; anything else is read as the encoder's
    // default input (44.1 kHz stereo) behind a header of 4096 bytes.
    int rate = 44100, channels = 2;
    std::uint64_t offset = 4096;
    std::uint64_t length = samples->length > offset ? samples->length - offset : 0;
    if (samples->format) {
        const auto& f = *samples->format;
        // Only 16-bit PCM with one or two channels fits LAME's short buffers; anything else fails
        // before the output file is opened.
        if (!samples->isPcm16() || f.channels > 2) return false;
        rate = static_cast<int>(f.sampleRate);
        channels = f.channels;
        offset = samples->offset;
        length = samples->length;
    }
    auto in = openFile(input, "rb");
    if (!in || std::fseek(in.get(), static_cast<long>(offset), SEEK_SET) != 0) return false;
    auto out = openFile(output, "wb");
    if (!out) return false;

    Lame lame;
    if (!lame.flags) return false;
    lame_set_in_samplerate(lame.flags, rate);
    lame_set_num_channels(lame.flags, channels);
    if (channels == 1) lame_set_mode(lame.flags, MONO);
    lame_set_VBR(lame.flags, vbr_default);
    // No ID3 tags: the first frame of the file is the one the tag frame fills.
    lame_set_write_id3tag_automatic(lame.flags, 0);
    if (lame_init_params(lame.flags) < 0) return false;

    // Frames are read 8192 at a time; the output block is 8192·5/4 + 7200 = 17440 bytes.
    constexpr int kFrames = 8192;
    // LAME's own bound for a block: 1.25 × samples + 7200 bytes.
    std::vector<unsigned char> mp3(kFrames * 5 / 4 + 7200);
    std::vector<short> pcm(static_cast<std::size_t>(kFrames) * channels);
    // A frame is one 16-bit sample per channel, 4 bytes in stereo. left counts whole frames, so of
    // 10 stereo bytes only 2 frames are encoded.
    const std::size_t frameBytes = sizeof(short) * channels;
    const bool bigEndian = samples->isBigEndian();
    std::uint64_t left = length / frameBytes;
    while (true) {
        // Once no frames remain, want is 0 and this pass becomes the flush. A file shorter than
        // its stated length ends the same way once fread returns 0.
        const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(left, kFrames));
        const std::size_t read = want ? std::fread(pcm.data(), frameBytes, want, in.get()) : 0;
        left -= read;
        // LAME takes native-order shorts, so only the samples just read are swapped in place.
        if (bigEndian) ZVPcmData::swapBytes(pcm.data(), read * channels);
        int bytes;
        if (read > 0) {
            // Mono passes the same buffer as both channels; in MONO mode only the left one is
            // used.
            bytes = channels == 2
                        ? lame_encode_buffer_interleaved(lame.flags, pcm.data(), int(read),
                                                         mp3.data(), int(mp3.size()))
                        : lame_encode_buffer(lame.flags, pcm.data(), pcm.data(), int(read),
                                             mp3.data(), int(mp3.size()));
        } else {
            bytes = lame_encode_flush(lame.flags, mp3.data(), int(mp3.size()));
        }
        if (bytes < 0) return false;
        if (bytes > 0 && std::fwrite(mp3.data(), 1, bytes, out.get()) != std::size_t(bytes))
            return false;
        if (read == 0) break;
    }
    // The encoder left its first frame blank for the tag it can only write
    // now: the frame count and size that give players the length, and the
    // encoder delay and padding.
    const std::size_t tag = lame_get_lametag_frame(lame.flags, mp3.data(), mp3.size());
    // LAME returns the needed size without writing when the buffer is too small, so a larger value
    // means no tag.
    if (tag > mp3.size()) return false;
    if (tag > 0 && (std::fseek(out.get(), 0, SEEK_SET) != 0 ||
                    std::fwrite(mp3.data(), 1, tag, out.get()) != tag))
        return false;
    // Releasing the handle closes the stream once, here, where a failure of fclose can still fail
    // the encoding.
    return std::fclose(out.release()) == 0;
}

void ZorAudioResourceCompress::compress(const std::string& path, Success success, Failure failure) {
    DispatchQueue::global().async([path, success, failure] {
        // MP3 bytes under the ".m4a" name that stored files and the server expect.
        const std::string output =
            ZVDirectoryManager::sharedDirectoryManager().audioCacheNewFile(false);
        // Both callbacks run on this worker. A false result deletes the partial output, and the
        // error code absorbs the case where it was never created.
        if (encodeMp3(path, output)) {
            if (success) success(output);
            return;
        }
        std::error_code ignored;
        std::filesystem::remove(output, ignored);
        if (failure) failure(foundation::Error("ZorAudioResourceCompress", -1));
    });
}

void ZorVideoResourceCompress::compress(const std::string& path, Success success, Failure failure) {
    DispatchQueue::global().async([path, success, failure] {
        // The generic error covers a missing asset, no medium-quality preset, or a session that
        // cannot be made.
        const foundation::Error unsupported("ZorVideoResouceCompress", -1);
        auto asset = av::Asset::open(path);
        const auto presets = asset ? av::ExportSession::exportPresetsCompatibleWithAsset(*asset)
                                   : std::vector<std::string>{};
        auto session = std::find(presets.begin(), presets.end(), av::kExportPresetMediumQuality) !=
                               presets.end()
                           ? av::ExportSession::create(asset, av::kExportPresetMediumQuality)
                           : nullptr;
        if (!session) {
            onMain(failure, unsupported);
            return;
        }
        const std::string output =
            ZVDirectoryManager::sharedDirectoryManager().videoCacheNewFile(false, "mp4");
        session->setOutputPath(output);
        session->setOutputFileType(av::ExportFileType::Mpeg4);
        session->setShouldOptimizeForNetworkUse(true);
        std::weak_ptr<av::ExportSession> weak = session;
        // The handler holds the session only weakly. If the session is gone when the handler runs,
        // the export counts as failed with the generic error.
        session->exportAsynchronously([weak, output, success, failure, unsupported] {
            auto session = weak.lock();
            if (session && session->status() == av::ExportSession::Status::Completed) {
                onMain(success, output);
                return;
            }
            // Every end but Completed deletes what the export wrote. A Failed session passes its
            // own error when it has one, and any other status gets the generic one.
            std::error_code ignored;
            std::filesystem::remove(output, ignored);
            // A cancelled export reports too, so no caller waits for it for ever.
            onMain(failure, session && session->status() == av::ExportSession::Status::Failed
                                ? session->error().value_or(unsupported)
                                : unsupported);
        });
    });
}
