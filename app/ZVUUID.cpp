/*
 * Makes a new random UUID text through the foundation UUID helper.
 */
#include "app/ZVUUID.h"

#include "platform/foundation/UUID.h"

std::string ZVUUID::CreateUUID() {
    return foundation::UUID::create();
}
