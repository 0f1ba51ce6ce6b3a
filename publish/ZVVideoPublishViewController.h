#pragma once

#include <memory>
#include <string>

#include "app/ZVBaseViewController.h"
#include "paid/ZVAddPriceView.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/TextView.h"
#include "publish/ZVAddLinkView.h"
#include "publish/ZVSelectVideoPicViewController.h"

class ZVRemix;

namespace ui {
class Button;
class ImageView;
class Label;
class ScrollView;
}  // namespace ui

// The last step of a video post: cover, description (at most 100 UTF-16 units), outside link
// and unlock price; then it publishes through the post manager into the signed-in user's
// channel, or saves everything back into the remix draft. Link and price changes are saved
// into the draft at once; a library video (a draft without recorded clips) is saved with it,
// in the draft's own directory, and videoFilePath() then names it there. Pushed onto the
// modally presented recording stack, which it dismisses when it publishes or leaves. Main
// thread.
class ZVVideoPublishViewController : public ZVBaseViewController,
                                     public ui::TextViewDelegate,
                                     public ZVSelectVideoPicDelegate,
                                     public ZVAddLinkViewDelegate,
                                     public ZVAddPriceViewDelegate,
                                     public ui::AlertViewDelegate {
  public:
    static constexpr std::size_t kMaxLength = 100;

    ZVVideoPublishViewController(std::string videoFilePath, std::shared_ptr<ZVRemix> remix);

    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;

    // ---- Actions
    void onCommit();
    void saveDraft();
    void addLinkAction();
    void addPriceAction();
    void onCoverImageClick();
    void textViewHideForClick();
    void exit();

    // ---- Delegates
    void onFinish(ZVSelectVideoPicViewController& chooser, const std::string& path,
                  const gfx::ImagePtr& image) override;
    void addLink(ZVAddLinkView& view, const std::string& linkName,
                 const std::string& linkUrl) override;
    void addLink(ZVAddPriceView& view, long long price) override;
    void alertViewClickedButtonAtIndex(ui::AlertView& alertView, long buttonIndex) override;
    void textViewDidBeginEditing(ui::TextView& textView) override;
    void textViewDidEndEditing(ui::TextView& textView) override;
    void textViewDidChange(ui::TextView& textView) override;
    bool textViewShouldChangeTextInRange(ui::TextView& textView, foundation::TextRange range,
                                         const std::string& replacement) override;

    // ---- State and views
    const std::string& videoFilePath() const { return videoFilePath_; }
    const std::shared_ptr<ZVRemix>& remix() const { return remix_; }
    const std::string& coverFilePath() const { return coverFilePath_; }
    bool isForMembership() const { return isForMembership_; }
    const std::shared_ptr<ZVAddLinkView>& addLinkView() const { return addLinkView_; }
    const std::shared_ptr<ZVAddPriceView>& addPriceView() const { return addPriceView_; }
    const std::shared_ptr<ui::ScrollView>& backgroundScrollView() const {
        return backgroundScrollView_;
    }
    const std::shared_ptr<ui::ImageView>& coverImageView() const { return coverImageView_; }
    const std::shared_ptr<ui::View>& textEditSpace() const { return textEditSpace_; }
    const std::shared_ptr<ui::TextView>& textView() const { return textView_; }
    const std::shared_ptr<ui::Label>& labelPlaceholder() const { return labelPlaceholder_; }
    const std::shared_ptr<ui::Label>& labelCharCount() const { return labelCharCount_; }
    const std::shared_ptr<ui::Button>& buttonAddLink() const { return buttonAddLink_; }
    const std::shared_ptr<ui::Button>& buttonAddPrice() const { return buttonAddPrice_; }
    const std::shared_ptr<ui::ImageView>& imageViewBean() const { return imageViewBean_; }
    const std::shared_ptr<ui::Button>& btnDraft() const { return btnDraft_; }
    // The first-frame cover has been made (or could not be), when the draft had none.
    bool isCoverReady() const { return coverReady_; }

  private:
    void initViews();
    void initThumbnailImage();
    void updateButtonAddLink();
    void updateButtonAddPrice();
    void placeCounter();
    void placeDraftButton();
    void dismissRecordingStack(std::function<void()> completion);
    std::string newCoverPath() const;
    void keepImportedVideo();

    std::string videoFilePath_;
    std::shared_ptr<ZVRemix> remix_;
    std::string coverFilePath_;
    bool isForMembership_ = false;
    bool committed_ = false;
    bool coverReady_ = false;
    std::shared_ptr<ZVAddLinkView> addLinkView_;
    std::shared_ptr<ZVAddPriceView> addPriceView_;
    std::shared_ptr<ui::ScrollView> backgroundScrollView_;
    std::shared_ptr<ui::ImageView> coverImageView_;
    std::shared_ptr<ui::View> textEditSpace_;
    std::shared_ptr<ui::TextView> textView_;
    std::shared_ptr<ui::Label> labelPlaceholder_;
    std::shared_ptr<ui::Label> labelCharCount_;
    std::shared_ptr<ui::Button> buttonAddLink_;
    std::shared_ptr<ui::Button> buttonAddPrice_;
    std::shared_ptr<ui::ImageView> imageViewBean_;
    std::shared_ptr<ui::Button> btnDraft_;
    struct TouchOutside;
    std::shared_ptr<TouchOutside> backgroundTapFilter_;
};
