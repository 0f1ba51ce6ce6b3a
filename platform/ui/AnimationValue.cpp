/*
 * Mixes, adds and measures AnimationValues kind by kind for the animation classes. interpolate
 * gives in-between frames, addValues serves additive animations and by values, and valueDistance
 * spaces paced keyframes. Transforms are mixed through TransformParts, which splits a matrix into
 * scales, rotation and translation and rebuilds it.
 */
#include "platform/ui/AnimationValue.h"

#include <cmath>

namespace ui {

namespace {

double mix(double a, double b, double t) {
    return a + (b - a) * t;
}

}  // namespace

TransformParts TransformParts::of(const gfx::AffineTransform& t) {
    TransformParts p;
    p.scaleX = std::hypot(t.a, t.b);
    p.rotation = std::atan2(t.b, t.a);
    // scaleY is the determinant divided by scaleX, so a mirroring shows as a negative scaleY. a =
    // 2, b = 0, c = 0, d = 3 gives scales 2 and 3 and rotation 0. When scaleX is 0, the length of
    // (c, d) is used instead.
    p.scaleY = p.scaleX != 0 ? (t.a * t.d - t.b * t.c) / p.scaleX : std::hypot(t.c, t.d);
    p.translateX = t.tx;
    p.translateY = t.ty;
    return p;
}

gfx::AffineTransform TransformParts::compose() const {
    return gfx::AffineTransform::makeScale(scaleX, scaleY)
        .concat(gfx::AffineTransform::makeRotation(rotation))
        .concat(gfx::AffineTransform::makeTranslation(translateX, translateY));
}

AnimationValue interpolate(const AnimationValue& a, const AnimationValue& b, double t) {
    // An empty side yields the other value. t is not clamped, so a timing that overshoots 1
    // carries the value beyond b.
    if (!hasValue(a)) return b;
    if (!hasValue(b)) return a;
    if (a.index() != b.index()) return t < 0.5 ? a : b;
    if (auto* x = std::get_if<double>(&a)) return mix(*x, std::get<double>(b), t);
    if (auto* x = std::get_if<gfx::Point>(&a)) {
        auto y = std::get<gfx::Point>(b);
        return gfx::Point{mix(x->x, y.x, t), mix(x->y, y.y, t)};
    }
    if (auto* x = std::get_if<gfx::Size>(&a)) {
        auto y = std::get<gfx::Size>(b);
        return gfx::Size{mix(x->width, y.width, t), mix(x->height, y.height, t)};
    }
    if (auto* x = std::get_if<gfx::Rect>(&a)) {
        auto y = std::get<gfx::Rect>(b);
        return gfx::Rect{mix(x->x(), y.x(), t), mix(x->y(), y.y(), t),
                         mix(x->width(), y.width(), t), mix(x->height(), y.height(), t)};
    }
    // Colours mix channel by channel, alpha included.
    if (auto* x = std::get_if<gfx::Color>(&a)) {
        auto y = std::get<gfx::Color>(b);
        return gfx::Color{mix(x->r, y.r, t), mix(x->g, y.g, t), mix(x->b, y.b, t),
                          mix(x->a, y.a, t)};
    }
    if (auto* x = std::get_if<gfx::AffineTransform>(&a)) {
        // Through scale, rotation and translation, so a half-turn does not
        // collapse through a zero scale on the way.
        auto p = TransformParts::of(*x), q = TransformParts::of(std::get<gfx::AffineTransform>(b));
        TransformParts r;
        r.scaleX = mix(p.scaleX, q.scaleX, t);
        r.scaleY = mix(p.scaleY, q.scaleY, t);
        r.rotation = mix(p.rotation, q.rotation, t);
        r.translateX = mix(p.translateX, q.translateX, t);
        r.translateY = mix(p.translateY, q.translateY, t);
        return r.compose();
    }
    return t < 0.5 ? a : b;
}

AnimationValue addValues(const AnimationValue& a, const AnimationValue& b) {
    if (!hasValue(a)) return b;
    // Mismatched kinds keep a; colours and images fall through to the end and give b.
    if (!hasValue(b) || a.index() != b.index()) return a;
    if (auto* x = std::get_if<double>(&a)) return *x + std::get<double>(b);
    if (auto* x = std::get_if<gfx::Point>(&a)) {
        auto y = std::get<gfx::Point>(b);
        return gfx::Point{x->x + y.x, x->y + y.y};
    }
    if (auto* x = std::get_if<gfx::Size>(&a)) {
        auto y = std::get<gfx::Size>(b);
        return gfx::Size{x->width + y.width, x->height + y.height};
    }
    if (auto* x = std::get_if<gfx::Rect>(&a)) {
        auto y = std::get<gfx::Rect>(b);
        return gfx::Rect{x->x() + y.x(), x->y() + y.y(), x->width() + y.width(),
                         x->height() + y.height()};
    }
    // Transforms combine by concatenation, not by summing elements.
    if (auto* x = std::get_if<gfx::AffineTransform>(&a))
        return std::get<gfx::AffineTransform>(b).concat(*x);
    return b;
}

double valueDistance(const AnimationValue& a, const AnimationValue& b) {
    // Different kinds count as 0 apart. A rectangle adds its origin's move to its size change, so
    // (0, 0, 10, 10) to (3, 4, 10, 10) is 5. Colours, transforms, images and two empty values each
    // count 1.
    if (a.index() != b.index()) return 0;
    if (auto* x = std::get_if<double>(&a)) return std::abs(std::get<double>(b) - *x);
    if (auto* x = std::get_if<gfx::Point>(&a)) {
        auto y = std::get<gfx::Point>(b);
        return std::hypot(y.x - x->x, y.y - x->y);
    }
    if (auto* x = std::get_if<gfx::Size>(&a)) {
        auto y = std::get<gfx::Size>(b);
        return std::hypot(y.width - x->width, y.height - x->height);
    }
    if (auto* x = std::get_if<gfx::Rect>(&a)) {
        auto y = std::get<gfx::Rect>(b);
        return std::hypot(y.x() - x->x(), y.y() - x->y()) +
               std::hypot(y.width() - x->width(), y.height() - x->height());
    }
    return 1;
}

}  // namespace ui
