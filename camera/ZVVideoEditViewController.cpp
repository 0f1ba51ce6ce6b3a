/*
 * Builds and runs the video edit screen for one remix. It has a top bar and a square player with a
 * scaled overlay of the remix's items. Outside the new-user guide it adds a play button, a slider
 * and three tabbed rows listing sound effects, voice presets and title styles from a built-in
 * catalogue. reloadComposition is the hub: it rebuilds the composition from remix_, hands the item
 * to the single player, seeks back near pauseTime_ and replaces the overlay, and the voice steps
 * call it again after a change. pauseTime_ is kept in remix time, while the player, slider and
 * tick use player time, which is remix time divided by speed(). Appearing and disappearing take
 * and give back one hold through holdsCallForbid_, and setupView must run before the voice step.
 */
#include "camera/ZVVideoEditViewController.h"

#include <algorithm>
#include <cmath>

#include "app/ZVExtensionCenter.h"
#include "app/ZVLocalStorage.h"
#include "camera/ZVAVSynchronizedView.h"
#include "camera/ZVBaseComposition.h"
#include "camera/ZVBaseCompositionBuilder.h"
#include "camera/ZVPlayerView.h"
#include "camera/ZVRemix.h"
#include "camera/ZVRemixConfig.h"
#include "camera/ZVRemixItemView.h"
#include "camera/ZVRemixResourceCell.h"
#include "camera/ZVRemixResourceLayout.h"
#include "camera/ZVSoundConfigItem.h"
#include "camera/ZVSoundItemView.h"
#include "camera/ZVTitleConfigItem.h"
#include "messaging/ZVMessageManager.h"
#include "platform/av/AudioSession.h"
#include "platform/av/VideoPlayer.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/Screen.h"

#include "ui/UIButton+EnlargeEdge.h"
#include "ui/UIColor+Hex.h"
#include "ui/ZVTabMenuView.h"

namespace {

// Written as the app's literals are, with a comma before two closing brackets.
constexpr const char* kCatalogue = R"({
  "sound": [
    {"name": "人群大笑", "image": "remix_laugh", "resourceId": "laugh", "isSystem": "1"},
    {"name": "弹簧", "image": "remix_spring", "resourceId": "spring", "isSystem": "1"},
    {"name": "鼓掌", "image": "remix_applaud", "resourceId": "applaud", "isSystem": "1"},
    {"name": "无奈", "image": "remix_no_choice", "resourceId": "no_choice", "isSystem": "1"},
    {"name": "哔", "image": "remix_bee", "resourceId": "bee", "isSystem": "1"},
    {"name": "起哄", "image": "remix_jeer", "resourceId": "jeer", "isSystem": "1"},
    {"name": "胜利", "image": "remix_victory", "resourceId": "victory", "isSystem": "1"},
    {"name": "乌鸦飞", "image": "remix_bird_fly", "resourceId": "bird_fly", "isSystem": "1"},
    {"name": "好冷", "image": "remix_cold", "resourceId": "cold", "isSystem": "1"},
    {"name": "恐怖", "image": "remix_horrible", "resourceId": "horrible", "isSystem": "1"},
    {"name": "抽嘴巴", "image": "remix_box_ears", "resourceId": "box_ears", "isSystem": "1"},
    {"name": "挂了", "image": "remix_dead", "resourceId": "dead", "isSystem": "1"},
    {"name": "晴天霹雳", "image": "remix_thunderbolt", "resourceId": "thunderbolt", "isSystem": "1"},
  ],
  "titleConfig": [
    {"name": "默认", "image": "remix_normal_title", "resourceId": "normal", "isSystem": "1"},
    {"name": "可爱", "image": "remix_shaonv", "resourceId": "shaonv", "isSystem": "1"},
    {"name": "综艺", "image": "remix_haobao", "resourceId": "haibao", "isSystem": "1"},
    {"name": "文艺", "image": "remix_shanggothic", "resourceId": "shanggothic", "isSystem": "1"}
  ],
  "image": [
    {"name": "灯泡", "image": "remix_bulb", "resourceId": "bulb", "isSystem": "1"}
  ],
  "soundConfig": [
    {"name": "原声", "image": "remix_original", "resourceId": "normal", "isSystem": "1"},
    {"name": "小黄人", "image": "remix_minions", "resourceId": "minions", "isSystem": "1"},
    {"name": "树懒", "image": "remix_sloth", "resourceId": "sloth", "isSystem": "1"},
    {"name": "大叔", "image": "remix_papa", "resourceId": "papa", "isSystem": "1"},
    {"name": "变形金刚", "image": "remix_transformer", "resourceId": "transformer", "isSystem": "1"},
  ]
})";

// Height of the top bar; viewContent_ starts this far down and is this much shorter than the root
// view.
constexpr double kTopBarHeight = 40;
constexpr double kMenuHeight = 38;
constexpr double kRowHeight = 100;
// Timescale for times made from seconds, so 0.01 s becomes 10,000,000 units instead of being
// rounded to a coarse scale.
constexpr std::int32_t kNanoseconds = 1000000000;

// Colour from a hex string; alpha defaults to fully opaque.
gfx::Color hex(const char* text, float alpha = 1) {
    return colorWithHexColorString(text, alpha);
}

// Plain text button for the top bar, sized to its title so callers can right-align it from its
// frame width.
std::shared_ptr<ui::Button> barButton(const std::string& title) {
    auto button = ui::Button::buttonWithType(ui::ButtonType::Custom);
    button->setTitle(title, ui::ControlState::Normal);
    button->setTitleColor(hex("2D2D2D"), ui::ControlState::Normal);
    button->titleLabel()->setFont(gfx::Font::systemFont(15));
    button->sizeToFit();
    return button;
}

// A static empty array, so entriesOf can return a reference that stays valid for a row with no
// data.
const nlohmann::json& emptyList() {
    static const nlohmann::json empty = nlohmann::json::array();
    return empty;
}

}  // namespace

// The catalogue is parsed once here; if the lenient parse fails, data_ is an empty object and
// every row shows no items.
ZVVideoEditViewController::ZVVideoEditViewController(std::shared_ptr<ZVRemix> remix)
    : remix_(std::move(remix)),
      data_(ZVParseLenientJson(kCatalogue).value_or(nlohmann::json::object())) {
    setTitle("编辑视频");
    setHidesBottomBarWhenPushed(true);
}

// Unregisters from recognition reports, stops playback, and releases the call hold if the screen
// was still holding it.
ZVVideoEditViewController::~ZVVideoEditViewController() {
    zvbus::unregisterObserver<ZVVoiceRecognitionManagerDelegate>(this);
    if (player_) player_->pause();
    // A screen taken away while shown still gives its hold back.
    if (holdsCallForbid_) ZVMessageManager::sharedInstance().setVoiceDisforbitWhileViewDisappear();
}

// Playback speed of the chosen voice preset, used to turn remix time into player time. No remix,
// no preset or a non-positive value gives 1.0; the value passes through float, so 0.7 comes back
// as about 0.699999988.
double ZVVideoEditViewController::speed() const {
    const auto& config = remix_ ? remix_->soundConfig() : nullptr;
    const double value = config ? static_cast<float>(config->speed()) : 1.0;
    return value > 0 ? value : 1.0;
}

// setupView must come first: it creates viewContent_ and, through reloadComposition, player_.
// startVoiceStep can call playAction, which uses player_ without a check, and it shows spinners on
// viewContent_.
void ZVVideoEditViewController::viewDidLoad() {
    ZVBaseViewController::viewDidLoad();
    setupView();
    startVoiceStep();
    av::AudioSession::shared().setCategory(av::AudioSession::Category::Playback);
    if (auto nav = navigationController()) nav->setNavigationBarHidden(true);
}

// The flag keeps the hold balanced: repeated appearances without a disappearance take it only
// once.
void ZVVideoEditViewController::viewWillAppear(bool animated) {
    ZVBaseViewController::viewWillAppear(animated);
    ui::Application::shared().setStatusBarHidden(true, false);
    if (auto nav = navigationController()) nav->setNavigationBarHidden(true, false);
    if (!holdsCallForbid_) ZVMessageManager::sharedInstance().setVoiceForbitWhileViewAppear();
    holdsCallForbid_ = true;
}

// Gives the hold back only if this screen took it, then pauses so playback does not go on off
// screen.
void ZVVideoEditViewController::viewWillDisappear(bool animated) {
    ZVBaseViewController::viewWillDisappear(animated);
    ui::Application::shared().setStatusBarHidden(false, false);
    if (auto nav = navigationController()) nav->setNavigationBarHidden(false, false);
    if (holdsCallForbid_) ZVMessageManager::sharedInstance().setVoiceDisforbitWhileViewDisappear();
    holdsCallForbid_ = false;
    if (player_) player_->pause();
}

// Lays out the top bar across the screen width: back (or the guide skip) 15 points from the left,
// next 15 points from the right, and a hidden save button 75 points from the right; each is
// centred vertically in the bar.
void ZVVideoEditViewController::addTopView() {
    const double S = ui::Screen::main().bounds().width();
    viewTop_ = std::make_shared<ui::View>(gfx::Rect{0, 0, S, kTopBarHeight});
    viewTop_->setBackgroundColor(hex("f7f7f7"));
    view()->addSubview(viewTop_);
    const auto self = std::static_pointer_cast<ZVVideoEditViewController>(shared_from_this());

    auto back = ui::Button::buttonWithType(ui::ButtonType::Custom);
    if (isNewUserGuide_)
        showGuideSkip(*back);
    else
        back->setImage(gfx::Image::named("subtitle_back"), ui::ControlState::Normal);
    back->sizeToFit();
    setEnlargeEdgeWithTop(*back, 15, 15, 15, 15);
    back->setFrame({15, (kTopBarHeight - back->frame().height()) / 2, back->frame().width(),
                    back->frame().height()});
    back->addTarget(self, &ZVVideoEditViewController::backAction, ui::ControlEvents::TouchUpInside);
    viewTop_->addSubview(back);

    auto next = barButton("下一步");
    setEnlargeEdgeWithTop(*next, 10, 10, 10, 10);
    next->setFrame({S - 15 - next->frame().width(), (kTopBarHeight - next->frame().height()) / 2,
                    next->frame().width(), next->frame().height()});
    next->addTarget(self, &ZVVideoEditViewController::nextAction, ui::ControlEvents::TouchUpInside);
    next->setHidden(isNewUserGuide_);
    viewTop_->addSubview(next);

    auto save = barButton("保存到相册");
    setEnlargeEdgeWithTop(*save, 10, 10, 10, 10);
    save->setFrame({S - 75 - save->frame().width(), (kTopBarHeight - save->frame().height()) / 2,
                    save->frame().width(), save->frame().height()});
    save->addTarget(self, &ZVVideoEditViewController::exportAction,
                    ui::ControlEvents::TouchUpInside);
    save->setHidden(true);
    viewTop_->addSubview(save);
}

// Creates one resource row with this controller as data source and delegate and adds it to
// viewContent_; setupEditingControls sets its final frame.
std::shared_ptr<ui::CollectionView> ZVVideoEditViewController::makeRow() {
    const double width = view()->bounds().width();
    auto row = std::make_shared<ui::CollectionView>(gfx::Rect{0, 0, width, kRowHeight},
                                                    std::make_shared<ZVRemixResourceLayout>());
    const auto self = std::static_pointer_cast<ZVVideoEditViewController>(shared_from_this());
    row->setDataSource(std::static_pointer_cast<ui::CollectionViewDataSource>(self));
    row->setDelegate(std::static_pointer_cast<ui::CollectionViewDelegate>(self));
    row->setBackgroundColor(hex("f2f2f2"));
    row->registerClass<ZVRemixResourceCell>("cell");
    row->setShowsHorizontalScrollIndicator(false);
    viewContent_->addSubview(row);
    return row;
}

// Order matters: top bar, then viewContent_ below it, the square player view, the guide or editing
// controls, and reloadComposition last, since it updates slider_ and buttonPlay_ when they exist
// and puts the overlay inside playerView_.
void ZVVideoEditViewController::setupView() {
    const double W = view()->bounds().width();
    addTopView();

    viewContent_ = std::make_shared<ui::View>(gfx::Rect{0, kTopBarHeight, view()->bounds().width(),
                                                        view()->bounds().height() - kTopBarHeight});
    viewContent_->setAutoresizingMask(ui::Autoresizing::FlexibleWidth |
                                      ui::Autoresizing::FlexibleHeight);
    view()->addSubview(viewContent_);

    // The player view is a square as wide as the root view; one that already exists is reused.
    if (!playerView_) {
        playerView_ = std::make_shared<ZVPlayerView>(gfx::Rect{0, 0, W, W});
        playerView_->setBackgroundColor(gfx::Color::black());
    }
    viewContent_->addSubview(playerView_);

    if (isNewUserGuide_)
        setupNewUserGuideView();
    else
        setupEditingControls();

    const auto self = std::static_pointer_cast<ZVVideoEditViewController>(shared_from_this());
    // Reaching the end of an item rewinds and pauses through playerItemDidReachEnd.
    foundation::NotificationCenter::defaultCenter().addObserver(
        self, av::kPlayerItemDidPlayToEndTimeNotification,
        &ZVVideoEditViewController::playerItemDidReachEnd);
    reloadComposition();
}

// Places the controls under the square player: the play button 12 points below it, the slider to
// its right, then the tab menu, with the rows below the menu.
void ZVVideoEditViewController::setupEditingControls() {
    const double W = view()->bounds().width();
    const double S = ui::Screen::main().bounds().width();
    const auto self = std::static_pointer_cast<ZVVideoEditViewController>(shared_from_this());
    buttonPlay_ = ui::Button::buttonWithType(ui::ButtonType::Custom);
    buttonPlay_->setImage(gfx::Image::named("subtitle_pause"), ui::ControlState::Normal);
    buttonPlay_->setImage(gfx::Image::named("subtitle_play"), ui::ControlState::Selected);
    buttonPlay_->sizeToFit();
    buttonPlay_->setFrame(
        {12, W + 12, buttonPlay_->frame().width(), buttonPlay_->frame().height()});
    buttonPlay_->addTarget(self, &ZVVideoEditViewController::playAction,
                           ui::ControlEvents::TouchUpInside);
    // The selected state shows the play image, so selected means paused.
    buttonPlay_->setSelected(true);
    viewContent_->addSubview(buttonPlay_);

    slider_ = std::make_shared<ZVSlider>(gfx::Rect{60, W + 7.5, W - 72, 45});
    slider_->setDelegate(std::static_pointer_cast<ZVSliderDelegate>(self));
    viewContent_->addSubview(slider_);

    rowSound_ = makeRow();
    rowSoundConfig_ = makeRow();
    rowTitleConfig_ = makeRow();

    const double menuTop = buttonPlay_->frame().maxY() + 12;
    menuView_ = std::make_shared<ZVTabMenuView>(
        gfx::Rect{0, menuTop, view()->bounds().width(), kMenuHeight},
        std::vector<ZVTabMenuView::Entry>{
            {"字幕", rowTitleConfig_}, {"变声", rowSoundConfig_}, {"音效", rowSound_}});
    viewContent_->addSubview(menuView_);
    // All three rows share one frame below the menu; the menu entries pair each tab with its row.
    for (const auto& row : {rowSound_, rowSoundConfig_, rowTitleConfig_})
        row->setFrame({0, menuView_->frame().maxY() + 5, view()->bounds().width(), kRowHeight});
    menuView_->clickMenuAtIndex(0);

    // The tips are added to view(), not viewContent_, so the player frame is converted to view()
    // coordinates, which adds the top bar's offset.
    const auto& playerFrame = playerView_->frame();
    const gfx::Rect inView = viewContent_->convertRectToView(playerFrame, view().get());
    if (!ZVLocalStorage::isHiddenRemixEditResourceTip()) {
        tipDeleteEffect_ = std::make_shared<ui::ImageView>(gfx::Image::named("tips_deleteeffect"));
        const gfx::Size size = tipDeleteEffect_->frame().size;
        // Offsets are in a 480-point design scale: on a 375-point screen, 98*375/480+3 puts the
        // tip about 79.6 points below the player's top, right-aligned to it.
        tipDeleteEffect_->setFrame({inView.maxX() - size.width, inView.minY() + S * 98 / 480 + 3,
                                    size.width, size.height});
        tipDeleteEffect_->setHidden(true);
        view()->addSubview(tipDeleteEffect_);
    }
    if (!ZVLocalStorage::isHiddenRemixEditTitleTip()) {
        tipEditSubtitle_ = std::make_shared<ui::ImageView>(gfx::Image::named("tips_editsubtitle"));
        const gfx::Size size = tipEditSubtitle_->frame().size;
        // Centred on the player and 80/480 of the screen width above its bottom, which is 62.5
        // points on a 375-point screen.
        tipEditSubtitle_->setFrame({inView.midX() - size.width / 2,
                                    inView.maxY() - S * 80 / 480 - size.height, size.width,
                                    size.height});
        tipEditSubtitle_->setHidden(true);
        view()->addSubview(tipEditSubtitle_);
    }
}

// Picks the catalogue list for a row by identity; any other row, a missing key or a non-array
// value gives the empty list, so the count and the cell lookup always read the same list.
const nlohmann::json& ZVVideoEditViewController::entriesOf(const ui::CollectionView& row) const {
    const char* key = &row == rowSound_.get()         ? "sound"
                      : &row == rowSoundConfig_.get() ? "soundConfig"
                      : &row == rowTitleConfig_.get() ? "titleConfig"
                                                      : nullptr;
    if (!key || !data_.contains(key) || !data_[key].is_array()) return emptyList();
    return data_[key];
}

long ZVVideoEditViewController::collectionViewNumberOfItemsInSection(
    ui::CollectionView& collectionView, long) {
    return static_cast<long>(entriesOf(collectionView).size());
}

std::shared_ptr<ui::CollectionViewCell>
ZVVideoEditViewController::collectionViewCellForItemAtIndexPath(ui::CollectionView& collectionView,
                                                                const ui::IndexPath& indexPath) {
    auto cell = std::static_pointer_cast<ZVRemixResourceCell>(
        collectionView.dequeueReusableCellWithReuseIdentifier("cell", indexPath));
    // at() on the list the count came from; an index past its end would throw.
    const nlohmann::json& entry = entriesOf(collectionView).at(indexPath.row);
    // Sound effects are not choosable, so only the preset and title rows mark a current choice.
    const bool choosable = &collectionView != rowSound_.get();
    cell->updateCellByDict(entry, choosable);
    if (choosable) {
        const std::optional<std::string>* current = nullptr;
        if (&collectionView == rowSoundConfig_.get() && remix_->soundConfig())
            current = &remix_->soundConfig()->resourceId();
        if (&collectionView == rowTitleConfig_.get() && remix_->titleConfig())
            current = &remix_->titleConfig()->resourceId();
        const auto id = entry.find("resourceId");
        // A cell is marked only when the remix has a resourceId and the entry's resourceId is a
        // string equal to it; the collection view's selection is set too, so it matches the cell.
        if (current && *current && id != entry.end() && id->is_string() &&
            **current == id->get<std::string>()) {
            cell->setSelected(true);
            collectionView.selectItemAtIndexPath(indexPath, false, 0);
        }
    }
    return cell;
}

// Rebuilds playback from remix_: an existing player gets the new item; otherwise a player is
// created once, given its time observer and bound to the player view.
void ZVVideoEditViewController::reloadComposition() {
    ZVBaseCompositionBuilder builder(remix_);
    const auto composition = builder.buildComposition(false);
    const auto item = composition->prepareForPlay();
    if (player_) {
        player_->replaceCurrentItem(item);
    } else {
        player_ = av::Player::create(item);
        std::weak_ptr<ZVVideoEditViewController> weak =
            std::static_pointer_cast<ZVVideoEditViewController>(shared_from_this());
        // The player keeps its observer for life: it must not keep the editor.
        player_->addPeriodicTimeObserver(av::MediaTime::fromSeconds(0.01, kNanoseconds),
                                         foundation::DispatchQueue::main(),
                                         [weak](av::MediaTime time) {
                                             if (auto self = weak.lock()) self->tick(time);
                                         });
        playerView_->setPlayer(player_);
    }
    const double s = speed();
    // pauseTime_ is remix time: one second is taken off, the result is divided by speed into
    // player time and clamped at zero. With pauseTime_ 5 and speed 2, (5-1)*600/2 = 1200, a seek
    // to 2 s; with pauseTime_ 0.5 it clamps to 0.
    const auto v = static_cast<std::int64_t>(std::max((pauseTime_ - 1) * 600 / s, 0.0));
    player_->seek(av::MediaTime::make(v, 600), av::MediaTime::zero(), av::MediaTime::zero());

    if (slider_) {
        // The slider runs in player time, so the total and the pause point are divided by speed.
        slider_->setMaximumValue(remix_->getTotalTime().seconds() / s);
        slider_->setValue(pauseTime_ / s);
        slider_->setArrayMark(remix_->getResourcesTimeRange());
    }
    playerItem_ = item;

    // The old overlay is removed before the composition's new one takes its place.
    if (viewResource_) viewResource_->removeFromSuperview();
    viewResource_ = composition->resourceView();
    const gfx::Rect bounds = playerView_->bounds();
    const double side = std::min(bounds.width(), bounds.height());
    // The overlay is laid out at 480 by 480 and scaled to the player's width, for example 375/480
    // = 0.78125; the transform is reset first so the frame is set on the unscaled view.
    const double scale = playerView_->frame().width() / 480;
    viewResource_->setTransform(gfx::AffineTransform::identity());
    viewResource_->setFrame({0, 0, 480, 480});
    // Centre of the player bounds; the side terms add up to half the height.
    viewResource_->setCenter({bounds.minX() + bounds.width() / 2,
                              bounds.minY() + side / 2 + (bounds.height() - side) / 2});
    viewResource_->setTransform(gfx::AffineTransform::makeScale(scale, scale));
    addTapRecognizer(*viewResource_);
    // Each item view, and the delete button of each sound or image item, gets interaction and a
    // tap recognizer.
    for (const auto& subview : viewResource_->subviews()) {
        subview->setUserInteractionEnabled(true);
        addTapRecognizer(*subview);
        std::shared_ptr<ui::Button> remove;
        if (auto pill = std::dynamic_pointer_cast<ZVSoundItemView>(subview))
            remove = pill->buttonDelete();
        else if (auto sticker = std::dynamic_pointer_cast<ZVImageItemView>(subview))
            remove = sticker->buttonDelete();
        if (remove) addTapRecognizer(*remove);
    }
    playerView_->addSubview(viewResource_);
    // After a rebuild the button shows the paused state.
    if (buttonPlay_) buttonPlay_->setSelected(true);
}

// Runs about every 0.01 s of playback on the main queue: moves the slider, updates the remix's
// item views and drives the two tips.
void ZVVideoEditViewController::tick(const av::MediaTime& time) {
    if (slider_) slider_->setValue(time.seconds());
    remix_->updateViewForCMTime(time, !isNewUserGuide_);
    // While its kind of item is on screen a tip is visible and its count rises by one each tick;
    // the player pauses when the count reaches exactly 5, otherwise the tip is hidden.
    const auto step = [&](const std::shared_ptr<ui::ImageView>& tip, long& count, bool over) {
        if (!tip) return;
        if (!over) {
            tip->setHidden(true);
            return;
        }
        tip->setHidden(false);
        if (++count == 5) player_->pause();
    };
    step(tipDeleteEffect_, tipIndexDeleteEffect_, remix_->isShowSoundItemForCMTime(time));
    step(tipEditSubtitle_, tipIndexEditSubtitle_, remix_->isShowTitleItemForCMTime(time));
}

// Toggles playback: a moving player is paused through pausePlay, while a stopped one plays and the
// button shows the playing state.
void ZVVideoEditViewController::playAction() {
    if (player_->rate() != 0) {
        pausePlay();
        return;
    }
    player_->play();
    if (buttonPlay_) buttonPlay_->setSelected(false);
}

// Stores pauseTime_ in remix time, player time multiplied by speed, so reloadComposition can
// return near the same spot; with the player at 3 s and speed 2, pauseTime_ becomes 6.
void ZVVideoEditViewController::pausePlay() {
    if (buttonPlay_) buttonPlay_->setSelected(true);
    player_->pause();
    player_->setRate(0);
    const av::MediaTime now = player_->currentTime();
    pauseTime_ = now.seconds() * speed();
    remix_->updateViewForCMTime(now, true);
}

// Remembers whether playback was running so slideEnd can resume it, then pauses.
void ZVVideoEditViewController::slideBegin(ZVSlider&) {
    lastPlaybackRate_ = player_->rate();
    pausePlay();
}

// Slider values are player time. Pending seeks are cancelled so only the newest position is
// sought, and zero tolerance asks for the exact time.
void ZVVideoEditViewController::sliding(ZVSlider&, double value) {
    if (playerItem_) playerItem_->cancelPendingSeeks();
    const auto time = av::MediaTime::fromSeconds(value, kNanoseconds);
    player_->seek(time, av::MediaTime::zero(), av::MediaTime::zero());
    remix_->updateViewForCMTime(time, player_->rate() == 0);
}

// Resumes only if playback was running when the drag began.
void ZVVideoEditViewController::slideEnd(ZVSlider&) {
    if (lastPlaybackRate_ <= 0) return;
    buttonPlay_->setSelected(false);
    player_->play();
}

// At the end the player rewinds to zero and pauses; in the guide, guidePlaybackDidEnd is called as
// well.
void ZVVideoEditViewController::playerItemDidReachEnd(const foundation::Notification&) {
    if (!player_) return;
    if (playerItem_) playerItem_->cancelPendingSeeks();
    player_->seek(av::MediaTime::zero(), av::MediaTime::zero(), av::MediaTime::zero());
    pausePlay();
    if (isNewUserGuide_) guidePlaybackDidEnd();
}

// Shows a short message centred on the player; the box is built once and reused, sized to the text
// with 12 points of padding on each side.
void ZVVideoEditViewController::showTip(const std::string& text) {
    if (!viewTip_) {
        viewTip_ = std::make_shared<ui::View>();
        viewTip_->layer()->setCornerRadius(10);
        viewTip_->setBackgroundColor(hex("000000", 0.8f));
        viewTip_->layer()->setOpacity(0);
        playerView_->addSubview(viewTip_);
        labelTip_ = std::make_shared<ui::Label>();
        labelTip_->setFont(gfx::Font::systemFont(18));
        labelTip_->setTextColor(gfx::Color::white(1));
        viewTip_->addSubview(labelTip_);
    }
    labelTip_->setText(text);
    const gfx::Size size = labelTip_->sizeThatFits({1000, 100});
    const gfx::Rect bounds = playerView_->bounds();
    viewTip_->setFrame({bounds.midX() - size.width / 2 - 12, bounds.midY() - size.height / 2 - 12,
                        size.width + 24, size.height + 24});
    labelTip_->setFrame({12, 12, size.width, size.height});

    // One-second opacity animation: it fades in over the first 0.1 s, holds, and fades out over
    // the last 0.1 s; the layer's own opacity is 0, so the box is invisible outside the animation.
    auto fade = ui::KeyframeAnimation::animationWithKeyPath("opacity");
    fade->setValues({0.0, 1.0, 1.0, 0.0});
    fade->setKeyTimes({0, 0.1, 0.9, 1});
    fade->setBeginTime(0);
    fade->setDuration(1);
    fade->setRemovedOnCompletion(false);
    viewTip_->layer()->addAnimation(fade);
}

// Shows or retitles the progress HUD on viewContent_ on the main queue, at once or after
// delaySeconds. An existing HUD keeps its look and only gets the new text; changeVoice's step
// hides other HUDs but leaves this one.
void ZVVideoEditViewController::showVideoProcessHud(const std::string& text, long delaySeconds) {
    std::weak_ptr<ZVVideoEditViewController> weak =
        std::static_pointer_cast<ZVVideoEditViewController>(shared_from_this());
    auto step = [weak, text] {
        auto self = weak.lock();
        if (!self) return;
        if (!self->videoProcessHud_) {
            self->videoProcessHud_ = ui::ProgressHUD::showHUDAddedTo(self->viewContent_, true);
            self->videoProcessHud_->setLabelFont(
                gfx::Font::withName("HelveticaNeue-Light", 13).value_or(gfx::Font::systemFont(13)));
            self->videoProcessHud_->setMode(ui::ProgressHUD::Mode::Indeterminate);
        }
        self->videoProcessHud_->setLabelText(text);
    };
    // Even with no delay the step is queued, so it runs after the current main-thread work.
    if (delaySeconds == 0)
        foundation::DispatchQueue::main().async(step);
    else
        foundation::dispatchAfter(static_cast<double>(delaySeconds),
                                  foundation::DispatchQueue::main(), step);
}

// Hides and forgets the HUD so the next show builds a fresh one; nothing happens if there is none
// at call time, and the step checks again in case it was hidden meanwhile.
void ZVVideoEditViewController::hideVideoProcessHud(double seconds) {
    if (!videoProcessHud_) return;
    std::weak_ptr<ZVVideoEditViewController> weak =
        std::static_pointer_cast<ZVVideoEditViewController>(shared_from_this());
    auto step = [weak] {
        auto self = weak.lock();
        if (!self || !self->videoProcessHud_) return;
        self->videoProcessHud_->hide(true);
        self->videoProcessHud_ = nullptr;
    };
    if (seconds == 0)
        foundation::DispatchQueue::main().async(step);
    else
        foundation::dispatchAfter(seconds, foundation::DispatchQueue::main(), step);
}
