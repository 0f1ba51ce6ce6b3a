// Drawing a full screen: a navigation bar over a 10-row table of avatars and
// two lines of mixed Chinese and Latin text, at 2×. The window host draws a
// frame like this whenever something changed; it must stay well under one
// 60 Hz frame (16 ms).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/VisualEffectView.h"
#include "platform/ui/Window.h"
#include "platform/ui/render/NamedImages.h"
#include "platform/ui/render/Renderer.h"

namespace {

// Controller of the table and its data source at once, so the table calls back into it for its 10
// rows.
class ListScreen : public ui::ViewController, public ui::TableViewDataSource {
  public:
    ListScreen() { setTitle("频道 Channels"); }

    void viewDidLoad() override {
        view()->setBackgroundColor(gfx::Color::whiteColor());
        // The table takes the view's bounds as they are when the view loads.
        table_ = std::make_shared<ui::TableView>(view()->bounds());
        // Ten rows of 60 points fill 600 of the window's 667 points of height.
        table_->setRowHeight(60);
        // The factory makes subtitle cells for the identifier "row", the one dequeued below.
        table_->registerClass(
            [](const std::string& id) {
                return std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Subtitle, id);
            },
            "row");
        // shared_from_this needs the controller already owned by a shared pointer, as Screen makes
        // it with make_shared.
        table_->setDataSource(std::static_pointer_cast<ListScreen>(shared_from_this()));
        view()->addSubview(table_);
    }

    long tableViewNumberOfRowsInSection(ui::TableView&, long) override { return 10; }
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(
        ui::TableView& table, const ui::IndexPath& path) override {
        auto cell = table.dequeueReusableCellWithIdentifier("row", path);
        const auto n = std::to_string(path.row + 1);
        cell->textLabel()->setText("夜空中最亮的星 Channel " + n);
        cell->detailTextLabel()->setText("今天的天气真好 — just finished recording #" + n);
        cell->imageView()->setImage(avatar_);
        // A radius of half the 40-point avatar, with clipping on, cuts the image to a circle.
        cell->imageView()->layer()->setCornerRadius(20);
        cell->imageView()->setClipsToBounds(true);
        cell->setAccessoryType(ui::TableViewCellAccessoryType::DisclosureIndicator);
        return cell;
    }

    std::shared_ptr<ui::TableView> table_;
    // Rendered once per screen and shared by every row, so no row draws its own gradient.
    gfx::ImagePtr avatar_ = gfx::Image::render({40, 40}, 2, true, [](gfx::Context& c) {
        c.drawLinearGradient(
            {{0, gfx::Color::fromRGB(0xFFB74D)}, {1, gfx::Color::fromRGB(0x5C6BC0)}}, {0, 0},
            {40, 40});
    });
};

// Builds and lays out the whole window before any timing, so the loops time drawing only.
struct Screen {
    Screen() {
        ui::installNamedImageProvider();
        list = std::make_shared<ListScreen>();
        window = std::make_shared<ui::Window>(gfx::Rect{0, 0, 375, 667});
        window->setRootViewController(std::make_shared<ui::NavigationController>(list));
        window->makeKeyAndVisible();
        window->layoutIfNeeded();
    }
    std::shared_ptr<ListScreen> list;
    std::shared_ptr<ui::Window> window;
};

void BM_FullScreenTable(benchmark::State& state) {
    // Registered with 2 and then 1, the scale of the surface.
    const double scale = static_cast<double>(state.range(0));
    Screen screen;
    ui::Renderer renderer;
    auto surface = gfx::BitmapSurface::forSize({375, 667}, scale);
    for (auto _ : state) {
        // The same surface is drawn over in each iteration, so no allocation is timed.
        renderer.render(*screen.window, surface);
        benchmark::DoNotOptimize(surface.data());
    }
}
BENCHMARK(BM_FullScreenTable)->Arg(2)->Arg(1)->Unit(benchmark::kMillisecond);

// The same with a light blur bar over the bottom of the list, which draws
// what lies below it a second time.
void BM_FullScreenTableUnderBlur(benchmark::State& state) {
    Screen screen;
    // Placed at 618 with height 49, its bottom edge meets the window's at 667.
    auto bar = std::make_shared<ui::VisualEffectView>(
        ui::BlurEffect::effectWithStyle(ui::BlurEffect::Style::Light), gfx::Rect{0, 618, 375, 49});
    // Added after the table, so it lies above it in the list's view.
    screen.list->view()->addSubview(bar);
    ui::Renderer renderer;
    auto surface = gfx::BitmapSurface::forSize({375, 667}, 2);
    for (auto _ : state) {
        renderer.render(*screen.window, surface);
        benchmark::DoNotOptimize(surface.data());
    }
}
BENCHMARK(BM_FullScreenTableUnderBlur)->Unit(benchmark::kMillisecond);

}  // namespace
