#pragma once

#include <memory>
#include <string>

#include "feed/ZVPostChannelManager.h"
#include "platform/ui/View.h"

class ZVPostModel;

namespace ui {
class Button;
class ImageView;
class Label;
}  // namespace ui

// Asked to publish a failed post again.
class ZVChannelTipViewDelegate {
  public:
    virtual ~ZVChannelTipViewDelegate() = default;
    virtual void onRetry(const std::shared_ptr<ZVPostModel>& post) = 0;
};

// A 64-point bar showing one post being published: its cover, a video or a
// failure icon, the status with the upload progress, and a retry button once
// publishing failed. It follows the manager's progress reports for its post
// by itself. Made with create(), which registers it on the bus; main thread.
class ZVChannelTipView : public ui::View, public ZVPostChannelManagerDelegate {
  public:
    static constexpr double kHeight = 64;

    static std::shared_ptr<ZVChannelTipView> create(const gfx::Rect& frame = {});
    explicit ZVChannelTipView(const gfx::Rect& frame);
    ~ZVChannelTipView() override;

    std::shared_ptr<ZVChannelTipViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<ZVChannelTipViewDelegate> d) { delegate_ = std::move(d); }

    const std::shared_ptr<ZVPostModel>& postModel() const { return postModel_; }
    void setPostModel(const std::shared_ptr<ZVPostModel>& post);
    void updateProgress(const std::string& text);
    void onRetry();

    void onPublishPost(const std::shared_ptr<ZVPostModel>& post,
                       const std::optional<std::string>& description, float progress) override;

    const std::shared_ptr<ui::ImageView>& imageViewPic() const { return imageViewPic_; }
    const std::shared_ptr<ui::ImageView>& imageViewIcon() const { return imageViewIcon_; }
    const std::shared_ptr<ui::ImageView>& imageViewFailed() const { return imageViewFailed_; }
    const std::shared_ptr<ui::Label>& labelTitle() const { return labelTitle_; }
    const std::shared_ptr<ui::Button>& btnRetry() const { return btnRetry_; }

  private:
    void initViews();
    void updateViews();
    void layoutTitle();

    std::weak_ptr<ZVChannelTipViewDelegate> delegate_;
    std::shared_ptr<ZVPostModel> postModel_;
    std::shared_ptr<ui::ImageView> imageViewPic_;
    std::shared_ptr<ui::ImageView> imageViewIcon_;
    std::shared_ptr<ui::ImageView> imageViewFailed_;
    std::shared_ptr<ui::Label> labelTitle_;
    std::shared_ptr<ui::Button> btnRetry_;
    bool registered_ = false;
};
