/*
 * Tests for ZVConfig's keyed archive at the config file (class ZVConfigModel) and its start-up
 * server queries. A fresh install writes zero values and a 36-character device id. An existing
 * archive that lacks keys reads different defaults: 60 for the call period and YES for three
 * switches. Some setters save the whole model at once, while others only change memory. The debug
 * switch is kept outside the archive. Each `create` queries the client configuration, and the
 * server-control query stops once YES is archived.
 */
#include <gtest/gtest.h>

#include "app/ConfigRequestOperator.h"
#include "app/ZVConfig.h"
#include "app/ZVDirectoryManager.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/KeyedArchive.h"
#include "tests/support/ApiServerTest.h"
#include "tests/support/FileModes.h"

namespace {

using foundation::ArchiveObject;
using foundation::FileManager;

// Every configuration made here sends its queries to the fixture server.
class ConfigTest : public zvtest::ApiServerTest {
  protected:
    std::string file() { return ZVDirectoryManager::sharedDirectoryManager().getConfigFile(); }
    // If the file cannot be read, this returns an object of class "none" so the checks that follow
    // fail instead of crashing.
    ArchiveObject archived() {
        auto root = foundation::KeyedUnarchiver::unarchiveObjectWithFile(file());
        EXPECT_TRUE(root.has_value());
        return root.value_or(ArchiveObject("none"));
    }
    std::string fileText() { return FileManager::readFile(file()).value_or(""); }
};

// A fresh install archives every switch explicitly as NO, unlike the YES defaults used for a
// missing key.
TEST_F(ConfigTest, FirstStartWritesZeroValuesAndANewDeviceId) {
    auto config = ZVConfig::create();
    EXPECT_EQ(config->deviceId().size(), 36u);
    const ArchiveObject a = archived();
    EXPECT_EQ(a.className(), "ZVConfigModel");
    EXPECT_EQ(a.decodeStringForKey("deviceId"), config->deviceId());
    EXPECT_EQ(a.decodeInt64ForKey("recommendCallPeriod"), 0);
    for (const char* key : {"isServerControlOpen", "isOldPerson", "hasShowTicketTipForTextMessage",
                            "isEventEntrySetTop", "isGroupBlessingOpen", "isBlessingOpen"}) {
        EXPECT_TRUE(a.containsValueForKey(key)) << key;
        EXPECT_FALSE(a.decodeBoolForKey(key)) << key;
    }
    EXPECT_FALSE(config->isEventEntrySetTop()) << "a fresh installation reads NO";
    EXPECT_FALSE(config->isDebug());

    auto again = ZVConfig::create();
    EXPECT_EQ(again->deviceId(), config->deviceId()) << "the device id never changes";
}

// Only deviceId is stored, so every other key falls back to its default: 60 for the call period
// and YES for the event-entry and blessing switches.
TEST_F(ConfigTest, MissingKeysOfAnExistingArchiveTakeTheirDefaults) {
    ArchiveObject old("ZVConfigModel");
    old.encodeString("DEV-1", "deviceId");
    foundation::KeyedArchiver::archiveRootObject(old, file());
    auto config = ZVConfig::create();
    EXPECT_EQ(config->deviceId(), "DEV-1");
    EXPECT_FALSE(config->isServerControlOpen());
    EXPECT_FALSE(config->lastShowedUpdateMessageVersion());
    EXPECT_FALSE(config->lastRegisterDeviceToken());
    EXPECT_FALSE(config->isOldPerson());
    EXPECT_FALSE(config->hasShowTicketTipForTextMessage());
    EXPECT_EQ(config->noReadNotifyCount(), 0);
    EXPECT_EQ(config->recommendCallPeriod(), 60);
    EXPECT_TRUE(config->isEventEntrySetTop());
    EXPECT_TRUE(config->isGroupBlessingOpen());
    EXPECT_TRUE(config->isBlessingOpen());
}

// A missing id is generated and saved while the other stored values are kept. An unreadable file
// is treated as a fresh install, so isOldPerson and the id are lost.
TEST_F(ConfigTest, ArchiveWithoutDeviceIdOrUnreadableGetsANewOne) {
    ArchiveObject old("ZVConfigModel");
    old.encodeBool(true, "isOldPerson");
    foundation::KeyedArchiver::archiveRootObject(old, file());
    auto config = ZVConfig::create();
    EXPECT_TRUE(config->isOldPerson());
    EXPECT_EQ(config->deviceId().size(), 36u);
    EXPECT_EQ(archived().decodeStringForKey("deviceId"), config->deviceId());

    FileManager::writeAtomically(file(), "{ not an archive");
    auto fresh = ZVConfig::create();
    EXPECT_FALSE(fresh->isOldPerson());
    EXPECT_NE(fresh->deviceId(), config->deviceId());
}

// Each setter in the first group changes only the in-memory field. Each setter in the saving table
// must leave its key in the archive.
TEST_F(ConfigTest, WhichSettersWriteTheArchive) {
    auto config = ZVConfig::create();
    const std::string before = fileText();

    config->setRecommendCallPeriod(90);
    config->setIsServerControlOpen(true);
    config->setIsGroupBlessingOpen(true);
    config->setIsBlessingOpen(true);
    config->setIsWWANMsgShowed(true);
    config->setIsEnterprise(true);
    config->setIsDebug(true);
    EXPECT_EQ(fileText(), before) << "these only store the field";

    struct Saving {
        const char* key;
        std::function<void()> set;
    };
    const Saving saving[] = {
        {"lastShowedUpdateMessageVersion",
         [&] { config->setLastShowedUpdateMessageVersion("2.1"); }},
        {"lastRegisterDeviceToken", [&] { config->setLastRegisterDeviceToken("abc"); }},
        {"isOldPerson", [&] { config->setIsOldPerson(true); }},
        {"hasShowTicketTipForTextMessage",
         [&] { config->setHasShowTicketTipForTextMessage(true); }},
        {"noReadNotifyCount", [&] { config->setNoReadNotifyCount(3); }},
        {"isEventEntrySetTop", [&] { config->setIsEventEntrySetTop(true); }},
    };
    for (const auto& s : saving) {
        s.set();
        const auto value = archived().decodeValueForKey(s.key);
        // String keys pass through `text()`, and the flags and the count pass through
        // `boolValue()`.
        EXPECT_TRUE(value.text() || value.boolValue()) << s.key;
    }
    // The period of 90 was never saved by its own setter; it reaches the file when any saving
    // setter writes the whole model.
    EXPECT_EQ(archived().decodeInt64ForKey("recommendCallPeriod"), 90)
        << "saved along with the rest";
    EXPECT_TRUE(zvtest::isOwnerOnly(ZVDirectoryManager::sharedDirectoryManager().getConfigFile()))
        << "it holds a push token";

    // Setting the token to nullopt removes its key from the archive.
    config->setLastRegisterDeviceToken(std::nullopt);
    EXPECT_FALSE(archived().containsValueForKey("lastRegisterDeviceToken"))
        << "cleared at sign-out";
}

// The switch is absent from the archive yet read back by a new configuration, so it is stored
// elsewhere.
TEST_F(ConfigTest, DebugSwitchLivesInTheUserDefaults) {
    auto config = ZVConfig::create();
    config->setIsDebug(true);
    EXPECT_FALSE(archived().containsValueForKey("isDebug"));
    EXPECT_TRUE(ZVConfig::create()->isDebug()) << "survives a restart";
}

constexpr const char* kClientConfig = "/api/clientConfig";
constexpr const char* kServerControl = "/api/isServerControlOpen";

// The string "30" becomes the number 30. The explicit false is applied, the absent
// isGroupBlessingOpen takes YES, and the unknown key is ignored. The result is archived.
TEST_F(ConfigTest, ClientConfigurationReplyIsAppliedAndSaved) {
    server.on("GET", kClientConfig,
              zvtest::FixtureReply::json(R"({"status":0,"data":{"recommendCallPeriod":"30",
                                            "isBlessingOpen":false,"other":1}})"));
    auto config = ZVConfig::create();
    // A fresh install reads 0 until the reply arrives.
    EXPECT_EQ(config->recommendCallPeriod(), 0) << "zero until the reply";
    ASSERT_TRUE(time.waitFor([&] { return config->recommendCallPeriod() == 30; }));
    EXPECT_TRUE(config->isGroupBlessingOpen()) << "absent: YES";
    EXPECT_FALSE(config->isBlessingOpen());
    EXPECT_EQ(archived().decodeInt64ForKey("recommendCallPeriod"), 30);
    EXPECT_TRUE(archived().decodeBoolForKey("isGroupBlessingOpen"));

    // The query is a plain GET with no deviceId header and no form.
    const auto request = server.requests(kClientConfig).at(0);
    EXPECT_EQ(request.method, "GET");
    EXPECT_FALSE(request.hasHeader("deviceId"));
    EXPECT_TRUE(request.form.empty());
}

// An empty data object applies the missing-key defaults: 60 and YES.
TEST_F(ConfigTest, EmptyClientConfigurationDataTakesTheDefaults) {
    server.on("GET", kClientConfig, zvtest::FixtureReply::json(R"({"status":0,"data":{}})"));
    auto config = ZVConfig::create();
    ASSERT_TRUE(time.waitFor([&] { return config->recommendCallPeriod() == 60; }));
    EXPECT_TRUE(config->isGroupBlessingOpen());
    EXPECT_TRUE(config->isBlessingOpen());
}

// Status 0 without a data field goes to the failure handler with code -1, and the success handler
// must not run.
TEST_F(ConfigTest, ClientConfigurationWithoutDataFails) {
    server.on("GET", kClientConfig, zvtest::FixtureReply::json(R"({"status":0})"));
    std::optional<foundation::Error> error;
    ConfigRequestOperator::getServerConfig([](const ZVConfigServerModel&) { FAIL(); },
                                           [&](const foundation::Error& e) { error = e; });
    ASSERT_TRUE(time.waitFor([&] { return error.has_value(); }));
    EXPECT_EQ(error->text, "data is nil");
    EXPECT_EQ(error->code, -1);
}

// The first start gets false, so the switch stays closed. The second gets the string "1", which
// counts as YES and is archived. The third reads YES from the archive and does not ask.
TEST_F(ConfigTest, ServerControlLatchesOpen) {
    server.once("GET", kServerControl, zvtest::FixtureReply::json(R"({"status":0,"data":false})"));
    server.on("GET", kServerControl, zvtest::FixtureReply::json(R"({"status":0,"data":"1"})"));

    // First start: the reply NO leaves the switch closed, so the next start asks again.
    auto first = ZVConfig::create();
    ASSERT_TRUE(time.waitFor([&] { return !server.requests(kServerControl).empty(); }));
    const auto request = server.requests(kServerControl).at(0);
    // The query sends the app's short version as its `version` item.
    EXPECT_EQ(request.queryItems.at("version"), foundation::Bundle::main().shortVersionString());
    EXPECT_FALSE(request.hasHeader("deviceId"));
    first.reset();  // one configuration per home at a time

    auto second = ZVConfig::create();
    ASSERT_TRUE(time.waitFor([&] { return second->isServerControlOpen(); }));
    EXPECT_TRUE(archived().decodeBoolForKey("isServerControlOpen"));
    EXPECT_EQ(server.requests(kServerControl).size(), 2u);

    // Once YES is archived the query is not sent again.
    auto third = ZVConfig::create();
    EXPECT_TRUE(third->isServerControlOpen());
    // Waiting for the third client-config request ensures the third start has sent its queries.
    // The global queue is then drained before the count is checked.
    ASSERT_TRUE(time.waitFor([&] { return server.requests(kClientConfig).size() == 3; }));
    foundation::DispatchQueue::global().drain();  // both queries, if sent, are on their way
    time.runUntilIdle();
    EXPECT_EQ(server.requests(kServerControl).size(), 2u);
}

// A non-zero status and an HTTP 500 leave both values unchanged and the file text identical once
// both requests have been answered.
TEST_F(ConfigTest, FailedQueriesChangeNothing) {
    server.on("GET", kServerControl, zvtest::FixtureReply::json(R"({"status":3,"message":"no"})"));
    server.on("GET", kClientConfig, zvtest::FixtureReply::json("{}", 500));
    auto config = ZVConfig::create();
    ASSERT_TRUE(server.waitForRequests(2));
    const std::string saved = fileText();
    time.runUntilIdle();
    EXPECT_EQ(config->recommendCallPeriod(), 0);
    EXPECT_FALSE(config->isServerControlOpen());
    EXPECT_EQ(fileText(), saved);
}

}  // namespace
