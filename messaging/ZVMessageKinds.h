#pragma once

#include <nlohmann/json_fwd.hpp>

#include <memory>
#include <optional>
#include <string>

#include "messaging/ZVMessage.h"
#include "messaging/ZVMessageModel.h"

// The message kinds. Each fixes its type codes in its plain constructor;
// made from a serialised message, a kind takes the codes of the model. The
// outgoing factories also mark the message as sent by the user, stamp it
// now and give it a new local id.
//
// Chat messages, replies and ticket uses take their media only from a path
// that is not empty: a picture (type 1), a voice (2, with its duration) or a
// video (3, with its duration); a text alone has no resource type.

class ZVEventStoryMessage : public ZVMessage {
  public:
    ZVEventStoryMessage() : ZVMessage(ZVMessageTypeEvent, ZVEventSubTypeStory) {}
    explicit ZVEventStoryMessage(const ZVMessageModel& model) : ZVMessage(model) {}
    // Picture resource: the story's cover; pageCount is its scene count.
    static std::shared_ptr<ZVEventStoryMessage> initWithTitle(Text title, Text resourceUrl,
                                                              long long pageCount);
    bool isValid() const;
};

class ZVEventPictureMessage : public ZVMessage {
  public:
    ZVEventPictureMessage() : ZVMessage(ZVMessageTypeEvent, ZVEventSubTypePicture) {}
    explicit ZVEventPictureMessage(const ZVMessageModel& model) : ZVMessage(model) {}
    static std::shared_ptr<ZVEventPictureMessage> initWithContent(Text content, Text resourcePath);
    bool isValid() const;
};

class ZVEventVoiceMessage : public ZVMessage {
  public:
    ZVEventVoiceMessage() : ZVMessage(ZVMessageTypeEvent, ZVEventSubTypeVoice) {}
    explicit ZVEventVoiceMessage(const ZVMessageModel& model) : ZVMessage(model) {}
    static std::shared_ptr<ZVEventVoiceMessage> initWithResourcePath(Text resourcePath,
                                                                     Number resourceDuration);
};

class ZVEventVideoMessage : public ZVMessage {
  public:
    ZVEventVideoMessage() : ZVMessage(ZVMessageTypeEvent, ZVEventSubTypeVideo) {}
    explicit ZVEventVideoMessage(const ZVMessageModel& model) : ZVMessage(model) {}
    // Carries resource type 2 (as the server expects of a video event) and
    // the thumbnail as coverPath.
    static std::shared_ptr<ZVEventVideoMessage> initWithResourcePath(Text resourcePath,
                                                                     Number resourceDuration,
                                                                     Text thumbnailImagePath);
};

class ZVTicketMessage;

// The one listener of a ticket hand-out message (not a bus protocol).
class ZVTicketMessageDelegate {
  public:
    virtual ~ZVTicketMessageDelegate() = default;
    virtual void onTicketMessageObtained(const std::shared_ptr<ZVTicketMessage>& message) = 0;
};

class ZVTicketMessage : public ZVMessage {
  public:
    ZVTicketMessage() : ZVMessage(ZVMessageTypeTicket) {}
    explicit ZVTicketMessage(const ZVMessageModel& model) : ZVMessage(model) {}
    static std::shared_ptr<ZVTicketMessage> initWithForSendTicket();

    std::weak_ptr<ZVTicketMessageDelegate> delegate;

    Number getActivityId() const { return relatiedId; }
    bool getHasObtained() const { return hasRespond; }
    // Marks the ticket obtained; the first time, records it in the database
    // (when the message has a server id) and tells the delegate, on this
    // thread.
    void setHasObtained();
    bool isValid() const { return true; }
};

class ZVRespondEventMessage : public ZVMessage {
  public:
    ZVRespondEventMessage() : ZVMessage(ZVMessageTypeRespondEvent) {}
    explicit ZVRespondEventMessage(const ZVMessageModel& model) : ZVMessage(model) {}
    static std::shared_ptr<ZVRespondEventMessage> initWithContent(Text content, Text picturePath,
                                                                  Number eventId);
    static std::shared_ptr<ZVRespondEventMessage> initWithVoicePath(Text voicePath, Number eventId,
                                                                    Number resourceDuration);
    static std::shared_ptr<ZVRespondEventMessage> initWithVideoPath(Text videoPath, Number eventId,
                                                                    Number resourceDuration);
    bool isValid() const;
};

class ZVUseTicketMessage : public ZVMessage {
  public:
    ZVUseTicketMessage() : ZVMessage(ZVMessageTypeUseTicket) {}
    explicit ZVUseTicketMessage(const ZVMessageModel& model) : ZVMessage(model) {}
    // ticket: the id of the spent ticket.
    static std::shared_ptr<ZVUseTicketMessage> initWithTicket(Number ticket, Text content,
                                                              Text picturePath);
    static std::shared_ptr<ZVUseTicketMessage> initWithTicketVoicePath(Number ticket,
                                                                       Text voicePath,
                                                                       Number resourceDuration);
    static std::shared_ptr<ZVUseTicketMessage> initWithTicketVideoPath(Number ticket,
                                                                       Text videoPath,
                                                                       Number resourceDuration);
    bool isValid() const;
};

class ZVNormalMessage : public ZVMessage {
  public:
    ZVNormalMessage() : ZVMessage(ZVMessageTypeNormal) {}
    explicit ZVNormalMessage(const ZVMessageModel& model) : ZVMessage(model) {}
    static std::shared_ptr<ZVNormalMessage> initWithContent(Text content, Text picturePath,
                                                            Text messageToken, Number relatiedId);
    static std::shared_ptr<ZVNormalMessage> initWithVoicePath(Text voicePath, Text messageToken,
                                                              Number relatiedId,
                                                              Number resourceDuration);
    static std::shared_ptr<ZVNormalMessage> initWithVideoPath(Text videoPath, Text messageToken,
                                                              Number relatiedId,
                                                              Number resourceDuration);
    bool isValid() const;
};

// Received only.
class ZVStatusMessageLike : public ZVMessage {
  public:
    explicit ZVStatusMessageLike(const ZVMessageModel& model) : ZVMessage(model) {}
};

// Received only; the card's fields are read from the JSON text in content.
class ZVPersonalCardMessage : public ZVMessage {
  public:
    explicit ZVPersonalCardMessage(const ZVMessageModel& model);

    Number cardUid;
    Text cardNickName;
    Text cardAvatarUrl;
    Number cardDNo;
    Text cardRecommendReason;

    // Text that is not a JSON object leaves the card fields empty.
    void parserContent(const Text& text);
};

// Received only.
class ZVReceiveGiftMessage : public ZVMessage {
  public:
    explicit ZVReceiveGiftMessage(const ZVMessageModel& model) : ZVMessage(model) {}
};

// The kind chooser: the message of a serialised message's codes (msgType 1
// with subType 1…4, or msgType 2…8), or none for codes no kind has.
std::shared_ptr<ZVMessage> ZVMessageForModel(const ZVMessageModel& model);

// One message element of an inbound delivery, read as the device keeps it.
struct ZVMessageElement {
    std::shared_ptr<ZVMessage> message;
    std::shared_ptr<ZVMessageModel> model;
    // The element without its local-state keys, pretty-printed: the text the
    // message database keeps for the message.
    std::string msgContent;

    // None unless the element is an object whose "baseType" is absent or 2,
    // whose "msgId" is a text that is not empty, and whose codes name a kind.
    static std::optional<ZVMessageElement> read(const nlohmann::json& element);
};
