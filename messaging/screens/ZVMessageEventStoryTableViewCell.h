#pragma once

#include <memory>
#include <string>

#include "messaging/ZVMessageKinds.h"
#include "messaging/screens/ZVMessageCell.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

// A story sent as an event: its cover in the picture bubble, with a strip
// carrying a play mark and the page count. A tap asks to open the story.
class ZVMessageEventStoryTableViewCell : public ZVMessageCell {
  public:
    static constexpr const char* kReuseIdentifier = "EventStoryCell";

    explicit ZVMessageEventStoryTableViewCell(
        ui::TableViewCellStyle style = ui::TableViewCellStyle::Default,
        std::string reuseIdentifier = kReuseIdentifier);

    void setMessage(const std::shared_ptr<ZVEventStoryMessage>& message);
    static double getCellHeight() { return 110; }
    // Broadcasts OnMessageOpenStory with the story's event id.
    void onClickMessage();
    void onOpenStory() { onClickMessage(); }
    // Cancels the running cover download and clears the cover.
    void prepareForReuse() override;

    std::optional<long long> senderUid() const override;
    const std::shared_ptr<ZVEventStoryMessage>& message() const { return message_; }
    const std::shared_ptr<ui::ImageView>& pictureView() const { return pictureView_; }
    const std::shared_ptr<ui::View>& contentBackgroundView() const {
        return contentBackgroundView_;
    }
    const std::shared_ptr<ui::Label>& labelPageCount() const { return labelPageCount_; }
    const std::shared_ptr<ui::ImageView>& storyPlayIcon() const { return storyPlayIcon_; }

  private:
    void updateByMessage();

    std::shared_ptr<ZVEventStoryMessage> message_;
    std::shared_ptr<ui::ImageView> pictureView_;
    std::shared_ptr<ui::View> contentBackgroundView_;
    std::shared_ptr<ui::Label> labelPageCount_;
    std::shared_ptr<ui::ImageView> storyPlayIcon_;
    kits::ImageLoadTarget coverLoad_;
};
