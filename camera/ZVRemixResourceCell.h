#pragma once

#include <memory>

#include <nlohmann/json_fwd.hpp>

#include "platform/ui/CollectionViewCell.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

// A catalogue tile: a rounded square with the effect's picture and its name
// below. Only tiles made with `needSelected` show the chosen look.
class ZVRemixResourceCell : public ui::CollectionViewCell {
  public:
    explicit ZVRemixResourceCell(const gfx::Rect& frame = {});

    const std::shared_ptr<ui::View>& viewIcon() const { return viewIcon_; }
    const std::shared_ptr<ui::ImageView>& imageViewIcon() const { return imageViewIcon_; }
    const std::shared_ptr<ui::Label>& label() const { return label_; }
    bool needSelected() const { return needSelected_; }
    void setNeedSelected(bool on) { needSelected_ = on; }

    // From a catalogue entry's "name" and "image" (a named image; none when
    // there is no such image). The look changes at the next selection change.
    void updateCellByDict(const nlohmann::json& entry, bool needSelected);

    void setSelected(bool selected) override;
    void layoutSubviews() override;

  private:
    void setupViews();

    std::shared_ptr<ui::View> viewIcon_;
    std::shared_ptr<ui::ImageView> imageViewIcon_;
    std::shared_ptr<ui::Label> label_;
    bool needSelected_ = false;
};
