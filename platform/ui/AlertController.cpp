/*
 * Shows an alert or action sheet as a view controller presented over the full screen: its view is
 * a dimmed backdrop holding one dialog box. The box's buttons and fields are built in
 * viewWillAppear from what was added so far. Each button, and each ui::testing press through the
 * recorded dialog, reaches pressActionAtIndex by the action's position in actions_. Layout pins a
 * sheet to the bottom with a margin and centres an alert at a fixed width. One press is taken per
 * appearance: the controller is dismissed first, and the action's handler runs on completion.
 */
#include "platform/ui/AlertController.h"

#include "platform/ui/Button.h"
#include "platform/ui/TextField.h"
#include "platform/ui/detail/DialogBox.h"

namespace ui {

namespace {

constexpr double kSheetMargin = 8;

// Default falls through the break to the final return, so each style gets a button style.
detail::DialogButtonStyle buttonStyle(AlertAction::Style s) {
    switch (s) {
        case AlertAction::Style::Default:
            break;
        case AlertAction::Style::Cancel:
            return detail::DialogButtonStyle::Cancel;
        case AlertAction::Style::Destructive:
            return detail::DialogButtonStyle::Destructive;
    }
    return detail::DialogButtonStyle::Default;
}

}  // namespace

// The dimmed backdrop; a tap on it, outside the box, cancels a sheet.
class AlertController::Backdrop : public View {
  public:
    explicit Backdrop(std::weak_ptr<AlertController> owner) : owner_(std::move(owner)) {}
    // The owner is held weakly; if it is gone, or has no box yet, the tap is ignored. Only the
    // first touch counts, and only outside the box.
    void touchesEnded(const TouchSet& touches, const Event*) override {
        auto owner = owner_.lock();
        if (!owner || touches.empty() || !owner->box_) return;
        if (owner->box_->frame().contains(touches.front()->locationInView(this))) return;
        owner->tappedBackdrop();
    }

  private:
    std::weak_ptr<AlertController> owner_;
};

std::shared_ptr<AlertAction> AlertAction::actionWithTitle(std::string title, Style style,
                                                          Handler handler) {
    return std::make_shared<AlertAction>(std::move(title), style, std::move(handler));
}

std::shared_ptr<AlertController> AlertController::alertControllerWithTitle(std::string title,
                                                                           std::string message,
                                                                           Style preferredStyle) {
    return std::make_shared<AlertController>(std::move(title), std::move(message), preferredStyle);
}

AlertController::AlertController(std::string title, std::string message, Style preferredStyle)
    : style_(preferredStyle), message_(std::move(message)) {
    setTitle(std::move(title));
    setModalPresentationStyle(ModalPresentationStyle::OverFullScreen);
    setModalTransitionStyle(ModalTransitionStyle::CrossDissolve);
}

void AlertController::addAction(std::shared_ptr<AlertAction> action) {
    if (action) actions_.push_back(std::move(action));
}

void AlertController::addTextFieldWithConfigurationHandler(
    std::function<void(TextField&)> configure) {
    // Action sheets take no text fields: the call returns before the configure handler runs.
    if (style_ != Style::Alert) return;
    auto field = std::make_shared<TextField>();
    if (configure) configure(*field);
    fields_.push_back(std::move(field));
}

void AlertController::loadView() {
    // shared_from_this needs the controller to be owned by a shared_ptr, as
    // alertControllerWithTitle makes it.
    auto backdrop =
        std::make_shared<Backdrop>(std::static_pointer_cast<AlertController>(shared_from_this()));
    backdrop->setBackgroundColor(gfx::Color::black().withAlpha(0.4));
    setView(backdrop);
}

void AlertController::viewDidLoad() {
    const bool sheet = style_ == Style::ActionSheet;
    // The box's kind follows the preferred style, which is fixed at construction.
    box_ = std::make_shared<detail::DialogBox>(sheet ? detail::DialogBox::Kind::Sheet
                                                     : detail::DialogBox::Kind::Alert);
    view()->addSubview(box_);
}

void AlertController::viewWillAppear(bool) {
    // Built now: actions and fields may be added until presentation.
    std::vector<detail::DialogButton> specs;
    for (auto& a : actions_) specs.push_back({a->title(), buttonStyle(a->style())});
    std::weak_ptr<AlertController> weak =
        std::static_pointer_cast<AlertController>(shared_from_this());
    // The closure holds the controller weakly so the box's buttons don't keep it alive; i is the
    // action's position in actions_.
    box_->build(title(), message_, fields_, specs, [weak](std::size_t i) {
        if (auto s = weak.lock()) s->pressActionAtIndex(i);
    });
    // Enabled states are copied only here. A later AlertAction::setEnabled leaves the button
    // alone, though pressActionAtIndex still checks the flag at press time.
    for (std::size_t i = 0; i < actions_.size(); ++i)
        box_->buttons()[i]->setEnabled(actions_[i]->isEnabled());
    view()->setNeedsLayout();
    // Reset so a controller presented again takes a new press.
    pressed_ = false;
    std::vector<std::string> titles;
    for (auto& a : actions_) titles.push_back(a->title());
    // The last closure tells the ui::testing record whether the dialog still counts as shown: only
    // while it is unpressed and still presented.
    detail::recordShownDialog(
        title(), message_.string(), std::move(titles),
        [weak](std::size_t i) {
            if (auto s = weak.lock()) s->pressActionAtIndex(i);
        },
        [weak] {
            auto s = weak.lock();
            return s && !s->pressed_ && s->presentingViewController() != nullptr;
        });
}

void AlertController::viewDidAppear(bool) {
    // Focus goes to the first field only after the appearance has finished.
    if (!fields_.empty()) fields_.front()->becomeFirstResponder();
}

void AlertController::viewDidLayoutSubviews() {
    if (!box_) return;
    const gfx::Rect b = view()->bounds();
    if (style_ == Style::ActionSheet) {
        // In 375-point-wide bounds the sheet is fitted to 359 points, placed at x = 8, with its
        // bottom 8 points above the view's bottom.
        box_->fit(b.width() - 2 * kSheetMargin);
        box_->setFrame({kSheetMargin, b.height() - kSheetMargin - box_->frame().height(),
                        box_->frame().width(), box_->frame().height()});
    } else {
        box_->fit(detail::DialogBox::kAlertWidth);
        box_->setCenter(b.center());
    }
}

void AlertController::tappedBackdrop() {
    // Alerts ignore backdrop taps. A sheet presses its first Cancel-style action; with none, the
    // tap does nothing.
    if (style_ != Style::ActionSheet) return;
    for (std::size_t i = 0; i < actions_.size(); ++i)
        if (actions_[i]->style() == AlertAction::Style::Cancel) return pressActionAtIndex(i);
}

void AlertController::pressActionAtIndex(std::size_t index) {
    // A second press, an index out of range and a disabled action are all ignored; a controller
    // that is not presented also leaves pressed_ false.
    if (pressed_ || index >= actions_.size() || !actions_[index]->isEnabled()) return;
    if (!presentingViewController()) return;
    pressed_ = true;
    auto action = actions_[index];
    // Capturing self keeps the controller alive until the dismissal completes; endEditing resigns
    // any field first.
    auto self = shared_from_this();
    if (auto v = viewIfLoaded()) v->endEditing(true);
    dismissViewController(true, [self, action] {
        // The handler runs in the dismissal's completion, so it sees the alert already gone.
        if (action->handler()) action->handler()(*action);
    });
}

}  // namespace ui
