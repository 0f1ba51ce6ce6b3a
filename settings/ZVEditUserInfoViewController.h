/*
 * Declares the avatar table cell and the profile editing controller. The controller serves as data
 * source and delegate for its table, its action sheets, the image picker, the cropper and the text
 * editor. It holds the working copy of each field as optionals beside the views it builds in
 * viewDidLoad, plus avatarData_ and a generation counter for the asynchronous avatar encoding.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "account/AccountModel.h"
#include "app/ZVBaseViewController.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/ImageCropperViewController.h"
#include "platform/ui/ImagePickerController.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "settings/TSLocateView.h"
#include "settings/ZVPopupDatePicker.h"
#include "settings/ZVTextEditViewController.h"

// The avatar row: the title on the left, the avatar as a 60-point circle at
// the right edge.
class ZVEditUserInfoPhotoCell : public ui::TableViewCell {
  public:
    static constexpr double kSide = 60;
    // Always the value-1 style, whatever is asked.
    ZVEditUserInfoPhotoCell(ui::TableViewCellStyle style, std::string reuseIdentifier);

    const std::shared_ptr<ui::ImageView>& imageViewUserHead() const { return head_; }
    // The picture when there is one, else the address through the image cache.
    void updateCellWithImage(const gfx::ImagePtr& image, const std::optional<std::string>& url);
    void layoutSubviews() override;

  private:
    std::shared_ptr<ui::ImageView> head_;
};

// "编辑资料": the signed-in user's avatar, nickname, sex, birthday, city and
// signature. The values are copied once when the screen is made; the back
// control saves (only when something differs from the signed-in record) and
// is the only way out. Incoming calls are held from loading to the end.
class ZVEditUserInfoViewController : public ZVBaseViewController,
                                     public ui::TableViewDataSource,
                                     public ui::TableViewDelegate,
                                     public ui::ActionSheetDelegate,
                                     public ui::ImagePickerControllerDelegate,
                                     public ui::ImageCropperDelegate,
                                     public ZVTextEditViewDelegate {
  public:
    // Values follow row order in initData, with kHead first.
    enum ItemType { kHead = 0, kNickName, kSex, kBirthday, kCity, kSign };
    // Each sheet tag equals the ItemType of the row that opens it, for example kSheetSex and kSex
    // are both 2, and the tag routes the answer in actionSheetClickedButtonAtIndex.
    enum SheetTag { kSheetHead = 0, kSheetSex = 2, kSheetDate = 3, kSheetCity = 4 };
    // Likewise kEditNickName equals kNickName and kEditSign equals kSign; EditViewFinish picks the
    // field by them.
    enum EditTag { kEditNickName = 1, kEditSign = 5 };
    struct Item {
        ItemType type;
        std::string title;
    };

    ZVEditUserInfoViewController();
    ~ZVEditUserInfoViewController() override;

    void viewDidLoad() override;

    // Working copy
    const ZVTextField& nickName() const { return nickName_; }
    // 0 or 1 once set from the sex sheet.
    const ZVNumberField& sex() const { return sex_; }
    // Milliseconds, stored from the date picker's selection.
    const ZVNumberField& birthday() const { return birthday_; }
    const ZVTextField& province() const { return province_; }
    const ZVTextField& city() const { return city_; }
    const ZVTextField& sign() const { return sign_; }
    const ZVTextField& avatarUrl() const { return avatarUrl_; }
    // The JPEG of the latest crop, set only after encoding ends; its presence alone makes save see
    // a change.
    const std::optional<std::string>& avatarData() const { return avatarData_; }
    // The latest crop, shown in the avatar row before any upload.
    const gfx::ImagePtr& imagePhoto() const { return imagePhoto_; }

    const std::vector<Item>& datas() const { return datas_; }
    const std::shared_ptr<ui::TableView>& tableView() const { return tableView_; }
    const std::shared_ptr<ui::View>& popUpBackView() const { return popUpBackView_; }
    const std::shared_ptr<TSLocateView>& locateView() const { return locateView_; }
    const std::shared_ptr<ZVPopupDatePicker>& datePicker() const { return datePicker_; }

    void reloadData();
    std::string getValueForItemType(long type) const;
    void changeHead();
    void changeNickName();
    void showSexSelectMenu();
    void showBirthdaySelectView();
    void showCitySelectView();
    void changeSign();
    void hiddenPupupView();
    void save();
    // Static and free of side effects: save calls them with the stored record's value first and
    // the working value second.
    static bool isDirty(const ZVTextField& stored, const ZVTextField& working);
    static bool isDirty(const ZVNumberField& stored, const ZVNumberField& working);

    // Table
    long tableViewNumberOfRowsInSection(ui::TableView&, long section) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(
        ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    std::optional<double> tableViewHeightForRowAtIndexPath(ui::TableView&,
                                                           const ui::IndexPath& indexPath) override;
    std::optional<double> tableViewHeightForHeaderInSection(ui::TableView&, long) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView,
                                          const ui::IndexPath& indexPath) override;
    // Sheets, picker, cropper, text edit screens
    void actionSheetClickedButtonAtIndex(ui::ActionSheet& sheet, long buttonIndex) override;
    void imagePickerControllerDidFinishPickingMediaWithInfo(
        ui::ImagePickerController& picker, const ui::PickedMediaInfo& info) override;
    void imagePickerControllerDidCancel(ui::ImagePickerController& picker) override;
    void imageCropperDidFinished(ui::ImageCropperViewController& cropper,
                                 const gfx::ImagePtr& editedImage) override;
    void imageCropperDidCancel(ui::ImageCropperViewController& cropper) override;
    void EditViewFinish(ZVTextEditViewController& editor, const std::string& text) override;

  private:
    void initData();
    void openTextEdit(int tag, long limit, const std::string& title, const ZVTextField& working,
                      const ZVTextField& stored);
    // Casts shared_from_this to one of the roles, so each delegate handed out shares ownership
    // with this controller; it needs the controller to be held by a shared_ptr and gives null for
    // a T the controller does not derive from.
    template <class T>
    std::shared_ptr<T> self() {
        return std::dynamic_pointer_cast<T>(shared_from_this());
    }

    // Rows in display order, filled once by initData.
    std::vector<Item> datas_;
    ZVTextField nickName_;
    ZVNumberField sex_;
    ZVNumberField birthday_;
    ZVTextField province_;
    ZVTextField city_;
    ZVTextField sign_;
    ZVTextField avatarUrl_;
    std::optional<std::string> avatarData_;
    gfx::ImagePtr imagePhoto_;
    // Which crop the JPEG being encoded belongs to: only the latest lands.
    std::uint64_t avatarGeneration_ = 0;

    std::shared_ptr<ui::TableView> tableView_;
    // The dim layer shown behind the date and city pickers.
    std::shared_ptr<ui::View> popUpBackView_;
    std::shared_ptr<TSLocateView> locateView_;
    std::shared_ptr<ZVPopupDatePicker> datePicker_;
    // Set once viewDidLoad sets the voice-forbid state, so the destructor clears it only then.
    bool holdsCallForbid_ = false;
};
