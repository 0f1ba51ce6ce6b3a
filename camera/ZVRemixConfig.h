#pragma once

#include <nlohmann/json_fwd.hpp>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/Error.h"
#include "platform/foundation/Value.h"

// JSON as the app's own literals and resource files write it: a comma just
// before a closing bracket or brace is accepted. None when it is not JSON.
std::optional<nlohmann::json> ZVParseLenientJson(std::string_view text);

// The contents of a remix resource folder's "config.json". Values are kept as
// the file writes them (a number may be written as text); readers convert.
class ZVRemixConfig {
  public:
    // Keeps the known keys of an object; anything else gives an empty config.
    static std::shared_ptr<ZVRemixConfig> initWithDictionary(const nlohmann::json& dictionary);
    // None, with the reason, when the file is missing, unreadable or not an object.
    static std::shared_ptr<ZVRemixConfig> contentsOfFile(const std::string& path,
                                                         foundation::Error* error = nullptr);

    ZVRemixConfig();
    ~ZVRemixConfig();

    // Absent for a key the file does not have or that is not a config key.
    foundation::Value value(std::string_view key) const;
    // Present and not null: the value as a number (a numeric text read as one).
    std::optional<double> number(std::string_view key) const;
    // The whole-number value; 0 when missing.
    long long wholeNumber(std::string_view key) const;
    // Present and not null: the value as text.
    std::optional<std::string> text(std::string_view key) const;

    foundation::Value name() const { return value("name"); }
    foundation::Value type() const { return value("type"); }
    foundation::Value subtype() const { return value("subtype"); }
    foundation::Value width() const { return value("width"); }
    foundation::Value height() const { return value("height"); }
    foundation::Value duration() const { return value("duration"); }
    foundation::Value isHasSound() const { return value("isHasSound"); }
    foundation::Value centerX() const { return value("centerX"); }
    foundation::Value centerY() const { return value("centerY"); }
    foundation::Value fontName() const { return value("fontName"); }
    foundation::Value fontColor() const { return value("fontColor"); }
    foundation::Value fontSize() const { return value("fontSize"); }
    foundation::Value shadowRadius() const { return value("shadowRadius"); }
    foundation::Value shadowColor() const { return value("shadowColor"); }
    foundation::Value outlineWidth() const { return value("outlineWidth"); }
    foundation::Value outlineColor() const { return value("outlineColor"); }
    foundation::Value outlineColorAlpha() const { return value("outlineColorAlpha"); }
    foundation::Value rate() const { return value("rate"); }
    foundation::Value pitch() const { return value("pitch"); }
    foundation::Value tempo() const { return value("tempo"); }
    foundation::Value speed() const { return value("speed"); }
    foundation::Value volume() const { return value("volume"); }
    foundation::Value bgvolume() const { return value("bgvolume"); }

  private:
    std::unique_ptr<nlohmann::json> values_;
};
