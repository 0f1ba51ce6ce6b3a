/*
 * Builds the message kinds declared in the header and chooses a kind for a stored or received
 * message. Every outgoing factory starts from the outgoing helper, which takes the kind's plain
 * constructor (fixing its type codes) and prepares it for sending. The answer helper then adds the
 * related id, content and media shared by replies, ticket uses and chat messages. Inbound,
 * ZVMessageElement::read filters a delivery element, builds its model and lets ZVMessageForModel
 * pick the kind from msgType and subType. A ticket's obtained state is the hasRespond flag, which
 * is reported to the manager and the delegate only when it first turns true.
 */
#include "messaging/ZVMessageKinds.h"

#include <nlohmann/json.hpp>

#include "messaging/ZVMessageManager.h"
#include "messaging/ZVRecordMapping.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Value.h"

using json = nlohmann::json;
using Text = ZVMessage::Text;
using Number = ZVMessage::Number;

namespace {

// A value that is absent and one holding an empty string both count as not filled.
bool filled(const Text& text) {
    return !foundation::isNullOrEmpty(text);
}

template <class Kind>
std::shared_ptr<Kind> outgoing() {
    // The plain constructor fixes the type codes before prepareForSend runs, so each factory only
    // sets content fields afterwards.
    auto message = std::make_shared<Kind>();
    message->prepareForSend();
    return message;
}

// The media part of a chat message, reply or ticket use: only a path that is
// not empty brings a resource type (and, for voice and video, a duration).
void attachMedia(ZVMessage& m, ZVMessageResourceType type, const Text& path,
                 const Number& duration) {
    // For example, a voice reply with path "a.m4a" and duration 12 gets the voice type, that path
    // and 12. With an empty path nothing is set and the duration is dropped, leaving a text-only
    // message.
    if (!filled(path)) return;
    m.resourceType = type;
    m.resourcePath = path;
    // A picture never takes a duration, even when one is passed.
    if (type != ZVMessageResourcePicture) m.resourceDuration = duration;
}

// The three-way constructors of replies, ticket uses and chat messages: the
// related id and content from the arguments, the media only from a path.
template <class Kind>
std::shared_ptr<Kind> answer(Number relatiedId, Text content, ZVMessageResourceType type,
                             const Text& path, const Number& duration) {
    auto m = outgoing<Kind>();
    m->relatiedId = relatiedId;
    m->content = std::move(content);
    attachMedia(*m, type, path, duration);
    return m;
}

// Content and resource URL filled, resource type present; with related id
// when asked.
bool validWithMedia(const ZVMessage& m, bool needsRelatedId) {
    // Checks resourceUrl, not resourcePath, so a message from the path-only factories here passes
    // only once its URL is filled elsewhere. A text-only chat message, having no resource type,
    // never passes.
    return filled(m.content) && filled(m.resourceUrl) && m.resourceType &&
           (!needsRelatedId || m.relatiedId);
}

}  // namespace

std::shared_ptr<ZVEventStoryMessage> ZVEventStoryMessage::initWithTitle(Text title,
                                                                        Text resourceUrl,
                                                                        long long pageCount) {
    // Only the picture type, title, URL and page count are set; isValid also needs content and a
    // related id, which must be filled before the story counts as valid.
    auto m = outgoing<ZVEventStoryMessage>();
    m->resourceType = ZVMessageResourcePicture;
    m->title = std::move(title);
    m->resourceUrl = std::move(resourceUrl);
    m->pageCount = pageCount;
    return m;
}

bool ZVEventStoryMessage::isValid() const {
    return filled(content) && filled(title) && filled(resourceUrl) && relatiedId && resourceType;
}

std::shared_ptr<ZVEventPictureMessage> ZVEventPictureMessage::initWithContent(Text content,
                                                                              Text resourcePath) {
    auto m = outgoing<ZVEventPictureMessage>();
    m->content = std::move(content);
    m->resourceType = ZVMessageResourcePicture;
    m->resourcePath = std::move(resourcePath);
    return m;
}

bool ZVEventPictureMessage::isValid() const {
    return validWithMedia(*this, true);
}

std::shared_ptr<ZVEventVoiceMessage> ZVEventVoiceMessage::initWithResourcePath(
    Text resourcePath, Number resourceDuration) {
    auto m = outgoing<ZVEventVoiceMessage>();
    m->resourceType = ZVMessageResourceVoice;
    m->resourcePath = std::move(resourcePath);
    m->resourceDuration = resourceDuration;
    return m;
}

std::shared_ptr<ZVEventVideoMessage> ZVEventVideoMessage::initWithResourcePath(
    Text resourcePath, Number resourceDuration, Text thumbnailImagePath) {
    auto m = outgoing<ZVEventVideoMessage>();
    m->resourceType = ZVMessageResourceVoice;
    m->resourcePath = std::move(resourcePath);
    m->resourceDuration = resourceDuration;
    m->coverPath = std::move(thumbnailImagePath);
    return m;
}

std::shared_ptr<ZVTicketMessage> ZVTicketMessage::initWithForSendTicket() {
    // No content, media or related id is set: the ticket is only prepared for sending, and its
    // isValid always holds.
    return outgoing<ZVTicketMessage>();
}

void ZVTicketMessage::setHasObtained() {
    // The old flag is read before setting it so that only the first change from false reaches the
    // manager and the delegate; later calls just set the flag again.
    const bool had = hasRespond;
    hasRespond = true;
    if (had) return;
    ZVMessageManager::sharedInstance().updateMessage(messageId, true);
    // The delegate is held weakly, so once it is gone nobody is told. weak_from_this gives an
    // empty pointer when this message is not owned by a shared_ptr, and the delegate then receives
    // a null message.
    if (auto listener = delegate.lock())
        listener->onTicketMessageObtained(
            std::static_pointer_cast<ZVTicketMessage>(weak_from_this().lock()));
}

std::shared_ptr<ZVRespondEventMessage> ZVRespondEventMessage::initWithContent(Text content,
                                                                              Text picturePath,
                                                                              Number eventId) {
    // The event id goes into relatiedId. With an empty picture path the reply is text only and
    // gets no resource type.
    return answer<ZVRespondEventMessage>(eventId, std::move(content), ZVMessageResourcePicture,
                                         picturePath, std::nullopt);
}

std::shared_ptr<ZVRespondEventMessage> ZVRespondEventMessage::initWithVoicePath(
    Text voicePath, Number eventId, Number resourceDuration) {
    // Voice and video replies carry no content, only the media and the event id.
    return answer<ZVRespondEventMessage>(eventId, std::nullopt, ZVMessageResourceVoice, voicePath,
                                         resourceDuration);
}

std::shared_ptr<ZVRespondEventMessage> ZVRespondEventMessage::initWithVideoPath(
    Text videoPath, Number eventId, Number resourceDuration) {
    return answer<ZVRespondEventMessage>(eventId, std::nullopt, ZVMessageResourceVideo, videoPath,
                                         resourceDuration);
}

bool ZVRespondEventMessage::isValid() const {
    return validWithMedia(*this, true);
}

std::shared_ptr<ZVUseTicketMessage> ZVUseTicketMessage::initWithTicket(Number ticket, Text content,
                                                                       Text picturePath) {
    // The spent ticket's id takes the relatiedId slot, as the event id does for replies.
    return answer<ZVUseTicketMessage>(ticket, std::move(content), ZVMessageResourcePicture,
                                      picturePath, std::nullopt);
}

std::shared_ptr<ZVUseTicketMessage> ZVUseTicketMessage::initWithTicketVoicePath(
    Number ticket, Text voicePath, Number resourceDuration) {
    return answer<ZVUseTicketMessage>(ticket, std::nullopt, ZVMessageResourceVoice, voicePath,
                                      resourceDuration);
}

std::shared_ptr<ZVUseTicketMessage> ZVUseTicketMessage::initWithTicketVideoPath(
    Number ticket, Text videoPath, Number resourceDuration) {
    return answer<ZVUseTicketMessage>(ticket, std::nullopt, ZVMessageResourceVideo, videoPath,
                                      resourceDuration);
}

bool ZVUseTicketMessage::isValid() const {
    return validWithMedia(*this, true);
}

std::shared_ptr<ZVNormalMessage> ZVNormalMessage::initWithContent(Text content, Text picturePath,
                                                                  Text messageToken,
                                                                  Number relatiedId) {
    auto m = answer<ZVNormalMessage>(relatiedId, std::move(content), ZVMessageResourcePicture,
                                     picturePath, std::nullopt);
    // The token is set after answer, which never touches it.
    m->token = std::move(messageToken);
    return m;
}

std::shared_ptr<ZVNormalMessage> ZVNormalMessage::initWithVoicePath(Text voicePath,
                                                                    Text messageToken,
                                                                    Number relatiedId,
                                                                    Number resourceDuration) {
    auto m = answer<ZVNormalMessage>(relatiedId, std::nullopt, ZVMessageResourceVoice, voicePath,
                                     resourceDuration);
    m->token = std::move(messageToken);
    return m;
}

std::shared_ptr<ZVNormalMessage> ZVNormalMessage::initWithVideoPath(Text videoPath,
                                                                    Text messageToken,
                                                                    Number relatiedId,
                                                                    Number resourceDuration) {
    auto m = answer<ZVNormalMessage>(relatiedId, std::nullopt, ZVMessageResourceVideo, videoPath,
                                     resourceDuration);
    m->token = std::move(messageToken);
    return m;
}

bool ZVNormalMessage::isValid() const {
    // No related id is needed here, unlike replies and ticket uses; the content, URL and resource
    // type are still required.
    return validWithMedia(*this, false);
}

ZVPersonalCardMessage::ZVPersonalCardMessage(const ZVMessageModel& model) : ZVMessage(model) {
    // The base copies the model first, so content already holds the card's JSON text when it is
    // parsed here.
    parserContent(content);
}

void ZVPersonalCardMessage::parserContent(const Text& text) {
    // Absent or empty text, and anything parseJson yields that is not an object, return before any
    // field is written, so the card fields keep their empty starting values.
    if (!filled(text)) return;
    const json card = foundation::parseJson(*text);
    if (!card.is_object()) return;
    zvrecord::readNumber(card, "uid", cardUid);
    zvrecord::readText(card, "nickName", cardNickName);
    zvrecord::readText(card, "avatarUrl", cardAvatarUrl);
    zvrecord::readNumber(card, "dNo", cardDNo);
    zvrecord::readText(card, "recommendReason", cardRecommendReason);
}

std::shared_ptr<ZVMessage> ZVMessageForModel(const ZVMessageModel& model) {
    // Missing codes become 0, which no case matches, so a model without msgType gets no kind. An
    // event whose subType no kind has returns none from the inner switch rather than falling
    // through to the outer cases, since every inner branch returns.
    switch (model.msgType.value_or(0)) {
        case ZVMessageTypeEvent:
            switch (model.subType.value_or(0)) {
                case ZVEventSubTypeStory:
                    return std::make_shared<ZVEventStoryMessage>(model);
                case ZVEventSubTypePicture:
                    return std::make_shared<ZVEventPictureMessage>(model);
                case ZVEventSubTypeVoice:
                    return std::make_shared<ZVEventVoiceMessage>(model);
                case ZVEventSubTypeVideo:
                    return std::make_shared<ZVEventVideoMessage>(model);
                default:
                    return nullptr;
            }
        case ZVMessageTypeTicket:
            return std::make_shared<ZVTicketMessage>(model);
        case ZVMessageTypeRespondEvent:
            return std::make_shared<ZVRespondEventMessage>(model);
        case ZVMessageTypeUseTicket:
            return std::make_shared<ZVUseTicketMessage>(model);
        case ZVMessageTypeNormal:
            return std::make_shared<ZVNormalMessage>(model);
        case ZVMessageTypeStatusLike:
            return std::make_shared<ZVStatusMessageLike>(model);
        case ZVMessageTypePersonalCard:
            return std::make_shared<ZVPersonalCardMessage>(model);
        case ZVMessageTypeReceiveGift:
            return std::make_shared<ZVReceiveGiftMessage>(model);
        default:
            return nullptr;
    }
}

std::optional<ZVMessageElement> ZVMessageElement::read(const json& element) {
    // A non-object element (an array, a string, null) is rejected before any key is read.
    if (!element.is_object()) return std::nullopt;
    // Absent (or null) and 2 are messages; 1 is a system element, the rest unknown.
    if (auto baseType = element.find("baseType"); baseType != element.end() &&
                                                  !baseType->is_null() &&
                                                  foundation::Value(*baseType).intValue() != 2)
        return std::nullopt;
    // The model is built before the kind is chosen because the kind reads its codes from the
    // model. An element without a message id is dropped first, so no kind is made for it.
    auto model = ZVMessageModel::initWithDictionary(element);
    if (foundation::isNullOrEmpty(model->messageId)) return std::nullopt;
    auto message = ZVMessageForModel(*model);
    if (!message) return std::nullopt;
    // Returns the kind, its model and the text the database keeps for it, so the caller needs no
    // second pass over the element.
    return ZVMessageElement{message, model, ZVMessageModel::storedTextOfServerElement(element)};
}
