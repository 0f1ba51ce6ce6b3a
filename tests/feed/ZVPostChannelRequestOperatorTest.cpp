/*
 * Tests the static post-channel request operator and the square request operator against a
 * scripted server. The checks cover the exact form keys and query items each call sends, how
 * replies turn into models or errors, which missing arguments fail without sending anything, and
 * which server error signs the user out. Each test scripts replies with server.on or server.once,
 * calls the operator with callbacks taken from an Outcome, and waits for done. It then inspects
 * the values, the error text and code, and the requests the server recorded.
 */
#include <gtest/gtest.h>

#include "account/AccountManager.h"
#include "account/ZVUserInfoSimpleModel.h"
#include "feed/ZVChannelCommentModel.h"
#include "feed/ZVChannelModel.h"
#include "feed/ZVPostChannelRequestOperator.h"
#include "feed/ZVPostModel.h"
#include "feed/ZVSquareModel.h"
#include "feed/ZVSquareRequestOperator.h"
#include "tests/feed/FeedTestSupport.h"
#include "tests/support/SignatureCheck.h"

namespace {

using namespace feedtest;
using Op = ZVPostChannelRequestOperator;
using zvtest::FixtureReply;

// Signer for the signed-in test user, for calls that take one explicitly.
const Op::Signer kSigner{kMyUid, std::string(kMyToken)};

class PostChannelRequestOperatorTest : public FeedTest {
  protected:
    // Returns the single request sent to a path and records a test failure if the count is not
    // one. It returns an empty request when none was sent, so the caller's checks can still run.
    zvtest::FixtureRequest only(const std::string& path) {
        auto sent = server.requests(path);
        EXPECT_EQ(sent.size(), 1u) << path;
        return sent.empty() ? zvtest::FixtureRequest{} : sent.back();
    }
};

TEST_F(PostChannelRequestOperatorTest, PublishSendsEveryKeyAndTakesTheIds) {
    // Scripts the publish reply so the post should end up with id 9001 and index 17.
    acceptPosts(9001, 17);
    auto comment = ZVChannelCommentModel::init();
    comment->commentId = 77;
    auto post = ZVPostModel::init();
    post->channelId = 11;
    post->type = ZVPostModel::Reply;
    post->respondCommentModel = comment;

    // Signed as the named signer, whoever is signed in when it goes out.
    Outcome<std::shared_ptr<ZVPostModel>> outcome;
    // Signer 7 with its own token differs from the signed-in user, so the form must carry uid 7,
    // not the signed-in user's uid.
    Op::publishPost(post, Op::Signer{7, std::string("tok-7")}, outcome.ok(), outcome.fail());
    ASSERT_TRUE(waitFor([&] { return outcome.done; }));
    ASSERT_TRUE(outcome.values);
    // The success value is the same post object, filled in with the returned ids.
    EXPECT_EQ(outcome.value().get(), post.get());
    EXPECT_EQ(post->postId, 9001);
    EXPECT_EQ(post->indexIdInChannel, 17);

    const auto sent = only("/post");
    const auto& form = sent.form;
    EXPECT_EQ(form.at("uid"), "7");
    EXPECT_EQ(form.at("token"), "tok-7");
    EXPECT_EQ(form.at("channelId"), "11");
    // The Reply post type goes out as the text "4".
    EXPECT_EQ(form.at("type"), "4");
    // Every key is sent even when unset: text fields as empty strings, numbers as "0", photos as
    // an empty JSON array and resourceInfo as an empty object.
    for (const char* key : {"resourceUrl", "coverUrl", "content", "outsideLink", "outsideLinkDesc"})
        EXPECT_EQ(form.at(key), "") << key;
    for (const char* key : {"resourceDuration", "resourceType", "price"})
        EXPECT_EQ(form.at(key), "0") << key;
    EXPECT_EQ(form.at("photos"), "[]");
    EXPECT_EQ(form.at("resourceInfo"), "{}");
    // The replied-to comment's id is sent as referenceCmtId. The forward and reward keys are left
    // out entirely when unset.
    EXPECT_EQ(form.at("referenceCmtId"), "77");
    EXPECT_FALSE(form.count("forwardSourceId"));
    EXPECT_FALSE(form.count("rewardId"));
    EXPECT_TRUE(zvtest::hasValidSignature(sent, zvtest::kTestSigningSecret));
}

TEST_F(PostChannelRequestOperatorTest, MissingArgumentsFailBeforeSending) {
    // Each case routes its call's failure, or an unexpected success, into the Outcome and names
    // the error text it expects.
    struct Case {
        const char* name;
        std::function<void(Outcome<>&)> call;
        const char* text;
    };
    const Case cases[] = {
        {"publish without channel",
         [](Outcome<>& o) {
             auto post = ZVPostModel::init();
             // The post has a type but no channelId, which must be rejected.
             post->type = 5;
             // publishPost passes the post to its success callback, so this wraps the Outcome's
             // callback, which takes no arguments.
             Op::publishPost(
                 post, kSigner, [&o](auto) { o.ok()(); }, o.fail());
         },
         "参数不能为空(-1)"},
        {"page without channel",
         [](Outcome<>& o) {
             // A null success callback is passed on purpose: the missing channel must fail before
             // the callback could ever be needed.
             Op::queryServerPostListV2(std::nullopt, std::nullopt, 0, 10, nullptr, o.fail());
         },
         "参数不能为空(-1)"},
        {"like without post",
         [](Outcome<>& o) { Op::postLike(std::nullopt, 1, kSigner, o.ok(), o.fail()); },
         "参数不能为空(-1)"},
        {"detail without post",
         [](Outcome<>& o) { Op::queryPostDetail(std::nullopt, nullptr, o.fail()); },
         "参数不能为空(-1)"},
        {"follow without user",
         [](Outcome<>& o) { Op::followUser(std::nullopt, nullptr, o.fail()); }, "参数错误"},
    };
    for (const auto& c : cases) {
        Outcome<> outcome;
        c.call(outcome);
        ASSERT_TRUE(waitFor([&] { return outcome.done; })) << c.name;
        ASSERT_TRUE(outcome.error) << c.name;
        EXPECT_EQ(outcome.error->text, c.text) << c.name;
        EXPECT_EQ(outcome.error->code, -1) << c.name;
    }
    // Nothing but the sign-in's own requests (followed channels, the
    // messaging core's stream and history, the configuration it reads).
    auto sent = server.requests();
    std::erase_if(sent, [](const zvtest::FixtureRequest& r) {
        return r.path == "/channel/list" || r.path == "/rtm/stream" ||
               r.path == "/event/listByPage4Client" || r.path == "/recommendCall/list" ||
               r.path == "/api/clientConfig" || r.path == "/api/isServerControlOpen";
    });
    EXPECT_TRUE(sent.empty());
}

TEST_F(PostChannelRequestOperatorTest, PageSendsAPlainFormAndReadsThePage) {
    server.on(
        "POST", "/post/listV2",
        FixtureReply::json(okReply({{"channel", {{"id", 11}, {"title", "频道"}}},
                                    {"posts", {{{"postId", 1}}, nullptr, {{"postId", 2}}}}})));
    Outcome<std::shared_ptr<ZVChannelModel>, std::vector<std::shared_ptr<ZVPostModel>>, bool,
            std::optional<long long>>
        outcome;
    Op::queryServerPostListV2(11, std::nullopt, 0, 10, outcome.ok(), outcome.fail());
    ASSERT_TRUE(waitFor([&] { return outcome.done; }));
    ASSERT_TRUE(outcome.values);
    EXPECT_EQ(outcome.value<0>()->channelTitle, "频道");
    ASSERT_EQ(outcome.value<1>().size(), 2u);
    // The reply has no owner-follow flag and no mStatus, so these come back as false and empty.
    EXPECT_FALSE(outcome.value<2>());
    EXPECT_FALSE(outcome.value<3>());

    const auto form = only("/post/listV2").form;
    // The form is exactly these four keys: no token or signature, a uid of 42 for the signed-in
    // user, and mode 0 for the first page.
    EXPECT_EQ(form, (std::map<std::string, std::string>{
                        {"channelId", "11"}, {"uid", "42"}, {"mode", "0"}, {"size", "10"}}));
}

TEST_F(PostChannelRequestOperatorTest, DetailEscapesTheTokenInItsQuery) {
    // The token contains &, = and /, which must be escaped in the URL. The server must decode it
    // back to the same text, as the only query item.
    AccountManager::sharedAccountManager().myInfo()->token = "a&b=c/d";
    server.on("GET", "/post/5/v2",
              FixtureReply::json(okReply({{"post", {{"postId", 5}}}, {"mStatus", 1}})));
    Outcome<std::shared_ptr<ZVPostModel>, std::optional<long long>> outcome;
    Op::queryPostDetail(5, outcome.ok(), outcome.fail());
    ASSERT_TRUE(waitFor([&] { return outcome.done; }));
    ASSERT_TRUE(outcome.values) << outcome.error->text;
    EXPECT_EQ(outcome.value<0>()->postId, 5);
    // mStatus 1 from the reply is the second value.
    EXPECT_EQ(outcome.value<1>(), 1);
    const auto sent = only("/post/5/v2");
    EXPECT_EQ(sent.queryItems.at("token"), "a&b=c/d");
    EXPECT_EQ(sent.queryItems.size(), 1u);
}

TEST_F(PostChannelRequestOperatorTest, ServerFailuresAndTheSignOutCheck) {
    struct Case {
        const char* name;
        const char* path;
        std::string reply;
        std::function<void(Outcome<>&)> call;
        // code is the error code expected; signsOut says whether the user should be signed out
        // afterwards.
        long code;
        bool signsOut;
    };
    const Case cases[] = {
        {"status as text", "/post/3/like", json{{"status", "0"}, {"message", "文字"}}.dump(),
         [](Outcome<>& o) { Op::postLike(3, 1, kSigner, o.ok(), o.fail()); }, 0, false},
        {"like keeps the sign-in", "/post/3/like", errorReply(-1003, "过期"),
         [](Outcome<>& o) { Op::postLike(3, 1, kSigner, o.ok(), o.fail()); }, -1003, false},
        {"delete signs out", "/post/3/delete", errorReply(-1003, "过期"),
         [](Outcome<>& o) { Op::deletePost(3, o.ok(), o.fail()); }, -1003, true},
    };
    for (const auto& c : cases) {
        // Signs in again whenever an earlier case signed the user out, so each case starts signed
        // in.
        if (!AccountManager::sharedAccountManager().isLogined()) signIn();
        server.on("POST", c.path, FixtureReply::json(c.reply));
        Outcome<> outcome;
        c.call(outcome);
        ASSERT_TRUE(waitFor([&] { return outcome.done; })) << c.name;
        ASSERT_TRUE(outcome.error) << c.name;
        EXPECT_EQ(outcome.error->code, c.code) << c.name;
        EXPECT_EQ(!AccountManager::sharedAccountManager().isLogined(), c.signsOut) << c.name;
    }
}

TEST_F(PostChannelRequestOperatorTest, UnreadCountTakesOnlyANumber) {
    struct Case {
        json data;
        std::optional<long long> count;
    };
    // Only a JSON integer counts as a number, including 0. The text "7" and null both fail with
    // the same error text.
    const Case cases[] = {{0, 0}, {7, 7}, {"7", std::nullopt}, {nullptr, std::nullopt}};
    for (const auto& c : cases) {
        server.on("GET", "/channel/11/unreadCommentCount", FixtureReply::json(okReply(c.data)));
        Outcome<long long> outcome;
        Op::queryUnreadCommentCount(11, outcome.ok(), outcome.fail());
        ASSERT_TRUE(waitFor([&] { return outcome.done; }));
        if (c.count) {
            ASSERT_TRUE(outcome.values) << c.data.dump();
            EXPECT_EQ(outcome.value(), *c.count);
        } else {
            ASSERT_TRUE(outcome.error) << c.data.dump();
            EXPECT_EQ(outcome.error->text, "返回值错误");
        }
    }
    // The count request sends the signed-in uid, 42, as a query item.
    EXPECT_EQ(server.requests("/channel/11/unreadCommentCount").back().queryItems.at("uid"), "42");
}

TEST_F(PostChannelRequestOperatorTest, ChoiceSendsTheTypeAsText) {
    server.on("POST", "/post/3/_setChoice", FixtureReply::json(okReply(nullptr)));
    for (bool set : {true, false}) {
        Outcome<> outcome;
        Op::setOrRemoveChoice(3, set, outcome.ok(), outcome.fail());
        ASSERT_TRUE(waitFor([&] { return outcome.done; }));
        // Setting sends type "1" and removing sends "2", both as text.
        EXPECT_EQ(server.requests("/post/3/_setChoice").back().form.at("type"), set ? "1" : "2");
    }
}

TEST_F(PostChannelRequestOperatorTest, FollowNeedsAChannelObjectUnfollowAnyId) {
    // The once-replies are used in order. The first gives defaultChannel as a bare number, which
    // is refused; the second gives an object with an id, which is accepted.
    server.once("POST", "/user/follow", FixtureReply::json(okReply({{"defaultChannel", 5}})));
    server.once("POST", "/user/follow",
                FixtureReply::json(okReply({{"defaultChannel", {{"id", 5}}}})));
    Outcome<std::shared_ptr<ZVChannelModel>> refused, followed;
    Op::followUser(8, refused.ok(), refused.fail());
    ASSERT_TRUE(waitFor([&] { return refused.done; }));
    ASSERT_TRUE(refused.error);
    EXPECT_EQ(refused.error->text, "返回值出错");
    Op::followUser(8, followed.ok(), followed.fail());
    ASSERT_TRUE(waitFor([&] { return followed.done; }));
    ASSERT_TRUE(followed.values);
    EXPECT_EQ(followed.value()->channelId, 5);
    EXPECT_EQ(server.requests("/user/follow").back().form.at("toUid"), "8");

    // The unfollow reply's id as the text "5" is still read as the number 5.
    server.on("POST", "/user/unfollow", FixtureReply::json(okReply({{"defaultChannelId", "5"}})));
    Outcome<std::optional<long long>> unfollowed;
    Op::unfollowUser(8, unfollowed.ok(), unfollowed.fail());
    ASSERT_TRUE(waitFor([&] { return unfollowed.done; }));
    ASSERT_TRUE(unfollowed.values);
    EXPECT_EQ(unfollowed.value(), 5);
}

TEST_F(PostChannelRequestOperatorTest, CommentListSendsAnEmptyContextSquareNone) {
    server.on("POST", "/channelComment/list",
              FixtureReply::json(okReply({{"list", {{{"id", 1}}}}, {"hasMore", true}})));
    Outcome<std::vector<std::shared_ptr<ZVChannelCommentModel>>, std::optional<std::string>, bool>
        comments;
    // For the comment list, a missing context is sent as an empty context key. hasMore true comes
    // back as the third value.
    Op::queryCommentList(11, 20, std::nullopt, comments.ok(), comments.fail());
    ASSERT_TRUE(waitFor([&] { return comments.done; }));
    ASSERT_TRUE(comments.values);
    EXPECT_TRUE(comments.value<2>());
    EXPECT_EQ(server.requests("/channelComment/list").back().form.at("context"), "");

    server.on("POST", "/square/2/posts", FixtureReply::json(okReply({{"list", json::array()}})));
    // For the square list, both a missing and an empty context leave the key out, so the form
    // holds only the size.
    for (std::optional<std::string> context :
         {std::optional<std::string>(), std::optional<std::string>("")}) {
        Outcome<std::shared_ptr<ZVSquareModel>> page;
        ZVSquareRequestOperator::getSquareListByCategory(2, 20, context, page.ok(), page.fail());
        ASSERT_TRUE(waitFor([&] { return page.done; }));
        ASSERT_TRUE(page.values);
        EXPECT_TRUE(page.value()->posts.empty());
        EXPECT_EQ(server.requests("/square/2/posts").back().form,
                  (std::map<std::string, std::string>{{"size", "20"}}));
    }
}

TEST_F(PostChannelRequestOperatorTest, SquareEmptyPageIsItsOwnFailure) {
    // Null data is its own failure, with code -2 rather than -1.
    server.on("POST", "/post/choicePosts", FixtureReply::json(okReply(nullptr)));
    Outcome<std::shared_ptr<ZVSquareModel>> page;
    ZVSquareRequestOperator::getChoiceListByPostType(1, 42, 8, 20, std::string("ctx"), page.ok(),
                                                     page.fail());
    ASSERT_TRUE(waitFor([&] { return page.done; }));
    ASSERT_TRUE(page.error);
    EXPECT_EQ(page.error->text, "获取精选集列表，没有更多信息");
    EXPECT_EQ(page.error->code, -2);
    // The arguments (1, 42, 8, 20, "ctx") map to type, uid, otherUid, size and context.
    EXPECT_EQ(
        server.requests("/post/choicePosts").back().form,
        (std::map<std::string, std::string>{
            {"size", "20"}, {"context", "ctx"}, {"type", "1"}, {"uid", "42"}, {"otherUid", "8"}}));

    server.on("POST", "/post/unlockedPosts",
              FixtureReply::json(okReply({{"list", json::array()}})));
    Outcome<std::shared_ptr<ZVSquareModel>> unlocked;
    // With no context, the unlocked list leaves the key out and still carries a valid signature.
    ZVSquareRequestOperator::getUnLockedChoiceListByPostType(
        1, 42, std::string(kMyToken), 8, 20, std::nullopt, unlocked.ok(), unlocked.fail());
    ASSERT_TRUE(waitFor([&] { return unlocked.done; }));
    ASSERT_TRUE(unlocked.values);
    const auto sent = server.requests("/post/unlockedPosts").back();
    EXPECT_FALSE(sent.form.count("context"));
    EXPECT_TRUE(zvtest::hasValidSignature(sent, zvtest::kTestSigningSecret));
}

TEST_F(PostChannelRequestOperatorTest, PublishedCommentIsTheSignedInUsers) {
    // The first reply has no cmtId and must be refused. Every later call gets the full reply.
    server.once("POST", "/channelComment", FixtureReply::json(okReply({{"createTime", 5}})));
    server.on("POST", "/channelComment",
              FixtureReply::json(okReply({{"cmtId", 61}, {"createTime", 1234}})));
    Outcome<std::shared_ptr<ZVChannelCommentModel>> refused, published;
    ZVPostChannelRequestOperator::publishComment(std::string("留言"), 11, 3, refused.ok(),
                                                 refused.fail());
    ASSERT_TRUE(waitFor([&] { return refused.done; }));
    ASSERT_TRUE(refused.error);
    EXPECT_EQ(refused.error->text, "返回参数出错");

    ZVPostChannelRequestOperator::publishComment(std::string("留言"), 11, 3, published.ok(),
                                                 published.fail());
    ASSERT_TRUE(waitFor([&] { return published.done; }));
    ASSERT_TRUE(published.values);
    const auto& comment = published.value();
    EXPECT_EQ(comment->commentId, 61);
    EXPECT_EQ(comment->createTime, 1234);
    EXPECT_EQ(comment->content, "留言");
    // The returned comment carries the signed-in user's uid and nickname and the membership status
    // passed in, 3. That status is never sent in the form.
    EXPECT_EQ(comment->userInfoSimple->uid, kMyUid);
    EXPECT_EQ(comment->userInfoSimple->nickName, "我");
    EXPECT_EQ(comment->userInfoSimple->membershipStatus, 3);
    const auto form = server.requests("/channelComment").back().form;
    EXPECT_EQ(form.at("content"), "留言");
    EXPECT_FALSE(form.count("membershipStatus"));
}

}  // namespace
