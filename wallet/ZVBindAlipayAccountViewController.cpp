/*
 * Collects the Alipay account and holder name for the first binding step. viewDidLoad builds two
 * input rows and a bar button, then queryBoundAccount asks the server for the account already
 * bound and fills the rows from the reply under a progress HUD. nextAction checks both rows and
 * pushes the SMS-code step with the typed values and resendInterval_ as its countdown start.
 */
#include "wallet/ZVBindAlipayAccountViewController.h"

#include "account/AccountManager.h"
#include "account/AccountRequestOperator.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/BarItems.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/TextField.h"
#include "ui/NSString+Helpers.h"
#include "wallet/ZVBindAlipayAccountConfirmViewController.h"
#include "wallet/ZVInputView.h"

namespace {

constexpr double kRowHeight = 55;

// Builds one full-width row kRowHeight points tall at the given top; callers stack rows by passing
// multiples of kRowHeight, so the account row spans 0 to 55 and the name row 55 to 110.
std::shared_ptr<ZVInputView> makeRow(const std::string& title, const std::string& placeholder,
                                     double top, double width) {
    auto row = std::make_shared<ZVInputView>(gfx::Rect{0, top, width, kRowHeight});
    row->setAutoresizingMask(ui::Autoresizing::FlexibleWidth);
    row->labelTitle()->setText(title);
    row->textField()->setPlaceholder(placeholder);
    return row;
}

}  // namespace

ZVBindAlipayAccountViewController::ZVBindAlipayAccountViewController() {
    setTitle("绑定支付宝");
    setHidesBottomBarWhenPushed(true);
}

void ZVBindAlipayAccountViewController::viewDidLoad() {
    ZVBaseViewController::viewDidLoad();
    // The rows start under the bar.
    setEdgesForExtendedLayout(ui::RectEdge::None);
    // The bar button's action holds only a weak reference: the controller owns its navigation
    // item, so a strong capture would keep the controller alive through its own button.
    std::weak_ptr<ZVBindAlipayAccountViewController> weak =
        std::static_pointer_cast<ZVBindAlipayAccountViewController>(shared_from_this());
    navigationItem().setRightBarButtonItem(
        ui::BarButtonItem::withTitle("下一步  ", ui::BarButtonItem::Style::Plain, [weak] {
            if (auto self = weak.lock()) self->nextAction();
        }));
    // Rows take the view's width at load; the flexible-width mask keeps them fitted when the view
    // resizes later.
    const double width = view()->bounds().width();
    viewAccount_ = makeRow("支付宝账号", "请输入支付宝账号", 0, width);
    view()->addSubview(viewAccount_);
    viewName_ = makeRow("支付宝姓名", "请输入支付宝姓名", kRowHeight, width);
    view()->addSubview(viewName_);
    queryBoundAccount();
}

void ZVBindAlipayAccountViewController::queryBoundAccount() {
    ui::ProgressHUD::showHUDAddedTo(view(), true);
    std::weak_ptr<ZVBindAlipayAccountViewController> weak =
        std::static_pointer_cast<ZVBindAlipayAccountViewController>(shared_from_this());
    auto& account = AccountManager::sharedAccountManager();
    // The credentials and sign-in ticket are read once, when the request goes out; the ticket is
    // checked again when the reply arrives.
    const auto me = account.credentials();
    const auto ticket = account.signInTicket();
    AccountRequestOperator::boundAlipayAccountInfoForUid(
        me.uid, me.token,
        [weak, ticket](std::optional<std::string> alipayAccount,
                       std::optional<std::string> alipayName) {
            auto self = weak.lock();
            if (!self) return;
            // Another user's account never fills the rows.
            if (AccountManager::sharedAccountManager().credentialsFor(ticket)) {
                // A null field leaves that row as it is, so text the user typed meanwhile stays.
                if (!isNull(alipayAccount))
                    self->viewAccount_->textField()->setText(*alipayAccount);
                if (!isNull(alipayName)) self->viewName_->textField()->setText(*alipayName);
            }
            ui::ProgressHUD::hideHUDForView(self->view(), true);
        },
        [weak](const foundation::Error&) {
            auto self = weak.lock();
            if (!self) return;
            ui::ProgressHUD::hideHUDForView(self->view(), true);
            std::make_shared<ui::AlertView>("提示", "查询绑定支付宝信息失败",
                                            std::weak_ptr<ui::AlertViewDelegate>(), "好的")
                ->show();
        });
}

void ZVBindAlipayAccountViewController::viewDidAppear(bool animated) {
    ZVBaseViewController::viewDidAppear(animated);
    viewAccount_->textField()->becomeFirstResponder();
}

// Only an empty field is refused, and focus moves to the first empty one, the account before the
// name; text made only of spaces passes.
void ZVBindAlipayAccountViewController::nextAction() {
    const auto& account = viewAccount_->textField();
    const auto& name = viewName_->textField();
    if (account->text().empty()) {
        account->becomeFirstResponder();
        return;
    }
    if (name->text().empty()) {
        name->becomeFirstResponder();
        return;
    }
    auto confirm = std::make_shared<ZVBindAlipayAccountConfirmViewController>();
    confirm->setAlipayAccount(account->text());
    confirm->setAlipayName(name->text());
    confirm->setSecondBtnSendEnable(resendInterval_);
    // Without a navigation controller nothing is pushed and the button does nothing.
    if (auto nav = navigationController()) nav->pushViewController(confirm, true);
}
