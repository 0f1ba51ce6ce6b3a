#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/graphics/AttributedString.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Control.h"

namespace ui {

// A row of segments showing a title or an image, one of them selected.
// Lifting a finger on another enabled segment selects it and sends
// value-changed (a momentary control selects nothing for long).
class SegmentedControl : public Control {
  public:
    static constexpr long kNoSegment = -1;
    static constexpr double kHeight = 29;

    SegmentedControl();
    explicit SegmentedControl(const std::vector<std::string>& items);

    long numberOfSegments() const { return static_cast<long>(segments_.size()); }
    // Indexes outside the segments append at the end.
    void insertSegmentWithTitle(std::string title, long index, bool animated = false);
    void insertSegmentWithImage(gfx::ImagePtr image, long index, bool animated = false);
    void removeSegmentAtIndex(long index, bool animated = false);
    void removeAllSegments();

    void setTitle(std::string title, long segment);
    std::string titleForSegmentAtIndex(long segment) const;
    void setImage(gfx::ImagePtr image, long segment);
    gfx::ImagePtr imageForSegmentAtIndex(long segment) const;
    // 0: an equal share of the room the fixed widths leave.
    void setWidth(double width, long segment);
    double widthForSegmentAtIndex(long segment) const;
    void setEnabled(bool enabled, long segment);
    bool isEnabledForSegmentAtIndex(long segment) const;
    using Control::setEnabled;

    long selectedSegmentIndex() const { return selected_; }
    // In code: no value-changed. Out of range selects none.
    void setSelectedSegmentIndex(long index);
    bool isMomentary() const { return momentary_; }
    void setMomentary(bool on) { momentary_ = on; }

    // Title attributes per state (normal, selected, highlighted, disabled).
    void setTitleTextAttributes(gfx::TextAttributes attributes, unsigned state);
    gfx::TextAttributes titleTextAttributesForState(unsigned state) const;

    // Where a segment is, in bounds coordinates.
    gfx::Rect rectForSegmentAtIndex(long segment) const;
    long segmentAtPoint(gfx::Point p) const;

    gfx::Size sizeThatFits(gfx::Size size) const override;
    void drawRect(gfx::Context& context, const gfx::Rect& rect) override;
    bool beginTrackingWithTouch(const Touch& touch, const Event* event) override;
    bool continueTrackingWithTouch(const Touch& touch, const Event* event) override;
    void endTrackingWithTouch(const Touch* touch, const Event* event) override;
    void cancelTrackingWithEvent(const Event* event) override { pressed_ = kNoSegment; }

  private:
    struct Segment {
        std::string title;
        gfx::ImagePtr image;
        double width = 0;
        bool enabled = true;
    };
    bool valid(long segment) const { return segment >= 0 && segment < numberOfSegments(); }
    void insert(Segment segment, long index);
    gfx::Size contentSize(const Segment& s) const;
    std::vector<double> widths(double total) const;

    std::vector<Segment> segments_;
    long selected_ = kNoSegment;
    long pressed_ = kNoSegment;
    bool momentary_ = false;
    std::map<unsigned, gfx::TextAttributes> titleAttributes_;
};

}  // namespace ui
