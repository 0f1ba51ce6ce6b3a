// Laying out a 50-row table whose rows are labels measured for their heights,
// as a list screen does on every reload; it must stay well under one 60 Hz
// frame (16 ms). Also one scroll step of a long table.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/TextLayout.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"

namespace {

struct Row {
    std::string title, detail;
};

std::vector<Row> rows(std::size_t count, const std::string& suffix) {
    const std::vector<std::string> titles = {"小狐狸", "Zorvel Fan", "夜空中最亮的星", "Alex_2024",
                                             "晴天"};
    const std::vector<std::string> details = {
        "今天的天气真好，和朋友们一起去公园散步，看到了很多美丽的花。",
        "Just finished my first channel recording, thanks everyone for listening!",
        "这首歌 reminds me of summer 2019 有人一起听吗？",
        "短评",
        "A longer post that mixes English and 中文 to make the line breaking work for its living.",
    };
    std::vector<Row> out;
    for (std::size_t i = 0; i < count; ++i)
        out.push_back({titles[i % titles.size()] + std::to_string(i) + suffix,
                       details[i % details.size()] + suffix});
    return out;
}

// Subtitle rows whose detail wraps; heights come from measuring the texts.
class Rows : public ui::TableViewDataSource, public ui::TableViewDelegate {
  public:
    std::vector<Row> rows;

    long tableViewNumberOfRowsInSection(ui::TableView&, long) override {
        return static_cast<long>(rows.size());
    }
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(
        ui::TableView& table, const ui::IndexPath& p) override {
        auto cell = table.dequeueReusableCellWithIdentifier("row", p);
        const Row& r = rows[static_cast<std::size_t>(p.row)];
        cell->textLabel()->setText(r.title);
        cell->detailTextLabel()->setNumberOfLines(0);
        cell->detailTextLabel()->setText(r.detail);
        cell->setAccessoryType(ui::TableViewCellAccessoryType::DisclosureIndicator);
        return cell;
    }
    std::optional<double> tableViewHeightForRowAtIndexPath(ui::TableView&,
                                                           const ui::IndexPath& p) override {
        const Row& r = rows[static_cast<std::size_t>(p.row)];
        return 20 + gfx::TextLayout::measure(r.title, gfx::Font::systemFont(17)).height +
               gfx::TextLayout::measure(r.detail, gfx::Font::systemFont(12), 320).height;
    }
};

std::shared_ptr<ui::TableView> makeTable(const std::shared_ptr<Rows>& model, double height) {
    auto table = std::make_shared<ui::TableView>(gfx::Rect{0, 0, 375, height});
    table->registerClass(
        [](const std::string& id) {
            return std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Subtitle, id);
        },
        "row");
    table->setDataSource(model);
    table->setDelegate(model);
    return table;
}

// Every row on screen (the table is as tall as its rows), texts never
// measured before.
void BM_LayOutFiftyNewRows(benchmark::State& state) {
    auto model = std::make_shared<Rows>();
    auto table = makeTable(model, 4000);
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        model->rows = rows(50, " " + std::to_string(++round));
        state.ResumeTiming();
        table->reloadData();
        table->layoutIfNeeded();
        benchmark::DoNotOptimize(table->contentSize());
    }
}
BENCHMARK(BM_LayOutFiftyNewRows)->Unit(benchmark::kMillisecond);

// A reload of the same rows.
void BM_ReloadFiftyRows(benchmark::State& state) {
    auto model = std::make_shared<Rows>();
    model->rows = rows(50, "");
    auto table = makeTable(model, 4000);
    for (auto _ : state) {
        table->reloadData();
        table->layoutIfNeeded();
        benchmark::DoNotOptimize(table->contentSize());
    }
}
BENCHMARK(BM_ReloadFiftyRows)->Unit(benchmark::kMillisecond);

// One frame of scrolling a 10,000-row table on a phone-sized screen.
void BM_ScrollStepInTenThousandRows(benchmark::State& state) {
    auto model = std::make_shared<Rows>();
    model->rows = rows(10000, "");
    auto table = makeTable(model, 667);
    table->layoutIfNeeded();
    double y = 0;
    for (auto _ : state) {
        y += 37;
        if (y > table->contentSize().height - 667) y = 0;
        table->setContentOffset({0, y});
        table->layoutIfNeeded();
    }
}
BENCHMARK(BM_ScrollStepInTenThousandRows)->Unit(benchmark::kMicrosecond);

}  // namespace
