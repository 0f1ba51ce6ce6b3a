#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"

namespace ui {

// States of the pull-to-refresh controls, numbered as the platform's kit numbers them.
enum class RefreshState { Idle = 1, Pulling = 2, Refreshing = 3, WillRefresh = 4, NoMoreData = 5 };

// A strip attached to a scroll view (added as its subview) that follows the
// offset as a person drags: past its own height it turns to Pulling, and a
// release there starts refreshing, which keeps the strip in view until
// endRefreshing(). Each state can show an image sequence in the strip; in
// the idle state the idle sequence follows the pull instead of playing.
// Main thread only.
class RefreshComponent : public View, public ScrollViewObserver {
  public:
    using RefreshingBlock = std::function<void()>;
    // The refreshing block runs this long after the strip starts to open.
    static constexpr double kOpenDuration = 0.25;
    // Seconds per frame of a sequence given without a duration.
    static constexpr double kFrameDuration = 0.1;

    RefreshState state() const { return state_; }
    void setState(RefreshState state);
    bool isRefreshing() const {
        return state_ == RefreshState::Refreshing || state_ == RefreshState::WillRefresh;
    }
    void beginRefreshing();
    void endRefreshing();

    void setRefreshingBlock(RefreshingBlock block) { refreshingBlock_ = std::move(block); }
    // How far the strip has been pulled into view, 1 = its full height.
    double pullingPercent() const { return pullingPercent_; }

    // The sequence of a state; without a duration it plays at kFrameDuration a frame.
    void setImages(std::vector<gfx::ImagePtr> images, RefreshState state);
    void setImages(std::vector<gfx::ImagePtr> images, double duration, RefreshState state);
    const std::vector<gfx::ImagePtr>& imagesForState(RefreshState state) const;

    const std::shared_ptr<ImageView>& gifView() const { return gifView_; }
    const std::shared_ptr<Label>& stateLabel() const { return stateLabel_; }
    void setTitle(std::string title, RefreshState state);

    void layoutSubviews() override;
    void willMoveToSuperview(View* newSuperview) override;

    // Makes a control and prepares it (prepare() cannot run from a constructor).
    template <class T>
    static std::shared_ptr<T> create(RefreshingBlock block) {
        auto control = std::make_shared<T>();
        control->setRefreshingBlock(std::move(block));
        static_cast<RefreshComponent&>(*control).prepare();
        return control;
    }

    RefreshComponent();

  protected:
    // Builds the parts; subclasses first call the base and then add theirs.
    // Run once by the factory that makes the control.
    virtual void prepare();
    virtual void placeSubviews();
    // Told while attached to a scroll view.
    virtual void stateDidChange(RefreshState oldState) {}
    virtual void placeInScrollView() {}
    void setPullingPercent(double percent);
    void followPull(bool dragging, double percent);
    void executeRefreshingCallback();
    void openTo(double offsetY);
    void closeTo(double offsetY);

    // The scroll view it is attached to, while that lives.
    ScrollView* scrollView() const { return scrollView_.lock().get(); }
    // The scroll view's adjusted inset without the strip's own room.
    gfx::EdgeInsets originalInset_;

  private:
    void updateImages();
    void showIdleFrame();
    std::weak_ptr<ScrollView> scrollView_;
    RefreshState state_ = RefreshState::Idle;
    double pullingPercent_ = 0;
    RefreshingBlock refreshingBlock_;
    std::shared_ptr<ImageView> gifView_;
    std::shared_ptr<Label> stateLabel_;
    std::map<RefreshState, std::vector<gfx::ImagePtr>> images_;
    std::map<RefreshState, double> durations_;
    std::map<RefreshState, std::string> titles_;
};

// The pull-to-refresh header above the content.
class RefreshHeader : public RefreshComponent {
  public:
    static constexpr double kHeight = 54;
    static std::shared_ptr<RefreshHeader> headerWithRefreshingBlock(RefreshingBlock block) {
        return create<RefreshHeader>(std::move(block));
    }
    const std::shared_ptr<Label>& lastUpdatedTimeLabel() const { return timeLabel_; }

    void scrollViewContentOffsetDidChange(ScrollView& scrollView) override;

  protected:
    void prepare() override;
    void placeSubviews() override;
    void placeInScrollView() override;
    void stateDidChange(RefreshState oldState) override;

  private:
    std::shared_ptr<Label> timeLabel_;
    double insetTopDelta_ = 0;
};

// The load-more footer under the content that springs back after loading.
class RefreshBackFooter : public RefreshComponent {
  public:
    static constexpr double kHeight = 44;
    static std::shared_ptr<RefreshBackFooter> footerWithRefreshingBlock(RefreshingBlock block) {
        return create<RefreshBackFooter>(std::move(block));
    }
    void endRefreshingWithNoMoreData() { setState(RefreshState::NoMoreData); }
    void resetNoMoreData() { setState(RefreshState::Idle); }

    void scrollViewContentOffsetDidChange(ScrollView& scrollView) override;
    void scrollViewContentSizeDidChange(ScrollView& scrollView) override;

  protected:
    void prepare() override;
    void placeInScrollView() override;
    void stateDidChange(RefreshState oldState) override;

  private:
    // How far the content is taller than the visible area (negative when shorter).
    double contentOverflow() const;
    // The offset at which the footer starts to come into view.
    double happenOffsetY() const;
    double lastBottomDelta_ = 0;
};

}  // namespace ui
