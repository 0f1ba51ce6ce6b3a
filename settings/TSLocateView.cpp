/*
 * Backs the province and city picker with the bundled list, held as parsed JSON in provinces_. The
 * first column lists provinces and the second lists the cities of province_; choosing a province
 * resets the second column to its first city. Every read goes through the anonymous-namespace
 * helpers, which turn missing, mistyped or out-of-range data into an empty list, no text or 0
 * instead of failing.
 */
#include "settings/TSLocateView.h"

#include <nlohmann/json.hpp>

#include "platform/foundation/Bundle.h"

namespace {

// A shared empty array returned by reference, so it has to outlive every call.
const nlohmann::json kEmpty = nlohmann::json::array();

const nlohmann::json& citiesOf(const nlohmann::json& provinces, long index) {
    if (!provinces.is_array() || index < 0 || index >= static_cast<long>(provinces.size()))
        return kEmpty;
    const auto& p = provinces[static_cast<std::size_t>(index)];
    auto it = p.find("Cities");
    // A province without a "Cities" array yields this empty list, and so a second column with zero
    // rows.
    return it != p.end() && it->is_array() ? *it : kEmpty;
}

std::optional<std::string> text(const nlohmann::json& object, const char* key) {
    if (!object.is_object()) return std::nullopt;
    auto it = object.find(key);
    if (it == object.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

double number(const nlohmann::json& object, const char* key) {
    auto it = object.find(key);
    return it != object.end() && it->is_number() ? it->get<double>() : 0;
}

}  // namespace

std::shared_ptr<TSLocateView> TSLocateView::create(
    const std::string& title, std::weak_ptr<ui::ActionSheetDelegate> delegate) {
    auto sheet = std::make_shared<TSLocateView>(title, std::move(delegate));
    // Wired here rather than in the constructor because the sheet must already be held by a
    // shared_ptr to pass itself as data source and delegate.
    sheet->locatePicker_->setDataSource(std::static_pointer_cast<ui::PickerViewDataSource>(sheet));
    sheet->locatePicker_->setDelegate(std::static_pointer_cast<ui::PickerViewDelegate>(sheet));
    return sheet;
}

TSLocateView::TSLocateView(const std::string& title,
                           std::weak_ptr<ui::ActionSheetDelegate> delegate)
    : ZVPopupSheet(title, std::move(delegate), ui::PickerView::kDefaultHeight, "DDLocateView") {
    provinces_ = foundation::Bundle::main().propertyList("ProvincesAndCities");
    // A missing list leaves both columns empty and locate_ at its defaults.
    if (!provinces_) provinces_ = std::make_shared<const nlohmann::json>(kEmpty);
    locatePicker_ = std::make_shared<ui::PickerView>(
        gfx::Rect{0, contentTop(), frame().width(), ui::PickerView::kDefaultHeight});
    locatePicker_->setAutoresizingMask(ui::Autoresizing::FlexibleWidth);
    addSubview(locatePicker_);
    if (!provinces_->empty()) {
        locate_.state = text((*provinces_)[0], "State");
        chooseCity(0);
    }
}

long TSLocateView::pickerViewNumberOfRowsInComponent(ui::PickerView&, long component) {
    if (component == 0) return static_cast<long>(provinces_->size());
    if (component == 1) return static_cast<long>(citiesOf(*provinces_, province_).size());
    return 0;
}

std::optional<std::string> TSLocateView::pickerViewTitleForRow(ui::PickerView&, long row,
                                                               long component) {
    if (component == 0 && row >= 0 && row < static_cast<long>(provinces_->size()))
        return text((*provinces_)[static_cast<std::size_t>(row)], "State");
    const auto& cities = citiesOf(*provinces_, province_);
    if (component == 1 && row >= 0 && row < static_cast<long>(cities.size()))
        return text(cities[static_cast<std::size_t>(row)], "city");
    return std::nullopt;
}

void TSLocateView::pickerViewDidSelectRow(ui::PickerView& picker, long row, long component) {
    if (component == 0) {
        if (row < 0 || row >= static_cast<long>(provinces_->size())) return;
        // province_ is set before reloadComponent so the second column reloads from the new
        // province's cities.
        province_ = row;
        picker.selectRow(0, 1, false);
        picker.reloadComponent(1);
        locate_.state = text((*provinces_)[static_cast<std::size_t>(row)], "State");
        chooseCity(0);
    } else if (component == 1) {
        chooseCity(row);
    }
}

void TSLocateView::chooseCity(long row) {
    const auto& cities = citiesOf(*provinces_, province_);
    // An out-of-range row, or a province with no cities, leaves the previous city and coordinates
    // in locate_, while state already names the new province.
    if (row < 0 || row >= static_cast<long>(cities.size())) return;
    const auto& c = cities[static_cast<std::size_t>(row)];
    locate_.city = text(c, "city");
    locate_.latitude = number(c, "lat");
    locate_.longitude = number(c, "lon");
}
