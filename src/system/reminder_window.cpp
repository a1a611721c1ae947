/*
 * Manages the single reminder window, found by config::reminder_label: its fixed spec, its place
 * at the bottom-right of the primary monitor's area, and the commands that open, resize and close
 * it. Opening builds the window hidden, themes and places it, then shows it. Fitting resizes it to
 * a clamped height and places it again, so the window grows upward from the same corner. open_lock
 * serialises opens, which run as async commands.
 */
#include "system/reminder_window.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>

#include "app/app_config.h"
#include "system/window_theme.h"

namespace orvalis {

namespace {

// A product as a whole number: truncated toward zero, saturated to 32 bits, and 0 for
// a value that is not a number.
std::int32_t to_i32(double value) {
    // A NaN gives 0, 2147483647.5 saturates to the 32-bit maximum, and -3.7 becomes -3.
    if (std::isnan(value)) return 0;
    if (value >= static_cast<double>(std::numeric_limits<std::int32_t>::max())) {
        return std::numeric_limits<std::int32_t>::max();
    }
    if (value <= static_cast<double>(std::numeric_limits<std::int32_t>::min())) {
        return std::numeric_limits<std::int32_t>::min();
    }
    return static_cast<std::int32_t>(std::trunc(value));
}

// Signed 32-bit arithmetic that wraps instead of overflowing.
std::int32_t wrap(std::int64_t value) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(value)); }

// Keeps the "reminder" label unique when two opens arrive together.
std::mutex open_lock;

}  // namespace

// Not visible and not centred: open_reminder_window places it before showing it, so it never
// appears at a default spot first.
platform::WindowSpec reminder_window_spec() {
    platform::WindowSpec spec;
    spec.label = std::string(config::reminder_label);
    spec.title = "orvalis - Lembretes";
    spec.page = "reminder.html";
    spec.width = static_cast<int>(reminder_width);
    spec.height = static_cast<int>(reminder_initial_height);
    spec.center = false;
    spec.visible = false;
    spec.decorations = false;
    spec.shadow = true;
    spec.resizable = false;
    spec.minimizable = false;
    spec.maximizable = false;
    spec.always_on_top = true;
    spec.skip_taskbar = false;
    // Zooming a fixed-size window's page only breaks its layout.
    spec.zoom_hotkeys = false;
    return spec;
}

WindowPoint reminder_corner(const platform::MonitorArea& area, double height) {
    // Logical sizes times the monitor scale give pixels, each truncated. The corner is the area's
    // right and bottom edges minus the window and one margin, so with area.x 1920, area.width 1920
    // and scale 1, x is 3840 - reminder_width - reminder_margin.
    const std::int32_t margin = to_i32(reminder_margin * area.scale);
    const std::int32_t width = to_i32(reminder_width * area.scale);
    const std::int32_t scaled_height = to_i32(height * area.scale);
    // Each sum is taken in 64 bits and wrapped back to 32 bits, so extreme areas wrap instead of
    // overflowing.
    const std::int32_t x = wrap(wrap(wrap(std::int64_t{area.x} + area.width) - width) - std::int64_t{margin});
    const std::int32_t y = wrap(wrap(wrap(std::int64_t{area.y} + area.height) - scaled_height) - std::int64_t{margin});
    return {x, y};
}

void place_reminder_window(platform::Desktop& desktop, std::string_view label, double height) {
    // The primary monitor decides, whichever monitor the window is on.
    const std::optional<platform::MonitorArea> monitor = desktop.primary_monitor();
    // Without a primary monitor the window stays where it is. A failed move is ignored as well.
    if (!monitor) return;
    const WindowPoint corner = reminder_corner(*monitor, height);
    (void)desktop.set_window_position(label, corner.x, corner.y);
}

Result<Json> open_reminder_window(Host& host) {
    // Held for the whole open, so two concurrent calls cannot both miss has_window and build two
    // windows with one label.
    std::lock_guard guard(open_lock);
    platform::Desktop& desktop = host.desktop;
    const auto label = config::reminder_label;
    // An existing window is brought back and kept on top, but neither moved nor resized.
    if (desktop.has_window(label)) {
        (void)desktop.show_window(label);
        (void)desktop.unminimize_window(label);
        (void)desktop.set_always_on_top(label, true);
        return Json(nullptr);
    }
    // The theme is read first and applied while the new window is still hidden.
    const bool dark = host.state.dark_theme.get();
    if (Status built = desktop.build_window(reminder_window_spec()); !built) return fail(built.error());
    system::apply_window_theme(desktop, label, dark);
    // Placed with reminder_initial_height, the height its spec was built with.
    place_reminder_window(desktop, label, reminder_initial_height);
    (void)desktop.show_window(label);
    return Json(nullptr);
}

void fit_reminder_window(platform::Desktop& desktop, double height) {
    const auto label = config::reminder_label;
    if (!desktop.has_window(label)) return;
    // A height outside reminder_min_height to reminder_max_height is moved to the nearer bound,
    // and that same clamped height is used to place the window again.
    const double clamped = std::clamp(height, reminder_min_height, reminder_max_height);
    (void)desktop.set_window_size(label, reminder_width, clamped);
    place_reminder_window(desktop, label, clamped);
}

void close_reminder_window(platform::Desktop& desktop) {
    const auto label = config::reminder_label;
    if (desktop.has_window(label)) (void)desktop.close_window(label);
}

namespace {

Result<Json> open_command(Host& host, ArgReader& args) {
    if (args.failed()) return args.failure();
    return open_reminder_window(host);
}

Result<Json> fit_command(Host& host, ArgReader& args) {
    const double height = args.required<double>("height");
    if (args.failed()) return args.failure();
    fit_reminder_window(host.desktop, height);
    return Json(nullptr);
}

Result<Json> close_command(Host& host, ArgReader& args) {
    if (args.failed()) return args.failure();
    close_reminder_window(host.desktop);
    return Json(nullptr);
}

}  // namespace

void register_reminder_window_commands(Dispatcher& dispatcher) {
    // Opening may build a window and runs async under open_lock. Fitting and closing act only on
    // an existing window and run sync.
    dispatcher.add({"open_reminder_window", CommandKind::async, open_command});
    dispatcher.add({"fit_reminder_window", CommandKind::sync, fit_command});
    dispatcher.add({"close_reminder_window", CommandKind::sync, close_command});
}

}  // namespace orvalis
