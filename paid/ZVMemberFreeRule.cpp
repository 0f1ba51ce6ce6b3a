/*
 * Builds the unlock dialog from a price and the viewer's membership; the caller presents it, and
 * the unlock and join actions run only when they are set. The three tests below all compare
 * against kMemberFreePrice, so changing that constant moves the struck amount, the free wording
 * and the membership offer together.
 */
#include "paid/ZVMemberFreeRule.h"

#include "platform/ui/AlertController.h"

namespace {

// Where the struck-through amount starts, in UTF-16 units: just after
// "解锁价格: ".
constexpr std::size_t kStrikeFrom = 6;

}  // namespace

std::shared_ptr<ui::AlertController> ZVMemberFreeRule::unlockAlert(
    const std::string& title, long long price, bool member, std::function<void()> unlock,
    std::function<void()> joinMembership) {
    const std::string line = "解锁价格: " + std::to_string(price) + "Mibble";
    auto alert =
        ui::AlertController::alertControllerWithTitle(title, "", ui::AlertController::Style::Alert);
    if (member && price == kMemberFreePrice) {
        gfx::AttributedString struck(line);
        gfx::TextAttributes strike;
        strike.strikethroughStyle = gfx::UnderlineStyle::Single;
        // For a price of 100 the line is 15 UTF-16 units long, so the range {6, 9} strikes
        // "100Mibble" and leaves the label before it plain.
        struck.addAttributes(strike, {kStrikeFrom, struck.length() - kStrikeFrom});
        alert->setAttributedMessage(std::move(struck));
    } else {
        alert->setMessage(line);
    }

    using Style = ui::AlertAction::Style;
    alert->addAction(ui::AlertAction::actionWithTitle("取消", Style::Default));
    // Example: a member at 50 gets the free wording with no strike, while a member at 150 gets the
    // plain wording.
    alert->addAction(ui::AlertAction::actionWithTitle(
        member && price <= kMemberFreePrice ? "免费解锁" : "解锁", Style::Default,
        [unlock = std::move(unlock)](ui::AlertAction&) {
            if (unlock) unlock();
        }));
    if (!member && price == kMemberFreePrice)
        alert->addAction(
            ui::AlertAction::actionWithTitle("加入会员，免费解锁", Style::Default,
                                             [join = std::move(joinMembership)](ui::AlertAction&) {
                                                 if (join) join();
                                             }));
    return alert;
}
