// Test actions of the record screen that no control triggers.

#include <algorithm>
#include <cstdio>

#include "camera/VideoViewController.h"
#include "camera/ZVAudioItem.h"
#include "camera/ZVCameraViewController.h"
#include "camera/ZVRemix.h"
#include "camera/ZVVideoItem.h"
#include "media/ZVAudioCodec.h"
#include "platform/av/AudioSession.h"
#include "platform/av/ChannelMultiplierFilter.h"
#include "platform/av/SkinSmoothingFilter.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Slider.h"

void ZVCameraViewController::onTest() {
    if (!remix_) return;
    // Only indexes present in both lists can be shown: with 3 videos and 2 voices, calls cycle
    // through indexes 0 and 1.
    const std::size_t pairs = std::min(remix_->videos().size(), remix_->audios().size());
    if (pairs == 0) return;
    // The modulo keeps i in range even if the lists shrank since the last call. For example, with
    // 2 pairs and testIndex_ at 2, i is 0 and testIndex_ becomes 1.
    const std::size_t i = testIndex_ % pairs;
    testIndex_ = i + 1;
    auto viewer = std::make_shared<VideoViewController>(remix_->videos()[i]->fileURL(),
                                                        remix_->audios()[i]->audioPath());
    presentViewController(std::make_shared<ui::NavigationController>(viewer), true);
}

void ZVCameraViewController::onTest1() {
    if (!remix_ || remix_->audios().empty()) return;
    // The path is copied now, so the background work never touches remix_.
    const std::string pcm = remix_->audios().front()->pcmFilePath();
    // Made on first use and kept, so later conversions queue behind earlier ones on the same
    // queue.
    if (!testCodecQueue_)
        testCodecQueue_ = std::make_unique<foundation::DispatchQueue>("com.zorvel.audioCodec1");
    // Weak, so a pending conversion does not keep a closed screen alive; the main-queue step
    // returns when it is gone.
    std::weak_ptr<ZVCameraViewController> weak = self();
    testCodecQueue_->async([weak, pcm] {
        ZVAudioCodec::convertPCMToAAC(
            pcm,
            [weak](std::string path) {
                foundation::DispatchQueue::main().async([weak, path] {
                    auto me = weak.lock();
                    if (!me) return;
                    av::AudioSession::shared().setCategory(av::AudioSession::Category::Playback);
                    // Assigning a new player drops the screen's hold on any earlier test player.
                    me->testAudioPlayer_ = av::AudioPlayer::create(path);
                    // When create gives none, nothing plays and no delegate is set.
                    if (!me->testAudioPlayer_) return;
                    me->testAudioPlayer_->setDelegate(
                        std::static_pointer_cast<av::AudioPlayerDelegate>(me));
                    me->testAudioPlayer_->play();
                });
            },
            [](const foundation::Error&) {});
    });
}

void ZVCameraViewController::sliderValueChanged(ui::Slider& slider) {
    const auto value = static_cast<float>(slider.value());
    // Tags 1 to 3 set the red, green and blue channels and tag 4 sets the smoothing amount; any
    // other tag returns without printing.
    switch (slider.tag()) {
        case 1:
            brightnessFilter_->setRed(value);
            break;
        case 2:
            brightnessFilter_->setGreen(value);
            break;
        case 3:
            brightnessFilter_->setBlue(value);
            break;
        case 4:
            bilateralFilter_->setAmount(value);
            break;
        default:
            return;
    }
    // A tag with no slider found in the bottom panel prints as 0; values print in tag order, 1 to
    // 4.
    double values[4] = {0, 0, 0, 0};
    for (int tag = 1; tag <= 4; ++tag)
        if (auto* found = dynamic_cast<ui::Slider*>(bottomContainerView_->viewWithTag(tag).get()))
            values[tag - 1] = found->value();
    std::fprintf(stderr, "%.3f:%.3f:%.3f:%.3f\n", values[0], values[1], values[2], values[3]);
}
