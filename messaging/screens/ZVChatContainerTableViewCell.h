#pragma once

#include <memory>
#include <string>

#include "account/ZVUserInfoManager.h"
#include "messaging/ZVMessageManager.h"
#include "messaging/screens/ZVChatSwipeRow.h"
#include "platform/kits/imagecache/ImageLoadTarget.h"

class ZVChatContainerTableViewCell;
class ZVMessageContainerEvent;
class ZVSuperscriptView;

namespace ui {
class ImageView;
class Label;
}  // namespace ui

// The messages screen, which deletes conversations.
class ZVChatContainerCellDelegate {
  public:
    virtual ~ZVChatContainerCellDelegate() = default;
    virtual void onDeleteContainerCell(ZVChatContainerTableViewCell& cell,
                                       const ZVConversationListItem& container) = 0;
};

// One entry of the conversation list: a conversation (the peer's avatar and
// nickname, a preview of the last message, the unread count, the time) or
// the events entry with its new-like mark and pin switch. A left swipe slides
// the card open over a delete (or pin) button. The row hears the messaging
// core and the user records on the bus from creation (create) to
// destruction, also while it waits for reuse, and redraws only for the entry
// it shows. Main thread.
class ZVChatContainerTableViewCell : public ZVChatSwipeRow,
                                     public ZVMessageManagerDelegate,
                                     public ZVUserInfoManagerDelegate {
  public:
    static constexpr const char* kReuseIdentifier = "ContainerCell";
    static constexpr double kHeight = 77;
    // How far the card slides for the short and the long ("取消置顶") button.
    static constexpr double kShortShift = 50;
    static constexpr double kLongShift = 95;

    // A row already registered on the bus.
    static std::shared_ptr<ZVChatContainerTableViewCell> create(
        std::string reuseIdentifier = kReuseIdentifier);
    explicit ZVChatContainerTableViewCell(std::string reuseIdentifier = kReuseIdentifier);
    ~ZVChatContainerTableViewCell() override;

    std::shared_ptr<ZVChatContainerCellDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<ZVChatContainerCellDelegate> d) { delegate_ = std::move(d); }

    // An empty entry is ignored: the row keeps showing the one before.
    void setContainer(const ZVConversationListItem& container);
    const ZVConversationListItem& container() const { return container_; }
    void updateContainer();
    // The preview of one event of the events entry.
    static std::string updateContentByContainerEvent(
        const std::shared_ptr<ZVMessageContainerEvent>& event);
    void updateBtnDeleteForEventEntry();
    bool canShowDelete() const { return true; }
    bool isLongBtnDelete() const { return isLongBtnDelete_; }
    // The button under the card: deletes a conversation, pins the events entry.
    void onDelete() override;

    void onUpdateConversation(
        const std::shared_ptr<ZVMessageContainerConversation>& conversation) override;
    void onUpdateEvent(const std::shared_ptr<ZVMessageContainerEvent>& event) override;
    void onUpdateEventEntry(const std::shared_ptr<ZVMessageContainerEventEntry>& entry) override;
    void onUserInfoUpdate(const std::shared_ptr<UserInfo>& userInfo) override;

    void prepareForReuse() override;

    const std::shared_ptr<ui::ImageView>& userAvatar() const { return userAvatar_; }
    const std::shared_ptr<ui::Label>& title() const { return title_; }
    const std::shared_ptr<ui::Label>& messageText() const { return messageText_; }
    const std::shared_ptr<ZVSuperscriptView>& superscriptView() const { return superscriptView_; }
    const std::shared_ptr<ui::Label>& labelTime() const { return labelTime_; }
    const std::shared_ptr<ui::ImageView>& iconLikeNewView() const { return iconLikeNewView_; }

  protected:
    double shift() const override { return isLongBtnDelete_ ? kLongShift : kShortShift; }
    bool canOpen() const override { return canShowDelete(); }

  private:
    void initViews();
    void updateViewByContainerConversation(
        const std::shared_ptr<ZVMessageContainerConversation>& conversation);
    void updateViewByContainerEventEntry(
        const std::shared_ptr<ZVMessageContainerEventEntry>& entry);
    void updateSuperscriptForEventEntry();
    void updateNewLikeForEventEntry(bool hasNewLike);
    void showTime(std::optional<long long> milliseconds);
    void makeAvatarView();
    std::shared_ptr<ZVMessageContainerConversation> shownConversation() const;
    bool showsEventEntry() const;

    std::weak_ptr<ZVChatContainerCellDelegate> delegate_;
    ZVConversationListItem container_;
    bool isLongBtnDelete_ = false;
    bool registered_ = false;
    std::shared_ptr<ui::ImageView> userAvatar_;
    std::shared_ptr<ui::Label> title_;
    std::shared_ptr<ui::Label> messageText_;
    std::shared_ptr<ZVSuperscriptView> superscriptView_;
    std::shared_ptr<ui::Label> labelTime_;
    std::shared_ptr<ui::ImageView> iconLikeNewView_;
    // Follows the avatar view: a new view on reuse drops the old download.
    std::unique_ptr<kits::ImageLoadTarget> avatarLoad_;
};
