// The event detail's actions: share, delete, opening the event, the image
// browser's zoom and the answers to the rows' cell messages.
#include "account/UserInfo.h"
#include "app/ZVConfig.h"
#include "media/ZorResourceManager.h"
#include "messaging/ZVMessageContainerConversation.h"
#include "messaging/ZVMessageContainerEvent.h"
#include "messaging/ZVMessageKinds.h"
#include "messaging/ZVMessageManager.h"
#include "messaging/screens/ZVConversationViewController.h"
#include "messaging/screens/ZVPublishDetailViewController.h"
#include "net/ZVServerSettings.h"
#include "people/ZVUserHomeViewController.h"
#include "platform/kits/analytics/Analytics.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressHUD.h"
#include "story/StoryManager.h"
#include "ui/NSString+Helpers.h"
#include "ui/ZVImageDetailAnimation.h"
#include "ui/ZVImageDetailViewController.h"
#include "ui/ZVImageModel.h"
#include "ui/ZVTopMessage.h"

namespace {

struct ShareTexts {
    const char* titleSuffix;
    const char* content;
    long eventType;
};

// Voice is checked before video. Any other event gets an empty title suffix with the voice content
// and eventType 3. For example, a video message yields the suffix "给你发来视频通话" and eventType 4,
// which shareUrl puts into the link.
ShareTexts shareTextsFor(const std::shared_ptr<ZVMessage>& message) {
    auto& core = ZVMessageManager::sharedInstance();
    if (core.isVoiceMessage(message)) return {"给你打电话啦", "嘟…嘟…嘟…", 3};
    if (core.isVideoMessage(message)) return {"给你发来视频通话", "刷脸~刷脸~刷脸~", 4};
    return {"", "嘟…嘟…嘟…", 3};
}

// This is the only share type offered when the server-control switch in ZVConfig is closed.
constexpr long kCopyLinkShareType = 6;

}  // namespace

// ---- Share sheet

void ZVPublishDetailViewController::onShareBtn() {
    // The previous sheet is taken off the view first, so repeated taps on the share button do not
    // stack sheets.
    if (shareActivity_) shareActivity_->removeFromSuperview();
    const std::vector<long> types = ZVConfig::sharedConfig().isServerControlOpen()
                                        ? QJShareActivity::allShareTypes()
                                        : std::vector<long>{kCopyLinkShareType};
    // The screen is the sheet's delegate. A chosen share type comes back through
    // didClickOnShareButton, and the extra "删除" button comes back through didClickButtonAtIndex
    // with index 0.
    shareActivity_ = QJShareActivity::initWithTitle(
        "分享到", types, std::static_pointer_cast<QJShareActivityDelegate>(self()), "取消",
        {"删除"});
    shareActivity_->setFromString("publish_detail");
    shareActivity_->showInView(view());
}

// The link is built from the static page host, the event id and the kind's eventType. An absent id
// is written as the literal text "(null)". For example, id 42 on a voice event gives
// ".../eventshare/index.html?eventId=42&eventType=3".
std::string ZVPublishDetailViewController::shareUrl() const {
    const ShareTexts texts = shareTextsFor(containerEvent_->eventMessage);
    const auto& id = containerEvent_->eventId;
    return "http://" + ZVServerSettings::staticPageHost() +
           "/eventshare/index.html?eventId=" + (id ? std::to_string(*id) : "(null)") +
           "&eventType=" + std::to_string(texts.eventType);
}

// The title is the nickname, a space, then the suffix. Without a nickname only the suffix is left,
// and that is empty for events that are neither voice nor video.
std::string ZVPublishDetailViewController::shareTitle() const {
    const std::string suffix = shareTextsFor(containerEvent_->eventMessage).titleSuffix;
    const auto& nickname = containerEvent_->eventMessage->senderNickname;
    return nickname ? *nickname + " " + suffix : suffix;
}

// The share needs the sender's avatar as an image, so the avatar is fetched first and the actual
// share happens in its callback. The URL, title and content are computed now and captured by
// value.
void ZVPublishDetailViewController::didClickOnShareButton(long shareType) {
    if (!containerEvent_ || !containerEvent_->eventMessage) return;
    const std::string url = shareUrl();
    const std::string title = shareTitle();
    const std::string content = shareTextsFor(containerEvent_->eventMessage).content;
    std::weak_ptr<ZVPublishDetailViewController> weak = self();
    // An absent avatar URL asks for the empty string. The failure handler does nothing, so a
    // failed fetch shares nothing and shows nothing.
    ZorResourceManager::sharedInstance().imageFromUrl(
        containerEvent_->eventMessage->senderAvatarUrl.value_or(""),
        [weak, url, title, content, shareType](gfx::ImagePtr avatar) {
            auto screen = weak.lock();
            // Something that is no picture is no avatar: nothing is shared.
            if (!screen || !avatar || !screen->shareActivity_) return;
            screen->shareActivity_->share(screen, url, title, content, avatar, shareType, {});
        },
        [](const foundation::Error&) {});
}

// The sheet is cancelled whatever the index. Only index 0, its single extra button, goes on to the
// delete confirmation.
void ZVPublishDetailViewController::didClickButtonAtIndex(long index) {
    if (shareActivity_) shareActivity_->cancel();
    if (index == 0) showDeleteConfirm();
}

// ---- Delete

void ZVPublishDetailViewController::moreAction() {
    // This is the right-bar action for events that are not voice or video. Its destructive "删除"
    // button reports index 0 to actionSheetClickedButtonAtIndex.
    deleteSheet_ = std::make_shared<ui::ActionSheet>(
        "", std::static_pointer_cast<ui::ActionSheetDelegate>(self()), "取消", "删除");
    deleteSheet_->showInView(view());
}

void ZVPublishDetailViewController::actionSheetClickedButtonAtIndex(ui::ActionSheet&,
                                                                    long buttonIndex) {
    if (buttonIndex == 0) showDeleteConfirm();
}

void ZVPublishDetailViewController::showDeleteConfirm() {
    // The alert is kept in deleteAlert_ so that its callback can be recognised by identity in
    // alertViewClickedButtonAtIndex.
    deleteAlert_ = std::make_shared<ui::AlertView>(
        "确定要删除？", "", std::static_pointer_cast<ui::AlertViewDelegate>(self()), "取消",
        std::vector<std::string>{"确定"});
    deleteAlert_->show();
}

void ZVPublishDetailViewController::alertViewClickedButtonAtIndex(ui::AlertView& alertView,
                                                                  long buttonIndex) {
    // Cancel is index 0 and "确定" is index 1. Any other alert that delegates to this screen fails
    // the pointer check and is ignored.
    if (&alertView == deleteAlert_.get() && buttonIndex == 1) confirmDelete();
}

// With a delegate, the deletion is handed to it together with the container. Without one, the
// screen asks the message manager itself and shows any error text as a top message. In both cases
// the screen pops at once, without waiting for the deletion's result.
void ZVPublishDetailViewController::confirmDelete() {
    if (auto d = delegate()) {
        d->onDeletePublishDetail(*this, containerEvent_);
    } else if (containerEvent_) {
        // Opened without a list to do it: the screen deletes the event itself.
        ZVMessageManager::sharedInstance().deleteEvent(
            containerEvent_, [] {},
            [](const foundation::Error& error) { ZVTopMessage::showTopMessage(error.text, 1); });
    }
    if (auto nav = navigationController()) nav->popViewController(true);
}

// ---- Opening the event

void ZVPublishDetailViewController::showDetailAction() {
    if (!containerEvent_) return;
    const auto& m = containerEvent_->eventMessage;
    if (std::dynamic_pointer_cast<ZVEventPictureMessage>(m)) {
        // A picture event opens the browser only when it has a resource URL and the header's image
        // view exists.
        if (!m->resourceUrl || !imageViewPublished_) return;
        // The image view's frame is converted to window coordinates, so the transition's snapshot
        // starts exactly where the picture sits on screen.
        presentImageBrowser(m->resourceUrl, imageViewPublished_->image(), m->content,
                            containerEvent_->eventId,
                            detailView_->convertRectToView(imageViewPublished_->frame(), nullptr));
    } else if (std::dynamic_pointer_cast<ZVEventStoryMessage>(m)) {
        // For a story event only an analytics event is sent. If the story is known locally, its
        // server id is set to relatiedId, so the logged id is relatiedId in both branches, or
        // "(null)" when absent.
        auto story = StoryManager::sharedStoryManager().getStoryForStoryId(m->relatiedId);
        if (story) story->storyServerId = m->relatiedId;
        const auto id = story ? story->storyServerId : m->relatiedId;
        kits::Analytics::shared().event("Zor_View",
                                        {{"storyid", id ? std::to_string(*id) : "(null)"}});
    } else if (std::dynamic_pointer_cast<ZVEventVoiceMessage>(m) ||
               std::dynamic_pointer_cast<ZVEventVideoMessage>(m)) {
        std::weak_ptr<ZVPublishDetailViewController> weak = self();
        // Voice and video events are replayed through recallMessage. A HUD is shown only when it
        // returns false, and the completion hides whatever HUD is held in replayHUD_.
        const bool ready = ZVMessageManager::sharedInstance().recallMessage(
            m, false, [weak](const std::optional<foundation::Error>&) {
                auto screen = weak.lock();
                if (!screen) return;
                // replayHUD_ is a weak reference, so a HUD that was already torn down is simply
                // skipped.
                if (auto hud = screen->replayHUD_.lock()) hud->hide(true);
                screen->replayHUD_.reset();
            });
        if (!ready) replayHUD_ = ui::ProgressHUD::showHUDAddedTo(view(), true);
    }
}

void ZVPublishDetailViewController::presentImageBrowser(const std::optional<std::string>& url,
                                                        gfx::ImagePtr thumb,
                                                        const std::optional<std::string>& content,
                                                        std::optional<long long> eventId,
                                                        const gfx::Rect& windowFrame) {
    // A single picture is wrapped in a one-model browser.
    auto model = std::make_shared<ZVImageModel>();
    model->setImageUrl(url);
    model->setImageThumb(thumb);
    model->setContent(content);
    model->setEventId(eventId);
    auto browser = ZVImageDetailViewController::initWithImageModels({model});
    // The screen becomes the browser's transitioning delegate, so both presenting and dismissing
    // go through cubeAnimation_.
    browser->setTransitioningDelegate(std::static_pointer_cast<ui::TransitioningDelegate>(self()));
    // A copy of the thumbnail is placed at the picture's window frame. The presenting animation
    // uses it as the snapshot that grows into the browser.
    transitionStartImageView_ = std::make_shared<ui::ImageView>(windowFrame);
    transitionStartImageView_->setImage(thumb);
    transitionStartImageView_->setContentMode(ui::ContentMode::ScaleAspectFit);
    presentViewController(browser, true);
}

std::shared_ptr<ui::AnimatedTransitioning>
ZVPublishDetailViewController::animationControllerForPresentedController(ui::ViewController&,
                                                                         ui::ViewController&,
                                                                         ui::ViewController&) {
    // One animation object serves both directions, and isPresent tells them apart. The snapshot
    // comes from the most recent presentImageBrowser call.
    cubeAnimation_->snapshotView = transitionStartImageView_;
    cubeAnimation_->isPresent = true;
    return cubeAnimation_;
}

std::shared_ptr<ui::AnimatedTransitioning>
ZVPublishDetailViewController::animationControllerForDismissedController(ui::ViewController&) {
    cubeAnimation_->isPresent = false;
    return cubeAnimation_;
}

// ---- Cell messages

bool ZVPublishDetailViewController::answersCellTaps() const {
    // Cell messages reach this screen from the bus even when another screen covers it. The screen
    // acts only while it is the top of its navigation stack, so a covered screen never pushes or
    // presents anything.
    auto nav = navigationController();
    return nav && !nav->viewControllers().empty() && nav->viewControllers().back().get() == this;
}

void ZVPublishDetailViewController::OnMessageAvatarClick(std::optional<long long> uid) {
    if (!answersCellTaps()) return;
    navigationController()->pushViewController(ZVUserHomeViewController::initWithUid(uid), true);
}

void ZVPublishDetailViewController::OnMessageReply(const std::shared_ptr<UserInfo>& userInfo) {
    if (!answersCellTaps()) return;
    auto conversation = ZVMessageManager::sharedInstance().getConversationByUserInfo(userInfo);
    // When the manager finds no conversation for the giver, nothing is pushed.
    if (!conversation) return;
    auto chat = ZVConversationViewController::initWithConversation(conversation);
    chat->setHidesBottomBarWhenPushed(true);
    navigationController()->pushViewController(chat, true);
}

void ZVPublishDetailViewController::OnMessageOpenStory(std::optional<long long>) {
    if (!answersCellTaps()) return;
    // Opening a story is not supported here. The alert has no delegate, so its button only closes
    // it.
    auto alert = std::make_shared<ui::AlertView>("提示", "不支持的消息格式:Zor",
                                                 std::weak_ptr<ui::AlertViewDelegate>(), "好的");
    alert->show();
}

void ZVPublishDetailViewController::OnMessageOpenPicture(
    const std::shared_ptr<ZVMessage>& message, const std::optional<std::string>& picturePath,
    gfx::ImagePtr imageThumb, const std::shared_ptr<ui::View>& view,
    std::optional<long long> eventId) {
    if (!answersCellTaps() || isNull(picturePath)) return;
    // Without a source view the transition starts from an empty rect at the origin.
    const gfx::Rect frame = view ? view->convertRectToView(view->bounds(), nullptr) : gfx::Rect{};
    presentImageBrowser(picturePath, imageThumb, message ? message->content : std::nullopt, eventId,
                        frame);
}
