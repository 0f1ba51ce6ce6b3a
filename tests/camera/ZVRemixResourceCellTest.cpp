/*
 * Checks the resource picker tile's empty state and its selected look, and the sideways layout
 * that lines the tiles up in a row.
 */
#include "camera/ZVRemixResourceCell.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "camera/ZVRemixResourceLayout.h"
#include "platform/ui/CollectionView.h"
#include "tests/camera/CameraTestSupport.h"
#include "ui/UIColor+Hex.h"

namespace {

class RemixResourceCellTest : public zvtest::PlatformTest {};

// Parses a hex colour at full alpha, the form in which the tile's colours are compared.
gfx::Color hex(const char* text) {
    return colorWithHexColorString(text, 1);
}

// A 64 × 84 tile puts a 64 × 64 icon square at the top and its label from y 73. Before any data it
// shows the placeholder name and no picture.
TEST_F(RemixResourceCellTest, ANewTileShowsThePlaceholderNameAndNoPicture) {
    auto cell = std::make_shared<ZVRemixResourceCell>(gfx::Rect{0, 0, 64, 84});
    cell->layoutIfNeeded();
    EXPECT_EQ(cell->label()->text(), "笑声");
    EXPECT_EQ(cell->imageViewIcon()->image(), nullptr);
    EXPECT_EQ(cell->viewIcon()->frame(), (gfx::Rect{0, 0, 64, 64}));
    EXPECT_DOUBLE_EQ(cell->label()->frame().minY(), 73);
    EXPECT_EQ(cell->viewIcon()->superview(), cell);
}

// Only tiles that may be chosen change their look with the selection; an
// unknown picture leaves an empty square under the name.
TEST_F(RemixResourceCellTest, TheChosenLookFollowsSelectionOnlyWhenAsked) {
    struct Case {
        bool needSelected, selected;
        const char *border, *background;
    };
    const Case cases[] = {
        {true, true, "181818", "fff100"},
        {true, false, "d7d7d7", "ffffff"},
        {false, true, "d7d7d7", "ffffff"},
    };
    // Selecting and then deselecting checks that the chosen look is undone. Only needSelected with
    // selected gives border 181818 on fff100, while the others keep d7d7d7 on white. A picture
    // name that is not found leaves no image.
    for (const auto& c : cases) {
        ZVRemixResourceCell cell({0, 0, 64, 84});
        cell.updateCellByDict({{"name", "正常"}, {"image", "no_such_picture"}}, c.needSelected);
        cell.setSelected(true);
        cell.setSelected(c.selected);
        EXPECT_EQ(cell.viewIcon()->layer()->borderColor(), hex(c.border));
        EXPECT_EQ(cell.viewIcon()->backgroundColor(), hex(c.background));
        EXPECT_EQ(cell.label()->text(), "正常");
        EXPECT_EQ(cell.imageViewIcon()->image(), nullptr);
    }
}

// Tiles are 64 × 84 and 74 apart (64 plus a 10-point gap), starting 10 in, so tile i is at 10 + 74
// × i. The content width 10 + 74 × 8 = 602 counts a gap after the last tile as well.
TEST_F(RemixResourceCellTest, RowsScrollSidewaysWithTenPointGaps) {
    auto layout = std::make_shared<ZVRemixResourceLayout>();
    auto row = std::make_shared<ui::CollectionView>(gfx::Rect{0, 0, 375, 100}, layout);
    struct Source : ui::CollectionViewDataSource {
        long collectionViewNumberOfItemsInSection(ui::CollectionView&, long) override { return 8; }
        std::shared_ptr<ui::CollectionViewCell> collectionViewCellForItemAtIndexPath(
            ui::CollectionView& view, const ui::IndexPath& path) override {
            return view.dequeueReusableCellWithReuseIdentifier("cell", path);
        }
    };
    auto source = std::make_shared<Source>();
    row->registerClass<ZVRemixResourceCell>("cell");
    row->setDataSource(source);
    // One layout pass gives the layout object attributes for all eight items.
    row->layoutIfNeeded();
    for (int i = 0; i < 8; ++i) {
        const auto attributes = layout->layoutAttributesForItemAtIndexPath({0, i});
        EXPECT_DOUBLE_EQ(attributes->frame().minX(), 10 + 74.0 * i);
        EXPECT_EQ(attributes->frame().size, (gfx::Size{64, 84}));
    }
    EXPECT_DOUBLE_EQ(layout->collectionViewContentSize().width, 10 + 74 * 8);
}

}  // namespace
