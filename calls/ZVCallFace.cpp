/*
 * Builds and drives the caller's face on a call screen. addTo lays each view into the root in a
 * fixed stacking order, with every position derived from the root's bounds, and returns the struct
 * that holds them all. makeRadar is also called by the share flow to make a fresh radar in the
 * same spot. The two free functions switch the audio category by the proximity sensor and start
 * the looping ring tone.
 */
#include "calls/ZVCallFace.h"

#include <iostream>

#include "app/ZVHelp.h"
#include "calls/ZVRadarView.h"
#include "platform/av/AudioSession.h"
#include "platform/foundation/Bundle.h"
#include "platform/ui/Device.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/VisualEffectView.h"

namespace {

// Only font, white colour and centring are set here; each caller sets the frame and the text.
std::shared_ptr<ui::Label> whiteLabel(gfx::Font font) {
    auto label = std::make_shared<ui::Label>();
    label->setFont(std::move(font));
    label->setTextColor(gfx::Color::whiteColor());
    label->setTextAlignment(gfx::TextAlignment::Center);
    return label;
}

}  // namespace

// Order of addSubview is the stacking order, later views on top. Worked numbers for a 375 by 667
// root: the nickname spans y 365 to 392, the avatar centre sits at y 225 (365 - 140) so the avatar
// spans 125 to 325, callTime starts at 410 and talkingEnd at 407.
ZVCallFace ZVCallFace::addTo(ui::View& root, gfx::Color shadeColor) {
    const gfx::Rect bounds = root.bounds();
    const double w = bounds.width(), h = bounds.height();
    ZVCallFace face;

    // The blur is a subview of the image view, so it covers the avatar picture and moves with it.
    face.background = std::make_shared<ui::ImageView>(bounds);
    face.background->setContentMode(ui::ContentMode::ScaleAspectFill);
    face.background->setClipsToBounds(true);
    auto blur = std::make_shared<ui::VisualEffectView>(
        ui::BlurEffect::effectWithStyle(ui::BlurEffect::Style::Dark));
    blur->setFrame(bounds);
    face.background->addSubview(blur);
    root.addSubview(face.background);

    face.shade = std::make_shared<ui::View>(bounds);
    face.shade->setBackgroundColor(shadeColor);
    face.shade->setAlpha(0.6);
    root.addSubview(face.shade);

    face.nickname = whiteLabel(gfx::Font::systemFont(22));
    face.nickname->setFrame({0, h - 275 - 27, w, 27});
    root.addSubview(face.nickname);
    // nickTop is read back from the frame just set, so it equals h - 302; nickBottom is that
    // frame's bottom edge.
    const double nickTop = face.nickname->frame().y(), nickBottom = h - 275;

    face.head = std::make_shared<ui::ImageView>(gfx::Rect{0, 0, 200, 200});
    // 40 points of gap plus the 100-point radius put the avatar's bottom edge 40 points above the
    // nickname.
    face.head->setCenter({w / 2, nickTop - 40 - 100});
    face.head->layer()->setCornerRadius(100);
    face.head->setClipsToBounds(true);
    face.head->setContentMode(ui::ContentMode::ScaleAspectFill);
    root.addSubview(face.head);
    // Ring and radar are centred on this same point, so all three circles share one centre.
    const gfx::Point headCentre = face.head->center();

    face.headRound = std::make_shared<ui::View>(gfx::Rect{0, 0, 210, 210});
    face.headRound->setCenter(headCentre);
    face.headRound->setBackgroundColor(gfx::Color::clear());
    // Radius 105 with a 5-point border draws the border between radii 100 and 105, a band just
    // around the 200-point avatar.
    face.headRound->layer()->setCornerRadius(105);
    face.headRound->layer()->setBorderColor(gfx::Color::whiteColor().withAlpha(0.1));
    face.headRound->layer()->setBorderWidth(5);
    face.headRound->setClipsToBounds(true);
    face.headRound->setHidden(true);
    root.addSubview(face.headRound);

    face.radar = makeRadar(headCentre);
    root.addSubview(face.radar);

    // When the named font cannot be had, a light system font of the same size is used.
    face.callTime = whiteLabel(gfx::Font::withName("HelveticaNeue-Light", 27)
                                   .value_or(gfx::Font::systemFont(27, gfx::FontWeight::Light)));
    face.callTime->setFrame({0, nickBottom + 18, w, 32});
    face.callTime->setText(ZVHelp::secondFormat(0));
    face.callTime->setHidden(true);
    root.addSubview(face.callTime);

    face.talkingEnd = whiteLabel(gfx::Font::systemFont(18));
    // Taller than the font's 18 points so no line is cut.
    face.talkingEnd->setFrame({0, nickBottom + 15, w, 22});
    face.talkingEnd->setText("通话结束");
    face.talkingEnd->setHidden(true);
    root.addSubview(face.talkingEnd);
    return face;
}

std::shared_ptr<ZVRadarView> ZVCallFace::makeRadar(gfx::Point centre) {
    auto radar = std::make_shared<ZVRadarView>();
    radar->setBorderColor(gfx::Color::whiteColor().withAlpha(0.3));
    radar->setBorderWidth(1);
    radar->setFrame({0, 0, 202, 202});
    radar->setCenter(centre);
    radar->setHidden(true);
    return radar;
}

// The choice is logged to std::clog each time before the category is set.
void routeCallSoundByProximity() {
    auto& session = av::AudioSession::shared();
    if (ui::Device::current().proximityState()) {
        std::clog << "Device is close to user\n";
        session.setCategory(av::AudioSession::Category::PlayAndRecord);
    } else {
        std::clog << "Device is not close to user\n";
        session.setCategory(av::AudioSession::Category::Playback);
    }
}

// Returns nullptr when the bundle has no such file or no player can be made from it. Otherwise the
// player is already playing.
std::shared_ptr<av::AudioPlayer> playCallRing(int loops) {
    const auto path = foundation::Bundle::main().pathForResource("ding", "mp3");
    auto player = path ? av::AudioPlayer::create(path->string()) : nullptr;
    if (!player) return nullptr;
    player->setNumberOfLoops(loops);
    player->setVolume(1.0f);
    player->prepareToPlay();
    player->play();
    return player;
}
