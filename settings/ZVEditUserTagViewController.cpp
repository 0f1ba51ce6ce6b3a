/*
 * Runs the tag editing screen. On load it fetches the system catalogue, keyed by category strings
 * "1" to "3", and indexes each tag model by its text in tagDict_. It then builds a selected row
 * plus three category lists, each in a scroll view under a tab menu, and fetches the user's tags,
 * mapping each onto the catalogue model of the same text. Taps flip a model's isSelected flag and
 * its place in selectedTags_, redrawing the selected row and the affected category, with
 * shownTexts_ turning a tapped index back into a text. The plus chip opens the input view, whose
 * answer adds an existing or new tag, and save sends the selection grouped by category.
 */
#include "settings/ZVEditUserTagViewController.h"

#include <algorithm>

#include "account/AccountManager.h"
#include "account/AccountRequestOperator.h"
#include "app/ZVExtensionCenter.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/BarItems.h"
#include "platform/ui/ProgressHUD.h"
#include "ui/UIColor+Hex.h"
#include "ui/ZVTopMessage.h"

namespace {

constexpr double kRowMinHeight = 40, kTabHeight = 40, kSpacing = 12;
constexpr const char* kTagTextColor = "7e7e7e";
constexpr const char* kSelectedColor = "fff000";
constexpr const char* kUpdateUserTagSuccess = "updateUserTagSuccess";

bool selected(const ZVTagModel& tag) {
    // An absent flag counts as unselected and any nonzero value as selected.
    return tag.isSelected.value_or(0) != 0;
}

ui::TagStyle baseStyle(const std::string& text) {
    ui::TagStyle s;
    s.text = text;
    s.textColor = colorWithHexColorString(kTagTextColor, 1);
    s.cornerRadius = 13.5;
    s.fontSize = 14;
    s.padding = {6, 12, 6, 12};
    return s;
}

// A chip of a category tab: yellow when selected, else outlined.
ui::TagStyle categoryStyle(const std::string& text, bool isSelected) {
    ui::TagStyle s = baseStyle(text);
    if (isSelected) {
        s.backgroundColor = colorWithHexColorString(kSelectedColor, 1);
    } else {
        s.borderWidth = 1;
        s.borderColor = colorWithHexColorString(kTagTextColor, 1);
    }
    return s;
}

}  // namespace

ZVEditUserTagViewController::ZVEditUserTagViewController() {
    setTitle("编辑标签");
    setHidesBottomBarWhenPushed(true);
    setEdgesForExtendedLayout(ui::RectEdge::None);
}

ZVEditUserTagViewController::~ZVEditUserTagViewController() {
    // Unregistered by raw pointer, matching the registration made in viewDidLoad.
    zvbus::unregisterObserver<ZVTagInputViewDelegate>(this);
    // The input view belongs to this screen even while it sits in the window.
    if (tagInputView_) tagInputView_->removeFromSuperview();
}

void ZVEditUserTagViewController::viewDidLoad() {
    ZVBaseViewController::viewDidLoad();
    auto self = std::static_pointer_cast<ZVEditUserTagViewController>(shared_from_this());
    zvbus::registerObserver<ZVTagInputViewDelegate>(self);
    view()->setBackgroundColor(gfx::Color::whiteColor());
    std::weak_ptr<ZVEditUserTagViewController> weak = self;
    navigationItem().setRightBarButtonItem(
        ui::BarButtonItem::withTitle("保存", ui::BarButtonItem::Style::Done, [weak] {
            if (auto me = weak.lock()) me->saveAction();
        }));
    // Stays up through both requests; it is hidden by either outcome of loadUserTags or by the
    // catalogue request failing.
    ui::ProgressHUD::showHUDAddedTo(view(), true);

    auto& account = AccountManager::sharedAccountManager();
    AccountRequestOperator::queryAllSystemTagsForUid(
        account.currentUserid(), 0,
        [weak](std::map<std::string, AccountRequestOperator::TagList> catalogue) {
            auto me = weak.lock();
            if (!me) return;
            // Cleared so a repeated reply replaces rather than adds to the old entries.
            me->systemTagDict_.clear();
            me->tagDict_.clear();
            for (auto& [key, tags] : catalogue) {
                for (const auto& tag : tags)
                    if (tag && tag->tag) me->tagDict_[*tag->tag] = tag;
                me->systemTagDict_[key] = tags;
            }
            // setupView comes first because loadUserTags maps the user's tags through tagDict_ and
            // redrawSelected needs the views.
            me->setupView();
            me->loadUserTags();
        },
        [weak](const foundation::Error&) {
            auto me = weak.lock();
            if (!me) return;
            ZVTopMessage::showTopMessage("获取系统标签失败，请返回重试！", 1);
            ui::ProgressHUD::hideHUDForView(me->view(), true);
        });
}

void ZVEditUserTagViewController::loadUserTags() {
    std::weak_ptr<ZVEditUserTagViewController> weak =
        std::static_pointer_cast<ZVEditUserTagViewController>(shared_from_this());
    AccountRequestOperator::getUserTagsForUid(
        AccountManager::sharedAccountManager().currentUserid(),
        [weak](AccountRequestOperator::TagList tags) {
            auto me = weak.lock();
            if (!me) return;
            me->selectedTags_.clear();
            for (const auto& tag : tags) {
                if (!tag) continue;
                // A user tag whose text is in the catalogue is replaced by the catalogue's model,
                // so a tap in either place changes the same object; unknown ones keep the server's
                // model.
                auto known = tag->tag ? me->tagDict_.find(*tag->tag) : me->tagDict_.end();
                me->selectedTags_.push_back(known != me->tagDict_.end() ? known->second : tag);
            }
            // Only after this can saveAction send anything.
            me->listsLoaded_ = true;
            me->redrawSelected();
            ui::ProgressHUD::hideHUDForView(me->view(), true);
        },
        [weak](const foundation::Error&) {
            auto me = weak.lock();
            if (!me) return;
            ui::ProgressHUD::hideHUDForView(me->view(), true);
            ZVTopMessage::showTopMessage("获取个人标签失败，请返回重试！", 1);
        });
}

std::shared_ptr<ui::ScrollView> ZVEditUserTagViewController::categoryScrollView(
    long tagType) const {
    // Types 1 to 3 map to slots 0 to 2; anything else gives null.
    if (tagType < 1 || tagType > 3) return nullptr;
    return categoryScrollViews_[static_cast<std::size_t>(tagType - 1)];
}

std::shared_ptr<ui::TagListView> ZVEditUserTagViewController::categoryView(long tagType) const {
    switch (tagType) {
        case 1:
            return tagViewInfo_;
        case 2:
            return tagViewLike_;
        case 3:
            return tagViewSuper_;
        default:
            return nullptr;
    }
}

void ZVEditUserTagViewController::setupView() {
    const double width = view()->bounds().width();
    tagViewSelected_ = customTag(&selectedTags_, 0, true);
    for (long type = 1; type <= 3; ++type) {
        // Category keys are decimal strings, so type 2 looks up "2".
        auto it = systemTagDict_.find(std::to_string(type));
        // A category missing from the reply shows nothing, not even "  +  ".
        customTag(it != systemTagDict_.end() ? &it->second : nullptr, type, false);
    }
    // The loop above must have filled categoryScrollViews_, since the tab entries hold those
    // scroll views.
    tabMenu_ = std::make_shared<ZVTabMenuView>(
        gfx::Rect{0, 0, width, kTabHeight},
        std::vector<ZVTabMenuView::Entry>{{"个人属性", categoryScrollViews_[0]},
                                          {"喜好", categoryScrollViews_[1]},
                                          {"超能力", categoryScrollViews_[2]}});
    view()->addSubview(tabMenu_);
    // Created here but not added to the view by this method.
    tagInputView_ = ZVTagInputView::create();
    placeViews();
}

std::shared_ptr<ui::TagListView> ZVEditUserTagViewController::customTag(
    const std::vector<TagPtr>* tags, long tagType, bool isSelectedTag) {
    // Zero height at first; placeViews sets the real frames.
    auto tagView = std::make_shared<ui::TagListView>(gfx::Rect{0, 0, view()->bounds().width(), 0});
    tagView->setBackgroundColor(gfx::Color::clear());
    tagView->setPadding({kSpacing, kSpacing, kSpacing, kSpacing});
    tagView->setInteritemSpacing(kSpacing);
    tagView->setLineSpacing(kSpacing);
    tagView->setPreferredMaxLayoutWidth(view()->bounds().width());
    if (isSelectedTag) {
        // The selected row sits directly in the view; category lists go inside their own scroll
        // view.
        view()->addSubview(tagView);
    } else {
        auto scroll =
            std::make_shared<ui::ScrollView>(gfx::Rect{0, 0, view()->bounds().width(), 0});
        scroll->addSubview(tagView);
        view()->addSubview(scroll);
        categoryScrollViews_[static_cast<std::size_t>(tagType - 1)] = scroll;
    }
    std::weak_ptr<ZVEditUserTagViewController> weak =
        std::static_pointer_cast<ZVEditUserTagViewController>(shared_from_this());
    tagView->setTapHandler([weak, tagType, isSelectedTag](std::size_t index) {
        if (auto me = weak.lock()) me->tapTag(tagType, isSelectedTag, index);
    });
    // Stored before updateTagView runs, because that method recognises the selected row and
    // records shownTexts_ only by comparing with these members.
    std::shared_ptr<ui::TagListView>* slot = isSelectedTag  ? &tagViewSelected_
                                             : tagType == 1 ? &tagViewInfo_
                                             : tagType == 2 ? &tagViewLike_
                                                            : &tagViewSuper_;
    *slot = tagView;
    if (tags) updateTagView(tagView, *tags);
    return tagView;
}

void ZVEditUserTagViewController::updateTagView(const std::shared_ptr<ui::TagListView>& tagView,
                                                const std::vector<TagPtr>& tags) {
    if (!tagView) return;
    const bool isSelectedRow = tagView == tagViewSelected_;
    tagView->removeAllTags();
    std::vector<std::string> texts;
    for (const auto& tag : tags) {
        if (!tag) continue;
        const std::string text = tag->tag.value_or("");
        ui::TagStyle style = baseStyle(text);
        if (isSelectedRow) {
            // The selected row uses each tag's own colour; category rows use categoryStyle for the
            // tag's flag.
            style.backgroundColor = colorWithHexColorString(tag->color.value_or(""), 1);
        } else {
            style = categoryStyle(text, selected(*tag));
        }
        tagView->addTag(style);
        texts.push_back(text);
    }
    // Only category rows end with the plus chip, which tapTag treats as a request for the input
    // view.
    if (!isSelectedRow) {
        ui::TagStyle plus = baseStyle(kAddTagText);
        plus.borderWidth = 1;
        plus.borderColor = colorWithHexColorString("67acfc", 1);
        plus.textColor = colorWithHexColorString("098bca", 1);
        tagView->addTag(plus);
        texts.push_back(kAddTagText);
    }
    // Records the texts in display order for the row: slot 0 for the selected row, 1 to 3 for the
    // categories, so a tap index maps back to a text.
    for (long type = 0; type <= 3; ++type)
        if ((type == 0 ? tagViewSelected_ : categoryView(type)) == tagView)
            shownTexts_[static_cast<std::size_t>(type)] = texts;
    placeViews();
}

void ZVEditUserTagViewController::updateSystemTagView(long tagType) {
    auto tagView = categoryView(tagType);
    auto it = systemTagDict_.find(std::to_string(tagType));
    if (!tagView || it == systemTagDict_.end()) return;
    updateTagView(tagView, it->second);
}

void ZVEditUserTagViewController::redrawSelected() {
    updateTagView(tagViewSelected_, selectedTags_);
}

void ZVEditUserTagViewController::tapTag(long tagType, bool isSelectedTag, std::size_t index) {
    // A tap at index 2 in the 喜好 list, type 2, reads shownTexts_[2][2]; an index past the recorded
    // texts does nothing.
    const auto& texts = shownTexts_[isSelectedTag ? 0 : static_cast<std::size_t>(tagType)];
    if (index >= texts.size()) return;
    const std::string text = texts[index];
    if (!isSelectedTag && text == kAddTagText) {
        tagInputView_->show(tagType);
        return;
    }
    auto it = tagDict_.find(text);
    if (it == tagDict_.end()) {
        // A tag of the user that no system list holds: the tap takes it out.
        if (isSelectedTag && index < selectedTags_.size())
            selectedTags_.erase(selectedTags_.begin() + static_cast<long>(index));
        // Redrawn even when nothing was removed.
        redrawSelected();
        return;
    }
    const TagPtr model = it->second;
    // The server's list may mark a tag of the user's selection unselected: a
    // chip of the selected row is selected whatever its flag says.
    const bool wasSelected = isSelectedTag || selected(*model);
    auto owner = isSelectedTag ? tagViewSelected_ : categoryView(tagType);
    // Gives the tapped chip the style of its new state at once.
    if (owner) owner->setTagStyle(index, categoryStyle(text, !wasSelected));
    if (wasSelected)
        selectedTags_.erase(std::remove(selectedTags_.begin(), selectedTags_.end(), model),
                            selectedTags_.end());
    else
        addToSelection(model);
    // The flag follows the membership change: 1 for selected, 0 for not.
    model->isSelected = wasSelected ? 0 : 1;
    redrawSelected();
    // A tap in the selected row also redraws that tag's category, so its chip there turns
    // unselected too.
    if (isSelectedTag) updateSystemTagView(model->tagType);
}

// A tag is in the selection once, however its flag and the user's list disagree.
void ZVEditUserTagViewController::addToSelection(const TagPtr& model) {
    // Compared by pointer, so the check is on the model object, not its text.
    if (std::find(selectedTags_.begin(), selectedTags_.end(), model) == selectedTags_.end())
        selectedTags_.push_back(model);
}

void ZVEditUserTagViewController::didEndTagInput(ZVTagInputView&, long tagType,
                                                 const std::string& text) {
    // Typed text is matched against the catalogue by exact text.
    auto it = tagDict_.find(text);
    if (it != tagDict_.end()) {
        const TagPtr model = it->second;
        if (!selected(*model)) {
            model->isSelected = 1;
            addToSelection(model);
        }
        // The tag may live on another tab: its chip turns too.
        if (model->tagType != tagType) updateSystemTagView(model->tagType);
    } else {
        // An unknown text becomes a new selected model of the tab's category, appended to that
        // category's list when the category exists and indexed so later taps find it.
        auto model = std::make_shared<ZVTagModel>();
        model->tag = text;
        model->tagType = tagType;
        model->color = std::string(kNewTagColor);
        model->isSelected = 1;
        auto list = systemTagDict_.find(std::to_string(tagType));
        if (list != systemTagDict_.end()) list->second.push_back(model);
        selectedTags_.push_back(model);
        tagDict_[text] = model;
    }
    // Redraws the selected row and the tab the text was typed on, so a new tag appears there
    // before its plus chip.
    redrawSelected();
    updateSystemTagView(tagType);
}

void ZVEditUserTagViewController::saveAction() {
    // Without both lists the selection is not the user's: sending it would clear their tags.
    if (!listsLoaded_) return;
    std::array<std::string, 3> texts;
    for (const auto& tag : selectedTags_)
        if (tag && tag->tagType >= 1 && tag->tagType <= 3)
            texts[static_cast<std::size_t>(tag->tagType - 1)] += tag->tag.value_or("") + ",";
    const std::string tags = texts[0] + "|" + texts[1] + "|" + texts[2];
    const auto credentials = AccountManager::sharedAccountManager().credentials();
    AccountRequestOperator::saveUserTagWithUid(
        credentials.uid, credentials.token, tags, "1|2|3",
        [] {
            ZVTopMessage::showTopMessage("标签保存成功", 2);
            foundation::NotificationCenter::defaultCenter().post(kUpdateUserTagSuccess);
        },
        [](const foundation::Error&) { ZVTopMessage::showTopMessage("标签保存失败", 1); });
}

void ZVEditUserTagViewController::viewDidLayoutSubviews() {
    ZVBaseViewController::viewDidLayoutSubviews();
    placeViews();
}

void ZVEditUserTagViewController::placeViews() {
    // Nothing to place until setupView has built the views.
    if (!tagViewSelected_) return;
    const gfx::Rect b = view()->bounds();
    const double rowHeight =
        std::max(kRowMinHeight, tagViewSelected_->sizeThatFits({b.width(), 0}).height);
    tagViewSelected_->setFrame({0, 0, b.width(), rowHeight});
    if (!tabMenu_) return;
    tabMenu_->setFrame({0, rowHeight, b.width(), kTabHeight});
    // For a 600-point view and a 52-point selected row, the lists start at 92 with 508 points of
    // room.
    const double top = rowHeight + kTabHeight, room = std::max(0.0, b.height() - top);
    for (long type = 1; type <= 3; ++type) {
        auto scroll = categoryScrollView(type);
        auto tags = categoryView(type);
        if (!scroll || !tags) continue;
        scroll->setFrame({0, top, b.width(), room});
        const double needed = tags->sizeThatFits({b.width(), 0}).height;
        // The tags fill at least the room below the menu, as when nothing scrolled.
        tags->setFrame({0, 0, b.width(), std::max(room, needed)});
        // The content size uses the tags' own height, so a list scrolls only when it needs more
        // than the room: needed 300 under room 508 does not scroll.
        scroll->setContentSize({b.width(), needed});
    }
}
