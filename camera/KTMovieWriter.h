#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

#include "platform/av/AssetWriter.h"
#include "platform/av/AudioFormat.h"
#include "platform/av/CaptureDevice.h"
#include "platform/av/ImageFilter.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Notification.h"

// Told how a movie ended, on the main queue, once per start.
class KTMovieWriterDelegate {
  public:
    virtual ~KTMovieWriterDelegate() = default;
    // The file is complete at the URL.
    virtual void didWriteMovieAtURL(const std::string& url) = 0;
    // The movie could not be written; no file is left at the URL.
    virtual void didFailWritingMovieAtURL(const std::string& url,
                                          const foundation::Error& error) = 0;
};

// Writes the camera's sample buffers into an MPEG-4 movie: every video frame
// through the active filter (none at first; the object of
// "zorvel_filter_selection_changed" from then on), the sound as it comes.
// The first buffer after the start is the movie's zero. Start and stop
// come from the main thread; the buffers and all writing on the capture
// queue given at creation.
class KTMovieWriter : public std::enable_shared_from_this<KTMovieWriter> {
  public:
    static std::shared_ptr<KTMovieWriter> create(av::VideoSettings video, av::AudioSettings audio,
                                                 std::shared_ptr<foundation::DispatchQueue> queue);
    KTMovieWriter(av::VideoSettings video, av::AudioSettings audio,
                  std::shared_ptr<foundation::DispatchQueue> queue);
    ~KTMovieWriter();

    void setDelegate(std::weak_ptr<KTMovieWriterDelegate> delegate);
    // Front mirrors the recorded picture.
    void setCameraPosition(av::CaptureDevicePosition position);
    void setOutputURL(std::string url);
    const std::string& outputURL() const { return url_; }

    // Main thread. The track's transform comes from the device's orientation
    // now and the camera position; starting while writing does nothing.
    void startWriting();
    // Main thread: completes the file, then tells the delegate.
    void stopWriting();

    // Capture queue; taken only while writing.
    void appendSampleBuffer(const av::SampleBuffer& buffer);

    // Any thread: video frames taken since the last start.
    long videoFramesWritten() const { return framesWritten_; }
    std::shared_ptr<const av::ImageFilter> filter() const;
    void filterChanged(const foundation::Notification& notification);

  private:
    void begin(std::string url, gfx::AffineTransform transform);
    void fail(const std::string& url, foundation::Error error);

    const av::VideoSettings videoSettings_;
    const av::AudioSettings audioSettings_;
    const std::shared_ptr<foundation::DispatchQueue> queue_;
    std::string url_;  // main thread
    av::CaptureDevicePosition position_ = av::CaptureDevicePosition::Back;
    std::weak_ptr<KTMovieWriterDelegate> delegate_;

    mutable std::mutex mutex_;
    std::shared_ptr<const av::ImageFilter> filter_;

    // Capture queue.
    std::shared_ptr<av::AssetWriter> writer_;
    std::shared_ptr<av::AssetWriterInput> video_, audio_;
    std::string writingUrl_;
    bool sessionStarted_ = false;
    std::atomic<long> framesWritten_{0};
};
