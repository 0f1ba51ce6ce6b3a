#pragma once

#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "net/ZVRequestExecutor.h"
#include "story/StoryRequestParams.h"

class StoryCoverInfoServerModle;
class StoryListServerModle;
class StoryServerModel;

// The story and event endpoints of the API. Every operation returns at once
// and reports on the main queue through one of its callbacks (either may be
// empty); requests time out after 10 seconds, the story detail after 20.
// The operations marked "account" hand a failing status to the sign-in check.
class StoryRequestOperator {
  public:
    using Failure = ZVFailure;
    using Number = std::optional<long long>;
    using Text = std::optional<std::string>;
    using ModelSuccess = std::function<void(std::shared_ptr<StoryServerModel>)>;
    using ListSuccess = std::function<void(std::shared_ptr<StoryListServerModle>)>;
    // Makes a record from a whole reply, envelope included.
    using ModelFactory = std::function<std::shared_ptr<void>(const nlohmann::json& reply)>;

    // POST "/event" with the story's JSON as "eventJson" (account). The model
    // gets the new event id as sid and the message id before success.
    static void storyUpload(const StoryUploadRequestParams& params,
                            std::shared_ptr<StoryServerModel> model, ModelSuccess success,
                            Failure failure);
    // POST "/event" (account): the event id and message id.
    static void resourceEventUpload(const ResourceEventUploadRequestParams& params,
                                    std::function<void(Number eventId, Text msgId)> success,
                                    Failure failure);
    // PUT "/story" with "eventJson"; the model's lastUpdateTime becomes "data".
    static void storyModify(const StoryModifyRequestParams& params,
                            std::shared_ptr<StoryServerModel> model, ModelSuccess success,
                            Failure failure);
    // POST "/story/report" (account).
    static void storyReport(const StoryReportRequestParams& params, std::function<void()> success,
                            Failure failure);
    // GET "/story/<id>": the whole reply as a story record.
    static void getStoryDetail(Number storyId, ModelSuccess success, Failure failure);
    // GET on an absolute URL; success receives make(reply).
    static void getModelFromUrl(const std::string& url, ModelFactory make,
                                std::function<void(std::shared_ptr<void>)> success,
                                Failure failure);
    template <class T>
    static void getModelFromUrl(const std::string& url,
                                std::function<void(std::shared_ptr<T>)> success, Failure failure) {
        getModelFromUrl(
            url,
            [](const nlohmann::json& reply) -> std::shared_ptr<void> {
                return T::initWithDictionary(reply);
            },
            [success](std::shared_ptr<void> model) {
                if (success) success(std::static_pointer_cast<T>(model));
            },
            std::move(failure));
    }
    // POST "/story/publishedStoriesV2" with plain "uid", "size" and "context".
    static void getStoryListByUid(Number uid, long long size, Text context, ListSuccess success,
                                  Failure failure);
    // POST "/story/recommendStoriesV2" with plain "size" and "context".
    static void getRecommendStoryList(long long size, Text context, ListSuccess success,
                                      Failure failure);
    // POST "/event/reply" (account): the event id and message id.
    static void eventReply(const EventReplyRequestParams& params,
                           std::function<void(Number eventId, Text msgId)> success,
                           Failure failure);
    // POST "/event/delete" (account); the event id travels in the parameters.
    static void eventDelete(Number eventId, const EventDeleteRequestParams& params,
                            std::function<void()> success, Failure failure);
    // POST "/event/publishEvent4Blessing" (account): the event id.
    static void publishEvent4Blessing(const Event4BlessingRequestParams& params,
                                      std::function<void(Number eventId)> success, Failure failure);
    // POST "/event/<id>/setProperty4Blessing" (account). Without an event id
    // nothing is sent and failure gets "参数不能为空" (-1).
    static void setPropertyForEvent4Blessing(
        const SetPropertyForEvent4BlessingRequestParams& params, Number eventId,
        std::function<void()> success, Failure failure);
    // POST "/event/publishedBlessings": the page's events, the next page's
    // context (from "content") and whether there is more.
    static void getPublishedBlessingsListForUid(
        Number uid, long long size, Text context,
        std::function<void(std::vector<std::shared_ptr<StoryCoverInfoServerModle>>, Text, bool)>
            success,
        Failure failure);
};
