// The photo-set detail driven through the window against the fixture server:
// the grid from the detail reply, the price-and-lock states, the unlock
// dialog under the member-free rule, photo taps, the unlock with its
// recharge and membership offers, and the author's featured mark.
#include "paid/ZVAlbumPhotoDetailViewController.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "app/ZVBaseNavigationController.h"
#include "feed/ZVPostModel.h"
#include "paid/ZVBuyMembershipViewController.h"
#include "platform/foundation/Text.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "tests/paid/PaidScreenTest.h"
#include "ui/UIColor+Hex.h"
#include "ui/ZVImageDetailViewController.h"
#include "ui/ZVImageModel.h"
#include "wallet/ZVPurchaseViewController.h"

namespace {

using namespace paidtest;
using zvtest::FixtureReply;

constexpr long long kPostId = 9;
constexpr long long kAuthor = 42;
// All three paths embed kPostId 9.
const std::string kDetailPath = "/post/9/v2";
const std::string kUnlockPath = "/post/9/_unlock";
const std::string kChoicePath = "/post/9/_setChoice";

// The defaults describe a locked, 500-priced, six-photo set by another author. Brace initialisers
// follow field order, so `Set{kMyUid, 100}` means author and price.
struct Set {
    long long author = kAuthor;
    long long price = 500;
    bool unlocked = false;
    int photos = 6;
    bool choice = false;
};

// The photos are "<base>/p<index>.jpg".
json postJson(const Set& s, const std::string& base) {
    // Type 6 marks the post as a photo set. Flags go out as 0/1 integers, and photo URLs sit under
    // the given base so they hit the routes served below.
    json photos = json::array();
    for (int i = 0; i < s.photos; ++i)
        photos.push_back({{"resourceUrl", base + "/p" + std::to_string(i) + ".jpg"}});
    return {{"postId", kPostId},
            {"type", 6},
            {"uid", s.author},
            {"nickName", "阿飞"},
            {"content", "海边的周末"},
            {"price", s.price},
            {"unlocked", s.unlocked ? 1 : 0},
            {"choice", s.choice ? 1 : 0},
            {"photos", photos}};
}

class AlbumDetailTest : public PaidScreenTest {
  protected:
    std::shared_ptr<ZVBaseNavigationController> nav;
    std::shared_ptr<ZVAlbumPhotoDetailViewController> detail;

    std::string coverUrl;

    AlbumDetailTest() {
        // The 120×80 cover has a size no photo has, so the cover check can tell them apart.
        const auto png =
            *gfx::Image::withColor(gfx::Color::fromRGB(0x3f7fbf), {120, 80}, 1)->pngData();
        server.on("GET", "/cover.png",
                  FixtureReply::text(std::string(png.begin(), png.end()), "image/png"));
        coverUrl = server.url("/cover.png");
        // The set's photos, each its own colour.
        const unsigned colours[] = {0xd9822b, 0x4fa36b, 0x7d5ba6, 0xc94c4c, 0x3a9ec2, 0xe0b33a};
        // All six photos are served as 60×60 pictures. Sets with fewer photos just leave the extra
        // routes unused.
        for (unsigned i = 0; i < 6; ++i) {
            const auto photo =
                *gfx::Image::withColor(gfx::Color::fromRGB(colours[i]), {60, 60}, 1)->pngData();
            server.on("GET", "/p" + std::to_string(i) + ".jpg",
                      FixtureReply::text(std::string(photo.begin(), photo.end()), "image/png"));
        }
        // What the recharge and membership screens read when they open.
        server.on("POST", "/wealth/detail", FixtureReply::json(okReply({{"mq", 80}})));
        server.on("POST", "/user/" + std::to_string(kMyUid) + "/followStatus",
                  FixtureReply::json(okReply(json::array({true}))));
    }

    // Using the server URL as base makes every photo URL resolve to a fixture route.
    json post(const Set& s) const { return postJson(s, server.url()); }
    void serveDetail(const Set& s, std::optional<long long> mStatus) {
        json data = {{"post", post(s)}};
        // With `std::nullopt` the mStatus key is left out of the reply entirely.
        if (mStatus) data["mStatus"] = *mStatus;
        server.on("GET", kDetailPath, FixtureReply::json(okReply(data)));
    }
    // Pushed as the channel page does; settled once the detail is applied.
    void open(const Set& s, std::optional<long long> mStatus = 0) {
        serveDetail(s, mStatus);
        push(s);
        ASSERT_TRUE(settle([&] { return !detail->photoList().empty(); }));
        ASSERT_TRUE(settle([&] { return !detail->topImageBackground()->isHidden(); }));
        ASSERT_TRUE(settle([&] { return photosShown(); }));
        window.advance(1);
    }
    // Every photo of the grid shows its served picture, not the placeholder.
    bool photosShown() const {
        // A grid photo counts as shown only at the served 60×60 size, which rules out
        // placeholders.
        auto served = [](const ui::ImageView& v) {
            return v.image() && v.image()->size() == gfx::Size{60, 60};
        };
        const long items = detail->collectionViewPhotos()->numberOfItemsInSection(0);
        for (long i = 0; i < items; ++i) {
            auto cell = item(i);
            if (auto one = std::dynamic_pointer_cast<ZVAlbumPhotoCollectionViewCell>(cell)) {
                if (!served(*one->imagePhoto())) return false;
            } else if (auto two =
                           std::dynamic_pointer_cast<ZVAlbumDoublePhotoCollectionViewCell>(cell)) {
                if (!served(*two->imageFirstPhoto()) || !served(*two->imageSecondPhoto()))
                    return false;
            } else {
                // A cell of any other type, or one not yet built, counts as not shown.
                return false;
            }
        }
        // An empty grid is never "shown", so `open` cannot settle before the reply is applied.
        return items > 0;
    }
    void push(const Set& s) {
        // The detail is pushed over a plain root, so Back has something to pop to.
        auto root = std::make_shared<zvtest::PlainScreen>();
        nav = std::make_shared<ZVBaseNavigationController>(root);
        host->presentViewController(nav, false);
        json given = post(s);
        // The screen starts from this post plus the cover URL. The server's detail reply is
        // fetched by the screen afterwards.
        given["coverUrl"] = coverUrl;
        detail = std::make_shared<ZVAlbumPhotoDetailViewController>(
            ZVPostModel::initWithDictionary(given));
        nav->pushViewController(detail, false);
        window.runUntilIdle();
    }
    void close() {
        // Dismissing, dropping both references and clearing alerts lets the next loop case start
        // from a fresh screen.
        host->dismissViewController(false);
        window.runUntilIdle();
        detail.reset();
        nav.reset();
        ui::testing::clearShownAlerts();
    }
    std::shared_ptr<ui::AlertController> dialog() const {
        // Yields null when nothing is presented or the presented screen is not an alert.
        return std::dynamic_pointer_cast<ui::AlertController>(detail->presentedViewController());
    }
    std::vector<std::string> actionTitles() const {
        std::vector<std::string> out;
        for (const auto& a : dialog()->actions()) out.push_back(a->title());
        return out;
    }
    // The root of a navigation controller presented over the detail.
    template <class Screen>
    std::shared_ptr<Screen> presentedRoot() const {
        auto presented = std::dynamic_pointer_cast<ZVBaseNavigationController>(
            detail->presentedViewController());
        // Yields null when nothing or a bare screen is presented, or the navigation stack is
        // empty.
        if (!presented || presented->viewControllers().empty()) return nullptr;
        return std::dynamic_pointer_cast<Screen>(presented->viewControllers().front());
    }
    std::shared_ptr<ui::CollectionViewCell> item(long index) const {
        return detail->collectionViewPhotos()->cellForItemAtIndexPath(
            ui::IndexPath::forItem(index, 0));
    }
    std::shared_ptr<ui::testing::ShownAlert> waitForAlert() {
        std::shared_ptr<ui::testing::ShownAlert> shown;
        // The settle result is ignored, so a timeout returns null. Callers assert on it.
        settle([&] { return (shown = window.visibleAlert()) != nullptr; });
        return shown;
    }
    void tapPhoto(long index) {
        // Photo 0 is item 0. Photo 2 is the second image of the item 1 column. Photos from 3 on
        // sit one item earlier, e.g. photo 4 in item 3.
        auto cell = item(index == 2 ? 1 : index == 0 ? 0 : index - 1);
        if (auto single = std::dynamic_pointer_cast<ZVAlbumPhotoCollectionViewCell>(cell)) {
            ASSERT_TRUE(window.tap(single->imagePhoto()));
        } else {
            auto column = std::dynamic_pointer_cast<ZVAlbumDoublePhotoCollectionViewCell>(cell);
            ASSERT_TRUE(column);
            ASSERT_TRUE(
                window.tap(index == 1 ? column->imageFirstPhoto() : column->imageSecondPhoto()));
        }
        window.advance(1);
    }
};

TEST_F(AlbumDetailTest, GridIsEmptyUntilTheReplyThenLaysOutTheSet) {
    struct Case {
        int photos;
        std::vector<gfx::Size> sizes;
    };
    // Three photos give a 248×249 single and a 124×249 column. Six add three 92×92 singles.
    for (const Case& c : {Case{3, {{248, 249}, {124, 249}}},
                          Case{6, {{248, 249}, {124, 249}, {92, 92}, {92, 92}, {92, 92}}}}) {
        SCOPED_TRACE(c.photos);
        Set s;
        s.photos = c.photos;
        json data = {{"post", post(s)}, {"mStatus", 0}};
        // The server's title and count differ from the pushed post. The checks at the end show the
        // screen keeps the pushed title and counts "P" from the photos it has.
        data["post"]["content"] = "服务器的标题";
        data["post"]["albumPhotosCount"] = 40;
        FixtureReply late = FixtureReply::json(okReply(data));
        // The stalled reply holds the screen in its loading state until `releaseStalled`.
        late.stall = true;
        server.on("GET", kDetailPath, late);
        // Clears requests so the wait below only sees this iteration's detail request.
        server.clearRequests();
        push(s);
        ASSERT_TRUE(waitFor([&] { return !server.requests(kDetailPath).empty(); }));
        window.runUntilIdle();
        EXPECT_EQ(detail->collectionViewPhotos()->numberOfItemsInSection(0), 0);
        EXPECT_TRUE(ui::ProgressHUD::HUDForView(detail->view()));
        EXPECT_TRUE(nav->isNavigationBarHidden());

        server.releaseStalled();
        ASSERT_TRUE(settle([&] { return !detail->photoList().empty(); }));
        auto& grid = *detail->collectionViewPhotos();
        // The grid starts at y 192 and fills the rest of the 667-high window.
        EXPECT_EQ(grid.frame(), (gfx::Rect{0, 192, 375, 667 - 192}));
        ASSERT_EQ(grid.numberOfItemsInSection(0), static_cast<long>(c.sizes.size()));
        for (std::size_t i = 0; i < c.sizes.size(); ++i) {
            const long index = static_cast<long>(i);
            auto cell = item(index);
            ASSERT_TRUE(cell) << i;
            EXPECT_EQ(cell->frame().size, c.sizes[i]) << i;
            // Items after the column skip a tag because it holds two photos: item 2 is tagged 3
            // and item 4 is tagged 5.
            EXPECT_EQ(cell->tag(), index < 2 ? index : index + 1) << i;
            if (index == 1) {
                EXPECT_EQ(cell->reuseIdentifier(), "AlbumDoublePhotoCell");
                EXPECT_TRUE(std::dynamic_pointer_cast<ZVAlbumDoublePhotoCollectionViewCell>(cell));
                continue;
            }
            auto single = std::dynamic_pointer_cast<ZVAlbumPhotoCollectionViewCell>(cell);
            ASSERT_TRUE(single) << i;
            EXPECT_EQ(cell->reuseIdentifier(),
                      index == 0 ? "FirstAlbumPhotoCell" : "AlbumPhotoCell");
            // With mStatus 0 only the first cell carries the member-free mark.
            EXPECT_EQ(single->showMembershipFree(), index == 0);
        }
        // Title and count stay those of the post the screen was given.
        EXPECT_EQ(detail->labelTitle()->text(), "海边的周末");
        EXPECT_EQ(detail->labelCount()->text(), std::to_string(c.photos) + "P");
        // The cover arrives blurred and darkened.
        ASSERT_TRUE(settle([&] { return !detail->topImageBackground()->isHidden(); }));
        const auto cover = detail->topImageBackground()->image();
        ASSERT_TRUE(cover);
        EXPECT_EQ(cover->size(), (gfx::Size{120, 80}));
        // The cover's blue channel 0xbf is about 0.75. Staying under 0.6 shows the dark tint was
        // applied.
        EXPECT_LT(cover->colorAt(60, 40).b, 0.6);  // 0.75 before the black tint
        ASSERT_TRUE(settle([&] { return photosShown(); }));
        window.advance(1);
        if (c.photos == 6) shoot("album-detail-locked.png");
        // Back pops the screen and gives the bar back.
        ASSERT_TRUE(window.tap(detail->btnBack()));
        window.advance(1);
        EXPECT_EQ(nav->viewControllers().size(), 1u);
        EXPECT_FALSE(nav->isNavigationBarHidden());
        close();
    }

    // A failed detail says so and leaves the grid empty.
    server.on("GET", kDetailPath, FixtureReply::json(errorReply(3, "帖子不存在")));
    push(Set{});
    auto alert = waitForAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title, "错误提示");
    EXPECT_EQ(alert->message, "帖子不存在");
    EXPECT_EQ(alert->buttonTitles, std::vector<std::string>{"知道了"});
    EXPECT_EQ(detail->collectionViewPhotos()->numberOfItemsInSection(0), 0);
    window.advance(1);
    // The loading overlay is gone after the failure.
    EXPECT_FALSE(ui::ProgressHUD::HUDForView(detail->view()));
}

TEST_F(AlbumDetailTest, PriceAndLockButtonShowsLockedUnlockedAndOwnStates) {
    const auto orange = colorWithHexColorString("ff6c00", 1);
    const auto dim = colorWithHexColorString("000000", 0.45F);
    struct Case {
        bool author, unlocked;
        long long price;
        gfx::Color background;
        std::string lock;
        std::optional<std::string> priceText;  // none: price, icon and separator hidden
        bool icon;
        const char* shot;
    };
    // Non-authors of locked sets see a price, "免费" at price 0, and the bean icon only with a
    // price. Unlocked sets and the author's own sets hide the price, icon and separator and dim
    // the button.
    const Case cases[] = {
        {false, false, 0, orange, "解锁套图", "免费", false, nullptr},
        {false, false, 500, orange, "解锁套图", "500", true, nullptr},
        {false, true, 500, dim, "已解锁套图", std::nullopt, false, "album-detail-unlocked.png"},
        {true, false, 0, dim, "免费", std::nullopt, false, nullptr},
        {true, false, 500, dim, "价格：500Mibble", std::nullopt, false, "album-detail-author.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lock + " " + std::to_string(c.price));
        open({c.author ? kMyUid : kAuthor, c.price, c.unlocked});
        const auto& button = *detail->btnPriceLock();
        // The 140×32 button sits 9 pt from the right edge and 10 pt above the grid's top: x 226, y
        // 150.
        EXPECT_EQ(button.frame(), (gfx::Rect{375 - 9 - 140, 192 - 10 - 32, 140, 32}));
        EXPECT_EQ(button.backgroundColor(), c.background);
        EXPECT_EQ(detail->labelLock()->text(), c.lock);
        EXPECT_TRUE(ui::testing::isVisible(*detail->labelLock()));
        EXPECT_EQ(ui::testing::isVisible(*detail->labelPrice()), c.priceText.has_value());
        EXPECT_EQ(ui::testing::isVisible(*detail->viewSepLine()), c.priceText.has_value());
        EXPECT_EQ(ui::testing::isVisible(*detail->beanIcon()), c.icon);
        EXPECT_EQ(ui::testing::isVisible(*detail->btnMore()), c.author);
        if (c.priceText) {
            EXPECT_EQ(detail->labelPrice()->text(), *c.priceText);
            EXPECT_EQ(detail->labelLock()->textColor(), gfx::Color::whiteColor());
            // 70 is half the button's 140 width.
            EXPECT_DOUBLE_EQ(detail->viewSepLine()->frame().center().x, 70);
        } else {
            EXPECT_EQ(detail->labelLock()->textColor(), colorWithHexColorString("747474", 1));
            EXPECT_DOUBLE_EQ(detail->labelLock()->frame().center().x, 70);
        }
        if (c.icon) {  // the price, then the icon, then the separator, 5 pt apart
            EXPECT_DOUBLE_EQ(detail->labelPrice()->frame().maxX() + 5,
                             detail->beanIcon()->frame().minX());
        }
        if (c.shot) shoot(c.shot);
        close();
    }
}

TEST_F(AlbumDetailTest, UnlockDialogWordsTheMemberFreeRule) {
    struct Case {
        long long mStatus;
        long long price;
        bool struck;
        std::vector<std::string> buttons;
        const char* shot;
    };
    // With mStatus 1, price 0 and 100 get "免费解锁" but 500 gets plain "解锁". mStatus 2 at price 100
    // adds the join offer.
    const Case cases[] = {
        {1, 0, false, {"取消", "免费解锁"}, nullptr},
        {1, 100, true, {"取消", "免费解锁"}, "album-dialog-member-100.png"},
        {1, 500, false, {"取消", "解锁"}, nullptr},
        {0, 0, false, {"取消", "解锁"}, nullptr},
        {2, 100, false, {"取消", "解锁", "加入会员，免费解锁"}, "album-dialog-join.png"},
        {0, 500, false, {"取消", "解锁"}, "album-dialog-500.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.mStatus) + " " + std::to_string(c.price));
        Set s;
        s.price = c.price;
        open(s, c.mStatus);
        ASSERT_TRUE(window.tap(detail->btnPriceLock()));
        window.advance(1);
        ASSERT_TRUE(dialog());
        EXPECT_EQ(dialog()->title(), "要解锁这套图吗？");
        const std::string line = "解锁价格: " + std::to_string(c.price) + "Mibble";
        EXPECT_EQ(dialog()->attributedMessage().string(), line);
        // "解锁价格: " is 6 UTF-16 units, so the member-100 case strikes the price and unit. A start
        // equal to the full length means nothing is struck.
        EXPECT_TRUE(zvtest::struckFrom(dialog()->attributedMessage(),
                                       c.struck ? 6 : foundation::utf16Length(line)));
        EXPECT_EQ(actionTitles(), c.buttons);
        if (c.shot) shoot(c.shot);
        // Action 0 is cancel. It closes the dialog without sending an unlock.
        dialog()->pressActionAtIndex(0);
        window.advance(1);
        EXPECT_FALSE(dialog());
        EXPECT_TRUE(server.requests(kUnlockPath).empty());
        close();
    }

    // Nothing to unlock for the author or on an unlocked set.
    for (const Set& s : {Set{kMyUid, 100}, Set{kAuthor, 100, true}}) {
        open(s, 1);
        ASSERT_TRUE(window.tap(detail->btnPriceLock()));
        window.advance(1);
        EXPECT_FALSE(detail->presentedViewController());
        close();
    }
}

TEST_F(AlbumDetailTest, PhotoTapsOpenTheViewerTheMemberPreviewOrTheDialog) {
    const auto dir = home.path() / "Documents";
    std::filesystem::create_directories(dir);
    // Photo 0 gets a local file through resourcePath. The viewer must then use that path instead
    // of its URL.
    const auto local = (dir / "p0.png").string();
    gfx::Image::withColor(gfx::Color::fromRGB(0x22aa66), {20, 20}, 1)->writePng(local);

    struct Case {
        long long author;
        bool unlocked;
        long long mStatus;
        long index;
        std::size_t shown;  // 0: the unlock dialog
    };
    // The author and an unlocked set see all six photos. A member tapping photo 2 of a locked set
    // gets a three-photo preview. Photo 3 for that member, and photo 0 for a non-member, bring up
    // the unlock dialog.
    const Case cases[] = {
        {kMyUid, false, 0, 4, 6},  {kAuthor, true, 0, 5, 6},  {kAuthor, false, 1, 2, 3},
        {kAuthor, false, 1, 3, 0}, {kAuthor, false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.author) + " tapped " + std::to_string(c.index));
        Set s{c.author, 500, c.unlocked};
        json data = {{"post", post(s)}, {"mStatus", c.mStatus}};
        data["post"]["photos"][0]["resourcePath"] = local;
        server.on("GET", kDetailPath, FixtureReply::json(okReply(data)));
        push(s);
        ASSERT_TRUE(settle([&] { return !detail->photoList().empty(); }));
        window.advance(1);
        tapPhoto(c.index);
        if (c.shown == 0) {
            ASSERT_TRUE(dialog());
            EXPECT_EQ(dialog()->title(), "要解锁这套图吗？");
            close();
            continue;
        }
        auto viewer = std::dynamic_pointer_cast<ZVImageDetailViewController>(
            detail->presentedViewController());
        ASSERT_TRUE(viewer);
        EXPECT_EQ(viewer->imageDetailType(), 1);
        EXPECT_FALSE(viewer->delegate());
        ASSERT_EQ(viewer->datas().size(), c.shown);
        // The viewer opens at the tapped photo, and only that photo carries a thumbnail.
        EXPECT_EQ(viewer->currentIndexPath().item(), c.index);
        EXPECT_EQ(viewer->datas()[0]->imageUrl(), local);
        EXPECT_EQ(viewer->datas()[1]->imageUrl(), server.url("/p1.jpg"));
        for (std::size_t i = 0; i < c.shown; ++i)
            EXPECT_EQ(viewer->datas()[i]->imageThumb() != nullptr, static_cast<long>(i) == c.index)
                << i;
        close();
    }
}

TEST_F(AlbumDetailTest, UnlockRefillsTheGridOrOffersRechargeOrShowsTheError) {
    open(Set{kAuthor, 500, false, 3});
    // Presses action 1, the plain unlock, after opening the dialog.
    auto unlock = [&] {
        ASSERT_TRUE(window.tap(detail->btnPriceLock()));
        window.advance(1);
        ASSERT_TRUE(dialog());
        dialog()->pressActionAtIndex(1);
        window.advance(1);
    };

    // Too little Mibble: the recharge offer, whose "充值" opens the recharge screen.
    server.once("POST", kUnlockPath, FixtureReply::json(errorReply(-5000, "余额不足")));
    unlock();
    auto alert = waitForAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->message, "你的余额不足，请充值");
    EXPECT_EQ(alert->buttonTitles, (std::vector<std::string>{"取消", "充值"}));
    ASSERT_TRUE(window.pressAlertButton(1));
    window.advance(1);
    EXPECT_TRUE(presentedRoot<ZVPurchaseViewController>());
    // Closes the recharge screen so the next unlock presents over the detail again.
    detail->dismissViewController(false);
    window.runUntilIdle();

    // Another failure: its text, and nothing changes.
    ui::testing::clearShownAlerts();
    server.once("POST", kUnlockPath, FixtureReply::json(errorReply(17, "稍后再试")));
    unlock();
    alert = waitForAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title, "出错提示");
    EXPECT_EQ(alert->message, "稍后再试");
    EXPECT_EQ(alert->buttonTitles, std::vector<std::string>{"好的"});
    window.pressAlertButton(0);
    EXPECT_EQ(detail->labelLock()->text(), "解锁套图");
    // A failed unlock leaves the lock text and the analytics count unchanged.
    EXPECT_EQ(kits::Analytics::shared().count("unlock_album"), 0u);

    // Success: the unlocked post's photos fill the grid.
    Set unlocked{kAuthor, 500, true, 6};
    // The success reply carries six photos although the screen opened with three. Six photos lay
    // out as five items: single, column, three singles.
    server.once("POST", kUnlockPath, FixtureReply::json(okReply(post(unlocked))));
    unlock();
    ASSERT_TRUE(settle([&] { return detail->photoList().size() == 6; }));
    const auto sent = server.requests(kUnlockPath);
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent.back().form.at("postId"), "9");
    EXPECT_EQ(detail->collectionViewPhotos()->numberOfItemsInSection(0), 5);
    EXPECT_EQ(detail->labelLock()->text(), "已解锁套图");
    EXPECT_EQ(kits::Analytics::shared().count("unlock_album"), 1u);
    EXPECT_EQ(kits::Analytics::shared().count("unlock_video"), 0u);
    window.advance(1);
    EXPECT_FALSE(ui::ProgressHUD::HUDForView(detail->view()));
}

TEST_F(AlbumDetailTest, JoinMembershipOpensTheBuyScreenForTheAuthor) {
    Set s;
    s.price = 100;
    open(s, 2);
    ASSERT_TRUE(window.tap(detail->btnPriceLock()));
    window.advance(1);
    // Only the mStatus 2, price 100 case offers the third action, joining membership.
    ASSERT_EQ(actionTitles().size(), 3u);
    dialog()->pressActionAtIndex(2);
    window.advance(1);
    auto buy = presentedRoot<ZVBuyMembershipViewController>();
    ASSERT_TRUE(buy);
    // The buy screen receives the set's author, their nickname and the mStatus from the detail
    // reply.
    EXPECT_EQ(buy->uid(), kAuthor);
    EXPECT_EQ(buy->nickName(), "阿飞");
    EXPECT_EQ(buy->membershipStatus(), 2);
    EXPECT_TRUE(server.requests(kUnlockPath).empty());
}

TEST_F(AlbumDetailTest, AuthorsMoreMenuTogglesTheFeaturedMark) {
    server.on("POST", kChoicePath, FixtureReply::json(okReply(json::object())));
    struct Case {
        bool choice;
        std::string title, type;
    };
    // Adding sends type "1" and removing sends type "2". The post's choice flag then flips.
    for (const Case& c : {Case{false, "添加到精选", "1"}, Case{true, "从精选删除", "2"}}) {
        SCOPED_TRACE(c.title);
        // `formOf` fails unless exactly one request hit the path, so each case starts with none
        // recorded.
        server.clearRequests();
        Set s{kMyUid};
        s.choice = c.choice;
        open(s);
        ASSERT_TRUE(window.tap(detail->btnMore()));
        window.advance(1);
        auto sheet = window.findView<ui::ActionSheet>();
        ASSERT_TRUE(sheet);
        EXPECT_EQ(sheet->buttonTitleAtIndex(0), c.title);
        EXPECT_EQ(sheet->buttonTitleAtIndex(sheet->cancelButtonIndex()), "取消");
        // The sheet holds only the toggle and cancel.
        EXPECT_EQ(sheet->numberOfButtons(), 2);
        sheet->pressButtonAtIndex(0);
        ASSERT_TRUE(settle([&] { return !server.requests(kChoicePath).empty(); }));
        EXPECT_EQ(formOf(kChoicePath).at("type"), c.type);
        ASSERT_TRUE(settle([&] { return detail->postModel()->choice == (c.choice ? 0 : 1); }));
        window.advance(1);
        close();
    }
}

}  // namespace
