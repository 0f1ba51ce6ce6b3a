#pragma once

#include <memory>
#include <string>

#include "platform/ui/TableViewCell.h"

class ZVChannelModel;

namespace ui {
class ImageView;
class Label;
}  // namespace ui

// A row of the followed-channel list: the channel's icon, a two-line summary
// of its newest post after an icon for the post's kind, its title, the time
// of its last update and an orange dot while it has unseen posts. Display
// only: the list handles taps.
class ZVChannelListTableViewCell : public ui::TableViewCell {
  public:
    static constexpr double kHeight = 85;

    ZVChannelListTableViewCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier);

    void setChannelModel(const std::shared_ptr<ZVChannelModel>& channel);
    const std::shared_ptr<ZVChannelModel>& channelModel() const { return channelModel_; }
    void prepareForReuse() override;

    // The summary text a channel shows.
    static std::string summaryText(const ZVChannelModel& channel);
    // The kind icon's name; empty for none.
    static std::string kindIconName(const ZVChannelModel& channel);

    const std::shared_ptr<ui::ImageView>& imageViewAvatar() const { return imageViewAvatar_; }
    const std::shared_ptr<ui::Label>& labelContent() const { return labelContent_; }
    const std::shared_ptr<ui::Label>& labelTitle() const { return labelTitle_; }
    const std::shared_ptr<ui::ImageView>& imageViewIcon() const { return imageViewIcon_; }
    const std::shared_ptr<ui::Label>& labelTime() const { return labelTime_; }
    const std::shared_ptr<ui::View>& viewAttention() const { return viewAttention_; }

  private:
    void initViews();
    void updateViews();
    gfx::Rect initialContentFrame() const;

    std::shared_ptr<ZVChannelModel> channelModel_;
    std::shared_ptr<ui::ImageView> imageViewAvatar_;
    std::shared_ptr<ui::Label> labelContent_;
    std::shared_ptr<ui::Label> labelTitle_;
    std::shared_ptr<ui::ImageView> imageViewIcon_;
    std::shared_ptr<ui::Label> labelTime_;
    std::shared_ptr<ui::View> viewAttention_;
    gfx::Size iconSize_;
};
