#pragma once

#include <memory>
#include <optional>
#include <string>

#include "app/ZVExtension.h"

namespace foundation {
class ArchiveObject;
}
class ZVMessage;
class ZVMessageModel;

// Message kind codes (msgType).
enum ZVMessageType : long long {
    ZVMessageTypeEvent = 1,
    ZVMessageTypeTicket = 2,
    ZVMessageTypeRespondEvent = 3,
    ZVMessageTypeUseTicket = 4,
    ZVMessageTypeNormal = 5,
    ZVMessageTypeStatusLike = 6,
    ZVMessageTypePersonalCard = 7,
    ZVMessageTypeReceiveGift = 8,
};

// Event sub-kinds (subType of msgType 1).
enum ZVEventSubType : long long {
    ZVEventSubTypeStory = 1,
    ZVEventSubTypePicture = 2,
    ZVEventSubTypeVoice = 3,
    ZVEventSubTypeVideo = 4,
};

// Media kinds of a message (resourceType).
enum ZVMessageResourceType : long long {
    ZVMessageResourceNone = 0,
    ZVMessageResourcePicture = 1,
    ZVMessageResourceVoice = 2,
    ZVMessageResourceVideo = 3,
};

// Observers of message state on the bus; told on the main queue, one
// run-loop turn after the change.
class ZVMessageDelegate : public virtual ZVObserver {
  public:
    static constexpr const char* kProtocolName = "ZVMessageDelegate";
    // 0 sent, 1 sending, 2 failed.
    virtual void onMessageSendStatus(const std::shared_ptr<ZVMessage>& message,
                                     unsigned long status) {}
    virtual void onMessageResourceCallStatus(const std::shared_ptr<ZVMessage>& message,
                                             unsigned long status) {}
    virtual void onMessageCanRepeatRead(const std::shared_ptr<ZVMessage>& message, bool can) {}
};

// One message of any kind, in memory. The kinds (ZVMessageKinds.h) fix the
// type codes and make outgoing messages. Messages are shared objects: make
// them with std::make_shared or the kinds' factories, since the setters with
// effects hand the message itself to the observers.
//
// No lock: fields may be set from any thread, and every observer notice is
// queued to the main queue.
class ZVMessage : public std::enable_shared_from_this<ZVMessage> {
  public:
    using Text = std::optional<std::string>;
    using Number = std::optional<long long>;

    ZVMessage(long long messageType, long long messageSubType = 0);
    // An empty record, then loadFromModel: the kind codes come from the model.
    explicit ZVMessage(const ZVMessageModel& model);
    virtual ~ZVMessage() = default;

    long long messageType() const { return messageType_; }
    long long messageSubType() const { return messageSubType_; }

    Text messageId;  // the server's id; none until the server accepted it
    Number conversationId;
    Number senderUid;
    Text senderAvatarUrl;
    Text senderNickname;
    Text title;
    Text content;       // a personal card's is JSON text
    Number relatiedId;  // event, ticket hand-out, spent ticket or answered message
    Text resourceUrl;
    Number resourceType;      // ZVMessageResourceType; none or 0 for none
    Number resourceDuration;  // ms
    Number createTime;        // ms since 1970
    Text token;               // the one-time token an answer must carry
    Number sendTypeLimit;
    Number expireTime;  // ms since 1970 until which it can be answered
    long long replysCount = 0;
    long long likedCount = 0;
    long long pageCount = 0;  // scenes of a story event
    bool isStrangerMessage = false;
    bool isSendFromMe = false;
    bool hasRespond = false;
    bool hasRead = false;
    Number toUid;
    Text resourcePath;  // local media file
    Text localMessageId;
    Text coverUrl;
    Text coverPath;
    long long resourceDownloadStatus = 0;  // 0 not fetched, 1 fetching, 2 fetched

    // Stores the status; for 0, 1 or 2 (none counts as 0) tells every
    // ZVMessageDelegate, also when the value did not change.
    const Number& sendStatus() const { return sendStatus_; }
    void setSendStatus(Number status);
    // Stores the call state and tells every ZVMessageDelegate.
    long long resourceCallStatus() const { return resourceCallStatus_; }
    void setResourceCallStatus(long long status);
    // Stores the flag, writes the message to the database at once (on this
    // thread), then tells every ZVMessageDelegate.
    bool canRepeatRead() const { return canRepeatRead_; }
    void setCanRepeatRead(bool can);

    // Copies every field from the serialised form; tells nobody, stores
    // nothing.
    void loadFromModel(const ZVMessageModel& model);
    // The serialised form: isSendFromMe as the number 0 or 1, the other flags
    // as booleans.
    std::shared_ptr<ZVMessageModel> getModel() const;

    // Keyed archiving through the serialised form (key "dict").
    void encodeWithCoder(foundation::ArchiveObject& coder) const;
    // The message of the archived kind codes; none when they name no kind.
    static std::shared_ptr<ZVMessage> initWithCoder(const foundation::ArchiveObject& coder);

    void createTimeForNow();
    void createLocalMessageId();
    // What every outgoing factory sets: sent by me, stamped now, new local id.
    void prepareForSend();

  private:
    long long messageType_ = 0;
    long long messageSubType_ = 0;
    Number sendStatus_;
    long long resourceCallStatus_ = 0;
    bool canRepeatRead_ = false;
};
