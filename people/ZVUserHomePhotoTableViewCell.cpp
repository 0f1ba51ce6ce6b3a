/*
 * Lays out the album row as square image tiles, four to a line below the title. The tiles come
 * from the photos given to updateCellWithArrayAlbumPhoto, plus a trailing add tile on the own
 * personal centre. Each refill and each reuse first removes the tiles already in the content view,
 * which tiles() finds by type. A tile's tag is its index, and a tap goes through photoClickAction,
 * which posts kPhotoClick with that index, the tile and the centre flag. cellHeightForPhotoCount
 * needs only a tile count, so the controller can size the row without a cell.
 */
#include "people/ZVUserHomePhotoTableViewCell.h"

#include <algorithm>
#include <cmath>

#include "app/ZVHelp.h"
#include "media/UIImageView+ZorCache.h"
#include "people/ZVAlbumPhotoModel.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "ui/UIColor+Hex.h"

namespace {
// The gap between neighbouring tiles, both across a line and between lines.
constexpr double kTileGap = 3.5;

double tileSide() {
    // Four tiles share the row width less three gaps (3 × 3.5 = 10.5) and two 12-point margins. On
    // a 375-point screen: (375 − 10.5 − 24) / 4 = 85.125.
    return (ZVUserHomeRowCell::rowWidth() - 10.5 - 24) / 4;
}
}  // namespace

ZVUserHomePhotoTableViewCell::ZVUserHomePhotoTableViewCell(ui::TableViewCellStyle,
                                                           std::string reuseIdentifier)
    : ZVUserHomeRowCell(std::move(reuseIdentifier), "个人相册") {
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    // The empty-album text takes the height of one tile line, starting a margin below the title.
    labelNoPhoto_ =
        std::make_shared<ui::Label>(gfx::Rect{0, titleBottom() + kMargin, rowWidth(), tileSide()});
    labelNoPhoto_->setFont(gfx::Font::systemFont(14));
    labelNoPhoto_->setTextColor(colorWithHexColorString("7e7e7e", 1));
    labelNoPhoto_->setTextAlignment(gfx::TextAlignment::Center);
    labelNoPhoto_->setText("还没有添加任何照片～");
    labelNoPhoto_->setHidden(true);
    contentView()->addSubview(labelNoPhoto_);
}

// The tile count is clamped to 0…19 before lines are counted, and ceil(19/4) and ceil(20/4) are
// both 5. On a 375-point screen x = 91.125. For n = 5: two lines, so 91.125 + 25 + 94.625 + 44 =
// 254.75. For n = 0 or 1 there are no extra lines, so the height is 160.125.
double ZVUserHomePhotoTableViewCell::cellHeightForPhotoCount(long n) {
    const double x = (rowWidth() - 10.5) / 4;
    const long shown = std::clamp(n, 0L, 19L);
    const long lines = static_cast<long>(std::ceil(static_cast<double>(shown) / 4));
    return x + 25 + (x + kTileGap) * static_cast<double>(std::max(lines - 1, 0L)) + 10 + 10 + 24;
}

gfx::Rect ZVUserHomePhotoTableViewCell::tileFrame(std::size_t index) {
    const double w = tileSide();
    return {12 + (w + kTileGap) * static_cast<double>(index % kTilesPerLine),
            titleBottom() + 12 + (w + kTileGap) * static_cast<double>(index / kTilesPerLine), w, w};
}

void ZVUserHomePhotoTableViewCell::updateCellWithArrayAlbumPhoto(
    const std::vector<std::shared_ptr<ZVAlbumPhotoModel>>& photos, bool isMyPersonalCenter) {
    // Kept so photoClickAction can report which kind of page the tap came from.
    isMyPersonalCenter_ = isMyPersonalCenter;
    // Old tiles go first, so a refill of a reused cell never stacks new tiles on old ones.
    removeTiles();
    const std::size_t c = photos.size();
    // Only another user's empty album shows the text. The own personal centre with no photos still
    // gets the add tile below.
    if (c == 0 && !isMyPersonalCenter) {
        labelNoPhoto_->setHidden(false);
        return;
    }
    labelNoPhoto_->setHidden(true);
    // Photos plus the add tile, capped at 20. With 19 photos on the own centre, tile 19 is the add
    // tile. With 20 or more, every tile is a photo and there is no add tile.
    const std::size_t n = std::min(c + (isMyPersonalCenter ? 1 : 0), kMaxTiles);
    // The tap action holds the cell weakly because the cell owns the tile through its content
    // view, so a strong capture would form a cycle. shared_from_this requires the cell to be owned
    // by a shared_ptr.
    std::weak_ptr<ZVUserHomePhotoTableViewCell> weak =
        std::static_pointer_cast<ZVUserHomePhotoTableViewCell>(shared_from_this());
    for (std::size_t i = 0; i < n; ++i) {
        auto tile = std::make_shared<ui::ImageView>(tileFrame(i));
        tile->setContentMode(ui::ContentMode::ScaleAspectFill);
        tile->setClipsToBounds(true);
        tile->setUserInteractionEnabled(true);
        // The tag is read back as "index". The add tile's index equals the photo count, and the
        // controller treats that as the add tap.
        tile->setTag(static_cast<int>(i));
        if (i < c) {
            const auto& photo = photos[i];
            // A local file, which freshly added photos carry, wins over the remote 300×300 URL. A
            // null photo gets no image but still gets a tap handler.
            if (photo && photo->resourcePath) {
                tile->setImage(gfx::Image::fromFile(*photo->resourcePath));
            } else if (photo) {
                zor_setImageWithURL(tile, ZVHelp::imageUrl300_300(photo->resourceUrl).value_or(""),
                                    nullptr, 0, nullptr);
            }
        } else {
            tile->setImage(gfx::Image::named("profile_pic_add"));
        }
        std::weak_ptr<ui::ImageView> weakTile = tile;
        tile->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>(
            ui::GestureRecognizer::Action([weak, weakTile](ui::GestureRecognizer&) {
                auto me = weak.lock();
                auto t = weakTile.lock();
                if (me && t) me->photoClickAction(t);
            })));
        contentView()->addSubview(tile);
    }
}

void ZVUserHomePhotoTableViewCell::photoClickAction(const std::shared_ptr<ui::ImageView>& tile) {
    auto self = std::static_pointer_cast<ZVUserHomePhotoTableViewCell>(shared_from_this());
    foundation::NotificationCenter::defaultCenter().post(
        kPhotoClick, self,
        foundation::UserInfo{{"index", static_cast<long long>(tile->tag())},
                             {"imageView", tile},
                             {"isMyPersonalCenter", isMyPersonalCenter_}});
}

// Takes every image view in the content view, in subview order. That is the order the tiles were
// added in.
std::vector<std::shared_ptr<ui::ImageView>> ZVUserHomePhotoTableViewCell::tiles() const {
    std::vector<std::shared_ptr<ui::ImageView>> out;
    for (const auto& v : contentView()->subviews())
        if (auto tile = std::dynamic_pointer_cast<ui::ImageView>(v)) out.push_back(tile);
    return out;
}

void ZVUserHomePhotoTableViewCell::removeTiles() {
    for (const auto& tile : tiles()) tile->removeFromSuperview();
}

void ZVUserHomePhotoTableViewCell::prepareForReuse() {
    // The base reset runs first, then the tiles go, so a dequeued cell starts with none.
    ZVUserHomeRowCell::prepareForReuse();
    removeTiles();
}
