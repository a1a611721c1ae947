#pragma once

#include <span>

namespace orvalis {

// The application's logo, a 256 by 256 PNG with alpha compiled into the program: the
// toast icon file and the notification-area icon's image.
std::span<const unsigned char> app_icon_png();

}  // namespace orvalis
