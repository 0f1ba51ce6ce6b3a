/*
 * Declares the income header row, which keeps the last Sprock figures it was given beside the
 * labels that show them. The setters both store a figure and rewrite its text. The getters return
 * the stored number, not anything read back from a label.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/ui/TableViewCell.h"

namespace ui {
class ImageView;
class Label;
}  // namespace ui

// The income screen's header: the signed-in user's avatar, the Sprock
// balance in large figures and, along the bottom, the Sprock earned in total.
class ZVIncomeTopTableViewCell : public ui::TableViewCell {
  public:
    static constexpr const char* kReuseIdentifier = "ZVIncomeTopTableViewCell";
    // The controller returns this as the row height; the bottom strip is placed from the actual
    // bounds.
    static double getHeight() { return 220; }

    ZVIncomeTopTableViewCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier);

    std::int64_t currentSprock() const { return currentSprock_; }
    void setCurrentSprock(std::int64_t sprock);
    std::int64_t histroySprock() const { return histroySprock_; }
    void setHistroySprock(std::int64_t sprock);

    const std::shared_ptr<ui::ImageView>& avatarView() const { return avatarView_; }
    const std::shared_ptr<ui::Label>& labelSprock() const { return labelSprock_; }
    const std::shared_ptr<ui::Label>& labelSprockCount() const { return labelSprockCount_; }
    const std::shared_ptr<ui::Label>& labelHistroySprock() const { return labelHistroySprock_; }

    void layoutSubviews() override;

  private:
    // Run once, from the constructor; the avatar is not fetched again after that.
    void loadAvatar();

    // Both figures start at 0 and change only through the setters.
    std::int64_t currentSprock_ = 0;
    std::int64_t histroySprock_ = 0;
    std::shared_ptr<ui::ImageView> avatarView_;
    std::shared_ptr<ui::Label> labelSprock_;
    std::shared_ptr<ui::Label> labelSprockCount_;
    // Translucent strip holding the history label.
    std::shared_ptr<ui::View> histroySprockViewSpace_;
    std::shared_ptr<ui::Label> labelHistroySprock_;
};
