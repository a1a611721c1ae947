/*
 * Implements the fake desktop's and fake executor's overrides so tests can drive the host without
 * a windowing system. Most window operations go through record, which appends one log line under
 * the mutex and then picks a failure from the window set, the failing labels and the failing
 * operations, in that order; the record-based operations change state such as the visible set only
 * when that Status succeeds. Tray item calls go the same way through record_tray_item over the
 * stored TraySpec's menu. Handlers that tests trigger on the tray are copied out under the lock
 * and run after it is released.
 */
#include "support/fake_desktop.h"

namespace orvalis::testing {

std::vector<std::string> FakeDesktop::take_log() {
    std::lock_guard guard(m_mutex);
    // std::exchange leaves the log empty, so each call returns only the lines written since the
    // previous call.
    return std::exchange(log, {});
}

Status FakeDesktop::record(std::string_view op, std::string_view label, std::string_view detail) {
    std::lock_guard guard(m_mutex);
    // The line is written before any check, so failed operations show in the log too; "show" on
    // "main" with no detail gives "show main", and a detail adds one more space and the detail.
    log.push_back(std::string(op) + " " + std::string(label) + (detail.empty() ? "" : " ") + std::string(detail));
    // An unknown label is checked first, so a label that is both missing and in failing reports
    // "window not found".
    if (windows.count(label) == 0) return fail("window not found: " + std::string(label));
    if (failing.count(label) != 0) return fail("failed: " + std::string(op));
    // Keys of failing_ops are the operation and label joined by one space, the same first two
    // words as the log line.
    if (failing_ops.count(std::string(op) + " " + std::string(label)) != 0) return fail("failed: " + std::string(op));
    return {};
}

namespace {

// Joins the four channels with commas in red, green, blue, alpha order, as the detail of the
// background log lines.
std::string colour_text(platform::Rgba c) {
    return std::to_string(c.red) + "," + std::to_string(c.green) + "," + std::to_string(c.blue) + "," +
           std::to_string(c.alpha);
}

}  // namespace

// Queries are answered straight from the sets and write no log line.
bool FakeDesktop::has_window_impl(std::string_view label) { return windows.count(label) != 0; }

bool FakeDesktop::is_window_visible_impl(std::string_view label) { return visible.count(label) != 0; }

Status FakeDesktop::show_window_impl(std::string_view label) {
    Status status = record("show", label);
    // Only a successful show marks the window visible; a failing label leaves the set as it was.
    if (status) visible.insert(std::string(label));
    return status;
}

Status FakeDesktop::hide_window_impl(std::string_view label) {
    Status status = record("hide", label);
    if (status) visible.erase(std::string(label));
    return status;
}

Status FakeDesktop::unminimize_window_impl(std::string_view label) {
    Status status = record("unminimize", label);
    if (status) minimized.erase(std::string(label));
    return status;
}

// Focus is only logged; the focused set is whatever the test puts in it.
Status FakeDesktop::focus_window_impl(std::string_view label) { return record("focus", label); }

Status FakeDesktop::emit_impl(std::string_view label, std::string_view event, const Json& payload) {
    // The detail is the event name, a space and the payload's dump, so the whole payload can be
    // compared in the log.
    return record("emit", label, std::string(event) + " " + payload.dump());
}

// Runs the task at once on the caller's thread, so work posted to the main thread has finished
// when the call returns.
void FakeDesktop::post_to_main_impl(std::function<void()> task) { task(); }

// Exit never fails and does not consult the window set; each code is also kept in exits, in call
// order.
void FakeDesktop::exit_app_impl(int code) {
    std::lock_guard guard(m_mutex);
    log.push_back("exit " + std::to_string(code));
    exits.push_back(code);
}

Status FakeDesktop::open_uri_impl(const std::string& uri) {
    std::lock_guard guard(m_mutex);
    log.push_back("open " + uri);
    return {};
}

Status FakeDesktop::reveal_file_impl(const std::string& path) {
    std::lock_guard guard(m_mutex);
    log.push_back("reveal " + path);
    return {};
}

Status FakeDesktop::start_program_impl(const std::string& name) {
    std::lock_guard guard(m_mutex);
    log.push_back("start " + name);
    // The start attempt is logged even when start_failure makes it fail.
    if (!start_failure.empty()) return fail(start_failure);
    return {};
}

std::vector<std::string> FakeDesktop::web_view_windows_impl() {
    std::lock_guard guard(m_mutex);
    // Returns every known label, visible or not, in the set's sorted order.
    return std::vector<std::string>(windows.begin(), windows.end());
}

Status FakeDesktop::set_window_background_impl(std::string_view label, platform::Rgba colour) {
    return record("background", label, colour_text(colour));
}

Status FakeDesktop::set_web_view_background_impl(std::string_view label, platform::Rgba colour) {
    return record("view-background", label, colour_text(colour));
}

Status FakeDesktop::set_window_dark_impl(std::string_view label, bool dark) {
    return record("theme", label, dark ? "dark" : "light");
}

Status FakeDesktop::build_window_impl(const platform::WindowSpec& spec) {
    std::lock_guard guard(m_mutex);
    log.push_back("build " + spec.label);
    // build_failure is checked before the duplicate label, and either failure leaves windows,
    // visible and built untouched.
    if (!build_failure.empty()) return fail(build_failure);
    if (windows.count(spec.label) != 0) return fail("a window labelled " + spec.label + " already exists");
    windows.insert(spec.label);
    // A spec built visible enters the visible set at once; built keeps the whole spec for later
    // inspection.
    if (spec.visible) visible.insert(spec.label);
    built.push_back(spec);
    return {};
}

Status FakeDesktop::close_window_impl(std::string_view label) {
    // record succeeds only for a label present in windows, so the find below lands on that label.
    Status status = record("close", label);
    if (status) {
        std::lock_guard guard(m_mutex);
        windows.erase(windows.find(label));
        visible.erase(std::string(label));
    }
    return status;
}

bool FakeDesktop::is_window_minimized_impl(std::string_view label) { return minimized.count(label) != 0; }

bool FakeDesktop::is_window_focused_impl(std::string_view label) { return focused.count(label) != 0; }

Status FakeDesktop::set_always_on_top_impl(std::string_view label, bool on) {
    return record("on-top", label, on ? "on" : "off");
}

Status FakeDesktop::set_window_size_impl(std::string_view label, double width, double height) {
    // Trims trailing zeros and then a bare dot: 800.0 prints as "800.000000", becomes "800." and
    // then "800", while 800.5 ends as "800.5", giving lines such as "size main 800x600".
    auto number = [](double v) {
        std::string text = std::to_string(v);
        text.erase(text.find_last_not_of('0') + 1);
        if (text.back() == '.') text.pop_back();
        return text;
    };
    return record("size", label, number(width) + "x" + number(height));
}

Status FakeDesktop::set_window_position_impl(std::string_view label, int x, int y) {
    return record("position", label, std::to_string(x) + "," + std::to_string(y));
}

// Returns the monitor field, which a test can set to none to stand for no primary monitor.
std::optional<platform::MonitorArea> FakeDesktop::primary_monitor_impl() { return monitor; }

Status FakeDesktop::show_notification_impl(const platform::ToastContent& content,
                                           platform::ToastActivated on_activated) {
    std::lock_guard guard(m_mutex);
    // The title is logged before toast_failure is checked; a stored toast keeps its activation
    // callback so the test can call it later.
    log.push_back("toast " + content.title);
    if (!toast_failure.empty()) return fail(toast_failure);
    toasts.push_back({content, std::move(on_activated)});
    return {};
}

Status FakeDesktop::register_shortcut_impl(const platform::Shortcut& shortcut) {
    std::lock_guard guard(m_mutex);
    log.push_back("register " + shortcut.accelerator);
    // A refused id leaves shortcuts unchanged; registering an id already present simply leaves it
    // in the set.
    if (held_elsewhere.count(shortcut.id) != 0) return fail("held by another program");
    shortcuts.insert(shortcut.id);
    return {};
}

Status FakeDesktop::unregister_shortcut_impl(const platform::Shortcut& shortcut) {
    std::lock_guard guard(m_mutex);
    log.push_back("unregister " + shortcut.accelerator);
    // Unregistering an id that was never registered still succeeds.
    shortcuts.erase(shortcut.id);
    return {};
}

bool FakeDesktop::is_shortcut_registered_impl(const platform::Shortcut& shortcut) {
    std::lock_guard guard(m_mutex);
    return shortcuts.count(shortcut.id) != 0;
}

void FakeExecutor::run_posted() {
    // Emptiness is rechecked on each turn, so tasks posted by a running task also run in this same
    // call; the task is moved out and popped before it runs.
    while (!posted.empty()) {
        auto task = std::move(posted.front());
        posted.pop_front();
        task();
    }
}

void FakeExecutor::post_impl(std::function<void()> task) { posted.push_back(std::move(task)); }

bool FakeExecutor::start_delayed_impl(std::chrono::milliseconds delay, std::function<void()> task) {
    // With threads_available false the delayed start is refused; accepted tasks are only stored in
    // delayed and never run here.
    if (!threads_available) return false;
    delayed.push_back({delay, std::move(task)});
    return true;
}

Status FakeDesktop::create_tray_impl(platform::TraySpec spec) {
    std::lock_guard guard(m_mutex);
    log.push_back("tray-create " + spec.id);
    if (!tray_failure.empty()) return fail(tray_failure);
    // Only one tray may exist; a second create fails whatever its id.
    if (tray) return fail("tray exists: " + spec.id);
    tray = std::move(spec);
    return {};
}

bool FakeDesktop::has_tray_impl(std::string_view id) {
    std::lock_guard guard(m_mutex);
    return tray && tray->id == id;
}

Status FakeDesktop::set_tray_tooltip_impl(std::string_view id, std::string_view text) {
    std::lock_guard guard(m_mutex);
    log.push_back("tray-tooltip " + std::string(id) + " " + std::string(text));
    // The id must match the stored tray's id, otherwise the call fails after being logged.
    if (!tray || tray->id != id) return fail("tray not found: " + std::string(id));
    if (failing_ops.count("tray-tooltip " + std::string(id)) != 0) return fail("failed: tray-tooltip");
    tray->tooltip = std::string(text);
    return {};
}

Status FakeDesktop::record_tray_item(std::string_view op, std::string_view item_id, std::string_view detail,
                                     const std::function<void(platform::TrayMenuEntry&)>& change) {
    std::lock_guard guard(m_mutex);
    // The log line always has three space-separated parts, even when the detail is empty.
    log.push_back(std::string(op) + " " + std::string(item_id) + " " + std::string(detail));
    if (!tray) return fail("tray not found");
    if (failing_ops.count(std::string(op) + " " + std::string(item_id)) != 0) return fail("failed: " + std::string(op));
    for (platform::TrayMenuEntry& entry : tray->menu) {
        // Entries with an empty id never match, not even an empty item_id.
        if (!entry.id.empty() && entry.id == item_id) {
            change(entry);
            return {};
        }
    }
    return fail("menu item not found: " + std::string(item_id));
}

Status FakeDesktop::set_tray_item_text_impl(std::string_view item_id, std::string_view text) {
    // The change runs under the lock, only after a matching entry is found.
    return record_tray_item("tray-text", item_id, text, [&](platform::TrayMenuEntry& e) { e.text = std::string(text); });
}

Status FakeDesktop::set_tray_item_enabled_impl(std::string_view item_id, bool enabled) {
    return record_tray_item("tray-enabled", item_id, enabled ? "true" : "false",
                            [&](platform::TrayMenuEntry& e) { e.enabled = enabled; });
}

void FakeDesktop::choose_tray_item(std::string_view item_id) {
    std::function<void(std::string_view)> handler;
    {
        std::lock_guard guard(m_mutex);
        // The handler is copied under the lock and called after it is released; std::mutex is not
        // recursive, so a handler that calls back into this fake would otherwise deadlock.
        if (tray) handler = tray->on_menu;
    }
    if (handler) handler(item_id);
}

void FakeDesktop::tray_mouse(platform::TrayPointer kind, platform::TrayButton button) {
    std::function<void(const platform::TrayIconEvent&)> handler;
    {
        std::lock_guard guard(m_mutex);
        if (tray) handler = tray->on_icon;
    }
    if (handler) handler(platform::TrayIconEvent{kind, button});
}

// Takes no lock; the pointer points into tray->menu and stays valid only while that menu and the
// tray are not replaced.
const platform::TrayMenuEntry* FakeDesktop::tray_item(std::string_view item_id) const {
    if (!tray) return nullptr;
    for (const platform::TrayMenuEntry& entry : tray->menu) {
        if (!entry.id.empty() && entry.id == item_id) return &entry;
    }
    return nullptr;
}

}  // namespace orvalis::testing
