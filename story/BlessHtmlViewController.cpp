/*
 * Shows the static web page of a greeting-call event, with share and delete actions. The
 * constructor derives the title and two page addresses from the event id and type. viewDidLoad
 * places a web view under the bars and loads the first address. 分享 opens a sheet whose delegate is
 * this screen. A target button fetches the user's avatar and shares the second address with
 * type-dependent texts. Index 0 asks for confirmation, then deletes the event on the server and
 * returns to the navigation root. Every asynchronous callback holds the screen only weakly.
 */
#include "story/BlessHtmlViewController.h"

#include "account/AccountManager.h"
#include "account/UserInfo.h"
#include "app/UINavigationItem+CustomBarButtonItem.h"
#include "media/ZorResourceManager.h"
#include "net/ZVServerSettings.h"
#include "platform/ui/BarItems.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/WebView.h"
#include "story/StoryRequestOperator.h"
#include "story/StoryRequestParams.h"
#include "ui/NSString+Helpers.h"

namespace {

// Share targets offered in the sheet; the chosen value comes back as shareType and is passed on
// unchanged to QJShareActivity::share.
constexpr long kWeChatMoments = 1;
constexpr long kWeChatFriends = 2;

// Navigation title per event type; any other type gives an empty title.
std::string previewTitleFor(unsigned long type) {
    switch (type) {
        case 5:
            return "预览组团拜年电话";
        case 6:
            return "预览拜年电话";
        case 7:
            return "预览视频电话";
        default:
            return "";
    }
}

struct ShareTexts {
    std::string title, content;
};

// Share title and body per type. Without a nickname (absent or null by isNull), type 5 shows
// "已参与：" alone and types 6 and 7 fall back to fixed titles. A missing bless title adds nothing
// after the #组团祝福# prefix.
ShareTexts shareTextsFor(unsigned long type, const std::optional<std::string>& blessTitle,
                         const std::optional<std::string>& nickname) {
    const bool named = !isNull(nickname);
    switch (type) {
        case 5:
            return {"#组团祝福#" + blessTitle.value_or(""), "已参与：" + (named ? *nickname : "")};
        case 6:
            return {named ? *nickname + " 给你打电话啦" : "给你打电话啦",
                    "群发易得，亲口拜年才是真爱，接听免费哟~"};
        case 7:
            return {named ? *nickname + " 给你发来视频通话" : "刷脸~刷脸~刷脸~",
                    "给你发来视频通话"};
        default:
            return {};
    }
}

std::string pageAddress(const std::string& page, std::optional<long long> eventId,
                        unsigned long type) {
    return "http://" + ZVServerSettings::staticPageHost() + page +
           "?eventId=" + (eventId ? std::to_string(*eventId) : "(null)") +
           "&eventType=" + std::to_string(type);
}

}  // namespace

BlessHtmlViewController::BlessHtmlViewController(std::optional<long long> eventId,
                                                 unsigned long eventType,
                                                 std::optional<std::string> blessTitle)
    : eventId_(eventId),
      eventType_(eventType),
      blessTitle_(std::move(blessTitle)),
      titleForVC_(previewTitleFor(eventType)),
      url_(pageAddress("/event4client/index.html", eventId, eventType)),
      shareUrl_(pageAddress("/eventshare/index.html", eventId, eventType)) {
    setHidesBottomBarWhenPushed(true);
    setEdgesForExtendedLayout(ui::RectEdge::All);
}

// Shared pointer to this screen, used for weak captures and delegate registration; it works only
// once the screen is owned by a shared_ptr.
std::shared_ptr<BlessHtmlViewController> BlessHtmlViewController::self() {
    return std::static_pointer_cast<BlessHtmlViewController>(shared_from_this());
}

void BlessHtmlViewController::viewDidLoad() {
    ZVBaseViewController::viewDidLoad();
    std::weak_ptr<BlessHtmlViewController> weak = self();
    setTitle(titleForVC_);
    CustomBarButtonItem::setBackItem(
        navigationItem(),
        [weak] {
            auto screen = weak.lock();
            if (!screen) return;
            if (auto nav = screen->navigationController()) nav->popViewController(true);
        },
        "");
    navigationItem().setRightBarButtonItem(
        ui::BarButtonItem::withTitle("分享", ui::BarButtonItem::Style::Done, [weak] {
            if (auto screen = weak.lock()) screen->showShareSheet();
        }));

    const gfx::Rect screenBounds = ui::Screen::main().bounds();
    auto nav = navigationController();
    // The bar height is taken as 64 only when a navigation bar is present and visible; the web
    // view fills the screen height minus that.
    const double barHeight = nav && !nav->isNavigationBarHidden() ? 64 : 0;
    webView_ = std::make_shared<ui::WebView>(
        gfx::Rect{0, 0, screenBounds.width(), screenBounds.height() - barHeight});
    webView_->setScalesPageToFit(true);
    webView_->setAllowsInlineMediaPlayback(true);
    webView_->setMediaPlaybackRequiresUserAction(false);
    view()->addSubview(webView_);
    webView_->loadRequest(url_);
}

void BlessHtmlViewController::showShareSheet() {
    // Any earlier sheet is taken off its superview first, so repeated taps leave only one sheet on
    // screen.
    if (shareActivity_) shareActivity_->removeFromSuperview();
    shareActivity_ = QJShareActivity::initWithTitle(
        "分享到", {kWeChatMoments, kWeChatFriends},
        std::static_pointer_cast<QJShareActivityDelegate>(self()), "取消", {"删除"});
    shareActivity_->showInView(view());
}

void BlessHtmlViewController::didClickOnShareButton(long shareType) {
    auto me = AccountManager::sharedAccountManager().myInfo();
    const ShareTexts texts =
        shareTextsFor(eventType_, blessTitle_, me ? me->nickName : std::nullopt);
    // Without account info, both the nickname and the avatar address are empty, and the texts fall
    // back as in shareTextsFor.
    const std::string avatarUrl = me && me->avatarUrl ? *me->avatarUrl : "";
    std::weak_ptr<BlessHtmlViewController> weak = self();
    // Sharing waits for the avatar image. A failed load, a null image or a screen closed in the
    // meantime drops the share without any message.
    ZorResourceManager::sharedInstance().imageFromUrl(
        avatarUrl,
        [weak, texts, shareType](gfx::ImagePtr avatar) {
            auto screen = weak.lock();
            if (!screen || !avatar) return;
            QJShareActivity::share(screen, "bless", screen->shareUrl_, texts.title, texts.content,
                                   avatar, shareType, {});
        },
        [](const foundation::Error&) {});
}

void BlessHtmlViewController::didClickButtonAtIndex(long index) {
    // Only index 0 leads on; the sheet is cancelled before the confirmation alert opens.
    if (index != 0) return;
    if (shareActivity_) shareActivity_->cancel();
    // The alert is kept in deleteAlert_ so that the delegate callback can tell it apart from any
    // other alert.
    deleteAlert_ = std::make_shared<ui::AlertView>(
        "确定要删除？", "", std::static_pointer_cast<ui::AlertViewDelegate>(self()), "取消",
        std::vector<std::string>{"确定"});
    deleteAlert_->show();
}

void BlessHtmlViewController::alertViewClickedButtonAtIndex(ui::AlertView& alertView,
                                                            long buttonIndex) {
    // Only this screen's own alert and button index 1 start the delete.
    if (&alertView == deleteAlert_.get() && buttonIndex == 1) deleteEvent();
}

void BlessHtmlViewController::deleteEvent() {
    // With no id, or id 0, nothing is sent.
    if (!eventId_ || *eventId_ == 0) return;
    const auto credentials = AccountManager::sharedAccountManager().credentials();
    std::weak_ptr<BlessHtmlViewController> weak = self();
    StoryRequestOperator::eventDelete(
        eventId_, EventDeleteRequestParams(credentials.uid, eventId_, credentials.token),
        [weak] {
            auto screen = weak.lock();
            if (!screen) return;
            if (auto nav = screen->navigationController()) nav->popToRootViewController(true);
        },
        [](const foundation::Error&) {});
}
