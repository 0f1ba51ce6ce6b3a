/*
 * Tests how ZVMessageModel reads and writes its JSON. initWithDictionary reads objects from the
 * server, initWithStoredDictionary reads the device's own rows, and toJson writes a model. The
 * fixture wraps the first two and parses the written text so tests can check keys and JSON types.
 * The cases cover defaults for absent keys, values of the wrong type, msgExt contents, which
 * counts are written, integer or boolean flags, paths relative to the documents directory, keys a
 * server object may not set, and archiving through a keyed coder.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/ZVDirectoryManager.h"
#include "messaging/ZVMessageKinds.h"
#include "messaging/ZVMessageModel.h"
#include "platform/foundation/KeyedArchive.h"
#include "tests/support/TestEnvironment.h"

namespace {

using json = nlohmann::json;

class ZVMessageModelTest : public zvtest::PlatformTest {
  protected:
    // Reads as the server's object would be read, where local-state keys are dropped, unlike
    // initWithStoredDictionary.
    static std::shared_ptr<ZVMessageModel> read(const json& object) {
        return ZVMessageModel::initWithDictionary(object);
    }
    // toJson returns text; parsing it lets tests compare keys and value types.
    static json written(const ZVMessageModel& model) { return json::parse(model.toJson()); }
    static std::string documents() {
        return ZVDirectoryManager::sharedDirectoryManager().getAppDocumentDirectory();
    }
};

TEST_F(ZVMessageModelTest, ReadingFillsTheDefaultsOfAbsentKeys) {
    auto m = read({{"msgId", "m1"}, {"msgType", 5}, {"content", "你好"}});
    EXPECT_EQ(m->messageId, "m1");
    EXPECT_EQ(m->msgType, 5);
    EXPECT_EQ(m->content, "你好");
    EXPECT_EQ(m->subType, 0);
    EXPECT_EQ(m->resourceType, 0);
    EXPECT_EQ(m->resourceDuration, 0);
    EXPECT_EQ(m->replysCount, 0);
    EXPECT_EQ(m->sendStatus, 0);
    // Flags default to a form of their own: isSendFromMe is boolean false and isStrangerMessage is
    // integer 0.
    EXPECT_EQ(m->isSendFromMe, ZVMessageFlag::boolean(false));
    EXPECT_EQ(m->isStrangerMessage, ZVMessageFlag::integer(0));
    // Optional fields stay empty when their key is absent rather than becoming 0.
    EXPECT_FALSE(m->token);
    EXPECT_FALSE(m->conversationId);
    EXPECT_FALSE(m->createTime);
}

TEST_F(ZVMessageModelTest, ValuesOfTheWrongKindAreIgnoredAndNullEmpties) {
    // Every value has the wrong JSON type for its field; only senderUid, a float, and relatiedId,
    // a boolean, are still numbers or booleans.
    auto m = read({{"msgId", 77},
                   {"conversationId", "12"},
                   {"content", nullptr},
                   {"title", 3},
                   {"senderUid", 1.9e3},
                   {"relatiedId", true},
                   {"msgExt", "not an object"},
                   {"token", "top-level"}});
    EXPECT_FALSE(m->messageId);
    EXPECT_FALSE(m->conversationId);
    EXPECT_FALSE(m->content);
    EXPECT_FALSE(m->title);
    // 1.9e3 reads as 1900 and true as 1: numbers and booleans convert to integers, while strings
    // never fill a number and numbers never fill a string.
    EXPECT_EQ(m->senderUid, 1900);
    EXPECT_EQ(m->relatiedId, 1);
    // A top-level token is not read. Only msgExt supplies one, and here msgExt is a string.
    EXPECT_FALSE(m->token);
}

TEST_F(ZVMessageModelTest, MsgExtHoldsTokenLimitAndExpiry) {
    auto m = read({{"msgExt", {{"token", "t-1"}, {"expireTime", 1800000000123LL}}}});
    EXPECT_EQ(m->token, "t-1");
    EXPECT_EQ(m->expireTime, 1800000000123LL);
    // Keys absent from msgExt stay empty.
    EXPECT_FALSE(m->sendTypeLimit);

    ZVMessageModel bare;
    // A model with nothing in msgExt still writes an empty object under that key.
    EXPECT_EQ(written(bare)["msgExt"], json::object());
    // Only the keys that were set are written back into msgExt.
    EXPECT_EQ(written(*m)["msgExt"], (json{{"token", "t-1"}, {"expireTime", 1800000000123LL}}));
}

TEST_F(ZVMessageModelTest, PageCountIsWrittenButTotalsAreNot) {
    auto m =
        read({{"extEventPageCount", 3}, {"extEventReplysCount", 4}, {"extEventLikedCount", 9}});
    EXPECT_EQ(m->pageCount, 3);
    EXPECT_EQ(m->replysCount, 4);
    const json out = written(*m);
    EXPECT_EQ(out["extEventPageCount"], 3);
    // Reply and liked totals are read but not written, so a row read back has them at 0 while
    // pageCount survives.
    EXPECT_FALSE(out.contains("extEventReplysCount"));
    EXPECT_FALSE(out.contains("extEventLikedCount"));
    auto again = ZVMessageModel::initWithStoredDictionary(out);
    EXPECT_EQ(again->pageCount, 3);
    EXPECT_EQ(again->replysCount, 0);
    EXPECT_EQ(again->likedCount, 0);
}

TEST_F(ZVMessageModelTest, FlagsKeepTheFormTheyCameIn) {
    auto m = ZVMessageModel::initWithStoredDictionary(
        {{"isStranger", 1}, {"hasRespond", true}, {"hasRead", 0}, {"canRepeatRead", false}});
    const json out = written(*m);
    // Integer flags are written as integers and boolean flags as booleans, matching the form each
    // came in.
    EXPECT_TRUE(out["isStranger"].is_number_integer());
    EXPECT_TRUE(out["hasRespond"].is_boolean());
    EXPECT_TRUE(out["hasRead"].is_number_integer());
    EXPECT_TRUE(out["canRepeatRead"].is_boolean());
    EXPECT_TRUE(m->isStrangerMessage->value());
    EXPECT_TRUE(m->hasRespond->value());
}

TEST_F(ZVMessageModelTest, PathsInsideTheDocumentsAreStoredRelative) {
    const std::string inside = documents() + "/ZorCache/audio/serverRes/a.wav";
    ZVMessageModel m;
    m.resourcePath = inside;
    m.coverPath = "/tmp/elsewhere/c.jpg";
    const json out = written(m);
    // A path under the documents directory is written with the %@document/ prefix in its place;
    // the slash already after documents() gives the double slash.
    EXPECT_EQ(out["resourcePath"], "%@document//ZorCache/audio/serverRes/a.wav");
    // A path outside the documents directory is written unchanged.
    EXPECT_EQ(out["coverPath"], "/tmp/elsewhere/c.jpg");

    auto back = ZVMessageModel::initWithStoredDictionary(out);
    // Reading back puts the documents directory in place of the prefix, giving the original path.
    EXPECT_EQ(back->resourcePath, inside);
    EXPECT_EQ(back->coverPath, "/tmp/elsewhere/c.jpg");
}

// A delivery may not pose as the user's own message, mark itself answered or
// heard, or point the media at a file of its choosing.
TEST_F(ZVMessageModelTest, ServerObjectsCannotSetLocalState) {
    // Carries keys the device keeps for its own state: the sender flag, answered and read flags,
    // file paths, local id and status values.
    const json hostile = {{"msgId", "m9"},
                          {"msgType", 5},
                          {"content", "hi"},
                          {"isSendFromMe", 1},
                          {"hasRespond", true},
                          {"resourcePath", "/etc/passwd"},
                          {"coverPath", "%@document/../../etc/shadow"},
                          {"localMessageId", "LOCAL-1"},
                          {"sendStatus", 2},
                          {"resourceDownloadStatus", 2},
                          {"resourceCallStatus", 5},
                          {"hasRead", true},
                          {"canRepeatRead", true}};

    // Read as a server object, each of these keys is dropped and its field keeps its default,
    // while content still reads.
    auto fromServer = ZVMessageModel::initWithDictionary(hostile);
    EXPECT_EQ(fromServer->content, "hi");
    EXPECT_FALSE(fromServer->isSendFromMe->value());
    EXPECT_FALSE(fromServer->hasRespond->value());
    EXPECT_FALSE(fromServer->hasRead->value());
    EXPECT_FALSE(fromServer->canRepeatRead->value());
    EXPECT_FALSE(fromServer->resourcePath);
    EXPECT_FALSE(fromServer->coverPath);
    EXPECT_FALSE(fromServer->localMessageId);
    EXPECT_EQ(fromServer->sendStatus, 0);
    EXPECT_EQ(fromServer->resourceDownloadStatus, 0);
    EXPECT_EQ(fromServer->resourceCallStatus, 0);

    // What the device keeps of the element has none of these keys either, so
    // reading the stored row back cannot bring them in.
    auto element = ZVMessageElement::read(hostile);
    ASSERT_TRUE(element);
    const json stored = json::parse(element->msgContent);
    for (const auto& [key, value] : hostile.items())
        EXPECT_EQ(stored.contains(key), !ZVMessageModel::isLocalStateKey(key)) << key;
    // The element's parsed message lacks the same fields.
    EXPECT_FALSE(element->message->isSendFromMe);
    EXPECT_FALSE(element->message->resourcePath);

    // The device's own rows keep every key.
    auto own = ZVMessageModel::initWithStoredDictionary(hostile);
    // Read as a stored row, the same object keeps the local keys.
    EXPECT_TRUE(own->isSendFromMe->value());
    EXPECT_EQ(own->localMessageId, "LOCAL-1");
    EXPECT_EQ(own->resourceCallStatus, 5);
}

TEST_F(ZVMessageModelTest, ArchivesThroughItsFieldDictionary) {
    auto m = ZVMessageModel::initWithStoredDictionary({{"msgId", "m1"},
                                                       {"msgType", 1},
                                                       {"subType", 3},
                                                       {"isSendFromMe", 1},
                                                       {"hasRead", true},
                                                       {"msgExt", {{"token", "t"}}},
                                                       {"resourcePath", documents() + "/v.m4a"}});
    // The whole model goes into the coder under the single key dict.
    foundation::ArchiveObject coder("ZVMessageModel");
    m->encodeWithCoder(coder);
    ASSERT_TRUE(coder.containsValueForKey("dict"));
    // Round trip through archived data; the field dictionaries must match, including the path
    // relative to documents and msgExt.
    auto text = foundation::KeyedArchiver::archivedData(coder);
    auto decoded = foundation::KeyedUnarchiver::unarchiveObject(text);
    ASSERT_TRUE(decoded);
    auto back = ZVMessageModel::initWithCoder(*decoded);
    EXPECT_EQ(back->getModelDictionary(), m->getModelDictionary());
}

}  // namespace
