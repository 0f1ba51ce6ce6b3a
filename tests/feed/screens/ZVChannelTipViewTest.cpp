/*
 * Tests the channel tip bar. Publish-progress reports broadcast to every
 * ZVPostChannelManagerDelegate change the bar's title only when the report's local id matches the
 * local id of the post the bar holds. A post whose status is Failed switches the bar to a failed
 * look with a retry button, and that button passes the post to the delegate. The fixture adds one
 * bar to the root view and pumps the window before each test runs.
 */
#include <gtest/gtest.h>

#include "feed/screens/ZVChannelTipView.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "tests/feed/screens/ChannelPageTestSupport.h"

namespace {

// Keeps every post passed to onRetry, in order, so a test can check a tap by the number of calls
// and by which object each call carried.
struct Retry : ZVChannelTipViewDelegate {
    std::vector<std::shared_ptr<ZVPostModel>> asked;
    void onRetry(const std::shared_ptr<ZVPostModel>& post) override { asked.push_back(post); }
};

class ChannelTipViewTest : public chantest::ChannelScreenTest {
  protected:
    std::shared_ptr<ZVChannelTipView> bar = ZVChannelTipView::create();

    ChannelTipViewTest() {
        root->view()->addSubview(bar);
        window.runUntilIdle();
    }
    // Returns a fresh post whose local id is replaced by the argument; nullopt leaves the post
    // without one, which the cases use to show that two missing ids never count as a match.
    static std::shared_ptr<ZVPostModel> localPost(std::optional<std::string> localId) {
        auto p = chantest::post(1, 1);
        p->localId = std::move(localId);
        return p;
    }
    // Progress is sent as a fraction; the expected titles show it as a percentage with two
    // decimals, so 0.5 reads 50.00% and 0.25 reads 25.00%.
    static void report(const std::shared_ptr<ZVPostModel>& post, float progress) {
        zvbus::broadcast<ZVPostChannelManagerDelegate>(
            [&](ZVPostChannelManagerDelegate& d) { d.onPublishPost(post, "视频进度", progress); });
    }
    std::string title() const { return bar->labelTitle()->text(); }
};

TEST_F(ChannelTipViewTest, ProgressOfItsOwnPostOnly) {
    const std::string before = "视频上传中...";
    struct Case {
        const char* name;
        std::optional<std::string> barLocalId;  // none: the bar has no post
        bool barHasPost;
        std::optional<std::string> reportedLocalId;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"own post", "L1", true, "L1", "发布中...(视频进度:50.00%)"},
        {"another post", "L1", true, "L2", "发布中..."},
        {"report without localId", "L1", true, std::nullopt, "发布中..."},
        {"bar's post without localId", std::nullopt, true, std::nullopt, "发布中..."},
        {"bar without post", std::nullopt, false, "L1", before},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case makes a new bar that is never added to the view, so no state carries over
        // between cases. Handing a bar a post already sets the publishing title without progress;
        // a bar with no post keeps the text held in before.
        bar = ZVChannelTipView::create();
        if (c.barHasPost) bar->setPostModel(localPost(c.barLocalId));
        report(localPost(c.reportedLocalId), 0.5f);
        EXPECT_EQ(title(), c.expected);
    }
}

TEST_F(ChannelTipViewTest, PublishingAndFailedLooks) {
    auto p = localPost("L1");
    bar->setPostModel(p);
    report(p, 0.25f);
    EXPECT_EQ(title(), "发布中...(视频进度:25.00%)");
    EXPECT_FALSE(bar->imageViewIcon()->isHidden());
    EXPECT_TRUE(bar->imageViewFailed()->isHidden());
    EXPECT_TRUE(bar->btnRetry()->isHidden());
    // While the icon is shown, the title starts 5 points right of the icon's right edge.
    EXPECT_EQ(bar->labelTitle()->frame().x(), bar->imageViewIcon()->frame().maxX() + 5);
    shoot("tip_bar_publishing.png");

    // Retry without a delegate does nothing.
    p->localStatus = ZVPostModel::Failed;
    // The same post is handed over again, so the bar reads the status that was just changed on it.
    bar->setPostModel(p);
    EXPECT_EQ(title(), "上传失败");
    EXPECT_TRUE(bar->imageViewIcon()->isHidden());
    EXPECT_FALSE(bar->imageViewFailed()->isHidden());
    ASSERT_FALSE(bar->btnRetry()->isHidden());
    EXPECT_TRUE(window.tap(bar->btnRetry()));
    shoot("tip_bar_failed.png");

    auto retry = std::make_shared<Retry>();
    bar->setDelegate(retry);
    EXPECT_TRUE(window.tap(bar->btnRetry()));
    // ASSERT first so the index below is never read on an empty vector; comparing shared_ptrs
    // checks that the call carried the very post object the bar holds.
    ASSERT_EQ(retry->asked.size(), 1u);
    EXPECT_EQ(retry->asked[0], p);
}

}  // namespace
