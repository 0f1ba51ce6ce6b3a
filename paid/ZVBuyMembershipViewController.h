#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "account/AccountModel.h"
#include "app/ZVBaseViewController.h"
#include "paid/ZVBuyMembershipResultViewController.h"
#include "platform/ui/AlertView.h"

class ZVInsetsTextField;
class ZVMembershipCardView;
class ZVMembershipModel;

namespace ui {
class Button;
class ImageView;
class Label;
class ScrollView;
}  // namespace ui

// Becoming a member of another user: one, six or twelve months paid in
// Mibble, or a membership code redeemed, with the balance and a way to
// recharge. Always the root of its own navigation controller, presented
// modally; it closes by dismissing that. A success covers the screen and its
// bar with the result overlay, which ends the screen.
class ZVBuyMembershipViewController : public ZVBaseViewController,
                                      public ZVBuyMembershipResultDelegate,
                                      public ui::AlertViewDelegate {
  public:
    static constexpr int kConfirmAlertTag = 1;
    static constexpr int kRechargeAlertTag = 2;
    // The server's answer when the Mibble balance is too low.
    static constexpr long long kBalanceTooLow = -5000;
    static constexpr const char* kNotificationGotoChannel = "NotificationGotoChannel";

    // status: the viewer's membership of uid (0 never a member, 1 member,
    // 2 expired); only 0 against any other value matters here.
    ZVBuyMembershipViewController(ZVNumberField uid, ZVTextField nickName, long long mStatus);

    const ZVNumberField& uid() const { return uid_; }
    const ZVTextField& nickName() const { return nickName_; }
    long long membershipStatus() const { return membershipStatus_; }
    // The offer sent as "membershipType": 1, 2 or 3.
    long long membershipBuyType() const { return membershipBuyType_; }
    bool hasFollow() const { return hasFollow_; }
    const ZVNumberField& toDefaultChannelId() const { return toDefaultChannelId_; }

    void viewDidLoad() override;
    // Reads the follow status and the balance again on every appearance.
    void viewWillAppear(bool animated) override;

    void initViews();
    void reloadData();
    // 1, 2 or 3 marks that offer; any other value changes nothing.
    void updateForClickBtn(long long type);
    void clickOneMonth() { updateForClickBtn(1); }
    void clickSixMonth() { updateForClickBtn(2); }
    void clickOneYear() { updateForClickBtn(3); }
    void clickBuy();
    void clickRecharge();
    void onClickClose();
    void onClickMembershipCode();
    void onClickCloseMembershipCode();
    void onClickMembershipCodeCommit();
    void onClickMembershipCodeBackground();

    void alertViewClickedButtonAtIndex(ui::AlertView& alertView, long buttonIndex) override;
    void onCloseBuyMembershipResult() override;

    // The result overlay over the screen and its bar: the card turns in, the
    // channel button grows below it, the glow turns and two lights cross it.
    void initResultView(const std::shared_ptr<ZVMembershipModel>& membership);
    // Dismisses the screen, then opens the owner's channel when one is known.
    void onClickChannelEnter();

    // ---- Views (none before the view loads)
    const std::shared_ptr<ui::ScrollView>& backgroundScroll() const { return backgroundScroll_; }
    const std::shared_ptr<ui::Label>& labelHeader() const { return labelHeader_; }
    const std::shared_ptr<ui::Button>& btnMembershipCode() const { return btnMembershipCode_; }
    struct Offer {
        std::shared_ptr<ui::View> space;
        std::shared_ptr<ui::Label> duration;
        std::shared_ptr<ui::Label> price;
    };
    // Index 0, 1, 2: one, six, twelve months.
    const Offer& offer(std::size_t index) const { return offers_.at(index); }
    const std::shared_ptr<ui::Button>& btnBuy() const { return btnBuy_; }
    const std::shared_ptr<ui::Label>& labelMyBean() const { return labelMyBean_; }
    const std::shared_ptr<ui::ImageView>& iconMyBean() const { return iconMyBean_; }
    const std::shared_ptr<ui::Button>& btnRecharge() const { return btnRecharge_; }
    const std::shared_ptr<ui::View>& membershipCodeBackground() const {
        return membershipCodeBackground_;
    }
    const std::shared_ptr<ui::View>& membershipCodeSpace() const { return membershipCodeSpace_; }
    const std::shared_ptr<ZVInsetsTextField>& membershipCodeTextField() const {
        return membershipCodeTextField_;
    }
    const std::shared_ptr<ui::View>& viewResultBackground() const { return viewResultBackground_; }
    const std::shared_ptr<ZVMembershipCardView>& viewResultCard() const { return viewResultCard_; }
    const std::shared_ptr<ui::Button>& btnResultClose() const { return btnResultClose_; }
    const std::shared_ptr<ui::Button>& btnResultChannelEnter() const {
        return btnResultChannelEnter_;
    }
    const std::shared_ptr<ui::ImageView>& imageViewRadial() const { return imageViewRadial_; }
    const std::shared_ptr<ui::ImageView>& imageViewTopLight() const { return topLight_; }
    const std::shared_ptr<ui::ImageView>& imageViewBottomLight() const { return bottomLight_; }

  private:
    std::shared_ptr<ZVBuyMembershipViewController> self();
    void buildOffers(double top);
    void buildBuyButton();
    void buildBalanceRow();
    void layoutBalanceRow();
    void buildCodePanel();
    void buy(std::optional<std::string> code, bool offerRecharge);
    void showAlert(std::string title, std::string message, std::optional<std::string> cancel,
                   std::vector<std::string> others, int tag, bool withDelegate);
    // The reveal's stages, each started by the previous one's completion.
    void revealStage(int stage);

    ZVNumberField uid_;
    ZVTextField nickName_;
    long long membershipStatus_ = 0;
    long long membershipBuyType_ = 0;
    bool hasFollow_ = false;
    ZVNumberField toDefaultChannelId_;

    std::shared_ptr<ui::ScrollView> backgroundScroll_;
    std::shared_ptr<ui::Label> labelHeader_;
    std::shared_ptr<ui::Button> btnMembershipCode_;
    std::vector<Offer> offers_;
    std::shared_ptr<ui::Button> btnBuy_;
    std::shared_ptr<ui::Label> labelBalanceTitle_;
    std::shared_ptr<ui::Label> labelMyBean_;
    std::shared_ptr<ui::ImageView> iconMyBean_;
    std::shared_ptr<ui::Button> btnRecharge_;
    double balanceRowTop_ = 0;
    std::shared_ptr<ui::View> separator_;
    std::shared_ptr<ui::ImageView> perks_;
    std::shared_ptr<ui::View> membershipCodeBackground_;
    std::shared_ptr<ui::View> membershipCodeSpace_;
    std::shared_ptr<ZVInsetsTextField> membershipCodeTextField_;

    std::shared_ptr<ui::View> viewResultBackground_;
    std::shared_ptr<ZVMembershipCardView> viewResultCard_;
    std::shared_ptr<ui::Button> btnResultClose_;
    std::shared_ptr<ui::Button> btnResultChannelEnter_;
    std::shared_ptr<ui::ImageView> imageViewRadial_;
    std::shared_ptr<ui::ImageView> topLight_;
    std::shared_ptr<ui::ImageView> bottomLight_;
};
