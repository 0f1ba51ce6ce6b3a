#pragma once

#include <cstdint>

#include "net/ZVRequestParams.h"

// The signed parameter sets of the story and event endpoints. Each holds its
// own keys and the common "clientType", "version" "1.0", "apikey" and
// "timestamp", signed with "sig"; "eventJson" comes after the signature. A
// missing required argument leaves the object without a dictionary.
class StoryRequestParams : public ZVRequestParams {
  protected:
    using Entries = std::initializer_list<Entry>;
    // Required entries (none may be null), then the optional ones that are
    // not null, then the common keys and the signature. Whether it built.
    bool buildSigned(Entries required, Entries optional = {});
    void addEventJson(std::string text);
};

class StoryUploadRequestParams : public StoryRequestParams {
  public:
    StoryUploadRequestParams(ZVParamValue uid, ZVParamValue token);
};

class StoryModifyRequestParams : public StoryRequestParams {
  public:
    StoryModifyRequestParams(ZVParamValue uid, ZVParamValue token);
};

// "eventId" only: no "uid" and no "token".
class StoryReportRequestParams : public StoryRequestParams {
  public:
    explicit StoryReportRequestParams(ZVParamValue storyServerId);
};

// A picture, voice or video event. "eventJson" carries uid, resourceUrl,
// description ("" when none), type, resourceDuration ("0" when none) and
// coverUrl ("" when none).
class ResourceEventUploadRequestParams : public StoryRequestParams {
  public:
    ResourceEventUploadRequestParams(ZVParamValue uid, ZVParamValue token, ZVParamValue resourceUrl,
                                     ZVParamValue eventType, ZVParamValue resourceDuration,
                                     ZVParamValue content, ZVParamValue coverUrl);
};

// The resource values are signed only when given.
class EventReplyRequestParams : public StoryRequestParams {
  public:
    EventReplyRequestParams(ZVParamValue uid, ZVParamValue token, ZVParamValue eventId,
                            ZVParamValue resourceUrl, ZVParamValue resourceType,
                            ZVParamValue content, ZVParamValue resourceDuration);
};

// Needs the event id as well: a delete of no event is not sent with values.
class EventDeleteRequestParams : public StoryRequestParams {
  public:
    EventDeleteRequestParams(ZVParamValue uid, ZVParamValue eventId, ZVParamValue token);
};

// A greeting-call event. "eventJson" carries uid, resourceUrl, type,
// resourceDuration, and title, description and coverUrl ("" when none).
class Event4BlessingRequestParams : public StoryRequestParams {
  public:
    Event4BlessingRequestParams(ZVParamValue uid, ZVParamValue token, ZVParamValue resourceUrl,
                                std::int64_t resourceDuration, ZVParamValue title,
                                ZVParamValue description, ZVParamValue coverUrl, std::int64_t type);
};

class SetPropertyForEvent4BlessingRequestParams : public StoryRequestParams {
  public:
    SetPropertyForEvent4BlessingRequestParams(ZVParamValue uid, ZVParamValue token,
                                              ZVParamValue title, ZVParamValue password);
};
