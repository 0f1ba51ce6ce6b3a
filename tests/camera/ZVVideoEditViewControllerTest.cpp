/*
 * Tests the video edit screen: the layout of preview, slider, play button, tab menu and resource
 * rows; the slider for a remix with no length; highlighting of the chosen tiles; where a rebuild
 * seeks; the one-time pause for the sound-effect tip; and slider drags. A second fixture registers
 * a sound effect and a subtitle style, and checks placing, refusing and deleting effects,
 * restyling, and editing subtitle text. Every test builds a remix with the shared helpers and
 * opens it in a test window. It then advances that window's clock so playback and animations run
 * before the state is read.
 */
#include "camera/ZVVideoEditViewController.h"

#include <gtest/gtest.h>

#include "app/ZVLocalStorage.h"
#include "camera/ZVPlayerView.h"
#include "camera/ZVRemixResourceCell.h"
#include "camera/ZVSoundConfigItem.h"
#include "camera/ZVSoundItem.h"
#include "camera/ZVSoundItemView.h"
#include "camera/ZVTitleConfigItem.h"
#include "camera/ZVTitleItem.h"
#include "camera/ZVTitleItemView.h"
#include "messaging/ZVMessageTextView.h"
#include "platform/av/VideoPlayer.h"
#include "platform/kits/analytics/Analytics.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/render/Screenshot.h"
#include "platform/ui/testing/TestWindow.h"
#include "tests/camera/VideoEditTestSupport.h"
#include "tests/support/MediaFixtures.h"
#include "ui/UIColor+Hex.h"
#include "ui/ZVTabMenuView.h"

namespace {

using namespace camtest;

TEST_F(VideoEditTest, OpensWithTheSquarePreviewSliderTabsAndRows) {
    auto remix = remixOf({.seconds = {6, 6}, .voices = false});
    setSpeed(*remix, 2);
    auto editor = open(remix);
    EXPECT_EQ(editor->viewTop()->frame(), (gfx::Rect{0, 0, 375, 40}));
    EXPECT_DOUBLE_EQ(editor->viewContent()->frame().minY(), 40);
    EXPECT_EQ(editor->playerView()->frame(), (gfx::Rect{0, 0, 375, 375}));
    // The slider takes the row right of the play button, 303 points wide at x 60.
    EXPECT_EQ(editor->slider()->frame(), (gfx::Rect{60, 382.5, 303, 45}));
    EXPECT_DOUBLE_EQ(editor->buttonPlay()->frame().minY(), 387);
    // Nothing to recognise: it plays at once.
    EXPECT_FALSE(editor->buttonPlay()->isSelected());
    const gfx::Rect menu = editor->menuView()->frame();
    // The tab menu sits 12 points below the play button.
    EXPECT_DOUBLE_EQ(menu.minY(), editor->buttonPlay()->frame().maxY() + 12);
    EXPECT_DOUBLE_EQ(menu.height(), 38);
    // All three resource rows share one frame, 5 points below the menu.
    for (const auto& row : {editor->collectionViewSound(), editor->collectionViewSoundConfig(),
                            editor->collectionViewTitleConfig()})
        EXPECT_EQ(row->frame(), (gfx::Rect{0, menu.maxY() + 5, 375, 100}));
    std::vector<std::string> tabs;
    for (const auto& entry : editor->menuView()->menus()) tabs.push_back(entry.title);
    EXPECT_EQ(tabs, (std::vector<std::string>{"字幕", "变声", "音效"}));
    // 12 s of material at twice the speed.
    EXPECT_EQ(editor->slider()->labelTotalTime()->text(), "00:06.00");
    // The overlay is the 480-unit canvas scaled onto the square.
    EXPECT_EQ(editor->viewResource()->frame(), (gfx::Rect{0, 0, 375, 375}));

    ASSERT_TRUE(window.tapText("音效"));
    window.advance(0.5);
    // Row sizes are read after the sound tab is chosen; the counts reflect the test bundle's
    // catalogue.
    EXPECT_EQ(editor->collectionViewSound()->numberOfItemsInSection(0), 13);
    EXPECT_EQ(editor->collectionViewSoundConfig()->numberOfItemsInSection(0), 5);
    EXPECT_EQ(editor->collectionViewTitleConfig()->numberOfItemsInSection(0), 4);
    shot("editor_sound_row.png");
}

// A remix without clips has no length: the slider's handle stays at the
// start, also when dragged, instead of vanishing.
TEST_F(VideoEditTest, AnEmptyRemixKeepsTheHandleAtTheStart) {
    auto remix = std::make_shared<ZVRemix>();
    remix->updateRemixDraft();
    auto editor = push(remix);
    window.advance(0.5);
    const auto& slider = editor->slider();
    ASSERT_TRUE(slider);
    // With a maximum of 0, placing the handle by value / maximum has no length to divide. The
    // checks below require the handle to stay at 0, the label at zero, and the fill width never
    // negative.
    EXPECT_EQ(slider->maximumValue(), 0);
    // A drag of 0 checks the state as opened; 120 checks that a real pan cannot move the handle.
    for (const double drag : {0.0, 120.0}) {
        SCOPED_TRACE(drag);
        if (drag != 0) {
            EXPECT_TRUE(window.pan(slider->buttonHandle(), {drag, 0}));
        }
        window.advance(0.1);
        EXPECT_EQ(slider->buttonHandle()->frame().minX(), 0);
        EXPECT_EQ(slider->value(), 0);
        EXPECT_EQ(slider->labelCurrentTime()->text(), "00:00.00");
        EXPECT_GE(slider->viewFill()->frame().width(), 0);
    }
}

// The chosen voice preset's and subtitle style's tiles are yellow; sound
// tiles never are.
TEST_F(VideoEditTest, TheChosenPresetAndStyleTilesAreSelected) {
    bundle.add(2, "shaonv", R"({"fontColor": "ff6fa8", "fontSize": 40})");
    // Style shaonv is registered as id 2 and voice preset sloth as id 3. The cases below expect
    // their tiles at index 1 and 2.
    bundle.add(3, "sloth", R"({"speed": 0.8})");
    auto remix = remixOf({.seconds = {2}, .voices = false});
    remix->setSoundConfig(ZVSoundConfigItem::initWithResourceId("sloth"));
    remix->setTitleConfig(ZVTitleConfigItem::initWithResourceId("shaonv"));
    auto editor = open(remix);
    struct Case {
        std::shared_ptr<ui::CollectionView> row;
        std::string tab;
        long chosen;  // -1: none
    };
    const Case cases[] = {{editor->collectionViewTitleConfig(), "字幕", 1},
                          {editor->collectionViewSoundConfig(), "变声", 2},
                          {editor->collectionViewSound(), "音效", -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tab);
        ASSERT_TRUE(window.tapText(c.tab));
        window.advance(0.5);
        // Only the first four tiles of each row are checked.
        for (long i = 0; i < 4; ++i) {
            auto cell = std::dynamic_pointer_cast<ZVRemixResourceCell>(
                c.row->cellForItemAtIndexPath({0, i}));
            ASSERT_TRUE(cell);
            // Every tile of a row with a chosen item needs selecting. Sound tiles, with none
            // chosen, never do.
            EXPECT_EQ(cell->needSelected(), c.chosen >= 0);
            // Exactly the chosen tile's icon has the yellow fff100 background.
            EXPECT_EQ(cell->viewIcon()->backgroundColor() == colorWithHexColorString("fff100", 1),
                      i == c.chosen);
        }
    }
}

// A rebuild restarts one second of remix time before the pause point, in
// composition time.
TEST_F(VideoEditTest, ARebuildSeeksBeforeThePausePoint) {
    auto remix = remixOf({.seconds = {6, 6}, .voices = false});
    setSpeed(*remix, 2);
    auto editor = open(remix);
    struct Case {
        double pauseTime;
        std::int64_t value;  // of 600
    };
    // The seek target is (pause − 1) / speed. At pause 5 that gives (5 − 1) / 2 = 2 s, which is
    // 1200 of 600. At 9 it gives 4 s, which is 2400. At 0.5 the target would fall below zero and
    // is held at 0.
    for (const Case& c : {Case{0.5, 0}, Case{5, 1200}, Case{9, 2400}}) {
        editor->setPauseTime(c.pauseTime);
        editor->reloadComposition();
        window.advance(0.1);
        EXPECT_EQ(editor->player()->currentTime(), av::MediaTime::make(c.value, 600))
            << c.pauseTime;
        // The slider shows composition seconds, not remix time.
        EXPECT_DOUBLE_EQ(editor->slider()->value(), c.value / 600.0);
        // A selected play button goes with a paused player here.
        EXPECT_TRUE(editor->buttonPlay()->isSelected());
    }
}

TEST_F(VideoEditTest, TheFirstSoundEffectPausesOnceForItsTipAndTheEndRewinds) {
    auto remix = remixOf({.seconds = {3}, .voices = true});
    remix->addRemixItem(soundEffect(1, 0.5, 1.0, 0.25));
    remix->addRemixItem(soundEffect(2, 0.5, 1.0, 0.25));
    remix->addRemixItem(subtitle("你好", 1, 1));
    auto editor = open(remix);
    ASSERT_TRUE(editor->imageViewDeleteEffectTip());
    rewind(*editor);
    editor->playAction();
    EXPECT_FALSE(editor->buttonPlay()->isSelected());
    // At 0.9 s the tip is still hidden. By 1.2 s playback has stopped for it with the tip shown.
    window.advance(0.9);
    EXPECT_TRUE(editor->imageViewDeleteEffectTip()->isHidden());
    window.advance(0.3);
    EXPECT_GE(editor->tipIndexDeleteEffect(), 5);
    EXPECT_EQ(editor->player()->rate(), 0);
    EXPECT_FALSE(editor->imageViewDeleteEffectTip()->isHidden());
    shot("editor_sound_tip.png");

    // Played on, through the next effect, it does not stop again.
    editor->playAction();
    // Played on for 1.3 s, the tip index moves past 5 while the player keeps running, so the tip
    // pause happens only once.
    window.advance(1.3);
    EXPECT_GT(editor->tipIndexDeleteEffect(), 5);
    EXPECT_NE(editor->player()->rate(), 0);

    // Reaching the end of the 3 s remix rewinds to 0, leaves the player paused and resets
    // pauseTime to 0.
    window.advance(1.0);
    EXPECT_EQ(editor->player()->currentTime().seconds(), 0);
    EXPECT_TRUE(editor->buttonPlay()->isSelected());
    EXPECT_EQ(editor->pauseTime(), 0);
}

TEST_F(VideoEditTest, DraggingTheSliderSeeksAndResumesPlayback) {
    auto remix = remixOf({.seconds = {4}, .voices = false});
    auto editor = open(remix);
    rewind(*editor);
    editor->playAction();
    window.advance(0.5);
    // A 150-point pan while playing: afterwards the player runs on and its time matches the
    // slider's value within 0.1 s.
    ASSERT_TRUE(window.pan(editor->slider()->buttonHandle(), {150, 0}));
    window.advance(0.05);
    EXPECT_NE(editor->player()->rate(), 0);
    EXPECT_NEAR(editor->player()->currentTime().seconds(), editor->slider()->value(), 0.1);
    EXPECT_NEAR(editor->pauseTime(), 0.5, 0.05);  // taken when the drag began

    editor->showTip("特效不能重叠");
    window.advance(0.5);
    shot("editor_tip.png");
    // Tapping the first subview of the top bar pops the editor, leaving only the root on the
    // stack.
    ASSERT_TRUE(window.tap(editor->viewTop()->subviews().front()));
    window.advance(1);
    EXPECT_EQ(window.navigationStack().size(), 1u);
}

}  // namespace

namespace {

// The fixture registers the sound effect laugh as id 1 with a 1000 duration and a generated tone
// file in its folder, plus style shaonv as id 2. It resets the analytics counts so each test
// starts from zero.
class VideoEditEffectsTest : public VideoEditTest {
  protected:
    VideoEditEffectsTest() {
        const auto folder =
            bundle.add(1, "laugh", R"({"duration": 1000, "volume": 1, "bgvolume": 0.5})");
        zvtest::makeToneWav(folder / "sound.mp3", 1, 16000, 1, 900, 0.3);
        bundle.add(2, "shaonv", R"({"fontColor": "ff6fa8", "fontSize": 40})");
        kits::Analytics::shared().reset();
    }

    // Pauses at the remix time and taps the tile; what the tap started is
    // as it left it. Paused, the time stays put however far playback (or the
    // loading of a rebuilt composition) gets meanwhile.
    void tapTileAt(const std::shared_ptr<ZVVideoEditViewController>& editor, const std::string& tab,
                   long index, double at) {
        // Pausing first keeps the seek in place; the short advance lets it apply before the tab is
        // tapped.
        editor->pausePlay();
        editor->player()->seek(av::MediaTime::fromSeconds(at, 600));
        window.advance(0.01);
        ASSERT_TRUE(window.tapText(tab));
        window.advance(0.3);
        // Any tab other than 音效 is served by the subtitle-style row.
        const auto row =
            tab == "音效" ? editor->collectionViewSound() : editor->collectionViewTitleConfig();
        ASSERT_TRUE(window.tap(row->cellForItemAtIndexPath({0, index})));
    }

    // Returns the text of the first label found in the tip view, or an empty string if there is
    // none.
    std::string tipText(ZVVideoEditViewController& editor) {
        auto label = ui::testing::findView(
            *editor.viewTip(), [](ui::View& v) { return dynamic_cast<ui::Label*>(&v); }, false);
        return label ? std::static_pointer_cast<ui::Label>(label)->text() : "";
    }
};

// A tile adds its effect at the pause point; an overlapping one is refused,
// a touching one accepted; the event goes either way.
TEST_F(VideoEditEffectsTest, SoundEffectsArePlacedRefusedAndDeleted) {
    auto editor = open(remixOf({.seconds = {4}, .voices = false}));
    rewind(*editor);
    struct Case {
        double at;
        std::size_t sounds;
        bool refused;
    };
    // With the 1 s effect placed at 1, a second one at 1.5 overlaps and is refused. One at 2 only
    // touches the first and is accepted. The tip shown by the refusal is still present at the 2 s
    // step.
    for (const Case& c : {Case{1, 1, false}, Case{1.5, 1, true}, Case{2, 2, false}}) {
        SCOPED_TRACE(c.at);
        tapTileAt(editor, "音效", 0, c.at);
        EXPECT_EQ(editor->remix()->sounds().size(), c.sounds);
        EXPECT_EQ(editor->viewTip() != nullptr, c.refused || c.at > 1.5);
        EXPECT_NE(editor->player()->rate(), 0);  // plays on
    }
    EXPECT_EQ(tipText(*editor), "特效不能重叠");
    // The event is counted for all three taps, the refused one included.
    EXPECT_EQ(kits::Analytics::shared().count("sound_laugh"), 3u);
    EXPECT_EQ(editor->remix()->sounds().back()->startTimeInTimeline(), seconds(2));

    // The pill's delete button removes the item and retires the tip.
    editor->pausePlay();
    // Seeking to 1.2 s, inside one placed effect, brings its pill on screen to be deleted.
    editor->player()->seek(av::MediaTime::fromSeconds(1.2, 600));
    window.advance(0.01);
    auto pill = window.findView<ZVSoundItemView>();
    ASSERT_TRUE(pill);
    ASSERT_TRUE(window.tap(pill->buttonDelete()));
    window.advance(0.01);
    EXPECT_EQ(editor->remix()->sounds().size(), 1u);
    EXPECT_EQ(kits::Analytics::shared().count("image_del"), 1u);
    EXPECT_TRUE(ZVLocalStorage::isHiddenRemixEditResourceTip());
    EXPECT_FALSE(editor->imageViewDeleteEffectTip()->superview());
    // Deleting leaves playback paused.
    EXPECT_EQ(editor->player()->rate(), 0);
}

// The draft keeps no effect names: a reopened draft's pill reads the
// catalogue's name, as the first one did.
TEST_F(VideoEditEffectsTest, AReopenedDraftsPillKeepsTheEffectsName) {
    // Id 1 is registered again, this time with a name, so the pill's label comes from the
    // catalogue.
    bundle.add(1, "laugh",
               R"({"name": "人群大笑", "duration": 1000, "volume": 1, "bgvolume": 0.5})");
    auto pillName = [&] {
        window.advance(0.01);
        auto pill = window.findView<ZVSoundItemView>();
        return pill ? pill->labelName()->text() : std::string("(no pill)");
    };
    auto first = open(remixOf({.seconds = {4}, .voices = false}));
    rewind(*first);
    tapTileAt(first, "音效", 0, 1);
    first->pausePlay();
    first->player()->seek(av::MediaTime::fromSeconds(1.2, 600));
    EXPECT_EQ(pillName(), "人群大笑");
    const long long id = *first->remix()->draftId();
    nav->popViewController(false);
    window.advance(0.1);

    auto reopened = storedDraft(id);
    ASSERT_TRUE(reopened);
    // The reopened remix's items are loaded before the editor opens, giving it one sound to show.
    store().queryRemixDraftItemforRemix(reopened, [] {});
    ASSERT_EQ(reopened->sounds().size(), 1u);
    auto editor = open(reopened);
    editor->pausePlay();
    editor->player()->seek(av::MediaTime::fromSeconds(1.2, 600));
    EXPECT_EQ(pillName(), "人群大笑");
}

TEST_F(VideoEditEffectsTest, AStyleTapRestylesAndSendsItsEventEachTime) {
    auto editor = open(remixOf({.seconds = {3}, .voices = false}));
    // Tapping the already chosen style again still sends its event, so the count goes 1 then 2 and
    // the style stays shaonv.
    for (int i = 1; i <= 2; ++i) {
        tapTileAt(editor, "字幕", 1, 0.5);
        EXPECT_EQ(editor->remix()->titleConfig()->resourceId(), "shaonv");
        EXPECT_EQ(kits::Analytics::shared().count("titlecf_shaonv"), std::size_t(i));
    }
}

// A subtitle tap opens the input at the style's size scaled to the screen;
// an empty text is accepted.
TEST_F(VideoEditEffectsTest, ASubtitleTapOpensTheInputAndAnEmptyTextIsAccepted) {
    auto remix = remixOf({.seconds = {3}, .voices = false});
    remix->setTitleConfig(ZVTitleConfigItem::initWithResourceId("shaonv"));
    remix->addRemixItem(subtitle("你好", 0.5, 2));
    auto editor = open(remix);
    // Seeking to 1 s brings the subtitle's view on screen to be tapped.
    editor->player()->seek(av::MediaTime::fromSeconds(1, 600));
    window.advance(0.01);
    auto title = window.findView<ZVTitleItemView>();
    ASSERT_TRUE(title);
    ASSERT_TRUE(window.tap(title));
    window.advance(0.5);
    auto input = window.findView<ZVTextInputView>();
    ASSERT_TRUE(input);
    // Style font size 40 scaled from the 480-unit canvas to the 375-point screen: 40 × 375 / 480 =
    // 31.25.
    EXPECT_DOUBLE_EQ(input->textViewDesc()->font().pointSize(), 31.25);
    EXPECT_EQ(input->textViewDesc()->text(), "你好");
    EXPECT_EQ(kits::Analytics::shared().count("remix_edit"), 1u);
    EXPECT_TRUE(ZVLocalStorage::isHiddenRemixEditTitleTip());

    // An empty text is kept as the title, and playback resumes after input finishes.
    input->textViewDesc()->setText("");
    input->finishAction();
    window.advance(0.5);
    EXPECT_EQ(editor->currentEditTitleItem()->title(), "");
    EXPECT_NE(editor->player()->rate(), 0);
}

}  // namespace
