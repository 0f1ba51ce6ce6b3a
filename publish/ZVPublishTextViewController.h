/*
 * Declares the text compose screen and the delegate that receives the finished text; the screen
 * holds its delegate weakly and exposes its views read-only.
 */
#pragma once

#include <memory>
#include <string>

#include "app/ZVBaseViewController.h"
#include "platform/ui/TextView.h"

namespace ui {
class Label;
}

class ZVPublishTextViewController;

class ZVPublishTextViewControllerDelegate {
  public:
    virtual ~ZVPublishTextViewControllerDelegate() = default;
    // The text as typed: 1 to 140 UTF-16 units, not trimmed.
    virtual void onPublishText(ZVPublishTextViewController& screen, const std::string& text) = 0;
};

// Composes a text post of at most 140 UTF-16 units and hands it to the
// delegate; it talks to no server. Main thread only.
class ZVPublishTextViewController : public ZVBaseViewController, public ui::TextViewDelegate {
  public:
    // Passed to composeTextCutToLimit and shown as the counter's denominator.
    static constexpr std::size_t kMaxLength = 140;
    static constexpr const char* kPlaceholder = "主人要说点什么吗...";
    // Shown when editing ends with empty text; it lacks the trailing dots of kPlaceholder.
    static constexpr const char* kPlaceholderAfterEditing = "主人要说点什么吗";

    // Null once the delegate has been released; onPublish then hands the text to no one.
    std::shared_ptr<ZVPublishTextViewControllerDelegate> delegate() const {
        return delegate_.lock();
    }
    void setDelegate(std::weak_ptr<ZVPublishTextViewControllerDelegate> d) {
        delegate_ = std::move(d);
    }

    void viewDidLoad() override;

    // Bar items and the background tap.
    void onCancel();
    void onPublish();
    void textViewHideForClick();
    void exit();

    void textViewDidBeginEditing(ui::TextView& textView) override;
    void textViewDidEndEditing(ui::TextView& textView) override;
    void textViewDidChange(ui::TextView& textView) override;
    bool textViewShouldChangeTextInRange(ui::TextView& textView, foundation::TextRange range,
                                         const std::string& replacement) override;

    const std::shared_ptr<ui::TextView>& textView() const { return textView_; }
    const std::shared_ptr<ui::Label>& labelPlaceholder() const { return labelPlaceholder_; }
    const std::shared_ptr<ui::Label>& labelCharCount() const { return labelCharCount_; }

  private:
    // Must run from viewDidLoad before any text view callback, since every callback dereferences
    // the labels it creates.
    void initViews();
    void placeCounter();

    // Weak, so the screen never keeps its delegate alive.
    std::weak_ptr<ZVPublishTextViewControllerDelegate> delegate_;
    std::shared_ptr<ui::TextView> textView_;
    std::shared_ptr<ui::Label> labelPlaceholder_;
    std::shared_ptr<ui::Label> labelCharCount_;
};
