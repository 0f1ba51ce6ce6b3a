/*
 * Parses one page of the story list. The "events" array is kept whole and also turned into one
 * cover record per entry, alongside the paging context and the hasMore flag.
 */
#include "story/StoryListServerModle.h"

#include <nlohmann/json.hpp>

#include "platform/foundation/Value.h"
#include "story/StoryCoverInfoServerModle.h"

std::shared_ptr<StoryListServerModle> StoryListServerModle::initWithDictionary(
    const nlohmann::json& data) {
    auto page = std::make_shared<StoryListServerModle>();
    if (!data.is_object()) return page;
    if (auto it = data.find("events"); it != data.end() && it->is_array()) {
        // The array is copied once into a shared const value, and the records are built from that
        // copy.
        page->sceneCoverInfoArray = std::make_shared<const nlohmann::json>(*it);
        for (const auto& entry : *page->sceneCoverInfoArray)
            page->storyCoverInfoServerModles.push_back(
                StoryCoverInfoServerModle::initWithDictionary(entry));
    }
    if (auto it = data.find("context"); it != data.end() && it->is_string())
        page->context = it->get<std::string>();
    // A null "hasMore" reads as no further page.
    if (auto it = data.find("hasMore"); it != data.end())
        page->hasMore = foundation::Value(*it).boolValue();
    return page;
}
