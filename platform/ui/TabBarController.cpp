/*
 * Builds the tab bar and switches child controllers. TabBar lays out one equal-width button per
 * item, and each button calls back with its index. The controller owns its children in tabs_ and
 * tracks selected_. A tap goes through tapped, then the delegate's veto, then setSelectedIndex,
 * and finally showSelected, which puts the chosen child's view below the bar in contentFrame.
 * Appearance transitions bracket a swap only while the controller's view is in a window and has
 * appeared. The bar itself is made lazily by tabBar().
 */
#include "platform/ui/TabBarController.h"

#include <algorithm>

#include "platform/ui/Window.h"

namespace ui {

using gfx::Rect;

namespace {

// One tab of the system bar.
class TabBarButton : public View {
  public:
    // item_ is not owned; it points at a controller's tabBarItem() and is used only for the
    // accessibility title.
    TabBarButton(TabBarItem* item, std::function<void()> onTap)
        : item_(item), onTap_(std::move(onTap)) {}
    std::string accessibilityText() const override { return item_ ? item_->title() : ""; }
    // Fires only if every ending touch lies inside the button, so a press dragged off and released
    // does nothing.
    void touchesEnded(const TouchSet& touches, const Event*) override {
        for (auto& t : touches)
            if (!pointInside(t->locationInView(this), nullptr)) return;
        if (onTap_) onTap_();
    }

  private:
    TabBarItem* item_;
    std::function<void()> onTap_;
};

}  // namespace

TabBar::TabBar(const Rect& frame) : View(frame) {
    setBackgroundColor(gfx::Color::white(0.97));
}

// Old buttons are removed before new ones are made; each button's closure carries its own index,
// so the third button calls onTap(2).
void TabBar::setItems(std::vector<TabBarItem*> items, std::function<void(std::size_t)> onTap) {
    for (auto& v : itemViews_) v->removeFromSuperview();
    itemViews_.clear();
    for (std::size_t i = 0; i < items.size(); ++i) {
        auto button = std::make_shared<TabBarButton>(items[i], [onTap, i] { onTap(i); });
        itemViews_.push_back(button);
        addSubview(button);
    }
    setNeedsLayout();
}

void TabBar::layoutSubviews() {
    if (itemViews_.empty()) return;
    const Rect b = bounds();
    // Example: a 375-wide bar with 3 items gives buttons 125 wide at x 0, 125 and 250.
    const double w = b.width() / static_cast<double>(itemViews_.size());
    for (std::size_t i = 0; i < itemViews_.size(); ++i)
        itemViews_[i]->setFrame({w * static_cast<double>(i), 0, w, b.height()});
}

const std::shared_ptr<TabBar>& TabBarController::tabBar() {
    // Loading the view first: viewDidLoad asks for the bar itself.
    const Rect b = view()->bounds();
    // The bar is pinned to the bottom edge, 49 high, and the autoresizing mask keeps it there as
    // the view changes size.
    if (!tabBar_) {
        tabBar_ = std::make_shared<TabBar>(
            Rect{0, b.height() - TabBar::kHeight, b.width(), TabBar::kHeight});
        tabBar_->setAutoresizingMask(Autoresizing::FlexibleWidth | Autoresizing::FlexibleTopMargin);
    }
    return tabBar_;
}

void TabBarController::viewDidLoad() {
    ViewController::viewDidLoad();
    view()->addSubview(tabBar());
    showSelected();
}

// With no bar, or a hidden or translucent one, content runs under it and gets the full bounds.
// Otherwise it stops above the bar: 667 high gives 618, floored at 0.
Rect TabBarController::contentFrame() const {
    const Rect b = view_ ? view_->bounds() : Rect{};
    if (!tabBar_ || tabBar_->isHidden() || tabBar_->isTranslucent()) return b;
    return {0, 0, b.width(), std::max(0.0, b.height() - TabBar::kHeight)};
}

void TabBarController::viewWillLayoutSubviews() {
    if (!view_) return;
    const Rect b = view_->bounds();
    if (tabBar_) tabBar_->setFrame({0, b.height() - TabBar::kHeight, b.width(), TabBar::kHeight});
    // Only a child view that is still this controller's subview is resized.
    if (auto vc = selectedViewController(); vc && vc->view_ && vc->view_->superview() == view_)
        vc->view_->setFrame(contentFrame());
}

std::vector<std::shared_ptr<ViewController>> TabBarController::childrenForAppearance() const {
    // Appearance callbacks go only to the selected child.
    if (auto vc = selectedViewController()) return {vc};
    return {};
}

std::shared_ptr<ViewController> TabBarController::selectedViewController() const {
    return selected_ < tabs_.size() ? tabs_[selected_] : nullptr;
}

void TabBarController::setSelectedViewController(const std::shared_ptr<ViewController>& vc) {
    auto it = std::find(tabs_.begin(), tabs_.end(), vc);
    // A controller that is not one of the tabs is ignored.
    if (it != tabs_.end()) setSelectedIndex(static_cast<std::size_t>(it - tabs_.begin()));
}

void TabBarController::setViewControllers(std::vector<std::shared_ptr<ViewController>> list, bool) {
    auto old = selectedViewController();
    const bool showing = view_ && view_->window() && appearance_ == Appearance::Appeared;
    // The old selection's view is removed inside a disappearance transition. If it stays selected
    // in the new list, it then gets an appearance transition too.
    if (old && showing) old->beginAppearanceTransition(false, false);
    if (old && old->view_ && old->view_->superview() == view_) old->view_->removeFromSuperview();
    if (old && showing) old->endAppearanceTransition();
    // Controllers absent from the new list are detached from this parent; those already parented
    // here are not added twice.
    for (auto& vc : tabs_) {
        if (std::find(list.begin(), list.end(), vc) != list.end()) continue;
        vc->willMoveToParentViewController(nullptr);
        vc->removeFromParentViewController();
    }
    tabs_ = std::move(list);
    for (auto& vc : tabs_) {
        if (vc->parent_ == this) continue;
        addChildViewController(vc);
        vc->didMoveToParentViewController(this);
    }
    std::vector<TabBarItem*> items;
    for (auto& vc : tabs_) items.push_back(&vc->tabBarItem());
    // The bar, owned by this controller, holds only a weak reference back, so no ownership cycle
    // forms and late taps after teardown do nothing.
    std::weak_ptr<ViewController> weak = weak_from_this();
    tabBar()->setItems(items, [weak](std::size_t i) {
        if (auto self = std::static_pointer_cast<TabBarController>(weak.lock())) self->tapped(i);
    });
    // The index is kept when still in range, otherwise reset to 0: for example, selection 3 with a
    // new list of 2 becomes 0. An empty list gives kNotFound.
    selected_ = tabs_.empty() ? kNotFound : (selected_ < tabs_.size() ? selected_ : 0);
    showSelected();
    if (auto vc = selectedViewController(); vc && showing) {
        vc->beginAppearanceTransition(true, false);
        vc->endAppearanceTransition();
    }
}

// Does nothing before the view exists; viewDidLoad calls it again once it does.
void TabBarController::showSelected() {
    auto vc = selectedViewController();
    if (!vc || !view_) return;
    if (tabBar_) tabBar_->setSelectedIndex(selected_);
    auto& v = vc->view();
    // Inserted at index 0, so the child's view sits beneath the tab bar.
    if (v->superview() != view_) view_->insertSubview(v, 0);
    v->setFrame(contentFrame());
}

void TabBarController::setSelectedIndex(std::size_t index) {
    if (index >= tabs_.size() || index == selected_) return;
    auto old = selectedViewController();
    auto next = tabs_[index];
    const bool showing = view_ && view_->window() && appearance_ == Appearance::Appeared;
    // Both transitions begin before the swap and end after it, old before new.
    if (old && showing) old->beginAppearanceTransition(false, false);
    if (showing) next->beginAppearanceTransition(true, false);
    selected_ = index;
    if (old && old->view_ && old->view_->superview() == view_) old->view_->removeFromSuperview();
    showSelected();
    if (old && showing) old->endAppearanceTransition();
    if (showing) next->endAppearanceTransition();
}

void TabBarController::tapped(std::size_t index) {
    if (index >= tabs_.size()) return;
    auto vc = tabs_[index];
    // The delegate may veto the tap.
    if (auto d = delegate(); d && !d->tabBarControllerShouldSelectViewController(*this, *vc))
        return;
    setSelectedIndex(index);
    // didSelect also fires when the tapped tab was already selected, even though setSelectedIndex
    // then does nothing.
    if (auto d = delegate()) d->tabBarControllerDidSelectViewController(*this, *vc);
}

}  // namespace ui
