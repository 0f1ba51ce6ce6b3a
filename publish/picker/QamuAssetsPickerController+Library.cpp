/*
 * Fills the picker from the photo library. setupGroup reads the albums into groups_, setupAssets
 * reads the current album's assets into assets_ and the grid, and assetsLibraryUpdated uses a
 * change notification to decide how much of that to read again. Both reads are asynchronous and
 * hold the controller only weakly, so answers that arrive after it is gone are dropped; each read
 * counts itself in pendingLoads_ until it answers. Albums are matched across reads by persistent
 * id and picked assets by URL, because each read makes new objects.
 */
#include <algorithm>

#include "platform/graphics/Font.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/SegmentedControl.h"
#include "publish/picker/QamuAppearanceConfig.h"
#include "publish/picker/QamuAssetsPickerController.h"
#include "publish/picker/QamuGroupPickerView.h"
#include "publish/picker/QamuGroupViewCell.h"
#include "publish/picker/UIImage+QamuExtension.h"

namespace {

// The image above the middle of the box, the texts below it.
void layoutMessageView(ui::View& box, ui::View& image,
                       const std::vector<std::shared_ptr<ui::Label>>& labels) {
    const gfx::Rect b = box.bounds();
    const gfx::Size size = image.sizeThatFits({});
    // Centres the image 20 points above the middle. For example, a box 400 high with an image 100
    // high puts the image at y 80. The first label then starts at 196, and each later label starts
    // 8 points below the one before.
    double y = b.height() / 2 - size.height - 20;
    image.setFrame({(b.width() - size.width) / 2, y, size.width, size.height});
    y += size.height + 16;
    for (const auto& label : labels) {
        // Labels span the box width less 20 points on each side, and their height is capped by the
        // 200 passed to sizeThatFits.
        const gfx::Size fit = label->sizeThatFits({b.width() - 40, 200});
        label->setFrame({20, y, b.width() - 40, fit.height});
        y += fit.height + 8;
    }
}

std::vector<std::string> urlsOf(const foundation::UserInfo& info, const char* key) {
    const auto* list = info.get<std::vector<std::string>>(key);
    return list ? *list : std::vector<std::string>{};
}

}  // namespace

// Splits on '&' after the first '?' and stops at '#'. Keys and values are not percent-decoded, and
// duplicate keys are all kept in order. For example, "a?id=7&x&&y=" gives (id,"7"), (x,""),
// (y,""); the empty part between "&&" is skipped.
std::vector<std::pair<std::string, std::string>>
QamuAssetsPickerController::queryStringToDictionaryOfNSURL(const std::string& url) {
    std::vector<std::pair<std::string, std::string>> out;
    const auto q = url.find('?');
    if (q == std::string::npos) return out;
    std::string query = url.substr(q + 1);
    if (auto hash = query.find('#'); hash != std::string::npos) query.resize(hash);
    std::size_t start = 0;
    // The '<=' lets a trailing empty part be read. When start reaches size, the part is empty,
    // start moves past size, and the loop ends.
    while (start <= query.size()) {
        const auto end = std::min(query.find('&', start), query.size());
        const std::string part = query.substr(start, end - start);
        if (!part.empty()) {
            const auto eq = part.find('=');
            out.emplace_back(part.substr(0, eq),
                             eq == std::string::npos ? std::string() : part.substr(eq + 1));
        }
        start = end + 1;
    }
    return out;
}

namespace {

std::string idOfUrl(const std::string& url) {
    for (const auto& [key, value] : QamuAssetsPickerController::queryStringToDictionaryOfNSURL(url))
        if (key == "id") return value;
    return {};
}

}  // namespace

// ---- Albums and assets

void QamuAssetsPickerController::setupGroup(std::function<void()> completion, bool withSetupAsset) {
    if (!assetsLibrary_) assetsLibrary_ = defaultAssetsLibrary();
    // The drop-down keeps the old albums until the reading swaps them in.
    ++pendingLoads_;
    std::weak_ptr<QamuAssetsPickerController> weak = self();
    assetsLibrary_->enumerateGroups(
        [weak, completion, withSetupAsset](std::vector<av::AssetsGroupPtr> groups) {
            auto s = weak.lock();
            if (!s) return;
            --s->pendingLoads_;
            // The list is rebuilt on each read. The saved-photos album is always put first, even
            // when it is empty. Other albums are kept only when numberOfAssets() is above zero
            // after the filter is applied.
            s->groups_->clear();
            for (const auto& group : groups) {
                group->setAssetsFilter(s->assetsFilter_);
                if (group->type() == av::AssetsGroup::kTypeSavedPhotos) {
                    s->groups_->insert(s->groups_->begin(), group);
                    // With withSetupAsset, the saved-photos album becomes current and its assets
                    // are read straight away, before the loop has finished.
                    if (withSetupAsset) {
                        s->assetsGroup_ = group;
                        s->setupAssets(nullptr);
                    }
                } else if (group->numberOfAssets() > 0) {
                    s->groups_->push_back(group);
                }
            }
            if (s->assetsGroup_) {
                // The current album's object of this reading, found by its id.
                const auto index = s->indexOfAssetGroup(s->assetsGroup_);
                if (index < s->groups_->size()) s->assetsGroup_ = (*s->groups_)[index];
            }
            s->groupPicker_->reloadData();
            s->selectGroupRow(true);
            if (completion) completion();
        },
        [weak](const foundation::Error&) {
            auto s = weak.lock();
            if (!s) return;
            --s->pendingLoads_;
            // On failure the counter is still decremented, and the no-access message replaces the
            // grid.
            s->showNoAccess();
        });
}

std::size_t QamuAssetsPickerController::indexOfAssetGroup(const av::AssetsGroupPtr& group) const {
    // Returns groups_->size() as the "not found" value, both for a null group and for an id that
    // is not in the list.
    if (!group) return groups_->size();
    for (std::size_t i = 0; i < groups_->size(); ++i)
        if ((*groups_)[i]->persistentId() == group->persistentId()) return i;
    return groups_->size();
}

void QamuAssetsPickerController::selectGroupRow(bool animated) {
    const auto index = indexOfAssetGroup(assetsGroup_);
    if (index >= groups_->size()) return;
    groupPicker_->tableView()->selectRowAtIndexPath(
        ui::IndexPath::forRow(static_cast<long>(index), 0), animated,
        ui::TableViewScrollPosition::None);
}

void QamuAssetsPickerController::setupAssets(std::function<void()> completion) {
    // The grid keeps showing the old list until the new one is swapped in with
    // the reload: emptying it now would leave the grid counting items that are gone.
    if (!assetsGroup_ && !groups_->empty()) assetsGroup_ = groups_->front();
    if (assetsGroup_) {
        btnTitle_->setTitle(QamuGroupViewCell::transformGroupName(assetsGroup_->name()));
        btnTitle_->sizeToFit();
        const double width = view()->bounds().width();
        const double arrow = imageViewTitleArrow_->frame().width() + 4;
        // The title is capped at the view width less 200, and title plus arrow are centred. For
        // example, with width 375, a 300-point title and a 12-point arrow: the title is capped at
        // 175, the arrow allowance is 16, and x is (375 − 175 − 16) / 2 = 92.
        const double titleWidth = std::min(btnTitle_->frame().width(), width - 200);
        btnTitle_->setFrame({(width - titleWidth - arrow) / 2, 0, titleWidth, kTopBarHeight});
        const gfx::Rect a = imageViewTitleArrow_->frame();
        imageViewTitleArrow_->setCenter(
            {btnTitle_->frame().maxX() + 4 + a.width() / 2, kTopBarHeight / 2});
    }
    if (!assetsGroup_) {
        assets_.clear();
        reloadData();
        if (completion) completion();
        return;
    }
    assetsGroup_->setAssetsFilter(assetsFilter_);
    // Each call takes a new generation number, so a read that finishes after a later call only
    // decrements pendingLoads_ and drops its result.
    const unsigned generation = ++assetsGeneration_;
    ++pendingLoads_;
    std::weak_ptr<QamuAssetsPickerController> weak = self();
    assetsGroup_->enumerateAssets(
        true, [weak, generation, completion](std::vector<av::LibraryAssetPtr> assets) {
            auto s = weak.lock();
            if (!s) return;
            --s->pendingLoads_;
            // An album changed meanwhile: a later reading answers for it.
            if (generation != s->assetsGeneration_) return;
            s->assets_ = std::move(assets);
            s->reloadData();
            if (completion) completion();
        });
}

void QamuAssetsPickerController::reloadData() {
    collectionView_->reloadData();
    // The done button's title shows how many assets are picked.
    btnDone_->setTitle(std::to_string(orderedSelectedItem_.size()));
    showNoAssetsIfNeeded();
}

void QamuAssetsPickerController::showNoAssetsIfNeeded() {
    if (!assets_.empty()) {
        noAssetView_->setHidden(true);
        return;
    }
    bool photos;
    // When the segmented control is visible, segment 0 means photos. Otherwise the message says
    // photos only when photos are allowed and videos are not.
    if (!segmentedControl_->isHidden())
        photos = segmentedControl_->selectedSegmentIndex() == 0;
    else
        photos = !(maxPhoto_ == 0) && maxVideo_ == 0;
    auto image =
        std::static_pointer_cast<ui::ImageView>(findSubview(*noAssetView_, kTagNoAssetImage));
    auto title = std::static_pointer_cast<ui::Label>(findSubview(*noAssetView_, kTagNoAssetTitle));
    auto message =
        std::static_pointer_cast<ui::Label>(findSubview(*noAssetView_, kTagNoAssetMessage));
    image->setImage(gfx::Image::named(std::string(kQamuAssetPickerBundle) +
                                      (photos ? "/qamuAP_ico_no_image" : "/qamuAP_ico_no_video")));
    title->setText(QamuLocalizedString(photos ? "No Photos" : "No Videos"));
    message->setText(
        QamuLocalizedString(photos ? "You can sync photos onto your iPhone using iTunes."
                                   : "You can sync videos onto your iPhone using iTunes."));
    layoutMessageView(*noAssetView_, *image, {title, message});
    noAssetView_->setHidden(false);
}

std::shared_ptr<ui::View> QamuAssetsPickerController::findSubview(ui::View& parent, int tag) {
    for (const auto& v : parent.subviews())
        if (v->tag() == tag) return v;
    return nullptr;
}

void QamuAssetsPickerController::showNoAccess() {
    // The message view is built only on the first call and placed below the navigation top bar, so
    // the bar stays on top. Later calls only reset the controls.
    if (!noAccessView_) {
        noAccessView_ = std::make_shared<ui::View>(collectionView_->frame());
        noAccessView_->setBackgroundColor(gfx::Color::whiteColor());
        auto image = std::make_shared<ui::ImageView>(
            gfx::Image::named(std::string(kQamuAssetPickerBundle) + "/qamuAP_ico_no_access"));
        const gfx::Color colour = gfx::Color::rgba(0.506, 0.533, 0.580);
        std::vector<std::shared_ptr<ui::Label>> labels;
        for (const char* key : {"暂无权限获取您的照片或者视频", "请在设置中巴拉巴拉扒拉."}) {
            auto label = std::make_shared<ui::Label>();
            label->setText(QamuLocalizedString(key));
            label->setFont(QamuHelvetica(17));
            label->setTextColor(colour);
            label->setTextAlignment(gfx::TextAlignment::Center);
            label->setNumberOfLines(0);
            noAccessView_->addSubview(label);
            labels.push_back(label);
        }
        noAccessView_->addSubview(image);
        layoutMessageView(*noAccessView_, *image, labels);
        view()->insertSubviewBelow(noAccessView_, navigationTop_.get());
    }
    noAssetView_->setHidden(true);
    // With no access, the segment switch, the done and camera buttons are disabled. The album
    // title loses its image and its arrow, so it cannot open the album list.
    segmentedControl_->setEnabled(false);
    btnDone_->setEnabled(false);
    btnCamera_->setEnabled(false);
    btnTitle_->setTitle(QamuLocalizedString("相机被禁用"));
    btnTitle_->setImage(nullptr);
    btnTitle_->sizeToFit();
    const double width = view()->bounds().width();
    btnTitle_->setFrame(
        {(width - btnTitle_->frame().width()) / 2, 0, btnTitle_->frame().width(), kTopBarHeight});
    imageViewTitleArrow_->setHidden(true);
}

void QamuAssetsPickerController::changeGroup(long row) {
    // Rows outside the album list are ignored.
    if (row < 0 || row >= static_cast<long>(groups_->size())) return;
    assetsGroup_ = (*groups_)[static_cast<std::size_t>(row)];
    setupAssets(nullptr);
    groupPicker_->tableView()->selectRowAtIndexPath(ui::IndexPath::forRow(row, 0), true,
                                                    ui::TableViewScrollPosition::None);
    groupPicker_->dismiss(true);
    menuArrowRotate();
}

void QamuAssetsPickerController::indexDidChangeForSegmentedControl(ui::SegmentedControl& control) {
    if (control.selectedSegmentIndex() == 0) {
        maximumNumberOfSelection_ = maxPhoto_;
        assetsFilter_ = av::AssetsFilter::AllPhotos;
        // The photo segment sets curAssetFilterType_ to 1 and the video segment sets it to 2. Each
        // segment also takes its own selection limit. setupAssets then reads the current album
        // again with the new filter.
        curAssetFilterType_ = 1;
    } else {
        maximumNumberOfSelection_ = maxVideo_;
        assetsFilter_ = av::AssetsFilter::AllVideos;
        curAssetFilterType_ = 2;
    }
    setupAssets(nullptr);
}

// ---- Library changes

void QamuAssetsPickerController::assetsLibraryUpdated(
    const foundation::Notification& notification) {
    // Notifications that arrive before the view is loaded are ignored. The first load reads the
    // library anyway.
    if (!isViewLoaded()) return;
    std::weak_ptr<QamuAssetsPickerController> weak = self();
    const auto& info = notification.userInfo;
    if (info.empty()) {
        // A notification with no details reads everything again: the albums, then the saved-photos
        // album's assets.
        setupGroup(nullptr, true);
        return;
    }
    const auto updated = urlsOf(info, av::kAssetLibraryUpdatedAssetGroupsKey);
    const auto inserted = urlsOf(info, av::kAssetLibraryInsertedAssetGroupsKey);
    const auto deleted = urlsOf(info, av::kAssetLibraryDeletedAssetGroupsKey);
    // Details that name no album change nothing.
    if (updated.empty() && inserted.empty() && deleted.empty()) return;

    const std::string current = assetsGroup_ ? assetsGroup_->persistentId() : std::string();
    // True only when some URL's "id" query value equals the current album's persistent id. With no
    // current album, it is never true.
    auto names = [&current](const std::vector<std::string>& urls) {
        return !current.empty() && std::any_of(urls.begin(), urls.end(), [&](const auto& url) {
            return idOfUrl(url) == current;
        });
    };
    // Reads the album list again without changing the current album or its assets, then refreshes
    // the drop-down.
    auto reloadAlbumsOnly = [weak] {
        if (auto s = weak.lock())
            s->setupGroup(
                [weak] {
                    if (auto t = weak.lock()) t->groupPicker_->reloadData();
                },
                false);
    };
    // When the current album was deleted, everything is read again and the first row, saved
    // photos, is selected.
    if (names(deleted)) {
        setupGroup(
            [weak] {
                if (auto s = weak.lock()) {
                    s->groupPicker_->reloadData();
                    s->groupPicker_->tableView()->selectRowAtIndexPath(
                        ui::IndexPath::forRow(0, 0), false, ui::TableViewScrollPosition::None);
                }
            },
            true);
        return;
    }
    // Changes to other albums only refresh the album list.
    if (!names(updated)) {
        reloadAlbumsOnly();
        return;
    }
    // Snapshots the picks and the count first, because the new read replaces assets_.
    const auto picked = orderedSelectedItem_;
    const std::size_t before = assets_.size();
    setupAssets([weak, picked, before, reloadAlbumsOnly] {
        auto s = weak.lock();
        if (!s) return;
        // When the current album is now empty, everything is read again. The reconciling below
        // still runs on the empty list.
        if (s->assets_.empty()) {
            // The current album is now empty: everything anew.
            s->setupGroup(
                [weak] {
                    if (auto t = weak.lock()) {
                        t->groupPicker_->reloadData();
                        t->groupPicker_->tableView()->selectRowAtIndexPath(
                            ui::IndexPath::forRow(0, 0), false, ui::TableViewScrollPosition::None);
                    }
                },
                true);
        }
        // Picked assets are matched by URL: the reading made new objects.
        std::vector<av::LibraryAssetPtr> kept;
        for (const auto& old : picked) {
            auto it = std::find_if(s->assets_.begin(), s->assets_.end(),
                                   [&](const auto& a) { return a->url() == old->url(); });
            if (it != s->assets_.end())
                kept.push_back(*it);
            else if (s->assetsGroup_ && old->path().parent_path() != s->assetsGroup_->directory())
                kept.push_back(old);  // picked in another album
        }
        s->orderedSelectedItem_ = kept;
        s->collectionView_->reloadData();
        s->setAssetsCountWithSelectedCount(kept.size());
        // If the album grew, the grid scrolls back to the top.
        if (s->assets_.size() > before) s->collectionView_->setContentOffset({0, 0}, false);
        // The album list is refreshed here only when the current album still has assets; the empty
        // case has already read everything again above.
        if (!s->assets_.empty()) reloadAlbumsOnly();
    });
}
