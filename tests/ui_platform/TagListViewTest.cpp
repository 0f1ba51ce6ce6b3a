/*
 * Tests a wrapping tag list inside a 300x200 screen with 12-point padding, inter-item spacing and
 * line spacing. SetUp places the view and sets these metrics. tag() builds a style with 6/12
 * padding, and frames() runs the window until idle before reading each button's frame, so layout
 * has already happened. One test checks wrapping and measured height for several tag counts; the
 * other checks the indices the tap handler reports as tags change.
 */
#include "platform/ui/TagListView.h"

#include <gtest/gtest.h>

#include "tests/ui_platform/ControlTest.h"

namespace {

using ui::TagListView;
using ui::TagStyle;

class TagListViewTest : public zvtest::ScreenTest {
  protected:
    std::shared_ptr<TagListView> list;

    void SetUp() override {
        ScreenTest::SetUp();
        list = place(std::make_shared<TagListView>(gfx::Rect{0, 0, 300, 200}));
        list->setPadding({12, 12, 12, 12});
        list->setInteritemSpacing(12);
        list->setLineSpacing(12);
        list->setPreferredMaxLayoutWidth(300);
    }
    static TagStyle tag(const std::string& text) {
        TagStyle s;
        s.text = text;
        s.padding = {6, 12, 6, 12};
        return s;
    }
    std::vector<gfx::Rect> frames() {
        window->runUntilIdle();
        std::vector<gfx::Rect> out;
        for (const auto& b : list->tagButtons()) out.push_back(b->frame());
        return out;
    }
};

// Lines wrap at the preferred width inside the padding, and the height the
// view asks for covers every line.
TEST_F(TagListViewTest, WrapsAtThePreferredWidthAndMeasuresItsLines) {
    // With no tags the height is only the top and bottom padding, 12 + 12 = 24.
    EXPECT_EQ(list->sizeThatFits({300, 0}).height, 24) << "the padding alone";
    struct Case {
        std::vector<std::string> texts;
        std::size_t lines;
    };
    // The single overlong tag must still count as one line and end by x 288, so the view has to
    // keep it within the padding.
    const Case cases[] = {
        {{"旅行"}, 1},
        {{"旅行", "摄影", "吉他"}, 1},
        {{"旅行", "摄影", "吉他", "咖啡", "滑板", "登山"}, 2},
        {{"一个非常非常非常非常非常非常长的标签"}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.texts.size());
        list->removeAllTags();
        for (const auto& t : c.texts) list->addTag(tag(t));
        const auto f = frames();
        const double tagHeight = f[0].height();
        std::size_t lines = 1;
        for (std::size_t i = 0; i < f.size(); ++i) {
            EXPECT_GE(f[i].minX(), 12);
            EXPECT_LE(f[i].maxX(), 288) << "inside the padding";
            // A tag counts as the start of a new line only when it sits lower than the tag before
            // it; tags on one line share minY.
            if (i > 0 && f[i].minY() > f[i - 1].minY()) {
                ++lines;
                EXPECT_EQ(f[i].minX(), 12) << "a new line starts at the padding";
                EXPECT_EQ(f[i].minY(), f[i - 1].maxY() + 12);
            }
        }
        EXPECT_EQ(lines, c.lines);
        // Example: two lines of 28.5-point tags give 24 + 57 + 12 = 93, rounded up by ceil.
        EXPECT_EQ(list->sizeThatFits({300, 0}).height,
                  std::ceil(24 + lines * tagHeight + (lines - 1) * 12));
    }
}

TEST_F(TagListViewTest, ReportsTheTappedIndexAfterRemovalsAndAdditions) {
    std::vector<std::size_t> tapped;
    list->setTapHandler([&](std::size_t i) { tapped.push_back(i); });
    list->addTags({tag("a"), tag("b"), tag("c")});
    window->runUntilIdle();
    ASSERT_TRUE(window->tap(list->tagButtons()[2]));
    list->removeTagAtIndex(0);
    list->addTag(tag("d"));
    window->runUntilIdle();
    ASSERT_TRUE(window->tap(list->tagButtons()[1]));  // "c", now second
    ASSERT_TRUE(window->tap(list->tagButtons()[2]));  // "d"
    // "c" is first at index 2. After "a" is removed and "d" is added, "c" is at 1 and "d" at 2, so
    // the handler reports current positions.
    EXPECT_EQ(tapped, (std::vector<std::size_t>{2, 1, 2}));
    EXPECT_EQ(list->tagButtons()[2]->currentTitle(), "d");
}

}  // namespace
