#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "platform/av/AssetWriter.h"
#include "platform/av/PipelineFilter.h"
#include "platform/foundation/DispatchQueue.h"

namespace av {

// Told how a pipeline movie ended, on the writer's own queue.
class PipelineMovieWriterDelegate {
  public:
    virtual ~PipelineMovieWriterDelegate() = default;
    virtual void movieRecordingCompleted() {}
    virtual void movieRecordingFailedWithError(const foundation::Error& error) { (void)error; }
};

// Writes the frames of a pipeline into a silent H.264 movie through an
// AssetWriter. Live: every frame it is given is queued and encoded, none
// dropped; the first frame's time is the movie's zero. Removing the writer
// from its source ends it: the file is completed and the delegate told; a
// writer that could not start or got no frame reports a failure instead and
// leaves no file. Exactly one report per recording.
class PipelineMovieWriter : public PipelineTarget,
                            public std::enable_shared_from_this<PipelineMovieWriter> {
  public:
    // Settings without a size take `size`.
    static std::shared_ptr<PipelineMovieWriter> create(std::string path, gfx::Size size,
                                                       ExportFileType fileType,
                                                       VideoSettings settings = {});
    PipelineMovieWriter(std::string path, gfx::Size size, ExportFileType fileType,
                        VideoSettings settings);
    ~PipelineMovieWriter() override;

    void setDelegate(std::weak_ptr<PipelineMovieWriterDelegate> delegate);
    bool encodingLiveVideo() const { return live_; }
    void setEncodingLiveVideo(bool on) { live_ = on; }
    const std::string& path() const { return path_; }

    // Frames are taken from now on.
    void startRecording();
    // Completes the file; the handler runs on the writer's queue once it is.
    void finishRecordingWithCompletionHandler(std::function<void()> handler);
    void finishRecording() { finishRecordingWithCompletionHandler(nullptr); }
    // Drops the file; no report.
    void cancelRecording();

    void newFrame(const std::shared_ptr<const gfx::PixelBuffer>& frame, MediaTime time) override;
    void endProcessing() override;

    // Waits until everything queued so far is written (tests, benchmarks).
    void drain() { queue_.drain(); }

  private:
    enum class State { Idle, Recording, Finishing, Finished, Reported };
    void finishOnQueue(std::function<void()> handler);
    void report();

    const std::string path_;
    const ExportFileType fileType_;
    VideoSettings settings_;
    bool live_ = true;
    std::weak_ptr<PipelineMovieWriterDelegate> delegate_;
    foundation::DispatchQueue queue_{"com.zorvel.movieWriter"};
    std::mutex mutex_;
    State state_ = State::Idle;
    bool sessionStarted_ = false;
    bool endAsked_ = false;
    std::shared_ptr<AssetWriter> writer_;
    std::shared_ptr<AssetWriterInput> input_;
    std::optional<foundation::Error> startError_;
};

}  // namespace av
