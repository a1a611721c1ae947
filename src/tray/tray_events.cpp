#include "tray/tray_events.h"

#include "main/app_config.h"

namespace orvalis::tray {

// Sends the action name to the main window as a tray-action event string.
Status emit_tray_action(platform::Desktop& desktop, std::string_view action) {
    return desktop.emit(config::main_label, "tray-action", Json(std::string(action)));
}

}  // namespace orvalis::tray
