#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/host.h"
#include "platform/desktop.h"

namespace orvalis::testing {

// Records every desktop operation as one line, e.g. "show main" or "emit main tray-action \"quit\"".
class FakeDesktop final : public platform::Desktop {
public:
    std::set<std::string, std::less<>> windows{"main"};
    std::set<std::string, std::less<>> visible;
    std::set<std::string, std::less<>> failing;  // labels whose operations fail
    std::set<std::string, std::less<>> failing_ops;  // single operations that fail, e.g. "background main"
    std::string start_failure;  // when set, start_program fails with this text
    std::vector<std::string> log;
    std::vector<int> exits;
    std::set<std::string, std::less<>> minimized;
    std::set<std::string, std::less<>> focused;
    std::optional<platform::MonitorArea> monitor = platform::MonitorArea{1.0, 0, 0, 1920, 1040};
    std::string build_failure;  // when set, build_window fails with this text
    std::vector<platform::WindowSpec> built;
    std::set<std::uint32_t> shortcuts;       // registered shortcut ids
    std::set<std::uint32_t> held_elsewhere;  // ids that fail to register
    struct Toast {
        platform::ToastContent content;
        platform::ToastActivated on_activated;
    };
    std::vector<Toast> toasts;
    std::string toast_failure;  // when set, show_notification fails with this text
    // The notification-area icon as built and changed since; none before create_tray.
    std::optional<platform::TraySpec> tray;
    std::string tray_failure;  // when set, create_tray fails with this text

    std::vector<std::string> take_log();

    // What the user does to the notification-area icon: its handlers run at once.
    void choose_tray_item(std::string_view item_id);
    void tray_mouse(platform::TrayPointer kind, platform::TrayButton button = platform::TrayButton::left);
    // The text and state of a menu item; null when there is no such item.
    const platform::TrayMenuEntry* tray_item(std::string_view item_id) const;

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
    Status set_window_background_impl(std::string_view label, platform::Rgba colour) override;
    Status set_web_view_background_impl(std::string_view label, platform::Rgba colour) override;
    Status set_window_dark_impl(std::string_view label, bool dark) override;
    Status build_window_impl(const platform::WindowSpec& spec) override;
    Status close_window_impl(std::string_view label) override;
    bool is_window_minimized_impl(std::string_view label) override;
    bool is_window_focused_impl(std::string_view label) override;
    Status set_always_on_top_impl(std::string_view label, bool on) override;
    Status set_window_size_impl(std::string_view label, double width, double height) override;
    Status set_window_position_impl(std::string_view label, int x, int y) override;
    std::optional<platform::MonitorArea> primary_monitor_impl() override;
    Status show_notification_impl(const platform::ToastContent& content,
                                  platform::ToastActivated on_activated) override;
    Status register_shortcut_impl(const platform::Shortcut& shortcut) override;
    Status unregister_shortcut_impl(const platform::Shortcut& shortcut) override;
    bool is_shortcut_registered_impl(const platform::Shortcut& shortcut) override;
    Status create_tray_impl(platform::TraySpec spec) override;
    bool has_tray_impl(std::string_view id) override;
    Status set_tray_tooltip_impl(std::string_view id, std::string_view text) override;
    Status set_tray_item_text_impl(std::string_view item_id, std::string_view text) override;
    Status set_tray_item_enabled_impl(std::string_view item_id, bool enabled) override;

private:
    Status record(std::string_view op, std::string_view label, std::string_view detail = {});
    Status record_tray_item(std::string_view op, std::string_view item_id, std::string_view detail,
                            const std::function<void(platform::TrayMenuEntry&)>& change);
    std::mutex m_mutex;
};

// Holds posted and delayed work until the test runs it.
class FakeExecutor final : public Executor {
public:
    struct Delayed {
        std::chrono::milliseconds delay;
        std::function<void()> task;
    };
    std::deque<std::function<void()>> posted;
    std::vector<Delayed> delayed;
    bool threads_available = true;

    void run_posted();

protected:
    void post_impl(std::function<void()> task) override;
    bool start_delayed_impl(std::chrono::milliseconds delay, std::function<void()> task) override;
};

// Captures the one answer of a call, which may come from another thread. The count is
// raised after the answer is stored, so a reader that sees it also sees `ok` and `payload`.
class RecordingReply final : public platform::CallReply {
public:
    std::atomic<int> deliveries{0};
    bool ok = false;
    Json payload;

    // Waits up to `limit` for the answer; true once it has come.
    bool wait_for_answer(std::chrono::milliseconds limit = std::chrono::seconds(10)) {
        std::unique_lock guard(m_mutex);
        return m_answered.wait_for(guard, limit, [&] { return deliveries.load() > 0; });
    }

protected:
    void deliver_impl(bool success, const Json& value) override {
        std::lock_guard guard(m_mutex);
        ok = success;
        payload = value;
        ++deliveries;
        m_answered.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_answered;
};

}  // namespace orvalis::testing
