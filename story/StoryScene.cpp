/*
 * Implements the scene kinds of a story: reading a scene from its server record, writing it back,
 * copying it, listing its files and comparing scenes. The base class holds the common fields and
 * the branch conditions. The subclasses add their media fields through the virtual
 * updateUseServerSceneModel, fillSceneModel, copy, resources, localResources and isOfMyKind.
 * Conditions travel to and from the server as a transition text: parseTransitionDesc reads it,
 * transitionText rebuilds it, and isCondition is derived from the parsed map whenever a record is
 * read.
 */
#include "story/StoryScene.h"

#include <cstdio>

#include "app/ZVUUID.h"
#include "platform/foundation/Value.h"
#include "story/StorySceneServerModle.h"

namespace {

// Splits at every separator and keeps empty pieces: "a||b" gives "a", "", "b", and "" gives one
// empty piece. When end is npos, substr clamps the length, so the last piece runs to the end of
// the text.
std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::string::size_type start = 0;
    while (true) {
        auto end = text.find(separator, start);
        parts.push_back(text.substr(start, end - start));
        if (end == std::string::npos) return parts;
        start = end + 1;
    }
}

// Present: neither none nor the empty text.
void appendPresent(std::vector<std::string>& list, const StoryScene::Text& text) {
    if (text && !text->empty()) list.push_back(*text);
}

// Used only by description; an unknown type prints as the base name.
const char* className(long long type) {
    switch (type) {
        case 1:
            return "ImageStoryScene";
        case 2:
            return "VideoStoryScene";
        case 3:
            return "PlainTextStoryScene";
    }
    return "StoryScene";
}

}  // namespace

// Every constructed scene gets a fresh uuid, so copies built through the constructors never equal
// their source.
StoryScene::StoryScene(long long type) : uuid(ZVUUID::CreateUUID()), storySceneType_(type) {}

void StoryScene::updateUseServerSceneModel(const StorySceneServerModle& r) {
    caption = r.caption;
    content = r.content;
    // A record without a type gives 0, and a missing or zero isEnd gives false.
    storySceneType_ = r.sceneType.value_or(0);
    isEnd = r.isEnd.value_or(0) != 0;
    transitionDesc = r.transitionDesc;
    backgroundAudioUrl = r.backgroundAudioUrl;
    recordingUrl = r.recordingUrl;
    // The map is rebuilt from the record's text. isCondition becomes true only when at least one
    // valid piece was found.
    conditions = parseTransitionDesc(transitionDesc);
    isCondition = conditions && !conditions->empty();
}

std::optional<StoryScene::Conditions> StoryScene::parseTransitionDesc(const Text& text) {
    std::optional<Conditions> map;
    if (!text) return map;
    for (const std::string& piece : split(*text, '|')) {
        auto parts = split(piece, '&');
        // Each piece needs exactly three '&' fields (ordinal, condition text, target), and the
        // ordinal is ignored. For example, "1&Left&2|2&Right&3" gives {Left: 2, Right: 3}. A
        // repeated key keeps the last target.
        if (parts.size() != 3) continue;
        // The map is created only on the first valid piece, so text with no valid piece yields
        // none rather than an empty map.
        if (!map) map.emplace();
        (*map)[parts[1]] = foundation::longLongValue(parts[2]);
    }
    return map;
}

std::string StoryScene::transitionText(const std::optional<Conditions>& conditions) {
    std::string text;
    if (!conditions) return text;
    // Ordinals are renumbered from 1 in the map's sorted key order, so {Right: 3, Left: 2} is
    // written as "1&Left&2|2&Right&3".
    int ordinal = 0;
    for (const auto& [key, target] : *conditions) {
        if (ordinal > 0) text += "|";
        text += std::to_string(++ordinal) + "&" + key + "&" + std::to_string(target);
    }
    return text;
}

std::shared_ptr<StorySceneServerModle> StoryScene::getSceneModel(long long n) const {
    auto r = std::make_shared<StorySceneServerModle>();
    r->sceneId = n;
    r->sceneType = storySceneType_;
    r->caption = caption;
    r->content = content;
    r->isEnd = isEnd ? 1 : 0;
    r->backgroundAudioUrl = backgroundAudioUrl;
    r->recordingUrl = recordingUrl;
    // The text is rebuilt from the map, so an absent map is sent as "" whatever transitionDesc
    // holds.
    r->transitionDesc = transitionText(conditions);
    // Runs last, so a subclass adds its media fields after the common ones.
    fillSceneModel(*r);
    return r;
}

void StoryScene::addCondition(const std::string& key, std::optional<long long> index) {
    // The map is created even for a removal, so removing from a scene without conditions leaves an
    // empty map. isCondition is not changed here.
    if (!conditions) conditions.emplace();
    if (index)
        (*conditions)[key] = *index;
    else
        conditions->erase(key);
}

// Copies every common field except uuid and type; the copy keeps its own new uuid and its
// constructor's type.
void StoryScene::copyBaseInto(StoryScene& c) const {
    c.caption = caption;
    c.content = content;
    c.conditions = conditions;
    c.isEnd = isEnd;
    c.backgroundAudioUrl = backgroundAudioUrl;
    c.backgroundAudioVolume = backgroundAudioVolume;
    c.bubbingVolume = bubbingVolume;
    c.isCondition = isCondition;
    c.transitionDesc = transitionDesc;
    c.recordingUrl = recordingUrl;
}

std::shared_ptr<StoryScene> StoryScene::copy() const {
    // Built with new because the type constructor is protected, which make_shared cannot reach.
    auto c = std::shared_ptr<StoryScene>(new StoryScene(storySceneType_));
    copyBaseInto(*c);
    return c;
}

void StoryScene::appendRecording(std::vector<std::string>& list) const {
    appendPresent(list, recordingUrl);
}

void StoryScene::resources(std::vector<std::string>& list) const {
    appendRecording(list);
}

void StoryScene::localResources(std::vector<std::string>& list) const {
    appendRecording(list);
}

bool StoryScene::isEqual(const StoryScene& other) const {
    // Apart from identity, the other scene must be of the receiver's kind. A base scene accepts
    // any kind with the same uuid, while an image scene rejects a base scene with that uuid.
    return this == &other || (isOfMyKind(other) && uuid == other.uuid);
}

std::string StoryScene::description() const {
    // An overlong result is truncated by snprintf.
    char text[128];
    std::snprintf(text, sizeof text, "<%s: %p>", className(storySceneType_),
                  static_cast<const void*>(this));
    return text;
}

// Image scenes.

void ImageStoryScene::updateUseServerSceneModel(const StorySceneServerModle& r) {
    StoryScene::updateUseServerSceneModel(r);
    imageUrl = r.resourceUrl;
    originalImageUrl = r.originalResourceUrl;
}

std::shared_ptr<StoryScene> ImageStoryScene::copy() const {
    auto c = std::make_shared<ImageStoryScene>();
    copyBaseInto(*c);
    c->imageUrl = imageUrl;
    c->originalImageUrl = originalImageUrl;
    return c;
}

// The upload list has only the shown picture; the local list below also keeps originalImageUrl.
void ImageStoryScene::resources(std::vector<std::string>& list) const {
    appendPresent(list, imageUrl);
    appendRecording(list);
}

void ImageStoryScene::localResources(std::vector<std::string>& list) const {
    appendPresent(list, imageUrl);
    appendPresent(list, originalImageUrl);
    appendRecording(list);
}

bool ImageStoryScene::isOfMyKind(const StoryScene& other) const {
    return dynamic_cast<const ImageStoryScene*>(&other) != nullptr;
}

void ImageStoryScene::fillSceneModel(StorySceneServerModle& r) const {
    r.resourceUrl = imageUrl;
    r.originalResourceUrl = originalImageUrl;
}

// Video scenes.

void VideoStoryScene::updateUseServerSceneModel(const StorySceneServerModle& r) {
    StoryScene::updateUseServerSceneModel(r);
    videoThumbailImageUrl = r.videoThumbnailImgUrl;
    playTime = r.resourcePlayTime;
    // The record's resourceUrl carries the video itself; the thumbnail and play time have their
    // own fields.
    videoUrl = r.resourceUrl;
}

std::shared_ptr<StoryScene> VideoStoryScene::copy() const {
    auto c = std::make_shared<VideoStoryScene>();
    copyBaseInto(*c);
    c->videoThumbailImageUrl = videoThumbailImageUrl;
    c->playTime = playTime;
    c->videoUrl = videoUrl;
    return c;
}

void VideoStoryScene::resources(std::vector<std::string>& list) const {
    appendPresent(list, videoUrl);
    appendPresent(list, videoThumbailImageUrl);
    appendRecording(list);
}

void VideoStoryScene::localResources(std::vector<std::string>& list) const {
    // A video keeps the same local files it uploads.
    resources(list);
}

bool VideoStoryScene::isOfMyKind(const StoryScene& other) const {
    return dynamic_cast<const VideoStoryScene*>(&other) != nullptr;
}

void VideoStoryScene::fillSceneModel(StorySceneServerModle& r) const {
    r.videoThumbnailImgUrl = videoThumbailImageUrl;
    r.resourcePlayTime = playTime;
    r.resourceUrl = videoUrl;
}

// Plain-text scenes.

std::shared_ptr<StoryScene> PlainTextStoryScene::copy() const {
    // A plain-text scene adds no fields, so the common copy is complete.
    auto c = std::make_shared<PlainTextStoryScene>();
    copyBaseInto(*c);
    return c;
}

bool PlainTextStoryScene::isOfMyKind(const StoryScene& other) const {
    return dynamic_cast<const PlainTextStoryScene*>(&other) != nullptr;
}
