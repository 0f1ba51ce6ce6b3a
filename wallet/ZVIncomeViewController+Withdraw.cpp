// The withdrawal: amount checks, the bound account, the value of the amount,
// the confirmation and the request.
#include <cstdio>

#include "account/AccountManager.h"
#include "account/AccountRequestOperator.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressHUD.h"
#include "ui/NSString+Helpers.h"
#include "ui/ZVTopMessage.h"
#include "wallet/ZVBindAlipayAccountViewController.h"
#include "wallet/ZVIncomeViewController.h"
#include "wallet/ZVIncomeWithdrawTableViewCell.h"

namespace {

// The pattern must take a long long first and a double second. snprintf cuts off any result longer
// than 255 bytes.
std::string format(const char* pattern, long long sprock, double money) {
    char text[256];
    std::snprintf(text, sizeof text, pattern, sprock, money);
    return text;
}

}  // namespace

// One-button alert with no delegate, so closing it runs nothing.
void ZVIncomeViewController::showNotice(const std::string& message) {
    std::make_shared<ui::AlertView>("提示", message, std::weak_ptr<ui::AlertViewDelegate>(), "好的")
        ->show();
}

void ZVIncomeViewController::onAlipayInfoCommit(ZVIncomeAlipayCommitTableViewCell&) {
    // Ignored while the amount row has not been built yet.
    if (!withdrawCell_) return;
    const std::int64_t amount = withdrawCell_->getWithdrawSprockCount();
    // Minimum first, then balance. Either failure shows a notice and stops before any request.
    if (amount < kSmallestWithdrawal) {
        showNotice("Sprock小于5万不能提现");
        return;
    }
    // currentSprock_ is the last server balance, lowered by any withdrawals made on this screen
    // since.
    if (amount > currentSprock_) {
        showNotice("提现数量不能超过当前Sprock数");
        return;
    }
    // The HUD stays until a callback hides it. Every path below hides it, unless the controller is
    // gone by then.
    ui::ProgressHUD::showHUDAddedTo(view(), true);
    std::weak_ptr<ZVIncomeViewController> weak =
        std::static_pointer_cast<ZVIncomeViewController>(shared_from_this());
    auto& account = AccountManager::sharedAccountManager();
    const auto me = account.credentials();
    // Checked again when the answer returns, so a sign-out or a switch of user in between drops
    // the answer.
    const auto ticket = account.signInTicket();
    AccountRequestOperator::boundAlipayAccountInfoForUid(
        me.uid, me.token,
        [weak, ticket, amount](std::optional<std::string> alipayAccount,
                               std::optional<std::string> alipayName) {
            auto self = weak.lock();
            if (!self) return;
            // Another user's account is never offered.
            if (!AccountManager::sharedAccountManager().credentialsFor(ticket)) {
                ui::ProgressHUD::hideHUDForView(self->view(), true);
                return;
            }
            // The amount captured at tap time goes on, not the field's current value.
            self->boundAccountArrived(amount, alipayAccount, alipayName);
        },
        [weak](const foundation::Error&) {
            auto self = weak.lock();
            if (!self) return;
            ui::ProgressHUD::hideHUDForView(self->view(), true);
            self->showNotice("查询绑定支付宝信息失败");
        });
}

void ZVIncomeViewController::boundAccountArrived(std::int64_t amount,
                                                 const std::optional<std::string>& account,
                                                 const std::optional<std::string>& name) {
    // Either part missing counts as unbound. The user is offered the binding screen, which
    // alertViewClickedButtonAtIndex opens under kAlertBind.
    if (isNull(account) || isNull(name)) {
        ui::ProgressHUD::hideHUDForView(view(), true);
        auto alert = std::make_shared<ui::AlertView>(
            "提示", "未绑定支付宝",
            std::static_pointer_cast<ZVIncomeViewController>(shared_from_this()), "取消",
            std::vector<std::string>{"现在去绑定"});
        alert->setTag(kAlertBind);
        alert->show();
        return;
    }
    std::weak_ptr<ZVIncomeViewController> weak =
        std::static_pointer_cast<ZVIncomeViewController>(shared_from_this());
    // The strings are copied into the lambda because the references passed in do not outlive this
    // call.
    valueOfWithdrawal(amount, [weak, amount, account = *account, name = *name](double money) {
        auto self = weak.lock();
        if (!self) return;
        ui::ProgressHUD::hideHUDForView(self->view(), true);
        self->confirmWithdrawal(amount, money, account, name);
    });
}

// The confirmation states the value of the amount withdrawn, not whatever
// the preview shows (it may be an earlier amount's, or still on its way).
void ZVIncomeViewController::valueOfWithdrawal(std::int64_t amount,
                                               std::function<void(double)> done) {
    // Below the preview threshold the amount is valued at 0 without asking the server.
    if (amount < ZVIncomeWithdrawTableViewCell::kSmallestPreviewedSprock) {
        done(0);
        return;
    }
    // The cell's preview is reused only when it was worked out for this exact amount.
    if (withdrawCell_->previewedSprockCount() == amount) {
        done(withdrawCell_->getWithdrawRMBCount());
        return;
    }
    std::weak_ptr<ZVIncomeViewController> weak =
        std::static_pointer_cast<ZVIncomeViewController>(shared_from_this());
    // On success, done gets the server's value. On failure the HUD is hidden here and done never
    // runs, so no confirmation appears.
    withdrawCell_->queryPreview(
        amount, [done](double money) { done(money); },
        [weak](const foundation::Error& error) {
            auto self = weak.lock();
            if (!self) return;
            ui::ProgressHUD::hideHUDForView(self->view(), true);
            ZVTopMessage::showTopMessage(error.text, 1);
        });
}

void ZVIncomeViewController::confirmWithdrawal(std::int64_t amount, double money,
                                               const std::string& account,
                                               const std::string& name) {
    const auto me = AccountManager::sharedAccountManager().credentials();
    // Kept in members because the request goes out only after the alert's button returns through
    // alertViewClickedButtonAtIndex. A later confirmation overwrites them.
    commitParams_ = std::make_shared<MakeWithdrawParams>(me.uid, me.token, amount);
    commitAmount_ = amount;
    // Fixed now, so the success alert names the amount and value that were confirmed.
    commitSuccessTip_ =
        format("申请提现%lldSprock(%.2f元)，系统确认后将在2个工作日内将现金转入到你的支付宝帐号 ",
               amount, money);
    auto alert = std::make_shared<ui::AlertView>(
        "确认信息",
        format("提现%lldSprock(%.2f元) 到支付宝帐号: ", amount, money) + account + " (" + name +
            ")",
        std::static_pointer_cast<ZVIncomeViewController>(shared_from_this()), "取消",
        std::vector<std::string>{"确定"});
    alert->setTag(kAlertConfirm);
    alert->show();
}

void ZVIncomeViewController::alertViewClickedButtonAtIndex(ui::AlertView& alertView,
                                                           long buttonIndex) {
    // Both alerts list cancel first and one other button, so index 1 is that other button.
    if (buttonIndex != 1) return;
    if (alertView.tag() == kAlertConfirm) {
        makeWithdraw();
    } else if (alertView.tag() == kAlertBind) {
        if (auto nav = navigationController())
            nav->pushViewController(std::make_shared<ZVBindAlipayAccountViewController>(), true);
    }
}

void ZVIncomeViewController::makeWithdraw() {
    // Nothing is sent unless confirmWithdrawal has prepared the parameters.
    if (!commitParams_) return;
    auto hud = ui::ProgressHUD::showHUDAddedTo(view(), true);
    hud->setMode(ui::ProgressHUD::Mode::Determinate);
    std::weak_ptr<ZVIncomeViewController> weak =
        std::static_pointer_cast<ZVIncomeViewController>(shared_from_this());
    // Copied now; the success callback uses this copy even if a later confirmation replaces
    // commitAmount_.
    const std::int64_t amount = commitAmount_;
    AccountRequestOperator::makeWithdraw(
        *commitParams_,
        [weak, amount] {
            auto self = weak.lock();
            if (!self) return;
            ui::ProgressHUD::hideHUDForView(self->view(), true);
            // The amount confirmed, not what the field may hold by now.
            self->currentSprock_ -= amount;
            // Pushes the lowered balance to the header and to the amount row's maximum without
            // querying the server again.
            self->updateSprockInfo();
            std::make_shared<ui::AlertView>("已提交申请", self->commitSuccessTip_,
                                            std::weak_ptr<ui::AlertViewDelegate>(), "确定")
                ->show();
        },
        [weak](const foundation::Error& error) {
            auto self = weak.lock();
            if (!self) return;
            ui::ProgressHUD::hideHUDForView(self->view(), true);
            ZVTopMessage::showTopMessage("提交失败:" + error.text, 1);
        });
}
