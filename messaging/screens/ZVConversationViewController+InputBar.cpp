// The chat input bar over the keyboard, and the list's inset that follows it.
#include <algorithm>
#include <cmath>

#include "messaging/screens/ZVConversationViewController.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/ui/Application.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"

namespace {
// Room for the capsule while the bar is hidden.
constexpr double kCapsuleInset = 56;
}  // namespace

// Moves the chat input bar with the keyboard and keeps the message table's bottom inset equal to
// the space the bar covers. initMessageInputView builds the bar once, parked just below the
// screen, and subscribes to the keyboard's will-show and will-hide notifications through weak
// references, so a closed screen ignores them. showMessageInputViewWithIconType records where to
// scroll and focuses the text view; keyboardShow then lifts the bar and reads those scroll flags.
// Typing reaches layoutAndAnimateMessageInputTextView through the text view's content-size
// observer, which grows or shrinks the bar by the change in text height up to
// ZVMessageInputView::maxHeight. hideMessageInputView drops focus, resets the scroll flags and
// input type, and restores kCapsuleInset.
void ZVConversationViewController::initMessageInputView() {
    if (messageInputView_) return;
    auto& center = foundation::NotificationCenter::defaultCenter();
    std::weak_ptr<ZVConversationViewController> weak = self();
    keyboardShowToken_ = center.addObserver(ui::kKeyboardWillShowNotification, {},
                                            [weak](const foundation::Notification& n) {
                                                if (auto screen = weak.lock())
                                                    screen->keyboardShow(n);
                                            });
    keyboardHideToken_ = center.addObserver(ui::kKeyboardWillHideNotification, {},
                                            [weak](const foundation::Notification& n) {
                                                if (auto screen = weak.lock())
                                                    screen->keyboardHide(n);
                                            });
    const gfx::Size screen = ui::Screen::main().size();
    // The bar starts with its top at the screen's bottom edge and 44 high, so it is off screen
    // until a keyboard frame moves it.
    messageInputView_ =
        ZVMessageInputView::create({0, screen.height, screen.width, 44}, false, false);
    messageInputView_->setDelegate(std::static_pointer_cast<ZVMessageInputViewDelegate>(self()));
    messageInputView_->textView()->setContentSizeObserver([weak](gfx::Size) {
        auto screen = weak.lock();
        if (screen && screen->messageInputView_)
            screen->layoutAndAnimateMessageInputTextView(*screen->messageInputView_->textView());
    });
    messageInputView_->textView()->traits().returnKeyType = ui::ReturnKeyType::Send;
    view()->addSubview(messageInputView_);
}

void ZVConversationViewController::showMessageInputViewWithIconType(
    unsigned iconType, bool scrollToBottom, std::optional<ui::IndexPath> scrollToIndexPath) {
    // Stored before the bar exists or focuses, because keyboardShow and the text-height handler
    // read these flags when the keyboard animates in.
    scrollToBottomForShowKeybroadView_ = scrollToBottom;
    scrollToIndexPathForShowKeybroadView_ = scrollToIndexPath;
    initMessageInputView();
    // Icon type 0 replaces the caller's type whenever beFollowed() holds.
    messageInputView_->setIconType(beFollowed() ? 0 : iconType);
    messageInputView_->setHidden(false, false);
    messageInputView_->textView()->becomeFirstResponder();
}

void ZVConversationViewController::keyboardShow(const foundation::Notification& note) {
    if (!messageInputView_) return;
    // With beFollowed() and no scroll target given, showing the keyboard always scrolls to the
    // bottom.
    if (beFollowed() && !scrollToBottomForShowKeybroadView_ &&
        !scrollToIndexPathForShowKeybroadView_)
        scrollToBottomForShowKeybroadView_ = true;
    const gfx::Rect* end = note.userInfo.get<gfx::Rect>(ui::kKeyboardFrameEndUserInfoKey);
    // A notification without an end frame leaves the bar where it is.
    if (!end) return;
    const double duration = note.userInfo.doubleValue(ui::kKeyboardAnimationDurationUserInfoKey);
    // The keyboard's end frame is converted into this view's coordinates so its top can be
    // compared with the bar's frame.
    const gfx::Rect keyboard = view()->convertRectFromView(*end, nullptr);
    std::weak_ptr<ZVConversationViewController> weak = self();
    ui::View::animate(
        duration,
        [this, keyboard] {
            gfx::Rect bar = messageInputView_->frame();
            // Without an on-screen keyboard over the capsule (the window's
            // has no height), the bar takes the capsule's place instead.
            double bottom = keyboard.y();
            if (inputSpaceView_) bottom = std::min(bottom, inputSpaceView_->frame().maxY());
            bar.origin.y = bottom - bar.height();
            messageInputView_->setFrame(bar);
            // The inset is the distance from the bar's top to the view's bottom; for example, a
            // view 800 high with the keyboard top at 500 and a 44-high bar puts the bar at 456 and
            // the inset at 344.
            setTableViewInsetsWithBottomValue(view()->bounds().height() - bar.y());
            if (scrollToBottomForShowKeybroadView_) scrollToBottomAnimated(false);
        },
        [weak](bool) {
            auto screen = weak.lock();
            if (!screen) return;
            // The scroll to a chosen row runs only after the bar finishes moving, and
            // keyBroadViewShowed_ is set only then.
            if (auto row = screen->scrollToIndexPathForShowKeybroadView_)
                screen->tableView_->scrollToRowAtIndexPath(
                    *row, ui::TableViewScrollPosition::Bottom, true);
            screen->keyBroadViewShowed_ = true;
        });
}

void ZVConversationViewController::keyboardHide(const foundation::Notification& note) {
    if (!messageInputView_) return;
    const gfx::Rect* end = note.userInfo.get<gfx::Rect>(ui::kKeyboardFrameEndUserInfoKey);
    if (!end) return;
    const double duration = note.userInfo.doubleValue(ui::kKeyboardAnimationDurationUserInfoKey);
    const gfx::Rect keyboard = view()->convertRectFromView(*end, nullptr);
    ui::View::animate(duration, [this, keyboard] {
        gfx::Rect bar = messageInputView_->frame();
        // Only the text row's height stays above the keyboard's final top, so the rest of the bar
        // sits below it.
        bar.origin.y = keyboard.y() - messageInputView_->getTextViewSpaceHeight();
        double inset = kCapsuleInset;
        // In input type 2 the bar stays high enough to show its full input space, and the inset
        // never drops below that height.
        if (messageInputView_->currentInputType() == 2) {
            const double full = messageInputView_->getInputViewSpaceHeight();
            bar.origin.y = std::min(bar.origin.y, view()->bounds().height() - full);
            inset = std::max(view()->bounds().height() - bar.y(), full);
        }
        messageInputView_->setFrame(bar);
        setTableViewInsetsWithBottomValue(inset);
    });
}

void ZVConversationViewController::messageInputViewDidBeginExternal(ZVMessageInputView&) {
    // Raises the bar by its full input-space height without any keyboard notification and scrolls
    // the list to the bottom.
    ui::View::animate(0.3, [this] {
        gfx::Rect bar = messageInputView_->frame();
        const double full = messageInputView_->getInputViewSpaceHeight();
        bar.origin.y = view()->bounds().height() - full;
        messageInputView_->setFrame(bar);
        setTableViewInsetsWithBottomValue(full);
        scrollToBottomAnimated(false);
    });
}

void ZVConversationViewController::hideMessageInputView(bool clear) {
    if (!messageInputView_) return;
    auto textView = messageInputView_->textView();
    if (textView->isFirstResponder()) textView->resignFirstResponder();
    // The input type is read before setHidden, and only type 2 has its frame animated back down.
    const unsigned mode = messageInputView_->currentInputType();
    messageInputView_->setHidden(true, clear);
    if (mode == 2) {
        ui::View::animate(0.3, [this] {
            gfx::Rect bar = messageInputView_->frame();
            bar.origin.y = view()->bounds().height() -
                           (beFollowed() ? messageInputView_->getTextViewSpaceHeight() : 0);
            messageInputView_->setFrame(bar);
            setTableViewInsetsWithBottomValue(kCapsuleInset);
        });
    } else {
        setTableViewInsetsWithBottomValue(kCapsuleInset);
    }
    keyBroadViewShowed_ = false;
    scrollToBottomForShowKeybroadView_ = false;
    scrollToIndexPathForShowKeybroadView_.reset();
    messageInputView_->setCurrentInputType(0);
}

void ZVConversationViewController::messageInputViewHideForClick() {
    hideMessageInputView(false);
}

void ZVConversationViewController::messageInputViewDidBeginEditing(ZVMessageInputView&) {
    // The height is seeded only once, so the first growth is measured from the text view's height
    // when editing first began.
    if (previousTextViewContentHeight_ == 0)
        previousTextViewContentHeight_ = getTextViewContentH(*messageInputView_->textView());
}

double ZVConversationViewController::getTextViewContentH(ui::TextView& textView) const {
    // An empty text still takes one line, as on the platform.
    const gfx::EdgeInsets inset = textView.textContainerInset();
    const double oneLine = textView.font().lineHeight() + inset.top + inset.bottom;
    // Example: a line height of 17.9 with insets of 8 and 8 gives 33.9, so a shorter fitted height
    // is raised to 33.9 and rounded up to 34.
    return std::ceil(std::max(textView.sizeThatFits(textView.frame().size).height, oneLine));
}

void ZVConversationViewController::layoutAndAnimateMessageInputTextView(ui::TextView& textView) {
    const double max = ZVMessageInputView::maxHeight();
    const double now = getTextViewContentH(textView);
    const double old = previousTextViewContentHeight_;
    const bool shrinking = now < old;
    // Growth is skipped once the stored height has reached the maximum or while the text is empty;
    // shrinking is always handled.
    if (!(shrinking || (old != max && !textView.text().empty()))) return;
    // The change is capped at the maximum: with max 100, old 34 and now 120 the change is 66;
    // shrinking from 100 to 34 gives minus 66.
    const double change = std::min(now - old, max - old);
    if (change != 0) {
        ui::View::animate(0.25, [this, change, shrinking] {
            gfx::EdgeInsets insets = tableView_->contentInset();
            setTableViewInsetsWithBottomValue(insets.bottom + change);
            if (scrollToIndexPathForShowKeybroadView_)
                tableView_->scrollToRowAtIndexPath(*scrollToIndexPathForShowKeybroadView_,
                                                   ui::TableViewScrollPosition::Bottom, true);
            else if (scrollToBottomForShowKeybroadView_)
                scrollToBottomAnimated(false);
            // The text view shrinks before the bar's frame changes and grows only after it.
            if (shrinking) messageInputView_->adjustTextViewHeightBy(change);
            gfx::Rect bar = messageInputView_->frame();
            bar.origin.y -= change;
            bar.size.height += change;
            messageInputView_->setFrame(bar);
            if (!shrinking) messageInputView_->adjustTextViewHeightBy(change);
        });
    }
    // The stored height never exceeds the maximum, so later growth past it yields a zero change.
    previousTextViewContentHeight_ = std::min(now, max);
    if (previousTextViewContentHeight_ == max) {
        std::weak_ptr<ZVConversationViewController> weak = self();
        // At the maximum, after a short delay, the text view scrolls its content so the last line
        // shows; the offset is the content height minus the visible height, never below 0.
        foundation::dispatchAfter(0.01, foundation::DispatchQueue::main(), [weak, now] {
            auto screen = weak.lock();
            if (!screen || !screen->messageInputView_) return;
            auto tv = screen->messageInputView_->textView();
            tv->setContentOffset({0, std::max(0.0, now - tv->bounds().height())}, true);
        });
    }
}
