/*
 * Declares TabBar, a bottom bar of fixed height whose buttons and selection only the controller
 * may set. It also declares a delegate whose defaults allow every selection. TabBarController
 * keeps its tabs as shared pointers, the selected index (kNotFound while there are none), a lazily
 * built bar and a weak delegate. Selection can be changed by index, by controller or by tapping
 * the bar, and status-bar queries go to the selected child.
 */
#pragma once

#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include "platform/ui/ViewController.h"

namespace ui {

class TabBarController;

// The system's bar of tabs at the bottom, one button per controller.
class TabBar : public View {
  public:
    // Height used both for the bar's frame and for the space contentFrame takes from the content.
    static constexpr double kHeight = 49;
    explicit TabBar(const gfx::Rect& frame = {});

    // While translucent, which is the default, the selected child's view extends under the bar.
    bool isTranslucent() const { return translucent_; }
    void setTranslucent(bool on) { translucent_ = on; }
    std::optional<gfx::Color> barTintColor() const { return barTintColor_; }
    // Setting a tint also sets the background color; nullopt is passed on to setBackgroundColor as
    // is.
    void setBarTintColor(std::optional<gfx::Color> c) { barTintColor_ = c, setBackgroundColor(c); }
    const std::vector<std::shared_ptr<View>>& itemViews() const { return itemViews_; }
    std::size_t selectedIndex() const { return selected_; }

    void layoutSubviews() override;

  private:
    // Only the controller builds the buttons and sets the selection.
    friend class TabBarController;
    void setItems(std::vector<TabBarItem*> items, std::function<void(std::size_t)> onTap);
    // Only stores the index and asks for a redraw.
    void setSelectedIndex(std::size_t i) { selected_ = i, setNeedsDisplay(); }

    bool translucent_ = true;
    std::optional<gfx::Color> barTintColor_;
    std::vector<std::shared_ptr<View>> itemViews_;
    std::size_t selected_ = 0;
};

class TabBarControllerDelegate {
  public:
    virtual ~TabBarControllerDelegate() = default;
    // Returning false leaves the current tab selected; the default allows every tab.
    virtual bool tabBarControllerShouldSelectViewController(TabBarController& tab,
                                                            ViewController& vc) {
        return true;
    }
    virtual void tabBarControllerDidSelectViewController(TabBarController& tab,
                                                         ViewController& vc) {}
};

// Screens side by side, one shown at a time, chosen by index.
class TabBarController : public ViewController {
  public:
    // The largest size_t, so a `selected_ < tabs_.size()` test fails and selectedViewController()
    // returns null.
    static constexpr std::size_t kNotFound = std::numeric_limits<std::size_t>::max();

    TabBarController() = default;

    const std::vector<std::shared_ptr<ViewController>>& viewControllers() const { return tabs_; }
    // Overridable: a container may prepare the tabs it is given.
    virtual void setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers,
                                    bool animated = false);
    std::size_t selectedIndex() const { return selected_; }
    // Overridable: the shell adds its own bookkeeping to a selection.
    virtual void setSelectedIndex(std::size_t index);
    std::shared_ptr<ViewController> selectedViewController() const;
    void setSelectedViewController(const std::shared_ptr<ViewController>& vc);

    const std::shared_ptr<TabBar>& tabBar();
    // The delegate is held weakly; this returns null once its owner is gone.
    std::shared_ptr<TabBarControllerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<TabBarControllerDelegate> d) { delegate_ = std::move(d); }

    // Status-bar style and hidden state come from the selected child, or from none while nothing
    // is selected.
    std::shared_ptr<ViewController> childViewControllerForStatusBarStyle() const override {
        return selectedViewController();
    }
    std::shared_ptr<ViewController> childViewControllerForStatusBarHidden() const override {
        return selectedViewController();
    }

    void viewDidLoad() override;
    void viewWillLayoutSubviews() override;
    // The frame the selected child's view gets; it depends on the bar being present, hidden or
    // translucent.
    gfx::Rect contentFrame() const;

  protected:
    // Limits forwarded appearance callbacks to the selected child.
    std::vector<std::shared_ptr<ViewController>> childrenForAppearance() const override;

  private:
    void tapped(std::size_t index);
    void showSelected();

    std::vector<std::shared_ptr<ViewController>> tabs_;
    // Stays kNotFound until setViewControllers gives a non-empty list.
    std::size_t selected_ = kNotFound;
    std::shared_ptr<TabBar> tabBar_;
    // Weak, so the controller does not keep its delegate alive.
    std::weak_ptr<TabBarControllerDelegate> delegate_;
};

}  // namespace ui
