// The photo-set cells: the member-free mark, where a photo is loaded from,
// the taps they report, and the discovery tile's thumbnail.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "feed/ZVPostModel.h"
#include "paid/ZVAlbumPhotoCollectionViewCell.h"
#include "paid/ZVPhotoAlbumCollectionViewCell.h"
#include "platform/ui/ImageView.h"
#include "tests/paid/PaidScreenTest.h"

namespace {

using namespace paidtest;
using zvtest::FixtureReply;

// Keeps every delegate call in arrival order, so a test can compare both the image and the index
// reported.
struct TapRecorder : ZVAlbumPhotoCellProtocol {
    std::vector<std::pair<gfx::ImagePtr, long>> taps;
    void onClickPhotoForImage(const gfx::ImagePtr& image, long index) override {
        taps.emplace_back(image, index);
    }
};

class AlbumPhotoCellsTest : public PaidScreenTest {
  protected:
    std::shared_ptr<TapRecorder> recorder = std::make_shared<TapRecorder>();

    // The cell is built with an empty rect and only then framed, so its layout must follow
    // `setFrame`. Adding it to the host view and running idle lets layout finish before any frame
    // is read.
    template <class Cell>
    std::shared_ptr<Cell> place(gfx::Rect frame) {
        auto cell = std::make_shared<Cell>(gfx::Rect{});
        cell->setFrame(frame);
        host->view()->addSubview(cell);
        window.runUntilIdle();
        return cell;
    }
    std::string servePng(const std::string& path, unsigned rgb) {
        // Served pictures are 30×30 while local files are 20×20. The loaded size therefore tells
        // which source a cell used.
        const auto png = *gfx::Image::withColor(gfx::Color::fromRGB(rgb), {30, 30}, 1)->pngData();
        server.on("GET", path,
                  FixtureReply::text(std::string(png.begin(), png.end()), "image/png"));
        // Returns the absolute fixture URL, so the cell's load shows up in
        // `server.requests(path)`.
        return server.url(path);
    }
    std::string writePng(const std::string& name, unsigned rgb) {
        const auto path = home.path() / "Documents" / name;
        // The Documents folder may not exist yet in a fresh home, so it is created before writing.
        std::filesystem::create_directories(path.parent_path());
        gfx::Image::withColor(gfx::Color::fromRGB(rgb), {20, 20}, 1)->writePng(path.string());
        return path.string();
    }
    static std::shared_ptr<ZVPostPhotoModel> photo(std::optional<std::string> path,
                                                   std::optional<std::string> url) {
        auto p = std::make_shared<ZVPostPhotoModel>();
        p->photoPath = std::move(path);
        p->photoUrl = std::move(url);
        return p;
    }
    bool loaded(const ui::ImageView& view, gfx::Size size) {
        // Pumps the clock until the view holds an image of exactly that size. A placeholder of
        // another size does not count.
        return settle([&] { return view.image() && view.image()->size() == size; });
    }
};

TEST_F(AlbumPhotoCellsTest, MarkFollowsTheLatestCallAndSitsInTheLowerLeftCorner) {
    auto cell = place<ZVAlbumPhotoCollectionViewCell>({10, 20, 248, 249});
    EXPECT_EQ(cell->imagePhoto()->frame(), (gfx::Rect{0, 0, 248, 249}));
    const gfx::Rect mark = cell->membershipIcon()->frame();
    EXPECT_EQ(mark.size, cell->membershipIcon()->image()->size());
    // The mark sits 5 pt from the left and bottom edges. For the 249-high cell its y is 249 − 5 −
    // the mark's height.
    EXPECT_EQ(mark.origin, (gfx::Point{5, 249 - 5 - mark.height()}));

    const auto image = gfx::Image::withColor(gfx::Color::red(), {8, 8}, 1);
    struct Call {
        bool model;
        bool mark;
    };
    // A reused cell: each call decides alone, whichever setter it uses.
    for (const Call c : {Call{false, true}, Call{true, false}, Call{true, true}, Call{false, false},
                         Call{false, true}}) {
        if (c.model)
            cell->setPhotoModel(photo(std::nullopt, std::nullopt), c.mark);
        else
            cell->setImage(image, c.mark);
        EXPECT_EQ(cell->showMembershipFree(), c.mark);
        EXPECT_EQ(cell->membershipIcon()->isHidden(), !c.mark);
    }

    auto column = place<ZVAlbumDoublePhotoCollectionViewCell>({0, 0, 124, 249});
    // The 249-high column holds two 124-high photos with a 1 pt gap: the second starts at y 125
    // and ends at 249.
    EXPECT_EQ(column->imageFirstPhoto()->frame(), (gfx::Rect{0, 0, 124, 124}));
    EXPECT_EQ(column->imageSecondPhoto()->frame(), (gfx::Rect{0, 125, 124, 124}));
    for (const auto& m : {column->firstMembershipIcon(), column->secondMembershipIcon()})
        EXPECT_FALSE(m->isHidden());
    // The lower mark keeps the same 5 pt inset from the column's bottom: 249 − 5 = 244.
    EXPECT_DOUBLE_EQ(column->secondMembershipIcon()->frame().maxY(), 249 - 5);
}

// The local file wins only while it exists; a gone file loads the URL.
TEST_F(AlbumPhotoCellsTest, PhotoComesFromItsFileWhileItExistsElseFromItsUrl) {
    const std::string local = writePng("kept.png", 0x22aa66);
    const std::string url = servePng("/photos/1.png", 0x3366cc);
    const std::string gone = (home.path() / "Documents" / "gone.png").string();

    auto cell = place<ZVAlbumPhotoCollectionViewCell>({0, 0, 92, 92});
    cell->setPhotoModel(photo(local, url), false);
    ASSERT_TRUE(loaded(*cell->imagePhoto(), {20, 20}));
    // While the local file exists the URL must not even be requested.
    EXPECT_TRUE(server.requests("/photos/1.png").empty());

    // This path is never written, so the cell must fall back to the URL and load the 30×30
    // picture.
    cell->setPhotoModel(photo(gone, url), false);
    ASSERT_TRUE(loaded(*cell->imagePhoto(), {30, 30}));
    EXPECT_EQ(server.requests("/photos/1.png").size(), 1u);

    const std::string second = servePng("/photos/2.png", 0xcc3366);
    auto column = place<ZVAlbumDoublePhotoCollectionViewCell>({100, 0, 124, 249});
    // The column applies the same rule to each half: the first loads the local file and the second
    // falls back to `/photos/2.png`.
    column->setFirstPhotoModel(photo(local, second), photo(gone, second));
    ASSERT_TRUE(loaded(*column->imageFirstPhoto(), {20, 20}));
    ASSERT_TRUE(loaded(*column->imageSecondPhoto(), {30, 30}));
    shoot("album-photo-cells.png");
}

TEST_F(AlbumPhotoCellsTest, TapsReportTheShownImageAndIndexOnlyToADelegate) {
    const auto upper = gfx::Image::withColor(gfx::Color::red(), {8, 8}, 1);
    const auto lower = gfx::Image::withColor(gfx::Color::green(), {8, 8}, 1);
    auto cell = place<ZVAlbumPhotoCollectionViewCell>({0, 0, 92, 92});
    cell->setImage(upper, false);
    cell->setTag(4);
    auto column = place<ZVAlbumDoublePhotoCollectionViewCell>({100, 0, 124, 249});
    column->setFirstImage(upper, lower);
    column->setTag(1);

    // Without a delegate a tap goes nowhere.
    ASSERT_TRUE(window.tap(cell->imagePhoto()));
    ASSERT_TRUE(window.tap(column->imageSecondPhoto()));

    cell->setDelegate(recorder);
    column->setDelegate(recorder);
    ASSERT_TRUE(window.tap(cell->imagePhoto()));
    ASSERT_TRUE(window.tap(column->imageFirstPhoto()));
    ASSERT_TRUE(window.tap(column->imageSecondPhoto()));
    // The single cell reports its tag (4). The column reports its tag (1) for the upper photo and
    // tag + 1 (2) for the lower one.
    const std::vector<std::pair<gfx::ImagePtr, long>> expected{{upper, 4}, {upper, 1}, {lower, 2}};
    EXPECT_EQ(recorder->taps, expected);
}

TEST_F(AlbumPhotoCellsTest, TileShowsAPicturePostsPictureAndAnyOtherPostsCover) {
    // Picture posts show their resource and every other type shows its cover. Each type uses its
    // own paths so requests don't mix across iterations.
    for (const long long type : {ZVPostModel::Picture, ZVPostModel::Album, ZVPostModel::Video}) {
        SCOPED_TRACE(type);
        const std::string picture = "/pic" + std::to_string(type) + ".png";
        const std::string cover = "/cover" + std::to_string(type) + ".png";
        const std::string shown = type == ZVPostModel::Picture ? picture : cover;
        const std::string other = type == ZVPostModel::Picture ? cover : picture;
        // Only the chosen URL with the `@!300-300` suffix is served, so the tile loads only if it
        // asks for that thumbnail form.
        servePng(shown + "@!300-300", 0x996633);
        auto post = ZVPostModel::initWithDictionary({{"type", type},
                                                     {"resourceUrl", server.url(picture)},
                                                     {"coverUrl", server.url(cover)}});
        auto tile = place<ZVPhotoAlbumCollectionViewCell>({0, 0, 120, 120});
        tile->updateCellWithPostModel(post);
        ASSERT_TRUE(loaded(*tile->imageView(), {30, 30}));
        EXPECT_EQ(server.requests(shown + "@!300-300").size(), 1u);
        EXPECT_TRUE(server.requests(other + "@!300-300").empty());
        // Neither the full-size chosen URL nor the suffixed other URL may be fetched.
        EXPECT_TRUE(server.requests(shown).empty());
        EXPECT_EQ(tile->imageView()->frame(), (gfx::Rect{0, 0, 120, 120}));
        EXPECT_TRUE(tile->clipsToBounds());
    }
}

}  // namespace
