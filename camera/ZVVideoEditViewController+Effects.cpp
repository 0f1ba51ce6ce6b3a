/*
 * Handles the editor's effect interactions: choosing a sound, a voice preset or a subtitle style
 * from a catalogue row, taps on overlays, and editing a subtitle's text. Choices pause playback,
 * change the remix, rebuild the preview through reloadComposition and resume. Taps reach
 * clickViewResource through the recognizer that addTapRecognizer attaches, which tells overlays
 * apart by their view class. openSubtitleEditor records the item being edited, so that
 * didEndTagInput, the text input's callback, knows which subtitle to update.
 */
#include <cmath>

#include "app/ZVLocalStorage.h"
#include "camera/ZVRemix.h"
#include "camera/ZVRemixItemView.h"
#include "camera/ZVSoundItem.h"
#include "camera/ZVSoundItemView.h"
#include "camera/ZVTitleConfigItem.h"
#include "camera/ZVTitleItem.h"
#include "camera/ZVTitleItemView.h"
#include "camera/ZVVideoEditViewController.h"
#include "messaging/ZVMessageTextView.h"
#include "platform/av/MediaTime.h"
#include "platform/graphics/Image.h"
#include "platform/kits/analytics/Analytics.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TapGestureRecognizer.h"

namespace {

// A missing key or a non-string value gives an empty string, so a malformed entry yields empty ids
// and names rather than throwing.
std::string stringOf(const nlohmann::json& entry, const char* key) {
    const auto it = entry.find(key);
    return it != entry.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

void ZVVideoEditViewController::collectionViewDidSelectItemAtIndexPath(
    ui::CollectionView& collectionView, const ui::IndexPath& indexPath) {
    const nlohmann::json& entries = entriesOf(collectionView);
    // Rows outside the collection's JSON array are ignored, without pausing or resuming.
    if (indexPath.row < 0 || indexPath.row >= static_cast<long>(entries.size())) return;
    const nlohmann::json& entry = entries[indexPath.row];
    const std::string resourceId = stringOf(entry, "resourceId");
    pausePlay();
    // The pause time on a timescale of 600, clamped at 0: a pause at 2.5 gives 1500 over 600.
    const auto at = av::MediaTime::make(
        std::max<std::int64_t>(static_cast<std::int64_t>(pauseTime_ * 600), 0), 600);

    if (&collectionView == rowSound_.get()) {
        auto item = ZVSoundItem::initWithResourceId(resourceId, at);
        // The icon and the name come from the catalogue entry; the name is what ZVSoundItemView
        // shows.
        if (item) {
            item->setImageIcon(gfx::Image::named(stringOf(entry, "image")));
            item->setName(stringOf(entry, "name"));
        }
        // A sound that failed to load and one that overlaps another show the same tip. The
        // analytics event is sent either way.
        if (item && remix_->canAddResourceItem(item)) {
            remix_->addRemixItem(item);
            reloadComposition();
        } else {
            showTip("特效不能重叠");
        }
        kits::Analytics::shared().event("sound_" + resourceId);
    } else if (&collectionView == rowSoundConfig_.get()) {
        chooseVoicePreset(resourceId);
    } else if (&collectionView == rowTitleConfig_.get()) {
        // A style that fails to load is still set, as none, and the draft is saved all the same.
        remix_->setTitleConfig(ZVTitleConfigItem::initWithResourceId(resourceId));
        reloadComposition();
        remix_->updateRemixDraft();
        kits::Analytics::shared().event("titlecf_" + resourceId);
    }
    // Playback resumes after every in-range selection, even when the collection matched none of
    // the three rows.
    playAction();
}

void ZVVideoEditViewController::addTapRecognizer(ui::View& view) {
    // The recognizer keeps only a weak pointer to the editor, so a tap after the editor is gone
    // does nothing.
    std::weak_ptr<ZVVideoEditViewController> weak =
        std::static_pointer_cast<ZVVideoEditViewController>(shared_from_this());
    view.addGestureRecognizer(
        std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer& g) {
            if (auto self = weak.lock()) self->clickViewResource(g);
        }));
}

void ZVVideoEditViewController::clickViewResource(ui::GestureRecognizer& recognizer) {
    const auto v = recognizer.view();
    if (!v) return;
    // A tap on the video area resumes playback.
    if (v == viewResource_) {
        playAction();
        return;
    }
    // A tap on a subtitle pauses playback and opens the text editor for its item.
    if (auto title = std::dynamic_pointer_cast<ZVTitleItemView>(v)) {
        pausePlay();
        openSubtitleEditor(std::dynamic_pointer_cast<ZVTitleItem>(title->remixItem()));
        kits::Analytics::shared().event("remix_edit");
        // The first subtitle edit removes the edit tip and records it as hidden in local storage.
        if (tipEditSubtitle_) {
            tipEditSubtitle_->removeFromSuperview();
            ZVLocalStorage::hiddenRemixEditTitleTip();
        }
        return;
    }
    if (dynamic_cast<ZVImageItemView*>(v.get())) {
        pausePlay();
        return;
    }
    // From here only buttons count: the delete button of a sound or image overlay, found through
    // its superview.
    if (!dynamic_cast<ui::Button*>(v.get())) return;
    const auto owner = std::dynamic_pointer_cast<ZVRemixItemView>(v->superview());
    if (!owner) return;
    const bool sound = dynamic_cast<ZVSoundItemView*>(owner.get()) != nullptr;
    if (!sound && !dynamic_cast<ZVImageItemView*>(owner.get())) return;
    pausePlay();
    // Removes the owning overlay's item and rebuilds the preview without it; playback stays
    // paused. The same analytics event is sent for sounds and images.
    remix_->removeRemixItem(owner->remixItem());
    reloadComposition();
    kits::Analytics::shared().event("image_del");
    // Deleting a sound also removes the delete tip and records it as hidden.
    if (sound && tipDeleteEffect_) {
        tipDeleteEffect_->removeFromSuperview();
        ZVLocalStorage::hiddenRemixEditResourceTip();
    }
}

void ZVVideoEditViewController::openSubtitleEditor(const std::shared_ptr<ZVTitleItem>& item) {
    if (!item) return;
    auto input = ZVTextInputView::create();
    input->setDelegate(std::static_pointer_cast<ZVTextInputViewDelegate>(
        std::static_pointer_cast<ZVVideoEditViewController>(shared_from_this())));
    input->setMinLenght(0);
    const auto& text = input->textViewDesc();
    text->setPlaceHolder("请输入字幕");
    // Remembered for didEndTagInput; only the most recently opened item gets the new text.
    currentEditTitleItem_ = item;
    const std::string title = item->title().value_or("");
    text->setText(title);
    text->setAttributedText(gfx::AttributedString(title, input->attributes().textAttributes()));
    // The style is sized for the 480-point canvas of the video.
    const auto& style = remix_->titleConfig();
    // Example: a font size of 24 on a 375-point screen gives 24 × 375 / 480 = 18.75.
    const double size = static_cast<float>(style ? style->fontSize().value_or(0) : 0) *
                        ui::Screen::main().bounds().width() / 480;
    const std::string name = style ? style->fontName().value_or("") : "";
    // Unlike the overlay, which falls back to the bold system font, the editor falls back to the
    // regular one.
    text->setFont(name.empty()
                      ? gfx::Font::systemFont(size)
                      : gfx::Font::withName(name, size).value_or(gfx::Font::systemFont(size)));
    text->setTextAlignment(gfx::TextAlignment::Center);
    input->show();
}

void ZVVideoEditViewController::didEndTagInput(ZVTextInputView&, const std::string& text) {
    if (!currentEditTitleItem_) return;
    // The returned text replaces the title even when empty; the overlay then shows its four-space
    // box.
    currentEditTitleItem_->setTitle(text);
    reloadComposition();
    playAction();
}
