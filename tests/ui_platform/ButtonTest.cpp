/*
 * Exercises Button on a test screen: per-state titles, images and colours with their fallback to
 * the normal state, titles that follow a later tint, touch tracking with its 70-point margin,
 * control events and targets, content placement by alignment and insets, sizing, highlighted
 * images and enlarged touch areas. The fixture's base supplies place(), touch(), touchId, root()
 * and a window that taps and hit-tests, and recordEvents appends event names to a log. Most tests
 * place a fresh 100 × 40 button at (100, 200), so its bottom-right corner is at (200, 240).
 */
#include "platform/ui/Button.h"

#include <gtest/gtest.h>

#include <functional>

#include "platform/ui/TapGestureRecognizer.h"
#include "tests/ui_platform/ControlTest.h"

using gfx::Point;
using gfx::Rect;
using ui::Button;
using ui::ControlEvents;
using ui::ControlState;
using ui::TouchPhase;

namespace {

class ButtonTest : public zvtest::ScreenTest {};

// Makes an image of a single colour, red unless another is given, at the given size.
gfx::ImagePtr solid(double w, double h, gfx::Color c = gfx::Color::red()) {
    return gfx::Image::withColor(c, {w, h});
}

// Per-state values fall back to the normal state's only: a state combination
// without its own value never borrows from a related state.
TEST_F(ButtonTest, PerStateValuesFallBackToNormal) {
    struct Case {
        bool selected, highlighted, enabled;
        bool ownSelectedHighlighted;
        std::string expected;
    };
    const Case cases[] = {
        {false, false, true, false, "N"},
        {false, true, true, false, "H"},
        {true, false, true, false, "S"},
        {true, true, true, false, "N"},  // selected+highlighted is its own state
        {true, true, true, true, "SH"},
        {false, false, false, false, "N"},  // disabled without a value of its own
        {true, false, false, false, "N"},   // selected+disabled likewise
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected + (c.selected ? " selected" : "") +
                     (c.highlighted ? " highlighted" : "") + (c.enabled ? "" : " disabled"));
        // A new button for each case, so values set in one case cannot carry over to the next.
        auto b = std::make_shared<Button>(Rect{0, 0, 100, 40});
        auto images = std::map<std::string, gfx::ImagePtr>{{"N", solid(10, 10)},
                                                           {"H", solid(11, 11)},
                                                           {"S", solid(12, 12)},
                                                           {"SH", solid(13, 13)}};
        auto colors = std::map<std::string, gfx::Color>{{"N", gfx::Color::red()},
                                                        {"H", gfx::Color::green()},
                                                        {"S", gfx::Color::blue()},
                                                        {"SH", gfx::Color::gray()}};
        std::vector<std::pair<std::string, unsigned>> states = {{"N", ControlState::Normal},
                                                                {"H", ControlState::Highlighted},
                                                                {"S", ControlState::Selected}};
        // Only the flagged case gives selected+highlighted values of its own, which is the
        // difference between the fourth and fifth rows.
        if (c.ownSelectedHighlighted)
            states.push_back({"SH", ControlState::Selected | ControlState::Highlighted});
        for (auto& [key, state] : states) {
            b->setTitle(key, state);
            b->setImage(images[key], state);
            b->setBackgroundImage(images[key], state);
            b->setTitleColor(colors[key], state);
        }
        // The state is set after the values, so the lookup happens for the state current at read
        // time.
        b->setSelected(c.selected);
        b->setHighlighted(c.highlighted);
        b->setEnabled(c.enabled);
        EXPECT_EQ(b->currentTitle(), c.expected);
        // images[c.expected] is the same map entry used when setting, so images are compared by
        // pointer.
        EXPECT_EQ(b->currentImage(), images[c.expected]);
        EXPECT_EQ(b->currentBackgroundImage(), images[c.expected]);
        EXPECT_EQ(b->currentTitleColor(), colors[c.expected]);
        // The label shows the current title.
        EXPECT_EQ(b->titleLabel()->text(), c.expected);
    }
}

TEST_F(ButtonTest, UnsetValuesHaveThePlatformDefaults) {
    // A button of the default type has no title, no image and white title text.
    auto custom = std::make_shared<Button>();
    EXPECT_FALSE(custom->currentTitle());
    EXPECT_EQ(custom->currentImage(), nullptr);
    EXPECT_EQ(custom->currentTitleColor(), gfx::Color::whiteColor());
    auto system = Button::buttonWithType(ui::ButtonType::System);
    // With no title colour set, a system button's title colour is its tint.
    EXPECT_EQ(system->currentTitleColor(), system->tintColor());
    // A title set to none for a state goes back to the normal one.
    custom->setTitle("a");
    custom->setTitle("b", ControlState::Selected);
    // Clearing the selected title removes it instead of storing an empty one, so the selected
    // state falls back to the normal title.
    custom->setTitle(std::nullopt, ControlState::Selected);
    custom->setSelected(true);
    EXPECT_EQ(custom->currentTitle(), "a");
}

// A system button's title takes the tint it sees when it is drawn, not the
// one it saw when the title was set; a title colour of its own stays.
TEST_F(ButtonTest, TitlesFollowALaterTint) {
    const gfx::Color grey = gfx::Color::rgba(0.66, 0.66, 0.67);
    const gfx::Color own = gfx::Color::red();
    struct Case {
        const char* name;
        bool ownColour;
        // Gives the tint after the title was set: to the button or around it.
        std::function<void(const std::shared_ptr<Button>&, ui::View& parent)> tint;
    };
    const Case cases[] = {
        {"on the button", false, [&](const auto& b, ui::View&) { b->setTintColor(grey); }},
        {"on the parent", false, [&](const auto&, ui::View& p) { p.setTintColor(grey); }},
        {"moved under a tinted parent", false,
         [&](const auto& b, ui::View& p) {
             // Moves the button under a new tinted view inside the parent, so the grey reaches it
             // through a new ancestor.
             b->removeFromSuperview();
             auto tinted = std::make_shared<ui::View>(Rect{0, 0, 100, 40});
             tinted->setTintColor(grey);
             p.addSubview(tinted);
             tinted->addSubview(b);
         }},
        {"own colour", true, [&](const auto& b, ui::View&) { b->setTintColor(grey); }},
    };
    // Each case starts from a fresh parent and system button, so tints from earlier cases cannot
    // carry over.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto parent = std::make_shared<ui::View>(Rect{0, 0, 200, 40});
        auto button = Button::buttonWithType(ui::ButtonType::System);
        button->setFrame({0, 0, 80, 30});
        parent->addSubview(button);
        // The title is set before any tint is given, so matching grey shows the colour is worked
        // out again later.
        button->setTitle("回复");
        if (c.ownColour) button->setTitleColor(own);
        c.tint(button, *parent);
        // The label and currentTitleColor must agree; with a colour of its own the button ignores
        // the tint.
        EXPECT_EQ(button->titleLabel()->textColor(), c.ownColour ? own : grey);
        EXPECT_EQ(button->currentTitleColor(), c.ownColour ? own : grey);
    }
}

// The 70-point margin: a finger lifted within it is still inside.
TEST_F(ButtonTest, TouchUpInsideOrOutsideByTheTrackingMargin) {
    struct Case {
        Point liftOffset;  // from the button's bottom-right corner
        const char* upEvent;
    };
    // Lift points are offsets from (200, 240): 69 points past either edge stays inside and 71 is
    // outside; −171 puts x at 29, which is 71 points left of the left edge at 100.
    const Case cases[] = {
        {{69, 0}, "upInside"},  {{0, 69}, "upInside"},  {{69, 69}, "upInside"},
        {{71, 0}, "upOutside"}, {{0, 71}, "upOutside"}, {{-171, 0}, "upOutside"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.liftOffset.x) + "," + std::to_string(c.liftOffset.y));
        auto b = place(std::make_shared<Button>(Rect{100, 200, 100, 40}));
        std::vector<std::string> log;
        zvtest::recordEvents(*b, log);
        ++touchId;
        // The touch starts at the button's centre, which highlights it.
        touch(TouchPhase::Began, {150, 220});
        EXPECT_TRUE(b->isHighlighted());
        const Point lift{200 + c.liftOffset.x, 240 + c.liftOffset.y};
        touch(TouchPhase::Moved, lift);
        // While the finger moves, the highlight already shows whether the point is within the
        // margin.
        EXPECT_EQ(b->isHighlighted(), std::string(c.upEvent) == "upInside");
        touch(TouchPhase::Ended, lift);
        EXPECT_FALSE(b->isHighlighted());
        // ASSERT ends the case before front() or back() could run on an empty log.
        ASSERT_FALSE(log.empty());
        EXPECT_EQ(log.front(), "down");
        EXPECT_EQ(log.back(), c.upEvent);
        // Removed so buttons from earlier cases do not pile up at the same frame.
        b->removeFromSuperview();
    }
}

TEST_F(ButtonTest, DraggingOutAndBackSendsExitAndEnter) {
    auto b = place(std::make_shared<Button>(Rect{100, 200, 100, 40}));
    std::vector<std::string> log;
    zvtest::recordEvents(*b, log);
    touch(TouchPhase::Began, {150, 220});
    // y = 400 is 160 points below the bottom edge at 240, beyond the margin, so dragOutside comes
    // first and then dragExit as tracking leaves.
    touch(TouchPhase::Moved, {150, 400});
    // y = 250 is 10 points below the edge, inside the margin again, so dragInside comes with
    // dragEnter, and lifting there counts as inside.
    touch(TouchPhase::Moved, {150, 250});
    touch(TouchPhase::Ended, {150, 250});
    EXPECT_EQ(log, (std::vector<std::string>{"down", "dragOutside", "dragExit", "dragInside",
                                             "dragEnter", "upInside"}));
}

TEST_F(ButtonTest, TapSendsTouchDownBeforeTouchUpAndRepeatsOnDoubleTap) {
    auto b = place(std::make_shared<Button>(Rect{100, 200, 100, 40}));
    std::vector<std::string> log;
    zvtest::recordEvents(
        *b, log,
        ControlEvents::TouchDown | ControlEvents::TouchDownRepeat | ControlEvents::TouchUpInside);
    ASSERT_TRUE(window->doubleTap(b));
    // The second tap's touch is reported twice: TouchDown first, then TouchDownRepeat.
    EXPECT_EQ(log,
              (std::vector<std::string>{"down", "upInside", "down", "downRepeat", "upInside"}));
}

TEST_F(ButtonTest, DisabledAndHiddenButtonsCannotBeTapped) {
    auto b = place(std::make_shared<Button>(Rect{100, 200, 100, 40}));
    int taps = 0;
    b->addTarget([&](ui::Control&) { ++taps; }, ControlEvents::TouchUpInside);
    // tap returns false when the button cannot receive it, disabled or hidden; only the last tap
    // runs the action, so taps ends at 1.
    b->setEnabled(false);
    EXPECT_FALSE(window->tap(b));
    b->setEnabled(true);
    b->setHidden(true);
    EXPECT_FALSE(window->tap(b));
    b->setHidden(false);
    EXPECT_TRUE(window->tap(b));
    EXPECT_EQ(taps, 1);
}

TEST_F(ButtonTest, ButtonKeepsItsTapFromAnAncestorsRecognizer) {
    int recognized = 0, pressed = 0;
    auto tap =
        std::make_shared<ui::TapGestureRecognizer>([&](ui::GestureRecognizer&) { ++recognized; });
    // The recognizer sits on the root view, an ancestor of the button.
    root().addGestureRecognizer(tap);
    auto b = place(std::make_shared<Button>(Rect{100, 200, 100, 40}));
    b->addTarget([&](ui::Control&) { ++pressed; }, ControlEvents::TouchUpInside);
    // A tap on the button runs the button's action, and the ancestor's recognizer does not fire.
    window->tap(b);
    EXPECT_EQ(pressed, 1);
    EXPECT_EQ(recognized, 0);
    // (20, 500) lies outside the button, so this tap reaches the root's recognizer.
    window->tapAt({20, 500});
    EXPECT_EQ(recognized, 1);
}

// A member-function target: pressed takes the sending button and records its tag, while plain
// takes no sender.
class Target {
  public:
    void pressed(Button& sender) { tags.push_back(sender.tag()); }
    void plain() { ++plainCalls; }
    std::vector<int> tags;
    int plainCalls = 0;
};

TEST_F(ButtonTest, MemberTargetsAreHeldWeaklyAndRemovable) {
    auto b = place(std::make_shared<Button>(Rect{100, 200, 100, 40}));
    b->setTag(7);
    auto target = std::make_shared<Target>();
    // Both overloads, member functions with and without a sender, are bound to the same shared
    // target.
    b->addTarget(target, &Target::pressed, ControlEvents::TouchUpInside);
    b->addTarget(target, &Target::plain, ControlEvents::TouchDown);
    window->tap(b);
    EXPECT_EQ(target->tags, std::vector<int>{7});
    EXPECT_EQ(target->plainCalls, 1);

    // Removes only this target's TouchDown registration; the TouchUpInside one keeps adding tags.
    b->removeTarget(target.get(), ControlEvents::TouchDown);
    window->tap(b);
    EXPECT_EQ(target->tags.size(), 2u);
    EXPECT_EQ(target->plainCalls, 1);

    // A target that is gone is not called (and nothing crashes).
    std::weak_ptr<Target> weak = target;
    // Dropping the only owner expires the weak pointer, which shows the button did not keep the
    // target alive; the tap still succeeds.
    target.reset();
    EXPECT_TRUE(weak.expired());
    EXPECT_TRUE(window->tap(b));
}

TEST_F(ButtonTest, AnActionMayRemoveTheButtonAndOtherActions) {
    auto b = place(std::make_shared<Button>(Rect{100, 200, 100, 40}));
    int second = 0;
    std::weak_ptr<Button> weak = b;
    b->addTarget(
        [&](ui::Control& c) {
            // Removing all targets while this action runs stops the second action from being
            // called in the same dispatch.
            c.removeTarget(nullptr);
            // Leaves the local b as the last owner of the button.
            c.removeFromSuperview();
        },
        ControlEvents::TouchUpInside);
    b->addTarget([&](ui::Control&) { ++second; }, ControlEvents::TouchUpInside);
    window->tap(b);
    // Once b is dropped the button is gone, so nothing else kept it after the tap.
    b.reset();
    EXPECT_EQ(second, 0);
    EXPECT_TRUE(weak.expired());
}

TEST_F(ButtonTest, ContentIsPlacedByAlignmentAndInsets) {
    struct Case {
        const char* name;
        ui::ContentHorizontalAlignment h;
        ui::ContentVerticalAlignment v;
        gfx::EdgeInsets content, title, image;
        Rect imageRect;
        double titleX;
    };
    // Image 20 × 20 and a title of width w in a 200 × 60 button.
    auto b = place(std::make_shared<Button>(Rect{0, 100, 200, 60}));
    b->setImage(solid(20, 20));
    b->setTitle("Title");
    b->layoutIfNeeded();
    // w is the title's natural width, and every expected x below is written in terms of it.
    const double w = b->titleLabel()->sizeThatFits({0, 0}).width;
    // Where the 20 + w block of image and title starts when centred in 200 points.
    const double center = (200 - 20 - w) / 2;
    using H = ui::ContentHorizontalAlignment;
    using V = ui::ContentVerticalAlignment;
    // Insets read top, left, bottom, right: {5, 10, 0, 0} puts the image at (10, 5) and the title
    // at 10 + 20 = 30. Right and bottom put the image at 200 − w − 20 = 180 − w and y = 60 − 20 =
    // 40; centred vertically, y = (60 − 20) / 2 = 20. In the swapped case the title inset moves
    // the title 20 left to centre, and the image inset moves the image w right to centre + w.
    const Case cases[] = {
        {"centred", H::Center, V::Center, {}, {}, {}, {center, 20, 20, 20}, center + 20},
        {"left with content inset", H::Left, V::Top, {5, 10, 0, 0}, {}, {}, {10, 5, 20, 20}, 30},
        {"right", H::Right, V::Bottom, {}, {}, {}, {180 - w, 40, 20, 20}, 200 - w},
        // The usual trick to put the image after the title.
        {"swapped",
         H::Center,
         V::Center,
         {},
         {0, -20, 0, 20},
         {0, w, 0, -w},
         {center + w, 20, 20, 20},
         center},
        {"left with title inset", H::Left, V::Center, {}, {0, 8, 0, 0}, {}, {0, 20, 20, 20}, 28},
    };
    // One button is laid out again for each case; each case sets all five properties, so nothing
    // is left over from the case before.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        b->setContentHorizontalAlignment(c.h);
        b->setContentVerticalAlignment(c.v);
        b->setContentEdgeInsets(c.content);
        b->setTitleEdgeInsets(c.title);
        b->setImageEdgeInsets(c.image);
        b->layoutIfNeeded();
        EXPECT_EQ(b->imageView()->frame(), c.imageRect);
        EXPECT_DOUBLE_EQ(b->titleLabel()->frame().x(), c.titleX);
    }
}

TEST_F(ButtonTest, SizeToFitCoversImageTitleAndContentInsets) {
    auto b = std::make_shared<Button>();
    b->setImage(solid(20, 30));
    b->setTitle("确定");
    b->setContentEdgeInsets({0, 5, 0, 5});
    b->sizeToFit();
    const auto title = b->titleLabel()->sizeThatFits({0, 0});
    // Width is the 20-point image plus the title's width plus the two 5-point side insets; height
    // is the taller of image and title, since the top and bottom insets are 0.
    EXPECT_DOUBLE_EQ(b->frame().width(), 20 + title.width + 10);
    EXPECT_DOUBLE_EQ(b->frame().height(), std::max(30.0, title.height));
}

TEST_F(ButtonTest, HighlightDarkensTheImageOnlyWithoutAHighlightedImage) {
    auto b = place(std::make_shared<Button>(Rect{0, 100, 40, 40}));
    auto normal = solid(20, 20, gfx::Color::whiteColor());
    b->setImage(normal);
    b->setHighlighted(true);
    // With no highlighted image set, highlighting shows a derived image: a different object,
    // darker than white at (5, 5).
    auto shown = b->imageView()->image();
    ASSERT_NE(shown, nullptr);
    EXPECT_NE(shown, normal);
    EXPECT_LT(shown->colorAt(5, 5).r, 0.9);
    // With adjustment off, the normal image is shown unchanged even while highlighted.
    b->setAdjustsImageWhenHighlighted(false);
    EXPECT_EQ(b->imageView()->image(), normal);
    b->setAdjustsImageWhenHighlighted(true);
    auto highlighted = solid(20, 20, gfx::Color::blue());
    // A highlighted image of its own is shown as it is, without darkening.
    b->setImage(highlighted, ControlState::Highlighted);
    EXPECT_EQ(b->imageView()->image(), highlighted);
    b->setHighlighted(false);
    EXPECT_EQ(b->imageView()->image(), normal);
}

TEST_F(ButtonTest, TouchAreaOutsetsEnlargeWhereTouchesLand) {
    // A 20-point button with 10 points around it.
    auto b = place(std::make_shared<Button>(Rect{100, 100, 20, 20}));
    // Outsets of 10 on every side widen the hit area to local −10…30 on both axes.
    b->setTouchAreaOutsets(gfx::EdgeInsets{10, 10, 10, 10});
    struct Case {
        Point local;
        bool hits;
    };
    // (−11, 5) misses by one point and (5, 31) by one point past 30; (5, −10) lies exactly on the
    // top edge and still hits.
    const Case cases[] = {
        {{-8, 25}, true}, {{-11, 5}, false}, {{29, 29}, true}, {{5, -10}, true}, {{5, 31}, false}};
    for (const auto& c : cases)
        EXPECT_EQ(window->window()->hitTest({100 + c.local.x, 100 + c.local.y}, nullptr) == b,
                  c.hits)
            << c.local.x << "," << c.local.y;
    // Without outsets, (95, 105), which is local (−5, 5), misses the button.
    b->setTouchAreaOutsets(std::nullopt);
    EXPECT_NE(window->window()->hitTest({95, 105}, nullptr), b);
}

TEST_F(ButtonTest, TitleSetInASubclassConstructorShowsOnceShared) {
    class Titled : public Button {
      public:
        // The title is set inside a subclass constructor, before any shared_ptr owns the object.
        Titled() { setTitle("发送"); }
    };
    auto b = place(std::make_shared<Titled>());
    // The title label ends up as a subview of the button, and the window finds the title text
    // within the button.
    EXPECT_EQ(b->titleLabel()->superview(), b);
    EXPECT_EQ(window->viewWithText("发送"), b);
}

}  // namespace
