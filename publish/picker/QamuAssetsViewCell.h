#pragma once

#include <memory>
#include <string>

#include "platform/av/AssetsLibrary.h"
#include "platform/ui/CollectionViewCell.h"

class QamuAssetsViewCell;

// The picker's answers to a grid cell (all required).
class QamuAssetsViewCellDelegate {
  public:
    virtual ~QamuAssetsViewCellDelegate() = default;
    // Asked before an unchecked cell becomes checked; false leaves it.
    virtual bool shouldCheckCell(QamuAssetsViewCell& cell, const av::LibraryAssetPtr& asset) = 0;
    // After every toggle, with the new state.
    virtual void onCheckCell(QamuAssetsViewCell& cell, const av::LibraryAssetPtr& asset,
                             bool isChecked) = 0;
    // A touch outside the check area.
    virtual void onPreviewCell(QamuAssetsViewCell& cell, const av::LibraryAssetPtr& asset) = 0;
};

// One asset of the picker's grid, drawn in one pass: its square thumbnail,
// for a video a dark band with the icon and the duration, the check mark.
// The cell decides what a touch means where it lands: inside the check
// square at the top-right corner it toggles, anywhere else it asks for the
// preview. It acts when the finger lifts, so a drag the grid takes (which
// cancels the touch) does neither.
class QamuAssetsViewCell : public ui::CollectionViewCell {
  public:
    explicit QamuAssetsViewCell(const gfx::Rect& frame = {});

    // The grid's item side: 93 points on screens 667 points tall, 102.5 on
    // 736, 79 on every other screen.
    static double itemSide();
    // "%ld:%02ld" under an hour, else "%ld:%02ld:%02ld".
    static std::string getTimeStringOfTimeInterval(double seconds);
    // Side of the square that toggles: the checked image's width + 15.
    static double checkAreaSide();

    void applyData(const av::LibraryAssetPtr& asset);
    void setSelected(bool selected) override;
    void setDelegate(std::weak_ptr<QamuAssetsViewCellDelegate> d) { delegate_ = std::move(d); }

    const av::LibraryAssetPtr& asset() const { return asset_; }
    const gfx::ImagePtr& image() const { return image_; }
    const std::string& type() const { return type_; }
    const std::string& title() const { return title_; }

    void drawRect(gfx::Context& context, const gfx::Rect& rect) override;
    void touchesBegan(const ui::TouchSet& touches, const ui::Event* event) override;
    void touchesEnded(const ui::TouchSet& touches, const ui::Event* event) override;
    void touchesMoved(const ui::TouchSet& touches, const ui::Event* event) override {}
    void touchesCancelled(const ui::TouchSet& touches, const ui::Event* event) override;

    void clickCheck();
    void clickCell();

  private:
    enum class Pending { None, Check, Preview };

    Pending pending_ = Pending::None;
    std::weak_ptr<QamuAssetsViewCellDelegate> delegate_;
    av::LibraryAssetPtr asset_;
    gfx::ImagePtr image_;
    std::string type_;
    std::string title_;
};
