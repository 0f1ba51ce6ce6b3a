#pragma once

#include <memory>
#include <string>

#include "app/ZVBaseViewController.h"
#include "platform/graphics/Image.h"

namespace av {
class Player;
}
namespace ui {
class Button;
class ImageView;
class Label;
class PanGestureRecognizer;
class PlayerLayer;
}  // namespace ui

class ZVSelectVideoPicViewController;

class ZVSelectVideoPicDelegate {
  public:
    virtual ~ZVSelectVideoPicDelegate() = default;
    // A new JPEG file (the receiver owns it) holding the chosen frame, and that frame.
    virtual void onFinish(ZVSelectVideoPicViewController& chooser, const std::string& path,
                          const gfx::ImagePtr& image) = 0;
};

// Chooses the cover frame of a video: a strip of stills along the bottom edge, a yellow box
// dragged along it (or moved by a tap on a still) and a large preview of the frame under the
// box. Presented modally; finishing writes the frame as JPEG and tells the delegate. Stills are
// made off the main thread, one after another. Main thread.
class ZVSelectVideoPicViewController : public ZVBaseViewController {
  public:
    static constexpr double kPicItemHeight = 45;

    explicit ZVSelectVideoPicViewController(std::string videoPath);

    std::shared_ptr<ZVSelectVideoPicDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<ZVSelectVideoPicDelegate> d) { delegate_ = std::move(d); }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    void onClickLeftBtn();
    void onClickFinishBtn();
    // A tap on the still at `index`.
    void onItemPicClick(int index);
    // Centres the box at x (screen points, kept half a still from either edge) and seeks there.
    void synPicPreviewAtX(double x);

    const std::string& videoPath() const { return videoPath_; }
    double picItemWidth() const { return picItemWidth_; }
    // How many stills the strip holds once made; 0 when the video does not open.
    int picCount() const { return picCount_; }
    int currentLoadPicIndex() const { return currentLoadPicIndex_; }
    double selectedTime() const { return selectedTime_; }
    const std::shared_ptr<av::Player>& avPlayer() const { return avPlayer_; }
    const std::shared_ptr<ui::PlayerLayer>& avPlayerLayer() const { return avPlayerLayer_; }
    const std::shared_ptr<ui::PlayerLayer>& avPlayerLayerMin() const { return avPlayerLayerMin_; }
    const std::shared_ptr<ui::View>& viewPicList() const { return viewPicList_; }
    const std::shared_ptr<ui::View>& viewSelectSpace() const { return viewSelectSpace_; }
    const std::shared_ptr<ui::Button>& backButton() const { return backButton_; }
    const std::shared_ptr<ui::Button>& finishButton() const { return finishButton_; }
    const std::shared_ptr<ui::Label>& tipLabel() const { return tipLabel_; }

  private:
    void initViews();
    void initPicList();
    void doLoadPicList();
    void panHandle(ui::PanGestureRecognizer& pan);

    std::string videoPath_;
    std::weak_ptr<ZVSelectVideoPicDelegate> delegate_;
    std::shared_ptr<av::Player> avPlayer_;
    std::shared_ptr<ui::PlayerLayer> avPlayerLayer_;
    std::shared_ptr<ui::PlayerLayer> avPlayerLayerMin_;
    std::shared_ptr<ui::View> viewPicList_;
    std::shared_ptr<ui::View> viewSelectSpace_;
    std::shared_ptr<ui::Button> backButton_;
    std::shared_ptr<ui::Button> finishButton_;
    std::shared_ptr<ui::Label> tipLabel_;
    double picItemWidth_ = 0;
    double duration_ = 0;
    std::int32_t timescale_ = 600;
    int picCount_ = 0;
    int currentLoadPicIndex_ = 0;
    double selectedTime_ = 0;
    double draggingX_ = 0;
    bool finishing_ = false;
    bool barWasHidden_ = false;
    bool statusBarWasHidden_ = false;
};
