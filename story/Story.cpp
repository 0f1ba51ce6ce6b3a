/*
 * Holds a story as an ordered list of scenes plus at most one condition root, whose keyed
 * conditions point at end scenes. Scene order is record order: getStoryModel numbers scenes from 1
 * and refreshes the root's key-to-number map before encoding, and updateUseServerModel turns those
 * numbers back into bindings. Binding moves the root and then each end to the tail of the list.
 * Server detail loads are guarded by a generation counter, so stopUpdate silences a request
 * already in flight.
 */
#include "story/Story.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <set>

#include "app/ZVUUID.h"
#include "media/ZorResourceManager.h"
#include "platform/foundation/DispatchQueue.h"
#include "story/StoryCoverInfoServerModle.h"
#include "story/StoryRequestOperator.h"
#include "story/StoryServerModel.h"

namespace {

// An empty string counts as absent, the same as nullopt.
bool present(const Story::Text& text) {
    return text && !text->empty();
}

// The first entry of unique values, in order of arrival.
void appendUnique(std::vector<std::string>& list, std::set<std::string>& seen,
                  const std::string& value) {
    if (seen.insert(value).second) list.push_back(value);
}

}  // namespace

// Each new story gets a fresh uuid; ids start at 0.
Story::Story()
    : storyServerId(0), rootStoryId(0), parentStoryId(0), userId(0), uuid(ZVUUID::CreateUUID()) {}

std::shared_ptr<Story> Story::initWithStoryId(Number storyId) {
    auto story = std::make_shared<Story>();
    story->storyServerId = storyId;
    return story;
}

std::shared_ptr<Story> Story::initWithParentStory(const Story& parent) {
    auto story = std::make_shared<Story>();
    // A child of a top-level story (root id 0 or none) takes the parent's own id as its root, and
    // deeper children inherit the parent's root. Example: parent 7 with root 0 gives root 7, and a
    // child of that child also gets root 7.
    story->rootStoryId =
        parent.rootStoryId.value_or(0) == 0 ? parent.storyServerId : parent.rootStoryId;
    story->parentStoryId = parent.storyServerId;
    story->coverUrl = parent.coverUrl;
    story->storyDescription = parent.storyDescription;
    story->title = parent.title;
    story->status = 0;
    story->createTime = 0;
    story->lastUpdateTime = 0;
    // A new unsaved draft: its server id stays 0, and its status and both times are reset.
    story->dirty = true;
    // Own scene objects: binding or editing here must not touch the parent.
    std::map<const StoryScene*, ScenePtr> copies;
    for (const auto& scene : parent.scenes) {
        auto copy = scene->copy();
        copies[scene.get()] = copy;
        story->scenes.push_back(copy);
    }
    // Roots and ends are matched to their copies by address; a scene that is not in the parent's
    // list gets a separate copy of its own.
    auto mapped = [&](const ScenePtr& scene) -> ScenePtr {
        if (!scene) return nullptr;
        auto it = copies.find(scene.get());
        return it == copies.end() ? scene->copy() : it->second;
    };
    story->conditionRootScene = mapped(parent.conditionRootScene);
    for (const auto& [key, scene] : parent.conditions) story->conditions[key] = mapped(scene);
    return story;
}

std::shared_ptr<Story> Story::initWithCoverinfoServerModel(
    const std::shared_ptr<StoryCoverInfoServerModle>& cover) {
    auto story = std::make_shared<Story>();
    story->updateCoverInfoUseServerModel(cover);
    return story;
}

std::shared_ptr<Story> Story::initWithOtherStory(const Story& other) {
    auto story = std::make_shared<Story>();
    story->storyServerId = other.storyServerId;
    story->rootStoryId = other.rootStoryId;
    story->parentStoryId = other.parentStoryId;
    story->status = other.status;
    story->coverUrl = other.coverUrl;
    story->storyDescription = other.storyDescription;
    story->createTime = other.createTime;
    story->lastUpdateTime = other.lastUpdateTime;
    story->userId = other.userId;
    story->avatarUrl = other.avatarUrl;
    story->nickName = other.nickName;
    story->title = other.title;
    story->dirty = other.dirty;
    // The uuid is carried over here, while every other constructor draws a fresh one.
    story->uuid = other.uuid;
    story->conditionRootScene = other.conditionRootScene;
    // The list and the map are the copy's own; the scenes are the same ones.
    story->scenes = other.scenes;
    story->conditions = other.conditions;
    return story;
}

foundation::ArchiveObject Story::encodeWithCoder() {
    foundation::ArchiveObject coder("Story");
    // Encoding goes through getStoryModel, which also rewrites the condition root's number map.
    getStoryModel()->encodeWithCoder(coder);
    return coder;
}

std::shared_ptr<Story> Story::initWithCoder(const foundation::ArchiveObject& coder) {
    auto story = std::make_shared<Story>();
    // Decoding rebuilds the scenes and the condition bindings from the archived server model.
    story->updateUseServerModel(StoryServerModel::initWithCoder(coder));
    return story;
}

// Scene list.

Story::ScenePtr Story::getSceneAtIndex(std::size_t index) const {
    // An index out of range gives null instead of throwing.
    return index < scenes.size() ? scenes[index] : nullptr;
}

std::size_t Story::indexOfScene(const ScenePtr& scene) const {
    // Matching uses isEqual, not the pointer; the first equal scene wins.
    if (!scene) return kNotFound;
    for (std::size_t i = 0; i < scenes.size(); ++i)
        if (scene->isEqual(*scenes[i])) return i;
    return kNotFound;
}

// Condition numbers are 1-based list positions, and ends no longer in the list are left out.
// Example: ends at indexes 2 and 4 get numbers 3 and 5.
void Story::refillConditions(StoryScene& root) const {
    root.clearCondition();
    for (const auto& [key, end] : conditions)
        if (const auto at = indexOfScene(end); at != kNotFound)
            root.addCondition(key, static_cast<long long>(at) + 1);
}

std::vector<std::string> Story::getSceneUUIDs() const {
    std::vector<std::string> uuids;
    for (const auto& scene : scenes) uuids.push_back(scene->uuid);
    return uuids;
}

Story::ScenePtr Story::sceneByUUID(const std::string& id) const {
    for (const auto& scene : scenes)
        if (scene->uuid == id) return scene;
    return nullptr;
}

Story::ScenePtr Story::findUndelieveredSceneBySceneId(const std::string& id) const {
    return findUndelieveredSceneBySceneIdLocked(id);
}

Story::ScenePtr Story::findUndelieveredSceneBySceneIdLocked(const std::string& id) const {
    return sceneByUUID(id);
}

bool Story::hasSceneLocked(const ScenePtr& scene) const {
    return indexOfScene(scene) != kNotFound;
}

Story::ScenePtr Story::newScene(long long type) {
    ScenePtr scene;
    // Types: 1 image, 2 video, 3 plain text; any other gives null and adds nothing.
    switch (type) {
        case 1:
            scene = std::make_shared<ImageStoryScene>();
            break;
        case 2:
            scene = std::make_shared<VideoStoryScene>();
            break;
        case 3:
            scene = std::make_shared<PlainTextStoryScene>();
            break;
        default:
            return nullptr;
    }
    addScene(scene);
    return scene;
}

long long Story::addScene(const ScenePtr& scene) {
    return addSceneToTailLocked(scene);
}

long long Story::addSceneToTailLocked(const ScenePtr& scene) {
    // A null scene or one already listed (by isEqual) is refused with -1.
    if (!scene || hasSceneLocked(scene)) return -1;
    // With a condition root, the new scene goes just before the root, so the root and its ends
    // stay at the tail; the return is then 0, not the new position.
    if (conditionRootScene) {
        scenes.push_back(scene);
        moveSceneLocked(scene, conditionRootScene);
        return 0;
    }
    scenes.push_back(scene);
    return static_cast<long long>(scenes.size()) - 1;
}

void Story::removeScene(const ScenePtr& scene) {
    removeSceneLocked(scene);
}

void Story::removeSceneLocked(const ScenePtr& scene) {
    if (!scene) return;
    // Every scene equal to the given one is removed, not only the first.
    std::erase_if(scenes, [&](const ScenePtr& s) { return scene->isEqual(*s); });
}

void Story::removeSceneAtIndex(std::size_t index) {
    if (index < scenes.size()) scenes.erase(scenes.begin() + static_cast<std::ptrdiff_t>(index));
}

bool Story::moveScene(const ScenePtr& scene, const ScenePtr& beforeScene) {
    // Ends and the condition root keep their places at the tail, and no scene may be placed before
    // an end.
    if (!scene || scene->isEnd || scene->isCondition) return false;
    if (beforeScene && beforeScene->isEnd) return false;
    moveSceneLocked(scene, beforeScene);
    return true;
}

bool Story::moveIndex(std::size_t index, std::size_t destIndex) {
    ScenePtr scene = getSceneAtIndex(index);
    if (!scene) return false;
    moveSceneLocked(scene, destIndex);
    return true;
}

void Story::moveSceneLocked(const ScenePtr& scene, const ScenePtr& beforeScene) {
    // Removal comes first, so beforeScene's index is taken after the scene has left the list; a
    // null or unlisted beforeScene appends.
    if (scene == beforeScene) return;
    removeSceneLocked(scene);
    std::size_t at = indexOfScene(beforeScene);
    if (at == kNotFound)
        scenes.push_back(scene);
    else
        scenes.insert(scenes.begin() + static_cast<std::ptrdiff_t>(at), scene);
}

void Story::moveSceneLocked(const ScenePtr& scene, std::size_t destIndex) {
    removeSceneLocked(scene);
    // destIndex counts positions after removal and is clamped, so a large index appends. Example:
    // moving index 0 to 2 in [A,B,C] gives [B,C,A].
    destIndex = std::min(destIndex, scenes.size());
    scenes.insert(scenes.begin() + static_cast<std::ptrdiff_t>(destIndex), scene);
}

// Conditions.

void Story::bindCondition(const std::string& key, const ScenePtr& root, const ScenePtr& end) {
    if (!root || !end) return;
    // A different root first releases the old root and all its ends, then moves to the tail and is
    // marked. Example: key "a" with root R and end E on [R,X,E,Y] gives [X,Y,R,E].
    if (!conditionRootScene || !conditionRootScene->isEqual(*root)) {
        unBindAllConditionTargetLocked();
        moveSceneLocked(root, ScenePtr());
        conditionRootScene = root;
        root->isCondition = true;
    }
    end->isEnd = true;
    // A key that is already bound is pointed at the new end.
    conditions[key] = end;
    // Each end goes to the tail after the root, in the order in which they are bound.
    moveSceneLocked(end, ScenePtr());
}

void Story::bindCondition(const std::string& key, const std::string& rootId,
                          const std::string& endId) {
    // Scenes are looked up by uuid; if either id is unknown, the binding is skipped.
    ScenePtr root = findUndelieveredSceneBySceneId(rootId);
    ScenePtr end = findUndelieveredSceneBySceneId(endId);
    if (root && end) bindCondition(key, root, end);
}

void Story::bindToSceneId(const std::string& rootId,
                          const std::map<std::string, std::string>& map) {
    // A std::map iterates in key order, so the sorted keys decide the order of the ends at the
    // tail.
    for (const auto& [key, endId] : map) bindCondition(key, rootId, endId);
}

void Story::unBindAllConditionTargetLocked() {
    if (!conditionRootScene) return;
    // Every end and the root lose their marks before the references are dropped.
    for (const auto& [key, scene] : conditions) scene->isEnd = false;
    conditionRootScene->isCondition = false;
    conditions.clear();
    conditionRootScene.reset();
}

bool Story::unBindConditionTarget(const ScenePtr& end) {
    // Ends are found here by pointer, not by isEqual.
    auto it = std::find_if(conditions.begin(), conditions.end(),
                           [&](const auto& entry) { return entry.second == end; });
    if (it == conditions.end()) return false;
    conditions.erase(it);
    // The released scene goes in front of the root, back among the plain scenes; with no root it
    // goes to the tail.
    moveSceneLocked(end, conditionRootScene);
    if (conditionRootScene) {
        // The root's stored condition numbers are rebuilt to match the new positions.
        refillConditions(*conditionRootScene);
    }
    end->isEnd = false;
    // Removing the last end also releases the root.
    if (conditions.empty() && conditionRootScene) {
        conditionRootScene->isCondition = false;
        conditionRootScene.reset();
    }
    return true;
}

// Server record.

std::shared_ptr<StoryServerModel> Story::getStoryModel() {
    std::vector<std::shared_ptr<StorySceneServerModle>> records;
    // n is the same 1-based position that refillConditions uses, so the root's numbers match the
    // records built here.
    long long n = 0;
    for (const auto& scene : scenes) {
        ++n;
        if (scene->isCondition) refillConditions(*scene);
        records.push_back(scene->getSceneModel(n));
    }
    return StoryServerModel::initWithStoryId(storyServerId, parentStoryId, rootStoryId, userId,
                                             avatarUrl, nickName, title, storyDescription, coverUrl,
                                             lastUpdateTime, createTime, std::move(records));
}

void Story::updateUseServerModel(const std::shared_ptr<StoryServerModel>& m) {
    if (!m) return;
    storyServerId = m->sid;
    userId = m->uid;
    status = m->status;
    title = m->title;
    storyDescription = m->storyDescription;
    coverUrl = m->coverUrl;
    lastUpdateTime = m->lastUpdateTime;
    createTime = m->createTime;
    avatarUrl = m->avatarUrl;
    nickName = m->nickName;
    storyModel = m;

    SceneList fresh;
    ScenePtr holder;
    for (const auto& record : m->storySceneServerModels) {
        ScenePtr scene;
        // Records of unknown type are logged to stderr and left out.
        switch (record->sceneType.value_or(0)) {
            case 3:
                scene = std::make_shared<PlainTextStoryScene>();
                break;
            case 2:
                scene = std::make_shared<VideoStoryScene>();
                break;
            case 1:
                scene = std::make_shared<ImageStoryScene>();
                break;
            default:
                std::fprintf(stderr, "未知的scene类型\n");
                continue;
        }
        scene->updateUseServerSceneModel(*record);
        // If several records carry conditions, the last of them becomes the holder.
        if (scene->conditions) holder = scene;
        fresh.push_back(scene);
    }
    // Targets are resolved to scenes before any binding, because bindCondition moves scenes and
    // changes positions; numbers outside 1..scene count are dropped. Example: target 2 picks
    // fresh[1].
    std::vector<std::pair<std::string, ScenePtr>> bindings;
    if (holder)
        for (const auto& [key, target] : *holder->conditions)
            if (target >= 1 && target <= static_cast<long long>(fresh.size()))
                bindings.emplace_back(key, fresh[static_cast<std::size_t>(target - 1)]);
    // The list is replaced before binding, so bindCondition finds and moves the new scenes.
    scenes = std::move(fresh);
    for (const auto& [key, scene] : bindings) bindCondition(key, holder, scene);
}

void Story::updateCoverInfoUseServerModel(const std::shared_ptr<StoryCoverInfoServerModle>& c) {
    coverInfoModel = c;
    if (!c) return;
    storyServerId = c->sid;
    userId = c->uid;
    avatarUrl = c->avatarUrl;
    nickName = c->nickName;
    status = c->status;
    title = c->title;
    storyDescription = c->sdescription;
    createTime = c->createTime;
    lastUpdateTime = c->lastUpdateTime;
    coverUrl = c->coverUrl;
}

bool Story::updateStoryWhenSuccss(std::function<void()> success,
                                  std::function<void(const foundation::Error&)> failure) {
    // A story that isServerStory rejects fails at once with code -1.
    if (!isServerStory()) {
        if (failure) failure(foundation::Error("local story canot update", -1));
        return false;
    }
    // Once loaded, a call succeeds without a request; success then runs at once on the caller's
    // thread, while after a request it is queued to the main queue.
    if (isUpdated) {
        if (success) success();
        return true;
    }
    // The callbacks hold a strong pointer, so the story lives until the request ends; the
    // generation captured now lets stopUpdate make both callbacks return early.
    auto self = shared_from_this();
    const unsigned long generation = updateGeneration_;
    StoryRequestOperator::getStoryDetail(
        storyServerId,
        [self, generation, success](std::shared_ptr<StoryServerModel> model) {
            if (generation != self->updateGeneration_) return;
            self->updateUseServerModel(model);
            self->isUpdated = true;
            if (success) foundation::DispatchQueue::main().async(success);
        },
        [self, generation, failure](const foundation::Error& error) {
            if (generation != self->updateGeneration_) return;
            if (failure)
                foundation::DispatchQueue::main().async([failure, error] { failure(error); });
        });
    return true;
}

void Story::stopUpdate() {
    // Any earlier request's callbacks now return early; since isUpdated stays false, the next
    // update call starts a fresh request.
    ++updateGeneration_;
}

void Story::resetStoryCoverUrlAndTitle() {
    Text t, cover;
    // First pass: the cover is the first image url or video thumbnail in list order, and the loop
    // stops at that scene; t ends as the last caption seen up to it, or the last one in the list
    // if no cover was found.
    for (const auto& scene : scenes) {
        if (present(scene->caption)) t = scene->caption;
        Text offered;
        if (auto image = std::dynamic_pointer_cast<ImageStoryScene>(scene))
            offered = image->imageUrl;
        else if (auto video = std::dynamic_pointer_cast<VideoStoryScene>(scene))
            offered = video->videoThumbailImageUrl;
        if (present(offered)) {
            cover = offered;
            break;
        }
    }
    // Second pass: the first scene's caption, if present, replaces t. Otherwise t stays as it is
    // or, when it is still empty, becomes the first present caption. Example: [A "a", B "b" with
    // image] gives title "a" and B's image as cover.
    for (const auto& scene : scenes) {
        if (present(scene->caption)) t = scene->caption;
        if (t) break;
    }
    coverUrl = cover;
    backgroundImage.reset();
    title = t;
}

std::vector<std::string> Story::resources() const {
    std::vector<std::string> all;
    // Each scene appends its own addresses, then the cover is added; duplicates keep their first
    // place.
    for (const auto& scene : scenes) scene->resources(all);
    if (coverUrl) all.push_back(*coverUrl);
    std::vector<std::string> unique;
    std::set<std::string> seen;
    for (const auto& value : all) appendUnique(unique, seen, value);
    return unique;
}

std::vector<std::string> Story::localResources() const {
    std::vector<std::string> all;
    for (const auto& scene : scenes) scene->localResources(all);
    if (coverUrl) all.push_back(*coverUrl);
    std::vector<std::string> unique;
    std::set<std::string> seen;
    auto& registry = ZorResourceManager::sharedInstance();
    for (const auto& value : all) {
        // Each address is mapped to a local path; addresses with no path, or with a path not on
        // disk, are left out, and errors from exists count as absent.
        auto path = registry.getLocalPathFromUrl(value);
        std::error_code error;
        if (path && std::filesystem::exists(*path, error)) appendUnique(unique, seen, *path);
    }
    return unique;
}

std::string Story::description() const {
    char text[160];
    // snprintf truncates to the 160-byte buffer; an unset id prints as 0.
    std::snprintf(text, sizeof text, "<Story: %p> %lld", static_cast<const void*>(this),
                  storyServerId.value_or(0));
    return text;
}
