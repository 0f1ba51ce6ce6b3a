#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/graphics/Color.h"
#include "platform/ui/View.h"
#include "ui/ZVShareAction.h"

namespace ui {
class Button;
}

// What the two share panels have in common: a dimmed overlay whose tap
// dismisses, a card or sheet that swallows taps, the property set, the
// target buttons and the dismissal animation.
class ZVSharePanel : public ui::View {
  public:
    // Adds the panel to the view; none: the root screen of the app's window.
    void showInView(const std::shared_ptr<ui::View>& view);
    void cancel() { tappedCancel(); }
    virtual void tappedCancel() = 0;
    void tappedBackGroundView() {}

    const std::shared_ptr<ui::View>& backGroundView() const { return backGroundView_; }
    const std::string& actionTitle() const { return actionTitle_; }
    void setActionTitle(std::string t) { actionTitle_ = std::move(t); }
    long postionIndexNumber() const { return postionIndexNumber_; }
    bool isHadTitle() const { return isHadTitle_; }
    bool isHadShareButton() const { return isHadShareButton_; }
    double activityHeight() const { return activityHeight_; }
    long shareButtonBetweenWidth() const { return shareButtonBetweenWidth_; }
    const std::map<long, std::string>& shareButtonTitlesDict() const { return titles_; }
    const std::map<long, std::string>& shareButtonImagesDict() const { return images_; }
    bool isOnlyShareButton() const { return isOnlyShareButton_; }
    gfx::Color labelColor() const { return labelColor_; }
    const std::string& fromString() const { return fromString_; }
    void setFromString(std::string from) { fromString_ = std::move(from); }

  protected:
    static constexpr double kAnimation = 0.25;

    // The dim overlay at the frame; its taps dismiss the panel.
    void setUpOverlay(const gfx::Rect& frame);
    // The card or sheet at its starting frame, swallowing taps.
    void addBackGroundView(const gfx::Rect& frame, gfx::Color color);
    // Touch up inside on the button calls the action with this panel.
    void onTap(ui::Button& button, std::function<void(ui::Button&)> action);
    // Moves the card to `to` and fades the panel out, then removes it.
    void dismiss(const gfx::Rect& to);
    // The share action with this panel's source name.
    void performShare(ZVShareAction action, ZVShareCompletion completion) const;

    std::shared_ptr<ui::View> backGroundView_;
    std::string actionTitle_;
    long postionIndexNumber_ = 0;
    bool isHadTitle_ = false;
    bool isHadShareButton_ = false;
    double activityHeight_ = 0;
    long shareButtonBetweenWidth_ = 0;
    std::map<long, std::string> titles_;
    std::map<long, std::string> images_;
    bool isOnlyShareButton_ = false;
    gfx::Color labelColor_;
    std::string fromString_;
};
