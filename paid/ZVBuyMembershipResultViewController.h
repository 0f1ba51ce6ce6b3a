#pragma once

#include <functional>
#include <memory>

#include "app/ZVBaseViewController.h"

class ZVMembershipCardView;
class ZVMembershipModel;

namespace ui {
class BarButtonItem;
class View;
}  // namespace ui

// Told that the result card of a purchase was closed (after its dismissal).
class ZVBuyMembershipResultDelegate {
  public:
    virtual ~ZVBuyMembershipResultDelegate() = default;
    virtual void onCloseBuyMembershipResult() = 0;
};

// One membership as its card. Card mode (notForBuyResult) is pushed and left
// by the back button; result mode adds the congratulation banner and a close
// button, for presenting. Built once when the view loads; reads nothing from
// the server.
class ZVBuyMembershipResultViewController : public ZVBaseViewController {
  public:
    static constexpr double kMargin = 26;

    explicit ZVBuyMembershipResultViewController(std::shared_ptr<ZVMembershipModel> membership);

    const std::shared_ptr<ZVMembershipModel>& membershipModel() const { return membership_; }
    bool notForBuyResult() const { return notForBuyResult_; }
    void setNotForBuyResult(bool on) { notForBuyResult_ = on; }
    // Held weakly; set by the opener before the view loads.
    std::shared_ptr<ZVBuyMembershipResultDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<ZVBuyMembershipResultDelegate> d) { delegate_ = std::move(d); }

    // The grey close button at its image's own size, as a bar item (also the
    // buy screen's).
    static std::shared_ptr<ui::BarButtonItem> closeBarItem(std::function<void()> action);

    void viewDidLoad() override;
    // Result mode's close button: dismisses at once, then tells the delegate.
    void onClickClose();

    // None in card mode.
    const std::shared_ptr<ui::View>& banner() const { return banner_; }
    const std::shared_ptr<ZVMembershipCardView>& card() const { return card_; }

  private:
    std::shared_ptr<ZVMembershipModel> membership_;
    bool notForBuyResult_ = false;
    std::weak_ptr<ZVBuyMembershipResultDelegate> delegate_;
    std::shared_ptr<ui::View> banner_;
    std::shared_ptr<ZVMembershipCardView> card_;
};
