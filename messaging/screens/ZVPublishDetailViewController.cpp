/*
 * Builds the event detail screen: a header showing the event (a picture, phone art or a video
 * cover) with the sender's avatar, title and time, a three-tab bar for replies, likes and gifts,
 * and one table whose rows follow the current tab. viewDidLoad always builds the table; only when
 * the event has a message does it go on to the bar button, header and tab bar, then fetch the
 * counters and the first reply page, and register on the bus for cell messages. The tab bar starts
 * inside the header and moves onto the screen's view, pinned under the bars, once the header has
 * scrolled far enough. While the screen shows, the navigation bar is made transparent over a
 * yellow backdrop whose alpha follows the scroll. It is restored to opaque on disappearing.
 * Counters that grew since the stored values show a rising "+n" before their new value is set.
 */
#include "messaging/screens/ZVPublishDetailViewController.h"

#include <algorithm>
#include <cmath>

#include "app/ZVExtensionCenter.h"
#include "app/ZVHelp.h"
#include "feed/ZVReplyModel.h"
#include "media/UIImageView+ZorCache.h"
#include "messaging/ZVEventRecords.h"
#include "messaging/ZVMessageContainerEvent.h"
#include "messaging/ZVMessageKinds.h"
#include "messaging/ZVMessageManager.h"
#include "messaging/screens/ZVMessagePictureTableViewCell.h"
#include "messaging/screens/ZVMessageTextTableViewCell.h"
#include "messaging/screens/ZVPublishDetailEventLikeCell.h"
#include "messaging/screens/ZVPublishDetailGiftTableViewCell.h"
#include "platform/foundation/FileManager.h"
#include "platform/ui/BarItems.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "ui/NSString+Helpers.h"
#include "ui/UIColor+Hex.h"
#include "ui/ZVImageDetailAnimation.h"
#include "ui/ZVRefreshFooter.h"

namespace {

// This is the height of the picture or video cover at the top of the header, and of the shade laid
// over it.
constexpr double kPictureHeight = 304;
constexpr double kAvatarSide = 50;
constexpr double kIconSide = 45;
// The rising "+n" label waits 1.5 seconds, then moves 30 points up over 0.5 seconds.
constexpr double kRiseDelay = 1.5;
constexpr double kRiseDuration = 0.5;
constexpr double kRiseDistance = 30;

template <class Cell>
ui::TableView::CellFactory cellFactory() {
    return [](const std::string& id) {
        return std::make_shared<Cell>(ui::TableViewCellStyle::Default, id);
    };
}

std::shared_ptr<ui::Label> customLabelForCount(long count) {
    auto label = std::make_shared<ui::Label>();
    label->setText(std::to_string(count));
    label->setTextAlignment(gfx::TextAlignment::Center);
    label->setTextColor(colorWithHexColorString("fff000", 1));
    label->setFont(gfx::Font::systemFont(30));
    return label;
}

std::shared_ptr<ui::Label> customLabelForCountName(const std::string& name) {
    auto label = std::make_shared<ui::Label>();
    label->setText(name);
    label->setTextAlignment(gfx::TextAlignment::Center);
    label->setTextColor(colorWithHexColorString("7e7e7e", 1));
    label->setFont(gfx::Font::systemFont(12));
    return label;
}

// A picture shown from its file when that is still there, else from its URL.
void showPicture(const std::shared_ptr<ui::ImageView>& view, const std::optional<std::string>& path,
                 const std::optional<std::string>& url) {
    // A local file is preferred. A missing file falls back to the URL, and an absent URL is
    // requested as the empty string.
    if (!isNull(path) && foundation::FileManager::fileExists(*path)) {
        view->setImage(gfx::Image::fromFile(*path));
        return;
    }
    zor_setImageWithURL(view, url.value_or(""), nullptr, kits::kImageRetryFailed, nullptr);
}

std::string countText(const std::optional<long long>& n) {
    // An absent count is shown as 0.
    return std::to_string(n.value_or(0));
}

}  // namespace

std::shared_ptr<ZVPublishDetailViewController>
ZVPublishDetailViewController::initWithContainerEvent(EventPtr container) {
    auto screen = std::make_shared<ZVPublishDetailViewController>();
    screen->containerEvent_ = std::move(container);
    return screen;
}

// Reply paging is keyed by reply id. A null reply has no key.
ZVPublishDetailViewController::ZVPublishDetailViewController()
    : replies_([](const ReplyPtr& reply) { return reply ? reply->id : std::nullopt; }),
      // A gift record has no id of its own: one giver may send the same gift
      // again, so only a repeated page is kept out.
      gifts_([](const GiftPtr&) { return std::optional<long long>{}; }),
      cubeAnimation_(std::make_shared<ZVImageDetailAnimation>()) {
    setTitle("详情");
    // The header runs under the status and navigation bars whatever the bar.
    setExtendedLayoutIncludesOpaqueBars(true);
}

ZVPublishDetailViewController::~ZVPublishDetailViewController() {
    // The table's delegate and data source are cleared so it cannot call back into the screen
    // being destroyed.
    if (tableView_) {
        tableView_->setDelegate({});
        tableView_->setDataSource({});
    }
    // The screen unregisters only if viewDidLoad registered it.
    if (registered_) zvbus::unregisterObserver<ZVConversationMessageDelegate>(this);
}

std::shared_ptr<ZVPublishDetailViewController> ZVPublishDetailViewController::self() {
    // The screen must be owned by a shared_ptr, as initWithContainerEvent creates it, or
    // shared_from_this fails.
    return std::static_pointer_cast<ZVPublishDetailViewController>(shared_from_this());
}

bool ZVPublishDetailViewController::isPictureEvent() const {
    // This test picks the counter's wording in applyCounts: "次浏览" for pictures, "次接听" otherwise.
    return containerEvent_ &&
           std::dynamic_pointer_cast<ZVEventPictureMessage>(containerEvent_->eventMessage);
}

bool ZVPublishDetailViewController::isShareableEvent() const {
    // Voice and video events get the share button. Every other kind gets the more button, which
    // offers only delete.
    if (!containerEvent_) return false;
    auto& core = ZVMessageManager::sharedInstance();
    return core.isVoiceMessage(containerEvent_->eventMessage) ||
           core.isVideoMessage(containerEvent_->eventMessage);
}

// ---- Building

void ZVPublishDetailViewController::viewDidLoad() {
    ZVBaseViewController::viewDidLoad();
    // The table is built before the early return, so a screen without an event message still has
    // its table.
    initTableView();
    if (!containerEvent_ || !containerEvent_->eventMessage) return;
    initRightBarButton();
    initHeader();
    initTabBar();
    // loadData reads currentTableView_, which initHeader has just set to the reply tab, so the
    // first page loaded is replies.
    loadEventCountInfo();
    loadData();
    zvbus::registerObserver<ZVConversationMessageDelegate>(
        std::dynamic_pointer_cast<ZVObserver>(shared_from_this()));
    registered_ = true;
}

void ZVPublishDetailViewController::initRightBarButton() {
    // share is captured by value, so the button's action is fixed when it is built.
    const bool share = isShareableEvent();
    auto image = gfx::Image::named(share ? "nav_share" : "nav_more");
    rightBarButton_ = std::make_shared<ui::Button>(gfx::Rect{{0, 0}, image->size()});
    rightBarButton_->setImage(image);
    std::weak_ptr<ZVPublishDetailViewController> weak = self();
    rightBarButton_->addTarget(
        [weak, share](ui::Control&) {
            if (auto screen = weak.lock()) share ? screen->onShareBtn() : screen->moreAction();
        },
        ui::ControlEvents::TouchUpInside);
    navigationItem().setRightBarButtonItem(ui::BarButtonItem::withCustomView(rightBarButton_));
}

void ZVPublishDetailViewController::initTableView() {
    auto me = self();
    tableView_ = std::make_shared<ui::TableView>(view()->bounds(), ui::TableViewStyle::Plain);
    tableView_->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(me));
    tableView_->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(me));
    tableView_->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    tableView_->setBackgroundColor(colorWithHexColorString("f2f2f2", 1));
    tableView_->registerClass(cellFactory<ZVMessageTextTableViewCell>(),
                              ZVMessageTextTableViewCell::kReplyReuseIdentifier);
    tableView_->registerClass(cellFactory<ZVMessagePictureTableViewCell>(),
                              ZVMessagePictureTableViewCell::kReplyReuseIdentifier);
    tableView_->registerClass(cellFactory<ZVPublishDetailEventLikeCell>(),
                              ZVPublishDetailEventLikeCell::kReuseIdentifier);
    tableView_->registerClass(cellFactory<ZVPublishDetailGiftTableViewCell>(),
                              ZVPublishDetailGiftTableViewCell::kReuseIdentifier);
    tableView_->registerClass(cellFactory<ZVPublishDetailGiftSprockTableViewCell>(),
                              ZVPublishDetailGiftSprockTableViewCell::kReuseIdentifier);
    tableView_->setTableFooterView(std::make_shared<ui::View>());
    std::weak_ptr<ZVPublishDetailViewController> weak = me;
    // A pull on the footer loads the next page of the current tab. It holds the screen weakly.
    footer_ = ZVRefreshFooter::footerWithRefreshingBlock([weak] {
        if (auto screen = weak.lock()) screen->loadData();
    });
    tableView_->addSubview(footer_);
    // The table starts under the bars; the inset keeps the header's top at
    // the screen's top while the offset rests at minus the bars' height.
    tableView_->setContentInset({kBarAreaHeight, 0, 0, 0});
    view()->addSubview(tableView_);
    // The layout is run now so the table has its frame, shifted up by the bar area, before the
    // resting offset is set.
    viewDidLayoutSubviews();
    tableView_->setContentOffset({0, -kBarAreaHeight});
}

void ZVPublishDetailViewController::viewDidLayoutSubviews() {
    ZVBaseViewController::viewDidLayoutSubviews();
    const gfx::Rect b = view()->bounds();
    // The table starts kBarAreaHeight above the view and is that much taller, so it reaches under
    // the status and navigation bars.
    if (tableView_)
        tableView_->setFrame({0, -kBarAreaHeight, b.width(), b.height() + kBarAreaHeight});
    // The tab bar is repositioned only while it is pinned to the screen's view. Inside the header
    // its frame is set by initTabBar and scrollViewDidScroll.
    if (viewInfo_ && viewInfo_->superview() == view())
        viewInfo_->setFrame({0, kBarAreaHeight, b.width(), kTabBarHeight});
}

void ZVPublishDetailViewController::initHeader() {
    const auto& m = containerEvent_->eventMessage;
    const double w = view()->bounds().width();
    detailView_ = std::make_shared<ui::View>(gfx::Rect{0, 0, w, double(kHeaderMaxHeight)});
    detailView_->setBackgroundColor(colorWithHexColorString("fff000", 1));
    // The reply tab is current first, matching the first marker being the visible one in
    // initTabBar.
    currentTableView_ = kTabReply;

    // A picture event keeps this default icon. Voice and video events replace it.
    const char* kindIcon = "event_details_icon_pic";
    auto addPicture = [&](const std::optional<std::string>& path,
                          const std::optional<std::string>& url) {
        imageViewPublished_ = std::make_shared<ui::ImageView>(gfx::Rect{0, 0, w, kPictureHeight});
        imageViewPublished_->setContentMode(ui::ContentMode::ScaleAspectFill);
        imageViewPublished_->setClipsToBounds(true);
        showPicture(imageViewPublished_, path, url);
        detailView_->addSubview(imageViewPublished_);
        auto shade = std::make_shared<ui::View>(gfx::Rect{0, 0, w, kPictureHeight});
        shade->setBackgroundColor(colorWithHexColorString("191919", 0.6f));
        shade->setUserInteractionEnabled(false);
        detailView_->addSubview(shade);
    };
    if (std::dynamic_pointer_cast<ZVEventPictureMessage>(m)) {
        addPicture(m->resourcePath, m->resourceUrl);
    } else if (std::dynamic_pointer_cast<ZVEventVoiceMessage>(m)) {
        auto phone = std::make_shared<ui::ImageView>(gfx::Image::named("event_details_phone_bg"));
        const gfx::Size s = phone->frame().size;
        phone->setFrame(
            {w / 2 - s.width / 2, kHeaderMaxHeight / 2.0 - 30 - s.height / 2, s.width, s.height});
        detailView_->addSubview(phone);
        kindIcon = "event_details_icon_phone";
    } else if (std::dynamic_pointer_cast<ZVEventVideoMessage>(m)) {
        // The video cover has no local path, so it always loads from coverUrl. A tap on it opens
        // the event like the icon does.
        addPicture(std::nullopt, m->coverUrl);
        imageViewPublished_->setUserInteractionEnabled(true);
        std::weak_ptr<ZVPublishDetailViewController> weak = self();
        imageViewPublished_->addGestureRecognizer(
            std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer&) {
                if (auto screen = weak.lock()) screen->showDetailAction();
            }));
        kindIcon = "camera_video_play";
    }

    // The avatar's bottom sits 72 points above the header's bottom, leaving room for the tab bar
    // below.
    const double avatarY = kHeaderMaxHeight - 72 - kAvatarSide;
    imageViewHeadPhoto_ =
        std::make_shared<ui::ImageView>(gfx::Rect{12, avatarY, kAvatarSide, kAvatarSide});
    imageViewHeadPhoto_->layer()->setCornerRadius(kAvatarSide / 2);
    imageViewHeadPhoto_->setClipsToBounds(true);
    imageViewHeadPhoto_->setContentMode(ui::ContentMode::ScaleAspectFill);
    zor_setImageWithURL(imageViewHeadPhoto_, m->senderAvatarUrl.value_or(""), nullptr,
                        kits::kImageRetryFailed, nullptr);
    detailView_->addSubview(imageViewHeadPhoto_);

    // The icon sits 12 points from the right edge and is vertically centred on the avatar.
    kindIconButton_ = std::make_shared<ui::Button>(gfx::Rect{
        w - 12 - kIconSide, avatarY + kAvatarSide / 2 - kIconSide / 2, kIconSide, kIconSide});
    kindIconButton_->setImage(gfx::Image::named(kindIcon));
    std::weak_ptr<ZVPublishDetailViewController> weak = self();
    kindIconButton_->addTarget(
        [weak](ui::Control&) {
            if (auto screen = weak.lock()) screen->showDetailAction();
        },
        ui::ControlEvents::TouchUpInside);
    detailView_->addSubview(kindIconButton_);

    // Subtype 1 shows the message's title, and any other subtype shows its content. If that is
    // absent or empty, the sender's nickname is used.
    std::optional<std::string> title = m->messageSubType() == 1 ? m->title : m->content;
    if (!title || title->empty()) title = m->senderNickname;
    const double textX = 12 + kAvatarSide + 12;
    // The text fills the space between the avatar and the icon, with 12-point gaps. The width is
    // clamped at zero on a very narrow view.
    const double textW = std::max(0.0, kindIconButton_->frame().x() - 12 - textX);
    // A line of the 14-point font is taller than 14 points here: the lines
    // keep their top and bottom anchors and take the height they need.
    const gfx::Font font = gfx::Font::systemFont(14);
    const double lineHeight = std::max(14.0, std::ceil(font.lineHeight()));
    labelTitle_ = std::make_shared<ui::Label>(gfx::Rect{textX, avatarY + 6, textW, lineHeight});
    labelTitle_->setFont(font);
    labelTitle_->setTextColor(gfx::Color::whiteColor());
    labelTitle_->setText(title.value_or(""));
    detailView_->addSubview(labelTitle_);

    // The date text is kept so that applyCounts can put the counter in front of it.
    dateText_ = ZVHelp::dateFormatMillSeconds(m->createTime.value_or(0));
    labelPublishTime_ = std::make_shared<ui::Label>(
        gfx::Rect{textX, avatarY + kAvatarSide - 6 - lineHeight, textW, lineHeight});
    labelPublishTime_->setFont(font);
    labelPublishTime_->setTextColor(colorWithHexColorString("7e7e7e", 1));
    labelPublishTime_->setText(dateText_);
    detailView_->addSubview(labelPublishTime_);

    // The header is set on the table only once it is complete, so the table takes its final
    // height.
    tableView_->setTableHeaderView(detailView_);
}

void ZVPublishDetailViewController::initTabBar() {
    const double w = view()->bounds().width();
    // The tab bar starts at the bottom of the header. scrollViewDidScroll may later move it onto
    // the screen's view.
    viewInfo_ = std::make_shared<ui::View>(
        gfx::Rect{0, kHeaderMaxHeight - kTabBarHeight, w, kTabBarHeight});
    viewInfo_->setBackgroundColor(gfx::Color::whiteColor());
    auto rule = [&](const gfx::Rect& frame) {
        auto v = std::make_shared<ui::View>(frame);
        v->setBackgroundColor(colorWithHexColorString("d9d9d9", 1));
        viewInfo_->addSubview(v);
    };
    // These are a bottom hairline and two short dividers at one and two thirds of the width.
    rule({0, kTabBarHeight - 0.5, w, 0.5});
    rule({w / 3, kTabBarHeight / 2 - 10, 1, 20});
    rule({w * 2 / 3, kTabBarHeight / 2 - 10, 1, 20});

    const char* names[3] = {"评论", "赞", "礼物"};
    // Each count is shifted left by its offset from the tab's centre, leaving room for the name on
    // its right.
    const double offsets[3] = {12, 6, 12};
    std::weak_ptr<ZVPublishDetailViewController> weak = self();
    for (int i = 0; i < 3; ++i) {
        TabParts& tab = tabs_[i];
        // Each tab takes a third of the width, and inner tabs start one point after the divider.
        // For example, a width of 375 gives the spans 0 to 125, 126 to 250 and 251 to 375.
        const double left = i == 0 ? 0 : w * i / 3 + 1;
        const double right = i == 2 ? w : w * (i + 1) / 3;
        tab.view = std::make_shared<ui::View>(gfx::Rect{left, 0, right - left, kTabBarHeight});
        // tapInfoView reads this tag back through the tap recognizer's view.
        tab.view->setTag(static_cast<int>(kTabReply + i));
        tab.view->addGestureRecognizer(
            std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer& r) {
                auto screen = weak.lock();
                if (screen && r.view()) screen->tapInfoView(r.view()->tag());
            }));
        tab.count = customLabelForCount(0);
        tab.name = customLabelForCountName(names[i]);
        tab.marker = std::make_shared<ui::ImageView>(gfx::Image::named("event_tab_activate"));
        tab.marker->setHidden(i != 0);
        tab.countOffset = offsets[i];
        tab.view->addSubview(tab.count);
        tab.view->addSubview(tab.name);
        tab.view->addSubview(tab.marker);
        placeTab(tab);
        viewInfo_->addSubview(tab.view);
    }
    detailView_->addSubview(viewInfo_);
}

void ZVPublishDetailViewController::placeTab(TabParts& tab) {
    const gfx::Rect b = tab.view->bounds();
    tab.count->sizeToFit();
    const gfx::Size c = tab.count->frame().size;
    tab.count->setFrame({b.width() / 2 - tab.countOffset - c.width / 2,
                         b.height() / 2 - c.height / 2, c.width, c.height});
    tab.name->sizeToFit();
    const gfx::Size n = tab.name->frame().size;
    tab.name->setFrame({tab.count->frame().maxX() + 3, tab.count->frame().maxY() - 6.5 - n.height,
                        n.width, n.height});
    const gfx::Size mk = tab.marker->frame().size;
    tab.marker->setFrame(
        {b.width() / 2 - mk.width / 2, b.height() - mk.height, mk.width, mk.height});
}

// ---- Counters

void ZVPublishDetailViewController::loadEventCountInfo() {
    // Held strongly: a screen closed meanwhile still takes the counters.
    auto screen = self();
    // The callback receives the fetched counters and the previously stored ones.
    ZVMessageManager::sharedInstance().getEventCountInfoByEventId(
        containerEvent_->eventId,
        [screen](std::shared_ptr<ZVEventCountInfoModel> now,
                 std::shared_ptr<ZVEventCountInfoModel> before) {
            screen->applyCounts(now, before);
        },
        [](const foundation::Error&) {});
}

void ZVPublishDetailViewController::applyCounts(
    const std::shared_ptr<ZVEventCountInfoModel>& now,
    const std::shared_ptr<ZVEventCountInfoModel>& before) {
    // With no header built there is no time label, and no counter is touched.
    if (!now || !labelPublishTime_) return;
    // For example, 12 views on a picture event give "12次浏览" followed by four spaces and the date.
    labelPublishTime_->setText(countText(now->watchedCount) +
                               (isPictureEvent() ? "次浏览" : "次接听") + "    " + dateText_);
    sprockCount_ = now->sprockCount.value_or(0);
    // The order matches tabs_: replies, likes, gifts.
    const std::optional<long long> fetched[3] = {now->replysCount, now->likedCount, now->giftCount};
    // With nothing stored to compare against, the fetched counts are shown directly and nothing
    // animates.
    if (!before) {
        for (int i = 0; i < 3; ++i) {
            tabs_[i].count->setText(countText(fetched[i]));
            placeTab(tabs_[i]);
        }
        return;
    }
    const std::optional<long long> stored[3] = {before->replysCount, before->likedCount,
                                                before->giftCount};
    for (int i = 0; i < 3; ++i) {
        TabParts& tab = tabs_[i];
        const gfx::Size fit{300, 50};
        // The count's width is measured before and after the stored value is set, so the start
        // point can follow the shift of the name.
        const double widthBefore = tab.count->sizeThatFits(fit).width;
        // The stored value is shown first. The fetched value replaces it only when the "+n"
        // animation completes.
        tab.count->setText(countText(stored[i]));
        const double widthAfter = tab.count->sizeThatFits(fit).width;
        placeTab(tab);
        // For example, stored 5 and fetched 8 show "+3", and the count reads 8 afterwards. A count
        // that is equal or lower shows the stored value and does not animate.
        const long long rise = fetched[i].value_or(0) - stored[i].value_or(0);
        if (rise <= 0) continue;
        // Half the counter's growth to the right of the name's left edge.
        const gfx::Point start = tab.view->convertPointToView(
            {(widthAfter - widthBefore) * 0.5 + tab.name->frame().x(), tab.name->frame().y()},
            viewInfo_.get());
        std::weak_ptr<ui::Label> counter = tab.count;
        const std::string text = countText(fetched[i]);
        // This points into the tabs_ array, which is a member of the screen the completion holds.
        auto* parts = &tab;
        auto screen = self();
        showAnimateIncrease(static_cast<long>(rise), start, [screen, counter, text, parts] {
            if (auto c = counter.lock()) {
                c->setText(text);
                screen->placeTab(*parts);
            }
        });
    }
}

void ZVPublishDetailViewController::showAnimateIncrease(long count, gfx::Point startPoint,
                                                        std::function<void()> completion) {
    // The label starts 12 points above the start point and is then sized to its text.
    auto label = std::make_shared<ui::Label>(gfx::Rect{startPoint.x, startPoint.y - 12, 300, 12});
    label->setText("+" + std::to_string(count));
    label->setFont(gfx::Font::systemFont(12));
    label->setTextColor(gfx::Color::red());
    label->sizeToFit();
    viewInfo_->addSubview(label);
    // After the delay, the label moves kRiseDistance upward. It is removed only after the
    // completion has run.
    ui::View::animate(
        kRiseDuration, kRiseDelay, 0,
        [label] {
            gfx::Rect f = label->frame();
            f.origin.y -= kRiseDistance;
            label->setFrame(f);
        },
        [label, completion = std::move(completion)](bool) {
            if (completion) completion();
            label->removeFromSuperview();
        });
}

// ---- Scrolling

void ZVPublishDetailViewController::scrollViewDidScroll(ui::ScrollView& scrollView) {
    if (!viewInfo_) return;
    const double y = scrollView.contentOffset().y;
    // Pulled past the resting offset, alpha rises by the overshoot over kBarAreaHeight. Between
    // the resting offset and 0 it is negative, and colours clamp it to 0. Above 0 it is y / 176,
    // so y = 88 gives 0.5, and 176 or more caps at 1.
    double alpha = y < -kBarAreaHeight ? -(y + kBarAreaHeight) / kBarAreaHeight : y / 176.0;
    alpha = std::min(alpha, 1.0);
    tabbarBackgroundAlpha_ = alpha;
    const double w = view()->bounds().width();
    // The tab bar is pinned once the content has scrolled 176 points or more. Below that it
    // returns to the header's bottom. Each move happens only when its superview actually changes.
    if (y > 0 && alpha == 1) {
        if (viewInfo_->superview() != view()) {
            view()->addSubview(viewInfo_);
            viewInfo_->setFrame({0, kBarAreaHeight, w, kTabBarHeight});
        }
    } else if (viewInfo_->superview() != detailView_) {
        detailView_->addSubview(viewInfo_);
        viewInfo_->setFrame({0, kHeaderMaxHeight - kTabBarHeight, w, kTabBarHeight});
    }
    if (viewTabbarBackground_)
        viewTabbarBackground_->setBackgroundColor(
            colorWithHexColorString("fff000", static_cast<float>(std::max(alpha, 0.0))));
}

// ---- Lifecycle

void ZVPublishDetailViewController::viewWillAppear(bool animated) {
    ZVBaseViewController::viewWillAppear(animated);
    const double w = view()->bounds().width();
    // The backdrop is rebuilt on each appearance, because viewWillDisappear takes it out of the
    // bar. The last scroll alpha is kept.
    if (viewTabbarBackground_) viewTabbarBackground_->removeFromSuperview();
    viewTabbarBackground_ = std::make_shared<ui::View>(gfx::Rect{0, 0, w, kBarAreaHeight});
    viewTabbarBackground_->setUserInteractionEnabled(false);
    viewTabbarBackground_->setBackgroundColor(colorWithHexColorString(
        "fff000", static_cast<float>(std::max(tabbarBackgroundAlpha_, 0.0))));
    if (auto nav = navigationController()) {
        const auto& bar = nav->navigationBar();
        // Clear background and shadow images make the bar transparent, so the backdrop and the
        // header show through it.
        auto empty = gfx::Image::withColor(gfx::Color::clear());
        bar->setBackgroundImage(empty);
        bar->setShadowImage(empty);
        bar->setTranslucent(true);
        // Behind the bar's items, reaching up under the status bar.
        viewTabbarBackground_->setFrame({0, -bar->frame().y(), w, kBarAreaHeight});
        // The backdrop goes in at index 0, below the bar's own items.
        bar->insertSubview(viewTabbarBackground_, 0);
    }
    // The event's new-message count is cleared both on appearing and on disappearing.
    if (containerEvent_) containerEvent_->clearMessageCountNew();
}

void ZVPublishDetailViewController::viewDidAppear(bool animated) {
    ZVBaseViewController::viewDidAppear(animated);
    // A screen opened without an event pops itself as soon as it has appeared.
    if (!containerEvent_)
        if (auto nav = navigationController()) nav->popViewController(true);
}

void ZVPublishDetailViewController::viewWillDisappear(bool animated) {
    ZVBaseViewController::viewWillDisappear(animated);
    // The bar is made opaque again for the screen that shows next.
    if (auto nav = navigationController()) nav->navigationBar()->setTranslucent(false);
    if (viewTabbarBackground_) viewTabbarBackground_->removeFromSuperview();
    if (containerEvent_) containerEvent_->clearMessageCountNew();
}
