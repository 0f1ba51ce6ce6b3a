// The action capsule, the choice of the next message's kind, the send paths,
// hello tickets, reply records and the one-time ticket tip.
#include <algorithm>

#include "account/UserExtInfo.h"
#include "account/UserInfo.h"
#include "account/ZVUserInfoManager.h"
#include "app/ZVBaseNavigationController.h"
#include "app/ZVConfig.h"
#include "messaging/ZVMessageContainerConversation.h"
#include "messaging/ZVMessageKinds.h"
#include "messaging/ZVSystemMessage.h"
#include "messaging/ZVTicket.h"
#include "messaging/ZVTicketManager.h"
#include "messaging/screens/ZVConversationViewController.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "ui/UIColor+Hex.h"
#include "ui/ZVTopMessage.h"

namespace {

// The capsule is a 44-point circle when collapsed. It widens to 262 when spread for someone not
// followed, and to 220 when the peer is followed.
constexpr double kCapsuleSize = 44;
constexpr double kSpreadWidth = 262;
constexpr double kFollowedWidth = 220;

void alert(const std::string& text) {
    std::make_shared<ui::AlertView>("提示", text, std::weak_ptr<ui::AlertViewDelegate>(), "好的")
        ->show();
}

}  // namespace

// ---- Capsule

std::shared_ptr<ui::View> ZVConversationViewController::makeCapsuleButton(
    const char* image, const char* title, void (ZVConversationViewController::*action)(),
    std::shared_ptr<ui::ImageView>& imageView, std::shared_ptr<ui::Label>& label) {
    // Each button is 50×28 at y 8 inside the 44-high capsule. The icon is vertically centred in 28
    // points (a 20-high icon gets y 4), and the label sits 4 points right of the icon. The tap
    // calls the given member function through a weak pointer. The button is added to
    // inputSpaceView_, so that view must exist before this is called.
    auto button = std::make_shared<ui::View>(gfx::Rect{0, 8, 50, 28});
    imageView = std::make_shared<ui::ImageView>(gfx::Image::named(image));
    const gfx::Size icon = imageView->frame().size;
    imageView->setFrame({0, (28 - icon.height) / 2, icon.width, icon.height});
    label = std::make_shared<ui::Label>();
    label->setText(title);
    label->setTextColor(colorWithHexColorString("7e7e7e", 1));
    label->setFont(gfx::Font::systemFont(14));
    label->sizeToFit();
    const gfx::Size text = label->frame().size;
    label->setFrame({icon.width + 4, (28 - text.height) / 2, text.width, text.height});
    button->addSubview(imageView);
    button->addSubview(label);
    std::weak_ptr<ZVConversationViewController> weak = self();
    button->addGestureRecognizer(
        std::make_shared<ui::TapGestureRecognizer>([weak, action](ui::GestureRecognizer&) {
            if (auto screen = weak.lock()) ((*screen).*action)();
        }));
    inputSpaceView_->addSubview(button);
    return button;
}

void ZVConversationViewController::initViews() {
    const gfx::Rect bounds = view()->bounds();
    // The capsule sits at x 12, 56 points above the bottom. A corner radius of half its size makes
    // it round. clipsToBounds hides any button placed beyond the current width, which is how
    // collapsing hides the three buttons.
    inputSpaceView_ =
        std::make_shared<ui::View>(gfx::Rect{12, bounds.height() - 56, kCapsuleSize, kCapsuleSize});
    inputSpaceView_->setAutoresizingMask(ui::Autoresizing::FlexibleTopMargin);
    inputSpaceView_->setBackgroundColor(gfx::Color::whiteColor());
    inputSpaceView_->layer()->setCornerRadius(22);
    inputSpaceView_->layer()->setBorderWidth(1);
    inputSpaceView_->layer()->setBorderColor(colorWithHexColorString("d9d9d9", 1));
    inputSpaceView_->setClipsToBounds(true);

    ticketView_ = std::make_shared<ui::View>(gfx::Rect{0, 0, kCapsuleSize, kCapsuleSize});
    ticketView_->layer()->setCornerRadius(20);
    ticketImageView_ = std::make_shared<ui::ImageView>(gfx::Image::named("chat_icon_ticket"));
    const gfx::Size icon = ticketImageView_->frame().size;
    ticketImageView_->setFrame({(kCapsuleSize - icon.width) / 2, (kCapsuleSize - icon.height) / 2,
                                icon.width, icon.height});
    ticketImageView_->setBackgroundColor(gfx::Color::whiteColor());
    ticketImageView_->layer()->setCornerRadius(15);
    ticketView_->addSubview(ticketImageView_);
    labelTicketCount_ = std::make_shared<ui::Label>();
    labelTicketCount_->setTextColor(colorWithHexColorString("fff000", 1));
    labelTicketCount_->setFont(gfx::Font::systemFont(12));
    ticketView_->addSubview(labelTicketCount_);
    std::weak_ptr<ZVConversationViewController> weak = self();
    ticketView_->addGestureRecognizer(
        std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer&) {
            if (auto screen = weak.lock()) screen->onClickTicketView();
        }));
    inputSpaceView_->addSubview(ticketView_);

    textInputBtnView_ = makeCapsuleButton("chat_icon_text", "聊天",
                                          &ZVConversationViewController::onClickTextInputView,
                                          textInputBtnImageView_, textInputBtnLabelView_);
    pictureInputBtnView_ = makeCapsuleButton("chat_icon_pic", "照片",
                                             &ZVConversationViewController::onClickPictureInputView,
                                             pictureInputBtnImageView_, pictureInputBtnLabelView_);
    voiceInputBtnView_ = makeCapsuleButton("chat_icon_voice", "语音",
                                           &ZVConversationViewController::onClickVoiceInputView,
                                           voiceInputBtnImageView_, voiceInputBtnLabelView_);
    // Buttons start at x 64 and then step by 70 (64, 134, 204). At the collapsed width of 44 they
    // are all clipped away; at 262 the last one ends at 254 and fits.
    placeCapsuleButtons(kCapsuleSize + 20);
    view()->addSubview(inputSpaceView_);
    updateTicketCount();
    // The bottom inset equals the capsule's 56-point offset, so the last rows are not covered by
    // it.
    setTableViewInsetsWithBottomValue(56);
}

void ZVConversationViewController::placeCapsuleButtons(double firstX) {
    double x = firstX;
    for (const auto& button : {textInputBtnView_, pictureInputBtnView_, voiceInputBtnView_}) {
        gfx::Rect f = button->frame();
        f.origin.x = x;
        button->setFrame(f);
        x += 70;
    }
}

// For someone not followed, the width follows isInputSpaceSpread_. For a followed peer, the ticket
// button is hidden and the capsule is centred at 220 wide. Buttons then start at x 20 (20, 90,
// 160), and the last ends at 210.
void ZVConversationViewController::updateInputSpace() {
    if (!beFollowed()) {
        updateInputSpaceForSpread(isInputSpaceSpread_);
        return;
    }
    ticketView_->setHidden(true);
    const double width = view()->bounds().width();
    gfx::Rect f = inputSpaceView_->frame();
    inputSpaceView_->setFrame({(width - kFollowedWidth) / 2, f.y(), kFollowedWidth, f.height()});
    placeCapsuleButtons(20);
}

void ZVConversationViewController::updateInputSpaceForSpread(bool spread) {
    ticketView_->setHidden(false);
    std::weak_ptr<ZVConversationViewController> weak = self();
    // Buttons are moved back to x 64 only after a spread animation ends. A collapse leaves them
    // where they are, hidden by clipping.
    ui::View::animate(
        0.2,
        [this, spread] {
            gfx::Rect f = inputSpaceView_->frame();
            inputSpaceView_->setFrame(
                {12, f.y(), spread ? kSpreadWidth : kCapsuleSize, f.height()});
        },
        [weak, spread](bool) {
            if (auto screen = weak.lock(); screen && spread)
                screen->placeCapsuleButtons(kCapsuleSize + 20);
        });
    // The refresh can collapse the capsule again at once if no tickets are left.
    updateTicketCount();
}

void ZVConversationViewController::switchInputView() {
    isInputSpaceSpread_ = !isInputSpaceSpread_;
    updateInputSpaceForSpread(isInputSpaceSpread_);
}

void ZVConversationViewController::updateTicketCount() {
    // The label shows how many tickets are available. Tickets held by a pending send are not
    // counted.
    labelTicketCount_->setText(std::to_string(myTickets_.size()));
    labelTicketCount_->sizeToFit();
    labelTicketCount_->setCenter(ticketImageView_->center());
    // The capsule collapses automatically only for someone not followed who has run out of tickets
    // while spread. Its x position is kept.
    if (myTickets_.empty() && !beFollowed() && isInputSpaceSpread_) {
        // The flag follows the collapse, so the next tap on the ticket
        // button acts (the alert) instead of only flipping it.
        isInputSpaceSpread_ = false;
        ui::View::animate(0.2, [this] {
            gfx::Rect f = inputSpaceView_->frame();
            inputSpaceView_->setFrame({f.x(), f.y(), kCapsuleSize, f.height()});
        });
    }
}

// ---- Relation and tickets

void ZVConversationViewController::loadConversationInfo() {
    std::weak_ptr<ZVConversationViewController> weak = self();
    // userExtInfo_ is stored before the layout refresh and before beFollowed() is asked. Tickets
    // are fetched only when the peer is not followed. On failure only the layout is refreshed and
    // no tickets are loaded.
    ZVUserInfoManager::sharedInstance().queryConnectUserExtInfoForUid(
        peerUid(),
        [weak](std::shared_ptr<UserExtInfo> info) {
            auto screen = weak.lock();
            if (!screen) return;
            screen->userExtInfo_ = std::move(info);
            screen->updateInputSpace();
            if (!screen->beFollowed()) screen->loadTickets();
        },
        [weak](const foundation::Error&) {
            if (auto screen = weak.lock()) screen->updateInputSpace();
        });
}

void ZVConversationViewController::loadTickets() {
    std::weak_ptr<ZVConversationViewController> weak = self();
    // A successful query replaces the whole available list but leaves myUsingTickets_ alone.
    // Errors are ignored and the old list stays.
    ZVTicketManager::sharedInstance().queryTicketsForUid(
        peerUid(),
        [weak](ZVTicketManager::TicketList tickets) {
            auto screen = weak.lock();
            if (!screen) return;
            screen->myTickets_ = std::move(tickets);
            screen->updateTicketCount();
        },
        [](const foundation::Error&) {});
}

// Takes the ticket with the earliest expireTime. A missing expiry counts as 0, so such tickets go
// first; on ties the earliest in the list wins. For example, expiries 300, none and 100 give the
// one with none. The ticket moves to myUsingTickets_ while its send is pending, so the count drops
// at once. Returns null when followed or when no ticket is left.
ZVConversationViewController::TicketPtr ZVConversationViewController::lockMyTicket() {
    if (beFollowed() || myTickets_.empty()) return nullptr;
    auto soonest = std::min_element(
        myTickets_.begin(), myTickets_.end(), [](const TicketPtr& a, const TicketPtr& b) {
            return a->expireTime.value_or(0) < b->expireTime.value_or(0);
        });
    TicketPtr ticket = *soonest;
    myTickets_.erase(soonest);
    myUsingTickets_.push_back(ticket);
    updateTicketCount();
    return ticket;
}

// On a failed send the ticket returns to the available list, at the end. Order does not matter
// because lockMyTicket picks by expiry.
void ZVConversationViewController::releaseMyTicket(const TicketPtr& ticket) {
    if (!ticket) return;
    myTickets_.push_back(ticket);
    std::erase(myUsingTickets_, ticket);
    updateTicketCount();
}

// On a successful send the ticket leaves the in-flight list and is not returned, so it is spent.
void ZVConversationViewController::useMyTicket(const TicketPtr& ticket) {
    if (ticket) std::erase(myUsingTickets_, ticket);
}

// ---- Choosing the kind

void ZVConversationViewController::chooseKindForButton() {
    // Buttons on the capsule send a normal message to a followed peer and a ticket message
    // otherwise.
    messageForType_ = beFollowed() ? kTypeNormal : kTypeUseTicket;
}

void ZVConversationViewController::onClickTicketView() {
    // Tapping the collapsed ticket button with no tickets, for someone not followed, shows an
    // alert instead of spreading. Every other tap toggles the capsule.
    if (!isInputSpaceSpread_ && !beFollowed() && myTickets_.empty()) {
        alert("你还没有聊天券,请留意抢券通知");
        return;
    }
    switchInputView();
}

void ZVConversationViewController::onClickTextInputView() {
    chooseKindForButton();
    showMessageInputViewWithIconType(1, true, std::nullopt);
}

void ZVConversationViewController::onClickVoiceInputView() {
    chooseKindForButton();
    presentVoiceRecorder();
}

// As with the picture input path, the kind already chosen is kept.
void ZVConversationViewController::didRecordVoice(ZVMessageInputView&) {
    presentVoiceRecorder();
}

void ZVConversationViewController::presentVoiceRecorder() {
    auto recorder = std::make_shared<ZVPublishAudioViewController>();
    recorder->setDelegate(std::static_pointer_cast<ZVPublishAudioDelegate>(self()));
    presentViewController(std::make_shared<ZVBaseNavigationController>(recorder), true);
}

unsigned long ZVConversationViewController::onPublishAudio(ZVBaseViewController&,
                                                           const std::string& recordFilePath,
                                                           std::int64_t recordDuration) {
    // Only the voice path and duration are passed, so sendMessage builds a voice message. The
    // return value is always 0.
    sendMessage(std::nullopt, std::nullopt, recordFilePath, recordDuration);
    return 0;
}

void ZVConversationViewController::OnMessageRespond(const RespondPtr& respond) {
    // A reply whose send is still in flight is locked, and taps on it are ignored until the send
    // ends.
    if (!answersCellTaps() || !respond || isSystemMessageRespondLocked(respond)) return;
    // A reply that carries an event id is sent as an event reply; any other reply is sent as a
    // normal message linked to the answered one.
    messageForType_ = respond->eventId() ? kTypeRespondEvent : kTypeNormal;
    currentSysMsgRespond_ = respond;
    std::optional<ui::IndexPath> row;
    // The loop does not stop early, so the last matching row is used. With no match, no row is
    // passed.
    for (std::size_t i = 0; i < messageArray_.size(); ++i) {
        auto r = std::get_if<RespondPtr>(&messageArray_.items()[i]);
        if (r && *r == respond) row = ui::IndexPath::forRow(static_cast<long>(i), 0);
    }
    showMessageInputViewWithIconType(0, false, row);
}

// ---- Sending

void ZVConversationViewController::didSendTextAction(ZVMessageInputView&, ui::TextView& textView) {
    // The keyboard is dismissed first. Empty text returns without sending and without hiding the
    // input view.
    textView.resignFirstResponder();
    const std::string text = textView.text();
    if (text.empty()) return;
    sendMessage(text, std::nullopt, std::nullopt, std::nullopt);
    std::weak_ptr<ZVConversationViewController> weak = self();
    foundation::DispatchQueue::main().async([weak] {
        if (auto screen = weak.lock()) screen->hideMessageInputView(true);
    });
}

void ZVConversationViewController::sendMessage(std::optional<std::string> content,
                                               std::optional<std::string> picturePath,
                                               std::optional<std::string> voicePath,
                                               std::optional<long long> duration) {
    std::weak_ptr<ZVConversationViewController> weak = self();
    // Manager callbacks are moved to the main queue and skipped if the screen is gone. This
    // happens before they touch the lists or the table.
    auto onMain = [weak](std::function<void(ZVConversationViewController&)> work) {
        foundation::DispatchQueue::main().async([weak, work = std::move(work)] {
            if (auto screen = weak.lock()) work(*screen);
        });
    };
    MessagePtr message;
    MessagePtr answered;
    ZVMessageManager::Success success;
    ZVMessageManager::Failure failure;
    // The reply is captured now, because currentSysMsgRespond_ is cleared at the end of this call
    // while the callbacks run later.
    RespondPtr respond = currentSysMsgRespond_;
    if (messageForType_ == kTypeRespondEvent) {
        std::optional<long long> eventId;
        if (respond) {
            answered = respond->relatiedMessage();
            eventId = respond->eventId();
            // The reply stays locked until one of the callbacks unlocks it. This stops
            // OnMessageRespond from starting a second answer to the same reply.
            lockSystemMessageRespond(respond);
        }
        // A voice path selects the voice form; otherwise content and picture path are used.
        message = voicePath ? ZVRespondEventMessage::initWithVoicePath(voicePath, eventId, duration)
                            : ZVRespondEventMessage::initWithContent(content, picturePath, eventId);
        success = [onMain, respond, answered] {
            onMain([respond, answered](ZVConversationViewController& screen) {
                screen.unlockSystemMessageRespond(respond);
                if (answered) screen.removeSystemRespondCell(answered);
            });
        };
        failure = [onMain, respond](const foundation::Error& error) {
            const long long code = error.code;
            onMain([respond, code](ZVConversationViewController& screen) {
                screen.unlockSystemMessageRespond(respond);
                // Error code -10000 also shows a top message. Every failure unlocks the reply and
                // keeps its cell.
                if (code == -10000)
                    ZVTopMessage::showTopMessage(std::string("此消息已被删除，无法回复"), 1);
            });
        };
    } else if (messageForType_ == kTypeUseTicket) {
        // The ticket may be null (followed, or none left). The message is still built with an
        // empty ticket id, and the callbacks then do nothing with tickets.
        TicketPtr ticket = lockMyTicket();
        const std::optional<long long> ticketId =
            ticket ? ticket->ticketId : std::optional<long long>{};
        message = voicePath
                      ? ZVUseTicketMessage::initWithTicketVoicePath(ticketId, voicePath, duration)
                      : ZVUseTicketMessage::initWithTicket(ticketId, content, picturePath);
        const std::optional<long long> peer = peerUid();
        success = [onMain, ticket, peer] {
            onMain([ticket, peer](ZVConversationViewController& screen) {
                if (!ticket) return;
                // The ticket manager is told which ticket was used, then the ticket leaves the
                // in-flight list.
                ZVTicketManager::sharedInstance().userTicketForUid(peer, ticket);
                screen.useMyTicket(ticket);
            });
        };
        failure = [onMain, ticket](const foundation::Error&) {
            onMain(
                [ticket](ZVConversationViewController& screen) { screen.releaseMyTicket(ticket); });
        };
    } else {
        // Token and relatiedId come from the answered message. The reply is locked even when it
        // has no related message.
        std::optional<std::string> token;
        std::optional<long long> relatiedId;
        if (respond) {
            answered = respond->relatiedMessage();
            if (answered) {
                token = answered->token;
                relatiedId = answered->relatiedId;
            }
            lockSystemMessageRespond(respond);
        }
        message = voicePath
                      ? ZVNormalMessage::initWithVoicePath(voicePath, token, relatiedId, duration)
                      : ZVNormalMessage::initWithContent(content, picturePath, token, relatiedId);
        success = [onMain, respond, answered] {
            onMain([respond, answered](ZVConversationViewController& screen) {
                screen.unlockSystemMessageRespond(respond);
                // Success removes the reply's cell, matched by the related message's id.
                if (answered) screen.removeSystemRespondCell(answered);
            });
        };
        failure = [onMain, respond](const foundation::Error&) {
            onMain([respond](ZVConversationViewController& screen) {
                screen.unlockSystemMessageRespond(respond);
            });
        };
    }
    // answered is null unless this send answers a reply.
    ZVMessageManager::sharedInstance().sendMessage(message, containerConversation_, answered,
                                                   std::move(success), std::move(failure));
    // Each reply is used for one send. messageForType_ is not reset, so the kind carries over to
    // the next send.
    currentSysMsgRespond_.reset();
}

// ---- Grabbing tickets

void ZVConversationViewController::OnMessageObtainTicket(
    const std::shared_ptr<ZVTicketMessage>& message) {
    if (!answersCellTaps() || !message) return;
    // The progress HUD is hidden in both callbacks, but only while the screen still exists.
    ui::ProgressHUD::showHUDAddedTo(view(), true);
    std::weak_ptr<ZVConversationViewController> weak = self();
    ZVTicketManager::sharedInstance().getTicketForForUid(
        peerUid(), message->getActivityId(),
        [weak, message](TicketPtr ticket) {
            auto screen = weak.lock();
            if (!screen) return;
            auto view = screen->view();
            ui::ProgressHUD::hideHUDForView(view, true);
            // A successful call with no ticket only hides the HUD and leaves the message unmarked.
            if (!ticket) return;
            // The ticket is added to the list before the animation. The count label only changes
            // in the completion, as the flying image reaches the capsule.
            screen->myTickets_.push_back(ticket);
            auto flying = std::make_shared<ui::ImageView>(gfx::Image::named("ticket_word_vie"));
            const gfx::Size size = flying->frame().size;
            const gfx::Rect b = view->bounds();
            // The image starts centred 60 points above the middle and ends as a 44×44 at x 0, 22
            // points above the bottom edge.
            flying->setFrame({b.midX() - size.width / 2, b.midY() - 60 - size.height / 2,
                              size.width, size.height});
            view->addSubview(flying);
            std::weak_ptr<ui::ImageView> weakFlying = flying;
            ui::View::animate(
                0.3, 0.5, ui::AnimationOptions::CurveEaseOut,
                [flying, b] {
                    flying->setFrame({0, b.height() - 22, 44, 44});
                },
                [weak, weakFlying](bool) {
                    if (auto f = weakFlying.lock()) f->removeFromSuperview();
                    if (auto s = weak.lock()) s->updateTicketCount();
                });
            message->setHasObtained();
        },
        [weak, message](const foundation::Error& error) {
            auto screen = weak.lock();
            if (!screen) return;
            ui::ProgressHUD::hideHUDForView(screen->view(), true);
            const long long code = error.code;
            // Codes -2003, -2001 and -2002 mark the ticket message as obtained. Any other code
            // shows the number and leaves the message unmarked.
            if (code == -2003) {
                screen->showWarnMessage("别贪心，你已经抢过了");
                message->setHasObtained();
            } else if (code == -2001 || code == -2002) {
                screen->showWarnMessage("你没抢到！下次请早");
                message->setHasObtained();
            } else {
                screen->showWarnMessage("出错了!(" + std::to_string(code) + ")");
            }
        });
}

void ZVConversationViewController::showWarnMessage(const std::string& text) {
    // A text-only HUD that hides itself after one second.
    auto hud = ui::ProgressHUD::showHUDAddedTo(view(), true);
    hud->setMode(ui::ProgressHUD::Mode::Text);
    hud->setLabelText(text);
    hud->hide(true, 1.0);
}

// ---- Reply records

void ZVConversationViewController::lockSystemMessageRespond(const RespondPtr& respond) {
    // Adding the same reply twice is prevented. Unlocking removes every equal entry, and a null
    // reply never counts as locked.
    if (respond && !isSystemMessageRespondLocked(respond))
        lockForSysMsgRespondList_.push_back(respond);
}

void ZVConversationViewController::unlockSystemMessageRespond(const RespondPtr& respond) {
    std::erase(lockForSysMsgRespondList_, respond);
}

bool ZVConversationViewController::isSystemMessageRespondLocked(const RespondPtr& respond) const {
    return respond && std::find(lockForSysMsgRespondList_.begin(), lockForSysMsgRespondList_.end(),
                                respond) != lockForSysMsgRespondList_.end();
}

// Removes the first reply row whose related message has the same messageId. The data and the table
// row are removed together, so row indexes stay in step.
void ZVConversationViewController::removeSystemRespondCell(const MessagePtr& message) {
    if (!message) return;
    for (std::size_t i = 0; i < messageArray_.size(); ++i) {
        auto r = std::get_if<RespondPtr>(&messageArray_.items()[i]);
        if (!r || !*r || !(*r)->relatiedMessage()) continue;
        if ((*r)->relatiedMessage()->messageId != message->messageId) continue;
        messageArray_.items().erase(messageArray_.items().begin() + static_cast<long>(i));
        tableView_->deleteRowsAtIndexPaths({ui::IndexPath::forRow(static_cast<long>(i), 0)},
                                           ui::TableViewRowAnimation::Fade);
        return;
    }
}

// ---- Ticket tip

void ZVConversationViewController::showViewTipGiudeForGetTicket() {
    auto& config = ZVConfig::sharedConfig();
    // The flag is saved before the tip is built, so the tip appears at most once while the stored
    // flag stays set.
    if (config.hasShowTicketTipForTextMessage()) return;
    config.setHasShowTicketTipForTextMessage(true);
    if (!viewTipGiudeForGetTicket_) {
        const double h = view()->bounds().height();
        // A 250×75 bubble placed 13 points above the bottom edge, at y = h - 88. The flexible top
        // margin keeps that distance when the screen resizes.
        viewTipGiudeForGetTicket_ = std::make_shared<ui::View>(gfx::Rect{65, h - 75 - 13, 250, 75});
        viewTipGiudeForGetTicket_->setBackgroundColor(gfx::Color::clear());
        viewTipGiudeForGetTicket_->setAutoresizingMask(ui::Autoresizing::FlexibleTopMargin);
        std::weak_ptr<ZVConversationViewController> weak = self();
        // A tap anywhere on the tip hides it, including the underlined label.
        viewTipGiudeForGetTicket_->addGestureRecognizer(
            std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer&) {
                if (auto screen = weak.lock()) screen->hideViewTipGiudeForGetTicket();
            }));
        const gfx::Rect tip = viewTipGiudeForGetTicket_->bounds();
        auto bg = gfx::Image::named("chat_ticket_guide_bg");
        if (bg) {
            const gfx::Size s = bg->size();
            // The caps are 2/5 of the height at top and bottom, half the width on the left and 2/5
            // on the right. For a 50×40 image that gives 16, 25, 16, 20, which leaves a 5×8 middle
            // band to stretch.
            bg = bg->resizable({s.height * 2 / 5, s.width / 2, s.height * 2 / 5, s.width * 2 / 5},
                               gfx::ImageResizingMode::Stretch);
        }
        imageViewTipGiudeForGetTicketBg_ = std::make_shared<ui::ImageView>(tip);
        imageViewTipGiudeForGetTicketBg_->setImage(bg);
        viewTipGiudeForGetTicket_->addSubview(imageViewTipGiudeForGetTicketBg_);
        labelViewTipGiudeForGetTicket_ = std::make_shared<ui::Label>(
            // A little taller than the bubble's text area, so both lines show.
            gfx::Rect{32, 12, tip.width() - 43, tip.height() - 28});
        labelViewTipGiudeForGetTicket_->setTextColor(colorWithHexColorString("191919", 1));
        labelViewTipGiudeForGetTicket_->setFont(gfx::Font::systemFont(14));
        labelViewTipGiudeForGetTicket_->setNumberOfLines(0);
        labelViewTipGiudeForGetTicket_->setText(
            "你关注的人对你发送一次文字消息，你就可以获得一张聊天券。");
        viewTipGiudeForGetTicket_->addSubview(labelViewTipGiudeForGetTicket_);
        auto ok = std::make_shared<ui::Label>();
        gfx::TextAttributes look;
        look.font = gfx::Font::systemFont(12);
        look.foregroundColor = colorWithHexColorString("191919", 1);
        look.underlineStyle = gfx::UnderlineStyle::Single;
        ok->setAttributedText(gfx::AttributedString("我知道了", look));
        ok->sizeToFit();
        const gfx::Size s = ok->frame().size;
        // The underlined label sits 4 points in from the tip's bottom-right corner.
        ok->setFrame({tip.width() - 4 - s.width, tip.height() - 4 - s.height, s.width, s.height});
        viewTipGiudeForGetTicket_->addSubview(ok);
        view()->addSubview(viewTipGiudeForGetTicket_);
    }
    viewTipGiudeForGetTicket_->setHidden(false);
}

void ZVConversationViewController::hideViewTipGiudeForGetTicket() {
    if (viewTipGiudeForGetTicket_) viewTipGiudeForGetTicket_->setHidden(true);
}
