#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Error.h"
#include "platform/foundation/KeyedArchive.h"
#include "story/StoryScene.h"

class StoryCoverInfoServerModle;
class StoryServerModel;
namespace gfx {
class Image;
}

// One story: its owner and server identity, the ordered scene list with its
// editing rules, the condition binding (one root scene whose conditions each
// lead to an end scene), cover and title, the files to upload, and the
// conversions to and from the server record. Used on the main thread.
// Stories are equal when their uuids are; a copy keeps the uuid.
class Story : public std::enable_shared_from_this<Story> {
  public:
    using Number = std::optional<long long>;
    using Text = std::optional<std::string>;
    using ScenePtr = std::shared_ptr<StoryScene>;
    using SceneList = std::vector<ScenePtr>;
    using ConditionMap = std::map<std::string, ScenePtr>;
    static constexpr std::size_t kNotFound = static_cast<std::size_t>(-1) >> 1;

    Story();
    static std::shared_ptr<Story> initWithStoryId(Number storyId);
    // A new local story continuing a published one. It gets copies of the
    // parent's scenes, so editing it leaves the parent as it was.
    static std::shared_ptr<Story> initWithParentStory(const Story& parent);
    static std::shared_ptr<Story> initWithCoverinfoServerModel(
        const std::shared_ptr<StoryCoverInfoServerModle>& cover);
    // The same story (same uuid) with its own scene list and condition map.
    static std::shared_ptr<Story> initWithOtherStory(const Story& other);
    std::shared_ptr<Story> copy() const { return initWithOtherStory(*this); }

    // The archived form: the story's server record written into its entry.
    foundation::ArchiveObject encodeWithCoder();
    static std::shared_ptr<Story> initWithCoder(const foundation::ArchiveObject& coder);

    Text title;
    Text storyDescription;
    Text coverUrl;  // a URL or a local path
    Number status;
    Number createTime;
    Number lastUpdateTime;
    Number storyServerId;  // 0 for a local story
    Number rootStoryId;
    Number parentStoryId;
    Number userId;  // the owner; 0 for a story made while signed out
    Text avatarUrl;
    Text nickName;
    std::shared_ptr<gfx::Image> backgroundImage;
    ConditionMap conditions;
    bool isUploading = false;
    bool isCancelUploading = false;
    bool dirty = false;
    SceneList scenes;
    ScenePtr conditionRootScene;
    std::shared_ptr<StoryCoverInfoServerModle> coverInfoModel;
    std::shared_ptr<StoryServerModel> storyModel;
    std::string uuid;  // never archived
    bool isUpdated = false;

    // Scene list.
    std::size_t storySceneCount() const { return scenes.size(); }
    ScenePtr getSceneAtIndex(std::size_t index) const;  // none out of range
    std::size_t indexOfScene(const ScenePtr& scene) const;
    std::vector<std::string> getSceneUUIDs() const;
    ScenePtr sceneByUUID(const std::string& uuid) const;
    ScenePtr findUndelieveredSceneBySceneId(const std::string& uuid) const;
    ScenePtr findUndelieveredSceneBySceneIdLocked(const std::string& uuid) const;
    bool hasSceneLocked(const ScenePtr& scene) const;
    // Type 1 image, 2 video, 3 plain text; none (and nothing added) otherwise.
    ScenePtr newScene(long long type);
    // -1 when already there, 0 when placed before the condition root, else
    // the new position.
    long long addScene(const ScenePtr& scene);
    long long addSceneToTailLocked(const ScenePtr& scene);
    void removeScene(const ScenePtr& scene);
    void removeSceneLocked(const ScenePtr& scene);
    void removeSceneAtIndex(std::size_t index);
    void clearAllSceneLocked() { scenes.clear(); }
    // Refused for the root and end scenes, and before an end scene.
    bool moveScene(const ScenePtr& scene, const ScenePtr& beforeScene);
    bool moveIndex(std::size_t index, std::size_t destIndex);
    void moveSceneLocked(const ScenePtr& scene, const ScenePtr& beforeScene);
    // A destination past the end appends.
    void moveSceneLocked(const ScenePtr& scene, std::size_t destIndex);

    // Conditions.
    void bindCondition(const std::string& key, const ScenePtr& root, const ScenePtr& end);
    void bindCondition(const std::string& key, const std::string& rootId, const std::string& endId);
    void bindToSceneId(const std::string& rootId,
                       const std::map<std::string, std::string>& conditions);
    ScenePtr getConditionRootScene() const { return conditionRootScene; }
    bool hasConditionScene() const { return conditionRootScene != nullptr; }
    void unBindAllConditionTarget() { unBindAllConditionTargetLocked(); }
    void unBindAllConditionTargetLocked();
    bool unBindConditionTarget(const ScenePtr& end);

    // Server record, cover and files.
    std::shared_ptr<StoryServerModel> getStoryModel();
    void updateUseServerModel(const std::shared_ptr<StoryServerModel>& model);
    void updateCoverInfoUseServerModel(const std::shared_ptr<StoryCoverInfoServerModle>& cover);
    // Fetches the full record of a server story; callbacks on the main queue.
    bool updateStoryWhenSuccss(std::function<void()> success,
                               std::function<void(const foundation::Error&)> failure);
    // Forgets a running fetch: its outcome is no longer applied or reported.
    void stopUpdate();
    bool isServerStory() const { return storyServerId && *storyServerId != 0; }
    void resetStoryCoverUrlAndTitle();
    std::vector<std::string> resources() const;
    std::vector<std::string> localResources() const;

    bool isEqual(const Story& other) const { return this == &other || uuid == other.uuid; }
    std::size_t hash() const { return std::hash<std::string>()(uuid); }
    std::string description() const;

  private:
    // Writes the conditions into the condition scene as 1-based scene
    // numbers; an end scene no longer in the story is left out.
    void refillConditions(StoryScene& root) const;

    // Fetches started before the last stopUpdate are dropped when they end.
    unsigned long updateGeneration_ = 0;
};
