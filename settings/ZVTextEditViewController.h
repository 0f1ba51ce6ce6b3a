#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/GrowingTextView.h"
#include "platform/ui/ViewController.h"

class ZVTextEditViewController;

// Hears the final text of a text edit screen ("保存" only, never the back control).
class ZVTextEditViewDelegate {
  public:
    virtual ~ZVTextEditViewDelegate() = default;
    virtual void EditViewFinish(ZVTextEditViewController& editor, const std::string& text) = 0;
};

// One growing text field with a limit in UTF-16 units and a "保存" button.
// Emoji are refused as they are typed; "保存" strips what the emoji filter
// removes. Incoming calls are held while the screen is visible.
class ZVTextEditViewController : public ui::ViewController, public ui::GrowingTextViewDelegate {
  public:
    static constexpr long kDefaultLimit = 100;
    static constexpr int kMinLines = 3, kMaxLines = 10;

    ZVTextEditViewController();
    ~ZVTextEditViewController() override;

    std::shared_ptr<ZVTextEditViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<ZVTextEditViewDelegate> d) { delegate_ = std::move(d); }
    long limitCount() const { return limitCount_; }
    void setLimitCount(long limit) { limitCount_ = limit; }
    const std::optional<std::string>& titleText() const { return titleText_; }
    void setTitleText(std::optional<std::string> text) { titleText_ = std::move(text); }
    const std::optional<std::string>& oldCaptionText() const { return oldCaptionText_; }
    void setOldCaptionText(std::optional<std::string> text) { oldCaptionText_ = std::move(text); }
    int tag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }
    const std::shared_ptr<ui::View>& containView() const { return containView_; }
    const std::shared_ptr<ui::GrowingTextView>& textView() const { return textView_; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    void showCommentTextField();
    void hideKeyBoard();
    void performBtnCancel();
    void performBtnDone();

    bool growingTextViewShouldChangeTextInRange(ui::GrowingTextView& view,
                                                foundation::TextRange range,
                                                const std::string& replacement) override;
    void growingTextViewDidChange(ui::GrowingTextView& view) override;
    void growingTextViewWillChangeHeight(ui::GrowingTextView& view, double height) override;

  private:
    void close();

    std::weak_ptr<ZVTextEditViewDelegate> delegate_;
    long limitCount_ = kDefaultLimit;
    std::optional<std::string> titleText_;
    std::optional<std::string> oldCaptionText_;
    int tag_ = 0;
    std::shared_ptr<ui::View> containView_;
    std::shared_ptr<ui::GrowingTextView> textView_;
    bool holdsCallForbid_ = false;
};
