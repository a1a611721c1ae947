/*
 * Handles the main window's show and close behaviour and four synchronous commands the page can
 * call. Closing the main window either hides it or starts a quit, depending on the close_to_tray
 * flag in the shared state. A quit first tells the page through a tray-action event, then exits
 * after the grace period on a delayed thread, or at once when no thread can start.
 */
#include "app/app_commands.h"

#include <cstdlib>

#include "app/app_config.h"

namespace orvalis {

void show_main_window(platform::Desktop& desktop) {
    const auto label = config::main_label;
    // Every step below is skipped when the label is unknown, so a call made before the main window
    // exists does nothing.
    if (!desktop.has_window(label)) return;
    (void)desktop.unminimize_window(label);
    (void)desktop.show_window(label);
    (void)desktop.focus_window(label);
}

Status emit_tray_action(platform::Desktop& desktop, std::string_view action) {
    return desktop.emit(config::main_label, "tray-action", Json(std::string(action)));
}

void on_second_instance(Host& host) { show_main_window(host.desktop); }

bool handle_window_event(Host& host, std::string_view label, platform::WindowEvent event) {
    if (label != config::main_label || event != platform::WindowEvent::close_requested) return false;
    // The flag's lock is released once get() returns, so no lock is held during the desktop calls
    // that follow.
    const bool to_tray = host.state.close_to_tray.get();
    if (to_tray) {
        (void)host.desktop.hide_window(label);
    } else {
        // This branch also returns true, so the close is prevented either way and the window stays
        // until exit_app ends the program.
        begin_quit(host);
    }
    // The main window is never destroyed while the program runs.
    return true;
}

void begin_quit(Host& host) {
    (void)emit_tray_action(host.desktop, "quit");
    platform::Desktop& desktop = host.desktop;
    const bool started = host.executor.start_delayed(
        std::chrono::duration_cast<std::chrono::milliseconds>(quit_grace_period), [&desktop] { desktop.exit_app(0); });
    // _Exit ends the process at once, without destructors or atexit handlers, when no delay thread
    // could be started.
    if (!started) std::_Exit(0);
}

namespace {

Result<Json> app_ready(Host& host, ArgReader& args) {
    if (args.failed()) return args.failure();
    // The main window is created hidden, so the page's ready call is what first shows it, unless
    // the program started minimised.
    if (!host.state.start_minimized) show_main_window(host.desktop);
    return Json(nullptr);
}

Result<Json> focus_main(Host& host, ArgReader& args) {
    if (args.failed()) return args.failure();
    show_main_window(host.desktop);
    return Json(nullptr);
}

Result<Json> quit_app(Host& host, ArgReader& args) {
    if (args.failed()) return args.failure();
    // Unlike begin_quit, this exits at once, with no tray-action event and no grace period.
    host.desktop.exit_app(0);
    return Json(nullptr);
}

Result<Json> set_close_to_tray(Host& host, ArgReader& args) {
    const bool enabled = args.required<bool>("enabled");
    if (args.failed()) return args.failure();
    host.state.close_to_tray.set(enabled);
    return Json(nullptr);
}

}  // namespace

void register_app_commands(Dispatcher& dispatcher) {
    dispatcher.add({"app_ready", CommandKind::sync, app_ready});
    dispatcher.add({"set_close_to_tray", CommandKind::sync, set_close_to_tray});
    dispatcher.add({"quit_app", CommandKind::sync, quit_app});
    dispatcher.add({"focus_main", CommandKind::sync, focus_main});
}

}  // namespace orvalis
