#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstddef>
#include <optional>
#include <vector>

#include "paid/ZVRewardCardCell.h"

namespace ui {
class ImageView;
}

// A row of my rewards: the reward card with the entry count and end time
// under the hairline and the entrants' avatars along its lower right edge,
// the first one crowned and larger.
class ZVMyRewardCell : public ZVRewardCardCell {
  public:
    static constexpr double kFirstSide = 35;
    static constexpr double kOtherSide = 25;

    ZVMyRewardCell(ui::TableViewCellStyle style, std::string reuseIdentifier);

    void updateCellWithRewardModel(const std::shared_ptr<ZVRewardModel>& model) override;

    // Index of the first entrant whose avatar shows in a card of width W, the
    // others lying past its left edge; count when none shows.
    static std::size_t firstShownEntrant(std::size_t count, double W);

    // The avatar and crown views of the entrants shown, in the order added.
    const std::vector<std::shared_ptr<ui::View>>& viewJoinUsers() const { return viewJoinUsers_; }

  protected:
    void layoutRow() override;

  private:
    void placeJoinUsers(const ZVRewardModel& reward);
    void buildAvatars(std::size_t from);
    void placeAvatars();
    double cardWidth() const;

    std::shared_ptr<const nlohmann::json> joinedUsers_;
    // The first entrant with a view; none before the first placing.
    std::optional<std::size_t> builtFrom_;

    std::vector<std::shared_ptr<ui::View>> viewJoinUsers_;
    // In list order from builtFrom_; the first entrant's is the crowned one.
    std::vector<std::shared_ptr<ui::ImageView>> avatars_;
    std::shared_ptr<ui::ImageView> crown_;
};
