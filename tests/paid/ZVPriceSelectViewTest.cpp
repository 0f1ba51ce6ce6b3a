// The price picker and the set-price panel built on it, driven through taps.
#include <gtest/gtest.h>

#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "paid/ZVAddPriceView.h"
#include "paid/ZVPriceSelectView.h"
#include "paid/ZVPriceView.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/render/Screenshot.h"
#include "platform/ui/testing/TestWindow.h"
#include "tests/support/TestEnvironment.h"
#include "tests/ui/ViewsTestSupport.h"
#include "ui/UIColor+Hex.h"

namespace {

using ui::testing::TestWindow;

// Picker prices in row order. 0 shows as 免费 and only prices above 0 get the bean icon. Six entries
// make the open menu 6 × 40 points taller.
const std::vector<long long> kPhotoSetPrices{0, 100, 500, 1000, 5000, 9900};

// Records every hidden flag the picker reports, in order, so a test can compare the whole sequence
// of opens and closes.
struct HiddenRecorder : ZVPriceSelectViewDelegate {
    std::vector<bool> told;
    void onPriceSelectHidden(bool hidden) override { told.push_back(hidden); }
};

// Keeps every price the panel reports, plus the panel that sent the latest one.
struct PriceRecorder : ZVAddPriceViewDelegate {
    std::vector<long long> prices;
    const ZVAddPriceView* from = nullptr;
    void addLink(ZVAddPriceView& view, long long price) override {
        from = &view;
        prices.push_back(price);
    }
};

class PriceSelectTest : public zvtest::PlatformTest {
  protected:
    zvtest::NamedImages images;
    std::shared_ptr<zvtest::PlainScreen> screen = std::make_shared<zvtest::PlainScreen>();
    TestWindow window{screen};

    // The default frame has the x and width the panel gives its own picker; running until idle
    // lets layout finish before a test reads frames.
    std::shared_ptr<ZVPriceSelectView> addPicker(const ZVPriceStyle& style,
                                                 gfx::Rect frame = {48, 108, 279, 40}) {
        auto picker = std::make_shared<ZVPriceSelectView>(frame, kPhotoSetPrices, style);
        screen->view()->addSubview(picker);
        window.runUntilIdle();
        return picker;
    }
    // Rows are tagged with their price, so a row is found by tag; returns nullptr when no row has
    // that price.
    std::shared_ptr<ui::Control> row(const ZVPriceSelectView& picker, long long price) {
        for (const auto& r : picker.rows())
            if (r->tag() == price) return r;
        return nullptr;
    }
    // Returns the first label among the row's subviews, or an empty string when there is none.
    static std::string rowText(const ui::Control& row) {
        for (const auto& v : row.subviews())
            if (auto label = std::dynamic_pointer_cast<ui::Label>(v)) return label->text();
        return {};
    }
    static std::shared_ptr<ui::ImageView> rowIcon(const ui::Control& row) {
        for (const auto& v : row.subviews())
            if (auto icon = std::dynamic_pointer_cast<ui::ImageView>(v)) return icon;
        return nullptr;
    }
    // Writes the shot under home/shots; on failure the message names the path.
    void shoot(const std::string& name) {
        window.runUntilIdle();
        const auto path = zvtest::screenshotPath(home.path() / "shots", name);
        ASSERT_TRUE(ui::testing::screenshot(window.window(), path.string())) << path;
    }
};

TEST_F(PriceSelectTest, BarAndRowsShowTheIconOnlyBesideAPositivePrice) {
    auto picker = addPicker(ZVPriceSelectView::blackConfig());
    EXPECT_EQ(picker->price(), 0);
    EXPECT_EQ(picker->labelCount()->text(), "免费");
    EXPECT_TRUE(picker->imageViewBean()->isHidden());

    struct Case {
        long long price;
        std::string text;
        bool icon;
    };
    // A price of -1 is accepted and shows 取消解锁设定 with no icon, like 0 shows 免费 with none.
    for (const Case& c : {Case{-1, "取消解锁设定", false}, Case{9900, "9900", true},
                          Case{100, "100", true}, Case{0, "免费", false}}) {
        picker->setPrice(c.price);
        EXPECT_EQ(picker->price(), c.price);
        EXPECT_EQ(picker->labelCount()->text(), c.text);
        EXPECT_EQ(picker->imageViewBean()->isHidden(), !c.icon) << c.price;
    }

    // Rows in list order; the icon stands in line with the bar's, beside numbers only.
    ASSERT_EQ(picker->rows().size(), kPhotoSetPrices.size());
    const gfx::Rect barIcon = picker->imageViewBean()->frame();
    for (std::size_t i = 0; i < kPhotoSetPrices.size(); ++i) {
        const auto& r = *picker->rows()[i];
        EXPECT_EQ(r.tag(), kPhotoSetPrices[i]);
        EXPECT_EQ(rowText(r), ZVPriceSelectView::getPriceText(kPhotoSetPrices[i]));
        auto icon = rowIcon(r);
        ASSERT_TRUE(icon);
        // Hidden for prices below 1, which in this list is only the 0 row.
        EXPECT_EQ(icon->isHidden(), kPhotoSetPrices[i] < 1);
        // Each row icon shares the bar icon's x, so all icons line up in one column.
        EXPECT_DOUBLE_EQ(icon->frame().x(), barIcon.x());
    }
}

TEST_F(PriceSelectTest, BarTogglesTheMenuAndRowsChooseWithoutTellingTheDelegate) {
    auto picker = addPicker(ZVPriceSelectView::blackConfig());
    auto delegate = std::make_shared<HiddenRecorder>();
    picker->setDelegate(delegate);
    const gfx::Rect closed{48, 108, 279, 40};

    ASSERT_TRUE(window.tap(picker->labelCount()));
    // Opening tells the delegate hidden false once.
    EXPECT_EQ(delegate->told, std::vector<bool>{false});
    // The frame grows by one 40-point row per price: 40 + 6 × 40 = 280.
    EXPECT_EQ(picker->frame(), (gfx::Rect{48, 108, 279, 40 + 6 * 40}));
    // The arrow is turned by pi while the menu is open and is back at identity once it closes.
    EXPECT_EQ(picker->imageViewPopupIcon()->transform(),
              gfx::AffineTransform::makeRotation(std::numbers::pi));
    window.advance(0.2);
    EXPECT_TRUE(ui::testing::isVisible(*picker->viewCountMenu()));
    shoot("price-picker-dark-open.png");

    // Choosing a row closes the menu and shrinks the frame at once; the menu view itself is hidden
    // only after the 0.2 s that follows.
    ASSERT_TRUE(window.tap(row(*picker, 9900)));
    EXPECT_EQ(picker->price(), 9900);
    EXPECT_EQ(picker->labelCount()->text(), "9900");
    EXPECT_EQ(picker->frame(), closed);
    EXPECT_EQ(picker->imageViewPopupIcon()->transform(), gfx::AffineTransform::identity());
    window.advance(0.2);
    EXPECT_TRUE(picker->viewCountMenu()->isHidden());
    EXPECT_EQ(delegate->told, std::vector<bool>{false});  // choosing tells nothing

    // Closing and reopening within the animation leaves the menu open.
    ASSERT_TRUE(window.tap(picker->labelCount()));
    window.advance(0.2);
    picker->clickLabelCount();
    picker->clickLabelCount();
    window.advance(0.2);
    EXPECT_FALSE(picker->isCountMenuHidden());
    EXPECT_FALSE(picker->viewCountMenu()->isHidden());
    // The sequence is the first open (false), then the tap reopening (false), the first click
    // closing (true) and the second reopening (false); closing by choosing a row added nothing.
    EXPECT_EQ(delegate->told, (std::vector<bool>{false, false, true, false}));

    // With false as the second argument the menu hides at once, as the immediate isHidden check
    // shows, without sending anything to the delegate.
    picker->setCountMenuHidden(true, false);
    EXPECT_TRUE(picker->viewCountMenu()->isHidden());
    EXPECT_EQ(picker->frame(), closed);
}

TEST_F(PriceSelectTest, StylesMergeOverTheDefaults) {
    auto dark = addPicker(ZVPriceSelectView::blackConfig());
    EXPECT_EQ(dark->backgroundColor(), colorWithHexColorString("000000", 0.5F));
    EXPECT_DOUBLE_EQ(dark->layer()->borderWidth(), 0);
    EXPECT_EQ(dark->labelCount()->textColor(), gfx::Color::whiteColor());

    // Only the price colour given: everything else is the default style.
    auto red = std::make_shared<ZVPriceSelectView>(gfx::Rect{20, 300, 335, 40}, kPhotoSetPrices,
                                                   ZVPriceStyle{{2, "ff0000"}});
    EXPECT_EQ(red->labelCount()->textColor(), colorWithHexColorString("ff0000", 1));
    EXPECT_EQ(red->backgroundColor(), gfx::Color::whiteColor());
    EXPECT_DOUBLE_EQ(red->layer()->borderWidth(), 0.5);
    EXPECT_EQ(red->layer()->borderColor(), colorWithHexColorString("f2f2f2", 1));
    EXPECT_EQ(red->rows()[1]->frame().height(), 40);
    red->setCountMenuHidden(false, false);
    // Opening adds the same six 40-point rows: 40 + 240 = 280.
    EXPECT_DOUBLE_EQ(red->frame().height(), 40 + 6 * 40);
}

class AddPriceTest : public PriceSelectTest {
  protected:
    std::shared_ptr<PriceRecorder> delegate = std::make_shared<PriceRecorder>();
    std::shared_ptr<ZVAddPriceView> panel = std::make_shared<ZVAddPriceView>();
    // Each test starts with a hidden panel whose delegate is already the recorder.
    AddPriceTest() { panel->setDelegate(delegate); }
};

TEST_F(AddPriceTest, ANewPanelConfirmsFreeAndTheOverlayLeavesSilently) {
    EXPECT_TRUE(panel->isHidden());
    // show attaches the panel straight to the window, not to the screen's view.
    panel->show();
    ASSERT_EQ(panel->superview(), window.window());
    EXPECT_TRUE(ui::testing::isVisible(*panel->finishButton()));
    // The card is centred in the 667-point-tall window: (667 − 230) / 2 = 218.5, and the picker
    // sits 30 below its top at 248.5.
    EXPECT_EQ(panel->cardView()->frame(), (gfx::Rect{22, (667 - 230) / 2.0, 331, 230}));
    EXPECT_EQ(panel->priceSelectView()->frame(), (gfx::Rect{48, 218.5 + 30, 279, 40}));
    EXPECT_EQ(panel->priceSelectView()->labelCount()->text(), "免费");
    shoot("price-panel.png");

    // 确定 reports the current price, 0 for a new panel, and removes the panel from the window.
    ASSERT_TRUE(window.tapText("确定"));
    EXPECT_EQ(delegate->prices, std::vector<long long>{0});
    EXPECT_EQ(delegate->from, panel.get());
    EXPECT_EQ(panel->superview(), nullptr);

    panel->show();
    // A tap on the overlay outside the card removes the panel without reporting a price, so prices
    // keeps only the earlier 0.
    ASSERT_TRUE(window.tapAt({187, 30}));  // the dimmed overlay above the card
    EXPECT_EQ(panel->superview(), nullptr);
    EXPECT_EQ(delegate->prices.size(), 1u);
}

TEST_F(AddPriceTest, RowsBelowTheCardChooseAndTheNextShowKeepsTheChoice) {
    panel->show();
    auto picker = panel->priceSelectView();
    ASSERT_TRUE(window.tap(picker->labelCount()));
    EXPECT_DOUBLE_EQ(picker->frame().height(), 40 + 6 * 40);
    window.advance(0.2);
    shoot("price-panel-open.png");

    // The last row ("no price") lies below the card's bottom edge.
    auto last = picker->rows().back();
    // The row's top in window coordinates lies below the card's bottom, yet the tap still reaches
    // it.
    EXPECT_GT(last->convertRectToView(last->bounds(), nullptr).minY(),
              panel->cardView()->frame().maxY());
    ASSERT_TRUE(window.tap(last));
    EXPECT_EQ(picker->labelCount()->text(), "取消解锁设定");
    ASSERT_TRUE(window.tap(panel->finishButton()));
    EXPECT_EQ(delegate->prices, std::vector<long long>{-1});

    // A second show keeps the last choice, and the picker taken before it is still the panel's
    // picker, so the panel reuses its views across shows.
    panel->show();
    EXPECT_EQ(panel->priceSelectView()->labelCount()->text(), "取消解锁设定");
    ASSERT_TRUE(window.tap(picker->labelCount()));
    ASSERT_TRUE(window.tap(row(*picker, 5000)));
    ASSERT_TRUE(window.tap(panel->finishButton()));
    EXPECT_EQ(delegate->prices, (std::vector<long long>{-1, 5000}));
}

TEST_F(PriceSelectTest, TagsOnAPhotoLikeBackgroundForTheEye) {
    screen->view()->setBackgroundColor(colorWithHexColorString("3a4a5a", 1));
    struct Shown {
        ZVPriceStyle style;
        long long price;
        bool unlocked, isSelf;
    };
    // The post-cell style: height 25 under key 2, border colour under key 0 and text colour under
    // key 1.
    const ZVPriceStyle cells{{2, 25LL}, {0, "dcdcdc"}, {1, "707070"}};
    double y = 60;
    for (const Shown& s : {Shown{cells, 500, false, false}, Shown{cells, 500, false, true},
                           Shown{cells, 0, false, false}, Shown{cells, 500, true, false},
                           Shown{{{2, 19LL}}, 9900, false, false}, Shown{{}, 100, false, false}}) {
        auto tag = std::make_shared<ZVPriceView>(s.style);
        // Width and height start at 0; updateViewWithPrice sizes the tag and keeps this origin.
        tag->setFrame({40, y, 0, 0});
        tag->updateViewWithPrice(s.price, s.unlocked, s.isSelf);
        screen->view()->addSubview(tag);
        y += 40;
    }
    auto light = addPicker({}, {20, 320, 335, 40});
    light->setPrice(1000);
    shoot("price-tags.png");
}

}  // namespace
