/*
 * Implements an overlay: a rounded bezel holding an indicator, a title label and a details label,
 * centred over the view it covers, plus static helpers that find, show and hide such overlays
 * among a view's direct subviews. updateIndicator rebuilds the indicator from the mode, and
 * attachParts inserts the parts once the HUD is owned by a shared_ptr. hide honours a minimum show
 * time by scheduling a delayed hide on the main run loop. hideGeneration_ lets a later show or
 * hide void a fade-out's completion. done ends a hide: it resets alpha, stops the spinner, removes
 * the HUD if asked, then calls the completion block and the delegate.
 */
#include "platform/ui/ProgressHUD.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/graphics/Context.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ProgressView.h"

namespace ui {

using gfx::Rect;
using gfx::Size;

// The round indicator of the determinate modes: a ring, filled as a pie or
// drawn as an arc for the annular mode.
class ProgressHUD::RoundProgress : public View {
  public:
    // A 37-point square that lets touches pass through.
    explicit RoundProgress(bool annular) : View(Rect{0, 0, 37, 37}), annular_(annular) {
        setUserInteractionEnabled(false);
    }
    void setProgress(double p) {
        progress_ = p;
        setNeedsDisplay();
    }
    double progress() const { return progress_; }
    void drawRect(gfx::Context& c, const Rect&) override {
        // The one-point inset keeps the stroke inside the bounds.
        const Rect b = bounds().insetBy(1, 1);
        const gfx::Point center = b.center();
        const double r = b.width() / 2;
        const double start = -std::numbers::pi / 2;
        // The sweep starts at −π/2 and covers 2π times the progress, so a progress of 0.25 sweeps
        // π/2.
        const double end = start + 2 * std::numbers::pi * progress_;
        c.setLineWidth(annular_ ? 3 : 2);
        // The annular track is faint white; the pie's outline is opaque.
        c.setStrokeColor(gfx::Color::white(1, annular_ ? 0.1 : 1));
        c.strokeEllipse(b);
        // At zero progress only the outline is drawn.
        if (progress_ <= 0) return;
        c.beginPath();
        if (annular_) {
            c.setStrokeColor(gfx::Color::whiteColor());
            c.addArc(center, r, start, end, false);
            c.strokePath();
        } else {
            c.setFillColor(gfx::Color::whiteColor());
            c.moveTo(center);
            // The pie sits 2 points inside the ring and is closed back to the centre.
            c.addArc(center, r - 2, start, end, false);
            c.closePath();
            c.fillPath();
        }
    }

  private:
    bool annular_;
    double progress_ = 0;
};

// ---- Class helpers

std::shared_ptr<ProgressHUD> ProgressHUD::showHUDAddedTo(const std::shared_ptr<View>& view,
                                                         bool animated) {
    if (!view) return nullptr;
    auto hud = std::make_shared<ProgressHUD>(view);
    // HUDs made by this helper remove themselves when hidden.
    hud->setRemoveFromSuperViewOnHide(true);
    view->addSubview(hud);
    hud->show(animated);
    return hud;
}

std::vector<std::shared_ptr<ProgressHUD>> ProgressHUD::allHUDsForView(
    const std::shared_ptr<View>& view) {
    std::vector<std::shared_ptr<ProgressHUD>> out;
    if (!view) return out;
    for (auto& s : view->subviews())
        if (auto hud = std::dynamic_pointer_cast<ProgressHUD>(s)) out.push_back(hud);
    return out;
}

std::shared_ptr<ProgressHUD> ProgressHUD::HUDForView(const std::shared_ptr<View>& view) {
    auto all = allHUDsForView(view);
    // The last match in subview order is returned.
    return all.empty() ? nullptr : all.back();
}

bool ProgressHUD::hideHUDForView(const std::shared_ptr<View>& view, bool animated) {
    // Two requests that each show an overlay and hide one on their answer
    // may answer within one fade: the second answer must find the other one.
    std::shared_ptr<ProgressHUD> hud;
    // The last HUD not already fading out is chosen, so two quick hides reach two different HUDs.
    for (const auto& shown : allHUDsForView(view))
        if (!shown->isHiding()) hud = shown;
    if (!hud) return false;
    hud->setRemoveFromSuperViewOnHide(true);
    hud->hide(animated);
    return true;
}

std::size_t ProgressHUD::hideAllHUDsForView(const std::shared_ptr<View>& view, bool animated) {
    auto all = allHUDsForView(view);
    for (auto& hud : all) {
        hud->setRemoveFromSuperViewOnHide(true);
        hud->hide(animated);
    }
    // The count includes HUDs that were already hiding.
    return all.size();
}

// ---- Instance

ProgressHUD::ProgressHUD(const std::shared_ptr<View>& view) : View(view ? view->bounds() : Rect{}) {
    init();
}

ProgressHUD::ProgressHUD(const Rect& frame) : View(frame) {
    init();
}

ProgressHUD::~ProgressHUD() {
    // Cancelling removes the pending timer from the run loop along with the HUD.
    cancelDelayedHide();
}

void ProgressHUD::init() {
    setAutoresizingMask(Autoresizing::FlexibleWidth | Autoresizing::FlexibleHeight);
    // The HUD stays invisible until show.
    setAlpha(0);
    bezel_ = std::make_shared<View>();
    bezel_->setBackgroundColor(color_);
    bezel_->layer()->setCornerRadius(cornerRadius_);
    bezel_->setClipsToBounds(true);
    label_ = std::make_shared<Label>();
    label_->setFont(gfx::Font::boldSystemFont(16));
    label_->setTextColor(gfx::Color::whiteColor());
    label_->setTextAlignment(gfx::TextAlignment::Center);
    details_ = std::make_shared<Label>();
    details_->setFont(gfx::Font::boldSystemFont(12));
    details_->setTextColor(gfx::Color::whiteColor());
    details_->setTextAlignment(gfx::TextAlignment::Center);
    details_->setNumberOfLines(0);
    updateIndicator();
}

void ProgressHUD::attachParts() {
    // During construction weak_from_this is empty, so init's call does nothing; show, layout, the
    // label accessors and moving to a superview attach the parts later.
    if (weak_from_this().expired()) return;
    if (bezel_->superview().get() != this) addSubview(bezel_);
    if (label_->superview() != bezel_) bezel_->addSubview(label_);
    if (details_->superview() != bezel_) bezel_->addSubview(details_);
    if (indicator_ && indicator_->superview() != bezel_) bezel_->addSubview(indicator_);
}

void ProgressHUD::didMoveToSuperview() {
    attachParts();
    // The HUD keeps matching the new superview's bounds.
    if (auto s = superview()) setFrame(s->bounds());
}

void ProgressHUD::updateIndicator() {
    // The old indicator is removed only while it is still in the bezel.
    if (indicator_ && indicator_->superview() == bezel_) indicator_->removeFromSuperview();
    indicator_.reset();
    switch (mode_) {
        case Mode::Indeterminate: {
            auto spinner =
                std::make_shared<ActivityIndicatorView>(ActivityIndicatorView::Style::WhiteLarge);
            spinner->startAnimating();
            indicator_ = spinner;
            break;
        }
        case Mode::Determinate:
        case Mode::AnnularDeterminate: {
            auto round = std::make_shared<RoundProgress>(mode_ == Mode::AnnularDeterminate);
            // A new round or bar indicator starts from the current progress.
            round->setProgress(progress_);
            indicator_ = round;
            break;
        }
        case Mode::DeterminateHorizontalBar: {
            auto bar = std::make_shared<ProgressView>(Rect{0, 0, 120, ProgressView::kHeight});
            bar->setProgressTintColor(gfx::Color::whiteColor());
            bar->setTrackTintColor(gfx::Color::white(1, 0.2));
            bar->setProgress(progress_);
            indicator_ = bar;
            break;
        }
        case Mode::CustomView:
            // A null custom view leaves the HUD with no indicator.
            indicator_ = customView_;
            break;
        case Mode::Text:
            break;
    }
    attachParts();
    setNeedsLayout();
}

// ---- Showing and hiding

void ProgressHUD::show(bool animated) {
    attachParts();
    cancelDelayedHide();
    ++hideGeneration_;  // a fade-out under way no longer finishes
    showing_ = true;
    hiding_ = false;
    // This timestamp is what hide measures against minShowTime_.
    shownAt_ = foundation::RunLoop::main().now();
    if (auto spinner = std::dynamic_pointer_cast<ActivityIndicatorView>(indicator_))
        spinner->startAnimating();
    setNeedsLayout();
    // Without a window the fade is skipped and the HUD appears at once.
    if (animated && window()) {
        // Alpha is first set to 0 without animation, so the fade starts from transparent even if a
        // fade-out was midway.
        View::performWithoutAnimation([&] { setAlpha(0); });
        View::animate(kFadeDuration, [&] { setAlpha(1); });
    } else {
        View::performWithoutAnimation([&] { setAlpha(1); });
    }
}

void ProgressHUD::hide(bool animated) {
    cancelDelayedHide();
    const double shownFor = foundation::RunLoop::main().now() - shownAt_;
    // With a minShowTime_ of 1.0 and 0.3 elapsed, the hide is rescheduled 0.7 later.
    if (showing_ && minShowTime_ > 0 && shownFor < minShowTime_) {
        hide(animated, minShowTime_ - shownFor);
        return;
    }
    hideNow(animated);
}

void ProgressHUD::hide(bool animated, double afterDelay) {
    cancelDelayedHide();
    std::weak_ptr<View> weak = weak_from_this();
    hideTimer_ =
        foundation::RunLoop::main().scheduleAfter(std::max(0.0, afterDelay), [weak, animated] {
            if (auto self = std::static_pointer_cast<ProgressHUD>(weak.lock())) {
                // Zeroing the handle first stops hide's cancelDelayedHide from cancelling the
                // timer that is already firing.
                self->hideTimer_ = 0;
                self->hide(animated);
            }
        });
}

void ProgressHUD::cancelDelayedHide() {
    if (hideTimer_ == 0) return;
    foundation::RunLoop::main().cancel(hideTimer_);
    hideTimer_ = 0;
}

void ProgressHUD::hideNow(bool animated) {
    if (!showing_) {
        // Already hidden: only the removal asked for since is left to do.
        if (removeOnHide_ && superview()) removeFromSuperview();
        return;
    }
    // The fade's completion compares against this generation.
    const std::uint64_t generation = ++hideGeneration_;
    hiding_ = true;
    // Without animation or a window, the hide finishes at once.
    if (!animated || !window()) {
        done();
        return;
    }
    std::weak_ptr<View> weak = weak_from_this();
    View::animate(
        kFadeDuration, [&] { setAlpha(0); },
        [weak, generation](bool) {
            auto self = std::static_pointer_cast<ProgressHUD>(weak.lock());
            // A show or another hide since then bumps the generation, so a stale completion does
            // nothing.
            if (self && self->hideGeneration_ == generation) self->done();
        });
}

void ProgressHUD::done() {
    // Holds the HUD alive through removal from its superview and the callbacks.
    auto keep = weak_from_this().lock();
    showing_ = false;
    View::performWithoutAnimation([&] { setAlpha(0); });
    if (auto spinner = std::dynamic_pointer_cast<ActivityIndicatorView>(indicator_))
        spinner->stopAnimating();
    if (removeOnHide_ && superview()) removeFromSuperview();
    if (completionBlock) {
        // The block is copied so it may replace completionBlock while it runs.
        auto block = completionBlock;
        block();
    }
    if (auto d = delegate()) d->hudWasHidden(*this);
}

// ---- Content

void ProgressHUD::setMode(Mode mode) {
    if (mode_ == mode) return;
    mode_ = mode;
    updateIndicator();
}

const std::string& ProgressHUD::labelText() const {
    return label_->text();
}

void ProgressHUD::setLabelText(std::string text) {
    label_->setText(std::move(text));
    setNeedsLayout();
}

const std::string& ProgressHUD::detailsLabelText() const {
    return details_->text();
}

void ProgressHUD::setDetailsLabelText(std::string text) {
    details_->setText(std::move(text));
    setNeedsLayout();
}

void ProgressHUD::setLabelFont(gfx::Font font) {
    label_->setFont(std::move(font));
    setNeedsLayout();
}

void ProgressHUD::setDetailsLabelFont(gfx::Font font) {
    details_->setFont(std::move(font));
    setNeedsLayout();
}

void ProgressHUD::setLabelColor(gfx::Color color) {
    label_->setTextColor(color);
}

void ProgressHUD::setDetailsLabelColor(gfx::Color color) {
    details_->setTextColor(color);
}

const std::shared_ptr<Label>& ProgressHUD::label() {
    // The parts are attached and a layout requested, since callers may change the returned label
    // directly.
    attachParts();
    setNeedsLayout();
    return label_;
}

const std::shared_ptr<Label>& ProgressHUD::detailsLabel() {
    attachParts();
    setNeedsLayout();
    return details_;
}

void ProgressHUD::setCustomView(std::shared_ptr<View> view) {
    customView_ = std::move(view);
    // In other modes the view is only stored until the mode switches to CustomView.
    if (mode_ == Mode::CustomView) updateIndicator();
}

void ProgressHUD::setProgress(double progress) {
    // NaN becomes 0 and other values clamp into 0…1; for example, 1.5 becomes 1.
    progress_ = std::isnan(progress) ? 0 : std::clamp(progress, 0.0, 1.0);
    // Only round or bar indicators show progress; other modes just keep the value.
    if (auto round = std::dynamic_pointer_cast<RoundProgress>(indicator_))
        round->setProgress(progress_);
    else if (auto bar = std::dynamic_pointer_cast<ProgressView>(indicator_))
        bar->setProgress(progress_);
}

void ProgressHUD::setColor(gfx::Color color) {
    color_ = color;
    bezel_->setBackgroundColor(color);
}

void ProgressHUD::setXOffset(double x) {
    setOffset({x, offset_.y});
}

void ProgressHUD::setYOffset(double y) {
    setOffset({offset_.x, y});
}

void ProgressHUD::setOffset(gfx::Point offset) {
    offset_ = offset;
    setNeedsLayout();
}

void ProgressHUD::setMargin(double margin) {
    // Negative margins are treated as 0.
    margin_ = std::max(0.0, margin);
    setNeedsLayout();
}

void ProgressHUD::setCornerRadius(double radius) {
    cornerRadius_ = radius;
    bezel_->layer()->setCornerRadius(radius);
}

void ProgressHUD::setMinSize(Size size) {
    minSize_ = size;
    setNeedsLayout();
}

void ProgressHUD::setSquare(bool on) {
    square_ = on;
    setNeedsLayout();
}

void ProgressHUD::setDimBackground(bool on) {
    dimBackground_ = on;
    // Dimming is a half-transparent black background over the covered view; turning it off removes
    // the background.
    setBackgroundColor(on ? std::optional(gfx::Color::black().withAlpha(0.5)) : std::nullopt);
}

void ProgressHUD::layoutSubviews() {
    attachParts();
    const Rect b = bounds();
    // Labels get the width left after two margins on each side.
    const double maxWidth = std::max(0.0, b.width() - 4 * margin_);
    Size ind, ls, ds;
    if (indicator_) ind = indicator_->frame().size;
    if (!label_->text().empty()) {
        ls = label_->sizeThatFits({0, 0});
        ls.width = std::min(ls.width, maxWidth);
    }
    // The details label wraps within maxWidth, while the title is measured unconstrained and then
    // capped.
    if (!details_->text().empty()) ds = details_->sizeThatFits({maxWidth, 0});

    // A label counts as present only when it measured a positive height.
    const bool hasInd = indicator_ != nullptr, hasLabel = ls.height > 0, hasDetails = ds.height > 0;
    const double gap = 4;
    double content = ind.height + ls.height + ds.height;
    if (hasInd && hasLabel) content += gap;
    // With a 37-high indicator, a 20-high label and no details, the content is 61; with a 20
    // margin, the bezel is 101 high.
    if (hasDetails && (hasInd || hasLabel)) content += gap;
    double w = std::max({ind.width, ls.width, ds.width}) + 2 * margin_;
    double h = content + 2 * margin_;
    // A square bezel takes the larger of the two sides before the minimum size applies.
    if (square_) w = h = std::max(w, h);
    w = std::max(w, minSize_.width);
    h = std::max(h, minSize_.height);
    // The bezel is centred, shifted by offset_ and rounded to whole points.
    bezel_->setFrame({std::round((b.width() - w) / 2 + offset_.x),
                      std::round((b.height() - h) / 2 + offset_.y), w, h});

    // Content is centred vertically when minSize or square made the bezel taller than needed.
    double y = (h - content) / 2;
    auto place = [&](View& v, Size s, bool present) {
        if (!present) return;
        v.setFrame({std::round((w - s.width) / 2), std::round(y), s.width, s.height});
        y += s.height + gap;
    };
    if (indicator_) place(*indicator_, ind, hasInd);
    place(*label_, ls, hasLabel);
    place(*details_, ds, hasDetails);
    // Empty labels are hidden, so they take no space and show nothing.
    label_->setHidden(!hasLabel);
    details_->setHidden(!hasDetails);
}

}  // namespace ui
