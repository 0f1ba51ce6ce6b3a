/*
 * Shows a four-row settings table whose first row switches the shared configuration between the
 * test and production hosts and signs out, and whose other rows reset stored one-time-tip flags.
 * The controller is its own table data source and delegate. A tap runs the row's action and then
 * reloads the table, so each detail text is read again from the configuration or the flags.
 */
#include "app/shell/ZVDebugSettingViewController.h"

#include "account/AccountManager.h"
#include "app/ZVConfig.h"
#include "app/ZVLocalStorage.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"

namespace {

// Label for a tip flag: the hidden label when the flag is set, the shown label otherwise.
const char* shownOrHidden(bool hidden) {
    return hidden ? "隐藏" : "显示";
}

}  // namespace

ZVDebugSettingViewController::ZVDebugSettingViewController() {
    setHidesBottomBarWhenPushed(true);
    setTitle("环境设置");
}

void ZVDebugSettingViewController::viewDidLoad() {
    ZVBaseViewController::viewDidLoad();
    tableView_ = std::make_shared<ui::TableView>(view()->bounds());
    tableView_->setAutoresizingMask(ui::Autoresizing::FlexibleWidth |
                                    ui::Autoresizing::FlexibleHeight);
    // shared_from_this needs the controller to be owned by a shared_ptr already, or it throws. The
    // weak pointers below keep the table from owning its controller.
    auto self = std::static_pointer_cast<ZVDebugSettingViewController>(shared_from_this());
    tableView_->setDataSource(std::weak_ptr<ui::TableViewDataSource>(self));
    tableView_->setDelegate(std::weak_ptr<ui::TableViewDelegate>(self));
    tableView_->setBackgroundColor(gfx::Color::clear());
    tableView_->setSeparatorStyle(ui::TableViewCellSeparatorStyle::SingleLine);
    view()->addSubview(tableView_);
}

long ZVDebugSettingViewController::tableViewNumberOfRowsInSection(ui::TableView&, long) {
    return static_cast<long>(data_.size());
}

std::shared_ptr<ui::TableViewCell> ZVDebugSettingViewController::tableViewCellForRowAtIndexPath(
    ui::TableView&, const ui::IndexPath& indexPath) {
    auto cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Value1, "MY_CELL");
    // An index outside data_ gets a blank cell instead of reading past the vector.
    if (indexPath.row < 0 || indexPath.row >= static_cast<long>(data_.size())) return cell;
    std::string text, detail;
    // Cases key on the row's code in data_, not on the row number, so reordering data_ moves each
    // row together with its action.
    switch (data_[static_cast<std::size_t>(indexPath.row)]) {
        case 0:
            text = "开发环境";
            detail = ZVConfig::sharedConfig().isDebug() ? "测试环境" : "正式环境";
            break;
        case 1:
            text = "字幕编辑提示";
            detail = shownOrHidden(ZVLocalStorage::isHiddenRemixEditTitleTip());
            break;
        case 2:
            text = "音效删除提示";
            detail = shownOrHidden(ZVLocalStorage::isHiddenRemixEditResourceTip());
            break;
        case 3:
            text = "新手向导";
            detail = shownOrHidden(ZVLocalStorage::isHiddenNewUserGuide());
            break;
        default:
            break;
    }
    cell->textLabel()->setText(text);
    cell->detailTextLabel()->setText(detail);
    return cell;
}

std::optional<double> ZVDebugSettingViewController::tableViewHeightForRowAtIndexPath(
    ui::TableView&, const ui::IndexPath&) {
    return kRowHeight;
}

void ZVDebugSettingViewController::tableViewDidSelectRowAtIndexPath(
    ui::TableView& tableView, const ui::IndexPath& indexPath) {
    if (indexPath.row >= 0 && indexPath.row < static_cast<long>(data_.size())) {
        switch (data_[static_cast<std::size_t>(indexPath.row)]) {
            case 0: {
                auto& config = ZVConfig::sharedConfig();
                // Flips the shared flag; row 0's detail text reads the flag again after the reload
                // below.
                config.setIsDebug(!config.isDebug());
                // The next sign-in goes to the host now chosen.
                AccountManager::sharedAccountManager().logout(nullptr, nullptr);
                break;
            }
            case 1:
                ZVLocalStorage::resetRemixEditTitleTip();
                break;
            case 2:
                ZVLocalStorage::resetRemixEditResourceTip();
                break;
            case 3:
                ZVLocalStorage::resetNewUserGuide();
                break;
            default:
                break;
        }
    }
    tableView.deselectRowAtIndexPath(indexPath, true);
    // Runs for any row, in range or not, so every detail text is rebuilt from the new state.
    tableView.reloadData();
}
