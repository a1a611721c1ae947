#pragma once

#include <string_view>

#include "core/result.h"
#include "platform/desktop.h"

namespace orvalis::tray {

// Sends "tray-action" with `action` ("mute", "nolink" or "quit") to the main page.
Status emit_tray_action(platform::Desktop& desktop, std::string_view action);

}  // namespace orvalis::tray
