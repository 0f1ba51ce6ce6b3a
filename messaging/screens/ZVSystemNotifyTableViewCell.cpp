/*
 * Builds a fixed-height notification row. initViews creates the subviews once, at the current
 * screen width, and setSystemNotify fills them from the model. updateRightSide then picks what the
 * right edge shows by type: a resource thumbnail, a follow state fetched from the server, or a
 * fixed check image. Taps on the avatar, the nickname and the transparent right-hand checkSpace go
 * to a weakly held delegate.
 */
#include "messaging/screens/ZVSystemNotifyTableViewCell.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "account/ZVUserInfoSimpleModel.h"
#include "app/ZVHelp.h"
#include "messaging/ZVSystemNotifyModel.h"
#include "people/ZVContactRequestOperator.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/Text.h"
#include "platform/foundation/Value.h"
#include "platform/graphics/AttributedString.h"
#include "platform/kits/analytics/Analytics.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "ui/MHPrettyDate.h"
#include "ui/NSString+Helpers.h"
#include "ui/UIColor+Hex.h"
#include "ui/ZVAvatarView.h"

namespace {

constexpr double kAvatarSide = 50;
// This is 72 points: a 12-point margin, the 50-point avatar and a 10-point gap. The time label
// starts at the same x.
constexpr double kTextLeft = 12 + kAvatarSide + 10;
constexpr double kTop = 12.5;
constexpr double kThumbSide = 50;

double screenWidth() {
    return ui::Screen::main().bounds().width();
}

// Absent numbers count as 0, so a missing type or uid takes the default or system branch.
long long number(const std::optional<long long>& n) {
    return n.value_or(0);
}

}  // namespace

ZVSystemNotifyTableViewCell::ZVSystemNotifyTableViewCell(ui::TableViewCellStyle style,
                                                         std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)) {
    initViews();
}

ZVSystemNotifyTableViewCell::~ZVSystemNotifyTableViewCell() = default;

void ZVSystemNotifyTableViewCell::initViews() {
    const double w = screenWidth();
    setBackgroundColor(gfx::Color::whiteColor());
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    // Builds a recognizer that runs the given member function only once the gesture is recognized;
    // the avatar, nickname and right-hand area share it.
    auto tap = [this](void (ZVSystemNotifyTableViewCell::*action)()) {
        return std::make_shared<ui::TapGestureRecognizer>([this, action](ui::GestureRecognizer& g) {
            if (g.state() == ui::GestureState::Recognized) (this->*action)();
        });
    };

    avatarView_ = std::make_shared<ZVAvatarView>(kAvatarSide);
    avatarView_->setFrame({12, kTop, kAvatarSide, kAvatarSide});
    avatarView_->addGestureRecognizer(tap(&ZVSystemNotifyTableViewCell::onAvatarTap));
    contentView()->addSubview(avatarView_);

    // The width leaves the right 75 points to checkSpace; the height is set in updateViews once
    // the text is known.
    labelContent_ = std::make_shared<ui::Label>(gfx::Rect{kTextLeft, kTop, w - kTextLeft - 75, 0});
    labelContent_->setFont(gfx::Font::systemFont(13));
    labelContent_->setTextColor(colorWithHexColorString("7e7e7e", 1));
    labelContent_->setTextAlignment(gfx::TextAlignment::Left);
    labelContent_->setNumberOfLines(2);
    contentView()->addSubview(labelContent_);

    // Added after the content label so it is drawn over the content's prefix; its taps act like
    // avatar taps.
    labelTitle_ = std::make_shared<ui::Label>(gfx::Rect{kTextLeft, kTop, 0, 0});
    labelTitle_->setFont(gfx::Font::systemFont(13));
    labelTitle_->setTextColor(colorWithHexColorString("00aaee", 1));
    labelTitle_->setUserInteractionEnabled(true);
    labelTitle_->addGestureRecognizer(tap(&ZVSystemNotifyTableViewCell::onAvatarTap));
    contentView()->addSubview(labelTitle_);

    labelTime_ = std::make_shared<ui::Label>(gfx::Rect{72, 52, w - 140, 12});
    labelTime_->setFont(gfx::Font::systemFont(10));
    labelTime_->setTextColor(colorWithHexColorString("7e7e7e", 1));
    labelTime_->setTextAlignment(gfx::TextAlignment::Left);
    labelTime_->setBackgroundColor(gfx::Color::clear());
    contentView()->addSubview(labelTime_);

    imageViewMembershipIcon_ =
        std::make_shared<ui::ImageView>(gfx::Image::named("membership_icon"));
    imageViewMembershipIcon_->setHidden(true);
    contentView()->addSubview(imageViewMembershipIcon_);

    // Holds a text resource; it ignores touches so that taps reach checkSpace above it.
    rightContentSpace_ =
        std::make_shared<ui::View>(gfx::Rect{w - 62, kTop, kThumbSide, kThumbSide});
    rightContentSpace_->setBackgroundColor(colorWithHexColorString("808080", 1));
    rightContentSpace_->layer()->setCornerRadius(5);
    rightContentSpace_->setClipsToBounds(true);
    rightContentSpace_->setUserInteractionEnabled(false);
    rightContentSpace_->setHidden(true);
    contentView()->addSubview(rightContentSpace_);

    // Spans the full row height and is added after the other right-hand views, so taps anywhere in
    // the right 75 points reach onCheckTap.
    checkSpace_ = std::make_shared<ui::View>(gfx::Rect{w - 75, 0, 75, kHeight});
    checkSpace_->setBackgroundColor(gfx::Color::clear());
    checkSpace_->addGestureRecognizer(tap(&ZVSystemNotifyTableViewCell::onCheckTap));
    contentView()->addSubview(checkSpace_);

    bottomLine_ = std::make_shared<ui::View>(gfx::Rect{0, kHeight - 0.5, w, 0.5});
    bottomLine_->setBackgroundColor(colorWithHexColorString("dedede", 1));
    addSubview(bottomLine_);
}

void ZVSystemNotifyTableViewCell::setSystemNotify(std::shared_ptr<ZVSystemNotifyModel> notify) {
    systemNotify_ = std::move(notify);
    // A null notification is stored, but the views keep what they showed before.
    if (systemNotify_) updateViews();
}

void ZVSystemNotifyTableViewCell::updateViews() {
    auto& notify = *systemNotify_;
    // Puts an empty sender on the shared model, so the lines below can dereference it.
    if (!notify.userInfoSimple) notify.userInfoSimple = std::make_shared<ZVUserInfoSimpleModel>();
    auto& sender = *notify.userInfoSimple;

    // A uid of 0, or none, is the system: its icon is set and the nickname is cleared on the
    // model, so no title or prefix appears.
    if (number(sender.uid) == 0) {
        // The system's icon is final: no avatar download may replace it later.
        avatarView_->imageViewAvatar()->setImage(gfx::Image::named("notification_system"));
        sender.nickName = "";
    } else if (!isNull(sender.avatarUrl)) {
        // A sender without an avatar URL keeps whatever image the avatar view already holds.
        avatarView_->updateWithUserInfoSimpleModel(sender);
    }

    labelTitle_->setText(sender.nickName.value_or(""));
    labelTitle_->sizeToFit();
    const gfx::Rect title = labelTitle_->frame();
    labelTitle_->setFrame({kTextLeft, kTop, title.width(), title.height()});

    const char* badge = nullptr;
    // Status 1 shows the colour badge, 2 the grey one, and any other value hides it; the badge
    // sits 2 points right of the title, centred on it.
    if (sender.membershipStatus == 1) badge = "membership_icon";
    if (sender.membershipStatus == 2) badge = "membership_icon_grey";
    imageViewMembershipIcon_->setHidden(!badge);
    if (badge) {
        imageViewMembershipIcon_->setImage(gfx::Image::named(badge));
        imageViewMembershipIcon_->sizeToFit();
        const gfx::Size s = imageViewMembershipIcon_->frame().size;
        const gfx::Rect t = labelTitle_->frame();
        imageViewMembershipIcon_->setFrame(
            {t.maxX() + 2, t.y() + (t.height() - s.height) / 2, s.width, s.height});
    }

    // The prefix only reserves room: the blue nickname and the badge sit on it.
    const std::string nick = sender.nickName.value_or("");
    // For "Ann" with a badge, the prefix is "Ann" plus five spaces, 8 UTF-16 units.
    const std::string prefix = nick.empty() ? "" : nick + (badge ? "     " : " ");
    const std::string content = notify.content.value_or("");
    gfx::TextAttributes grey;
    grey.font = gfx::Font::systemFont(13);
    grey.foregroundColor = colorWithHexColorString("7e7e7e", 1);
    gfx::AttributedString text(prefix + content, grey);
    gfx::TextAttributes white = grey;
    white.foregroundColor = colorWithHexColorString("ffffff", 1);
    // The attribute range counts UTF-16 units, hence utf16Length rather than the byte size of the
    // prefix.
    text.setAttributes(white, {0, foundation::utf16Length(prefix)});
    labelContent_->setAttributedText(text);
    const double maxWidth = screenWidth() - kTextLeft - 75;
    // The 1000-point height only leaves room for the two allowed lines; capping the width keeps
    // long text clear of checkSpace.
    const gfx::Size fit = labelContent_->sizeThatFits({maxWidth, 1000});
    labelContent_->setFrame({kTextLeft, kTop, std::min(fit.width, maxWidth), fit.height});

    // Integer division of the milliseconds drops the fraction before the conversion: 1,500 ms
    // becomes 1 second.
    const foundation::Date date(static_cast<double>(number(notify.timestamp) / 1000));
    labelTime_->setText(MHPrettyDate::prettyDateFromDate(date, 0));
    gfx::Rect time = labelTime_->frame();
    time.origin.y = labelContent_->frame().maxY() + 9;
    labelTime_->setFrame(time);

    updateRightSide();
}

void ZVSystemNotifyTableViewCell::updateRightSide() {
    // Types 1, 2, 4, 6 and 11 show a thumbnail, 3 a follow state, and 5 and 7 to 10 the check
    // image; any other type adds nothing on the right.
    switch (number(systemNotify_->type)) {
        case 1:
        case 2:
        case 4:
        case 6:
        case 11:
            showThumbnail();
            break;
        case 3:
            queryFollowStatus();
            break;
        case 5:
        case 7:
        case 8:
        case 9:
        case 10:
            showNamedImageOnRight("notify_check");
            break;
        default:
            break;
    }
}

void ZVSystemNotifyTableViewCell::showThumbnail() {
    const double w = screenWidth();
    const auto& notify = *systemNotify_;
    // Makes a new image view on each call and places it under checkSpace, so it does not take the
    // taps.
    resourceImage_ =
        std::make_shared<ui::ImageView>(gfx::Rect{w - 62, kTop, kThumbSide, kThumbSide});
    resourceImage_->setClipsToBounds(true);
    resourceImage_->layer()->setCornerRadius(4);
    resourceImage_->setContentMode(ui::ContentMode::ScaleAspectFill);
    contentView()->insertSubviewBelow(resourceImage_, checkSpace_.get());
    std::weak_ptr<ui::ImageView> weak = resourceImage_;
    // The loader holds the view weakly, so a load finishing after the view is gone sets nothing.
    thumbnailLoad_ = std::make_unique<kits::ImageLoadTarget>([weak](gfx::ImagePtr image) {
        if (auto view = weak.lock()) view->setImage(std::move(image));
    });

    // resourceType 0 puts text in the grey box, 1 and 4 a picture and 2 a voice icon. Type 3 loads
    // the resource URL with the notify_video icon centred on it.
    switch (number(notify.resourceType)) {
        case 0:
            if (isNull(notify.extContent)) break;
            // Made once and reused; it is fitted to at most 50 by 50 points and centred in the
            // box.
            if (!labelRightContent_) {
                labelRightContent_ = std::make_shared<ui::Label>();
                labelRightContent_->setTextColor(gfx::Color::whiteColor());
                labelRightContent_->setFont(gfx::Font::systemFont(9));
                labelRightContent_->setNumberOfLines(0);
                labelRightContent_->setBackgroundColor(gfx::Color::clear());
                rightContentSpace_->addSubview(labelRightContent_);
            }
            labelRightContent_->setText(*notify.extContent);
            {
                const gfx::Size fit = labelRightContent_->sizeThatFits({kThumbSide, kThumbSide});
                const double fw = std::min(fit.width, kThumbSide);
                const double fh = std::min(fit.height, kThumbSide);
                labelRightContent_->setFrame(
                    {(kThumbSide - fw) / 2, (kThumbSide - fh) / 2, fw, fh});
            }
            rightContentSpace_->setHidden(false);
            break;
        case 1:
        case 4:
            // The URL goes through the 300-by-300 helper, and the placeholder shows until the load
            // ends.
            if (notify.resourceUrl)
                thumbnailLoad_->setImage(ZVHelp::imageUrl300_300(notify.resourceUrl).value_or(""),
                                         gfx::Image::named("pic_placeholder"),
                                         kits::kImageRetryFailed, {}, {});
            break;
        case 2:
            resourceImageName_ = "notify_voice";
            resourceImage_->setImage(gfx::Image::named(resourceImageName_));
            break;
        case 3:
            if (isNull(notify.resourceUrl)) break;
            thumbnailLoad_->setImage(*notify.resourceUrl,
                                     gfx::Image::named("event_list_video_icon"),
                                     kits::kImageRetryFailed, {}, {});
            imageViewVideoIcon_ =
                std::make_shared<ui::ImageView>(gfx::Image::named("notify_video"));
            imageViewVideoIcon_->setCenter(
                {resourceImage_->bounds().width() / 2, resourceImage_->bounds().height() / 2});
            resourceImage_->addSubview(imageViewVideoIcon_);
            break;
        default:
            break;
    }
}

void ZVSystemNotifyTableViewCell::showNamedImageOnRight(const std::string& name) {
    resourceImageName_ = name;
    // Reuses an existing image view; only the first call creates one, again under checkSpace.
    if (!resourceImage_) {
        resourceImage_ = std::make_shared<ui::ImageView>();
        contentView()->insertSubviewBelow(resourceImage_, checkSpace_.get());
    }
    resourceImage_->setImage(gfx::Image::named(name));
    resourceImage_->sizeToFit();
    const gfx::Size s = resourceImage_->frame().size;
    // Right-aligns the image 12 points from the screen edge, centred in the 75-point row: a
    // 20-by-20 image lands at y 27.5.
    resourceImage_->setFrame(
        {screenWidth() - s.width - 12, (kHeight - s.height) / 2, s.width, s.height});
}

void ZVSystemNotifyTableViewCell::queryFollowStatus() {
    const auto& sender = systemNotify_->userInfoSimple;
    // A notification without a sender asks about uid 0.
    const long long uid = sender ? number(sender->uid) : 0;
    // The row stays alive until its answer has been drawn.
    auto me = std::static_pointer_cast<ZVSystemNotifyTableViewCell>(shared_from_this());
    ZVContactRequestOperator::queryFollowStatus(
        {uid},
        [me](const nlohmann::json& answer) {
            const foundation::Value list(answer);
            // Anything but a single true entry, including an empty list, shows the follow image.
            me->isFollow_ = list.size() == 1 && list[0].boolValue();
            me->showNamedImageOnRight(me->isFollow_ ? "notify_followed" : "notify_follow");
        },
        [](const foundation::Error&) {});
}

void ZVSystemNotifyTableViewCell::onAvatarTap() {
    kits::Analytics::shared().event("ring_head");
    // When the delegate is gone, only the analytics event is sent.
    if (auto d = delegate()) d->onAvatarClick(*this, systemNotify_);
}

void ZVSystemNotifyTableViewCell::onCheckTap() {
    if (!systemNotify_) return;
    const long long type = number(systemNotify_->type);
    if (type == 3) {
        // For a user already followed the tap ends here, and the delegate is not called.
        if (isFollow_) return;
        // Shows the followed image at once, before the delegate's follow request has any outcome.
        showNamedImageOnRight("notify_followed");
        kits::Analytics::shared().event("ring_follow");
    } else if (type == 5) {
        kits::Analytics::shared().event("ring_reply");
    } else if (number(systemNotify_->resourceType) == 2) {
        kits::Analytics::shared().event("ring_pic");
    }
    // Each tap that gets this far reaches the delegate, including types whose right side shows
    // nothing.
    if (auto d = delegate()) d->onCheckClick(*this, systemNotify_);
}
