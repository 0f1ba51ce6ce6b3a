/*
 * Checks in table-driven loops how message elements read from JSON pick a message class, and how
 * the manager's five kind tests classify message objects. Each failing case prints its element or
 * name. The first test reads elements built from baseType, msgType and subType codes and compares
 * the dynamic type of the resulting message. The second builds each class with a resource type and
 * checks every predicate.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <typeindex>

#include "messaging/ZVMessageKinds.h"
#include "messaging/ZVMessageManager.h"
#include "tests/support/TestEnvironment.h"

namespace {

using json = nlohmann::json;

class ZVMessageKindsTest : public zvtest::PlatformTest {};

struct ElementCase {
    json element;
    std::optional<std::type_index> kind;  // none: the element yields no message
};

// Codes given as kAbsent are left out, so a case can test a missing key separately from a null
// value.
json element(json baseType, json msgType, json subType) {
    json e = {{"msgId", "m1"}, {"content", "c"}};
    if (!baseType.is_discarded()) e["baseType"] = baseType;
    if (!msgType.is_discarded()) e["msgType"] = msgType;
    if (!subType.is_discarded()) e["subType"] = subType;
    return e;
}

// A discarded value never occurs in parsed JSON, so it serves only as the "leave this key out"
// marker for element().
const json kAbsent = json::value_t::discarded;

template <class T>
std::optional<std::type_index> kind() {
    return std::type_index(typeid(T));
}

TEST_F(ZVMessageKindsTest, ElementsChooseTheirKindByTheirCodes) {
    const std::optional<std::type_index> none;
    // baseType may be absent, null, 2 or the text "2", while 1 and 3 are rejected. msgType must be
    // a number from 1 to 8. Under msgType 1, subType 1 to 4 picks the story, picture, voice or
    // video class, and any other or absent subType yields nothing.
    const std::vector<ElementCase> cases = {
        {element(kAbsent, 1, 1), kind<ZVEventStoryMessage>()},
        {element(2, 1, 2), kind<ZVEventPictureMessage>()},
        {element(2, 1, 3), kind<ZVEventVoiceMessage>()},
        {element(nullptr, 1, 4), kind<ZVEventVideoMessage>()},
        {element(2, 1, 5), none},
        {element(2, 1, kAbsent), none},
        {element(2, 2, 9), kind<ZVTicketMessage>()},
        {element(2, 3, kAbsent), kind<ZVRespondEventMessage>()},
        {element(2, 4, 0), kind<ZVUseTicketMessage>()},
        {element(2, 5, 0), kind<ZVNormalMessage>()},
        {element("2", 5, 0), kind<ZVNormalMessage>()},
        {element(2, 6, 0), kind<ZVStatusMessageLike>()},
        {element(2, 7, 0), kind<ZVPersonalCardMessage>()},
        {element(2, 8, 0), kind<ZVReceiveGiftMessage>()},
        {element(2, 9, 0), none},
        {element(2, kAbsent, 0), none},
        {element(2, "5", 0), none},                   // a code in text is not a number
        {element(1, 5, 1), none},                     // a system element
        {element(3, 5, 0), none},                     // an unknown element
        {json{{"msgType", 5}}, none},                 // no message id
        {json{{"msgId", ""}, {"msgType", 5}}, none},  // an empty one
        {json{{"msgId", 12}, {"msgType", 5}}, none},  // not a text
        {json::array({1}), none},
    };
    for (const auto& c : cases) {
        auto read = ZVMessageElement::read(c.element);
        if (!c.kind) {
            EXPECT_FALSE(read) << c.element.dump();
            continue;
        }
        ASSERT_TRUE(read) << c.element.dump();
        EXPECT_EQ(std::type_index(typeid(*read->message)), *c.kind) << c.element.dump();
        // The kind codes come from the element, not from the class.
        EXPECT_EQ(read->message->messageType(), read->model->msgType);
        EXPECT_EQ(read->message->messageSubType(), read->model->subType);
    }
}

struct KindTestCase {
    const char* name;
    std::shared_ptr<ZVMessage> message;
    bool event, text, shownInConversation, voice, video;
};

// Starts every kind from an empty model, so only the class and resourceType differ between cases.
template <class Kind>
std::shared_ptr<ZVMessage> make(std::optional<long long> resourceType) {
    auto m = std::make_shared<Kind>(ZVMessageModel());
    m->resourceType = resourceType;
    return m;
}

TEST_F(ZVMessageKindsTest, KindTestsLookAtTheClassAndTheResourceType) {
    const std::optional<long long> none;
    // For chat, reply and ticket-use messages, resource type none or 0 counts as text, 2 as voice
    // and 3 as video. Event classes are voice or video by class alone. A ticket hand-out with 2 is
    // not voice. Like notices and a plain ZVMessage are not shown in a conversation, and null
    // answers false to every test.
    const std::vector<KindTestCase> cases = {
        // name, message, event, text, conversation, voice, video
        {"chat text", make<ZVNormalMessage>(none), false, true, true, false, false},
        {"chat text, type 0", make<ZVNormalMessage>(0), false, true, true, false, false},
        {"chat picture", make<ZVNormalMessage>(1), false, false, true, false, false},
        {"chat voice", make<ZVNormalMessage>(2), false, false, true, true, false},
        {"chat video", make<ZVNormalMessage>(3), false, false, true, false, true},
        {"reply without media", make<ZVRespondEventMessage>(none), false, false, true, false,
         false},
        {"reply voice", make<ZVRespondEventMessage>(2), false, false, true, true, false},
        {"ticket use voice", make<ZVUseTicketMessage>(2), false, false, true, true, false},
        {"ticket use video", make<ZVUseTicketMessage>(3), false, false, true, false, true},
        {"story event", make<ZVEventStoryMessage>(1), true, false, true, false, false},
        {"picture event", make<ZVEventPictureMessage>(1), true, false, true, false, false},
        {"voice event", make<ZVEventVoiceMessage>(none), true, false, true, true, false},
        // Carries resource type 2, yet is a video by its class alone.
        {"video event", make<ZVEventVideoMessage>(2), true, false, true, false, true},
        {"ticket hand-out", make<ZVTicketMessage>(2), false, false, true, false, false},
        {"personal card", make<ZVPersonalCardMessage>(none), false, false, true, false, false},
        {"gift", make<ZVReceiveGiftMessage>(none), false, false, true, false, false},
        {"like notice", make<ZVStatusMessageLike>(3), false, false, false, false, false},
        {"plain record", std::make_shared<ZVMessage>(5), false, false, false, false, false},
        {"absent", nullptr, false, false, false, false, false},
    };
    const auto& manager = ZVMessageManager::sharedInstance();
    for (const auto& c : cases) {
        EXPECT_EQ(manager.isEventMessage(c.message), c.event) << c.name;
        EXPECT_EQ(manager.isNormalTextMessage(c.message), c.text) << c.name;
        EXPECT_EQ(manager.isMessageClass(c.message), c.shownInConversation) << c.name;
        EXPECT_EQ(manager.isVoiceMessage(c.message), c.voice) << c.name;
        EXPECT_EQ(manager.isVideoMessage(c.message), c.video) << c.name;
    }
}

}  // namespace
