/*
 * Tests for the album and tag rows of the user home page, and for how the page adds, shows and
 * deletes album photos. The first two tests drive the photo and tag cells directly. The fixture
 * tests open a page against the fake server, reach the album cell by scrolling to row 3 of section
 * 0, and pass picked JPEGs to the page's picker callback. A fake storage bucket receives the
 * uploads. Several tests switch accounts in the middle of a flow and check that nothing of the
 * former account's album reaches the next account's page or its requests.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "account/AccountManager.h"
#include "account/UserInfo.h"
#include "app/ZVExtensionCenter.h"
#include "media/ZorResourceManager.h"
#include "people/ZVAlbumPhotoModel.h"
#include "people/ZVUserHomePhotoTableViewCell.h"
#include "people/ZVUserHomeTagTableViewCell.h"
#include "people/ZVUserHomeViewController.h"
#include "platform/av/AssetsLibrary.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TagListView.h"
#include "settings/ZVTagModel.h"
#include "tests/people/PeopleScreenTestSupport.h"
#include "tests/support/MediaFixtures.h"
#include "tests/support/StorageBucket.h"
#include "ui/UIColor+Hex.h"
#include "ui/ZVImageDetailViewController.h"

namespace {

using namespace peopletest;
using Page = ZVUserHomeViewController;
using PhotoCell = ZVUserHomePhotoTableViewCell;

// Builds n album models with photoIds 1 to n, so the photo at index i has photoId i + 1; the
// browser and delete tests rely on this.
std::vector<std::shared_ptr<ZVAlbumPhotoModel>> photos(int n) {
    std::vector<std::shared_ptr<ZVAlbumPhotoModel>> out;
    for (int i = 0; i < n; ++i) {
        auto p = std::make_shared<ZVAlbumPhotoModel>();
        p->photoId = i + 1;
        p->resourceUrl = "http://image.zorvel.invalid/" + std::to_string(i) + ".jpg";
        out.push_back(p);
    }
    return out;
}

// The JSON form of photos(): the same ids and addresses as records owned by kMe, used as the reply
// to the album list request.
json photoList(int n) {
    json list = json::array();
    for (int i = 0; i < n; ++i)
        list.push_back(
            {{"photoId", i + 1},
             {"uid", kMe},
             {"resourceUrl", "http://image.zorvel.invalid/" + std::to_string(i) + ".jpg"}});
    return list;
}

// The album row's height for a number of tile lines on a 375-point screen.
double albumHeight(int lines) {
    // x = (375 - 10.5) / 4 = 91.125. One line gives 91.125 + 25 + 44 = 160.125. Each further line
    // adds x + 3.5 = 94.625, so five lines give 538.625.
    const double x = (375 - 10.5) / 4;
    return x + 25 + (x + 3.5) * (lines - 1) + 10 + 10 + 24;
}

TEST(ZVUserHomeRowsTest, AlbumRowTilesAndHeightFollowThePhotoCount) {
    zvtest::NamedImages images;
    // By the cases, tiles stop at 20 (own 20, other 23). The add tile shows only on one's own
    // album below 20 photos. Another user's empty album shows the no-photo text instead of tiles.
    struct Case {
        const char* name;
        bool own;
        int count;
        std::size_t tiles;
        bool addTile;
        bool noPhotoText;
        int lines;
    } cases[] = {
        {"own, empty", true, 0, 1, true, false, 1},
        {"other, empty", false, 0, 0, false, true, 1},
        {"own, 19", true, 19, 20, true, false, 5},
        {"own, 20", true, 20, 20, false, false, 5},
        {"other, 23", false, 23, 20, false, false, 5},
        {"other, 5", false, 5, 5, false, false, 2},
    };
    // Tile side inside the cell: (375 - 10.5 - 24) / 4 = 85.125, four tiles to a line.
    const double side = (375 - 10.5 - 24) / 4;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto cell = std::make_shared<PhotoCell>();
        cell->updateCellWithArrayAlbumPhoto(photos(c.count), c.own);
        const auto tiles = cell->tiles();
        ASSERT_EQ(tiles.size(), c.tiles);
        EXPECT_EQ(!cell->labelNoPhoto()->isHidden(), c.noPhotoText);
        if (!tiles.empty()) {
            EXPECT_EQ(tiles.back()->image() == gfx::Image::named("profile_pic_add"), c.addTile);
            const auto last = tiles.size() - 1;
            // The last tile sits in column last % 4 and row last / 4, with 3.5-point gaps. For
            // "own, 19", last is 19, so x = 12 + 88.625 * 3 = 277.875 and y = 49 + 88.625 * 4 =
            // 403.5. Its tag is its index in the grid.
            EXPECT_EQ(tiles[last]->frame(),
                      (gfx::Rect{12 + (side + 3.5) * (last % 4),
                                 37 + 12 + (side + 3.5) * (last / 4), side, side}));
            EXPECT_EQ(tiles[last]->tag(), static_cast<int>(last));
        }
        // The height counts the add tile as a place. 19 own photos make 20 places in five lines.
        // 20 own photos make 21 places, which still gives five lines because the grid stops at 20
        // tiles.
        const long n = c.count + (c.own ? 1 : 0);
        EXPECT_NEAR(PhotoCell::cellHeightForPhotoCount(n), albumHeight(c.lines), 1e-9);
    }
    // A reused cell starts from a grid without tiles.
    auto cell = std::make_shared<PhotoCell>();
    cell->updateCellWithArrayAlbumPhoto(photos(3), false);
    cell->prepareForReuse();
    EXPECT_TRUE(cell->tiles().empty());
}

TEST(ZVUserHomeRowsTest, TagRowChipsHeightAndEditButton) {
    zvtest::NamedImages images;
    auto cell = std::make_shared<ZVUserHomeTagTableViewCell>();
    // With no tags on one's own page, the no-tag text and the edit button show and the content
    // fits in 80 points.
    cell->updateCellWithTags({}, true);
    EXPECT_FALSE(cell->labelNoTag()->isHidden());
    EXPECT_FALSE(cell->buttonEdit()->isHidden());
    EXPECT_DOUBLE_EQ(cell->contentFittingHeight() + 1, 81);

    std::vector<std::shared_ptr<ZVTagModel>> tags;
    // One colour string that is not hex ("zz") and one valid hex string: the first chip is
    // expected black, the second the parsed colour.
    for (const char* colour : {"zz", "57d0f3"}) {
        auto tag = std::make_shared<ZVTagModel>();
        tag->tag = std::string("标签") + colour;
        tag->color = colour;
        tags.push_back(tag);
    }
    // Both the no-tag text and the edit button hide here: tags are present and the second argument
    // is false.
    cell->updateCellWithTags(tags, false);
    EXPECT_TRUE(cell->labelNoTag()->isHidden());
    EXPECT_TRUE(cell->buttonEdit()->isHidden());
    const auto& chips = cell->tagView()->tagButtons();
    ASSERT_EQ(chips.size(), 2u);
    EXPECT_EQ(chips[0]->backgroundColor(), gfx::Color::black());
    EXPECT_EQ(chips[1]->backgroundColor(), colorWithHexColorString("57d0f3", 1));

    // Enough tags to wrap past 80 points: the row grows with the tag view.
    for (int i = 0; i < 12; ++i) tags.push_back(tags[1]);
    cell->updateCellWithTags(tags, false);
    EXPECT_GT(cell->contentFittingHeight(), 80);
    // The fitting height is exactly the tag view's bottom edge, so the row follows however many
    // lines the chips wrap into.
    EXPECT_DOUBLE_EQ(cell->contentFittingHeight(), cell->tagView()->frame().maxY());
}

// The fixture sets up the fake bucket for uploads and answers tag and profile requests for kMe and
// user 7, so pages of either can load.
class ZVUserHomeAlbumTest : public PeopleScreenTest {
  protected:
    ZVUserHomeAlbumTest()
        : bucket(server, "oss-zorvel-story", zvtest::kTestStorageKeyId,
                 zvtest::kTestStorageKeySecret) {
        bucket.setPublicRead(true);
        answerTags(kMe, json::array());
        answerTags(7, json::array());
        answerProfile(kMe, userJson(kMe, "我自己"));
        answerProfile(7, userJson(7, "七号"));
    }
    // Answers the album list before pushing, then waits until there are rows and the page holds
    // exactly photoCount photos. runUntilIdle lets layout settle before cells are inspected.
    std::shared_ptr<Page> openPage(std::shared_ptr<Page> page, int photoCount) {
        answerAlbum(photoList(photoCount));
        push(page);
        EXPECT_TRUE(waitFor([&] {
            return page->hasRows() && page->arrayAlbumPhoto().size() == std::size_t(photoCount);
        }));
        window.runUntilIdle();
        return page;
    }
    std::shared_ptr<PhotoCell> albumCell(const std::shared_ptr<Page>& page) {
        // The album row is row 3 of section 0. Scrolling it into view first gives the table a cell
        // for it; if the cast yields null, the callers' ASSERT_TRUE fails.
        page->tableViewInfo()->scrollToRowAtIndexPath({0, 3}, ui::TableViewScrollPosition::Bottom,
                                                      false);
        window.runUntilIdle();
        return std::dynamic_pointer_cast<PhotoCell>(
            page->tableViewInfo()->cellForRowAtIndexPath({0, 3}));
    }
    // Writes one JPEG per (width, height) pair into the assets library directory as pick0.jpg,
    // pick1.jpg and so on, and wraps each as a photo asset, the form the picker callback receives.
    std::vector<av::LibraryAssetPtr> pictures(std::vector<std::pair<int, int>> sizes) {
        std::vector<av::LibraryAssetPtr> out;
        int i = 0;
        for (auto [w, h] : sizes) {
            const auto path = zvtest::makeJpeg(
                av::AssetsLibrary::directory() / ("pick" + std::to_string(i++) + ".jpg"), w, h);
            out.push_back(std::make_shared<av::LibraryAsset>(path, path.filename().string(),
                                                             av::kAssetTypePhoto, 0, 0, nullptr));
        }
        return out;
    }

    zvtest::StorageBucket bucket;
};

TEST_F(ZVUserHomeAlbumTest, TheAddTileOpensThePickerForWhatIsLeftOfTwenty) {
    auto page = openPage(Page::initForMyPersonalCenter(), 17);
    auto cell = albumCell(page);
    ASSERT_TRUE(cell);
    // 17 photos plus the add tile make 18 tiles, so the add tile is index 17. The picker then
    // allows 20 - 17 = 3 photos and no video.
    ASSERT_EQ(cell->tiles().size(), 18u);
    ASSERT_TRUE(window.tap(cell->tiles()[17]));
    window.runUntilIdle();
    auto picker =
        std::dynamic_pointer_cast<QamuAssetsPickerController>(window.presentedViewController());
    ASSERT_TRUE(picker);
    EXPECT_EQ(picker->maximumNumberOfSelectionPhoto(), 3);
    EXPECT_EQ(picker->maximumNumberOfSelectionVideo(), 0);
}

TEST_F(ZVUserHomeAlbumTest, TilesOpenTheBrowserDeletableOnlyOnTheOwnCentre) {
    for (bool own : {true, false}) {
        SCOPED_TRACE(own);
        auto page = openPage(own ? Page::initForMyPersonalCenter() : Page::initWithUid(7), 3);
        auto cell = albumCell(page);
        ASSERT_TRUE(cell);
        // Tile 1 is the second photo, so the browser must hold all three photos and have the one
        // with photoId 2 at index 1. Its type is 3 on one's own centre and 1 elsewhere.
        ASSERT_TRUE(window.tap(cell->tiles()[1]));
        window.advance(1);
        auto browser = std::dynamic_pointer_cast<ZVImageDetailViewController>(
            window.presentedViewController());
        ASSERT_TRUE(browser);
        EXPECT_EQ(browser->imageDetailType(), own ? 3 : 1);
        ASSERT_EQ(browser->datas().size(), 3u);
        EXPECT_EQ(browser->datas()[1]->eventId(), 2);
        EXPECT_EQ(browser->transitioningDelegate(), page->imageDetailTransitioningDelegate());
        // hiddenAction closes the browser and advance(2) lets the dismissal finish. Popping to
        // root removes the page, so the next round opens a fresh one.
        browser->hiddenAction();
        window.advance(2);
        ASSERT_FALSE(window.presentedViewController());
        nav->popToRootViewController(false);
        window.runUntilIdle();
    }
}

TEST_F(ZVUserHomeAlbumTest, PickedPicturesAreReducedUploadedAndAdded) {
    // One photo is already there, so the three picked pictures take positions 1 to 3. They get the
    // ids the server returns, in order: 501, 502, 503, that is 500 + i.
    auto page = openPage(Page::initForMyPersonalCenter(), 1);
    server.on("POST", "/personalAlbumPhoto",
              FixtureReply::json(accounttest::okReply({501, 502, 503})));
    // The 2400 by 1800 picture must come out at most 1024 pixels on its longer side and at most
    // 200 KiB. The 300 by 200 picture is already inside both limits.
    page->didFinishPickingAsserts(pictures({{2400, 1800}, {300, 200}, {900, 1600}}));
    auto hud = ui::ProgressHUD::HUDForView(page->view());
    ASSERT_TRUE(hud);
    EXPECT_TRUE(shows("请稍等"));
    ASSERT_TRUE(waitFor([&] {
        const auto& list = page->arrayAlbumPhoto();
        return list.size() == 4 && list[3]->photoId.has_value();
    }));
    const auto& list = page->arrayAlbumPhoto();
    std::string urls;
    for (std::size_t i = 1; i < 4; ++i) {
        ASSERT_TRUE(list[i]->resourcePath && list[i]->resourceUrl);
        EXPECT_EQ(list[i]->photoId, 500 + static_cast<long long>(i));
        const auto bytes = std::filesystem::file_size(*list[i]->resourcePath);
        EXPECT_LE(bytes, 200u * 1024);
        auto image = gfx::Image::fromFile(*list[i]->resourcePath);
        ASSERT_TRUE(image);
        EXPECT_LE(std::max(image->pixelWidth(), image->pixelHeight()), 1024);
        // All three addresses go to the server in one request, joined by commas in pick order. The
        // bucket holds one object per picture.
        urls += (i > 1 ? "," : "") + *list[i]->resourceUrl;
    }
    EXPECT_EQ(sent("/personalAlbumPhoto").at(0).form.at("resourceUrls"), urls);
    EXPECT_EQ(bucket.objectCount(), 3u);
    settleScreen();
    EXPECT_FALSE(overlayShown(page->view()));
}

TEST_F(ZVUserHomeAlbumTest, ARefusedAddTakesThePhotosAwayAndSaysWhy) {
    auto page = openPage(Page::initForMyPersonalCenter(), 2);
    // The add is refused with the server's message. The page shows that message and keeps only the
    // two loaded photos, and the cell is back to those two plus the add tile.
    server.on("POST", "/personalAlbumPhoto",
              FixtureReply::json(accounttest::errorReply(-7, "相册已满")));
    page->didFinishPickingAsserts(pictures({{200, 100}, {100, 200}}));
    ASSERT_TRUE(waitFor([&] { return shows("相册已满"); }));
    settleScreen();
    EXPECT_EQ(page->arrayAlbumPhoto().size(), 2u);
    EXPECT_FALSE(overlayShown(page->view()));
    auto cell = albumCell(page);
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->tiles().size(), 3u);  // two photos and the add tile
}

TEST_F(ZVUserHomeAlbumTest, DeletingFromTheBrowserActsOnlyOnTheOwnCentre) {
    auto other = openPage(Page::initWithUid(7), 2);
    auto centre = openPage(Page::initForMyPersonalCenter(), 2);
    // Both pages receive the broadcast, but only one's own centre may act on it. The first delete
    // fails, so the centre keeps both photos once its overlay is gone. The second succeeds and
    // leaves photoId 1.
    auto model = std::make_shared<ZVImageModel>();
    model->setEventId(2);

    server.once("POST", "/personalAlbumPhoto/delete",
                FixtureReply::json(accounttest::errorReply(-1, "失败")));
    zvbus::broadcast<ZVImageDetailViewControllerDelegate>(
        [&](ZVImageDetailViewControllerDelegate& d) { d.deleteImage(model); });
    ASSERT_TRUE(waitFor([&] { return !overlayShown(centre->view()); }));
    EXPECT_EQ(centre->arrayAlbumPhoto().size(), 2u);

    server.once("POST", "/personalAlbumPhoto/delete", FixtureReply::json(accounttest::okReply({})));
    zvbus::broadcast<ZVImageDetailViewControllerDelegate>(
        [&](ZVImageDetailViewControllerDelegate& d) { d.deleteImage(model); });
    ASSERT_TRUE(waitFor([&] { return centre->arrayAlbumPhoto().size() == 1; }));
    EXPECT_EQ(centre->arrayAlbumPhoto()[0]->photoId, 1);
    const auto deletes = sent("/personalAlbumPhoto/delete");
    // Two delete requests in all means the page of user 7 sent none, and its album still holds
    // both photos.
    ASSERT_EQ(deletes.size(), 2u);
    EXPECT_EQ(deletes[1].form.at("photoId"), "2");
    EXPECT_EQ(other->arrayAlbumPhoto().size(), 2u);
    settleScreen();
    EXPECT_FALSE(overlayShown(centre->view()));
}

// The account changes while the picked photos are being reduced: they join
// neither the next account's album on the page nor its album on the server,
// and nothing of the add goes out with the next account's uid or token.
TEST_F(ZVUserHomeAlbumTest, PhotosPickedBeforeASwitchStayOutOfTheNextAlbum) {
    auto centre = openPage(Page::initForMyPersonalCenter(), 2);
    // Adds are answered, so any picked photo that leaked into the next album would appear there
    // with a resourcePath.
    server.on("POST", "/personalAlbumPhoto", FixtureReply::json(accounttest::okReply({501, 502})));
    // The next account, uid 43, is answered before the switch. Its album has one photo, id 700,
    // which marks that album as loaded.
    answerProfile(43, userJson(43, "新账号"));
    answerTags(43, json::array());
    answerAlbum(json::array(
        {{{"photoId", 700}, {"uid", 43}, {"resourceUrl", "http://image.zorvel.invalid/b.jpg"}}}));
    // Large pictures: the switch comes while they are being reduced.
    centre->didFinishPickingAsserts(pictures({{4000, 3000}, {3000, 4000}}));
    // Logout comes straight after the pick, while the large pictures are still being reduced. The
    // new user then signs in with its own token.
    AccountManager::sharedAccountManager().logout(nullptr, nullptr);
    window.runUntilIdle();
    auto next = std::make_shared<UserInfo>();
    next->uid = 43;
    next->token = "tok43";
    AccountManager::sharedAccountManager().updateCurrentUserForLogin(next);
    ASSERT_TRUE(waitFor([&] {
        const auto& list = centre->arrayAlbumPhoto();
        return std::any_of(list.begin(), list.end(),
                           [](const auto& p) { return p->photoId == 700; });
    }));
    // Draining the global queue finishes any reduction still running, so a late result would have
    // reached the page before the checks.
    foundation::DispatchQueue::global().drain();
    window.runUntilIdle();
    settleScreen();
    // Picked photos carry a local resourcePath, as the upload test shows. None may be left, and
    // every photo must belong to uid 43.
    for (const auto& photo : centre->arrayAlbumPhoto()) {
        EXPECT_FALSE(photo->resourcePath) << "a photo picked before the switch";
        EXPECT_EQ(photo->uid, 43);
    }
    // Any add that did go out must carry the former account's uid and token, never tok43.
    for (const auto& add : sent("/personalAlbumPhoto")) {
        EXPECT_EQ(add.form.at("uid"), "42");
        EXPECT_EQ(add.form.at("token"), "tok42");
    }
    EXPECT_FALSE(overlayShown(centre->view()));
    albumCell(centre);
    // Records the album row after the switch, then clears the alerts the switch raised.
    shoot("album-after-switch.png");
    ui::testing::clearShownAlerts();
}

// The next account's album fails to load: its centre shows no tile of the
// former account's, and a delete of one of those photos (a browser left open
// over the switch) sends nothing with the new token.
TEST_F(ZVUserHomeAlbumTest, AfterASwitchWithAFailingAlbumNothingOfTheFormerAlbumShowsOrGoes) {
    auto centre = openPage(Page::initForMyPersonalCenter(), 2);
    ASSERT_EQ(albumCell(centre)->tiles().size(), 3u);
    // The switch happens while the centre is hidden. Popping later makes it appear for the new
    // account.
    push(std::make_shared<zvtest::PlainScreen>());  // the centre is not shown

    manager().logout(nullptr, nullptr);
    settle();
    // The new account's album list fails, so any photo still on the page could only be the former
    // account's.
    server.on("GET", "/personalAlbumPhoto/list",
              FixtureReply::json(accounttest::errorReply(-1, "失败")));
    answerProfile(43, userJson(43, "新账号"));
    answerTags(43, json::array());
    // Requests are cleared before sign-in, so everything counted below belongs to the new session.
    server.clearRequests();
    signIn(accounttest::accountData(43, "tok43", "lc43"));
    nav->popViewController(false);
    ASSERT_TRUE(waitFor([&] {
        return !sent("/personalAlbumPhoto/list").empty() && centre->hasRows() &&
               !overlayShown(centre->view());
    }));
    window.runUntilIdle();
    EXPECT_TRUE(centre->arrayAlbumPhoto().empty());
    auto cell = albumCell(centre);
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->tiles().size(), 1u) << "the add tile only";

    auto former = std::make_shared<ZVImageModel>();
    former->setEventId(2);
    // This is a browser left over from the former album asking to delete its photoId 2.
    zvbus::broadcast<ZVImageDetailViewControllerDelegate>(
        [&](ZVImageDetailViewControllerDelegate& d) { d.deleteImage(former); });
    // A request sent after the delete would have been: the delete is in by then.
    foundation::NotificationCenter::defaultCenter().post("updateUserTagSuccess");
    // The first tags request for uid 43 is the sign-in's reload; the second answers the
    // notification.
    ASSERT_TRUE(waitFor([&] { return sent("/user/43/tags").size() == 2; }));
    settle();
    // No delete may have gone out, and each list request asked for uid 43.
    EXPECT_TRUE(sent("/personalAlbumPhoto/delete").empty());
    EXPECT_FALSE(overlayShown(centre->view()));
    for (const auto& r : sent("/personalAlbumPhoto/list")) EXPECT_EQ(r.queryItems.at("uid"), "43");
}

}  // namespace
