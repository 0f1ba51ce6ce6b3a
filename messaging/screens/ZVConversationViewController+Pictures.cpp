// Pictures: the sheet of sources, the system picker, the sending screen,
// opening a tapped picture in the browser, and the browser's replies and likes.
#include "app/ZVBaseNavigationController.h"
#include "messaging/ZVMessage.h"
#include "messaging/screens/ZVConversationViewController.h"
#include "messaging/screens/ZVStillImagePicker.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/ImageView.h"

namespace {

constexpr long kPictureSheetTag = 0;
constexpr long kTakePhoto = 0;
constexpr long kFromLibrary = 1;

void alert(const std::string& text) {
    std::make_shared<ui::AlertView>("提示", text, std::weak_ptr<ui::AlertViewDelegate>(), "好的")
        ->show();
}

}  // namespace

void ZVConversationViewController::onClickPictureInputView() {
    chooseKindForButton();
    auto sheet = std::make_shared<ui::ActionSheet>(
        "选择", std::static_pointer_cast<ui::ActionSheetDelegate>(self()), "取消", std::nullopt,
        std::vector<std::string>{"拍照", "相册"});
    sheet->setTag(kPictureSheetTag);
    sheet->showInView(view());
}

void ZVConversationViewController::actionSheetClickedButtonAtIndex(ui::ActionSheet& actionSheet,
                                                                   long buttonIndex) {
    // Taps from any other action sheet are ignored. Only index 0 (first source listed) and index 1
    // (second source) are handled. Any other index, such as the cancel button, returns before the
    // input bar is hidden.
    if (actionSheet.tag() != kPictureSheetTag) return;
    if (buttonIndex == kTakePhoto) {
        // presentImagePicker returns false when no picker could be made for the source, and then a
        // permission alert is shown. The input bar is hidden whether or not the picker opened.
        if (!presentImagePicker(ui::ImagePickerController::SourceType::Camera))
            alert("应用需要访问您的相机。\n请启用相机-设置/隐私/相机");
    } else if (buttonIndex == kFromLibrary) {
        if (!presentImagePicker(ui::ImagePickerController::SourceType::PhotoLibrary))
            alert("应用需要访问您的相册。\n请启用相机-设置/隐私/照片");
    } else {
        return;
    }
    hideInputBarOnMain();
}

// Unlike the sheet path, this does not call chooseKindForButton, so the message kind set earlier
// (for example by OnMessageRespond) still applies to the picked picture.
void ZVConversationViewController::didPickerFromPhotoLibrary(ZVMessageInputView&) {
    presentImagePicker(ui::ImagePickerController::SourceType::PhotoLibrary);
    hideInputBarOnMain();
}

void ZVConversationViewController::didPickerFromCamera(ZVMessageInputView&) {
    presentImagePicker(ui::ImagePickerController::SourceType::Camera);
    hideInputBarOnMain();
}

// Hiding is posted to the main queue and runs later. The weak pointer lets a screen closed in the
// meantime be skipped.
void ZVConversationViewController::hideInputBarOnMain() {
    std::weak_ptr<ZVConversationViewController> weak = self();
    foundation::DispatchQueue::main().async([weak] {
        if (auto screen = weak.lock()) screen->hideMessageInputView(true);
    });
}

// The screen is the picker's delegate, so picks and cancels come back to the two methods below.
// The result tells callers whether anything was presented.
bool ZVConversationViewController::presentImagePicker(
    ui::ImagePickerController::SourceType source) {
    auto picker = makeStillImagePicker(
        source, std::static_pointer_cast<ui::ImagePickerControllerDelegate>(self()));
    if (picker) presentViewController(picker, true);
    return picker != nullptr;
}

void ZVConversationViewController::imagePickerControllerDidFinishPickingMediaWithInfo(
    ui::ImagePickerController& picker, const ui::PickedMediaInfo& info) {
    std::weak_ptr<ZVConversationViewController> weak = self();
    const gfx::ImagePtr original = info.originalImage;
    // The sending screen is built inside the dismissal completion, so it is presented only once
    // the picker has gone. If the screen is gone or the pick has no original image, nothing is
    // sent.
    picker.dismissViewController(true, [weak, original] {
        auto screen = weak.lock();
        if (!screen || !original) return;
        auto sending = std::make_shared<ZVPublishPictureViewController>();
        sending->pickImage(original);
        sending->setDelegate(
            std::static_pointer_cast<ZVPublishPictureViewControllerDelegate>(screen));
        // A picture may be sent without any caption text.
        sending->setMustHasContent(false);
        screen->presentViewController(std::make_shared<ZVBaseNavigationController>(sending), true);
    });
}

void ZVConversationViewController::imagePickerControllerDidCancel(
    ui::ImagePickerController& picker) {
    picker.dismissViewController(true);
    // On cancel the status bar is set back to light content; the picked path does not do this.
    ui::Application::shared().setStatusBarStyle(ui::StatusBarStyle::LightContent, true);
}

void ZVConversationViewController::onPublichPicture(ZVPublishPictureViewController&,
                                                    const std::string& resourcePath,
                                                    const std::string& content, gfx::Size) {
    // Kinds and tickets belong to the main queue.
    std::weak_ptr<ZVConversationViewController> weak = self();
    // The gfx::Size argument is not used. The path and caption are copied into the block, and
    // sendMessage then uses whatever messageForType_ holds when the block runs.
    foundation::DispatchQueue::main().async([weak, resourcePath, content] {
        if (auto screen = weak.lock())
            screen->sendMessage(content, resourcePath, std::nullopt, std::nullopt);
    });
}

// ---- The image browser

void ZVConversationViewController::OnMessageOpenPicture(
    const MessagePtr& message, const std::optional<std::string>& picturePath,
    gfx::ImagePtr imageThumb, const std::shared_ptr<ui::View>& view,
    std::optional<long long> eventId) {
    // The picture opens only when cell taps are answered and there is a non-empty path.
    if (!answersCellTaps() || !picturePath || picturePath->empty()) return;
    auto model = std::make_shared<ZVImageModel>();
    model->setImageUrl(picturePath);
    model->setImageThumb(imageThumb);
    model->setContent(message ? message->content : std::nullopt);
    model->setEventId(eventId);
    model->setMessage(message);
    // The browser gets mode 1 for the user's own messages and 2 for all others, including a null
    // message.
    const bool mine = message && message->isSendFromMe;
    auto browser = ZVImageDetailViewController::initWithImageModels(
        {model}, mine ? 1 : 2, std::static_pointer_cast<ZVMessageRespondDelegate>(self()));
    // The transition starts from the tapped view's rect converted to window coordinates. With no
    // view it starts from an empty rect.
    auto start = std::make_shared<ui::ImageView>(
        view ? view->convertRectToView(view->bounds(), nullptr) : gfx::Rect{});
    start->setImage(imageThumb);
    start->setContentMode(ui::ContentMode::ScaleAspectFit);
    // The member keeps the transition delegate alive for as long as this screen holds it.
    imageTransition_ = std::make_shared<ZVImageDetailTransitioningDelegate>(start);
    browser->setTransitioningDelegate(imageTransition_);
    presentViewController(browser, true);
}

void ZVConversationViewController::onViewRespondText(const std::string& text,
                                                     const MessagePtr& message) {
    // Replies and likes from the browser go straight to the shared manager with empty callbacks.
    // Nothing on this screen reacts to their result.
    ZVMessageManager::sharedInstance().respondText(text, message, {}, {});
}

void ZVConversationViewController::onViewClickLikeForMessage(const MessagePtr& message,
                                                             std::int64_t likeCount) {
    ZVMessageManager::sharedInstance().commitLikeCountForEventMessage(message, likeCount, {}, {});
}
