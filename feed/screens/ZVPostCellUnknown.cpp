/*
 * Builds a transparent row that cannot be selected, for a post of an unrecognised kind; it only
 * holds its post.
 */
#include "feed/screens/ZVPostCellUnknown.h"

ZVPostCellUnknown::ZVPostCellUnknown(ui::TableViewCellStyle style,
                                     const std::string& reuseIdentifier)
    : ui::TableViewCell(style, reuseIdentifier) {
    setBackgroundColor(gfx::Color::clear());
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
}
