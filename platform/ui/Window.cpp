/*
 * Makes a View the root of an on-screen tree. It holds the root view controller and keeps that
 * controller's view filling its bounds. It tracks key status through Application and keeps the
 * first responder. It passes touch input to a TouchDispatcher. Registration is lazy: the first
 * call that needs the window as a shared_ptr creates the dispatcher and adds a weak entry to a
 * process-wide list, so those calls need the window to be owned by a shared_ptr. The root
 * controller gets appearance transitions only while the window is shown.
 */
#include "platform/ui/Window.h"

#include <algorithm>

#include "platform/ui/Application.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ViewController.h"

namespace ui {

namespace {

// Never destroyed: a window that a static owns goes after static destruction
// has begun, and erases itself from here.
std::vector<std::weak_ptr<Window>>& registry() {
    static auto* windows = new std::vector<std::weak_ptr<Window>>();
    return *windows;
}

}  // namespace

Window::Window() : Window(Screen::main().bounds()) {}

Window::Window(const gfx::Rect& frame) : View(frame) {
    // Windows start hidden, as on the platform.
    layer()->setHidden(true);
}

// By now this window's own weak_ptr has expired, so pruning expired entries also drops this
// window's entry.
Window::~Window() {
    std::erase_if(registry(), [](const auto& w) { return w.expired(); });
}

std::shared_ptr<Window> Window::window() const {
    // The result is null when the window is not owned by a shared_ptr. The const cast is needed
    // only because this method is const.
    return std::static_pointer_cast<Window>(std::const_pointer_cast<View>(weak_from_this().lock()));
}

// Runs its body once per window; every public entry point that needs the dispatcher or the
// registry calls it first.
void Window::registerWindow() {
    if (registered_) return;
    registered_ = true;
    dispatcher_ = std::make_shared<TouchDispatcher>(*this);
    // Pruning before appending keeps dead windows from piling up. Appending keeps the list oldest
    // first.
    std::erase_if(registry(), [](const auto& w) { return w.expired(); });
    registry().push_back(window());
}

std::vector<std::shared_ptr<Window>> Window::allWindows() {
    std::vector<std::shared_ptr<Window>> out;
    for (auto& w : registry())
        if (auto s = w.lock()) out.push_back(s);
    return out;
}

// Passing the current controller again does nothing. When the window is hidden, no appearance
// calls are sent; makeKeyAndVisible catches the root up later.
void Window::setRootViewController(std::shared_ptr<ViewController> controller) {
    if (controller == root_) return;
    registerWindow();
    const bool visible = !isHidden();
    if (auto old = root_) {
        if (visible) old->beginAppearanceTransition(false, false);
        // The old view is removed only if it still sits in this window, because it may have been
        // moved elsewhere.
        if (old->view_ && old->view_->superview().get() == this) old->view_->removeFromSuperview();
        root_.reset();
        if (visible) old->endAppearanceTransition();
    }
    root_ = std::move(controller);
    if (!root_) return;
    if (visible) root_->beginAppearanceTransition(true, false);
    auto& view = root_->view();
    view->setFrame(bounds());
    view->setAutoresizingMask(Autoresizing::FlexibleWidth | Autoresizing::FlexibleHeight);
    // Index 0 keeps the root view below later subviews such as dialog overlays.
    insertSubview(view, 0);
    if (visible) root_->endAppearanceTransition();
    setNeedsLayout();
}

void Window::makeKeyAndVisible() {
    registerWindow();
    makeKeyWindow();
    // An already visible window still becomes key but gets no second appearance pass.
    if (!isHidden()) return;
    setHidden(false);
    // A root set while the window was hidden is still Disappeared; it now gets its appear
    // transition.
    if (root_ && root_->appearance_ == ViewController::Appearance::Disappeared) {
        root_->beginAppearanceTransition(true, false);
        root_->endAppearanceTransition();
    }
    setNeedsLayout();
}

void Window::makeKeyWindow() {
    registerWindow();
    Application::shared().setKeyWindow(window());
}

bool Window::isKeyWindow() const {
    return Application::shared().keyWindow().get() == this;
}

namespace {

// Follows the presentation chain to its last controller. A null root gives null.
std::shared_ptr<ViewController> topPresented(const std::shared_ptr<ViewController>& root) {
    auto vc = root;
    while (vc && vc->presentedViewController()) vc = vc->presentedViewController();
    return vc;
}

}  // namespace

StatusBarStyle Window::preferredStatusBarStyle() const {
    auto vc = topPresented(root_);
    while (vc && vc->childViewControllerForStatusBarStyle())
        vc = vc->childViewControllerForStatusBarStyle();
    return vc ? vc->preferredStatusBarStyle() : StatusBarStyle::Default;
}

bool Window::prefersStatusBarHidden() const {
    auto vc = topPresented(root_);
    while (vc && vc->childViewControllerForStatusBarHidden())
        vc = vc->childViewControllerForStatusBarHidden();
    return vc && vc->prefersStatusBarHidden();
}

// Re-fits the root view after the bounds change, but only while that view is still a direct
// subview.
void Window::layoutSubviews() {
    if (root_ && root_->view_ && root_->view_->superview().get() == this)
        root_->view_->setFrame(bounds());
}

// Returns true without any calls when `view` already holds the role. Returns false, and changes
// nothing, when the current responder refuses to resign.
bool Window::makeFirstResponder(const std::shared_ptr<View>& view) {
    auto current = firstResponder_.lock();
    if (current == view) return true;
    if (current) {
        // The old responder resigns through its own override; the keyboard
        // stays up when another text input takes over.
        switching_ = true;
        const bool resigned = current->resignFirstResponder();
        switching_ = false;
        if (!resigned) return false;
    }
    firstResponder_ = view;
    Application::shared().firstResponderChanged(current.get(), view.get());
    return true;
}

// The field is cleared before didResignFirstResponder runs, so the view no longer finds itself as
// the first responder inside that call.
void Window::dropFirstResponder() {
    auto old = firstResponder_.lock();
    firstResponder_.reset();
    if (!switching_ && old) Application::shared().firstResponderChanged(old.get(), nullptr);
    if (old) old->didResignFirstResponder();
}

TouchDispatcher& Window::touchDispatcher() {
    registerWindow();
    return *dispatcher_;
}

void Window::sendTouches(const std::vector<TouchInput>& inputs) {
    registerWindow();
    dispatcher_->handle(inputs);
}

}  // namespace ui
