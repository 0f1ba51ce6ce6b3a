/*
 * Builds the on-screen overlays for stickers, sound effects and subtitles, and checks their timing
 * animations, their place on a 480-unit canvas, their text styling and their rendering. The
 * fixture sets the main screen to 375 × 667 before and after each case, because subtitle measuring
 * depends on the screen size. It also writes sticker sheets and subtitle styles into a fresh
 * bundle. Each buildViewWithRate call makes a view that the item keeps, and its opacity and
 * contents animations are read back through the layer's presentation values at chosen times.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "camera/ZVImageItem.h"
#include "camera/ZVRemixItemView.h"
#include "camera/ZVSoundItem.h"
#include "camera/ZVSoundItemView.h"
#include "camera/ZVTitleConfigItem.h"
#include "camera/ZVTitleItem.h"
#include "camera/ZVTitleItemView.h"
#include "platform/graphics/Context.h"
#include "platform/ui/Screen.h"
#include "platform/ui/render/Renderer.h"
#include "tests/camera/CameraTestSupport.h"

namespace {

using namespace camtest;
namespace fs = std::filesystem;

class RemixItemViewTest : public zvtest::PlatformTest {
  protected:
    // The destructor sets the size again, so a case that changes it, such as the 320-point one,
    // leaves no trace for the next.
    RemixItemViewTest() { ui::Screen::main().setSize({375, 667}); }
    ~RemixItemViewTest() override { ui::Screen::main().setSize({375, 667}); }

    // A sticker of four 40 × 30 frames, each a shade of grey.
    std::shared_ptr<ZVImageItem> sticker(double centerX, double centerY) {
        // std::to_string prints six decimals (0.250000) into the JSON. The 2000 ms duration with
        // the 1 s start gives the 1 s to 3 s span the timing case expects.
        const fs::path folder =
            bundle.add(4, "spark",
                       R"({"width": 40, "height": 30, "centerX": )" + std::to_string(centerX) +
                           R"(, "centerY": )" + std::to_string(centerY) + R"(, "duration": 2000})");
        // The 80 × 60 sheet holds four 40 × 30 frames in a 2 × 2 grid. Frame i sits at column i %
        // 2 and row i / 2, with grey level 0.2 × (i + 1), from 0.2 to 0.8.
        gfx::Image::render({80, 60}, 1, true, [](gfx::Context& c) {
            for (int i = 0; i < 4; ++i) {
                c.setFillColor(gfx::Color::white(0.2 * (i + 1)));
                c.fillRect({40.0 * (i % 2), 30.0 * (i / 2), 40, 30});
            }
        })->writePng((folder / "image.png").string());
        return ZVImageItem::initWithResourceId("spark", seconds(1));
    }

    // Each call writes its style under a new id (style1, style2 and so on), so earlier styles are
    // not overwritten. The subtitle is placed from 1 s for 2 s, the same span as the sticker and
    // the sound.
    std::shared_ptr<ZVTitleItem> subtitle(const std::string& title, const std::string& styleJson) {
        const std::string id = "style" + std::to_string(++styles_);
        bundle.add(2, id, styleJson);
        auto item = ZVTitleItem::initWithTitle(title, ZVTitleConfigItem::initWithResourceId(id));
        item->setStartTimeInTimeline(seconds(1));
        item->setTimeRange(av::TimeRange::make(av::MediaTime::zero(), seconds(2)));
        return item;
    }

    TestBundle bundle;
    int styles_ = 0;
};

// Reads the animated opacity at time t; std::get throws unless the value holds a double.
double opacityAt(const ui::View& view, double t) {
    return std::get<double>(view.layer()->presentationValueAt("opacity", t));
}

// Every overlay starts hidden and shows over its span on the timeline
// divided by the rate: 1.0 s to 3.0 s, or 0.5 s to 1.5 s at twice the
// speed, fading in and out over 0.1 s either way.
TEST_F(RemixItemViewTest, EveryOverlayShowsOverItsSpanDividedByTheRate) {
    auto image = sticker(0.5, 0.5);
    ASSERT_TRUE(image);
    auto sound = placed<ZVSoundItem>(seconds(1), seconds(2));
    sound->setName("掌声");
    auto title = subtitle("你好", R"({"fontColor": "ffffff", "fontSize": 24, "centerX": 0.5,
                                     "centerY": 0.85})");
    const struct {
        const char* what;
        std::shared_ptr<ZVRemixItem> item;
    } items[] = {{"sticker", image}, {"sound effect", sound}, {"subtitle", title}};
    // begin is 1 s / rate and length is 2 s / rate. The ramp stays 0.1 s at either rate, so
    // opacity is 0.5 halfway through it, at begin + 0.05.
    const struct { double rate, begin, length; } rates[] = {{1, 1.0, 2.0}, {2, 0.5, 1.0}};
    for (const auto& i : items)
        for (const auto& r : rates) {
            SCOPED_TRACE(std::string(i.what) + " at rate " + std::to_string(r.rate));
            std::shared_ptr<ui::View> view;
            // Casts to each item kind to call its own buildViewWithRate.
            if (auto s = std::dynamic_pointer_cast<ZVImageItem>(i.item))
                view = s->buildViewWithRate(r.rate);
            else if (auto s = std::dynamic_pointer_cast<ZVSoundItem>(i.item))
                view = s->buildViewWithRate(r.rate);
            else
                view = std::dynamic_pointer_cast<ZVTitleItem>(i.item)->buildViewWithRate(r.rate);
            ASSERT_TRUE(view);
            EXPECT_EQ(i.item->view(), view) << "the item keeps its newest overlay";
            // The model opacity is 0 and only the animation raises it, so the overlay stays hidden
            // outside its span.
            EXPECT_EQ(view->layer()->opacity(), 0);
            const double end = r.begin + r.length;
            EXPECT_NEAR(opacityAt(*view, r.begin - 0.01), 0, 1e-9);
            EXPECT_NEAR(opacityAt(*view, r.begin + 0.05), 0.5, 1e-6);
            EXPECT_NEAR(opacityAt(*view, r.begin + 0.1), 1, 1e-6);
            EXPECT_NEAR(opacityAt(*view, end - 0.1), 1, 1e-6);
            EXPECT_NEAR(opacityAt(*view, end - 0.05), 0.5, 1e-6);
            EXPECT_NEAR(opacityAt(*view, end + 0.01), 0, 1e-9);
        }

    // The sticker's frames play over the same span.
    auto view = image->buildViewWithRate(2);
    // At rate 2 the frames run from 0.5 s to 1.5 s: the first just after the start, the last just
    // before the end, and no contents before 0.5 s.
    const auto& frames = *image->images();
    ASSERT_EQ(frames.size(), 4u);
    auto contentsAt = [&](double t) {
        return std::get<gfx::ImagePtr>(view->layer()->presentationValueAt("contents", t));
    };
    EXPECT_EQ(contentsAt(0.51), frames[0]);
    EXPECT_EQ(contentsAt(1.49), frames[3]);
    EXPECT_FALSE(contentsAt(0.4)) << "before its time the sticker shows nothing";
}

TEST_F(RemixItemViewTest, StickersAndSoundPillsSitOnTheCanvas) {
    auto image = sticker(0.5, 0.25);
    ASSERT_TRUE(image);
    auto stickerView = image->buildViewWithRate(1);
    EXPECT_EQ(stickerView->center(), (gfx::Point{240, 120}));
    EXPECT_EQ(stickerView->bounds().size, (gfx::Size{40, 30}));

    // The pill is laid out left to right: the title label, then the name label right after it,
    // then the delete button 19 units after the name. Its width is w1 + 40 + w2 + 55, placed at x
    // = 480 − w + 20 and y 58 with height 40, and its corner radius is half that height. An empty
    // name is measured too.
    for (const char* name : {"掌声", "一段很长的音效名字", ""}) {
        SCOPED_TRACE(name);
        auto sound = placed<ZVSoundItem>(seconds(1), seconds(1));
        sound->setName(name);
        auto view = std::dynamic_pointer_cast<ZVSoundItemView>(sound->buildViewWithRate(1));
        ASSERT_TRUE(view);
        const double w1 = view->labelTitle()->frame().width();
        const double w2 = view->labelName()->frame().width();
        EXPECT_EQ(view->labelTitle()->text(), "音效：");
        EXPECT_GT(w1, 0);
        EXPECT_EQ(view->labelName()->frame().minX(), view->labelTitle()->frame().maxX());
        EXPECT_EQ(view->buttonDelete()->frame().minX(), view->labelName()->frame().maxX() + 19);
        const double w = w1 + 40 + w2 + 55;
        EXPECT_EQ(view->frame(), (gfx::Rect{480 - w + 20, 58, w, 40}));
        EXPECT_EQ(view->layer()->cornerRadius(), 20);
    }
}

TEST_F(RemixItemViewTest, SubtitlesAreMeasuredWithinTheScreensMarginsAndKeptOffTheBottom) {
    // On a 320-point screen the margins are 55.5 units and the bottom 42.
    ui::Screen::main().setSize({320, 568});
    std::string longTitle;
    for (int i = 0; i < 12; ++i) longTitle += "Zorvel ";
    auto wide = subtitle(longTitle, R"({"fontColor": "ffffff", "fontSize": 30, "centerX": 0.5,
                                       "centerY": 0.5})");
    auto wideView = wide->buildViewWithRate(1);
    // 369 = 480 − 2 × 55.5 is the width between the margins; a width above 300 shows the long text
    // fills it and wraps.
    EXPECT_LE(wideView->bounds().width(), 369);
    EXPECT_GT(wideView->bounds().width(), 300) << "the text wraps at the margins";
    EXPECT_GT(wideView->bounds().height(), 60) << "on several lines";

    // A one-line subtitle of height 30 near the bottom moves up to 444.
    auto low = subtitle("字幕", R"({"fontColor": "ffffff", "fontSize": 20.5, "centerX": 0.5,
                                   "centerY": 0.95})");
    auto lowView = low->buildViewWithRate(1);
    // centerY 0.95 alone would put the centre at 0.95 × 480 = 456.
    ASSERT_EQ(lowView->bounds().height(), 30) << "the case needs a line 30 units high";
    EXPECT_EQ(lowView->center(), (gfx::Point{240, 444}));
    // Higher up the style's own place holds.
    auto high = subtitle("字幕", R"({"fontColor": "ffffff", "fontSize": 20.5, "centerX": 0.25,
                                    "centerY": 0.5})");
    // 0.25 × 480 = 120 and 0.5 × 480 = 240.
    EXPECT_EQ(high->buildViewWithRate(1)->center(), (gfx::Point{120, 240}));
}

// Text attributes come from the style: an empty or missing fontName gives the bold system font,
// and a named font is used at the style's size. The hex ff0000 becomes red, and line spacing is
// 13. A shadow radius of 0, or no radius, gives no shadow; radius 2 gives a shadow with no offset
// in the style's colour.
TEST_F(RemixItemViewTest, SubtitleStyleEmptyTitleAndBorder) {
    const char* plain = R"({"fontColor": "ff0000", "fontSize": 24, "fontName": "",
                           "shadowRadius": 0, "shadowColor": "000000"})";
    const struct {
        const char* style;
        std::optional<std::string> fontName;  // none: the bold system font
        bool shadow;
    } cases[] = {
        {plain, std::nullopt, false},
        {R"({"fontColor": "ff0000", "fontSize": 24})", std::nullopt, false},
        {R"({"fontColor": "ff0000", "fontSize": 24, "fontName": "HelveticaNeue-Light",
             "shadowRadius": 2, "shadowColor": "00ff00"})",
         "HelveticaNeue-Light", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.style);
        auto item = subtitle("你好", c.style);
        const gfx::TextAttributes attributes = item->textAttributes();
        const gfx::Font expected =
            c.fontName ? *gfx::Font::withName(*c.fontName, 24) : gfx::Font::boldSystemFont(24);
        EXPECT_EQ(attributes.font, expected);
        EXPECT_EQ(attributes.foregroundColor, gfx::Color::red());
        EXPECT_EQ(attributes.paragraphStyle->lineSpacing, 13);
        const auto shadow = item->textShadow();
        EXPECT_EQ(shadow.has_value(), c.shadow);
        if (shadow) {
            EXPECT_EQ(shadow->blurRadius, 2);
            EXPECT_EQ(shadow->offset, (gfx::Size{0, 0}));
            EXPECT_EQ(shadow->color, gfx::Color::green());
        }
    }

    // An empty title still shows a box: four spaces wide.
    auto empty = subtitle("", plain);
    auto emptyView = std::dynamic_pointer_cast<ZVTitleItemView>(empty->buildViewWithRate(1));
    ASSERT_TRUE(emptyView);
    EXPECT_EQ(emptyView->text(), "    ");
    EXPECT_GT(emptyView->bounds().width(), 0);

    // The dashed yellow frame follows the label's bounds.
    emptyView->layoutIfNeeded();
    const auto& border = emptyView->border();
    EXPECT_EQ(border->name(), "border");
    EXPECT_EQ(border->superlayer(), emptyView->layer());
    EXPECT_EQ(border->lineDashPattern(), (std::vector<double>{4, 2}));
    EXPECT_FALSE(border->fillColor());
    EXPECT_EQ(border->frame(), emptyView->bounds());
    EXPECT_EQ(border->path()->bounds(), emptyView->bounds());
}

// The outline is stroked under the filled text: its colour rings the glyphs.
TEST_F(RemixItemViewTest, OutlinedSubtitlesShowTheOutlineAroundTheText) {
    auto item = subtitle("田", R"({"fontColor": "ffffff", "fontSize": 60, "outlineWidth": 6,
                                  "outlineColor": "0000ff", "outlineColorAlpha": 1})");
    auto view = item->buildViewWithRate(1);
    // Opacity is forced to 1 and the animations removed, so the render shows the text fully rather
    // than at its starting opacity 0. The layer is moved so its bounds fill the surface.
    view->layer()->setOpacity(1);
    view->layer()->removeAllAnimations();
    view->layer()->setPosition({view->bounds().width() / 2, view->bounds().height() / 2});
    gfx::BitmapSurface surface(int(view->bounds().width()), int(view->bounds().height()), 1);
    surface.clear(gfx::Color::black());
    ui::Renderer().renderLayer(*view->layer(), surface.context(), {});
    // Blue means strongly blue with little red, and white means near 1 in every channel. More than
    // 50 of each shows that both the stroke and the fill survive.
    int blue = 0, white = 0;
    for (int y = 0; y < surface.pixelHeight(); ++y)
        for (int x = 0; x < surface.pixelWidth(); ++x) {
            const gfx::Color c = surface.colorAt(x, y);
            if (c.b > 0.8 && c.r < 0.2) ++blue;
            if (c.r > 0.9 && c.g > 0.9 && c.b > 0.9) ++white;
        }
    EXPECT_GT(blue, 50) << "the outline";
    EXPECT_GT(white, 50) << "the text filled over it";
}

}  // namespace
