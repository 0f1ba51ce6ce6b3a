#pragma once

#include <memory>
#include <string>

#include "feed/screens/ZVPostCellFrame.h"

// A voice post's row: the voice icon and the recording's length, and the
// members-only corner on every row. The post is not played here: a tap
// broadcasts onClickVoice and the page decides. The post's text is not shown.
class ZVPostCellVoice : public ZVPostCellFrame {
  public:
    static constexpr const char* kReuseIdentifier = "PostCellVoice";

    explicit ZVPostCellVoice(const std::string& reuseIdentifier)
        : ZVPostCellFrame(reuseIdentifier) {}

    // The same for every voice post: the icon's height + 99.
    static double getCellHeight(const ZVPostModel& post);

    void onVoiceClick();

    const std::shared_ptr<ui::ImageView>& imageViewVoice() const { return imageViewVoice_; }
    const std::shared_ptr<ui::Label>& labelVoiceTime() const { return labelVoiceTime_; }
    const std::shared_ptr<ui::ImageView>& imageViewLimitCorner() const {
        return imageViewLimitCorner_;
    }
    const std::shared_ptr<ui::View>& voiceTapArea() const { return tapArea_; }

  protected:
    void initContentViews() override;
    void layoutContent() override;
    FailedLayout failedLayout() const override { return FailedLayout::Inline; }

  private:
    std::shared_ptr<ui::ImageView> imageViewVoice_;
    std::shared_ptr<ui::Label> labelVoiceTime_;
    std::shared_ptr<ui::ImageView> imageViewLimitCorner_;
    std::shared_ptr<ui::View> tapArea_;
};
