/*
 * Builds the ticket screen in viewDidLoad: a caption, a white panel of four count buttons spaced
 * evenly across the width, and an explanation with its heading centred in the space below. Tapping
 * a button moves the border to it and takes its tag as ticketCount_. "发送  " in the navigation bar
 * calls publishAction, which shows a progress HUD and asks the shared message manager to send that
 * many tickets. Both outcomes hide the HUD and post a top message; only success pops the screen.
 */
#include "wallet/ZVPublishTicketViewController.h"

#include <algorithm>

#include "messaging/ZVMessageKinds.h"
#include "messaging/ZVMessageManager.h"
#include "platform/ui/BarItems.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressHUD.h"
#include "ui/UIColor+Hex.h"
#include "ui/ZVTopMessage.h"

namespace {

constexpr double kSide = 20, kPanelTop = 55, kPanelHeight = 80;
constexpr double kButtonTop = 25, kButtonWidth = 53, kButtonHeight = 35;
// The error code for which the user sees the ten-unanswered-tickets message instead of the
// server's text.
constexpr long kTooManyOpenTickets = -2004;

}  // namespace

ZVPublishTicketViewController::ZVPublishTicketViewController() {
    setHidesBottomBarWhenPushed(true);
    setEdgesForExtendedLayout(ui::RectEdge::None);
}

void ZVPublishTicketViewController::viewDidLoad() {
    ZVBaseViewController::viewDidLoad();
    auto self = std::static_pointer_cast<ZVPublishTicketViewController>(shared_from_this());
    std::weak_ptr<ZVPublishTicketViewController> weak = self;
    const gfx::Rect b = view()->bounds();
    const double width = b.width();
    // Resets the choice to 10, so the 10 button is the one drawn with a border below.
    ticketCount_ = 10;

    auto choose = std::make_shared<ui::Label>();
    choose->setText("选择发放聊天券数量");
    choose->setFont(gfx::Font::systemFont(15));
    choose->setTextAlignment(gfx::TextAlignment::Center);
    // The 15-point line at 20, the label as tall as its glyphs so none is cut.
    const double chooseHeight = std::max(15.0, choose->sizeThatFits({}).height);
    // An 18-point-tall label lands at y 18.5, so its centre stays at 27.5, the same as the
    // 15-point line's.
    choose->setFrame({0, 20 + (15 - chooseHeight) / 2, width, chooseHeight});
    view()->addSubview(choose);

    auto panel = std::make_shared<ui::View>(gfx::Rect{0, kPanelTop, width, kPanelHeight});
    panel->setBackgroundColor(gfx::Color::whiteColor());
    view()->addSubview(panel);
    // Equal gaps between the four buttons, with 20 at each side: at width 375 the gap is (375 - 40
    // - 212) / 3 = 41, so buttons start at 20, 114, 208 and 302, and the last ends at 355.
    const double gap = (width - 2 * kSide - 4 * kButtonWidth) / 3;
    const gfx::Color green = colorWithHexColorString("99c738", 1);
    double x = kSide;
    for (std::int64_t count : kCounts) {
        auto button =
            std::make_shared<ui::Button>(gfx::Rect{x, kButtonTop, kButtonWidth, kButtonHeight});
        // The tag carries the count, which buttonTicketCountAction reads back.
        button->setTag(static_cast<int>(count));
        button->setTitle(std::to_string(count) + "张");
        button->setTitleColor(green);
        button->layer()->setCornerRadius(5);
        button->layer()->setBorderColor(green);
        button->layer()->setBorderWidth(count == ticketCount_ ? 1 : 0);
        button->addTarget(self, &ZVPublishTicketViewController::buttonTicketCountAction,
                          ui::ControlEvents::TouchUpInside);
        panel->addSubview(button);
        arrayButtonTicketCount_.push_back(button);
        x += kButtonWidth + gap;
    }

    // The explanation sits in the middle of the room below the panel, its
    // heading just above it.
    auto explanation = std::make_shared<ui::Label>();
    explanation->setText("发放聊天券，抢到聊天券的粉丝可以使用聊天券主动和你说一句话。");
    explanation->setFont(gfx::Font::systemFont(15));
    explanation->setNumberOfLines(0);
    const gfx::Size size = explanation->sizeThatFits({width - 2 * kSide, 10000});
    const double roomTop = kPanelTop + kPanelHeight;
    explanation->setFrame(
        {kSide, roomTop + (b.height() - roomTop - size.height) / 2, size.width, size.height});
    view()->addSubview(explanation);
    auto heading = std::make_shared<ui::Label>();
    heading->setText("玩法介绍");
    heading->setFont(gfx::Font::boldSystemFont(16));
    const gfx::Size headingSize = heading->sizeThatFits({});
    // Placed after the explanation is framed, 2 points above its top.
    heading->setFrame({kSide, explanation->frame().minY() - 2 - headingSize.height,
                       headingSize.width, headingSize.height});
    view()->addSubview(heading);

    navigationItem().setRightBarButtonItem(
        ui::BarButtonItem::withTitle("发送  ", ui::BarButtonItem::Style::Plain, [weak] {
            if (auto s = weak.lock()) s->publishAction();
        }));
}

void ZVPublishTicketViewController::buttonTicketCountAction(ui::Button& button) {
    // Every border is cleared first, so only the tapped button keeps one.
    for (const auto& each : arrayButtonTicketCount_) each->layer()->setBorderWidth(0);
    button.layer()->setBorderWidth(1);
    ticketCount_ = button.tag();
}

void ZVPublishTicketViewController::publishAction() {
    auto hud = ui::ProgressHUD::showHUDAddedTo(view(), true);
    hud->setMode(ui::ProgressHUD::Mode::Indeterminate);
    hud->setLabelText("正在发送");
    std::weak_ptr<ZVPublishTicketViewController> weak =
        std::static_pointer_cast<ZVPublishTicketViewController>(shared_from_this());
    // The count is read now; changing the choice while the send is under way does not alter this
    // request.
    ZVMessageManager::sharedInstance().sendTicket(
        ZVTicketMessage::initWithForSendTicket(), ticketCount_,
        [weak] {
            // A controller freed before the answer skips the HUD and the message.
            auto self = weak.lock();
            if (!self) return;
            ui::ProgressHUD::hideHUDForView(self->view(), true);
            ZVTopMessage::showTopMessage("聊天券发送完成", 1);
            // Returns to the opener only when there is a navigation controller.
            if (auto nav = self->navigationController()) nav->popViewController(true);
        },
        [weak](const foundation::Error& error) {
            auto self = weak.lock();
            if (!self) return;
            ui::ProgressHUD::hideHUDForView(self->view(), true);
            // The refusal leaves the screen and the choice in place, so the user can send again.
            ZVTopMessage::showTopMessage(error.code == kTooManyOpenTickets
                                             ? "未回复的聊天券达到10张，请先处理后再发放"
                                             : error.text,
                                         1);
        });
}
