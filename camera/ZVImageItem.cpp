/*
 * Loads an animated sticker from its resource folder and turns it into an overlay view.
 * initWithResourceId fills the size, centre, volumes and time span from the folder's configuration
 * and cuts the sprite sheet into frames. buildViewWithRate then plays those frames as a keyframe
 * animation of the layer's contents, alongside the shared fade-in and fade-out.
 */
#include "camera/ZVImageItem.h"

#include "camera/ZVRemixConfig.h"
#include "camera/ZVRemixItemView.h"
#include "camera/ZVSoundItem.h"
#include "platform/ui/Animation.h"
#include "ui/UIImage+Extensions.h"

std::shared_ptr<ZVImageItem> ZVImageItem::initWithResourceId(const std::string& resourceId,
                                                             const av::MediaTime& atTime,
                                                             foundation::Error* error) {
    auto item = std::make_shared<ZVImageItem>();
    const auto config = item->readResourceFolder(ZVRemixItemTypeImage, 1, resourceId, error);
    // A missing configuration ends loading here, before any other file of the folder is read.
    if (!config) return nullptr;
    item->width_ = static_cast<double>(config->wholeNumber("width"));
    item->height_ = static_cast<double>(config->wholeNumber("height"));
    item->centerX_ = config->number("centerX");
    item->centerY_ = config->number("centerY");
    item->volume_ = config->number("volume");
    item->bgvolume_ = config->number("bgvolume");
    item->setTimeRange(catalogueTimeRange(*config));
    item->setStartTimeInTimeline(atTime);
    const std::string folder = item->getResourcePath();
    // The sheet is cut into frames of width × height each.
    item->images_ = spritesWithSpriteSheetImage(gfx::Image::fromFile(folder + "/image.png"),
                                                gfx::Size{item->width_, item->height_});
    if (config->wholeNumber("isHasSound") > 0)
        item->sound_ = ZVSoundItem::initWithURL(folder + "/sound.mp3");
    return item;
}

std::shared_ptr<ui::View> ZVImageItem::buildViewWithRate(double rate) {
    rate = usableRate(rate);
    auto view = std::make_shared<ZVImageItemView>(shared_from_this());
    setView(view);
    view->setFrame({0, 0, width_, height_});
    // Starts invisible; the fade animation added below brings it in.
    view->layer()->setOpacity(0);

    auto frames = ui::KeyframeAnimation::animationWithKeyPath("contents");
    std::vector<ui::AnimationValue> values;
    if (images_)
        for (const auto& image : *images_) values.emplace_back(image);
    frames->setValues(std::move(values));
    // Both times are divided by the rate: an item starting at 2 s and lasting 3 s plays from 1 s
    // for 1.5 s at rate 2.
    frames->setBeginTime(ZVSeconds(startTimeInTimeline()) / rate);
    frames->setDuration(ZVSeconds(timeRange().duration) / rate);
    frames->setCalculationMode(ui::CalculationMode::Linear);
    // Kept on the layer after it ends, so the layer is not reset when the frames run out.
    frames->setRemovedOnCompletion(false);

    view->layer()->setPosition(
        {kCanvasSide * centerX_.value_or(0), kCanvasSide * centerY_.value_or(0)});
    view->layer()->addAnimation(frames);
    view->layer()->addAnimation(makeFadeInFadeOutAnimationWithRate(rate));
    return view;
}
