/*
 * Builds replies and reply pages from server JSON; the page keeps the raw "replys" array and maps
 * each object in it to a reply.
 */
#include "feed/ZVReplyModel.h"

#include "messaging/ZVRecordMapping.h"

using json = nlohmann::json;

std::shared_ptr<ZVReplyModel> ZVReplyModel::initWithDictionary(const json& d) {
    auto reply = std::make_shared<ZVReplyModel>();
    zvrecord::readNumber(d, "id", reply->id);
    zvrecord::readNumber(d, "eventId", reply->eventId);
    zvrecord::readNumber(d, "uid", reply->uid);
    zvrecord::readText(d, "avatarUrl", reply->avatarUrl);
    zvrecord::readText(d, "nickName", reply->nickName);
    zvrecord::readText(d, "content", reply->content);
    zvrecord::readText(d, "resourceUrl", reply->resourceUrl);
    zvrecord::readNumber(d, "resourceType", reply->resourceType);
    zvrecord::readNumber(d, "createTime", reply->createTime);
    return reply;
}

std::shared_ptr<ZVReplyListModel> ZVReplyListModel::initWithDictionary(const json& d) {
    auto page = std::make_shared<ZVReplyListModel>();
    if (d.is_object()) {
        // A present array is copied and null clears it; any other type leaves tempArray empty, as
        // it started.
        if (auto it = d.find("replys"); it != d.end()) {
            if (it->is_array())
                page->tempArray = *it;
            else if (it->is_null())
                page->tempArray.reset();
        }
    }
    zvrecord::readText(d, "context", page->context);
    zvrecord::readFlag(d, "hasMore", page->hasMore);
    // Elements that are not objects are skipped, so replyList can be shorter than tempArray.
    if (page->tempArray)
        for (const json& element : *page->tempArray)
            if (element.is_object())
                page->replyList.push_back(ZVReplyModel::initWithDictionary(element));
    return page;
}
