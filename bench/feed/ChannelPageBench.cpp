// Opening and scrolling a channel page of 200 mixed posts (pictures of
// several shapes with and without text, voice posts, short and long texts):
// every row's height measured from its record, the rows on screen dequeued,
// given their posts and laid out. Aim: a scroll step that brings new rows on
// screen within a quarter of a 60 Hz frame (about 4 ms).
//
// Server texts can be huge and unbroken: measuring a 200,000-letter post and
// opening a page whose posts include ten of 20,000 letters must stay linear
// in the text (aim: under 50 ms each).
//
// A text post's cell, its row height, layout and drawing together, lays its
// text out once; side by side with one plain Pango layout of the same text
// (aims: 20,000 unbroken letters under 50 ms and within 1.5 times the plain
// layout; 200,000 under 500 ms; an ordinary 2,000-letter post of Chinese
// with emoji and line breaks under 8 ms).
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "account/ZVUserInfoSimpleModel.h"
#include "feed/ZVPostModel.h"
#include "feed/screens/ZVChannelViewController.h"
#include "feed/screens/ZVPostCellFrame.h"
#include "feed/screens/ZVPostCellText.h"
#include "platform/foundation/Text.h"
#include "platform/graphics/internal/TextEngine.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "platform/ui/render/NamedImages.h"
#include "platform/ui/render/Renderer.h"
#include "platform/ui/testing/TestWindow.h"

namespace {

constexpr long long kChannel = 11;
constexpr int kPosts = 200;

// The app's home in a fresh temporary folder for the whole run.
void useTemporaryHome() {
    static const std::string home = [] {
        std::string dir = (std::filesystem::temp_directory_path() / "zorvel-bench-XXXXXX").string();
        if (!mkdtemp(dir.data())) dir = std::filesystem::temp_directory_path().string();
        setenv("ZORVEL_HOME", dir.c_str(), 1);
        return dir;
    }();
}

std::shared_ptr<ZVPostModel> makePost(int i) {
    static const std::vector<std::string> texts = {
        "今天的天气真好，和朋友们一起去公园散步，看到了很多美丽的花。",
        "Just finished my first channel recording, thanks everyone for listening!",
        "短评",
        "A longer post that mixes English and 中文 to make the line breaking work for its "
        "living, over several lines of the card, with a few more words for good measure.",
    };
    static const std::vector<std::pair<int, int>> sizes = {{1080, 1920}, {1920, 1080}, {800, 800}};
    auto post = ZVPostModel::initWithDictionary({{"postId", 1000 + i},
                                                 {"channelId", kChannel},
                                                 {"uid", 7},
                                                 {"nickName", "阿七"},
                                                 {"createTime", 1'700'000'000'000LL + i * 60'000LL},
                                                 {"likedCount", i % 4}});
    switch (i % 4) {
        case 0: {
            post->type = ZVPostModel::Picture;
            const auto [w, h] = sizes[static_cast<std::size_t>(i / 4) % sizes.size()];
            post->resourceInfoDict = nlohmann::json{{"resourceWidth", w}, {"resourceHeight", h}};
            if (i % 8 == 0) post->content = texts[static_cast<std::size_t>(i / 8) % texts.size()];
            break;
        }
        case 1:
            post->type = ZVPostModel::Voice;
            post->resourceDuration = 1000LL * (5 + i);
            break;
        default:
            post->type = ZVPostModel::TextPost;
            post->content = texts[static_cast<std::size_t>(i) % texts.size()] + std::to_string(i);
            break;
    }
    return post;
}

// A channel page in a phone-sized window, its 200 posts delivered the way
// posts made on this device arrive.
struct OpenPage {
    std::shared_ptr<ZVChannelViewController> page;
    std::unique_ptr<ui::testing::TestWindow> window;

    OpenPage() {
        useTemporaryHome();
        ui::installNamedImageProvider();
        page = ZVChannelViewController::initWithChannelId(kChannel);
        window = std::make_unique<ui::testing::TestWindow>(page);
        for (int i = 0; i < kPosts; ++i) page->onChannel(kChannel, makePost(i));
        page->tableView()->layoutIfNeeded();
    }
};

// The whole list measured and the screenful at the bottom laid out.
void BM_OpenChannelPageOfTwoHundredPosts(benchmark::State& state) {
    OpenPage open;
    auto& table = *open.page->tableView();
    for (auto _ : state) {
        table.reloadData();
        table.scrollToRowAtIndexPath({0, kPosts - 1}, ui::TableViewScrollPosition::Bottom, false);
        table.layoutIfNeeded();
        benchmark::DoNotOptimize(table.contentSize());
    }
}
BENCHMARK(BM_OpenChannelPageOfTwoHundredPosts)->Unit(benchmark::kMillisecond);

// One frame of a fast scroll upwards, 120 points: most steps bring a new row
// into view, whose cell is dequeued, given its post and laid out.
void BM_ScrollStepOfTheChannelPage(benchmark::State& state) {
    OpenPage open;
    auto& table = *open.page->tableView();
    const double bottom = table.contentSize().height - table.bounds().height();
    double y = bottom;
    for (auto _ : state) {
        y -= 120;
        if (y < 0) y = bottom;
        table.setContentOffset({0, y});
        table.layoutIfNeeded();
    }
}
BENCHMARK(BM_ScrollStepOfTheChannelPage)->Unit(benchmark::kMicrosecond);

// A letter run without a break opportunity, different every time (across
// repetitions too) so no cache answers for it.
std::string unbroken(std::size_t letters) {
    static long long made = 0;
    std::string text(letters, 'w');
    const std::string tag = std::to_string(++made);
    text.replace(0, tag.size(), tag);
    return text;
}

// One text post of 200,000 letters measured for its row.
void BM_MeasureTwoHundredThousandUnbrokenLetters(benchmark::State& state) {
    useTemporaryHome();
    const double width = ZVPostCellFrame::cardWidth() - 30;
    ZVPostCellFrame::measureContent("warm-up", width);  // fonts load once
    for (auto _ : state) {
        state.PauseTiming();
        const std::string text = unbroken(200'000);
        state.ResumeTiming();
        benchmark::DoNotOptimize(ZVPostCellFrame::measureContent(text, width));
    }
}
BENCHMARK(BM_MeasureTwoHundredThousandUnbrokenLetters)->Unit(benchmark::kMillisecond);

// A channel page opened on 200 posts of which every twentieth is a text of
// 20,000 letters: all rows measured, the screenful at the bottom laid out.
void BM_OpenChannelPageWithTenHugeTexts(benchmark::State& state) {
    useTemporaryHome();
    ui::installNamedImageProvider();
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<std::shared_ptr<ZVPostModel>> posts;
        for (int i = 0; i < kPosts; ++i) {
            auto post = makePost(i);
            if (i % 20 == 10) {
                post->type = ZVPostModel::TextPost;
                post->content = unbroken(20'000);
            }
            posts.push_back(post);
        }
        auto page = ZVChannelViewController::initWithChannelId(kChannel);
        state.ResumeTiming();
        ui::testing::TestWindow window(page);
        for (const auto& post : posts) page->onChannel(kChannel, post);
        page->tableView()->layoutIfNeeded();
        benchmark::DoNotOptimize(page->tableView()->contentSize());
    }
}
BENCHMARK(BM_OpenChannelPageWithTenHugeTexts)->Unit(benchmark::kMillisecond);

// An ordinary long post: Chinese with emoji sequences and line breaks, about
// 2,000 letters, different every time.
std::string chinesePost() {
    static long long made = 0;
    std::string text = std::to_string(++made);
    while (foundation::utf16Length(text) < 2000)
        text +=
            "今天的天气真好，和朋友们一起去公园散步👨‍👩‍👧，看到了很多🇨🇳美丽的花"
            "。"
            "\n";
    return text;
}

std::string postText(int kind) {
    return kind == 0 ? chinesePost() : unbroken(static_cast<std::size_t>(kind));
}

// One text post's cell in a phone-sized window, as the page shows it: the row
// height from the record, the cell given its post and laid out, the window
// drawn.
void BM_TextPostCell(benchmark::State& state) {
    useTemporaryHome();
    ui::installNamedImageProvider();
    auto window = std::make_shared<ui::Window>(gfx::Rect{0, 0, 375, 667});
    auto screen = std::make_shared<ui::ViewController>();
    window->setRootViewController(screen);
    window->makeKeyAndVisible();
    auto cell = ZVPostCellFrame::create<ZVPostCellText>("PostCellText");
    screen->view()->addSubview(cell);
    ui::Renderer renderer;
    auto surface = gfx::BitmapSurface::forSize({375, 667}, 2);
    for (auto _ : state) {
        state.PauseTiming();
        auto post = makePost(2);
        post->content = postText(static_cast<int>(state.range(0)));
        state.ResumeTiming();
        const double height = ZVPostCellText::getCellHeight(*post);
        cell->setFrame({0, 0, 375, height});
        cell->setPostModel(post);
        cell->layoutIfNeeded();
        renderer.render(*window, surface);
        benchmark::DoNotOptimize(surface.data());
    }
}
BENCHMARK(BM_TextPostCell)
    ->ArgName("letters, 0 Chinese")
    ->Arg(0)
    ->Arg(20'000)
    ->Arg(200'000)
    ->Unit(benchmark::kMillisecond);

// The same texts in one plain Pango layout in the cell's text width, with the
// cell's font and nothing else.
void BM_PlainPangoLayoutOfTheText(benchmark::State& state) {
    const double width = ui::Screen::main().size().width - 95;
    auto desc = gfx::internal::fontDescription(gfx::Font::systemFont(15));
    for (auto _ : state) {
        state.PauseTiming();
        const std::string text = postText(static_cast<int>(state.range(0)));
        state.ResumeTiming();
        PangoLayout* layout = pango_layout_new(gfx::internal::textContext());
        pango_layout_set_text(layout, text.data(), static_cast<int>(text.size()));
        pango_layout_set_font_description(layout, desc.get());
        pango_layout_set_width(layout, gfx::internal::toPango(width));
        pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
        benchmark::DoNotOptimize(pango_layout_get_line_count(layout));
        g_object_unref(layout);
    }
}
BENCHMARK(BM_PlainPangoLayoutOfTheText)
    ->ArgName("letters, 0 Chinese")
    ->Arg(0)
    ->Arg(20'000)
    ->Unit(benchmark::kMillisecond);

}  // namespace
