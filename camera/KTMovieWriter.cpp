/*
 * Records a movie in three steps. startWriting fixes the URL and transform on the main thread and
 * hands them to the capture queue, appendSampleBuffer feeds each buffer to the video or audio
 * input, and stopWriting finishes the file. Whether a movie is under way depends on writer_ alone:
 * it is set only once a file has started and is cleared by failure or stop, so buffers outside
 * that span are dropped. Each failure and each completed file reaches the delegate on the main
 * queue.
 */
#include "camera/KTMovieWriter.h"

#include "camera/KTCaptureGeometry.h"
#include "camera/KTPhotoFilters.h"
#include "camera/KTPreviewView.h"
#include "platform/av/MediaError.h"
#include "platform/foundation/NotificationCenter.h"

std::shared_ptr<KTMovieWriter> KTMovieWriter::create(
    av::VideoSettings video, av::AudioSettings audio,
    std::shared_ptr<foundation::DispatchQueue> queue) {
    auto writer =
        std::make_shared<KTMovieWriter>(std::move(video), std::move(audio), std::move(queue));
    // Registering needs the shared pointer, so it happens here after construction rather than in
    // the constructor.
    foundation::NotificationCenter::defaultCenter().addObserver(
        writer, kFilterSelectionChangedNotification, &KTMovieWriter::filterChanged);
    return writer;
}

KTMovieWriter::KTMovieWriter(av::VideoSettings video, av::AudioSettings audio,
                             std::shared_ptr<foundation::DispatchQueue> queue)
    : videoSettings_(std::move(video)),
      audioSettings_(std::move(audio)),
      queue_(std::move(queue)),
      filter_(KTPhotoFilters::defaultFilter()) {}

// The last reference may go on any thread; an unfinished movie leaves no file.
KTMovieWriter::~KTMovieWriter() {
    if (writer_ && writer_->status() == av::AssetWriter::Status::Writing) writer_->cancelWriting();
}

void KTMovieWriter::setDelegate(std::weak_ptr<KTMovieWriterDelegate> delegate) {
    delegate_ = std::move(delegate);
}

void KTMovieWriter::setCameraPosition(av::CaptureDevicePosition position) {
    position_ = position;
}

void KTMovieWriter::setOutputURL(std::string url) {
    url_ = std::move(url);
}

std::shared_ptr<const av::ImageFilter> KTMovieWriter::filter() const {
    std::lock_guard lock(mutex_);
    return filter_;
}

void KTMovieWriter::filterChanged(const foundation::Notification& notification) {
    std::lock_guard lock(mutex_);
    // The notification may be posted on any thread while frames read the filter on the capture
    // queue, hence the lock; an empty object leaves frames unfiltered.
    filter_ = notification.object.as<const av::ImageFilter>();
}

void KTMovieWriter::startWriting() {
    // The orientation is read here on the main thread at the moment of the start, and the URL is
    // copied as well, so a later setOutputURL does not touch this movie.
    const auto transform =
        CaptureVideoTransform(ui::Device::current().sensedOrientation(), position_);
    queue_->async([self = shared_from_this(), url = url_, transform] {
        if (!self->writer_) self->begin(url, transform);
    });
}

void KTMovieWriter::begin(std::string url, gfx::AffineTransform transform) {
    foundation::Error error;
    auto writer = av::AssetWriter::create(url, av::ExportFileType::Mpeg4, &error);
    // On any failure writer_ stays empty, so buffers are dropped and the next start can try again.
    if (!writer) {
        fail(url, error);
        return;
    }
    auto video = av::AssetWriterInput::create(videoSettings_);
    video->setExpectsMediaDataInRealTime(true);
    video->setTransform(transform);
    auto audio = av::AssetWriterInput::create(audioSettings_);
    audio->setExpectsMediaDataInRealTime(true);
    writer->addInput(video);
    writer->addInput(audio);
    if (!writer->startWriting()) {
        fail(url, writer->error().value_or(
                      av::mediaError(av::kMediaErrorWrite, "The movie cannot start")));
        return;
    }
    writer_ = std::move(writer);
    video_ = std::move(video);
    audio_ = std::move(audio);
    writingUrl_ = std::move(url);
    // These are reset only once the file has started, so a failed start keeps the previous count.
    sessionStarted_ = false;
    framesWritten_ = 0;
}

void KTMovieWriter::appendSampleBuffer(const av::SampleBuffer& buffer) {
    if (!writer_) return;
    if (buffer.mediaType != av::MediaType::Video && buffer.mediaType != av::MediaType::Audio)
        return;
    // Sound and pictures reach the queue in bursts of either kind: the first
    // buffer of any kind is the movie's zero, so neither is lost.
    if (!sessionStarted_) {
        writer_->startSessionAtSourceTime(buffer.presentationTime);
        sessionStarted_ = true;
    }
    bool taken = true;
    if (buffer.mediaType == av::MediaType::Video) {
        const auto filter = this->filter();
        if (!filter) {
            taken = video_->appendSampleBuffer(buffer);
        } else {
            auto filtered = buffer;
            filtered.imageBuffer = filter->apply(buffer.imageBuffer);
            taken = video_->appendSampleBuffer(filtered);
        }
        // A frame that the input refused is not counted.
        if (taken) ++framesWritten_;
    } else {
        taken = audio_->appendSampleBuffer(buffer);
    }
    // A refusal while the writer has not failed just drops that buffer. A failed writer is
    // cancelled and cleared, so the failure is reported once and later buffers return early.
    if (!taken && writer_->status() == av::AssetWriter::Status::Failed) {
        const auto error = writer_->error().value_or(
            av::mediaError(av::kMediaErrorWrite, "The movie cannot be written"));
        writer_->cancelWriting();
        writer_.reset();
        fail(writingUrl_, error);
    }
}

void KTMovieWriter::stopWriting() {
    queue_->async([self = shared_from_this()] {
        if (!self->writer_) return;
        // Taking writer_ out first makes appends after the stop return at once, and lets a new
        // start begin while this file finishes.
        auto writer = std::move(self->writer_);
        self->video_->markAsFinished();
        self->audio_->markAsFinished();
        self->video_.reset();
        self->audio_.reset();
        // The handler holds the writer and the URL at the stop, so the right file is reported even
        // if a new movie has started meanwhile.
        writer->finishWritingWithCompletionHandler([self, writer, url = self->writingUrl_] {
            if (writer->status() != av::AssetWriter::Status::Completed) {
                self->fail(url, writer->error().value_or(av::mediaError(
                                    av::kMediaErrorWrite, "The movie cannot be written")));
                return;
            }
            foundation::DispatchQueue::main().async([self, url] {
                if (auto delegate = self->delegate_.lock()) delegate->didWriteMovieAtURL(url);
            });
        });
    });
}

void KTMovieWriter::fail(const std::string& url, foundation::Error error) {
    // The delegate is held weakly; if it is gone by the time the hop runs, nobody is told.
    foundation::DispatchQueue::main().async(
        [self = shared_from_this(), url, error = std::move(error)] {
            if (auto delegate = self->delegate_.lock())
                delegate->didFailWritingMovieAtURL(url, error);
        });
}
