#pragma once

#include <chrono>
#include <string_view>

#include "app/dispatcher.h"
#include "app/host.h"

namespace orvalis {

inline constexpr std::chrono::seconds quit_grace_period{3};

// Un-minimise, show and focus the main window, each failure ignored; nothing when
// there is no main window. Callable from any thread.
void show_main_window(platform::Desktop& desktop);

// Sends "tray-action" with `action` ("mute", "nolink" or "quit") to the main page.
Status emit_tray_action(platform::Desktop& desktop, std::string_view action);

// A second start only brings the main window forward; its arguments are ignored.
void on_second_instance(Host& host);

// Answers true when the window's default handling must be prevented.
bool handle_window_event(Host& host, std::string_view label, platform::WindowEvent event);

// Asks the main page to flush and quit, and ends the program on its own after the
// grace period in any case.
void begin_quit(Host& host);

void register_app_commands(Dispatcher& dispatcher);

}  // namespace orvalis
