#pragma once

#include <functional>
#include <memory>
#include <string>

#include "media/ZorResource.h"
#include "platform/foundation/Error.h"

// Compressors that turn media into a smaller file in the local media cache
// before it is registered and uploaded: pictures to JPEG, audio to MP3 (in a
// ".m4a" file, as stored files and the server expect), video to medium-quality
// MPEG-4. Work runs on the global queue. Failures carry the compressor's name
// and code -1.
class ZorResourceCompress {
  public:
    using Success = std::function<void(std::string path)>;
    using Failure = std::function<void(const foundation::Error&)>;

    virtual ~ZorResourceCompress() = default;

    // Type 1 pictures, 2 audio, anything else video.
    static void compress(const std::string& path, ZorResourceType type, Success success,
                         Failure failure);
    static void compressWithNSData(std::string data, ZorResourceType type, Success success,
                                   Failure failure);

    // The base class does nothing and never calls back.
    virtual void compress(const std::string& path, Success success, Failure failure) {}
    virtual void compressWithNSData(std::string data, Success success, Failure failure) {}

    static std::shared_ptr<ZorResourceCompress> compressorForType(ZorResourceType type);
};

// JPEG at quality 1.0; data is first scaled so its longer side is 1024
// points. Reports on the main queue.
class ZorImageResourceCompress : public ZorResourceCompress {
  public:
    using ZorResourceCompress::compress;
    using ZorResourceCompress::compressWithNSData;
    void compress(const std::string& path, Success success, Failure failure) override;
    void compressWithNSData(std::string data, Success success, Failure failure) override;
};

// MP3 through LAME, default VBR, with LAME's tag frame first (length, encoder
// delay and padding for players). A Core Audio recording of 16-bit linear PCM
// is encoded at its own rate and channel count (one or two), any other Core
// Audio content fails; any other input is taken as 44.1 kHz stereo PCM after
// a 4096-byte header. Success comes on the worker queue.
class ZorAudioResourceCompress : public ZorResourceCompress {
  public:
    using ZorResourceCompress::compress;
    using ZorResourceCompress::compressWithNSData;
    void compress(const std::string& path, Success success, Failure failure) override;

    // The encoding itself, synchronous; false when the input cannot be read
    // or the output written.
    static bool encodeMp3(const std::string& input, const std::string& output);
};

// Medium-quality MPEG-4 optimised for network use. Reports on the main queue;
// an export that fails or is cancelled leaves no file and fails.
class ZorVideoResourceCompress : public ZorResourceCompress {
  public:
    using ZorResourceCompress::compress;
    using ZorResourceCompress::compressWithNSData;
    void compress(const std::string& path, Success success, Failure failure) override;
};
