/*
 * Runs a state machine (Idle, Recording, Finishing, Finished, Reported) under mutex_, while all
 * AssetWriter work happens on queue_, with the object kept alive by captured shared pointers.
 * startRecording creates and starts the writer on the queue; newFrame queues appends, and the
 * first frame opens the session; finishing returns to the queue when the writer is done. endAsked_
 * records that the source let go, and report, guarded by the Reported state, is sent either by the
 * finish or by endProcessing, whichever comes last.
 */
#include "platform/av/PipelineMovieWriter.h"

#include "platform/av/MediaError.h"

namespace av {

std::shared_ptr<PipelineMovieWriter> PipelineMovieWriter::create(std::string path, gfx::Size size,
                                                                 ExportFileType fileType,
                                                                 VideoSettings settings) {
    return std::make_shared<PipelineMovieWriter>(std::move(path), size, fileType,
                                                 std::move(settings));
}

PipelineMovieWriter::PipelineMovieWriter(std::string path, gfx::Size size, ExportFileType fileType,
                                         VideoSettings settings)
    : path_(std::move(path)), fileType_(fileType), settings_(std::move(settings)) {
    // A width or height of zero or less takes both from size: settings of 0 × 0 with a size of 640
    // × 480 give 640 × 480.
    if (settings_.width <= 0 || settings_.height <= 0) {
        settings_.width = int(size.width);
        settings_.height = int(size.height);
    }
}

// Queued work holds the writer, so none is left when it goes.
PipelineMovieWriter::~PipelineMovieWriter() {
    // Cancels only a writer that is still writing; a completed or failed one is left as it is.
    if (writer_ && writer_->status() == AssetWriter::Status::Writing) writer_->cancelWriting();
}

void PipelineMovieWriter::setDelegate(std::weak_ptr<PipelineMovieWriterDelegate> delegate) {
    std::lock_guard lock(mutex_);
    delegate_ = std::move(delegate);
}

void PipelineMovieWriter::startRecording() {
    {
        std::lock_guard lock(mutex_);
        // Only the first call from Idle starts a recording; later calls, including calls after
        // finishing or cancelling, do nothing.
        if (state_ != State::Idle) return;
        state_ = State::Recording;
    }
    auto self = shared_from_this();
    queue_.async([self] {
        foundation::Error err;
        auto writer = AssetWriter::create(self->path_, self->fileType_, &err);
        if (writer) {
            auto input = AssetWriterInput::create(self->settings_);
            input->setExpectsMediaDataInRealTime(self->live_);
            writer->addInput(input);
            if (writer->startWriting()) {
                self->writer_ = std::move(writer);
                self->input_ = std::move(input);
                return;
            }
            err = writer->error().value_or(mediaError(kMediaErrorWrite, "The movie cannot start"));
        }
        // A failed start reports at once, without waiting for endProcessing.
        self->startError_ = err;
        {
            std::lock_guard lock(self->mutex_);
            self->state_ = State::Finished;
        }
        self->report();
    });
}

void PipelineMovieWriter::newFrame(const std::shared_ptr<const gfx::PixelBuffer>& frame,
                                   MediaTime time) {
    {
        std::lock_guard lock(mutex_);
        // Frames that come before startRecording, or after finishing has begun, are dropped here.
        if (state_ != State::Recording || !frame) return;
    }
    auto self = shared_from_this();
    queue_.async([self, frame, time] {
        // No writer means the start failed, so queued frames are discarded.
        if (!self->writer_) return;
        if (!self->sessionStarted_) {
            self->writer_->startSessionAtSourceTime(time);
            self->sessionStarted_ = true;
        }
        self->input_->appendSampleBuffer(SampleBuffer::video(frame, time));
    });
}

void PipelineMovieWriter::finishRecordingWithCompletionHandler(std::function<void()> handler) {
    bool finish = false;
    {
        std::lock_guard lock(mutex_);
        // Only a recording moves to Finishing; otherwise the handler still runs on the queue, and
        // nothing is finished.
        if (state_ == State::Recording) state_ = State::Finishing, finish = true;
    }
    auto self = shared_from_this();
    queue_.async([self, finish, handler = std::move(handler)]() mutable {
        if (finish)
            self->finishOnQueue(std::move(handler));
        else if (handler)
            handler();
    });
}

void PipelineMovieWriter::finishOnQueue(std::function<void()> handler) {
    auto done = [self = shared_from_this(), handler = std::move(handler)] {
        bool reportNow;
        {
            std::lock_guard lock(self->mutex_);
            self->state_ = State::Finished;
            // Read under the same lock that endProcessing sets it under, so an end that arrived
            // during Finishing is reported here.
            reportNow = self->endAsked_;
        }
        if (handler) handler();
        if (reportNow) self->report();
    };
    if (!writer_) {
        done();
        return;
    }
    if (input_) input_->markAsFinished();
    // done is put back on queue_, so the handler and the report run on the writer's queue.
    writer_->finishWritingWithCompletionHandler(
        [self = shared_from_this(), done = std::move(done)] { self->queue_.async(done); });
}

void PipelineMovieWriter::endProcessing() {
    State state;
    {
        std::lock_guard lock(mutex_);
        // Only the first end counts.
        if (endAsked_) return;
        endAsked_ = true;
        state = state_;
    }
    auto self = shared_from_this();
    switch (state) {
        case State::Recording:
            finishRecording();  // reports once finished
            break;
        case State::Idle:
        case State::Finished:
            // Already finished, or never started: the report is queued; from Idle it reports that
            // the recording never started.
            queue_.async([self] { self->report(); });
            break;
        case State::Finishing:  // the finish reports
        case State::Reported:
            break;
    }
}

void PipelineMovieWriter::report() {
    std::shared_ptr<PipelineMovieWriterDelegate> delegate;
    {
        std::lock_guard lock(mutex_);
        // The Reported state makes any later call do nothing, even when no delegate was set to
        // receive this one.
        if (state_ == State::Reported) return;
        state_ = State::Reported;
        delegate = delegate_.lock();
    }
    if (!delegate) return;
    if (writer_ && writer_->status() == AssetWriter::Status::Completed) {
        delegate->movieRecordingCompleted();
        return;
    }
    // A start error comes first, then the writer's own error, then a generic error chosen by
    // whether a writer was ever made.
    foundation::Error error = startError_.value_or(
        writer_
            ? writer_->error().value_or(mediaError(kMediaErrorInvalidState, "No frame was written"))
            : mediaError(kMediaErrorInvalidState, "The recording never started"));
    delegate->movieRecordingFailedWithError(error);
}

void PipelineMovieWriter::cancelRecording() {
    {
        std::lock_guard lock(mutex_);
        // Marking Reported up front stops any report from a finish or an end still to come.
        state_ = State::Reported;
    }
    auto self = shared_from_this();
    queue_.async([self] {
        if (self->writer_) self->writer_->cancelWriting();
    });
}

}  // namespace av
