/*
 * Opens an SDL window and turns desktop events into the app's touches, keys, wheel, pinch and
 * orientation changes. showInWindow starts SDL video, sizes the window from the main screen's
 * points and a scale, makes a renderer and hands both to a Session. Each Session loop turn handles
 * all waiting events, decides through the FramePacer whether to draw, and then runs the main run
 * loop for at most the pacer's wait, so app work and desktop input take turns on one thread.
 * runWindowed also terminates the app afterwards.
 */
#include "platform/host/WindowHost.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

#include "platform/foundation/Pasteboard.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Text.h"
#include "platform/host/ClipboardBridge.h"
#include "platform/host/FramePacer.h"
#include "platform/host/Host.h"
#include "platform/host/MouseTouches.h"
#include "platform/host/ScrollInput.h"
#include "platform/host/TextKeys.h"
#include "platform/ui/Application.h"
#include "platform/ui/Device.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"
#include "platform/ui/render/Renderer.h"
#include "platform/ui/render/StatusBarDrawing.h"

namespace host {

namespace {

// Longest wait for run loop work before the desktop's events are read again.
constexpr double kEventPoll = 0.008;
// Zoom factor per wheel notch of a pinch.
constexpr double kPinchPerNotch = 1.1;

// Takes the largest of 2, 1.5, 1 and 0.75 that fits. For 375×667 points on a usable height of
// 1080, 2 needs 1334 > 1032, while 1.5 needs 1000.5 ≤ 1032, so the scale is 1.5. Without usable
// bounds the scale is 1; when none of them fits, it is 0.5.
double fittingScale(gfx::Size points) {
    SDL_Rect usable{0, 0, 0, 0};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0 || usable.h <= 0) return 1;
    // Room for the title bar and the desktop's panels.
    for (double s : {2.0, 1.5, 1.0, 0.75})
        if (points.height * s <= usable.h - 48 && points.width * s <= usable.w) return s;
    return 0.5;
}

// Owns the window, renderer and texture and destroys them in reverse order. It is made only after
// SDL_InitSubSystem succeeds, so every later return also quits video.
struct SdlWindow {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    ~SdlWindow() {
        if (texture) SDL_DestroyTexture(texture);
        if (renderer) SDL_DestroyRenderer(renderer);
        if (window) SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
};

void openWebLinksInDesktopBrowser();

// A desktop has no orientation sensor: Alt with a key turns the device.
std::optional<ui::DeviceOrientation> orientationForKey(SDL_Keycode key) {
    using O = ui::DeviceOrientation;
    switch (key) {
        case SDLK_UP:
            return O::Portrait;
        case SDLK_DOWN:
            return O::PortraitUpsideDown;
        case SDLK_LEFT:
            return O::LandscapeLeft;
        case SDLK_RIGHT:
            return O::LandscapeRight;
        case SDLK_PAGEUP:
            return O::FaceUp;
        case SDLK_PAGEDOWN:
            return O::FaceDown;
        default:
            return std::nullopt;
    }
}

// Holds one window's state across events: the mouse as a finger, frame pacing, the surface kept
// between frames, the pointer in points and the clipboard bridge. sdl_ and watch_ are references,
// so a Session must not outlive them.
class Session {
  public:
    Session(SdlWindow& sdl, gfx::Size points, const FrameWatch& watch)
        : sdl_(sdl), points_(points), watch_(watch) {
        openWebLinksInDesktopBrowser();
    }

    int loop();

  private:
    void handle(const SDL_Event& e);
    void handleKey(const SDL_KeyboardEvent& key);
    void touch(std::optional<ui::TouchInput> input);
    gfx::Point toPoints(int x, int y) const;
    void click(double x, double y);
    void setFocused(bool focused);
    bool present();

    SdlWindow& sdl_;
    gfx::Size points_;
    const FrameWatch& watch_;
    MouseTouches mouse_;
    FramePacer pacer_;
    ui::Renderer renderer_;
    std::unique_ptr<gfx::BitmapSurface> surface_;
    // The latest mouse position in points; wheel and pinch act at this point.
    gfx::Point pointer_;
    std::string clock_;  // the status bar's time as last drawn
    bool quit_ = false;
    // The reader copies SDL's clipboard string and then frees it; the writer sets the desktop
    // clipboard.
    ClipboardBridge clipboard_{[]() -> std::optional<std::string> {
                                   if (!SDL_HasClipboardText()) return std::nullopt;
                                   char* text = SDL_GetClipboardText();
                                   if (!text) return std::nullopt;
                                   std::string out(text);
                                   SDL_free(text);
                                   return out;
                               },
                               [](const std::string& text) { SDL_SetClipboardText(text.c_str()); }};
};

gfx::Point Session::toPoints(int x, int y) const {
    int w = 0, h = 0;
    SDL_GetWindowSize(sdl_.window, &w, &h);
    // Window size over points gives the factor: a 375-point screen in a 750-wide window maps x =
    // 300 to 150. A zero size leaves the coordinate unscaled.
    const double sx = w > 0 ? points_.width / w : 1, sy = h > 0 ? points_.height / h : 1;
    return {x * sx, y * sy};
}

// Undoes toPoints with rounding and queues a left down and up on SDL's event queue, so the next
// turn handles them as a real click.
void Session::click(double x, double y) {
    int w = 0, h = 0;
    SDL_GetWindowSize(sdl_.window, &w, &h);
    SDL_Event e{};
    e.button.windowID = SDL_GetWindowID(sdl_.window);
    e.button.button = SDL_BUTTON_LEFT;
    e.button.clicks = 1;
    e.button.x = static_cast<int>(std::lround(x * w / points_.width));
    e.button.y = static_cast<int>(std::lround(y * h / points_.height));
    for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
        e.type = type;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        SDL_PushEvent(&e);
    }
}

// Web addresses the app opens go to the desktop's browser; nothing else does.
void openWebLinksInDesktopBrowser() {
    auto& app = ui::Application::shared();
    app.setURLHandler([](const std::string& url) {
        // Schemes compare without case, as the links the app accepts do.
        const std::string scheme = foundation::lowercased(std::string_view(url).substr(0, 8));
        const bool web = scheme.rfind("http://", 0) == 0 || scheme.rfind("https://", 0) == 0;
        return web && SDL_OpenURL(url.c_str()) == 0;
    });
}

void Session::touch(std::optional<ui::TouchInput> input) {
    if (!input) return;
    if (auto window = shownWindow()) window->sendTouches({*input});
    pacer_.invalidate();
}

// Gaining focus pulls the desktop clipboard in before the app turns active; losing it cancels any
// held touch before the app goes to the background.
void Session::setFocused(bool focused) {
    auto& app = ui::Application::shared();
    if (focused) {
        clipboard_.pullFromDesktop();
        app.setApplicationState(ui::ApplicationState::Active);
    } else {
        touch(mouse_.cancel());
        app.setApplicationState(ui::ApplicationState::Background);
    }
}

void Session::handleKey(const SDL_KeyboardEvent& key) {
    auto window = shownWindow();
    if (!window) return;
    // The key window holds the first responder when an alert takes text.
    if (auto keyWindow = ui::Application::shared().keyWindow()) window = keyWindow;
    const bool ctrl = (key.keysym.mod & (KMOD_CTRL | KMOD_GUI)) != 0;
    // Alt with an arrow or page key turns the device and is not treated as an editing key; Alt
    // with any other key goes on to the switch.
    if (auto turned =
            (key.keysym.mod & KMOD_ALT) ? orientationForKey(key.keysym.sym) : std::nullopt) {
        ui::Device::current().setSensedOrientation(*turned);
        pacer_.invalidate();
        return;
    }
    switch (key.keysym.sym) {
        case SDLK_BACKSPACE:
            pressKey(*window, EditKey::Backspace);
            break;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            pressKey(*window, EditKey::Return);
            break;
        case SDLK_LEFT:
            pressKey(*window, EditKey::Left);
            break;
        case SDLK_RIGHT:
            pressKey(*window, EditKey::Right);
            break;
        case SDLK_UP:
            pressKey(*window, EditKey::Up);
            break;
        case SDLK_DOWN:
            pressKey(*window, EditKey::Down);
            break;
        case SDLK_v:
            // Ctrl or the GUI key with V pulls the desktop clipboard into the general pasteboard
            // and then types its string.
            if (ctrl && acceptsText(*window)) {
                clipboard_.pullFromDesktop();
                if (auto text = foundation::Pasteboard::general().string())
                    typeText(*window, *text);
            }
            break;
        default:
            // Other keys return before invalidating, so they ask for no frame.
            return;
    }
    pacer_.invalidate();
}

void Session::handle(const SDL_Event& e) {
    switch (e.type) {
        case SDL_QUIT:
            quit_ = true;
            break;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    setFocused(true);
                    break;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    setFocused(false);
                    break;
                case SDL_WINDOWEVENT_CLOSE:
                    quit_ = true;
                    break;
                default:
                    break;
            }
            // Every window event asks for a new frame.
            pacer_.invalidate();
            break;
        case SDL_MOUSEBUTTONDOWN: {
            // Only the left button acts as a finger; other buttons' presses and releases are
            // ignored.
            if (e.button.button != SDL_BUTTON_LEFT) break;
            pointer_ = toPoints(e.button.x, e.button.y);
            auto window = shownWindow();
            // A status bar press is taken only when no touch is in progress, and then no touch is
            // sent.
            if (window && !mouse_.isTouching() && pressStatusBar(*window, pointer_))
                pacer_.invalidate();
            else
                touch(mouse_.press(pointer_));
            break;
        }
        case SDL_MOUSEMOTION:
            pointer_ = toPoints(e.motion.x, e.motion.y);
            touch(mouse_.move(pointer_));
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.button == SDL_BUTTON_LEFT)
                touch(mouse_.release(pointer_ = toPoints(e.button.x, e.button.y)));
            break;
        case SDL_MOUSEWHEEL: {
            // A flipped wheel reports inverted values; flip turns them back for both scrolling and
            // pinching.
            const double flip = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1 : 1;
            // Trackpads send a pinch as the wheel with Ctrl held.
            if (auto window = shownWindow()) {
                if (SDL_GetModState() & KMOD_CTRL)
                    magnify(*window, pointer_, std::pow(kPinchPerNotch, flip * e.wheel.preciseY));
                else
                    scrollWheel(*window, pointer_, flip * e.wheel.preciseX,
                                flip * e.wheel.preciseY);
            }
            pacer_.invalidate();
            break;
        }
        case SDL_TEXTINPUT:
            // Text goes to the key window, which may be an alert above the shown window.
            if (auto window = ui::Application::shared().keyWindow()) typeText(*window, e.text.text);
            pacer_.invalidate();
            break;
        case SDL_KEYDOWN:
            handleKey(e.key);
            break;
        default:
            break;
    }
}

// Returns false when the renderer has no output size or no texture can be made; loop then ends
// with status 1.
bool Session::present() {
    auto window = shownWindow();
    int pw = 0, ph = 0;
    SDL_GetRendererOutputSize(sdl_.renderer, &pw, &ph);
    if (pw <= 0 || ph <= 0) return false;
    // The surface is kept from frame to frame. A drawing that failed leaves it
    // drawing nothing more, for good (the window would show that frame ever
    // after): the frame is drawn again on a fresh one.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (!surface_ || !surface_->isDrawable() || surface_->pixelWidth() != pw ||
            surface_->pixelHeight() != ph) {
            // Pixels per point come from the output width: 750 pixels for 375 points gives 2. The
            // texture is remade with the surface, so the two stay the same size.
            surface_ = std::make_unique<gfx::BitmapSurface>(pw, ph, pw / points_.width);
            if (sdl_.texture) SDL_DestroyTexture(sdl_.texture);
            sdl_.texture = SDL_CreateTexture(sdl_.renderer, SDL_PIXELFORMAT_ARGB8888,
                                             SDL_TEXTUREACCESS_STREAMING, pw, ph);
            if (!sdl_.texture) return false;
        }
        if (!window) {
            surface_->clear(gfx::Color::black());
            break;
        }
        ui::RenderOptions options;
        options.waitsForVideo = false;  // video pictures are decoded ahead, off this thread
        renderer_.render(*window, *surface_, options);
        // A second pass happens only when drawing left the surface undrawable; after that second
        // pass, the surface is shown as it is.
        if (surface_->isDrawable()) break;
    }
    SDL_UpdateTexture(sdl_.texture, nullptr, surface_->data(), surface_->stride());
    SDL_RenderClear(sdl_.renderer);
    SDL_RenderCopy(sdl_.renderer, sdl_.texture, nullptr, nullptr);
    SDL_RenderPresent(sdl_.renderer);
    return true;
}

int Session::loop() {
    auto& loop = foundation::RunLoop::main();
    SDL_StartTextInput();
    while (!quit_) {
        SDL_Event e;
        while (SDL_PollEvent(&e)) handle(e);
        if (quit_) break;
        clipboard_.pushToDesktop();

        auto window = shownWindow();
        const bool animating = window && ui::Renderer::isAnimating(*window);
        const double now = loop.now();
        // A change in the status bar's time text marks the screen dirty, so the clock updates
        // while the app is otherwise idle.
        if (auto clock = ui::statusBarTimeText(now); clock != clock_) {
            clock_ = clock;
            pacer_.invalidate();
        }
        if (pacer_.due(now, animating)) {
            if (!present()) {
                std::fprintf(stderr, "zorvel: the window cannot be drawn: %s\n", SDL_GetError());
                return 1;
            }
            pacer_.presented(now);
            // The watcher sees the surface just presented; answering false ends the loop after
            // this turn's run-loop wait.
            if (watch_ && !watch_({*surface_, now, [this](double x, double y) { click(x, y); }}))
                quit_ = true;
        }
        // The wait is capped at kEventPoll, so events are read at least every 8 ms; any work that
        // ran may have changed the screen.
        if (loop.waitAndRunOnce(pacer_.wait(loop.now(), animating, kEventPoll)) > 0)
            pacer_.invalidate();
    }
    SDL_StopTextInput();
    return 0;
}

}  // namespace

// Terminates only when a window was opened; with no value, run falls back to headless, which
// terminates on its own.
std::optional<int> runWindowed(const HostOptions& options) {
    const auto status = showInWindow(options, {});
    if (status) terminateApplication();
    return status;
}

std::optional<int> showInWindow(const HostOptions& options, const FrameWatch& watch) {
    // Click-through lets the first click on an unfocused window act as a touch; the X11 hint keeps
    // the compositor on for this window.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "zorvel: %s\n", SDL_GetError());
        return std::nullopt;
    }
    // Typing comes from the desktop's keyboard: while the window shows, no
    // keyboard takes room from the app.
    struct DesktopKeyboard {
        double before = ui::Application::shared().keyboardHeight();
        DesktopKeyboard() { ui::Application::shared().setKeyboardHeight(0); }
        ~DesktopKeyboard() { ui::Application::shared().setKeyboardHeight(before); }
    } keyboard;
    SdlWindow sdl;
    const gfx::Size points = ui::Screen::main().size();
    // At scale 1.5 the 375×667-point screen gives a 563×1001 window.
    const double scale = options.scale > 0 ? options.scale : fittingScale(points);
    sdl.window = SDL_CreateWindow("Zorvel", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                  static_cast<int>(std::lround(points.width * scale)),
                                  static_cast<int>(std::lround(points.height * scale)),
                                  SDL_WINDOW_ALLOW_HIGHDPI);
    if (!sdl.window) {
        std::fprintf(stderr, "zorvel: %s\n", SDL_GetError());
        return std::nullopt;
    }
    sdl.renderer = SDL_CreateRenderer(sdl.window, -1, 0);
    if (!sdl.renderer) sdl.renderer = SDL_CreateRenderer(sdl.window, -1, SDL_RENDERER_SOFTWARE);
    if (!sdl.renderer) {
        std::fprintf(stderr, "zorvel: %s\n", SDL_GetError());
        return std::nullopt;
    }
    return Session(sdl, points, watch).loop();
}

}  // namespace host
