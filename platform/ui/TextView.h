#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/Text.h"
#include "platform/graphics/AttributedString.h"
#include "platform/graphics/TextLayout.h"
#include "platform/ui/TextAttributes.h"
#include "platform/ui/TextInput.h"
#include "platform/ui/TextInputTraits.h"
#include "platform/ui/View.h"

namespace ui {

class TextView;

// Posted through the default centre after every edit the user makes, with the
// text view as object (not when the text is set in code).
inline constexpr const char* kTextViewTextDidChangeNotification = "ui.textViewTextDidChange";

// Optional answers and news of a text view; defaults allow everything.
class TextViewDelegate {
  public:
    virtual ~TextViewDelegate() = default;
    virtual bool textViewShouldBeginEditing(TextView& textView) { return true; }
    virtual bool textViewShouldEndEditing(TextView& textView) { return true; }
    virtual void textViewDidBeginEditing(TextView& textView) {}
    virtual void textViewDidEndEditing(TextView& textView) {}
    // range: the UTF-16 units about to be replaced; return arrives as "\n".
    virtual bool textViewShouldChangeTextInRange(TextView& textView, foundation::TextRange range,
                                                 const std::string& replacement) {
        return true;
    }
    virtual void textViewDidChange(TextView& textView) {}
    virtual void textViewDidChangeSelection(TextView& textView) {}
};

// Multi-line text that scrolls within its bounds (the bounds' origin is the
// content offset). Editable text takes typing while first responder, going
// through the delegate; each edit scrolls the caret into view. Setting the
// text in code asks nobody.
class TextView : public View, public TextInput, public TextAttributes {
  public:
    TextView();
    explicit TextView(const gfx::Rect& frame);

    bool isEditable() const { return editable_; }
    // Not editable: a view that edits stops.
    void setEditable(bool on);
    bool isSelectable() const { return selectable_; }
    void setSelectable(bool on) { selectable_ = on; }
    // Room around the text (8 points above and below by default).
    gfx::EdgeInsets textContainerInset() const { return inset_; }
    void setTextContainerInset(gfx::EdgeInsets inset);
    // Room at both ends of each line, inside the inset.
    double lineFragmentPadding() const { return padding_; }
    void setLineFragmentPadding(double padding);

    // ---- Scrolling
    gfx::Size contentSize() const;
    gfx::Point contentOffset() const { return bounds().origin; }
    void setContentOffset(gfx::Point offset, bool animated = false);
    bool isScrollEnabled() const { return scrollEnabled_; }
    void setScrollEnabled(bool on) { scrollEnabled_ = on; }
    // Scrolls the least that shows the range's last line.
    void scrollRangeToVisible(foundation::TextRange range);
    // Called with the new content size when the laid-out content height
    // changes: after an edit, a new text, font or inset, or a new width (at
    // the next layout). Setting it records the current height as seen.
    using ContentSizeObserver = std::function<void(gfx::Size)>;
    void setContentSizeObserver(ContentSizeObserver observer);

    TextInputTraits& traits() { return traits_; }
    const TextInputTraits& traits() const { return traits_; }
    std::shared_ptr<TextViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<TextViewDelegate> delegate) { delegate_ = std::move(delegate); }

    foundation::TextRange selectedRange() const { return selection_; }
    void setSelectedRange(foundation::TextRange range);

    // TextInput.
    void insertText(const std::string& text) override;
    void deleteBackward() override;
    bool hasText() const override { return !text_.empty(); }

    bool canBecomeFirstResponder() const override { return editable_; }
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;
    void didResignFirstResponder() override;
    bool isEditing() const { return editing_; }

    // The text laid out for the current width (in content coordinates after
    // the inset and padding).
    gfx::TextLayout textLayout() const;
    // The width given, and the height all the text needs.
    gfx::Size sizeThatFits(gfx::Size size) const override;
    void drawRect(gfx::Context& context, const gfx::Rect& rect) override;

    void touchesBegan(const TouchSet& touches, const Event* event) override;
    void touchesMoved(const TouchSet& touches, const Event* event) override;
    void touchesEnded(const TouchSet& touches, const Event* event) override;
    void touchesCancelled(const TouchSet& touches, const Event* event) override;
    std::string accessibilityText() const override { return text_; }
    void layoutSubviews() override;

  protected:
    void textAttributesChanged(TextChange change) override;

  private:
    gfx::AttributedString displayText(const std::string& text) const;
    gfx::TextLayout layoutFor(const std::string& text, double width) const;
    double maxOffsetY() const;
    void replace(foundation::TextRange range, const std::string& replacement);
    void noteContentSize();

    bool editable_ = true;
    bool selectable_ = true;
    gfx::EdgeInsets inset_{8, 0, 8, 0};
    double padding_ = 5;
    bool scrollEnabled_ = true;
    TextInputTraits traits_;
    std::weak_ptr<TextViewDelegate> delegate_;
    foundation::TextRange selection_;
    bool editing_ = false;
    // A drag in progress: where it was last, and whether it moved enough to
    // be a scroll rather than a tap.
    std::optional<gfx::Point> dragFrom_;
    bool dragged_ = false;
    ContentSizeObserver contentSizeObserver_;
    double observedContentHeight_ = 0;
};

}  // namespace ui
