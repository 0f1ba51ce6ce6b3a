#pragma once

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/av/MediaTime.h"

class ZVChannelCommentModel;
class ZVUserInfoSimpleModel;

// One photo of a photo-set post: its public URL once uploaded and its local
// file. The stored form writes the path with the documents placeholder.
class ZVPostPhotoModel {
  public:
    std::optional<std::string> photoUrl;
    std::optional<std::string> photoPath;

    // "resourceUrl" and "resourcePath" (the placeholder restored).
    static std::shared_ptr<ZVPostPhotoModel> initWithDictionary(const nlohmann::json& dictionary);
    // The keys with a value only.
    nlohmann::json toDictionary() const;
    static std::string postPhotoListToJson(
        const std::vector<std::shared_ptr<ZVPostPhotoModel>>& photos);
};

// A post of a channel: built from the server's post object, or made here by
// init() for a post that lives on this device until the server accepts it.
// Local state (ids, paths, status) is never read from server JSON.
class ZVPostModel : public std::enable_shared_from_this<ZVPostModel> {
  public:
    using Number = std::optional<long long>;
    using Text = std::optional<std::string>;
    using PhotoList = std::vector<std::shared_ptr<ZVPostPhotoModel>>;

    // Post kinds (type) and resource kinds (resourceType).
    enum Type : long long { Video = 1, Picture = 2, Voice = 3, Reply = 4, TextPost = 5, Album = 6 };
    enum ResourceType : long long { None = 0, Image = 1, Audio = 2, Movie = 3, PhotoSet = 4 };
    // localStatus.
    enum LocalStatus : long long { Published = 0, Failed = 1, Publishing = 2 };

    Number postId;
    Number indexIdInChannel;  // "indexId"
    Number channelId;
    std::shared_ptr<ZVUserInfoSimpleModel> userInfoSimple;
    Number type;
    Text resourceUrl;
    Number resourceDuration;  // milliseconds
    Number resourceType;
    Text coverUrl;
    Text content;
    Number likedCount;
    Number playedCount;
    Number createTime;
    Number status;
    Text outsideLink;
    Text outsideLinkDesc;
    std::optional<PhotoList> photosArray;
    Number albumPhotosCount;
    Number price;     // Mibble; -1 for no price
    Number unlocked;  // flags as 1 or 0
    Number choice;
    Number rewardId;
    Number isVoted;  // "voted"
    Number votedCount;
    Text rewardTitle;
    Number rewardMoney;
    std::shared_ptr<ZVChannelCommentModel> respondCommentModel;  // "referenceCmtBody"
    std::shared_ptr<ZVPostModel> forwardSourceModel;             // "forwardSourceBody"

    Text localId;
    Text localResourcePath;
    Text localCoverPath;
    long long localStatus = Published;
    Number localDraftId;
    // "resourceWidth" and "resourceHeight" of pictures and videos.
    std::optional<nlohmann::json> resourceInfoDict;
    bool hasPaused = false;
    av::MediaTime lastPausedTime;
    long long likeToCommit = 0;
    bool isCommiting = false;
    // The text's height as the cells last measured it, for that width and
    // text: rows ask on every layout and a server's text can be huge.
    struct MeasuredContent {
        double width = 0;
        std::size_t textHash = 0;
        double height = 0;
    };
    mutable std::optional<MeasuredContent> measuredContent;

    // A new local post: a fresh localId, empty containers and author.
    static std::shared_ptr<ZVPostModel> init();
    // A post from the server's JSON object; no localId, no containers unless
    // the JSON fills them.
    static std::shared_ptr<ZVPostModel> initWithDictionary(const nlohmann::json& dictionary);
    void loadFromDict(const nlohmann::json& dictionary);

    // The stored text; a text that parses as an object replaces the entries.
    void setResourceInfo(const Text& text);
    const Text& resourceInfo() const { return resourceInfo_; }
    // Serialises resourceInfoDict (empty text without one) and keeps it.
    std::string getResourceInfo();

    void setPhotoForArray(const nlohmann::json& list);
    // From the stored JSON text; an empty text changes nothing.
    void setPhotos(const Text& text);
    // "[]" for no photos.
    std::string getPhotos() const;

    // Counts likes at once and sends them in one request per 10 seconds, as
    // the user who gave them: likes gathered for a user who has signed out
    // since are dropped, never sent as the next one.
    void addLike(long long count);
    // For the user's own sign-out and the quit: sends every post's gathered
    // likes at once, as the user who gave them while that sign-in lasts;
    // likes of an ended one never go out. done runs on the main queue once
    // each request has been answered or has failed, which its time-out
    // bounds; before this returns when nothing went out. A like that fails
    // then is dropped.
    static void commitGatheredLikes(std::function<void()> done);
    // The quit: commitGatheredLikes, then the main run loop turns until
    // they are answered, for two seconds at most.
    static void commitGatheredLikesAtQuit();

  private:
    struct LikeOwner;
    // Lists the post among those with likes gathered.
    void keepGathering();
    // Sends the gathered likes as the user who gave them; ended runs once
    // the request is answered or has failed. The scheduled commit drops
    // likes whose sign-in has ended and takes back failed ones; a flush
    // leaves the former to that commit and drops the latter. False when
    // nothing went out.
    bool commitLikes(bool flushing, std::function<void()> ended);
    Text resourceInfo_;
    // The sign-in whose likes likeToCommit holds.
    std::shared_ptr<LikeOwner> likeOwner_;
};
