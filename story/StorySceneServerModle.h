#pragma once

#include <nlohmann/json_fwd.hpp>

#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/KeyedArchive.h"

// The exchange form of one scene: mapped from a story reply, sent inside the
// story's "eventJson", and the archived form of the scene.
class StorySceneServerModle {
  public:
    using Number = std::optional<long long>;
    using Text = std::optional<std::string>;

    Number sceneId;    // 1-based position in the story
    Number sceneType;  // 1 image, 2 video, 3 plain text ("type")
    Text caption;
    Text content;
    Text backgroundAudioUrl;
    Text recordingUrl;
    Text videoThumbnailImgUrl;
    Number resourcePlayTime;
    Text resourceUrl;
    Number isEnd;  // 1 or 0
    Text transitionDesc;
    Text originalResourceUrl;

    StorySceneServerModle() = default;
    // One element of a reply's "scenes"; anything but an object gives an empty record.
    static std::shared_ptr<StorySceneServerModle> initWithDictionary(const nlohmann::json& d);
    static std::shared_ptr<StorySceneServerModle> initWithSceneId(
        Number sceneId, Number sceneType, Text caption, Text content, Text backgroundAudioUrl,
        Text recordingUrl, Text videoThumbnailImgUrl, Number resourcePlayTime, Text resourceUrl,
        bool isEnd, Text transition, Text originalResourceUrl);

    // Local paths are stored relative to the documents directory, so an
    // archive survives a move of the app's home.
    foundation::ArchiveObject encodeWithCoder() const;
    static std::shared_ptr<StorySceneServerModle> initWithCoder(
        const foundation::ArchiveObject& coder);

    // The scene's JSON object as the server reads it (no "originalResourceUrl").
    nlohmann::ordered_json getModelDictionary() const;
    // That object as pretty-printed JSON text.
    std::string description() const;
};
