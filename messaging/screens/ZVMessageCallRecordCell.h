#pragma once

#include <memory>
#include <string>

#include "messaging/ZVMessage.h"
#include "messaging/screens/ZVMessageCell.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

// A recorded voice or video message kept in the conversation as a call
// record: missed, answered or about to ring, with the recording's length. A
// tap asks the screen to replay the call. The voice and video rows differ
// only in their texts, icons and placement (the subclasses).
class ZVMessageCallRecordCell : public ZVMessageCell, public ZVMessageDelegate {
  public:
    enum CallState : int { Missed = 0, Answered = 1, Preparing = 2 };

    void setMessage(const std::shared_ptr<ZVMessage>& message);
    static double getCellHeight() { return 87; }
    // Answered when read; else preparing while the core still fetches or
    // queues the call; else missed.
    int callState() const;
    // Nothing while preparing; otherwise asks the screen to replay.
    void onClickMessage();
    // Refreshes for a broadcast about the shown message (same server id).
    void onMessageResourceCallStatus(const std::shared_ptr<ZVMessage>& message,
                                     unsigned long status) override;

    std::optional<long long> senderUid() const override;
    const std::shared_ptr<ZVMessage>& message() const { return message_; }
    const std::shared_ptr<ui::Label>& labelTitle() const { return labelTitle_; }
    const std::shared_ptr<ui::Label>& labelTime() const { return labelTime_; }
    const std::shared_ptr<ui::ImageView>& callImageView() const { return callImageView_; }

  protected:
    ZVMessageCallRecordCell(ui::TableViewCellStyle style, std::string reuseIdentifier);

    virtual std::string titleForState(int state) const = 0;
    virtual std::string ownTitle() const = 0;
    // The icon's artwork; empty hides it.
    virtual std::string iconForState(int state) const = 0;
    // Places icon, title and duration inside the bubble; each is already
    // sized and vertically centred.
    virtual void placeContent(bool ownSide) = 0;
    virtual void open() = 0;
    static void moveToX(ui::View& view, double x);

    // Listens for call states too, for the row's whole life.
    void startObserving() override;

  private:
    void updateViews();

    std::shared_ptr<ZVMessage> message_;
    std::shared_ptr<ui::Label> labelTitle_;
    std::shared_ptr<ui::Label> labelTime_;
    std::shared_ptr<ui::ImageView> callImageView_;
};
