/*
 * Builds the text-post compose screen: a rounded text view, a placeholder label laid over it and
 * an "n/140" counter pinned to its bottom-right corner, plus Cancel and Publish bar items. The
 * editing callbacks keep the placeholder and the counter in step with the text. The shared compose
 * helpers decide whether a change is allowed and produce the counter text, and placeCounter
 * re-fits the counter after each change. Publishing refuses empty text with an alert. Otherwise it
 * closes the keyboard, passes the text to the delegate if one is still alive, and dismisses the
 * screen.
 */
#include "publish/ZVPublishTextViewController.h"

#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Text.h"
#include "platform/graphics/Font.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "publish/ZVComposeText.h"
#include "ui/UIColor+Hex.h"

namespace {

constexpr double kCounterInset = 9;

// For example, a length of 37 gives "37/140"; the limit comes from the class, so the two never
// disagree.
std::string counterText(std::size_t length) {
    return std::to_string(length) + "/" + std::to_string(ZVPublishTextViewController::kMaxLength);
}

}  // namespace

void ZVPublishTextViewController::viewDidLoad() {
    ZVBaseViewController::viewDidLoad();
    // shared_from_this requires the screen to be owned by a shared_ptr before viewDidLoad runs.
    auto self = std::static_pointer_cast<ZVPublishTextViewController>(shared_from_this());
    auto cancel = ui::BarButtonItem::withTitle("取消", ui::BarButtonItem::Style::Plain, {});
    cancel->setTarget(self, &ZVPublishTextViewController::onCancel);
    navigationItem().setLeftBarButtonItem(cancel);
    auto publish = ui::BarButtonItem::withTitle("发布", ui::BarButtonItem::Style::Plain, {});
    publish->setTarget(self, &ZVPublishTextViewController::onPublish);
    navigationItem().setRightBarButtonItem(publish);
    view()->setBackgroundColor(colorWithHexColorString("f2f2f2", 1));
    // initViews must run before the queued block below, because that block dereferences textView_.
    initViews();

    // The keyboard is up as soon as the screen shows.
    std::weak_ptr<ZVPublishTextViewController> weak = self;
    // The block runs on a later turn of the main queue, after viewDidLoad returns. If the screen
    // is gone by then, the weak pointer fails to lock and nothing happens.
    foundation::DispatchQueue::main().async([weak] {
        if (auto screen = weak.lock()) screen->textView_->becomeFirstResponder();
    });
}

void ZVPublishTextViewController::initViews() {
    auto self = std::static_pointer_cast<ZVPublishTextViewController>(shared_from_this());
    const double width = view()->bounds().size.width;

    // Spans the whole view and is added first, so the text view and labels added later lie above
    // it.
    auto background = std::make_shared<ui::View>(view()->bounds());
    auto tap = std::make_shared<ui::TapGestureRecognizer>();
    // A weak capture, so the recognizer does not keep the screen alive.
    tap->addTarget([self = std::weak_ptr(self)] {
        if (auto s = self.lock()) s->textViewHideForClick();
    });
    background->addGestureRecognizer(tap);
    view()->addSubview(background);

    // Inset 12 points on three sides and 172 tall; a 375-point-wide view gives a 351-point-wide
    // text view.
    textView_ = std::make_shared<ui::TextView>(gfx::Rect{12, 12, width - 24, 172});
    textView_->setBackgroundColor(gfx::Color::whiteColor());
    textView_->layer()->setCornerRadius(5);
    textView_->setFont(gfx::Font::systemFont(15));
    textView_->setTextColor(colorWithHexColorString("191919", 1));
    textView_->traits().returnKeyType = ui::ReturnKeyType::Done;
    textView_->setDelegate(std::static_pointer_cast<ui::TextViewDelegate>(self));
    view()->addSubview(textView_);

    // Placed at 17,17, which is 5 points inside the text view's corner, and sized to its text.
    labelPlaceholder_ = std::make_shared<ui::Label>(gfx::Rect{17, 17, 0, 0});
    labelPlaceholder_->setText(kPlaceholder);
    labelPlaceholder_->setTextColor(colorWithHexColorString("B5B5B5", 1));
    labelPlaceholder_->setFont(gfx::Font::systemFont(15));
    labelPlaceholder_->setBackgroundColor(gfx::Color::clear());
    labelPlaceholder_->setEnabled(false);
    labelPlaceholder_->sizeToFit();
    // Above the text view but never in the way of a tap on it.
    labelPlaceholder_->setUserInteractionEnabled(false);
    view()->addSubview(labelPlaceholder_);

    labelCharCount_ = std::make_shared<ui::Label>();
    // Starts at "0/140"; placeCounter positions it once it is in the view.
    labelCharCount_->setText(counterText(0));
    labelCharCount_->setTextColor(colorWithHexColorString("a0a0a0", 1));
    labelCharCount_->setFont(gfx::Font::systemFont(12));
    labelCharCount_->setBackgroundColor(gfx::Color::clear());
    labelCharCount_->setEnabled(false);
    labelCharCount_->setUserInteractionEnabled(false);
    view()->addSubview(labelCharCount_);
    placeCounter();
}

// Re-fits the counter to its current text, then pins its bottom-right corner 9 points inside the
// text view's bottom-right. With the text view at {12,12,351,172}, a 40×14 label lands at x
// 363−9−40=314, y 184−9−14=161. It must be re-run after every text change, because the label's
// width changes with the count.
void ZVPublishTextViewController::placeCounter() {
    labelCharCount_->sizeToFit();
    const gfx::Rect box = textView_->frame();
    const gfx::Size size = labelCharCount_->frame().size;
    labelCharCount_->setFrame({box.maxX() - kCounterInset - size.width,
                               box.maxY() - kCounterInset - size.height, size.width, size.height});
}

// The placeholder is emptied rather than hidden, and only while there is no text. Its frame keeps
// its old size.
void ZVPublishTextViewController::textViewDidBeginEditing(ui::TextView& textView) {
    if (textView.text().empty()) labelPlaceholder_->setText("");
}

// Text left in the view keeps the placeholder as it is. Empty text brings back the shorter
// wording, re-fitted.
void ZVPublishTextViewController::textViewDidEndEditing(ui::TextView& textView) {
    if (!textView.text().empty()) return;
    labelPlaceholder_->setText(kPlaceholderAfterEditing);
    labelPlaceholder_->sizeToFit();
}

// The range is ignored; only the replacement string and the view's current state reach the shared
// helper.
bool ZVPublishTextViewController::textViewShouldChangeTextInRange(ui::TextView& textView,
                                                                  foundation::TextRange,
                                                                  const std::string& replacement) {
    return composeTextShouldChange(textView, replacement);
}

void ZVPublishTextViewController::textViewDidChange(ui::TextView& textView) {
    // The helper's returned string becomes the counter text as it stands.
    labelCharCount_->setText(composeTextCutToLimit(textView, kMaxLength));
    placeCounter();
}

void ZVPublishTextViewController::textViewHideForClick() {
    textView_->resignFirstResponder();
}

// The text goes out untrimmed, so only a wholly empty string is refused; whitespace-only text is
// published.
void ZVPublishTextViewController::onPublish() {
    const std::string text = textView_->text();
    if (text.empty()) {
        // No delegate is given, so the single "好的" button only closes the alert.
        auto alert = std::make_shared<ui::AlertView>(
            "提示", "发布内容不能为空", std::weak_ptr<ui::AlertViewDelegate>(), "好的");
        alert->show();
        return;
    }
    textView_->resignFirstResponder();
    // The keyboard is closed before the delegate runs. The screen is dismissed even when the
    // delegate is gone.
    if (auto d = delegate()) d->onPublishText(*this, text);
    exit();
}

void ZVPublishTextViewController::onCancel() {
    textView_->resignFirstResponder();
    exit();
}

// Both Cancel and Publish leave through here, with an animated dismissal.
void ZVPublishTextViewController::exit() {
    dismissViewController(true);
}
