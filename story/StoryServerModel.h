#pragma once

#include <nlohmann/json_fwd.hpp>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/KeyedArchive.h"
#include "story/StorySceneServerModle.h"

// The exchange form of a whole story: a story reply mapped, the JSON text sent
// as "eventJson", and the archived form of a story.
class StoryServerModel {
  public:
    using Number = std::optional<long long>;
    using Text = std::optional<std::string>;

    Number status;  // of the reply it was made from
    Text message;
    Text title;
    Text storyDescription;  // "description"
    Text coverUrl;
    Number sid;  // "id": the event id
    Number rootId;
    Number parentId;
    Number createTime;
    Number lastUpdateTime;
    std::vector<std::shared_ptr<StorySceneServerModle>> storySceneServerModels;
    Number uid;
    Text avatarUrl;
    Text nickName;
    Text messageId;  // of the published event, from the create reply
    std::shared_ptr<const nlohmann::json> sceneArray;  // the reply's raw "scenes"

    StoryServerModel() = default;
    // The whole reply, envelope included.
    static std::shared_ptr<StoryServerModel> initWithDictionary(const nlohmann::json& reply);
    static std::shared_ptr<StoryServerModel> initWithStoryId(
        Number sid, Number parentId, Number rootId, Number uid, Text avatarUrl, Text nickName,
        Text title, Text description, Text coverUrl, Number lastUpdateTime, Number createTime,
        std::vector<std::shared_ptr<StorySceneServerModle>> sceneModels);

    // Writes the story keys and the scene list into the given entry (the
    // story's own, whose class is "Story").
    void encodeWithCoder(foundation::ArchiveObject& coder) const;
    static std::shared_ptr<StoryServerModel> initWithCoder(const foundation::ArchiveObject& coder);

    // The JSON text sent as "eventJson": members in the server's order,
    // absent texts as "" and absent numbers as 0.
    std::string description() const;
    // The same members, each scene as its own JSON text.
    nlohmann::ordered_json getModelDictionary() const;
};
