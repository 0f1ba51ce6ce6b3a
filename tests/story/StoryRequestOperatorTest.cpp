/*
 * Checks each StoryRequestOperator call against the fixture server. It covers the method and path
 * the call uses, the form and JSON body it sends, how it reads the reply into models or values,
 * and which errors it reports. Every call reports through callbacks, and await asserts that the
 * callback ran on the main thread. The story calls share the two-scene model built below, while
 * the event calls are checked together in one test with all replies served up front. Of the calls
 * tried, only report and delete sign the account out on a -1003 reply.
 */
#include <gtest/gtest.h>

#include "account/AccountManager.h"
#include "story/StoryCoverInfoServerModle.h"
#include "story/StoryListServerModle.h"
#include "story/StoryRequestOperator.h"
#include "story/StoryServerModel.h"
#include "tests/story/StoryTestSupport.h"

namespace {

using storytest::json;
using storytest::kMyToken;
using storytest::kMyUid;
using storytest::Outcome;
using Op = StoryRequestOperator;
using ModelPtr = std::shared_ptr<StoryServerModel>;
using PagePtr = std::shared_ptr<StoryListServerModle>;

class StoryRequestOperatorTest : public storytest::StoryTest {
  protected:
    template <class O>
    void await(O& outcome) {
        // ASSERT here returns only from this helper, so the calling test goes on after a timeout.
        // The helper also requires every callback to run on the main thread.
        ASSERT_TRUE(waitFor([&] { return outcome.done; }));
        EXPECT_TRUE(outcome.onMainThread);
    }
    // Builds an image scene bound to scene 2 and a plain text end scene. Most story fields are
    // left absent, so the upload shows how absent values are written.
    static ModelPtr twoSceneModel() {
        auto image = StorySceneServerModle::initWithSceneId(
            1, 1, "春", std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
            "http://image.zorvel.invalid/a.jpg", false, "1&左&2",
            "http://image.zorvel.invalid/a0.jpg");
        auto text = std::make_shared<StorySceneServerModle>();
        text->sceneId = 2;
        text->sceneType = 3;
        text->content = "正文";
        text->isEnd = 1;
        return StoryServerModel::initWithStoryId(0, 0, 0, kMyUid, std::nullopt, "我", "标题",
                                                 std::nullopt, std::nullopt, std::nullopt,
                                                 std::nullopt, {image, text});
    }
};

TEST_F(StoryRequestOperatorTest, StoryUploadSendsTheStoryJsonAndTakesTheNewIds) {
    serve("POST", "/event", {{"eventId", 901}, {"msgId", "m-901"}});
    auto model = twoSceneModel();
    Outcome<ModelPtr> outcome;
    Op::storyUpload(StoryUploadRequestParams(kMyUid, kMyToken), model, outcome.ok(),
                    outcome.fail());
    await(outcome);
    ASSERT_TRUE(outcome.values);
    // The same model comes back, updated in place from the reply's eventId and msgId.
    EXPECT_EQ(outcome.value().get(), model.get());
    EXPECT_EQ(model->sid, 901);
    EXPECT_EQ(model->messageId, "m-901");

    auto r = sent("/event");
    EXPECT_EQ(r.method, "POST");
    EXPECT_TRUE(signedRight(r));
    EXPECT_EQ(ownKeys(r), (std::set<std::string>{"uid", "token", "eventJson"}));
    // Members in the order the server reads them; absent values as "" and 0.
    const std::string expected = R"({
  "uid": 42,
  "parentId": 0,
  "rootId": 0,
  "id": 0,
  "avatarUrl": "",
  "nickName": "我",
  "title": "标题",
  "description": "",
  "coverUrl": "",
  "lastUpdateTime": 0,
  "createTime": 0,
  "type": 1,
  "scenes": [
    {
      "sceneId": 1,
      "type": 1,
      "content": "",
      "caption": "春",
      "backgroundAudioUrl": "",
      "videoThumbnailImgUrl": "",
      "resourceUrl": "http://image.zorvel.invalid/a.jpg",
      "resourcePlayTime": 0,
      "isEnd": 0,
      "transitionDesc": "1&左&2",
      "recordingUrl": ""
    },
    {
      "sceneId": 2,
      "type": 3,
      "content": "正文",
      "caption": "",
      "backgroundAudioUrl": "",
      "videoThumbnailImgUrl": "",
      "resourceUrl": "",
      "resourcePlayTime": 0,
      "isEnd": 1,
      "transitionDesc": "",
      "recordingUrl": ""
    }
  ]
})";
    // The text is compared exactly, so member order and indentation both matter; the image's
    // original URL is not sent.
    EXPECT_EQ(r.form["eventJson"], expected);
}

TEST_F(StoryRequestOperatorTest, StoryUploadWithoutCredentialsSendsOnlyTheJson) {
    serve("POST", "/event", {{"eventId", 1}});
    Outcome<ModelPtr> outcome;
    // Without a token even the uid stays out of the form.
    Op::storyUpload(StoryUploadRequestParams(kMyUid, ZVParamValue()), twoSceneModel(), outcome.ok(),
                    outcome.fail());
    await(outcome);
    auto r = sent("/event");
    EXPECT_EQ(r.form.size(), 1u);
    EXPECT_TRUE(r.form.count("eventJson"));
}

TEST_F(StoryRequestOperatorTest, StoryModifyPutsAndTakesTheUpdateTime) {
    // The reply data is a bare number, which becomes the model's last update time.
    serve("PUT", "/story", 1'700'000'000'123LL);
    auto model = twoSceneModel();
    model->sid = 55;
    Outcome<ModelPtr> outcome;
    Op::storyModify(StoryModifyRequestParams(kMyUid, kMyToken), model, outcome.ok(),
                    outcome.fail());
    await(outcome);
    EXPECT_EQ(model->lastUpdateTime, 1'700'000'000'123LL);
    // Modify uses PUT on /story, where upload uses POST on /event.
    auto r = sent("/story");
    EXPECT_EQ(r.method, "PUT");
    EXPECT_TRUE(signedRight(r));
    // The body carries the model's server id 55 as id.
    EXPECT_EQ(json::parse(r.form["eventJson"])["id"], 55);
}

TEST_F(StoryRequestOperatorTest, OnlyTheAccountOperationsEndTheSignInOnAnInvalidAccount) {
    struct Case {
        const char* name;
        std::function<void(Outcome<>&)> call;
        const char* method;
        const char* path;
        bool signsOut;
    };
    // Adapts an outcome to the calls whose success callback takes no arguments.
    auto unit = [](Outcome<>& o) { return [&o] { o.ok()(); }; };
    // Each case stubs its path with the -1003 error; signsOut marks the calls expected to end the
    // sign-in.
    const Case cases[] = {
        {"report",
         [&](Outcome<>& o) { Op::storyReport(StoryReportRequestParams(7), unit(o), o.fail()); },
         "POST", "/story/report", true},
        {"modify",
         [&](Outcome<>& o) {
             Op::storyModify(
                 StoryModifyRequestParams(kMyUid, kMyToken), twoSceneModel(),
                 [&o](ModelPtr) { o.ok()(); }, o.fail());
         },
         "PUT", "/story", false},
        {"detail",
         [&](Outcome<>& o) {
             Op::getStoryDetail(
                 7, [&o](ModelPtr) { o.ok()(); }, o.fail());
         },
         "GET", "/story/7", false},
        {"recommended",
         [&](Outcome<>& o) {
             Op::getRecommendStoryList(
                 10, std::nullopt, [&o](PagePtr) { o.ok()(); }, o.fail());
         },
         "POST", "/story/recommendStoriesV2", false},
        {"delete",
         [&](Outcome<>& o) {
             Op::eventDelete(7, EventDeleteRequestParams(kMyUid, 7, kMyToken), unit(o), o.fail());
         },
         "POST", "/event/delete", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case signs in again, so one case's sign-out cannot leak into the next.
        signIn(kMyUid, kMyToken);
        serveError(c.method, c.path, -1003, "登录已失效");
        Outcome<> outcome;
        c.call(outcome);
        await(outcome);
        // The server's code and text reach the failure callback unchanged.
        ASSERT_TRUE(outcome.error);
        EXPECT_EQ(outcome.error->code, -1003);
        EXPECT_EQ(outcome.error->text, "登录已失效");
        // settle lets any sign-out finish before the account state is checked.
        settle();
        EXPECT_EQ(AccountManager::sharedAccountManager().isLogined(), !c.signsOut);
    }
}

TEST_F(StoryRequestOperatorTest, StoryDetailMapsTheWholeReply) {
    json reply = {
        {"status", 0},
        {"message", "ok"},
        {"data",
         {{"id", 7},
          {"uid", 9},
          {"description", "D"},
          {"scenes", json::array({{{"type", 1}, {"resourceUrl", "http://image.zorvel.invalid/1"}},
                                  {{"type", 3}, {"content", "字"}}})}}}};
    // Served raw with its own status and message, so the reply's top-level status is checked too.
    server.on("GET", "/story/7", zvtest::FixtureReply::json(reply.dump()));
    Outcome<ModelPtr> outcome;
    Op::getStoryDetail(7, outcome.ok(), outcome.fail());
    await(outcome);
    ASSERT_TRUE(outcome.values);
    const auto& m = *outcome.value();
    // status comes from the reply's top level, the rest from its data object.
    EXPECT_EQ(m.status, 0);
    EXPECT_EQ(m.sid, 7);
    EXPECT_EQ(m.storyDescription, "D");
    ASSERT_EQ(m.storySceneServerModels.size(), 2u);
    EXPECT_EQ(m.storySceneServerModels[0]->sceneType, 1);
    EXPECT_EQ(m.storySceneServerModels[1]->sceneType, 3);
    EXPECT_EQ(m.storySceneServerModels[1]->content, "字");
}

TEST_F(StoryRequestOperatorTest, RepliesOfTheWrongShapeFailWithoutACrash) {
    struct Case {
        const char* name;
        std::string body;
        long code;
    };
    // Each reply that is not an object with a numeric status fails with code 0.
    const Case cases[] = {
        {"array at the top", "[1,2,3]", 0},
        {"text at the top", "\"ok\"", 0},
        {"status as a text", R"({"status":"0","message":"不行"})", 0},
        {"no status", R"({"message":"不行"})", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.on("GET", "/story/8", zvtest::FixtureReply::json(c.body));
        Outcome<ModelPtr> outcome;
        Op::getStoryDetail(8, outcome.ok(), outcome.fail());
        await(outcome);
        ASSERT_TRUE(outcome.error);
        EXPECT_EQ(outcome.error->code, c.code);
    }
    server.on("POST", "/story/recommendStoriesV2", zvtest::FixtureReply::json("[0]"));
    Outcome<PagePtr> page;
    Op::getRecommendStoryList(10, std::nullopt, page.ok(), page.fail());
    await(page);
    // The list call also fails on a top-level array.
    EXPECT_TRUE(page.error);
}

TEST_F(StoryRequestOperatorTest, StoryListsSendPlainValuesAndReadThePage) {
    serve("POST", "/story/publishedStoriesV2",
          {{"events", json::array({{{"id", 1}, {"title", "一"}}, {{"id", 2}}})},
           {"context", "next"},
           {"hasMore", 1}});
    serve("POST", "/story/recommendStoriesV2", {{"events", json::array()}});
    Outcome<PagePtr> mine, recommended;
    // An empty context is left out of the form, while the recommended list sends its context and
    // no uid.
    Op::getStoryListByUid(kMyUid, 20, "", mine.ok(), mine.fail());
    Op::getRecommendStoryList(10, "ctx", recommended.ok(), recommended.fail());
    await(mine);
    await(recommended);

    ASSERT_TRUE(mine.values);
    const auto& page = *mine.value();
    ASSERT_EQ(page.storyCoverInfoServerModles.size(), 2u);
    EXPECT_EQ(page.storyCoverInfoServerModles[0]->title, "一");
    // An entry without a title is still kept with its id.
    EXPECT_EQ(page.storyCoverInfoServerModles[1]->sid, 2);
    EXPECT_EQ(page.context, "next");
    EXPECT_TRUE(page.hasMore);

    auto r = sent("/story/publishedStoriesV2");
    // Values go out as plain form text, such as 42 and 20, not as JSON.
    EXPECT_EQ(r.form, (std::map<std::string, std::string>{{"uid", "42"}, {"size", "20"}}));
    r = sent("/story/recommendStoriesV2");
    EXPECT_EQ(r.form, (std::map<std::string, std::string>{{"size", "10"}, {"context", "ctx"}}));
}

TEST_F(StoryRequestOperatorTest, StoryListsWithoutAPageFail) {
    struct Case {
        const char* name;
        std::string body;
        long code;
        const char* text;
    };
    // A null or missing data object fails with -2, and data of the wrong kind with -1, each with
    // its own message.
    const Case cases[] = {
        {"data null", storytest::okReply(nullptr), -2, "获取用户Zor列表，没有更多信息"},
        {"data missing", R"({"status":0})", -2, "获取用户Zor列表，没有更多信息"},
        {"data a list", storytest::okReply(json::array()), -1, "获取用户Zor列表，解析数据失败"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.on("POST", "/story/publishedStoriesV2", zvtest::FixtureReply::json(c.body));
        Outcome<PagePtr> outcome;
        Op::getStoryListByUid(kMyUid, 20, std::nullopt, outcome.ok(), outcome.fail());
        await(outcome);
        ASSERT_TRUE(outcome.error);
        EXPECT_EQ(outcome.error->code, c.code);
        EXPECT_EQ(outcome.error->text, c.text);
    }
}

TEST_F(StoryRequestOperatorTest, EventRequestsOfTheMessagingCore) {
    serve("POST", "/event", {{"eventId", 31}, {"msgId", "m31"}});
    serve("POST", "/event/reply", {{"eventId", 32}});
    serve("POST", "/event/delete", nullptr);
    serve("POST", "/event/publishEvent4Blessing", {{"eventId", 33}});
    serve("POST", "/event/33/setProperty4Blessing", nullptr);

    // These outcomes collect the event id and the message id that the upload and the reply hand
    // over.
    Outcome<Op::Number, Op::Text> upload, reply;
    Op::resourceEventUpload(
        ResourceEventUploadRequestParams(kMyUid, kMyToken, "http://image.zorvel.invalid/p.jpg", 2,
                                         ZVParamValue(), ZVParamValue(), ZVParamValue()),
        upload.ok(), upload.fail());
    Op::eventReply(EventReplyRequestParams(kMyUid, kMyToken, 30, ZVParamValue(), ZVParamValue(),
                                           "好", ZVParamValue()),
                   reply.ok(), reply.fail());
    Outcome<> removal, property;
    // eventDelete sends the event id from its params, 30, not the 999 passed first.
    Op::eventDelete(
        999, EventDeleteRequestParams(kMyUid, 30, kMyToken), [&] { removal.ok()(); },
        removal.fail());
    Outcome<Op::Number> blessing;
    Op::publishEvent4Blessing(
        Event4BlessingRequestParams(kMyUid, kMyToken, "http://video.zorvel.invalid/b.mp4", 15000,
                                    "新年", ZVParamValue(), ZVParamValue(), 4),
        blessing.ok(), blessing.fail());
    Op::setPropertyForEvent4Blessing(
        SetPropertyForEvent4BlessingRequestParams(kMyUid, kMyToken, "贺卡", "1234"), 33,
        [&] { property.ok()(); }, property.fail());
    await(upload);
    await(reply);
    await(removal);
    await(blessing);
    await(property);

    EXPECT_EQ(upload.value<0>(), 31);
    EXPECT_EQ(upload.value<1>(), "m31");
    EXPECT_EQ(reply.value<0>(), 32);
    // The reply carries no msgId, so its text stays empty.
    EXPECT_EQ(reply.value<1>(), std::nullopt);
    EXPECT_EQ(blessing.value<0>(), 33);

    auto r = sent("/event");
    EXPECT_TRUE(signedRight(r));
    // Compared as parsed JSON, so member order is free here. Absent values go out as "", and the
    // absent duration as the text "0".
    EXPECT_EQ(json::parse(r.form["eventJson"]),
              (json{{"uid", 42},
                    {"resourceUrl", "http://image.zorvel.invalid/p.jpg"},
                    {"description", ""},
                    {"type", 2},
                    {"resourceDuration", "0"},
                    {"coverUrl", ""}}));
    r = sent("/event/reply");
    EXPECT_TRUE(signedRight(r));
    // Absent reply params are left out of the form rather than sent empty.
    EXPECT_EQ(ownKeys(r), (std::set<std::string>{"uid", "token", "eventId", "content"}));
    r = sent("/event/delete");
    EXPECT_TRUE(signedRight(r));
    EXPECT_EQ(r.form["eventId"], "30");
    r = sent("/event/publishEvent4Blessing");
    EXPECT_TRUE(signedRight(r));
    // Unlike the resource upload, the greeting sends its duration as a number.
    EXPECT_EQ(json::parse(r.form["eventJson"]),
              (json{{"uid", 42},
                    {"resourceUrl", "http://video.zorvel.invalid/b.mp4"},
                    {"type", 4},
                    {"resourceDuration", 15000},
                    {"title", "新年"},
                    {"description", ""},
                    {"coverUrl", ""}}));
    // The event id goes into the path, and the password travels as a form field.
    r = sent("/event/33/setProperty4Blessing");
    EXPECT_TRUE(signedRight(r));
    EXPECT_EQ(r.form["password"], "1234");
}

TEST_F(StoryRequestOperatorTest, GreetingPropertyWithoutAnEventFailsOnTheMainQueue) {
    Outcome<> outcome;
    // Without an event id the call fails with -1 and sends no request.
    Op::setPropertyForEvent4Blessing(
        SetPropertyForEvent4BlessingRequestParams(kMyUid, kMyToken, "贺卡", "1234"), std::nullopt,
        [&] { outcome.ok()(); }, outcome.fail());
    await(outcome);
    ASSERT_TRUE(outcome.error);
    // The message and the code -1 come from the call itself, since no reply exists.
    EXPECT_EQ(outcome.error->text, "参数不能为空");
    EXPECT_EQ(outcome.error->code, -1);
    // Checks every recorded request, so a request to any setProperty4Blessing path would fail the
    // test.
    for (const auto& sent : server.requests())
        EXPECT_EQ(sent.path.find("setProperty4Blessing"), std::string::npos) << sent.path;
}

TEST_F(StoryRequestOperatorTest, PublishedGreetingsReadTheNextContextFromContent) {
    using Covers = std::vector<std::shared_ptr<StoryCoverInfoServerModle>>;
    struct Case {
        const char* name;
        json data;
        std::size_t count;
        Op::Text next;
        bool hasMore;
    };
    // The next context is read from content, not context, and a missing hasMore reads false.
    const Case cases[] = {
        {"page",
         {{"events", json::array({{{"id", 5}}})}, {"content", "c2"}, {"hasMore", true}},
         1,
         "c2",
         true},
        {"empty, context under the wrong key",
         {{"events", json::array()}, {"context", "c2"}},
         0,
         std::nullopt,
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        serve("POST", "/event/publishedBlessings", c.data);
        Outcome<Covers, Op::Text, bool> outcome;
        Op::getPublishedBlessingsListForUid(kMyUid, 20, "c1", outcome.ok(), outcome.fail());
        await(outcome);
        ASSERT_TRUE(outcome.values);
        EXPECT_EQ(outcome.value<0>().size(), c.count);
        EXPECT_EQ(outcome.value<1>(), c.next);
        EXPECT_EQ(outcome.value<2>(), c.hasMore);
    }
    // The last request carried the uid, the size and the given context c1.
    EXPECT_EQ(
        server.requests("/event/publishedBlessings").back().form,
        (std::map<std::string, std::string>{{"uid", "42"}, {"size", "20"}, {"context", "c1"}}));

    // A reply without events fails with -1 instead of giving an empty page.
    serve("POST", "/event/publishedBlessings", {{"hasMore", true}});
    Outcome<Covers, Op::Text, bool> broken;
    Op::getPublishedBlessingsListForUid(kMyUid, 20, std::nullopt, broken.ok(), broken.fail());
    await(broken);
    ASSERT_TRUE(broken.error);
    EXPECT_EQ(broken.error->code, -1);
}

}  // namespace
