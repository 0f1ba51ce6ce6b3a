/*
 * Declares the profile controller, which also acts as its own text field, sheet, picker and
 * cropper delegate, so every result from the screen's pickers comes back to this one object and is
 * stored in its optional fields until done sends them.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/ActionSheet.h"
#include "platform/ui/Button.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ImageCropperViewController.h"
#include "platform/ui/ImagePickerController.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"
#include "settings/TSLocateView.h"
#include "settings/ZVRegisterTextField.h"

// "填写个人信息": the first profile of a new account (avatar, nickname, sex
// and city, all required). It has no way back; a successful save pops to the
// root. Incoming calls are held from the view's loading to the screen's end.
class RegisterForUserInfoViewController : public ui::ViewController,
                                          public ui::TextFieldDelegate,
                                          public ui::ActionSheetDelegate,
                                          public ui::ImagePickerControllerDelegate,
                                          public ui::ImageCropperDelegate {
  public:
    // Counted in UTF-16 units by textFieldDidChange.
    static constexpr std::size_t kNickNameLimit = 15;
    // kTagCity also tags the city picker, so its buttons arrive through the same sheet callback.
    enum SheetTag { kTagSex = 1, kTagCity = 2, kTagHead = 3 };

    RegisterForUserInfoViewController();
    ~RegisterForUserInfoViewController() override;

    void viewDidLoad() override;

    void changeHead();
    void showSexSelectMenu();
    void showCitySelectView();
    void setHeadPic(const gfx::ImagePtr& image);
    void textFieldDidChange(ui::TextField& textField);
    void keyboardHide(ui::GestureRecognizer& tap);
    void done();
    void endView();

    // These accessors return the owned pointers, which stay null until viewDidLoad runs.
    const std::shared_ptr<ui::Button>& headPicture() const { return headPicture_; }
    const std::shared_ptr<ui::Button>& headTipPicture() const { return headTipPicture_; }
    const std::shared_ptr<ZVRegisterTextField>& textFieldNickName() const {
        return textFieldNickName_;
    }
    const std::shared_ptr<ZVRegisterTextField>& textFieldSex() const { return textFieldSex_; }
    const std::shared_ptr<ZVRegisterTextField>& textFieldCity() const { return textFieldCity_; }
    const std::shared_ptr<ui::Button>& btnDone() const { return btnDone_; }
    const std::shared_ptr<ui::View>& popUpBackView() const { return popUpBackView_; }
    const std::shared_ptr<TSLocateView>& locateView() const { return locateView_; }
    // Holds the sex sheet's button index, 0 or 1, or nothing before a choice.
    const std::optional<long long>& numSex() const { return numSex_; }
    const std::optional<std::string>& province() const { return province_; }
    const std::optional<std::string>& city() const { return city_; }
    // JPEG bytes held in a string; empty until the first encode of a crop calls back.
    const std::optional<std::string>& avatarData() const { return avatarData_; }

    // Text fields
    bool textFieldShouldBeginEditing(ui::TextField& textField) override;
    bool textFieldShouldReturn(ui::TextField& textField) override;
    // Sheets
    void actionSheetClickedButtonAtIndex(ui::ActionSheet& sheet, long buttonIndex) override;
    // Picker and cropper
    void imagePickerControllerDidFinishPickingMediaWithInfo(
        ui::ImagePickerController& picker, const ui::PickedMediaInfo& info) override;
    void imagePickerControllerDidCancel(ui::ImagePickerController& picker) override;
    void imageCropperDidFinished(ui::ImageCropperViewController& cropper,
                                 const gfx::ImagePtr& editedImage) override;
    void imageCropperDidCancel(ui::ImageCropperViewController& cropper) override;

  private:
    void initNavigationItem();
    void pickFromSource(ui::ImagePickerController::SourceType source);
    // Casts shared_from_this to the wanted base; this needs shared ownership, and the result is
    // null if T is not a base of this object.
    template <class T>
    std::shared_ptr<T> self() {
        return std::dynamic_pointer_cast<T>(shared_from_this());
    }

    // True only while this object holds the call hold; it keeps the release from running twice.
    bool holdsCallForbid_ = false;
    std::shared_ptr<ui::Button> headPicture_;
    std::shared_ptr<ui::Button> headTipPicture_;
    std::shared_ptr<ZVRegisterTextField> textFieldNickName_;
    std::shared_ptr<ZVRegisterTextField> textFieldSex_;
    std::shared_ptr<ZVRegisterTextField> textFieldCity_;
    std::shared_ptr<ui::Button> btnDone_;
    std::shared_ptr<ui::View> popUpBackView_;
    // Stays set after the picker closes and is replaced each time the picker opens.
    std::shared_ptr<TSLocateView> locateView_;
    // The empty state means "not chosen" and is what done checks.
    std::optional<long long> numSex_;
    std::optional<std::string> province_;
    std::optional<std::string> city_;
    std::optional<std::string> avatarData_;
    // Which crop the JPEG being encoded belongs to: only the latest lands.
    std::uint64_t avatarGeneration_ = 0;
};
