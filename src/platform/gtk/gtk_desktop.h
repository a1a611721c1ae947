#pragma once

#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/result.h"
#include "platform/desktop.h"
#include "platform/page_resource.h"
#include "platform/window_spec.h"

namespace orvalis::platform::gtk {

class GtkTray;

struct GtkDesktopOptions {
    std::string app_id;
    // Non-unique, and the main view is the one WebKitWebDriver drives.
    bool automation = false;
    PageServer serve;
    // Where the web views keep their own storage.
    std::string web_data_dir;
    std::string web_cache_dir;
};

// GTK 3 + WebKitGTK backend of the desktop: one GtkApplication, windows by label, web
// views on the app's own scheme with the command bridge.
class GtkDesktop final : public Desktop {
public:
    explicit GtkDesktop(GtkDesktopOptions options);
    ~GtkDesktop() override;

    void set_page_server(PageServer serve);

    // False (with the reason) when no display can be opened.
    Status init_toolkit();

    // Runs the application until it exits and answers the exit code. A second start
    // hands over to the running instance and answers 0 at once. `on_started` runs
    // once on the main thread after the windows in `windows` exist.
    int run(DesktopHandlers handlers, std::vector<WindowSpec> windows, std::function<void()> on_started);

    // Main thread only.
    Status create_window(const WindowSpec& spec);

    struct Impl;

protected:
    bool has_window_impl(std::string_view label) override;
    bool is_window_visible_impl(std::string_view label) override;
    Status show_window_impl(std::string_view label) override;
    Status hide_window_impl(std::string_view label) override;
    Status unminimize_window_impl(std::string_view label) override;
    Status focus_window_impl(std::string_view label) override;
    Status emit_impl(std::string_view label, std::string_view event, const Json& payload) override;
    void post_to_main_impl(std::function<void()> task) override;
    void exit_app_impl(int code) override;
    Status open_uri_impl(const std::string& uri) override;
    Status reveal_file_impl(const std::string& path) override;
    Status start_program_impl(const std::string& name) override;
    std::vector<std::string> web_view_windows_impl() override;
    Status set_window_background_impl(std::string_view label, Rgba colour) override;
    Status set_web_view_background_impl(std::string_view label, Rgba colour) override;
    Status set_window_dark_impl(std::string_view label, bool dark) override;
    Status build_window_impl(const WindowSpec& spec) override;
    Status close_window_impl(std::string_view label) override;
    bool is_window_minimized_impl(std::string_view label) override;
    bool is_window_focused_impl(std::string_view label) override;
    Status set_always_on_top_impl(std::string_view label, bool on) override;
    Status set_window_size_impl(std::string_view label, double width, double height) override;
    Status set_window_position_impl(std::string_view label, int x, int y) override;
    std::optional<MonitorArea> primary_monitor_impl() override;
    Status show_notification_impl(const ToastContent& content, ToastActivated on_activated) override;
    Status register_shortcut_impl(const Shortcut& shortcut) override;
    Status unregister_shortcut_impl(const Shortcut& shortcut) override;
    bool is_shortcut_registered_impl(const Shortcut& shortcut) override;
    Status create_tray_impl(TraySpec spec) override;
    bool has_tray_impl(std::string_view id) override;
    Status set_tray_tooltip_impl(std::string_view id, std::string_view text) override;
    Status set_tray_item_text_impl(std::string_view item_id, std::string_view text) override;
    Status set_tray_item_enabled_impl(std::string_view item_id, bool enabled) override;

private:
    std::unique_ptr<Impl> m_impl;
    std::unique_ptr<GtkTray> m_tray;  // main thread only
};

}  // namespace orvalis::platform::gtk
