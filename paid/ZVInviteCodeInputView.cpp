/*
 * Builds and drives a full-screen invite-code panel. create makes the view and then calls
 * setupViews, which needs shared_from_this and so cannot run in the constructor. show attaches the
 * panel to a window, slides it up from below and focuses the field. joinAction sends the code
 * through ZVInviteCodeRequestOperator; on success it shows a message, reports true and closes
 * after kCloseAfterJoin seconds. dismissAction slides the panel down, reports false and removes
 * it. Every callback holds a weak pointer, so it does nothing once the panel is gone.
 */
#include "paid/ZVInviteCodeInputView.h"

#include <algorithm>

#include "paid/ZVInviteCodeRequestOperator.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"
#include "ui/UIButton+EnlargeEdge.h"
#include "ui/UIColor+Hex.h"
#include "ui/ZVTopMessage.h"

namespace {

const gfx::Color& green() {
    // A function-local static builds each colour once, on first use.
    static const gfx::Color c = colorWithHexColorString("#4fc396", 1);
    return c;
}

const gfx::Color& panelGrey() {
    static const gfx::Color c = colorWithHexColorString("f2f2f2", 1);
    return c;
}

std::shared_ptr<ui::Label> makeLine(const gfx::Rect& frame, const std::string& text, double size,
                                    gfx::Color color) {
    auto label = std::make_shared<ui::Label>(frame);
    label->setText(text);
    label->setFont(gfx::Font::systemFont(size));
    label->setTextColor(color);
    label->setTextAlignment(gfx::TextAlignment::Center);
    label->setBackgroundColor(panelGrey());
    // The given height is the font size; the line needs a little more, kept
    // about the same centre so no stroke is cut off.
    const double height = std::max(frame.height(), label->sizeThatFits(frame.size).height);
    label->setFrame({frame.x(), frame.midY() - height / 2, frame.width(), height});
    return label;
}

// Keeps x, width and height; the show and dismiss slides move the panel with it.
void setY(ui::View& view, double y) {
    auto f = view.frame();
    view.setFrame({f.x(), y, f.width(), f.height()});
}

}  // namespace

std::shared_ptr<ZVInviteCodeInputView> ZVInviteCodeInputView::create(ZVNumberField uid) {
    auto panel = std::make_shared<ZVInviteCodeInputView>(uid);
    panel->setupViews();
    return panel;
}

ZVInviteCodeInputView::ZVInviteCodeInputView(ZVNumberField uid)
    : ui::View(ui::Screen::main().bounds()), uid_(uid) {
    // Stays hidden until show has placed it below the screen.
    setAlpha(1);
    setHidden(true);
}

void ZVInviteCodeInputView::setupViews() {
    const double W = bounds().width(), H = bounds().height();
    std::weak_ptr<ZVInviteCodeInputView> weak =
        std::static_pointer_cast<ZVInviteCodeInputView>(shared_from_this());
    setBackgroundColor(panelGrey().withAlpha(0.97));

    // With H 667, the title's y is (667 - 163) / 3 = 168, and the field below it starts at 168 +
    // 17 + 20 = 205.
    auto title = makeLine({0, (H - 163) / 3, W, 17}, "输入偶像会员邀请码", 17, green());
    addSubview(title);

    // The field is 262 wide and centred, so for W 375 its x is (375 - 262) / 2 = 56.5.
    textField_ =
        std::make_shared<ui::TextField>(gfx::Rect{(W - 262) / 2, (H - 163) / 3 + 17 + 20, 262, 68});
    textField_->setTintColor(green());
    textField_->setTextAlignment(gfx::TextAlignment::Center);
    textField_->layer()->setCornerRadius(5);
    textField_->layer()->setBorderWidth(1);
    textField_->layer()->setBorderColor(green());
    textField_->setBackgroundColor(panelGrey());
    textField_->setFont(gfx::Font::systemFont(25));
    textField_->setReturnKeyType(ui::ReturnKeyType::Done);
    // The panel is the field's own delegate, so Return goes to textFieldShouldReturn.
    textField_->setDelegate(std::static_pointer_cast<ui::TextFieldDelegate>(weak.lock()));
    addSubview(textField_);

    // The note sits 25 points under the field's bottom edge.
    addSubview(makeLine({0, textField_->frame().maxY() + 25, W, 13},
                        "关注偶像暂时仅对有邀请码的粉丝开放", 13,
                        colorWithHexColorString("A8A9AA", 1)));

    joinButton_ = ui::Button::buttonWithType(ui::ButtonType::System);
    joinButton_->setImage(gfx::Image::named("invite_enter"));
    joinButton_->sizeToFit();
    const auto field = textField_->frame();
    const auto size = joinButton_->frame().size;
    // The button sits inside the field, 10 points in from its right edge and centred on its
    // height, so it overlaps the text area.
    joinButton_->setFrame(
        {field.maxX() - 10 - size.width, field.midY() - size.height / 2, size.width, size.height});
    setEnlargeEdge(*joinButton_, 10);
    joinButton_->setAccessibilityLabel("加入");
    // The panel owns the button and the button owns this closure, so capturing the panel strongly
    // would keep both alive; the closure captures it weakly instead.
    joinButton_->addTarget(
        [weak](ui::Control&) {
            if (auto s = weak.lock()) s->joinAction();
        },
        ui::ControlEvents::TouchUpInside);
    addSubview(joinButton_);

    backButton_ = ui::Button::buttonWithType(ui::ButtonType::System);
    // Before the title: the title takes its colour from the tint when set.
    backButton_->setTintColor(colorWithHexColorString("#000000", 1));
    backButton_->setTitle("返回");
    backButton_->sizeToFit();
    // Pinned at the top left and keeps its fitted size.
    backButton_->setFrame({10, 33, backButton_->frame().width(), backButton_->frame().height()});
    setEnlargeEdge(*backButton_, 10);
    backButton_->addTarget(
        [weak](ui::Control&) {
            if (auto s = weak.lock()) s->dismissAction();
        },
        ui::ControlEvents::TouchUpInside);
    addSubview(backButton_);
}

void ZVInviteCodeInputView::show(CompleteBlock completeBlock) {
    auto& app = ui::Application::shared();
    auto window = app.keyWindow();
    // Falls back to the first window; with no window at all, show returns before storing the
    // callback, so that callback is never called.
    if (!window) {
        const auto windows = app.windows();
        if (windows.empty()) return;
        window = windows.front();
    }
    // The window takes shared ownership, so the panel must already be held by a shared_ptr, as
    // create does.
    window->addSubview(shared_from_this());
    // A callback from an earlier show is replaced.
    completeBlock_ = std::move(completeBlock);
    // Moved just below the screen before unhiding, so the slide starts off screen.
    setY(*this, bounds().height());
    setHidden(false);
    std::weak_ptr<ZVInviteCodeInputView> weak =
        std::static_pointer_cast<ZVInviteCodeInputView>(shared_from_this());
    ui::View::animate(
        kSlideDuration,
        [weak] {
            if (auto s = weak.lock()) setY(*s, 0);
        },
        [weak](bool) {
            // The field is focused only once the slide has finished.
            if (auto s = weak.lock()) s->textField_->becomeFirstResponder();
        });
}

bool ZVInviteCodeInputView::textFieldShouldReturn(ui::TextField&) {
    // Return takes the same path as tapping the join button.
    joinAction();
    return false;
}

void ZVInviteCodeInputView::joinAction() {
    const std::string code = textField_->text();
    // An empty code only shows a message; nothing is sent and focus stays.
    if (code.empty()) {
        ZVTopMessage::showTopMessage("请输入邀请码", 1);
        return;
    }
    textField_->resignFirstResponder();
    std::weak_ptr<ZVInviteCodeInputView> weak =
        std::static_pointer_cast<ZVInviteCodeInputView>(shared_from_this());
    // The other-user id is sent empty, and uid_ is not used.
    ZVInviteCodeRequestOperator::joinByInviteCodes(
        code, ZVParamValue{},
        [weak](std::optional<long long> memberNo, std::optional<std::string> idolNickName) {
            auto s = weak.lock();
            if (!s) return;
            auto hud = ui::ProgressHUD::showHUDAddedTo(s, true);
            hud->setMode(ui::ProgressHUD::Mode::Text);
            // A missing nickname or number becomes an empty string; for example, nickname "A" with
            // no number gives "恭喜，你已经成为A第号粉丝".
            hud->setLabelText("恭喜，你已经成为" + idolNickName.value_or("") + "第" +
                              (memberNo ? std::to_string(*memberNo) : std::string()) + "号粉丝");
            // Reported at once, before the close; the later dismissAction reports false as well,
            // so a successful join calls the callback twice.
            if (s->completeBlock_) s->completeBlock_(true);
            // The HUD is captured strongly, so it is still hidden if the panel has gone by then.
            foundation::dispatchAfter(kCloseAfterJoin, foundation::DispatchQueue::main(),
                                      [weak, hud] {
                                          if (auto panel = weak.lock()) panel->dismissAction();
                                          hud->hide(true);
                                      });
        },
        [weak](const foundation::Error& error) {
            auto s = weak.lock();
            if (!s) return;
            ZVTopMessage::showTopMessage(error.text, 1);
            // Focus returns to the field so the user can correct the code.
            s->textField_->becomeFirstResponder();
        });
}

void ZVInviteCodeInputView::dismissAction() {
    // The keyboard is closed before the slide down starts.
    textField_->resignFirstResponder();
    std::weak_ptr<ZVInviteCodeInputView> weak =
        std::static_pointer_cast<ZVInviteCodeInputView>(shared_from_this());
    ui::View::animate(
        kSlideDuration,
        [weak] {
            if (auto s = weak.lock()) setY(*s, s->bounds().height());
        },
        [weak](bool) {
            auto s = weak.lock();
            if (!s) return;
            // A copy of the callback is called, so the call does not depend on completeBlock_
            // staying as it is; removal from the window follows.
            if (auto done = s->completeBlock_) done(false);
            s->removeFromSuperview();
        });
}
