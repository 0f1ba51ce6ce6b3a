#pragma once

#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/ZVBaseViewController.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TagListView.h"
#include "settings/ZVTagInputView.h"
#include "settings/ZVTagModel.h"
#include "ui/ZVTabMenuView.h"

// "编辑标签": the signed-in user's tags in three categories (1 "个人属性",
// 2 "喜好", 3 "超能力"), each on a tab, with the selection in a row on top.
// Taps toggle tags, "  +  " types a new one, "保存" sends the whole
// selection, and only once both the system and the user's lists have loaded.
class ZVEditUserTagViewController : public ZVBaseViewController, public ZVTagInputViewDelegate {
  public:
    using TagPtr = std::shared_ptr<ZVTagModel>;
    static constexpr const char* kAddTagText = "  +  ";
    static constexpr const char* kNewTagColor = "57d0f3";

    ZVEditUserTagViewController();
    ~ZVEditUserTagViewController() override;

    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;

    void setupView();
    // Makes the view of a category (1…3) or of the selection, and draws the
    // tags when given.
    std::shared_ptr<ui::TagListView> customTag(const std::vector<TagPtr>* tags, long tagType,
                                               bool isSelectedTag);
    void updateTagView(const std::shared_ptr<ui::TagListView>& view,
                       const std::vector<TagPtr>& tags);
    void updateSystemTagView(long tagType);
    void saveAction();

    void didEndTagInput(ZVTagInputView& view, long tagType, const std::string& text) override;

    const std::map<std::string, std::vector<TagPtr>>& systemTagDict() const {
        return systemTagDict_;
    }
    const std::map<std::string, TagPtr>& tagDict() const { return tagDict_; }
    const std::vector<TagPtr>& selectedTags() const { return selectedTags_; }
    const std::shared_ptr<ui::TagListView>& tagViewSelected() const { return tagViewSelected_; }
    const std::shared_ptr<ui::TagListView>& tagViewInfo() const { return tagViewInfo_; }
    const std::shared_ptr<ui::TagListView>& tagViewLike() const { return tagViewLike_; }
    const std::shared_ptr<ui::TagListView>& tagViewSuper() const { return tagViewSuper_; }
    // The scroll view that holds the tag view of a category (1…3), the view
    // its tab shows; none for other values.
    std::shared_ptr<ui::ScrollView> categoryScrollView(long tagType) const;
    const std::shared_ptr<ZVTabMenuView>& tabMenu() const { return tabMenu_; }
    const std::shared_ptr<ZVTagInputView>& tagInputView() const { return tagInputView_; }

  private:
    void loadUserTags();
    void tapTag(long tagType, bool isSelectedTag, std::size_t index);
    void redrawSelected();
    void addToSelection(const TagPtr& model);
    std::shared_ptr<ui::TagListView> categoryView(long tagType) const;
    void placeViews();

    std::map<std::string, std::vector<TagPtr>> systemTagDict_;
    std::map<std::string, TagPtr> tagDict_;
    std::vector<TagPtr> selectedTags_;
    std::shared_ptr<ui::TagListView> tagViewSelected_;
    std::shared_ptr<ui::TagListView> tagViewInfo_;
    std::shared_ptr<ui::TagListView> tagViewLike_;
    std::shared_ptr<ui::TagListView> tagViewSuper_;
    // Categories 1…3: more tags than fit below the tab menu scroll.
    std::array<std::shared_ptr<ui::ScrollView>, 3> categoryScrollViews_;
    std::shared_ptr<ZVTabMenuView> tabMenu_;
    std::shared_ptr<ZVTagInputView> tagInputView_;
    // The texts each view shows, in order: index 0 the selected row, 1…3 the categories.
    std::array<std::vector<std::string>, 4> shownTexts_;
    bool listsLoaded_ = false;
};
