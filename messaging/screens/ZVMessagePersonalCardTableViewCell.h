#pragma once

#include <memory>
#include <string>

#include "messaging/ZVMessageKinds.h"
#include "messaging/screens/ZVMessageCell.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

// A recommendation of another user: a card in a chat bubble with that
// user's avatar, nickname, user number and the reason. The card stays at the
// left edge on both sides; only the sender's avatar and the tail turn.
class ZVMessagePersonalCardTableViewCell : public ZVMessageCell {
  public:
    static constexpr const char* kReuseIdentifier = "PersonalCardCell";

    // The card's width follows the screen's width at creation.
    explicit ZVMessagePersonalCardTableViewCell(
        ui::TableViewCellStyle style = ui::TableViewCellStyle::Default,
        std::string reuseIdentifier = kReuseIdentifier);

    void setMessage(const std::shared_ptr<ZVPersonalCardMessage>& message);
    static double getCellHeight() { return 97; }
    // Broadcasts OnMessagePersonalCard with the message.
    void onClickMessage();

    std::optional<long long> senderUid() const override;
    const std::shared_ptr<ZVPersonalCardMessage>& message() const { return message_; }
    const std::shared_ptr<ui::ImageView>& personalAvatarView() const { return personalAvatarView_; }
    const std::shared_ptr<ui::Label>& labelNickname() const { return labelNickname_; }
    const std::shared_ptr<ui::Label>& labelZorvelId() const { return labelZorvelId_; }
    const std::shared_ptr<ui::Label>& labelRecommendReason() const { return labelRecommendReason_; }

  private:
    void updateViews();

    std::shared_ptr<ZVPersonalCardMessage> message_;
    std::shared_ptr<ui::ImageView> personalAvatarView_;
    std::shared_ptr<ui::Label> labelNickname_;
    std::shared_ptr<ui::Label> labelZorvelId_;
    std::shared_ptr<ui::Label> labelRecommendReason_;
    kits::ImageLoadTarget personalAvatarLoad_;
};
