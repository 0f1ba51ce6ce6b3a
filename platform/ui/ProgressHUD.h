#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Font.h"
#include "platform/ui/View.h"

namespace ui {

class ActivityIndicatorView;
class Label;
class ProgressHUD;

class ProgressHUDDelegate {
  public:
    virtual ~ProgressHUDDelegate() = default;
    virtual void hudWasHidden(ProgressHUD& hud) {}
};

// A progress overlay over a view: a dark rounded box in the middle (moved
// by the offset) with a spinner, a progress indicator, a custom view or
// nothing, and a label and a details label under it. While shown it covers
// the view and takes its touches.
class ProgressHUD : public View {
  public:
    enum class Mode {
        Indeterminate,
        Determinate,
        DeterminateHorizontalBar,
        AnnularDeterminate,
        CustomView,
        Text
    };
    static constexpr double kFadeDuration = 0.3;

    // A new overlay covering the view, shown; it removes itself once hidden.
    static std::shared_ptr<ProgressHUD> showHUDAddedTo(const std::shared_ptr<View>& view,
                                                       bool animated);
    // Hides the newest overlay on the view that is not already going; false
    // when there is none.
    static bool hideHUDForView(const std::shared_ptr<View>& view, bool animated);
    // Hides (and removes) every overlay on the view; returns how many.
    static std::size_t hideAllHUDsForView(const std::shared_ptr<View>& view, bool animated);
    static std::shared_ptr<ProgressHUD> HUDForView(const std::shared_ptr<View>& view);
    static std::vector<std::shared_ptr<ProgressHUD>> allHUDsForView(
        const std::shared_ptr<View>& view);

    // Covering the view's bounds; add it to the view, then show it.
    explicit ProgressHUD(const std::shared_ptr<View>& view);
    explicit ProgressHUD(const gfx::Rect& frame);
    ~ProgressHUD() override;

    void show(bool animated);
    void hide(bool animated);
    // Hides after the delay on the main run loop (a later show cancels it).
    void hide(bool animated, double afterDelay);
    // Between show and the end of hiding.
    bool isShowing() const { return showing_; }
    // From the start of hiding until it is shown again.
    bool isHiding() const { return hiding_; }

    Mode mode() const { return mode_; }
    void setMode(Mode mode);
    const std::string& labelText() const;
    void setLabelText(std::string text);
    const std::string& detailsLabelText() const;
    void setDetailsLabelText(std::string text);
    void setLabelFont(gfx::Font font);
    void setDetailsLabelFont(gfx::Font font);
    void setLabelColor(gfx::Color color);
    void setDetailsLabelColor(gfx::Color color);
    const std::shared_ptr<Label>& label();
    const std::shared_ptr<Label>& detailsLabel();
    const std::shared_ptr<View>& bezelView() const { return bezel_; }

    // Shown in custom-view mode in place of the spinner.
    const std::shared_ptr<View>& customView() const { return customView_; }
    void setCustomView(std::shared_ptr<View> view);
    // Determinate modes: 0…1.
    double progress() const { return progress_; }
    void setProgress(double progress);

    // The box colour (black at 0.8 by default) and geometry.
    gfx::Color color() const { return color_; }
    void setColor(gfx::Color color);
    double xOffset() const { return offset_.x; }
    void setXOffset(double x);
    double yOffset() const { return offset_.y; }
    void setYOffset(double y);
    gfx::Point offset() const { return offset_; }
    void setOffset(gfx::Point offset);
    // Room between the box's edge and its content (20 by default).
    double margin() const { return margin_; }
    void setMargin(double margin);
    double cornerRadius() const { return cornerRadius_; }
    void setCornerRadius(double radius);
    gfx::Size minSize() const { return minSize_; }
    void setMinSize(gfx::Size size);
    bool isSquare() const { return square_; }
    void setSquare(bool on);
    bool dimBackground() const { return dimBackground_; }
    void setDimBackground(bool on);
    // A hide before the overlay was up this long waits for the rest.
    double minShowTime() const { return minShowTime_; }
    void setMinShowTime(double seconds) { minShowTime_ = std::max(0.0, seconds); }

    bool removeFromSuperViewOnHide() const { return removeOnHide_; }
    void setRemoveFromSuperViewOnHide(bool on) { removeOnHide_ = on; }
    // Runs once each time the overlay has finished hiding.
    std::function<void()> completionBlock;
    std::shared_ptr<ProgressHUDDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<ProgressHUDDelegate> d) { delegate_ = std::move(d); }

    void layoutSubviews() override;
    void didMoveToSuperview() override;

  private:
    class RoundProgress;
    void init();
    void attachParts();
    void updateIndicator();
    void hideNow(bool animated);
    void done();
    void cancelDelayedHide();

    Mode mode_ = Mode::Indeterminate;
    std::shared_ptr<View> bezel_;
    std::shared_ptr<Label> label_;
    std::shared_ptr<Label> details_;
    std::shared_ptr<View> indicator_;
    std::shared_ptr<View> customView_;
    double progress_ = 0;
    gfx::Color color_ = gfx::Color::black().withAlpha(0.8);
    gfx::Point offset_;
    double margin_ = 20;
    double cornerRadius_ = 10;
    gfx::Size minSize_;
    bool square_ = false;
    bool dimBackground_ = false;
    double minShowTime_ = 0;
    double shownAt_ = 0;
    bool removeOnHide_ = false;
    bool showing_ = false;
    bool hiding_ = false;
    std::uint64_t hideGeneration_ = 0;
    foundation::RunLoop::TimerId hideTimer_ = 0;
    std::weak_ptr<ProgressHUDDelegate> delegate_;
};

}  // namespace ui
