/*
 * Builds and runs the filter camera: construction, view setup, permission requests, the capture
 * session with its inputs and outputs, the sample-buffer feed, and camera switching. start() asks
 * for camera permission, and with video also microphone permission, before initialize() builds the
 * session once; later calls only restart it. captureOutput runs on queue_ and copies the preview
 * view and movie writer under feedMutex_. initPreviewView, makeMovieWriter and togglePosition
 * replace those two under the same lock. Delegate reports go through the weak delegate_ and are
 * dropped when it is gone.
 */
#include "camera/Vantacam.h"

#include "camera/KTPhotoFilters.h"
#include "camera/KTSharedContext.h"
#include "platform/av/AudioSession.h"

// The platform's text for an error of a domain without user info.
foundation::Error VantacamError(long code) {
    // The code is spliced into the text, so code 12 ends in "VantacamErrorDomain error 12.)".
    return {"The operation couldn’t be completed. (VantacamErrorDomain error " +
                std::to_string(code) + ".)",
            code, kVantacamErrorDomain};
}

std::shared_ptr<Vantacam> Vantacam::create() {
    return createWithVideoEnabled(false);
}

std::shared_ptr<Vantacam> Vantacam::createWithVideoEnabled(bool videoEnabled) {
    return createWithQuality(av::kCaptureSessionPresetHigh, 0, videoEnabled);
}

std::shared_ptr<Vantacam> Vantacam::createWithQuality(std::string quality, unsigned position,
                                                      bool videoEnabled) {
    // self() relies on shared_from_this, which needs shared_ptr ownership, and these factories
    // provide it.
    return std::make_shared<Vantacam>(std::move(quality), position, videoEnabled);
}

Vantacam::Vantacam(std::string quality, unsigned position, bool videoEnabled)
    : cameraQuality_(std::move(quality)),
      position_(position),
      videoEnabled_(videoEnabled),
      queue_(std::make_shared<foundation::DispatchQueue>("com.zorvel.CaptureDispatchQueue")) {}

Vantacam::~Vantacam() {
    if (session_) session_->stopRunning();
    session_.reset();
}

std::shared_ptr<Vantacam> Vantacam::self() {
    // shared_from_this yields the base type, so it is downcast here.
    return std::static_pointer_cast<Vantacam>(shared_from_this());
}

void Vantacam::sendError(const foundation::Error& error) {
    if (auto delegate = delegate_.lock()) delegate->onError(*this, error);
}

std::shared_ptr<KTPreviewView> Vantacam::previewView() const {
    // Locked because captureOutput reads the same pointer on queue_.
    std::lock_guard lock(feedMutex_);
    return previewView_;
}

std::shared_ptr<KTMovieWriter> Vantacam::movieWriter() const {
    std::lock_guard lock(feedMutex_);
    return movieWriter_;
}

// ---- Placing

void Vantacam::viewDidLoad() {
    auto& root = view();
    root->setBackgroundColor(gfx::Color::clear());
    root->setAutoresizingMask(0);
    preview_ = std::make_shared<ui::View>(gfx::Rect{});
    preview_->setBackgroundColor(gfx::Color::clear());
    root->addSubview(preview_);
    tapGesture_ = std::make_shared<ui::TapGestureRecognizer>();
    tapGesture_->addTarget(self(), &Vantacam::previewTapped);
    preview_->addGestureRecognizer(tapGesture_);
    // The default box needs view()->layer(), which exists only once the view has loaded.
    addDefaultFocusBox();
}

void Vantacam::viewWillLayoutSubviews() {
    const gfx::Rect b = view()->bounds();
    preview_->setFrame({0, 0, b.width(), b.height()});
    // Before initialize there is no layer. initialize lays it out itself once created.
    if (captureVideoPreviewLayer_) layoutPreviewLayer();
}

void Vantacam::layoutPreviewLayer() {
    const gfx::Rect pb = preview_->layer()->bounds();
    captureVideoPreviewLayer_->setBounds(pb);
    captureVideoPreviewLayer_->setPosition({pb.midX(), pb.midY()});
    // Each layout refreshes the preview connection's orientation.
    captureVideoPreviewLayer_->connection()->setVideoOrientation(orientationForConnection());
}

void Vantacam::attachToViewController(const std::shared_ptr<ui::ViewController>& host,
                                      const gfx::Rect& frame) {
    host->view()->addSubview(view());
    view()->setFrame(frame);
    host->addChildViewController(self());
    didMoveToParentViewController(host.get());
}

// ---- Running

void Vantacam::requestCameraPermission(std::function<void(bool)> completion) {
    av::CaptureDevice::requestAccess(av::MediaType::Video, std::move(completion));
}

void Vantacam::requestMicrophonePermission(std::function<void(bool)> completion) {
    av::AudioSession::shared().requestRecordPermission(std::move(completion));
}

void Vantacam::start() {
    std::weak_ptr<Vantacam> weak = self();
    // The callbacks capture a weak reference, so an unanswered permission prompt does not keep the
    // camera alive.
    requestCameraPermission([weak](bool granted) {
        auto camera = weak.lock();
        if (!camera) return;
        if (!granted) {
            camera->sendError(VantacamError(kVantacamErrorCameraRefused));
            return;
        }
        // Without video the microphone is never asked for.
        if (!camera->videoEnabled_) {
            camera->initialize();
            return;
        }
        requestMicrophonePermission([weak](bool granted) {
            auto camera = weak.lock();
            if (!camera) return;
            if (granted)
                camera->initialize();
            else
                camera->sendError(VantacamError(kVantacamErrorMicrophoneRefused));
        });
    });
}

void Vantacam::stop() {
    if (session_) session_->stopRunning();
}

void Vantacam::initialize() {
    foundation::Error error;
    // After the first call only a stopped session is restarted. Quality and position are not
    // reapplied.
    if (session_) {
        if (!session_->isRunning() && !session_->startRunning(&error)) sendError(error);
        return;
    }
    session_ = av::CaptureSession::create();
    // An unsupported preset leaves the session's own default in place.
    if (session_->canSetSessionPreset(cameraQuality_)) session_->setSessionPreset(cameraQuality_);
    initPreviewView();
    captureVideoPreviewLayer_ = ui::CaptureVideoPreviewLayer::layerWithSession(session_);
    captureVideoPreviewLayer_->setVideoGravity(ui::VideoGravity::ResizeAspectFill);
    layoutPreviewLayer();

    // Position 0 picks the back camera, 1 the front, and any other value the default video device.
    auto camera = position_ == 0   ? cameraWithPosition(av::CaptureDevicePosition::Back)
                  : position_ == 1 ? cameraWithPosition(av::CaptureDevicePosition::Front)
                                   : av::CaptureDevice::defaultDevice(av::MediaType::Video);
    auto input = av::CaptureDeviceInput::create(camera, &error);
    // An early return here leaves session_ set but with no still output, so capture() reports
    // NoSession and a later start() only retries startRunning.
    if (!input) {
        sendError(error);
        return;
    }
    // The device is stored and the delegate told even if canAddInput then refuses the input.
    setVideoCaptureDevice(camera);
    videoDeviceInput_ = input;
    if (session_->canAddInput(input)) session_->addInput(input);

    if (videoEnabled_) {
        audioCaptureDevice_ = av::CaptureDevice::defaultDevice(av::MediaType::Audio);
        // A missing microphone is reported, but video setup goes on.
        if (auto microphone = av::CaptureDeviceInput::create(audioCaptureDevice_, &error)) {
            audioDeviceInput_ = microphone;
            if (session_->canAddInput(microphone)) session_->addInput(microphone);
        } else {
            sendError(error);
        }
        videoDataOutput_ = av::CaptureVideoDataOutput::create();
        // Late frames are kept rather than dropped, so the writer receives every frame.
        videoDataOutput_->setAlwaysDiscardsLateVideoFrames(false);
        videoDataOutput_->setSampleBufferDelegate(self(), queue_);
        // If either data output cannot be added, setup stops: no still output, no writer, and the
        // session is not started.
        if (!session_->canAddOutput(videoDataOutput_)) return;
        session_->addOutput(videoDataOutput_);
        audioDataOutput_ = av::CaptureAudioDataOutput::create();
        audioDataOutput_->setSampleBufferDelegate(self(), queue_);
        if (!session_->canAddOutput(audioDataOutput_)) return;
        session_->addOutput(audioDataOutput_);
        // The writer comes last because it takes both outputs' recommended settings.
        makeMovieWriter();
    }

    stillImageOutput_ = av::CaptureStillImageOutput::create();
    if (session_->canAddOutput(stillImageOutput_)) session_->addOutput(stillImageOutput_);
    if (!session_->startRunning(&error)) sendError(error);
}

av::CaptureDevicePosition Vantacam::writerPosition() const {
    // Every non-zero position, including the default-camera values, counts as front here.
    return position_ != 0 ? av::CaptureDevicePosition::Front : av::CaptureDevicePosition::Back;
}

void Vantacam::initPreviewView() {
    auto old = previewView();
    if (old) old->removeFromSuperview();
    auto fresh =
        KTPreviewView::create(view()->bounds(), KTSharedContext::shared(), writerPosition());
    fresh->setFilter(KTPhotoFilters::defaultFilter());
    preview_->addSubview(fresh);
    // The lock covers only the pointer swap. View work stays outside it.
    std::lock_guard lock(feedMutex_);
    previewView_ = std::move(fresh);
}

void Vantacam::makeMovieWriter() {
    std::shared_ptr<KTMovieWriter> old;
    {
        std::lock_guard lock(feedMutex_);
        // Swapping out under the lock stops captureOutput feeding the old writer before it is
        // stopped outside the lock.
        old.swap(movieWriter_);
    }
    // A movie being written ends with what it has, reported as any other.
    if (old) old->stopWriting();
    auto writer = KTMovieWriter::create(
        videoDataOutput_->recommendedVideoSettingsForAssetWriter(av::ExportFileType::Mpeg4),
        audioDataOutput_->recommendedAudioSettingsForAssetWriter(av::ExportFileType::Mpeg4),
        queue_);
    // The camera receives the writer's didWriteMovieAtURL and didFailWritingMovieAtURL.
    writer->setDelegate(self());
    writer->setCameraPosition(writerPosition());
    std::lock_guard lock(feedMutex_);
    movieWriter_ = std::move(writer);
}

// ---- Frames

void Vantacam::captureOutput(av::CaptureOutput&, const av::SampleBuffer& buffer,
                             av::CaptureConnection&) {
    std::shared_ptr<KTMovieWriter> writer;
    std::shared_ptr<KTPreviewView> preview;
    {
        std::lock_guard lock(feedMutex_);
        writer = movieWriter_;
        preview = previewView_;
    }
    // Every buffer, audio and video, goes to the writer, but only video reaches the preview.
    if (writer) writer->appendSampleBuffer(buffer);
    if (buffer.mediaType == av::MediaType::Video && preview) preview->setImage(buffer.imageBuffer);
}

// ---- Cameras

std::shared_ptr<av::CaptureDevice> Vantacam::cameraWithPosition(
    av::CaptureDevicePosition position) {
    // The first device at the position wins, and nullptr is returned when none matches.
    for (const auto& device : av::CaptureDevice::devices(av::MediaType::Video))
        if (device->position() == position) return device;
    return nullptr;
}

void Vantacam::setVideoCaptureDevice(std::shared_ptr<av::CaptureDevice> device) {
    videoCaptureDevice_ = std::move(device);
    if (!videoCaptureDevice_) return;
    // flash_ follows the new camera's current mode.
    flash_ = unsigned(videoCaptureDevice_->flashMode());
    if (auto delegate = delegate_.lock()) delegate->onDeviceChange(*this, videoCaptureDevice_);
}

unsigned Vantacam::togglePosition() {
    // Before the session exists nothing changes.
    if (!session_) return position_;
    setCameraPosition(position_ == 0 ? 1 : 0);
    // Writer and preview are rebuilt because both carry writerPosition().
    if (videoEnabled_ && audioDataOutput_) makeMovieWriter();
    initPreviewView();
    return position_;
}

void Vantacam::setCameraPosition(unsigned position) {
    if (position == position_ || !session_) return;
    session_->beginConfiguration();
    auto old = videoDeviceInput_;
    if (old) session_->removeInput(old);
    // The new camera is the opposite of the removed input's device: front after back, otherwise
    // back.
    const bool wasBack = old && old->device()->position() == av::CaptureDevicePosition::Back;
    auto camera = cameraWithPosition(wasBack ? av::CaptureDevicePosition::Front
                                             : av::CaptureDevicePosition::Back);
    foundation::Error error;
    auto input = av::CaptureDeviceInput::create(camera, &error);
    if (!input) {
        // The camera it had goes on running.
        if (old) session_->addInput(old);
        session_->commitConfiguration();
        sendError(error);
        return;
    }
    // position_ changes only once the new input exists.
    position_ = position;
    session_->addInput(input);
    session_->commitConfiguration();
    setVideoCaptureDevice(camera);
    videoDeviceInput_ = std::move(input);
}

av::CaptureVideoOrientation Vantacam::orientationForConnection() const {
    // The app's interface is portrait only.
    const int o = useDeviceOrientation_ ? int(ui::Device::current().sensedOrientation())
                                        : int(av::CaptureVideoOrientation::Portrait);
    // Only 2, 3 and 4 pass through. A sensed value of 1, 5 or anything else gives portrait.
    return o == 2 || o == 3 || o == 4 ? av::CaptureVideoOrientation(o)
                                      : av::CaptureVideoOrientation::Portrait;
}
