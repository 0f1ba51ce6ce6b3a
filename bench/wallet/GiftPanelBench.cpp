// The gift panel opened on a catalogue of 100,000 gifts, as a hostile or
// runaway server could send: building it, and one scroll step along its row,
// must each stay within a 60 Hz frame (16 ms), whatever the catalogue's size.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/ScrollView.h"
#include "wallet/ZVGiftItemView.h"
#include "wallet/ZVGiftModel.h"
#include "wallet/ZVGiftView.h"

namespace {

// Nothing leaves the machine: the balance query the panel makes goes to a
// closed local port, and the home is a fresh folder.
void keepLocal() {
    static const bool done = [] {
        const auto home = std::filesystem::temp_directory_path() / "zorvel-bench-gift-panel";
        std::filesystem::create_directories(home);
        ::setenv("ZORVEL_HOME", home.c_str(), 1);
        ::setenv("ZORVEL_API_HOST", "127.0.0.1:9", 1);
        ::setenv("ZORVEL_HTTPDNS_SERVICE_URL", "http://127.0.0.1:9", 1);
        return true;
    }();
    (void)done;
}

std::vector<std::shared_ptr<ZVGiftModel>> catalogue(std::size_t count) {
    std::vector<std::shared_ptr<ZVGiftModel>> gifts;
    gifts.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        auto gift = std::make_shared<ZVGiftModel>();
        gift->giftId = static_cast<long long>(101 + i);
        gift->name = "礼物" + std::to_string(i);
        gift->price = static_cast<long long>((i + 1) * 10);
        gifts.push_back(gift);
    }
    return gifts;
}

std::shared_ptr<ZVGiftView> panel() {
    return std::make_shared<ZVGiftView>(gfx::Rect{0, 430, 375, ZVGiftView::height()});
}

void BM_GiftPanel_Build(benchmark::State& state) {
    keepLocal();
    const auto gifts = catalogue(static_cast<std::size_t>(state.range(0)));
    std::size_t tiles = 0;
    for (auto _ : state) {
        auto view = panel();
        view->setGifts(gifts);
        tiles = view->giftItemViews().size();
        benchmark::DoNotOptimize(view);
    }
    state.counters["tiles"] = static_cast<double>(tiles);
}

void BM_GiftPanel_ScrollStep(benchmark::State& state) {
    keepLocal();
    auto view = panel();
    view->setGifts(catalogue(static_cast<std::size_t>(state.range(0))));
    const double step = 90.5;  // one tile and its gap on a 375-point screen
    double x = 0;
    for (auto _ : state) {
        x += step;
        view->giftRow()->setContentOffset({x, 0});
    }
    state.counters["tiles"] = static_cast<double>(view->giftItemViews().size());
}

}  // namespace

BENCHMARK(BM_GiftPanel_Build)->Arg(100)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GiftPanel_ScrollStep)->Arg(100000)->Unit(benchmark::kMicrosecond);
