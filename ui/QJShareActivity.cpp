/*
 * Calls the completion, when one is given, with false at once; nothing is shared.
 */
#include "ui/QJShareActivity.h"

void QJShareActivity::share(const std::shared_ptr<ui::ViewController>&, const std::string&,
                            const std::string&, const std::string&, const std::string&,
                            gfx::ImagePtr, long, std::function<void(bool)> completion) {
    if (completion) completion(false);
}
