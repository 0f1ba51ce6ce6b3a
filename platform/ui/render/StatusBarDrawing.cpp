/*
 * Formats the clock from a seconds value as local hours and minutes, and draws a fixed status bar
 * around it: five signal dots, the centred time and a full battery labelled "100%". All of these
 * are drawn in one ink colour chosen by the style, with the context's state saved and restored
 * around them.
 */
#include "platform/ui/render/StatusBarDrawing.h"

#include <cmath>
#include <cstdio>
#include <ctime>

#include "platform/graphics/Font.h"
#include "platform/graphics/TextLayout.h"

namespace ui {

std::string statusBarTimeText(double time) {
    // Fractional seconds are floored, so 125.9 and 125.0 give the same clock text.
    const std::time_t seconds = static_cast<std::time_t>(std::floor(time));
    std::tm local{};
    // When the time cannot be converted, the placeholder still gives the bar something to draw.
    if (!localtime_r(&seconds, &local)) return "--:--";
    char text[8];
    std::snprintf(text, sizeof text, "%02d:%02d", local.tm_hour % 24, local.tm_min % 60);
    return text;
}

void drawStatusBar(gfx::Context& c, const gfx::Rect& frame, StatusBarStyle style, double time) {
    if (frame.isEmpty()) return;
    const gfx::Color ink =
        style == StatusBarStyle::LightContent ? gfx::Color::whiteColor() : gfx::Color::black();
    c.save();
    c.setFillColor(ink);
    c.setStrokeColor(ink);

    // Signal strength: five dots.
    const double midY = frame.midY();
    // Each dot is 5.5 wide and the dots step by 7, so 1.5 points separate them; the fifth ends at
    // 6 + 28 + 5.5 = 39.5 from the left edge.
    for (int i = 0; i < 5; ++i) c.fillEllipse({frame.x() + 6 + i * 7.0, midY - 2.75, 5.5, 5.5});

    const gfx::Font font = gfx::Font::systemFont(12, gfx::FontWeight::Semibold);
    const gfx::TextLayout clock(statusBarTimeText(time), font, {});
    const gfx::Size t = clock.size();
    c.drawText(clock, {frame.midX() - t.width / 2, midY - t.height / 2}, ink);

    // A full battery: outline, charge and the terminal nub.
    const gfx::Rect body{frame.maxX() - 6 - 2.5 - 22, midY - 5, 22, 10};
    c.setLineWidth(1);
    c.stroke(gfx::Path::roundedRect(body.insetBy(0.5, 0.5), 2.5));
    c.fillRoundedRect(body.insetBy(2, 2), gfx::CornerRadii::all(1));
    c.fillRoundedRect({body.maxX() + 0.5, midY - 2, 2, 4}, gfx::CornerRadii::all(1));
    const gfx::TextLayout level("100%", font, {});
    // The label is right-aligned 4 points left of the battery body.
    c.drawText(level, {body.x() - 4 - level.size().width, midY - level.size().height / 2}, ink);
    c.restore();
}

}  // namespace ui
