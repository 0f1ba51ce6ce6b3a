#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class StorySceneServerModle;

// One page of a story: a picture, a video or a plain text, with caption, text,
// music and voice recording. A scene may offer conditions (each condition
// text leads to the 1-based position of its end scene) or end a branch.
// Two scenes are equal when their uuids are (and the other is of the
// receiver's kind); the story's list operations go by that.
class StoryScene {
  public:
    using Text = std::optional<std::string>;
    using Conditions = std::map<std::string, long long>;

    StoryScene() : StoryScene(0) {}
    virtual ~StoryScene() = default;

    long long storySceneType() const { return storySceneType_; }

    std::string uuid;
    Text caption;
    Text content;
    Text backgroundAudioUrl;
    Text recordingUrl;  // a local path before upload, a URL after
    bool isEnd = false;
    bool isCondition = false;
    std::optional<Conditions> conditions;  // absent when the scene has none
    Text transitionDesc;
    int backgroundAudioVolume = 0;  // carried by copies; neither archived nor sent
    int bubbingVolume = 0;

    virtual void updateUseServerSceneModel(const StorySceneServerModle& record);
    // The condition map of a transition text "%d&%@&%@" joined by "|"; none
    // when no piece is valid.
    static std::optional<Conditions> parseTransitionDesc(const Text& text);
    // The transition text of a condition map (empty for none).
    static std::string transitionText(const std::optional<Conditions>& conditions);
    // The scene record for 1-based position n.
    std::shared_ptr<StorySceneServerModle> getSceneModel(long long n) const;

    void addCondition(const std::string& key, std::optional<long long> index);
    void clearCondition() { conditions.reset(); }

    // A new scene of the same kind and content with a new uuid.
    virtual std::shared_ptr<StoryScene> copy() const;

    // Files to upload, and local files to keep (present texts only).
    virtual void resources(std::vector<std::string>& list) const;
    virtual void localResources(std::vector<std::string>& list) const;

    bool isEqual(const StoryScene& other) const;
    std::size_t hash() const { return std::hash<std::string>()(uuid); }
    std::string description() const;

  protected:
    explicit StoryScene(long long type);
    // Whether other is of this scene's kind (or a kind derived from it).
    virtual bool isOfMyKind(const StoryScene&) const { return true; }
    virtual void fillSceneModel(StorySceneServerModle&) const {}
    void copyBaseInto(StoryScene& copy) const;
    void appendRecording(std::vector<std::string>& list) const;

  private:
    long long storySceneType_;
};

class ImageStoryScene : public StoryScene {
  public:
    ImageStoryScene() : StoryScene(1) {}

    Text imageUrl;          // a local path before upload, a URL after
    Text originalImageUrl;  // kept beside the shown picture

    void updateUseServerSceneModel(const StorySceneServerModle& record) override;
    std::shared_ptr<StoryScene> copy() const override;
    void resources(std::vector<std::string>& list) const override;
    void localResources(std::vector<std::string>& list) const override;

  protected:
    bool isOfMyKind(const StoryScene& other) const override;
    void fillSceneModel(StorySceneServerModle& record) const override;
};

class VideoStoryScene : public StoryScene {
  public:
    VideoStoryScene() : StoryScene(2) {}

    Text videoUrl;
    std::optional<long long> playTime;
    Text videoThumbailImageUrl;

    void updateUseServerSceneModel(const StorySceneServerModle& record) override;
    std::shared_ptr<StoryScene> copy() const override;
    void resources(std::vector<std::string>& list) const override;
    void localResources(std::vector<std::string>& list) const override;

  protected:
    bool isOfMyKind(const StoryScene& other) const override;
    void fillSceneModel(StorySceneServerModle& record) const override;
};

class PlainTextStoryScene : public StoryScene {
  public:
    PlainTextStoryScene() : StoryScene(3) {}

    std::shared_ptr<StoryScene> copy() const override;

  protected:
    bool isOfMyKind(const StoryScene& other) const override;
};
