/*
 * Keeps every value in its file form as a heap-held nlohmann json. Each ArchiveValue owns one, and
 * each ArchiveObject owns its values map. Encoding copies a value's json under a key. Decoding
 * wraps the stored json in a fresh ArchiveValue and reads it as the kind asked for, with
 * single-key tagged objects standing for bytes and for non-finite doubles. KeyedArchiver wraps the
 * root object in a document with an archiver mark and a version and writes it through
 * FileManager::writeAtomically; KeyedUnarchiver checks the mark and rebuilds the root.
 */
#include "platform/foundation/KeyedArchive.h"

#include <nlohmann/json.hpp>

#include <cmath>

#include "platform/crypto/Base64.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Value.h"

namespace foundation {

using nlohmann::json;

// File form: {"archiver": "zorvel.keyed-archive", "version": 1, "root": OBJECT}
// OBJECT = {"$class": name, "$values": {key: VALUE}}; VALUE is a JSON boolean,
// integer, float, text, array of VALUE, OBJECT, {"$bytes": base64} or, for a
// double JSON cannot hold, {"$double": "nan" | "inf" | "-inf"}.
namespace {

// Both are written into every archive, but unarchiveObject checks only the archiver mark and never
// reads the version back.
constexpr const char* kArchiver = "zorvel.keyed-archive";
constexpr int kVersion = 1;

std::string toBase64(const Bytes& bytes) {
    return crypto::base64Encode({reinterpret_cast<const char*>(bytes.data()), bytes.size()});
}

// None when base64Decode fails, so a damaged $bytes entry reads as no bytes rather than as empty
// bytes.
std::optional<Bytes> fromBase64(std::string_view text) {
    auto decoded = crypto::base64Decode(text);
    if (!decoded) return std::nullopt;
    return Bytes(decoded->begin(), decoded->end());
}

// JSON has no NaN or infinity, so those become tagged objects while every finite double stays a
// plain number; e.g. -1.0/0.0 encodes as {"$double": "-inf"}.
json encodeDouble(double value) {
    if (std::isnan(value)) return json{{"$double", "nan"}};
    if (std::isinf(value)) return json{{"$double", value < 0 ? "-inf" : "inf"}};
    return json(value);
}

// A tag counts only as the sole key of an object with text under it; an object that also has other
// keys, or holds a number under the tag, is not taken as tagged.
bool isTagged(const json& j, const char* tag) {
    return j.is_object() && j.size() == 1 && j.contains(tag) && j[tag].is_string();
}

// Any tag text other than "inf" or "-inf", including "nan", reads as NaN.
std::optional<double> taggedDouble(const json& j) {
    if (!isTagged(j, "$double")) return std::nullopt;
    const auto& text = j["$double"].get_ref<const std::string&>();
    if (text == "inf") return HUGE_VAL;
    if (text == "-inf") return -HUGE_VAL;
    return NAN;
}

// Keys besides $class and $values are not checked and are tolerated.
bool isObjectForm(const json& j) {
    return j.is_object() && j.contains("$class") && j["$class"].is_string() &&
           j.contains("$values") && j["$values"].is_object();
}

}  // namespace

// ---- ArchiveValue

ArchiveValue::ArchiveValue() : json_(std::make_unique<json>(nullptr)) {}
ArchiveValue::ArchiveValue(bool value) : json_(std::make_unique<json>(value)) {}
// Every integral type but bool reaches this through the header's template, widened to int64, so
// the json holds a signed integer.
ArchiveValue::ArchiveValue(Int64Tag, std::int64_t value) : json_(std::make_unique<json>(value)) {}
ArchiveValue::ArchiveValue(double value) : json_(std::make_unique<json>(encodeDouble(value))) {}
ArchiveValue::ArchiveValue(std::string_view text)
    : json_(std::make_unique<json>(std::string(text))) {}
ArchiveValue::ArchiveValue(const Bytes& bytes)
    : json_(std::make_unique<json>(json{{"$bytes", toBase64(bytes)}})) {}
// Each element's json is copied in, so the list holds the elements' file form and not the
// ArchiveValues themselves.
ArchiveValue::ArchiveValue(const std::vector<ArchiveValue>& list)
    : json_(std::make_unique<json>(json::array())) {
    for (const auto& v : list) json_->push_back(*v.json_);
}
// An object is stored in its full $class/$values form so that kind() and object() can recognise it
// later.
ArchiveValue::ArchiveValue(const ArchiveObject& object)
    : json_(std::make_unique<json>(object.encoded())) {}
ArchiveValue::ArchiveValue(json encoded) : json_(std::make_unique<json>(std::move(encoded))) {}

ArchiveValue::ArchiveValue(const ArchiveValue& other)
    : json_(std::make_unique<json>(*other.json_)) {}
// The moved-from value is left holding a null json rather than an empty pointer, so every member
// that dereferences json_ still works on it.
ArchiveValue::ArchiveValue(ArchiveValue&& other) noexcept
    : json_(std::exchange(other.json_, std::make_unique<json>(nullptr))) {}
ArchiveValue& ArchiveValue::operator=(const ArchiveValue& other) {
    if (this != &other) *json_ = *other.json_;
    return *this;
}
// Swapping hands other the old json, so json_ stays non-null in both.
ArchiveValue& ArchiveValue::operator=(ArchiveValue&& other) noexcept {
    std::swap(json_, other.json_);
    return *this;
}
ArchiveValue::~ArchiveValue() = default;

// Integers count as Integer whether signed or unsigned. Objects are told apart by checking bytes
// first, then double, then class form.
ArchiveValue::Kind ArchiveValue::kind() const {
    const json& j = *json_;
    switch (j.type()) {
        case json::value_t::boolean:
            return Kind::Boolean;
        case json::value_t::number_integer:
        case json::value_t::number_unsigned:
            return Kind::Integer;
        case json::value_t::number_float:
            return Kind::Double;
        case json::value_t::string:
            return Kind::Text;
        case json::value_t::array:
            return Kind::List;
        case json::value_t::object:
            if (isTagged(j, "$bytes")) return Kind::Bytes;
            if (isTagged(j, "$double")) return Kind::Double;
            if (isObjectForm(j)) return Kind::Object;
            // An object matching no form, such as {"x":1}, reads as Null.
            return Kind::Null;
        default:
            return Kind::Null;
    }
}

bool ArchiveValue::boolValue() const {
    // Tagged doubles are handled before Value sees the tag object: infinities read as true and NaN
    // as false.
    if (auto d = taggedDouble(*json_)) return !std::isnan(*d);
    return Value(*json_).boolValue();
}

std::int64_t ArchiveValue::int64Value() const {
    if (auto d = taggedDouble(*json_)) return longLongValue(*d);
    return Value(*json_).longLongValue();
}

double ArchiveValue::doubleValue() const {
    if (auto d = taggedDouble(*json_)) return *d;
    return Value(*json_).doubleValue();
}

std::optional<std::string> ArchiveValue::text() const {
    return Value(*json_).string();
}

std::optional<Bytes> ArchiveValue::bytes() const {
    // A tag whose text is not valid base64 gives none, as any non-bytes value does.
    if (!isTagged(*json_, "$bytes")) return std::nullopt;
    return fromBase64((*json_)["$bytes"].get_ref<const std::string&>());
}

// Each element becomes its own ArchiveValue with a copied json, so changing the result never
// touches this value.
std::optional<std::vector<ArchiveValue>> ArchiveValue::list() const {
    if (!json_->is_array()) return std::nullopt;
    std::vector<ArchiveValue> out;
    out.reserve(json_->size());
    for (const auto& element : *json_) out.push_back(ArchiveValue(element));
    return out;
}

std::optional<ArchiveObject> ArchiveValue::object() const {
    return ArchiveObject::fromEncoded(*json_);
}

// ---- ArchiveObject

ArchiveObject::ArchiveObject(std::string className)
    : className_(std::move(className)), values_(std::make_unique<json>(json::object())) {}
ArchiveObject::ArchiveObject(std::string className, json values)
    : className_(std::move(className)), values_(std::make_unique<json>(std::move(values))) {}
ArchiveObject::ArchiveObject(const ArchiveObject& other)
    : className_(other.className_), values_(std::make_unique<json>(*other.values_)) {}
// Like ArchiveValue's move, this leaves other with an empty map rather than a null pointer.
ArchiveObject::ArchiveObject(ArchiveObject&& other) noexcept
    : className_(std::move(other.className_)),
      values_(std::exchange(other.values_, std::make_unique<json>(json::object()))) {}
ArchiveObject& ArchiveObject::operator=(const ArchiveObject& other) {
    if (this != &other) {
        className_ = other.className_;
        *values_ = *other.values_;
    }
    return *this;
}
ArchiveObject& ArchiveObject::operator=(ArchiveObject&& other) noexcept {
    std::swap(className_, other.className_);
    std::swap(values_, other.values_);
    return *this;
}
ArchiveObject::~ArchiveObject() = default;

std::vector<std::string> ArchiveObject::allKeys() const {
    return Value(*values_).keys();
}

bool ArchiveObject::containsValueForKey(std::string_view key) const {
    return values_->find(key) != values_->end();
}

// Replaces any earlier value under the same key. The json is copied, so later changes to value do
// not reach the archive.
void ArchiveObject::encodeValue(const ArchiveValue& value, std::string_view key) {
    (*values_)[std::string(key)] = *value.json_;
}
// Each typed encoder goes through the matching ArchiveValue constructor; e.g. encodeDouble(NAN)
// stores {"$double": "nan"}.
void ArchiveObject::encodeBool(bool value, std::string_view key) {
    encodeValue(value, key);
}
void ArchiveObject::encodeInt64(std::int64_t value, std::string_view key) {
    encodeValue(value, key);
}
void ArchiveObject::encodeDouble(double value, std::string_view key) {
    encodeValue(value, key);
}
void ArchiveObject::encodeString(std::string_view value, std::string_view key) {
    encodeValue(value, key);
}
void ArchiveObject::encodeBytes(const Bytes& value, std::string_view key) {
    encodeValue(value, key);
}
void ArchiveObject::encodeList(const std::vector<ArchiveValue>& value, std::string_view key) {
    encodeValue(value, key);
}
void ArchiveObject::encodeObject(const ArchiveObject& value, std::string_view key) {
    encodeValue(value, key);
}
// Erasing a key that is not there changes nothing.
void ArchiveObject::removeValueForKey(std::string_view key) {
    values_->erase(std::string(key));
}

// Every typed decoder reads through this null value, which is how a missing key gives their false,
// 0 or none.
ArchiveValue ArchiveObject::decodeValueForKey(std::string_view key) const {
    auto it = values_->find(key);
    return it == values_->end() ? ArchiveValue() : ArchiveValue(*it);
}
bool ArchiveObject::decodeBoolForKey(std::string_view key) const {
    return decodeValueForKey(key).boolValue();
}
std::int64_t ArchiveObject::decodeInt64ForKey(std::string_view key) const {
    return decodeValueForKey(key).int64Value();
}
double ArchiveObject::decodeDoubleForKey(std::string_view key) const {
    return decodeValueForKey(key).doubleValue();
}
std::optional<std::string> ArchiveObject::decodeStringForKey(std::string_view key) const {
    return decodeValueForKey(key).text();
}
std::optional<Bytes> ArchiveObject::decodeBytesForKey(std::string_view key) const {
    return decodeValueForKey(key).bytes();
}
std::optional<std::vector<ArchiveValue>> ArchiveObject::decodeListForKey(
    std::string_view key) const {
    return decodeValueForKey(key).list();
}
std::optional<ArchiveObject> ArchiveObject::decodeObjectForKey(std::string_view key) const {
    return decodeValueForKey(key).object();
}

// Presence alone decides: a key holding a value of another kind still decodes from the stored
// value and never gives whenMissing.
bool ArchiveObject::decodeBoolForKey(std::string_view key, bool whenMissing) const {
    return containsValueForKey(key) ? decodeBoolForKey(key) : whenMissing;
}
std::int64_t ArchiveObject::decodeInt64ForKey(std::string_view key,
                                              std::int64_t whenMissing) const {
    return containsValueForKey(key) ? decodeInt64ForKey(key) : whenMissing;
}
double ArchiveObject::decodeDoubleForKey(std::string_view key, double whenMissing) const {
    return containsValueForKey(key) ? decodeDoubleForKey(key) : whenMissing;
}

// Rebuilds the file form on each call, copying the whole values map.
json ArchiveObject::encoded() const {
    return json{{"$class", className_}, {"$values", *values_}};
}

// The class name and values map are copied out of j; any other keys in j are dropped.
std::optional<ArchiveObject> ArchiveObject::fromEncoded(const json& j) {
    if (!isObjectForm(j)) return std::nullopt;
    return ArchiveObject(j["$class"].get<std::string>(), j["$values"]);
}

// ---- Whole archives

std::string KeyedArchiver::archivedData(const ArchiveObject& root) {
    // dump's replace handler swaps invalid UTF-8 sequences for U+FFFD, so such a text reads back
    // changed.
    json doc{{"archiver", kArchiver}, {"version", kVersion}, {"root", root.encoded()}};
    // Texts from outside may hold broken UTF-8: keep the archive writable.
    return doc.dump(-1, ' ', false, json::error_handler_t::replace);
}

bool KeyedArchiver::archiveRootObject(const ArchiveObject& root,
                                      const std::filesystem::path& file) {
    // Uses the default FileAccess::Shared (mode 0644); false when any step of the atomic write
    // fails.
    return FileManager::writeAtomically(file, archivedData(root));
}

std::optional<ArchiveObject> KeyedUnarchiver::unarchiveObject(std::string_view data) {
    // Exceptions are off: text that is not JSON gives a discarded value, which is not an object,
    // so the result is none.
    json doc = json::parse(data, nullptr, false);
    if (!doc.is_object()) return std::nullopt;
    auto archiver = doc.find("archiver");
    // Only the mark is compared, so a document with any version, or none, is accepted.
    if (archiver == doc.end() || *archiver != kArchiver) return std::nullopt;
    auto root = doc.find("root");
    // A root that is not in object form also gives none, through fromEncoded.
    if (root == doc.end()) return std::nullopt;
    return ArchiveObject::fromEncoded(*root);
}

std::optional<ArchiveObject> KeyedUnarchiver::unarchiveObjectWithFile(
    const std::filesystem::path& file) {
    // A missing file, a directory or a read error gives none before any parsing.
    auto data = FileManager::readFile(file);
    if (!data) return std::nullopt;
    return unarchiveObject(*data);
}

}  // namespace foundation
