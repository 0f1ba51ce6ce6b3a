/*
 * Declares a screen for submitting an identity photo together with an agreement tick, and the
 * interface it reports to. The controller receives camera results as an image-picker delegate. It
 * keeps the photo's path, a capture counter that decides which compressed photo may be shown, and
 * whether the agreement button is ticked. Its delegate is held only weakly, and its main subviews
 * are exposed through getters that return references to the controller's own pointers.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "app/ZVBaseViewController.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImagePickerController.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"

// Told once after a submission the server took.
class ZVAuthenticationDelegate {
  public:
    virtual ~ZVAuthenticationDelegate() = default;
    virtual void onAuthenticationCommit() = 0;
};

// "申请认证": a selfie with the user's ID card taken with the camera,
// compressed into the image cache, and submitted with the agreement ticked.
// After a refusal photo and tick stay for another try.
class ZVAuthenticationViewController : public ZVBaseViewController,
                                       public ui::ImagePickerControllerDelegate {
  public:
    static constexpr int kPhotoKilobytes = 200;
    static constexpr double kMessageSeconds = 1;

    ZVAuthenticationViewController();

    // Locks the weak reference, so this returns null once the delegate has been destroyed; the
    // screen never keeps its delegate alive.
    std::shared_ptr<ZVAuthenticationDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<ZVAuthenticationDelegate> d) { delegate_ = std::move(d); }
    const std::string& photoPath() const { return photoPath_; }
    bool isBtnAgreeChecked() const { return isBtnAgreeChecked_; }

    void viewDidLoad() override;
    void initViews();
    void onClickTakePhoto();
    void onClickAgreeProtocol();
    void onClickCommit();
    void endVC();

    void imagePickerControllerDidFinishPickingMediaWithInfo(
        ui::ImagePickerController& picker, const ui::PickedMediaInfo& info) override;
    void imagePickerControllerDidCancel(ui::ImagePickerController& picker) override;

    // These return references to the members themselves, so a caller holding one sees any later
    // replacement of the view.
    const std::shared_ptr<ui::ScrollView>& scrollView() const { return scrollView_; }
    const std::shared_ptr<ui::View>& photoSpace() const { return photoSpace_; }
    const std::shared_ptr<ui::ImageView>& imagePhoto() const { return imagePhoto_; }
    const std::shared_ptr<ui::View>& takePhotoSpace() const { return takePhotoSpace_; }
    const std::shared_ptr<ui::Button>& btnAgreeProtocol() const { return btnAgreeProtocol_; }
    const std::shared_ptr<ui::View>& commitView() const { return commitView_; }

  private:
    void showPhoto(const std::string& path, const gfx::ImagePtr& image);

    // Weak, so the screen and its owner can each hold the other without keeping both alive.
    std::weak_ptr<ZVAuthenticationDelegate> delegate_;
    std::string photoPath_;
    // Counts captures; a compressed photo is shown only if no later capture came.
    std::uint64_t photoGeneration_ = 0;
    bool isBtnAgreeChecked_ = false;
    std::shared_ptr<ui::ScrollView> scrollView_;
    std::shared_ptr<ui::View> photoSpace_;
    std::shared_ptr<ui::ImageView> imagePhoto_;
    std::shared_ptr<ui::View> takePhotoSpace_;
    std::shared_ptr<ui::ImageView> takePhoto_;
    std::shared_ptr<ui::Label> labelTakePhoto_;
    std::shared_ptr<ui::View> bottomSpace_;
    std::shared_ptr<ui::Label> labelBottomInfo_;
    std::shared_ptr<ui::ImageView> imageExample_;
    std::shared_ptr<ui::Button> btnAgreeProtocol_;
    std::shared_ptr<ui::Label> labelAgreeProtocol_;
    std::shared_ptr<ui::View> commitView_;
    std::shared_ptr<ui::Label> labelCommit_;
};
