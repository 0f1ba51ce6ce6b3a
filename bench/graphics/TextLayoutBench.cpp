// Measuring the labels of a 50-row table, as a list screen does for its row heights
// on every reload; it must stay well under one 60 Hz frame (16 ms).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "platform/graphics/Context.h"
#include "platform/graphics/TextLayout.h"

using namespace gfx;

namespace {

// The three labels of one table row, each measured separately by measureRows.
struct Row {
    std::string nickname, content, time;
};

// Produces 50 rows by cycling through 5 names and 5 texts by index. For example, row 7 gets
// names[2] + "7" as its nickname and texts[2] + " 7" + suffix as its content. The suffix is added
// to both content and time, so a new suffix yields texts that differ from every earlier call.
std::vector<Row> rows(const std::string& suffix = "") {
    const std::vector<std::string> names = {"小狐狸", "Zorvel Fan", "夜空中最亮的星", "Alex_2024",
                                            "晴天"};
    const std::vector<std::string> texts = {
        "今天的天气真好，和朋友们一起去公园散步，看到了很多美丽的花。",
        "Just finished my first channel recording, thanks everyone for listening!",
        "这首歌 reminds me of summer 2019 🎵 有人一起听吗？",
        "短评",
        "A longer post that mixes English and 中文 to make the line breaking work for its living, "
        "wrapping over several lines in a narrow cell with line spacing.",
    };
    std::vector<Row> out;
    for (int i = 0; i < 50; ++i)
        out.push_back({names[i % names.size()] + std::to_string(i),
                       texts[i % texts.size()] + " " + std::to_string(i) + suffix,
                       std::to_string(i + 1) + "分钟前" + suffix});
    return out;
}

double measureRows(const std::vector<Row>& table) {
    ParagraphStyle spacing;
    spacing.lineSpacing = 4;
    double total = 0;
    for (const Row& r : table) {
        total += TextLayout::measure(r.nickname, Font::systemFont(14), 200, 1,
                                     LineBreakMode::TruncateTail)
                     .height;
        AttributedString content(r.content,
                                 {.font = Font::systemFont(15), .paragraphStyle = spacing});
        total +=
            TextLayout::boundingRect(content, {345, 1e9}, UsesLineFragmentOrigin | UsesFontLeading)
                .height();
        total += TextLayout::measure(r.time, Font::systemFont(12)).height;
    }
    return total;
}

// Texts never measured before: every label is shaped and broken into lines.
void BM_MeasureFiftyNewRows(benchmark::State& state) {
    int round = 0;
    for (auto _ : state) {
        // Building the table happens with the clock paused, and ++round gives each iteration a
        // suffix that no earlier iteration used.
        state.PauseTiming();
        auto table = rows(" " + std::to_string(++round));
        state.ResumeTiming();
        benchmark::DoNotOptimize(measureRows(table));
    }
}
BENCHMARK(BM_MeasureFiftyNewRows)->Unit(benchmark::kMillisecond);

// A reload of the same rows (row heights, then sizeToFit, then drawing).
void BM_MeasureFiftyRowsAgain(benchmark::State& state) {
    // The table is built once, so from the second iteration on every text has already been
    // measured.
    auto table = rows();
    for (auto _ : state) benchmark::DoNotOptimize(measureRows(table));
}
BENCHMARK(BM_MeasureFiftyRowsAgain)->Unit(benchmark::kMillisecond);

void BM_DrawFiftyRowLabels(benchmark::State& state) {
    auto table = rows();
    BitmapSurface surface = BitmapSurface::forSize({375, 667}, 2);
    std::vector<TextLayout> layouts;
    // Layouts are built once, outside the loop, so only drawing them is timed.
    for (const Row& r : table)
        layouts.emplace_back(r.content, Font::systemFont(15), TextLayout::Options{.width = 345});
    for (auto _ : state) {
        surface.clear(Color::whiteColor());
        double y = 0;
        for (const auto& l : layouts) {
            l.draw(surface.context(), {15, y});
            // y goes back to 0 once it passes 600, which keeps every draw inside the
            // 667-point-high surface.
            y = y > 600 ? 0 : y + l.size().height;
        }
    }
}
BENCHMARK(BM_DrawFiftyRowLabels)->Unit(benchmark::kMillisecond);

}  // namespace
