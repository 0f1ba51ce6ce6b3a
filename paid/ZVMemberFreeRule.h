#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace ui {
class AlertController;
}  // namespace ui

// The one rule of the system for paid photo sets and videos. A viewer is a
// member of the author only with membership status exactly 1. A member
// unlocks content priced at most 100 Mibble free; at exactly 100 a member
// sees the amount struck through and a non-member is offered the membership.
// The server decides what an unlock charges: the dialog only words the offer.
class ZVMemberFreeRule {
  public:
    static constexpr long long kMemberFreePrice = 100;

    static bool isMember(const std::optional<long long>& membershipStatus) {
        return membershipStatus && *membershipStatus == 1;
    }

    // The unlock dialog: the price line "解锁价格: <price>Mibble" (its amount
    // struck through for a member at exactly 100), then "取消", "免费解锁" or
    // "解锁" running unlock, and for a non-member at exactly 100
    // "加入会员，免费解锁" running joinMembership.
    static std::shared_ptr<ui::AlertController> unlockAlert(const std::string& title,
                                                            long long price, bool member,
                                                            std::function<void()> unlock,
                                                            std::function<void()> joinMembership);
};
