#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"
#include "core/result.h"

namespace orvalis::platform {

// The one answer to a page's command call. Safe to use from any thread; only the
// first answer is delivered, and an answer to a window that is gone is dropped.
class CallReply {
public:
    virtual ~CallReply() = default;

    void resolve(const Json& value) { send(true, value); }
    void reject(const std::string& text) { send(false, Json(text)); }
    bool answered() const { return m_answered.load(); }

protected:
    virtual void deliver_impl(bool ok, const Json& payload) = 0;

private:
    void send(bool ok, const Json& payload) {
        if (m_answered.exchange(true)) return;
        deliver_impl(ok, payload);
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

// What the host core installs on the desktop.
struct DesktopHandlers {
    // Answers whether the command exists; an unhandled call is answered by the bridge.
    std::function<bool(CommandCall)> on_command;
    // Answers true to prevent the event's default action.
    std::function<bool(std::string_view label, WindowEvent event)> on_window_event;
    std::function<void()> on_second_instance;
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
};

}  // namespace orvalis::platform
