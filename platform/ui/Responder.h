#pragma once

#include "platform/ui/Touch.h"

namespace ui {

// Base of views, controllers and the application: receives touches and
// passes what it does not handle up the responder chain.
class Responder {
  public:
    virtual ~Responder() = default;

    // Next in the chain: a view's controller (for a controller's root view) or
    // its superview; a controller's view's superview.
    virtual Responder* nextResponder() const { return nullptr; }

    virtual bool canBecomeFirstResponder() const { return false; }
    virtual bool becomeFirstResponder() { return false; }
    virtual bool canResignFirstResponder() const { return true; }
    virtual bool resignFirstResponder() { return true; }
    virtual bool isFirstResponder() const { return false; }

    // The default passes the touches to the next responder.
    virtual void touchesBegan(const TouchSet& touches, const Event* event);
    virtual void touchesMoved(const TouchSet& touches, const Event* event);
    virtual void touchesEnded(const TouchSet& touches, const Event* event);
    virtual void touchesCancelled(const TouchSet& touches, const Event* event);
};

}  // namespace ui
