// Picture and story events sent from the messages screen: the sheet of
// sources, the system picker, the sending screen and the story hand-offs.
#include "messaging/ZVMessageKinds.h"
#include "messaging/screens/ZVChatViewController.h"
#include "messaging/screens/ZVStillImagePicker.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "story/Story.h"
#include "story/StoryEditOutcome.h"
#include "story/StoryManager.h"
#include "ui/ZVTopMessage.h"

namespace {

// These are the indices of the two source buttons in the sheet. The cancel title is passed
// separately and matches neither, so cancelling does nothing.
constexpr long kTakePhoto = 0;
constexpr long kFromLibrary = 1;

}  // namespace

void ZVChatViewController::selectPhotoAction() {
    auto sheet = std::make_shared<ui::ActionSheet>(
        "", std::static_pointer_cast<ui::ActionSheetDelegate>(self()), "取消", std::nullopt,
        std::vector<std::string>{"拍照", "从相册中选取"});
    // presenter() falls back to the window's root when this screen is not on screen, so the sheet
    // still has a view to show in.
    sheet->showInView(presenter()->view());
}

void ZVChatViewController::actionSheetClickedButtonAtIndex(ui::ActionSheet&, long buttonIndex) {
    if (buttonIndex == kTakePhoto)
        presentImagePicker(ui::ImagePickerController::SourceType::Camera);
    else if (buttonIndex == kFromLibrary)
        presentImagePicker(ui::ImagePickerController::SourceType::PhotoLibrary);
}

// When makeStillImagePicker returns none, nothing is presented and the result is false.
bool ZVChatViewController::presentImagePicker(ui::ImagePickerController::SourceType source) {
    auto picker = makeStillImagePicker(
        source, std::static_pointer_cast<ui::ImagePickerControllerDelegate>(self()));
    if (picker) presenter()->presentViewController(picker, true);
    return picker != nullptr;
}

void ZVChatViewController::imagePickerControllerDidFinishPickingMediaWithInfo(
    ui::ImagePickerController& picker, const ui::PickedMediaInfo& info) {
    // The dismissal completion holds the screen weakly. If the screen is gone by then, the sending
    // screen is not pushed.
    std::weak_ptr<ZVChatViewController> weak = self();
    const gfx::ImagePtr original = info.originalImage;
    // The image is copied out of info before dismissing, and the push waits for the picker to be
    // fully dismissed.
    picker.dismissViewController(false, [weak, original] {
        auto screen = weak.lock();
        if (!screen) return;
        auto sending = std::make_shared<ZVPublishPictureViewController>();
        sending->pickImage(original);
        sending->setDelegate(
            std::static_pointer_cast<ZVPublishPictureViewControllerDelegate>(screen));
        sending->setMustHasContent(false);
        screen->push(sending, true);
    });
}

void ZVChatViewController::imagePickerControllerDidCancel(ui::ImagePickerController& picker) {
    // The status bar style is restored only after the cancelled picker has gone.
    picker.dismissViewController(true, [] {
        ui::Application::shared().setStatusBarStyle(ui::StatusBarStyle::LightContent, true);
    });
}

void ZVChatViewController::onPublichPicture(ZVPublishPictureViewController&,
                                            const std::string& resourcePath,
                                            const std::string& content, gfx::Size) {
    // The picture screen calls from a background queue; the core and the
    // stacks belong to the main queue.
    std::weak_ptr<ZVChatViewController> weak = self();
    foundation::DispatchQueue::main().async([weak, resourcePath, content] {
        auto screen = weak.lock();
        if (!screen) return;
        // The success callback pops the top screen of pushTarget(), which is the sending screen
        // pushed earlier. It hops to the main queue again, like the outer call.
        auto message = ZVEventPictureMessage::initWithContent(content, resourcePath);
        ZVMessageManager::sharedInstance().sendEventPicture(
            message,
            [weak] {
                foundation::DispatchQueue::main().async([weak] {
                    auto s = weak.lock();
                    if (!s) return;
                    if (auto nav = s->pushTarget()) nav->popViewController(true);
                });
            },
            [](const foundation::Error& error) {
                // Only the error code is copied into the main-queue block, and it is shown in the
                // failure message.
                const long code = error.code;
                foundation::DispatchQueue::main().async([code] {
                    ZVTopMessage::showTopMessage("图片发送失败(" + std::to_string(code) + ")", 1);
                });
            });
    });
}

// The global qualifier calls the free function of the same name rather than recursing into this
// member.
void ZVChatViewController::storyEditFinished(const StoryPtr& story) {
    ::storyEditFinished(story);
}

void ZVChatViewController::storyEditDelete(const StoryPtr& story) {
    storyEditDeleted(story);
}

void ZVChatViewController::storyUpload(const StoryPtr& story) {
    // The story change is finished before sending. The send takes no callbacks, so its result is
    // not handled, and the pop happens at once without waiting for it.
    StoryManager::sharedStoryManager().finishStoryChange(story);
    ZVMessageManager::sharedInstance().sendEventStory(story, nullptr, nullptr);
    if (auto nav = pushTarget()) nav->popViewController(true);
}
