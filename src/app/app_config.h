#pragma once

#include <string_view>

#include "platform/window_spec.h"

namespace orvalis::config {

inline constexpr std::string_view product_name = "orvalis";
inline constexpr std::string_view version = "1.2.0";
inline constexpr std::string_view app_id = "pt.orvalis.desktop";
inline constexpr std::string_view description =
    "orvalis - calendário unificado para quem trabalha com vários clientes e fusos horários";
inline constexpr std::string_view user_agent = "orvalis/1.2.0 (Windows desktop calendar)";

inline constexpr std::string_view main_label = "main";
inline constexpr std::string_view reminder_label = "reminder";

// Our bridge is a message handler and our injected script a user script, so the
// policy needs no bridge origin and no script hashes.
inline constexpr std::string_view content_security_policy =
    "default-src 'self'; img-src 'self' data: blob:; style-src 'self' 'unsafe-inline'; "
    "font-src 'self' data:; script-src 'self'; connect-src 'self' ipc:";

// Keep page timers and rendering at full rate while a window is hidden or covered.
inline constexpr std::string_view browser_args =
    "--disable-features=msWebOOUI,msPdfOOUI,msSmartScreenProtection "
    "--disable-background-timer-throttling --disable-renderer-backgrounding "
    "--disable-backgrounding-occluded-windows";

inline platform::WindowSpec main_window() {
    platform::WindowSpec spec;
    spec.label = std::string(main_label);
    spec.title = "orvalis";
    spec.page = "index.html";
    spec.width = 1440;
    spec.height = 900;
    spec.min_width = 1040;
    spec.min_height = 640;
    spec.center = true;
    spec.visible = false;
    spec.decorations = false;
    spec.shadow = true;
    spec.resizable = true;
    spec.drag_drop = false;
    spec.zoom_hotkeys = false;
    return spec;
}

}  // namespace orvalis::config
