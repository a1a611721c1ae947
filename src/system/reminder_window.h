#pragma once

#include <cstdint>
#include <string_view>

#include "core/json.h"
#include "core/result.h"
#include "app/dispatcher.h"
#include "app/host.h"
#include "platform/desktop.h"
#include "platform/window_spec.h"

namespace orvalis {

// Logical pixels, scaled by the primary monitor's factor.
inline constexpr double reminder_width = 392;
inline constexpr double reminder_initial_height = 220;
inline constexpr double reminder_margin = 16;
inline constexpr double reminder_min_height = 140;
inline constexpr double reminder_max_height = 620;

// The settings of a newly built reminder window; built hidden.
platform::WindowSpec reminder_window_spec();

struct WindowPoint {
    std::int32_t x = 0;
    std::int32_t y = 0;
};

// The top-left corner, in physical pixels, of a window of height `height` (logical)
// in the bottom-right corner of `area`.
WindowPoint reminder_corner(const platform::MonitorArea& area, double height);

// Moves the window into the bottom-right corner of the primary monitor's work area;
// without a primary monitor it stays where it is. Every failure is ignored.
void place_reminder_window(platform::Desktop& desktop, std::string_view label, double height);

// Brings the existing window back (shown, restored, on top, never moved), or builds,
// places and shows a new one. Only building can fail. Blocks on the main thread, so it
// runs on a worker.
Result<Json> open_reminder_window(Host& host);

// The height the reminder page asks for, clamped; the window goes back into the corner.
void fit_reminder_window(platform::Desktop& desktop, double height);

void close_reminder_window(platform::Desktop& desktop);

void register_reminder_window_commands(Dispatcher& dispatcher);

}  // namespace orvalis
