#pragma once

#include <memory>
#include <string>

#include "platform/foundation/Text.h"
#include "platform/ui/TextView.h"
#include "platform/ui/View.h"

namespace ui {

class GrowingTextView;

// Answers and news of a growing text view; defaults allow everything.
class GrowingTextViewDelegate {
  public:
    virtual ~GrowingTextViewDelegate() = default;
    virtual bool growingTextViewShouldChangeTextInRange(GrowingTextView& view,
                                                        foundation::TextRange range,
                                                        const std::string& replacement) {
        return true;
    }
    virtual void growingTextViewDidChange(GrowingTextView& view) {}
    // Told the new height before the frame changes, so an owner can make room.
    virtual void growingTextViewWillChangeHeight(GrowingTextView& view, double height) {}
    virtual void growingTextViewDidChangeHeight(GrowingTextView& view, double height) {}
    virtual void growingTextViewDidBeginEditing(GrowingTextView& view) {}
    virtual void growingTextViewDidEndEditing(GrowingTextView& view) {}
};

// A multi-line text view whose height follows its text between a minimum and
// a maximum number of lines; past the maximum it keeps its height and the
// text scrolls. The height is refreshed after every change, whether typed or
// set in code.
class GrowingTextView : public View {
  public:
    explicit GrowingTextView(const gfx::Rect& frame);
    ~GrowingTextView() override;

    const std::shared_ptr<TextView>& internalTextView() const { return textView_; }
    std::shared_ptr<GrowingTextViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<GrowingTextViewDelegate> delegate) {
        delegate_ = std::move(delegate);
    }

    int minNumberOfLines() const { return minLines_; }
    void setMinNumberOfLines(int lines);
    int maxNumberOfLines() const { return maxLines_; }
    void setMaxNumberOfLines(int lines);
    // The heights of the two line counts in the current font.
    double minHeight() const { return heightForLines(minLines_); }
    double maxHeight() const { return heightForLines(maxLines_); }

    const std::string& text() const { return textView_->text(); }
    void setText(std::string text);
    void setFont(gfx::Font font);
    void setTextColor(gfx::Color color);
    void setReturnKeyType(ReturnKeyType type) { textView_->traits().returnKeyType = type; }

    bool becomeFirstResponder() override { return textView_->becomeFirstResponder(); }
    bool resignFirstResponder() override { return textView_->resignFirstResponder(); }
    bool isFirstResponder() const { return textView_->isEditing(); }

    // Sizes the view to its text (the delegate hears of a new height first).
    void refreshHeight();
    void layoutSubviews() override;

  private:
    class Relay;
    double heightForLines(int lines) const;

    std::shared_ptr<TextView> textView_;
    std::shared_ptr<Relay> relay_;
    std::weak_ptr<GrowingTextViewDelegate> delegate_;
    int minLines_ = 1;
    int maxLines_ = 3;
};

}  // namespace ui
