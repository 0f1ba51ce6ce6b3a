#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Button.h"
#include "platform/ui/Layer.h"
#include "platform/ui/View.h"

// May refuse a tab.
class ZVTabMenuViewDelegate {
  public:
    virtual ~ZVTabMenuViewDelegate() = default;
    virtual bool showMenuAtIndex(long index) = 0;
};

// A horizontal bar of text tabs centred as a group; the selected tab shows a
// thin underline and its content view, the others' views are hidden.
class ZVTabMenuView : public ui::View {
  public:
    // A tab: its title and the content view the screen places.
    struct Entry {
        std::string title;
        std::shared_ptr<ui::View> view;
    };

    // Colours and sizes are fixed here, as the bar is built at once; the
    // option argument of the original form is not taken.
    ZVTabMenuView(const gfx::Rect& frame, std::vector<Entry> menus);

    void menuAction(ui::Button& button);
    void clickMenuAtIndex(long index);
    void drawRect(gfx::Context& context, const gfx::Rect& rect) override;

    std::shared_ptr<ZVTabMenuViewDelegate> deletage() const { return deletage_.lock(); }
    void setDeletage(std::weak_ptr<ZVTabMenuViewDelegate> d) { deletage_ = std::move(d); }

    const std::vector<Entry>& menus() const { return menus_; }
    const std::string& bgColor() const { return bgColor_; }
    const std::string& selectedColor() const { return selectedColor_; }
    const std::string& titleColor() const { return titleColor_; }
    double buttonPaddingTop() const { return buttonPaddingTop_; }
    double buttonPaddingBetween() const { return buttonPaddingBetween_; }
    double buttonWidthPerChar() const { return buttonWidthPerChar_; }
    double buttonHeight() const { return buttonHeight_; }
    double buttonPaddingLeftAndRight() const { return buttonPaddingLeftAndRight_; }
    const std::vector<std::shared_ptr<ui::Button>>& arrayButton() const { return arrayButton_; }
    const std::vector<std::shared_ptr<ui::View>>& arrayView() const { return arrayView_; }
    const std::vector<std::shared_ptr<ui::Layer>>& arrayBorder() const { return arrayBorder_; }

  private:
    void setupView();

    std::weak_ptr<ZVTabMenuViewDelegate> deletage_;
    std::vector<Entry> menus_;
    std::string bgColor_ = "#ffffff";
    std::string selectedColor_ = "fff000";
    std::string titleColor_ = "#000000";
    double buttonPaddingTop_ = 0;
    double buttonPaddingBetween_ = 25;
    double buttonWidthPerChar_ = 14;
    double buttonHeight_ = 0;
    double buttonPaddingLeftAndRight_ = 10;
    std::vector<std::shared_ptr<ui::Button>> arrayButton_;
    std::vector<std::shared_ptr<ui::View>> arrayView_;
    std::vector<std::shared_ptr<ui::Layer>> arrayBorder_;
};
