/*
 * Converts one story scene between three forms: a server JSON object, a keyed archive entry of
 * class "StorySceneServerModle", and the JSON object the server reads back. Each factory builds a
 * fresh record on the heap. getModelDictionary fills absent values with 0 or "", and description
 * pretty-prints that same object; StoryServerModel embeds that text once per scene. The archive
 * keys mostly follow the member names, but the JSON keys do not always: the scene type is "type"
 * in JSON and "sceneType" in the archive.
 */
#include "story/StorySceneServerModle.h"

#include <nlohmann/json.hpp>

#include "story/StoryRecordFields.h"

using namespace storyfields;

std::shared_ptr<StorySceneServerModle> StorySceneServerModle::initWithDictionary(
    const nlohmann::json& d) {
    auto m = std::make_shared<StorySceneServerModle>();
    m->sceneId = number(d, "sceneId");
    m->sceneType = number(d, "type");
    m->caption = text(d, "caption");
    m->content = text(d, "content");
    m->backgroundAudioUrl = text(d, "backgroundAudioUrl");
    m->videoThumbnailImgUrl = text(d, "videoThumbnailImgUrl");
    m->recordingUrl = text(d, "recordingUrl");
    m->resourcePlayTime = number(d, "resourcePlayTime");
    // isEnd keeps the reply's number as given, not narrowed to 0 or 1; only getModelDictionary
    // narrows it.
    m->isEnd = number(d, "isEnd");
    m->transitionDesc = text(d, "transitionDesc");
    m->resourceUrl = text(d, "resourceUrl");
    m->originalResourceUrl = text(d, "originalResourceUrl");
    return m;
}

// The argument order differs from the member order: recordingUrl comes before
// videoThumbnailImgUrl, and isEnd arrives as a bool rather than a number.
std::shared_ptr<StorySceneServerModle> StorySceneServerModle::initWithSceneId(
    Number sceneId, Number sceneType, Text caption, Text content, Text backgroundAudioUrl,
    Text recordingUrl, Text videoThumbnailImgUrl, Number resourcePlayTime, Text resourceUrl,
    bool isEnd, Text transition, Text originalResourceUrl) {
    auto m = std::make_shared<StorySceneServerModle>();
    m->sceneId = sceneId;
    m->sceneType = sceneType;
    m->caption = std::move(caption);
    m->content = std::move(content);
    m->backgroundAudioUrl = std::move(backgroundAudioUrl);
    m->recordingUrl = std::move(recordingUrl);
    m->videoThumbnailImgUrl = std::move(videoThumbnailImgUrl);
    m->resourcePlayTime = resourcePlayTime;
    m->resourceUrl = std::move(resourceUrl);
    // True becomes 1 and false becomes 0, so a record built here always has isEnd set, unlike one
    // mapped from a reply.
    m->isEnd = isEnd ? 1 : 0;
    m->transitionDesc = std::move(transition);
    m->originalResourceUrl = std::move(originalResourceUrl);
    return m;
}

foundation::ArchiveObject StorySceneServerModle::encodeWithCoder() const {
    // StoryServerModel::initWithCoder checks this class name before decoding a scene entry, so
    // renaming it here drops every archived scene on decode.
    foundation::ArchiveObject coder("StorySceneServerModle");
    encode(coder, "sceneId", sceneId);
    encode(coder, "sceneType", sceneType);
    encode(coder, "caption", caption);
    encode(coder, "content", content);
    // URL members go through encodePath and come back through decodePath, while caption, content
    // and transitionDesc stay plain text.
    encodePath(coder, "backgroundAudioUrl", backgroundAudioUrl);
    encodePath(coder, "videoThumbnailImgUrl", videoThumbnailImgUrl);
    encodePath(coder, "resourceUrl", resourceUrl);
    encode(coder, "resourcePlayTime", resourcePlayTime);
    encode(coder, "isEnd", isEnd);
    encode(coder, "transitionDesc", transitionDesc);
    encodePath(coder, "recordingUrl", recordingUrl);
    encodePath(coder, "originalResourceUrl", originalResourceUrl);
    return coder;
}

std::shared_ptr<StorySceneServerModle> StorySceneServerModle::initWithCoder(
    const foundation::ArchiveObject& coder) {
    auto m = std::make_shared<StorySceneServerModle>();
    // Each key read here must match the one written in encodeWithCoder; a key renamed on only one
    // side loses that member across a round trip.
    m->sceneId = decodeNumber(coder, "sceneId");
    m->sceneType = decodeNumber(coder, "sceneType");
    m->caption = decodeText(coder, "caption");
    m->content = decodeText(coder, "content");
    m->backgroundAudioUrl = decodePath(coder, "backgroundAudioUrl");
    m->videoThumbnailImgUrl = decodePath(coder, "videoThumbnailImgUrl");
    m->resourceUrl = decodePath(coder, "resourceUrl");
    m->resourcePlayTime = decodeNumber(coder, "resourcePlayTime");
    m->isEnd = decodeNumber(coder, "isEnd");
    m->transitionDesc = decodeText(coder, "transitionDesc");
    m->recordingUrl = decodePath(coder, "recordingUrl");
    m->originalResourceUrl = decodePath(coder, "originalResourceUrl");
    return m;
}

nlohmann::ordered_json StorySceneServerModle::getModelDictionary() const {
    // ordered_json keeps this insertion order in the output, so "content" precedes "caption".
    // isEnd becomes 1 only when it is set and non-zero: a stored 2 gives 1, and 0 or absent gives
    // 0.
    return {
        {"sceneId", orZero(sceneId)},
        {"type", orZero(sceneType)},
        {"content", orEmpty(content)},
        {"caption", orEmpty(caption)},
        {"backgroundAudioUrl", orEmpty(backgroundAudioUrl)},
        {"videoThumbnailImgUrl", orEmpty(videoThumbnailImgUrl)},
        {"resourceUrl", orEmpty(resourceUrl)},
        {"resourcePlayTime", orZero(resourcePlayTime)},
        {"isEnd", isEnd && *isEnd != 0 ? 1 : 0},
        {"transitionDesc", orEmpty(transitionDesc)},
        {"recordingUrl", orEmpty(recordingUrl)},
    };
}

std::string StorySceneServerModle::description() const {
    // StoryServerModel::getModelDictionary embeds this text, not a nested object, for each scene.
    return prettyJson(getModelDictionary());
}
