#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"
#include "core/result.h"
#include "platform/window_spec.h"

namespace orvalis::platform {

// The one answer to a page's command call. Safe to use from any thread; only the
// first answer is delivered, and an answer to a window that is gone is dropped.
class CallReply {
public:
    virtual ~CallReply() = default;

    void resolve(const Json& value) { send(true, value); }
    // Hands the answer's buffers over: a large document is never copied on its way out.
    void resolve(Json&& value) { send(true, std::move(value)); }
    void reject(const std::string& text) { send(false, Json(text)); }
    bool answered() const { return m_answered.load(); }

protected:
    virtual void deliver_impl(bool ok, const Json& payload) = 0;
    // For backends that can keep the payload without copying it.
    virtual void deliver_owned(bool ok, Json&& payload) { deliver_impl(ok, payload); }

private:
    void send(bool ok, const Json& payload) {
        if (m_answered.exchange(true)) return;
        deliver_impl(ok, payload);
    }
    void send(bool ok, Json&& payload) {
        if (m_answered.exchange(true)) return;
        deliver_owned(ok, std::move(payload));
    }

    std::atomic<bool> m_answered{false};
};

struct CommandCall {
    std::string name;
    Json args;
    std::string window_label;
    std::shared_ptr<CallReply> reply;
};

enum class WindowEvent { close_requested };

struct Rgba {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    std::uint8_t alpha = 255;
};

// A monitor's work area (the screen less its panels) in physical pixels, with the
// monitor's scale factor.
struct MonitorArea {
    double scale = 1.0;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

struct ToastButton {
    std::string caption;
    std::string argument;  // what the activation reports when the button is pressed
};

// Everything the notification platform is handed for one toast.
struct ToastContent {
    std::string app_id;    // the desktop entry that names the sender
    std::string app_name;
    std::string title;
    std::string body;
    std::optional<std::string> image;  // the application logo, a file path
    std::string image_alt;
    bool silent = false;             // else the reminder sound
    bool reminder_scenario = false;  // stays on screen until the user acts
    std::vector<ToastButton> buttons;
};

// Called with the pressed button's argument, or with none when the toast's body was
// clicked. May run on any thread, at any later time.
using ToastActivated = std::function<void(std::optional<std::string> argument)>;

// A system-wide key combination.
struct Shortcut {
    std::uint32_t id = 0;
    std::uint32_t modifiers = 0;
    std::uint32_t key = 0;
    std::string accelerator;  // e.g. "<Ctrl><Alt>M"
};

enum class ShortcutState { pressed, released };

// One entry of the notification-area menu; an entry without an id is a separator.
struct TrayMenuEntry {
    std::string id;
    std::string text;
    bool enabled = true;
};

enum class TrayButton { left, right, middle, other };
enum class TrayPointer { press, release, double_click, enter, move, leave };

// A mouse event on the notification-area icon; `button` means nothing for the pointer
// entering, moving over or leaving the icon.
struct TrayIconEvent {
    TrayPointer kind = TrayPointer::press;
    TrayButton button = TrayButton::left;
};

// The notification-area icon with its menu. The menu opens with the right button only;
// both handlers run on the main thread.
struct TraySpec {
    std::string id;
    std::string tooltip;
    std::span<const unsigned char> image_png;  // empty: an icon without an image
    std::vector<TrayMenuEntry> menu;
    std::function<void(std::string_view item_id)> on_menu;
    std::function<void(const TrayIconEvent& event)> on_icon;
};

// What the host core installs on the desktop.
struct DesktopHandlers {
    // Answers whether the command exists; an unhandled call is answered by the bridge.
    std::function<bool(CommandCall)> on_command;
    // Answers true to prevent the event's default action.
    std::function<bool(std::string_view label, WindowEvent event)> on_window_event;
    std::function<void()> on_second_instance;
    // Every registered global shortcut, on the main thread.
    std::function<void(const Shortcut& shortcut, ShortcutState state)> on_shortcut;
};

// Windows by label, events to pages, the main thread and the exit. Window operations
// may be called from any thread: the backend carries them out on the main thread.
class Desktop {
public:
    virtual ~Desktop() = default;

    bool has_window(std::string_view label) { return has_window_impl(label); }
    bool is_window_visible(std::string_view label) { return is_window_visible_impl(label); }
    Status show_window(std::string_view label) { return show_window_impl(label); }
    Status hide_window(std::string_view label) { return hide_window_impl(label); }
    Status unminimize_window(std::string_view label) { return unminimize_window_impl(label); }
    Status focus_window(std::string_view label) { return focus_window_impl(label); }

    // Delivers an event to the page of the window with that label.
    Status emit(std::string_view label, std::string_view event, const Json& payload) {
        return emit_impl(label, event, payload);
    }

    void post_to_main(std::function<void()> task) { post_to_main_impl(std::move(task)); }

    // The orderly exit: windows closed, the event loop ended, the process ends with
    // `code`. Running tasks are abandoned, never waited for.
    void exit_app(int code) { exit_app_impl(code); }

    // Hands a link or a file to the system's default handler.
    Status open_uri(const std::string& uri) { return open_uri_impl(uri); }

    // Shows the file selected in the file manager; returns once the request is on its
    // way, never waiting for the file manager.
    Status reveal_file(const std::string& path) { return reveal_file_impl(path); }

    // Starts a program by name, with no arguments and never through a shell.
    Status start_program(const std::string& name) { return start_program_impl(name); }

    // Labels of the windows that hold a web view.
    std::vector<std::string> web_view_windows() { return web_view_windows_impl(); }
    Status set_window_background(std::string_view label, Rgba colour) {
        return set_window_background_impl(label, colour);
    }
    Status set_web_view_background(std::string_view label, Rgba colour) {
        return set_web_view_background_impl(label, colour);
    }
    // The dark or light look of the window's own frame.
    Status set_window_dark(std::string_view label, bool dark) { return set_window_dark_impl(label, dark); }

    // Builds a window at run time; from any thread.
    Status build_window(const WindowSpec& spec) { return build_window_impl(spec); }
    // As the window manager's close button would: the window-event handler may keep it.
    Status close_window(std::string_view label) { return close_window_impl(label); }
    bool is_window_minimized(std::string_view label) { return is_window_minimized_impl(label); }
    // Whether the window holds the keyboard focus, judged from the real input focus.
    bool is_window_focused(std::string_view label) { return is_window_focused_impl(label); }
    Status set_always_on_top(std::string_view label, bool on) { return set_always_on_top_impl(label, on); }
    // The inner size, in logical pixels.
    Status set_window_size(std::string_view label, double width, double height) {
        return set_window_size_impl(label, width, height);
    }
    // The outer top-left corner, in physical pixels.
    Status set_window_position(std::string_view label, int x, int y) { return set_window_position_impl(label, x, y); }
    std::optional<MonitorArea> primary_monitor() { return primary_monitor_impl(); }

    // Hands a toast to the notification platform; from any thread.
    Status show_notification(const ToastContent& content, ToastActivated on_activated) {
        return show_notification_impl(content, std::move(on_activated));
    }

    // Global shortcuts; from any thread, carried out on the main thread. A combination
    // that another program holds fails to register.
    Status register_shortcut(const Shortcut& shortcut) { return register_shortcut_impl(shortcut); }
    Status unregister_shortcut(const Shortcut& shortcut) { return unregister_shortcut_impl(shortcut); }
    bool is_shortcut_registered(const Shortcut& shortcut) { return is_shortcut_registered_impl(shortcut); }

    // The notification-area icon; from any thread, carried out on the main thread.
    // Menu items are named by their ids.
    Status create_tray(TraySpec spec) { return create_tray_impl(std::move(spec)); }
    bool has_tray(std::string_view id) { return has_tray_impl(id); }
    Status set_tray_tooltip(std::string_view id, std::string_view text) { return set_tray_tooltip_impl(id, text); }
    Status set_tray_item_text(std::string_view item_id, std::string_view text) {
        return set_tray_item_text_impl(item_id, text);
    }
    Status set_tray_item_enabled(std::string_view item_id, bool enabled) {
        return set_tray_item_enabled_impl(item_id, enabled);
    }

protected:
    virtual bool has_window_impl(std::string_view label) = 0;
    virtual bool is_window_visible_impl(std::string_view label) = 0;
    virtual Status show_window_impl(std::string_view label) = 0;
    virtual Status hide_window_impl(std::string_view label) = 0;
    virtual Status unminimize_window_impl(std::string_view label) = 0;
    virtual Status focus_window_impl(std::string_view label) = 0;
    virtual Status emit_impl(std::string_view label, std::string_view event, const Json& payload) = 0;
    virtual void post_to_main_impl(std::function<void()> task) = 0;
    virtual void exit_app_impl(int code) = 0;
    virtual Status open_uri_impl(const std::string& uri) = 0;
    virtual Status reveal_file_impl(const std::string& path) = 0;
    virtual Status start_program_impl(const std::string& name) = 0;
    virtual std::vector<std::string> web_view_windows_impl() = 0;
    virtual Status set_window_background_impl(std::string_view label, Rgba colour) = 0;
    virtual Status set_web_view_background_impl(std::string_view label, Rgba colour) = 0;
    virtual Status set_window_dark_impl(std::string_view label, bool dark) = 0;
    virtual Status build_window_impl(const WindowSpec& spec) = 0;
    virtual Status close_window_impl(std::string_view label) = 0;
    virtual bool is_window_minimized_impl(std::string_view label) = 0;
    virtual bool is_window_focused_impl(std::string_view label) = 0;
    virtual Status set_always_on_top_impl(std::string_view label, bool on) = 0;
    virtual Status set_window_size_impl(std::string_view label, double width, double height) = 0;
    virtual Status set_window_position_impl(std::string_view label, int x, int y) = 0;
    virtual std::optional<MonitorArea> primary_monitor_impl() = 0;
    virtual Status show_notification_impl(const ToastContent& content, ToastActivated on_activated) = 0;
    virtual Status register_shortcut_impl(const Shortcut& shortcut) = 0;
    virtual Status unregister_shortcut_impl(const Shortcut& shortcut) = 0;
    virtual bool is_shortcut_registered_impl(const Shortcut& shortcut) = 0;
    virtual Status create_tray_impl(TraySpec spec) = 0;
    virtual bool has_tray_impl(std::string_view id) = 0;
    virtual Status set_tray_tooltip_impl(std::string_view id, std::string_view text) = 0;
    virtual Status set_tray_item_text_impl(std::string_view item_id, std::string_view text) = 0;
    virtual Status set_tray_item_enabled_impl(std::string_view item_id, bool enabled) = 0;
};

}  // namespace orvalis::platform
