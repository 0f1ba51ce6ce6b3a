#pragma once

#include <memory>
#include <string>

#include "feed/screens/ZVPostCellFrame.h"

// A text post's row: the card holds only the text. A text post uploads no
// media, so publishing shows "发布中..." instead of a figure and a bar.
class ZVPostCellText : public ZVPostCellFrame {
  public:
    static constexpr const char* kReuseIdentifier = "PostCellText";

    explicit ZVPostCellText(const std::string& reuseIdentifier)
        : ZVPostCellFrame(reuseIdentifier) {}

    // 79 without text, else the measured text + 99.
    static double getCellHeight(const ZVPostModel& post);
    static double textHeight(const ZVPostModel& post);

    // Progress reports only switch the cell to publishing.
    void updateProgress(float progress) override {}

    const std::shared_ptr<ui::Label>& labelContent() const { return labelContent_; }
    const std::shared_ptr<ui::Label>& lablePublishing() const { return lablePublishing_; }

  protected:
    void initContentViews() override;
    void layoutContent() override;
    FailedLayout failedLayout() const override { return FailedLayout::Inline; }
    bool showsProgressFigure() const override { return false; }
    void showPublishing(bool shown) override;
    bool clearsProgressOnReuse() const override { return false; }

  private:
    std::shared_ptr<ui::Label> labelContent_;
    std::shared_ptr<ui::Label> lablePublishing_;
};
