#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/av/AudioFormat.h"
#include "platform/av/ExportSession.h"
#include "platform/av/SampleBuffer.h"
#include "platform/av/VideoSettings.h"
#include "platform/foundation/Error.h"
#include "platform/graphics/Geometry.h"

namespace av {

class AssetWriter;

// One track of a movie being written: H.264 pictures or AAC sound.
class AssetWriterInput {
  public:
    static std::shared_ptr<AssetWriterInput> create(const VideoSettings& settings);
    static std::shared_ptr<AssetWriterInput> create(const AudioSettings& settings);

    MediaType mediaType() const { return type_; }
    const VideoSettings& videoSettings() const { return video_; }
    const AudioSettings& audioSettings() const { return audio_; }
    // Written as the track's display matrix; set before writing starts.
    gfx::AffineTransform transform() const { return transform_; }
    void setTransform(const gfx::AffineTransform& t) { transform_ = t; }
    // Real-time sources get the faster encoder settings.
    bool expectsMediaDataInRealTime() const { return realTime_; }
    void setExpectsMediaDataInRealTime(bool on) { realTime_ = on; }

    // While the writer writes and the input is not marked finished.
    bool isReadyForMoreMediaData() const;
    // Video: a frame of any size, scaled to the settings' size; sound: float
    // PCM at the settings' rate and channels. Times on the session's clock;
    // what lies before the session's start is left out. Encodes on the
    // calling thread. False when it cannot be taken; a failure also fails the
    // writer (see its error).
    bool appendSampleBuffer(const SampleBuffer& buffer);
    void markAsFinished();

    struct Track;
    AssetWriterInput(MediaType type, VideoSettings video, AudioSettings audio);
    ~AssetWriterInput();

  private:
    friend class AssetWriter;
    const MediaType type_;
    const VideoSettings video_;
    const AudioSettings audio_;
    gfx::AffineTransform transform_ = gfx::AffineTransform::identity();
    bool realTime_ = false;
    std::weak_ptr<AssetWriter> writer_;
    std::unique_ptr<Track> track_;  // the writer's, under its lock
};

// Writes an MPEG-4 or QuickTime movie from its inputs: H.264 by libx264
// (MPEG-4 Visual where the build lacks it, as the export does) and AAC. The
// file is written under a temporary name beside the path and appears under
// the path only once complete; a failed or cancelled writing leaves none.
// Inputs may append from different threads.
class AssetWriter : public std::enable_shared_from_this<AssetWriter> {
  public:
    enum class Status { Unknown = 0, Writing = 1, Completed = 2, Failed = 3, Cancelled = 4 };

    // None, with the reason, when something is at the path already or its
    // folder does not exist.
    static std::shared_ptr<AssetWriter> create(const std::string& path, ExportFileType type,
                                               foundation::Error* error = nullptr);
    AssetWriter(std::string path, ExportFileType type);
    ~AssetWriter();

    const std::string& outputPath() const { return path_; }
    ExportFileType outputFileType() const { return type_; }

    // Before writing starts; one video and one audio input at most.
    bool canAddInput(const std::shared_ptr<AssetWriterInput>& input) const;
    void addInput(const std::shared_ptr<AssetWriterInput>& input);

    // Opens the encoders and the file; false (status Failed) when it cannot.
    bool startWriting();
    // The source time that becomes the movie's zero.
    void startSessionAtSourceTime(MediaTime time);
    // Completes the file on a worker thread and calls the handler there once
    // the status is final: Completed, or Failed (a movie with a video track
    // that got no frame fails).
    void finishWritingWithCompletionHandler(std::function<void()> handler);
    void cancelWriting();

    Status status() const;
    std::optional<foundation::Error> error() const;

  private:
    friend class AssetWriterInput;
    struct File;
    bool append(AssetWriterInput& input, const SampleBuffer& buffer);
    bool fail(foundation::Error error);
    void finish();

    const std::string path_;
    const ExportFileType type_;
    mutable std::mutex mutex_;
    std::vector<std::shared_ptr<AssetWriterInput>> inputs_;
    std::unique_ptr<File> file_;
    Status status_ = Status::Unknown;
    std::optional<foundation::Error> error_;
    std::optional<MediaTime> sessionStart_;
};

}  // namespace av
