/*
 * Wraps a non-scrolling inner text view and sizes itself to its text, between the heights of its
 * minimum and maximum line counts. A Relay acts as the inner view's delegate. It passes edit
 * questions and editing news on to the growing view's delegate, and calls refreshHeight after each
 * typed change. The setters for text, font and line limits call refreshHeight directly. The limit
 * heights come from measuring a throwaway text view given the same font, inset and padding.
 */
#include "platform/ui/GrowingTextView.h"

#include <algorithm>
#include <cmath>

namespace ui {

// The inner text view's delegate: it lives as long as the growing view and
// reaches it through a plain pointer that the growing view's end clears.
class GrowingTextView::Relay : public TextViewDelegate {
  public:
    explicit Relay(GrowingTextView* owner) : owner_(owner) {}
    void detach() { owner_ = nullptr; }

    bool textViewShouldChangeTextInRange(TextView&, foundation::TextRange range,
                                         const std::string& replacement) override {
        // Once detached, or when there is no delegate, every edit is allowed.
        if (!owner_) return true;
        auto d = owner_->delegate();
        return !d || d->growingTextViewShouldChangeTextInRange(*owner_, range, replacement);
    }
    void textViewDidChange(TextView&) override {
        if (!owner_) return;
        owner_->refreshHeight();
        if (auto d = owner_->delegate()) d->growingTextViewDidChange(*owner_);
    }
    void textViewDidBeginEditing(TextView&) override {
        if (owner_)
            if (auto d = owner_->delegate()) d->growingTextViewDidBeginEditing(*owner_);
    }
    void textViewDidEndEditing(TextView&) override {
        if (owner_)
            if (auto d = owner_->delegate()) d->growingTextViewDidEndEditing(*owner_);
    }

  private:
    GrowingTextView* owner_;
};

GrowingTextView::GrowingTextView(const gfx::Rect& frame)
    : View(frame), relay_(std::make_shared<Relay>(this)) {
    textView_ = std::make_shared<TextView>(gfx::Rect{0, 0, frame.width(), frame.height()});
    textView_->setBackgroundColor(gfx::Color::clear());
    textView_->setScrollEnabled(false);
    textView_->setDelegate(relay_);
    addSubview(textView_);
}

GrowingTextView::~GrowingTextView() {
    // Clearing the back pointer turns any later relay callback into a no-op instead of a call into
    // this view.
    relay_->detach();
}

void GrowingTextView::setMinNumberOfLines(int lines) {
    // At least one line is kept; raising the minimum above the maximum pulls the maximum up with
    // it.
    minLines_ = std::max(1, lines);
    maxLines_ = std::max(maxLines_, minLines_);
    refreshHeight();
}

void GrowingTextView::setMaxNumberOfLines(int lines) {
    // A maximum below the minimum is raised to the minimum.
    maxLines_ = std::max(minLines_, lines);
    refreshHeight();
}

void GrowingTextView::setText(std::string text) {
    textView_->setText(std::move(text));
    refreshHeight();
}

void GrowingTextView::setFont(gfx::Font font) {
    textView_->setFont(std::move(font));
    refreshHeight();
}

void GrowingTextView::setTextColor(gfx::Color color) {
    textView_->setTextColor(color);
}

double GrowingTextView::heightForLines(int lines) const {
    // Measured on a copy of the text view's look, so wrapping and insets count.
    TextView probe(gfx::Rect{0, 0, bounds().width(), 0});
    probe.setFont(textView_->font());
    probe.setTextContainerInset(textView_->textContainerInset());
    probe.setLineFragmentPadding(textView_->lineFragmentPadding());
    std::string sample = "|";
    // One "|" per line, joined by newlines: 3 lines give "|\n|\n|", so the measured height covers
    // exactly that many lines.
    for (int i = 1; i < lines; ++i) sample += "\n|";
    probe.setText(sample);
    // Rounded up to whole points, like the content height in refreshHeight, so the two compare
    // evenly.
    return std::ceil(probe.sizeThatFits({bounds().width(), 0}).height);
}

void GrowingTextView::refreshHeight() {
    const double content = textView_->sizeThatFits({bounds().width(), 0}).height;
    const double high = maxHeight();
    // Content of 47.3 with a minimum of 20 and a maximum of 60 gives 48; content of 80 gives 60
    // and turns scrolling on.
    const double height = std::clamp(std::ceil(content), minHeight(), high);
    textView_->setScrollEnabled(content > high);
    // The delegate hears "will change" before the frames move and "did change" after; an unchanged
    // height sends neither.
    if (height != frame().height()) {
        if (auto d = delegate()) d->growingTextViewWillChangeHeight(*this, height);
        gfx::Rect f = frame();
        setFrame({f.minX(), f.minY(), f.width(), height});
        textView_->setFrame({0, 0, f.width(), height});
        if (auto d = delegate()) d->growingTextViewDidChangeHeight(*this, height);
    }
    // While the height is capped, the selection is scrolled back into view after each refresh.
    if (content > high) textView_->scrollRangeToVisible(textView_->selectedRange());
}

void GrowingTextView::layoutSubviews() {
    View::layoutSubviews();
    const gfx::Rect b = bounds();
    // The inner view is kept filling the bounds whenever layout runs.
    textView_->setFrame({0, 0, b.width(), b.height()});
}

}  // namespace ui
