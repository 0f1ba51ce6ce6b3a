/*
 * Routes links of the app's own scheme. handleOpenUrl strips the prefix and splits the target from
 * the query. It passes the parsed values to handleStory or handleUser, which read the id and
 * broadcast it to every ZVUrlSchemeDelegate on the bus from a main-queue task. The shared instance
 * holds no state, so these calls have no required order.
 */
#include "app/ZVUrlScheme.h"

#include "app/ZVExtensionCenter.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Value.h"

namespace {

constexpr std::string_view kScheme = "zorvelapp://";

// Always yields one more part than there are separators: "a&&b" gives "a", "", "b", and an empty
// text gives one empty part. On the last piece pos is npos, so substr takes the rest of the text.
std::vector<std::string> split(const std::string& text, char sep) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        auto pos = text.find(sep, start);
        parts.push_back(text.substr(start, pos - start));
        if (pos == std::string::npos) return parts;
        start = pos + 1;
    }
}

}  // namespace

ZVUrlScheme& ZVUrlScheme::sharedInstance() {
    static ZVUrlScheme instance;
    return instance;
}

ZVUrlScheme::QueryValues ZVUrlScheme::parseQuery(const std::string& query) {
    QueryValues values;
    for (const auto& piece : split(query, '&')) {
        if (piece.empty()) continue;
        auto kv = split(piece, '=');
        // So "a=b=c" (three parts), "a=" and "=b" are all dropped.
        if (kv.size() != 2 || kv[0].empty() || kv[1].empty()) continue;
        values[kv[0]] = kv[1];
    }
    return values;
}

std::uint64_t ZVUrlScheme::readId(const std::string& text) {
    return static_cast<std::uint64_t>(foundation::longLongValue(text));
}

bool ZVUrlScheme::handleOpenUrl(const std::string& absoluteUrl) {
    // Links of other schemes return false, so the caller can offer them to another handler.
    if (absoluteUrl.empty() || !absoluteUrl.starts_with(kScheme)) return false;
    const std::string rest = absoluteUrl.substr(kScheme.size());
    // The bare prefix is still claimed as the app's, with nothing routed.
    if (rest.empty()) return true;
    const auto mark = rest.find('?');
    // With no "?" mark is npos and the whole rest is the target; "story?id=7" gives target "story"
    // and query "id=7".
    const std::string target = rest.substr(0, mark);
    const QueryValues values =
        mark == std::string::npos ? QueryValues{} : parseQuery(rest.substr(mark + 1));
    // Unknown targets are still claimed with true but reach no delegate.
    if (target == "story")
        handleStory(values);
    else if (target == "user")
        handleUser(values);
    return true;
}

void ZVUrlScheme::handleStory(const QueryValues& values) {
    auto it = values.find("id");
    if (it == values.end()) return;
    // The id is read now, on the caller's thread; only the broadcast waits for the main queue.
    foundation::DispatchQueue::main().async([id = readId(it->second)] {
        zvbus::broadcast<ZVUrlSchemeDelegate>(
            [id](ZVUrlSchemeDelegate& d) { d.urlSchemeStory(id); });
    });
}

void ZVUrlScheme::handleUser(const QueryValues& values) {
    auto it = values.find("id");
    if (it == values.end()) return;
    foundation::DispatchQueue::main().async([id = readId(it->second)] {
        zvbus::broadcast<ZVUrlSchemeDelegate>(
            [id](ZVUrlSchemeDelegate& d) { d.urlSchemeUser(id); });
    });
}
