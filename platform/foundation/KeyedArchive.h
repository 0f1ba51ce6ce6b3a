#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace foundation {

using Bytes = std::vector<std::uint8_t>;
class ArchiveObject;

// One archived value: a boolean, a 64-bit integer, a double, a text, bytes, a
// list of values or an object. Reading it as another kind never throws.
class ArchiveValue {
  public:
    enum class Kind { Null, Boolean, Integer, Double, Text, Bytes, List, Object };

    ArchiveValue();  // null
    ArchiveValue(bool value);
    template <class T>
    requires(std::is_integral_v<T> && !std::is_same_v<T, bool>) ArchiveValue(T value)
        : ArchiveValue(Int64Tag{}, static_cast<std::int64_t>(value)) {}
    ArchiveValue(double value);
    ArchiveValue(std::string_view text);
    ArchiveValue(const char* text) : ArchiveValue(std::string_view(text)) {}
    ArchiveValue(const std::string& text) : ArchiveValue(std::string_view(text)) {}
    ArchiveValue(const Bytes& bytes);
    ArchiveValue(const std::vector<ArchiveValue>& list);
    ArchiveValue(const ArchiveObject& object);
    ArchiveValue(const ArchiveValue& other);
    ArchiveValue(ArchiveValue&& other) noexcept;
    ArchiveValue& operator=(const ArchiveValue& other);
    ArchiveValue& operator=(ArchiveValue&& other) noexcept;
    ~ArchiveValue();

    Kind kind() const;
    bool isNull() const { return kind() == Kind::Null; }
    // Numbers and booleans convert into each other; a numeric text reads as
    // its number; anything else is false or 0.
    bool boolValue() const;
    std::int64_t int64Value() const;
    double doubleValue() const;
    std::optional<std::string> text() const;
    std::optional<Bytes> bytes() const;
    std::optional<std::vector<ArchiveValue>> list() const;
    std::optional<ArchiveObject> object() const;

  private:
    friend class ArchiveObject;
    struct Int64Tag {};
    ArchiveValue(Int64Tag, std::int64_t value);
    explicit ArchiveValue(nlohmann::json encoded);

    std::unique_ptr<nlohmann::json> json_;  // the value in its file form
};

// An archived object: a class name and values under keys. Decoding a missing
// key gives false, 0 or none, so a caller tests containsValueForKey to apply
// its own default for a missing key.
class ArchiveObject {
  public:
    explicit ArchiveObject(std::string className);
    ArchiveObject(const ArchiveObject& other);
    ArchiveObject(ArchiveObject&& other) noexcept;
    ArchiveObject& operator=(const ArchiveObject& other);
    ArchiveObject& operator=(ArchiveObject&& other) noexcept;
    ~ArchiveObject();

    const std::string& className() const { return className_; }
    std::vector<std::string> allKeys() const;
    bool containsValueForKey(std::string_view key) const;

    void encodeBool(bool value, std::string_view key);
    void encodeInt64(std::int64_t value, std::string_view key);
    void encodeDouble(double value, std::string_view key);
    void encodeString(std::string_view value, std::string_view key);
    void encodeBytes(const Bytes& value, std::string_view key);
    void encodeList(const std::vector<ArchiveValue>& value, std::string_view key);
    void encodeObject(const ArchiveObject& value, std::string_view key);
    void encodeValue(const ArchiveValue& value, std::string_view key);
    void removeValueForKey(std::string_view key);

    bool decodeBoolForKey(std::string_view key) const;
    std::int64_t decodeInt64ForKey(std::string_view key) const;
    double decodeDoubleForKey(std::string_view key) const;
    std::optional<std::string> decodeStringForKey(std::string_view key) const;
    std::optional<Bytes> decodeBytesForKey(std::string_view key) const;
    std::optional<std::vector<ArchiveValue>> decodeListForKey(std::string_view key) const;
    std::optional<ArchiveObject> decodeObjectForKey(std::string_view key) const;
    ArchiveValue decodeValueForKey(std::string_view key) const;  // null when missing
    // The value, or whenMissing when the archive lacks the key.
    bool decodeBoolForKey(std::string_view key, bool whenMissing) const;
    std::int64_t decodeInt64ForKey(std::string_view key, std::int64_t whenMissing) const;
    double decodeDoubleForKey(std::string_view key, double whenMissing) const;

  private:
    friend class ArchiveValue;
    friend class KeyedArchiver;
    friend class KeyedUnarchiver;
    ArchiveObject(std::string className, nlohmann::json values);
    nlohmann::json encoded() const;
    static std::optional<ArchiveObject> fromEncoded(const nlohmann::json& json);

    std::string className_;
    std::unique_ptr<nlohmann::json> values_;
};

// Whole archives: one root object per file, a JSON document, replaced whole
// and atomically, so a write cut off half-way leaves the previous archive.
class KeyedArchiver {
  public:
    static std::string archivedData(const ArchiveObject& root);
    static bool archiveRootObject(const ArchiveObject& root, const std::filesystem::path& file);
};

class KeyedUnarchiver {
  public:
    // None for a missing, unreadable or damaged archive.
    static std::optional<ArchiveObject> unarchiveObject(std::string_view data);
    static std::optional<ArchiveObject> unarchiveObjectWithFile(const std::filesystem::path& file);
};

}  // namespace foundation
