/*
 * Builds one page of posts from the server's list object.
 */
#include "feed/ZVSquareModel.h"

#include "feed/ZVPostModel.h"
#include "messaging/ZVRecordMapping.h"

std::shared_ptr<ZVSquareModel> ZVSquareModel::initWithDictionary(const nlohmann::json& d) {
    auto page = std::make_shared<ZVSquareModel>();
    // A missing or non-array "list" leaves tempArray empty and the page without posts; each object
    // element becomes a server post with no localId.
    if (d.is_object())
        if (auto it = d.find("list"); it != d.end() && it->is_array()) page->tempArray = *it;
    zvrecord::readText(d, "context", page->context);
    zvrecord::readFlag(d, "hasMore", page->hasMore);
    if (page->tempArray)
        for (const auto& element : *page->tempArray)
            if (element.is_object())
                page->posts.push_back(ZVPostModel::initWithDictionary(element));
    return page;
}
