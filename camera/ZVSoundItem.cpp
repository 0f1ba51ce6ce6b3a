/*
 * Makes sound items in two ways: from a catalogue folder, which gives volumes, a range as long as
 * the configured duration and a timeline start, or from a file through loadURL. buildViewWithRate
 * then makes the sound's overlay, pins it near the canvas's top right, starts it hidden and adds
 * the fade that shows it over the item's time.
 */
#include "camera/ZVSoundItem.h"

#include "camera/ZVRemixConfig.h"
#include "camera/ZVSoundItemView.h"
#include "platform/ui/Animation.h"

std::shared_ptr<ZVSoundItem> ZVSoundItem::initWithResourceId(const std::string& resourceId,
                                                             const av::MediaTime& atTime,
                                                             foundation::Error* error) {
    auto item = std::make_shared<ZVSoundItem>();
    const auto config = item->readResourceFolder(ZVRemixItemTypeSound, 1, resourceId, error);
    if (!config) return nullptr;
    item->volume_ = config->number("volume");
    item->bgvolume_ = config->number("bgvolume");
    item->setTimeRange(catalogueTimeRange(*config));
    item->setStartTimeInTimeline(atTime);
    // Played through its asset only: no url, rate 0.
    item->setAsset(av::Asset::open(item->getResourcePath() + "/sound.mp3"));
    return item;
}

std::shared_ptr<ZVSoundItem> ZVSoundItem::initWithURL(const std::string& path) {
    auto item = std::make_shared<ZVSoundItem>();
    item->loadURL(path);
    return item;
}

std::shared_ptr<ui::View> ZVSoundItem::buildViewWithRate(double rate) {
    auto view = std::make_shared<ZVSoundItemView>(shared_from_this());
    const gfx::Size size = view->frame().size;
    // The rounded right end reaches 20 units past the canvas's edge.
    view->setFrame({kCanvasSide - size.width + 20, 58, size.width, size.height});
    // Opacity starts at 0, so the overlay shows only while the fade animation runs.
    view->layer()->setOpacity(0);
    // The item holds the overlay only weakly, so the caller must keep the returned view.
    setView(view);
    view->layer()->addAnimation(makeFadeInFadeOutAnimationWithRate(rate));
    return view;
}
