#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "media/ZVVoiceRecognitionTask.h"
#include "platform/av/AudioPlayer.h"
#include "platform/av/VideoPlayer.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Label.h"
#include "platform/ui/PlayerLayer.h"
#include "platform/ui/ViewController.h"

// A full-screen viewer that plays one video file in a square at the top,
// optionally with an audio file started beside it, and closes at the
// video's end or on a tap anywhere. Addresses that start with neither
// "http://" nor "file://" are taken as file paths.
class VideoViewController : public ui::ViewController, public av::AudioPlayerDelegate {
  public:
    explicit VideoViewController(const std::string& videoUrl);
    VideoViewController(const std::string& videoUrl,
                        std::optional<std::vector<ZVVoiceSpeechResult>> speechDetectResultList);
    VideoViewController(const std::string& videoUrl, const std::string& audioUrl);
    ~VideoViewController() override;

    const std::string& videoUrl() const { return videoUrl_; }
    const std::optional<std::string>& audioUrl() const { return audioUrl_; }
    const std::shared_ptr<av::Player>& avPlayer() const { return avPlayer_; }
    const std::shared_ptr<ui::PlayerLayer>& avPlayerLayer() const { return avPlayerLayer_; }
    const std::shared_ptr<av::AudioPlayer>& audioPlayer() const { return audioPlayer_; }
    // The caption strip, shown only with speech results (it stays empty).
    const std::shared_ptr<ui::Label>& labelText() const { return labelText_; }
    const std::shared_ptr<foundation::Timer>& textTimer() const { return textTimer_; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    bool prefersStatusBarHidden() const override { return true; }

  private:
    // "file://" before anything that is neither a web nor a file address.
    static std::string schemedUrl(const std::string& url);
    // The player takes paths and web addresses.
    static std::string playablePath(const std::string& url);
    void playerItemDidReachEnd();
    void viewTapped();
    void stopTimer();
    void updateText() {}

    std::string videoUrl_;
    std::optional<std::string> audioUrl_;
    std::optional<std::vector<ZVVoiceSpeechResult>> speechDetectResultList_;
    std::shared_ptr<av::Player> avPlayer_;
    std::shared_ptr<ui::PlayerLayer> avPlayerLayer_;
    std::shared_ptr<av::AudioPlayer> audioPlayer_;
    std::shared_ptr<ui::Label> labelText_;
    std::shared_ptr<foundation::Timer> textTimer_;
    foundation::NotificationCenter::Token endObservation_;
};
