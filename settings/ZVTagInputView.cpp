/*
 * Builds a dimmed full-screen layer whose input bar follows the keyboard and passes a typed tag to
 * bus observers. create runs setupView and then attaches a keyboard watcher that holds only a weak
 * pointer, so the watcher never keeps the view alive. show adds the view to the application's
 * first window and focuses the field. Return checks the text, broadcasts it on a later main-queue
 * turn with the category captured at that moment, closes the view and clears the field.
 */
#include "settings/ZVTagInputView.h"

#include "app/ZVExtensionCenter.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Text.h"
#include "platform/ui/Application.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Touch.h"
#include "platform/ui/Window.h"
#include "ui/UIColor+Hex.h"
#include "ui/ZVTopMessage.h"

namespace {
constexpr double kMargin = 12;
}

// setupView runs only once the view is owned by a shared_ptr, because it passes shared_from_this
// to the field as its delegate.
std::shared_ptr<ZVTagInputView> ZVTagInputView::create() {
    auto view = std::make_shared<ZVTagInputView>();
    view->setupView();
    std::weak_ptr<ZVTagInputView> weak = view;
    view->keyboard_ = std::make_unique<ui::KeyboardWatcher>([weak](double height) {
        auto self = weak.lock();
        // Keyboard changes are ignored while the view is hidden; otherwise the new height lifts
        // the bar at once.
        if (!self || self->isHidden()) return;
        self->keyboardHeight_ = height;
        self->placeBar();
    });
    return view;
}

// The view covers the main screen's bounds, and placeBar measures the bar against these bounds.
ZVTagInputView::ZVTagInputView() : ui::View(ui::Screen::main().bounds()) {}

ZVTagInputView::~ZVTagInputView() = default;

void ZVTagInputView::setupView() {
    setHidden(true);
    setBackgroundColor(colorWithHexColorString("191919", 0.8));
    viewBottom_ = std::make_shared<ui::View>();
    viewBottom_->setBackgroundColor(gfx::Color::whiteColor());
    addSubview(viewBottom_);
    textViewDesc_ = std::make_shared<ui::TextField>();
    textViewDesc_->setPlaceholder("请输入自定义标签");
    // Dark text: white would not read on the light grey field.
    textViewDesc_->setTextColor(colorWithHexColorString("191919", 1));
    textViewDesc_->setBackgroundColor(colorWithHexColorString("e5e5e5", 1));
    textViewDesc_->layer()->setCornerRadius(3);
    textViewDesc_->setReturnKeyType(ui::ReturnKeyType::Done);
    textViewDesc_->setLeftView(std::make_shared<ui::View>(gfx::Rect{0, 0, 8, 1}));
    textViewDesc_->setLeftViewMode(ui::TextFieldViewMode::Always);
    // The field's delegate is this view, so Return reaches textFieldShouldReturn below.
    textViewDesc_->setDelegate(std::static_pointer_cast<ZVTagInputView>(shared_from_this()));
    viewBottom_->addSubview(textViewDesc_);
    placeBar();
}

void ZVTagInputView::placeBar() {
    const gfx::Rect b = bounds();
    // The bar sits on the keyboard. Example: bounds 812 high with a 300-point keyboard give y =
    // 812 - 60 - 300 = 452, and the field inside is inset 12 on each side, making it 36 high.
    viewBottom_->setFrame({0, b.height() - kBarHeight - keyboardHeight_, b.width(), kBarHeight});
    textViewDesc_->setFrame({kMargin, kMargin, b.width() - 2 * kMargin, kBarHeight - 2 * kMargin});
}

void ZVTagInputView::show(long tagType) {
    const auto windows = ui::Application::shared().windows();
    // With no window the call does nothing: the view stays unshown and tagType_ keeps its old
    // value.
    if (windows.empty()) return;
    windows.front()->addSubview(shared_from_this());
    setHidden(false);
    tagType_ = tagType;
    textViewDesc_->becomeFirstResponder();
}

void ZVTagInputView::close() {
    endEditing(true);
    removeFromSuperview();
}

void ZVTagInputView::touchesEnded(const ui::TouchSet& touches, const ui::Event* event) {
    ui::View::touchesEnded(touches, event);
    // Only the first touch of the set is tested, in this view's coordinates; a touch inside the
    // bar's frame leaves the view open.
    if (touches.empty()) return;
    const gfx::Point p = touches.front()->locationInView(this);
    if (!viewBottom_->frame().contains(p)) close();
}

bool ZVTagInputView::textFieldShouldReturn(ui::TextField& textField) {
    // The text is trimmed before both checks and the broadcast, so a field holding only spaces
    // counts as empty.
    const std::string text = foundation::trimWhitespaceAndNewlines(textField.text());
    if (text.empty()) {
        ZVTopMessage::showTopMessage("标签不能为空", 1);
        return false;
    }
    // Any of ',', '+' or '|' refuses the tag; returning false keeps the keyboard and the text as
    // they are.
    if (text.find_first_of(",+|") != std::string::npos) {
        ZVTopMessage::showTopMessage("标签不能包含,+|", 1);
        return false;
    }
    // The broadcast runs after close and the clearing below; the weak pointer skips it if the view
    // is gone by then, and type and text are captured copies.
    std::weak_ptr<ZVTagInputView> weak =
        std::static_pointer_cast<ZVTagInputView>(shared_from_this());
    const long type = tagType_;
    foundation::DispatchQueue::main().async([weak, type, text] {
        auto self = weak.lock();
        if (!self) return;
        zvbus::broadcast<ZVTagInputViewDelegate>(
            [&](ZVTagInputViewDelegate& d) { d.didEndTagInput(*self, type, text); });
    });
    // Closing and then clearing means the next show starts with an empty field.
    close();
    textField.setText("");
    return true;
}
