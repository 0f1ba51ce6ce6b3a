#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "camera/KTMovieWriter.h"
#include "camera/KTPreviewView.h"
#include "platform/av/CaptureOutput.h"
#include "platform/av/CaptureSession.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Error.h"
#include "platform/ui/Animation.h"
#include "platform/ui/CaptureVideoPreviewLayer.h"
#include "platform/ui/Device.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/ViewController.h"

class Vantacam;

inline constexpr const char* kVantacamErrorDomain = "VantacamErrorDomain";
enum VantacamErrorCode : long {
    kVantacamErrorCameraRefused = 10,
    kVantacamErrorMicrophoneRefused = 11,
    kVantacamErrorNoSession = 12,
    kVantacamErrorVideoNotEnabled = 13,
};
// An error of the domain with the code.
foundation::Error VantacamError(long code);

// What the filter camera reports; every method is optional. Main queue.
class VantacamDelegate {
  public:
    virtual ~VantacamDelegate() = default;
    // A refused permission, a camera that cannot be opened, recording without video.
    virtual void onError(Vantacam& camera, const foundation::Error& error) {
        (void)camera, (void)error;
    }
    // A still capture ended: an upright image with its EXIF values, or the error.
    virtual void onCapturePhoto(Vantacam& camera, gfx::ImagePtr image,
                                std::optional<av::ExifDictionary> metadata,
                                std::optional<foundation::Error> error) {
        (void)camera, (void)image, (void)metadata, (void)error;
    }
    // A movie ended: complete at the URL, or not written (the error).
    virtual void onRecordVideo(Vantacam& camera, const std::string& outputFileUrl,
                               std::optional<foundation::Error> error) {
        (void)camera, (void)outputFileUrl, (void)error;
    }
    virtual void onDeviceChange(Vantacam& camera, std::shared_ptr<av::CaptureDevice> device) {
        (void)camera, (void)device;
    }
};

// A self-contained camera a screen embeds as a child: a filtered live preview,
// stills, movies, tap-to-focus, torch and the front/back switch. The sample
// buffers and the movie writer work on the serial queue
// "com.zorvel.CaptureDispatchQueue"; everything else is main-thread. Frames
// reach the preview through the video data output, which only a camera with
// video enabled has; without video the preview stays black.
class Vantacam : public ui::ViewController,
                 public av::CaptureOutputSampleBufferDelegate,
                 public KTMovieWriterDelegate {
  public:
    // No video, the "high" preset, the back camera.
    static std::shared_ptr<Vantacam> create();
    static std::shared_ptr<Vantacam> createWithVideoEnabled(bool videoEnabled);
    // Position 0 back, 1 front, another value the default camera.
    static std::shared_ptr<Vantacam> createWithQuality(std::string quality, unsigned position,
                                                       bool videoEnabled);
    Vantacam(std::string quality, unsigned position, bool videoEnabled);
    ~Vantacam() override;

    // ---- Settings
    const std::string& cameraQuality() const { return cameraQuality_; }
    void setCameraQuality(std::string preset) { cameraQuality_ = std::move(preset); }
    unsigned position() const { return position_; }
    void setPosition(unsigned position) { position_ = position; }
    unsigned flash() const { return flash_; }  // 0 off, 1 on, 2 auto
    bool isVideoEnabled() const { return videoEnabled_; }
    bool isRecording() const { return recording_; }
    bool tapToFocus() const { return tapToFocus_; }
    void setTapToFocus(bool on) { tapToFocus_ = on; }
    bool useDeviceOrientation() const { return useDeviceOrientation_; }
    void setUseDeviceOrientation(bool on) { useDeviceOrientation_ = on; }
    void setDelegate(std::weak_ptr<VantacamDelegate> delegate) { delegate_ = std::move(delegate); }

    // ---- What it is made of (none before the parts exist)
    const std::shared_ptr<ui::View>& preview() const { return preview_; }
    std::shared_ptr<KTPreviewView> previewView() const;
    const std::shared_ptr<av::CaptureSession>& session() const { return session_; }
    const std::shared_ptr<av::CaptureDevice>& videoCaptureDevice() const {
        return videoCaptureDevice_;
    }
    const std::shared_ptr<av::CaptureDevice>& audioCaptureDevice() const {
        return audioCaptureDevice_;
    }
    const std::shared_ptr<ui::CaptureVideoPreviewLayer>& captureVideoPreviewLayer() const {
        return captureVideoPreviewLayer_;
    }
    const std::shared_ptr<ui::Layer>& focusBoxLayer() const { return focusBoxLayer_; }
    const std::shared_ptr<foundation::DispatchQueue>& dispatchQueue() const { return queue_; }
    std::shared_ptr<KTMovieWriter> movieWriter() const;

    // ---- Placing
    void viewDidLoad() override;
    void viewWillLayoutSubviews() override;
    // The camera's view takes the frame inside the host's view.
    void attachToViewController(const std::shared_ptr<ui::ViewController>& host,
                                const gfx::Rect& frame);
    void addDefaultFocusBox();
    void alterFocusBox(std::shared_ptr<ui::Layer> layer, std::shared_ptr<ui::Animation> animation);

    // ---- Running
    // Asks for the permissions, then sets up and runs the session.
    void start();
    void stop();

    // ---- Stills and movies
    // With crop, only what the preview shows.
    void capture(bool crop = false);
    // The URL is the movie's file path; nothing may be there yet.
    void startRecordingWithOutputUrl(const std::string& url);
    void stopRecording();

    // ---- Flash, torch, cameras
    bool updateFlashMode(unsigned mode);
    void enableTorch(bool on);
    bool isFlashAvailable() const;
    bool isTorchAvailable() const;
    unsigned togglePosition();
    void setCameraPosition(unsigned position);
    static std::shared_ptr<av::CaptureDevice> cameraWithPosition(
        av::CaptureDevicePosition position);
    void setVideoCaptureDevice(std::shared_ptr<av::CaptureDevice> device);

    // ---- Focus
    void previewTapped(ui::GestureRecognizer& gesture);
    void focusAtPoint(gfx::Point pointOfInterest);
    void showFocusBox(gfx::Point point);
    // A point of `preview` as fractions of the camera's (landscape) picture;
    // (0.5, 0.5) where it cannot say.
    gfx::Point convertToPointOfInterestFromViewCoordinates(gfx::Point point) const;

    // The capture orientation: the device's (useDeviceOrientation) or the
    // interface's; anything but the three turned ones is portrait.
    av::CaptureVideoOrientation orientationForConnection() const;

    // Answers on the main queue.
    static void requestCameraPermission(std::function<void(bool granted)> completion);
    static void requestMicrophonePermission(std::function<void(bool granted)> completion);

    // ---- Callbacks
    void captureOutput(av::CaptureOutput& output, const av::SampleBuffer& buffer,
                       av::CaptureConnection& connection) override;
    void didWriteMovieAtURL(const std::string& url) override;
    void didFailWritingMovieAtURL(const std::string& url, const foundation::Error& error) override;

  private:
    std::shared_ptr<Vantacam> self();
    void sendError(const foundation::Error& error);
    void initialize();
    // The preview layer fills the preview and shows the capture orientation.
    void layoutPreviewLayer();
    void initPreviewView();
    void makeMovieWriter();
    void cropImageUsingPreviewBounds(gfx::ImagePtr& image) const;
    av::CaptureDevicePosition writerPosition() const;

    std::string cameraQuality_;
    unsigned position_;
    unsigned flash_ = 0;
    const bool videoEnabled_;
    bool recording_ = false;
    bool tapToFocus_ = true;
    bool useDeviceOrientation_ = false;
    std::weak_ptr<VantacamDelegate> delegate_;

    std::shared_ptr<ui::View> preview_;
    std::shared_ptr<av::CaptureSession> session_;
    std::shared_ptr<av::CaptureDevice> videoCaptureDevice_, audioCaptureDevice_;
    std::shared_ptr<av::CaptureDeviceInput> videoDeviceInput_, audioDeviceInput_;
    std::shared_ptr<av::CaptureStillImageOutput> stillImageOutput_;
    std::shared_ptr<av::CaptureVideoDataOutput> videoDataOutput_;
    std::shared_ptr<av::CaptureAudioDataOutput> audioDataOutput_;
    std::shared_ptr<ui::CaptureVideoPreviewLayer> captureVideoPreviewLayer_;
    std::shared_ptr<ui::TapGestureRecognizer> tapGesture_;
    std::shared_ptr<ui::Layer> focusBoxLayer_;
    std::shared_ptr<ui::Animation> focusBoxAnimation_;
    const std::shared_ptr<foundation::DispatchQueue> queue_;

    // Replaced on the main thread, read on the capture queue.
    mutable std::mutex feedMutex_;
    std::shared_ptr<KTPreviewView> previewView_;
    std::shared_ptr<KTMovieWriter> movieWriter_;
};
