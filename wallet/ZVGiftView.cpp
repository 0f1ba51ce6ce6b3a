/*
 * Builds and runs the gift panel. create asks for the catalogue, and whichever of its success or
 * failure replies comes first builds the view once through setupView, guarded by built_. The gift
 * row keeps tiles only for the visible catalogue indexes: it maps each index to a tile and
 * recycles tiles that scroll out, so selectedGift_ holds a catalogue index rather than a tile.
 * Sending reads the chosen index and the count label and calls the gift request; on success it
 * hands a send record to the call screen's banner queue and refreshes the balance. Balance
 * refreshes also follow every purchase notification, and each relayout of the balance line moves
 * the recharge button and the count box.
 */
#include "wallet/ZVGiftView.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "account/AccountManager.h"
#include "account/UserInfo.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "ui/UIColor+Hex.h"
#include "ui/ZVTopMessage.h"
#include "wallet/ZVGiftItemView.h"
#include "wallet/ZVGiftModel.h"
#include "wallet/ZVGiftRequesOperator.h"
#include "wallet/ZVGiftSendModel.h"
#include "wallet/ZVGiftSendView.h"
#include "wallet/ZVIAPHelper.h"
#include "wallet/ZVWealthModel.h"
#include "wallet/ZVWealthQuery.h"

// Posted with no object by purchaseAction, both from the recharge button and from the low-balance
// alert's second button.
const char* const kZVOpenPurchaseNotification = "OpenPurchase";

namespace {

// The base is the dark panel body. Its top lies at height() minus this, so 237 − 210 puts it 27
// points down, leaving room for the close button that straddles its edge.
constexpr double kBaseHeight = 210;
constexpr double kTileTop = 25;  // below the base's top
constexpr double kCountBoxWidth = 125, kCountBoxHeight = 25;
constexpr double kSendWidth = 51;
constexpr double kMenuWidth = 74, kMenuRowHeight = 30;
// A failed send whose error code equals this shows the recharge alert instead of the error text.
constexpr long kLowBalanceStatus = -5000;

// White system-font label used for the balance and the count menu rows; callers set its frame and
// text.
std::shared_ptr<ui::Label> whiteLabel(double size) {
    auto label = std::make_shared<ui::Label>();
    label->setFont(gfx::Font::systemFont(size));
    label->setTextColor(gfx::Color::whiteColor());
    return label;
}

}  // namespace

ZVGiftView::ZVGiftView(const gfx::Rect& frame) : ui::View(frame) {}

std::shared_ptr<ZVGiftView> ZVGiftView::create(const gfx::Rect& frame, ZVNumberField eventId,
                                               ZVNumberField toUid) {
    auto panel = std::make_shared<ZVGiftView>(frame);
    panel->eventId_ = eventId;
    panel->toUid_ = toUid;
    std::weak_ptr<ZVGiftView> weak = panel;
    // The callbacks hold the panel weakly, so a reply that arrives after the panel is gone builds
    // nothing.
    ZVGiftRequesOperator::getGiftListSuccess(
        [weak](ZVGiftRequesOperator::GiftList gifts) {
            if (auto self = weak.lock()) self->setGifts(std::move(gifts));
        },
        // Without a catalogue the panel still gets its base, so it can be closed.
        [weak](const foundation::Error&) {
            if (auto self = weak.lock()) self->setupView();
        });
    // The observer is registered before the panel is built, so onPurchased can arrive while
    // labelBean_ is still null; queryWealth checks for that.
    foundation::NotificationCenter::defaultCenter().addObserver(
        panel, IAPHelperProductPurchasedNotification, &ZVGiftView::onPurchased);
    return panel;
}

void ZVGiftView::setGiftSendView(std::shared_ptr<ZVGiftSendView> giftSendView) {
    giftSendView_ = std::move(giftSendView);
}

void ZVGiftView::setGifts(std::vector<std::shared_ptr<ZVGiftModel>> gifts) {
    // A catalogue that arrives after the panel is built is dropped, whether it comes from a second
    // call or after the failure path.
    if (built_) return;
    gifts_ = std::move(gifts);
    setupView();
}

void ZVGiftView::setupView() {
    // built_ is set first, so the two reply paths and setGifts build the view at most once between
    // them.
    if (built_) return;
    built_ = true;
    auto self = std::static_pointer_cast<ZVGiftView>(shared_from_this());
    const double width = bounds().size.width;
    // height() is the class's fixed 237, not this view's frame height, so the base and everything
    // placed from it sit at the same offsets whatever frame create was given.
    const double baseTop = height() - kBaseHeight;

    addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>(
        [weak = std::weak_ptr<ZVGiftView>(self)](ui::GestureRecognizer& g) {
            if (auto s = weak.lock()) s->tapView(g);
        }));

    base_ = std::make_shared<ui::View>(gfx::Rect{0, baseTop, width, kBaseHeight});
    base_->setBackgroundColor(colorWithHexColorString("1c1d22", 0.94));
    addSubview(base_);

    auto close = ui::Button::buttonWithType(ui::ButtonType::Custom);
    // The 55-point button's centre lies on the base's top edge, so half of it sits over the call
    // screen.
    close->setFrame({width / 2 - 27.5, baseTop - 27.5, 55, 55});
    close->setImage(gfx::Image::named("gift_icon"));
    close->layer()->setCornerRadius(27.5);
    close->setAccessibilityLabel("关闭");
    close->addTarget(self, &ZVGiftView::closeAction, ui::ControlEvents::TouchUpInside);

    // Four tiles fill the width; more lie to the right, reached by scrolling.
    tileWidth_ = std::max((width - 25) / 4, 1.0);
    // On a 375-point width each tile is (375 − 25) / 4 = 87.5 wide. The row starts 3 points above
    // the tiles and is 116 high, leaving 3 points above and below the 110-point tiles.
    giftRow_ =
        std::make_shared<ui::ScrollView>(gfx::Rect{0, baseTop + kTileTop - 3, width, 110 + 6});
    giftRow_->setShowsHorizontalScrollIndicator(false);
    giftRow_->setAlwaysBounceVertical(false);
    addSubview(giftRow_);
    // Content width is an 8-point margin, then n tiles with 3-point gaps, then another 8-point
    // margin. Ten gifts at 87.5 give 8 + 10 × 90.5 − 3 + 8 = 918; with no gifts it is 13 and the
    // row cannot scroll.
    giftRow_->setContentSize(
        {8 + static_cast<double>(gifts_.size()) * (tileWidth_ + 3) - 3 + 8, 110 + 6});
    // The first gift starts chosen. With an empty catalogue nothing is chosen, and sendGift
    // refuses.
    if (!gifts_.empty()) selectedGift_ = 0;
    // The panel observes its own row, so each scroll re-runs layoutGiftTiles.
    giftRow_->addObserver(std::weak_ptr<ui::ScrollViewObserver>(self));
    layoutGiftTiles();
    addSubview(close);  // over the row's top edge

    labelBean_ = whiteLabel(12);
    labelBean_->setText("Mibble：");
    addSubview(labelBean_);

    purchaseButton_ = ui::Button::buttonWithType(ui::ButtonType::Custom);
    purchaseButton_->setTitle("充值");
    purchaseButton_->setTitleColor(colorWithHexColorString("ffd66b", 1));
    purchaseButton_->titleLabel()->setFont(gfx::Font::systemFont(13));
    purchaseButton_->layer()->setBorderWidth(0.5);
    purchaseButton_->layer()->setBorderColor(colorWithHexColorString("ffd66b", 1));
    purchaseButton_->layer()->setCornerRadius(11);
    purchaseButton_->addTarget(self, &ZVGiftView::purchaseAction, ui::ControlEvents::TouchUpInside);
    addSubview(purchaseButton_);

    countBox_ = std::make_shared<ui::View>(
        gfx::Rect{width - 24 - kCountBoxWidth, 0, kCountBoxWidth, kCountBoxHeight});
    countBox_->setBackgroundColor(gfx::Color::whiteColor());
    countBox_->layer()->setCornerRadius(3);
    countBox_->setClipsToBounds(true);
    countBox_->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>(
        [weak = std::weak_ptr<ZVGiftView>(self)](ui::GestureRecognizer&) {
            if (auto s = weak.lock()) s->clickLabelCount();
        }));
    addSubview(countBox_);
    imageViewPopupIcon_ = std::make_shared<ui::ImageView>(gfx::Image::named("triangle_up"));
    imageViewPopupIcon_->setFrame({10, (kCountBoxHeight - 6) / 2, 8, 6});
    countBox_->addSubview(imageViewPopupIcon_);
    auto send = ui::Button::buttonWithType(ui::ButtonType::Custom);
    send->setFrame({kCountBoxWidth - kSendWidth, 0, kSendWidth, kCountBoxHeight});
    send->setTitle("赠送");
    send->setTitleColor(gfx::Color::whiteColor());
    send->titleLabel()->setFont(gfx::Font::systemFont(13));
    send->setBackgroundColor(colorWithHexColorString("ff4d6d", 1));
    send->addTarget(self, &ZVGiftView::sendGift, ui::ControlEvents::TouchUpInside);
    countBox_->addSubview(send);
    labelCount_ = std::make_shared<ui::Label>(
        gfx::Rect{18, 0, kCountBoxWidth - kSendWidth - 18, kCountBoxHeight});
    labelCount_->setFont(gfx::Font::systemFont(14));
    labelCount_->setTextColor(colorWithHexColorString("191919", 1));
    labelCount_->setTextAlignment(gfx::TextAlignment::Center);
    labelCount_->setText("1");
    countBox_->addSubview(labelCount_);

    // Must run before the menu is made, because the menu is placed from the count box's y, and
    // only this sets it.
    layoutBalanceLine();

    const double menuHeight = kMenuRowHeight * std::size(kCountChoices);
    // The menu sits 3 points above the count box, left-aligned with it, and is 150 high for five
    // 30-point rows. It is placed once here and does not follow later balance-line layouts.
    viewCountMenu_ = std::make_shared<ui::View>(
        gfx::Rect{countBox_->frame().origin.x, countBox_->frame().origin.y - 3 - menuHeight,
                  kMenuWidth, menuHeight});
    viewCountMenu_->setBackgroundColor(colorWithHexColorString("000000", 0.8));
    viewCountMenu_->layer()->setCornerRadius(3);
    viewCountMenu_->setHidden(true);
    addSubview(viewCountMenu_);
    for (std::size_t i = 0; i < std::size(kCountChoices); ++i) {
        auto row = whiteLabel(14);
        row->setFrame({0, kMenuRowHeight * i, kMenuWidth, kMenuRowHeight});
        row->setTextAlignment(gfx::TextAlignment::Center);
        row->setText(std::to_string(kCountChoices[i]));
        row->setUserInteractionEnabled(true);
        // Each row's tap handler reads the tapped label's own text, so the row text is the count
        // that gets sent.
        row->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>(
            [weak = std::weak_ptr<ZVGiftView>(self)](ui::GestureRecognizer& g) {
                if (auto s = weak.lock()) s->selectCount(g);
            }));
        viewCountMenu_->addSubview(row);
        // Adds a half-point divider centred on each boundary between rows, with none above the
        // first row.
        if (i > 0) {
            auto line = std::make_shared<ui::View>(
                gfx::Rect{0, kMenuRowHeight * i - 0.25, kMenuWidth, 0.5});
            line->setBackgroundColor(colorWithHexColorString("ffffff", 0.3));
            viewCountMenu_->addSubview(line);
        }
    }
    // Fills in the balance now that labelBean_ exists.
    queryWealth();
}

std::shared_ptr<ZVGiftItemView> ZVGiftView::makeTile() {
    // Tiles start blank; layoutGiftTiles fills each one with setGift before it shows.
    auto tile = ZVGiftItemView::create(std::nullopt, "", "", std::nullopt);
    tile->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>(
        [weak = std::weak_ptr<ZVGiftView>(
             std::static_pointer_cast<ZVGiftView>(shared_from_this()))](ui::GestureRecognizer& g) {
            if (auto s = weak.lock()) s->selectGift(g);
        }));
    return tile;
}

// Tiles only for the gifts whose place the row shows: a tile that scrolls out
// is kept aside and shows the next gift that scrolls in.
void ZVGiftView::layoutGiftTiles() {
    // Nothing is done before setupView has made the row, or with no gifts, where size() − 1 would
    // wrap.
    if (!giftRow_ || gifts_.empty()) return;
    const double step = tileWidth_ + 3;
    const gfx::Rect seen = giftRow_->bounds();
    const double lastIndex = static_cast<double>(gifts_.size() - 1);
    // Maps a point's x to the tile under it, clamped to the catalogue. With 90.5-point steps and
    // the row at offset 0 on a 375 width, x 0 gives floor(−8 / 90.5) = −1, clamped to 0, and x 375
    // gives floor(367 / 90.5) = 4. So indexes 0 to 4 get tiles, the fifth only partly seen.
    auto indexAt = [&](double x) {
        return static_cast<std::size_t>(std::clamp(std::floor((x - 8) / step), 0.0, lastIndex));
    };
    const std::size_t first = indexAt(seen.minX()), last = indexAt(seen.maxX());

    std::map<std::size_t, std::shared_ptr<ZVGiftItemView>> shown;
    // Tiles still in range keep their gift; the rest leave the row and go to the spare pile.
    for (auto& [index, tile] : tileOfGift_) {
        if (index >= first && index <= last) {
            shown.emplace(index, tile);
        } else {
            tile->removeFromSuperview();
            spareTiles_.push_back(tile);
        }
    }
    for (std::size_t i = first; i <= last; ++i) {
        if (shown.count(i)) continue;
        std::shared_ptr<ZVGiftItemView> tile;
        // Spares are reused first, so the tile count only grows to the most that were ever on
        // screen at once.
        if (spareTiles_.empty()) {
            tile = makeTile();
        } else {
            tile = spareTiles_.back();
            spareTiles_.pop_back();
        }
        const auto& gift = gifts_[i];
        // A tile is rebound every time it enters range; a missing image URL or name becomes an
        // empty string.
        tile->setGift(gift->giftId, gift->imgUrl.value_or(""), gift->name.value_or(""),
                      gift->price);
        tile->setFrame({8 + static_cast<double>(i) * step, 3, tileWidth_, 110});
        giftRow_->addSubview(tile);
        shown.emplace(i, tile);
    }
    tileOfGift_ = std::move(shown);
    // giftItemViews_ follows the map's ascending index order, so it lists the on-screen tiles in
    // catalogue order. The highlight is re-applied because a reused tile may still show its old
    // state.
    giftItemViews_.clear();
    for (auto& [index, tile] : tileOfGift_) {
        tile->setSelected(selectedGift_ == index);
        giftItemViews_.push_back(tile);
    }
}

void ZVGiftView::scrollViewContentOffsetDidChange(ui::ScrollView&) {
    layoutGiftTiles();
}

// The balance line sits on the base's bottom margin; the recharge button and
// the count box follow its centre and its width.
void ZVGiftView::layoutBalanceLine() {
    // sizeThatFits with an empty size measures the text at its natural size.
    const gfx::Size bean = labelBean_->sizeThatFits({});
    // Sits 25 points above the panel's fixed bottom: with height 237, the balance text ends at y
    // 212.
    const double bottom = height() - 25;
    labelBean_->setFrame({18, bottom - bean.height, bean.width, bean.height});
    const double centreY = labelBean_->frame().midY();
    // The 48 × 22 recharge button is centred on the text's midline, 25 points after the text ends,
    // so it moves right as the balance grows.
    purchaseButton_->setFrame({labelBean_->frame().maxX() + 25, centreY - 11, 48, 22});
    gfx::Rect box = countBox_->frame();
    // Only the count box's y changes; its x stays at width − 24 − 125.
    box.origin.y = centreY - kCountBoxHeight / 2;
    countBox_->setFrame(box);
}

void ZVGiftView::closeAction() {
    auto self = std::static_pointer_cast<ZVGiftView>(shared_from_this());
    // Slides the panel down by its fixed height over 0.3 s, then removes it. The weak completion
    // does nothing if the panel is already gone.
    ui::View::animate(
        0.3, [self] { self->setFrame(self->frame().offsetBy(0, height())); },
        [weak = std::weak_ptr<ZVGiftView>(self)](bool) {
            if (auto s = weak.lock()) s->removeFromSuperview();
        });
}

void ZVGiftView::purchaseAction() {
    foundation::NotificationCenter::defaultCenter().post(kZVOpenPurchaseNotification);
}

void ZVGiftView::selectGift(ui::GestureRecognizer& tap) {
    // Tiles are reused, so the tapped view is looked up in the index map. A view that is not among
    // the on-screen tiles leaves the choice as it was.
    auto tapped = tap.view();
    for (auto& [index, tile] : tileOfGift_)
        if (tile == tapped) selectedGift_ = index;
    for (auto& [index, tile] : tileOfGift_) tile->setSelected(selectedGift_ == index);
    // Choosing a gift also closes an open count menu.
    if (viewCountMenu_ && !viewCountMenu_->isHidden()) setCountMenuHidden(true, true);
}

void ZVGiftView::clickLabelCount() {
    // Toggles the menu: an open menu closes and a closed one opens.
    setCountMenuHidden(!viewCountMenu_->isHidden(), true);
}

void ZVGiftView::selectCount(ui::GestureRecognizer& tap) {
    // Only the menu labels carry a count, so the text copied is always one of kCountChoices.
    if (auto row = std::dynamic_pointer_cast<ui::Label>(tap.view()))
        labelCount_->setText(row->text());
    setCountMenuHidden(true, true);
}

void ZVGiftView::touchesEnded(const ui::TouchSet& touches, const ui::Event* event) {
    ui::View::touchesEnded(touches, event);
    // Touches that reach the panel itself, outside its controls, close an open menu.
    if (viewCountMenu_ && !viewCountMenu_->isHidden()) setCountMenuHidden(true, true);
}

void ZVGiftView::setCountMenuHidden(bool hidden, bool animate) {
    if (!viewCountMenu_) return;
    // The hidden state and the arrow icon change together: triangle_up while closed, triangle_down
    // while open.
    auto apply = [](ZVGiftView& self, bool hide) {
        self.viewCountMenu_->setHidden(hide);
        self.imageViewPopupIcon_->setImage(
            gfx::Image::named(hide ? "triangle_up" : "triangle_down"));
    };
    if (!animate) {
        apply(*this, hidden);
        return;
    }
    // Hiding fades out; showing appears when the fade-in time is over.
    std::weak_ptr<ZVGiftView> weak = std::static_pointer_cast<ZVGiftView>(shared_from_this());
    // Alpha moves over 0.1 s, and the hidden flag is applied only in the completion. The
    // completion holds the panel weakly, so a closed panel is not touched.
    ui::View::animate(
        0.1, [this, hidden] { viewCountMenu_->setAlpha(hidden ? 0 : 1); },
        [weak, hidden, apply](bool) {
            if (auto self = weak.lock()) apply(*self, hidden);
        });
}

void ZVGiftView::sendGift() {
    // With no chosen gift, or an index past the catalogue's end, a short top message is shown and
    // nothing is sent.
    if (!selectedGift_ || *selectedGift_ >= gifts_.size()) {
        ZVTopMessage::showTopMessageNew("请选择礼物", 1);
        return;
    }
    // The chosen gift may have scrolled out of sight, its tile showing another.
    const auto& gift = gifts_[*selectedGift_];
    // strtoll parses the label's leading digits; text without a leading number would send 0.
    const long long count = std::strtoll(labelCount_->text().c_str(), nullptr, 10);
    auto& account = AccountManager::sharedAccountManager();
    // Credentials and user info are read at tap time, so the request and the record both use
    // whoever was signed in then.
    const auto credentials = account.credentials();
    auto me = account.myInfo();
    // The banner names the user who sent, whoever is signed in when the reply comes.
    auto record = std::make_shared<ZVGiftSendModel>();
    // Without user info, the record keeps its default name and avatar.
    if (me) {
        record->nickName = me->nickName;
        record->avatarUrl = me->avatarUrl;
    }
    record->giftName = gift->name.value_or("");
    record->imgUrl = gift->imgUrl.value_or("");
    record->giftId = gift->giftId;
    record->num = count;
    auto self = std::static_pointer_cast<ZVGiftView>(shared_from_this());
    // Each tap sends its own request. The callbacks hold the panel strongly, so it stays alive
    // until the reply arrives even if it has been closed.
    ZVGiftRequesOperator::sendGiftFromUid(
        credentials.uid, credentials.token, toUid_, eventId_, gift->giftId, count,
        [self, record] {
            // The record is queued only on success. Without a banner queue the gift is still sent,
            // and only the balance refreshes.
            if (self->giftSendView_) self->giftSendView_->addGiftSendModel(record);
            self->queryWealth();
        },
        [self](const foundation::Error& error) {
            // For the low-balance code, the alert has the panel as its delegate and offers cancel
            // at index 0 and recharge at index 1. Any other error shows its own text.
            if (error.code == kLowBalanceStatus) {
                auto alert = std::make_shared<ui::AlertView>(
                    "余额不足", "当前Mibble余额不足，充值后可以继续送", self, "取消",
                    std::vector<std::string>{"充值"});
                alert->show();
                return;
            }
            ZVTopMessage::showTopMessageNew(error.text, 1);
        });
}

void ZVGiftView::alertViewClickedButtonAtIndex(ui::AlertView&, long buttonIndex) {
    // Index 1 is the recharge button, the alert's only button besides cancel.
    if (buttonIndex == 1) purchaseAction();
}

void ZVGiftView::queryWealth() {
    // Held weakly, so a balance reply after the panel is gone does nothing.
    std::weak_ptr<ZVGiftView> weak = std::static_pointer_cast<ZVGiftView>(shared_from_this());
    queryMyWealth([weak](const ZVWealthModel& wealth) {
        auto self = weak.lock();
        // labelBean_ is null until setupView runs, so a purchase notification that arrives before
        // the catalogue reply has nothing to update.
        if (!self || !self->labelBean_) return;
        // A balance missing from the reply reads as none.
        self->labelBean_->setText("Mibble：" + std::to_string(wealth.mibble.value_or(0)));
        // A longer or shorter balance changes the text width, so the recharge button is placed
        // again.
        self->layoutBalanceLine();
    });
}

void ZVGiftView::onPurchased(const foundation::Notification&) {
    // The IAP helper posts this after each verified purchase and each failed or restored
    // transaction. The notification's contents are ignored, and the balance is fetched again.
    queryWealth();
}
