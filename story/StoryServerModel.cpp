/*
 * Converts a whole story between a server reply, a keyed archive entry and the JSON sent to the
 * server, and hands each scene to StorySceneServerModle. A reply is read in two layers: status and
 * message come from the envelope, and every story member and the scenes come from its "data"
 * object. Archiving writes into an entry the caller supplies and nests one child entry per
 * non-null scene under kListKey; decoding reads those children back by class name. The two JSON
 * builders share storyMembers and differ only in how scenes appear and in the extra "type".
 */
#include "story/StoryServerModel.h"

#include <nlohmann/json.hpp>

#include "story/StoryRecordFields.h"

using namespace storyfields;

std::shared_ptr<StoryServerModel> StoryServerModel::initWithDictionary(
    const nlohmann::json& reply) {
    auto m = std::make_shared<StoryServerModel>();
    m->status = number(reply, "status");
    m->message = text(reply, "message");
    // When the reply is not an object or has no "data", this is a null JSON value, and every story
    // member below is read from that.
    const nlohmann::json data =
        reply.is_object() && reply.contains("data") ? reply["data"] : nlohmann::json();
    m->sid = number(data, "id");
    m->uid = number(data, "uid");
    m->parentId = number(data, "parentId");
    m->rootId = number(data, "rootId");
    m->title = text(data, "title");
    m->storyDescription = text(data, "description");
    m->coverUrl = text(data, "coverUrl");
    m->avatarUrl = text(data, "avatarUrl");
    m->nickName = text(data, "nickName");
    m->createTime = number(data, "createTime");
    m->lastUpdateTime = number(data, "lastUpdateTime");
    // Scenes are mapped only when "scenes" is an array; otherwise sceneArray stays null and the
    // scene list stays empty. The raw array is kept beside the mapped records, one record per
    // element in the same order, so index i of each refers to the same scene.
    if (data.is_object() && data.contains("scenes") && data["scenes"].is_array()) {
        m->sceneArray = std::make_shared<const nlohmann::json>(data["scenes"]);
        for (const auto& scene : *m->sceneArray)
            m->storySceneServerModels.push_back(StorySceneServerModle::initWithDictionary(scene));
    }
    return m;
}

std::shared_ptr<StoryServerModel> StoryServerModel::initWithStoryId(
    Number sid, Number parentId, Number rootId, Number uid, Text avatarUrl, Text nickName,
    Text title, Text description, Text coverUrl, Number lastUpdateTime, Number createTime,
    std::vector<std::shared_ptr<StorySceneServerModle>> sceneModels) {
    // status, message, messageId and sceneArray are left unset, since only a mapped reply carries
    // them.
    auto m = std::make_shared<StoryServerModel>();
    m->sid = sid;
    m->parentId = parentId;
    m->rootId = rootId;
    m->uid = uid;
    m->avatarUrl = std::move(avatarUrl);
    m->nickName = std::move(nickName);
    m->title = std::move(title);
    m->storyDescription = std::move(description);
    m->coverUrl = std::move(coverUrl);
    m->lastUpdateTime = lastUpdateTime;
    m->createTime = createTime;
    m->storySceneServerModels = std::move(sceneModels);
    return m;
}

// Only the members below are archived; status, message, messageId and sceneArray do not survive a
// round trip through the archive.
void StoryServerModel::encodeWithCoder(foundation::ArchiveObject& coder) const {
    encode(coder, "sid", sid);
    encode(coder, "parentId", parentId);
    encode(coder, "rootId", rootId);
    encode(coder, "uid", uid);
    encode(coder, "avatarUrl", avatarUrl);
    encode(coder, "nickName", nickName);
    encode(coder, "title", title);
    encode(coder, "storyDescription", storyDescription);
    encodePath(coder, "coverUrl", coverUrl);
    encode(coder, "lastUpdateTime", lastUpdateTime);
    encode(coder, "createTime", createTime);
    std::vector<foundation::ArchiveValue> scenes;
    // Null scene pointers are skipped, so the archived list can be shorter than the vector and
    // later scenes shift to lower indexes.
    for (const auto& scene : storySceneServerModels)
        if (scene) scenes.emplace_back(scene->encodeWithCoder());
    coder.encodeList(scenes, kListKey);
}

std::shared_ptr<StoryServerModel> StoryServerModel::initWithCoder(
    const foundation::ArchiveObject& coder) {
    auto m = std::make_shared<StoryServerModel>();
    m->sid = decodeNumber(coder, "sid");
    m->parentId = decodeNumber(coder, "parentId");
    m->rootId = decodeNumber(coder, "rootId");
    m->uid = decodeNumber(coder, "uid");
    m->avatarUrl = decodeText(coder, "avatarUrl");
    m->nickName = decodeText(coder, "nickName");
    m->title = decodeText(coder, "title");
    m->storyDescription = decodeText(coder, "storyDescription");
    m->coverUrl = decodePath(coder, "coverUrl");
    m->lastUpdateTime = decodeNumber(coder, "lastUpdateTime");
    m->createTime = decodeNumber(coder, "createTime");
    // A missing list decodes as no scenes. Elements that are not objects, or whose class name
    // differs from the one StorySceneServerModle::encodeWithCoder writes, are skipped.
    for (const auto& value :
         coder.decodeListForKey(kListKey).value_or(std::vector<foundation::ArchiveValue>())) {
        if (auto scene = value.object(); scene && scene->className() == "StorySceneServerModle")
            m->storySceneServerModels.push_back(StorySceneServerModle::initWithCoder(*scene));
    }
    return m;
}

namespace {

// The eleven story members, in the order the server reads them.
nlohmann::ordered_json storyMembers(const StoryServerModel& m) {
    return {
        {"uid", orZero(m.uid)},
        {"parentId", orZero(m.parentId)},
        {"rootId", orZero(m.rootId)},
        {"id", orZero(m.sid)},
        {"avatarUrl", orEmpty(m.avatarUrl)},
        {"nickName", orEmpty(m.nickName)},
        {"title", orEmpty(m.title)},
        {"description", orEmpty(m.storyDescription)},
        {"coverUrl", orEmpty(m.coverUrl)},
        {"lastUpdateTime", orZero(m.lastUpdateTime)},
        {"createTime", orZero(m.createTime)},
    };
}

}  // namespace

nlohmann::ordered_json StoryServerModel::getModelDictionary() const {
    // Both builders start from the same eleven members, and ordered_json appends every later key
    // after createTime.
    nlohmann::ordered_json d = storyMembers(*this);
    d["scenes"] = nlohmann::ordered_json::array();
    // Here each non-null scene is its description() string, so "scenes" holds JSON texts rather
    // than objects.
    for (const auto& scene : storySceneServerModels)
        if (scene) d["scenes"].push_back(scene->description());
    return d;
}

std::string StoryServerModel::description() const {
    nlohmann::ordered_json d = storyMembers(*this);
    // Inserted after the eleven members, so "type" precedes "scenes" in the text. Unlike
    // getModelDictionary, the scenes below are nested objects.
    d["type"] = 1;
    d["scenes"] = nlohmann::ordered_json::array();
    for (const auto& scene : storySceneServerModels)
        if (scene) d["scenes"].push_back(scene->getModelDictionary());
    return prettyJson(d);
}
