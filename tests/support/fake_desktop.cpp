#include "support/fake_desktop.h"

namespace orvalis::testing {

std::vector<std::string> FakeDesktop::take_log() {
    std::lock_guard guard(m_mutex);
    return std::exchange(log, {});
}

Status FakeDesktop::record(std::string_view op, std::string_view label, std::string_view detail) {
    std::lock_guard guard(m_mutex);
    log.push_back(std::string(op) + " " + std::string(label) + (detail.empty() ? "" : " ") + std::string(detail));
    if (windows.count(label) == 0) return fail("window not found: " + std::string(label));
    if (failing.count(label) != 0) return fail("failed: " + std::string(op));
    if (failing_ops.count(std::string(op) + " " + std::string(label)) != 0) return fail("failed: " + std::string(op));
    return {};
}

namespace {

std::string colour_text(platform::Rgba c) {
    return std::to_string(c.red) + "," + std::to_string(c.green) + "," + std::to_string(c.blue) + "," +
           std::to_string(c.alpha);
}

}  // namespace

bool FakeDesktop::has_window_impl(std::string_view label) { return windows.count(label) != 0; }

bool FakeDesktop::is_window_visible_impl(std::string_view label) { return visible.count(label) != 0; }

Status FakeDesktop::show_window_impl(std::string_view label) {
    Status status = record("show", label);
    if (status) visible.insert(std::string(label));
    return status;
}

Status FakeDesktop::hide_window_impl(std::string_view label) {
    Status status = record("hide", label);
    if (status) visible.erase(std::string(label));
    return status;
}

Status FakeDesktop::unminimize_window_impl(std::string_view label) { return record("unminimize", label); }

Status FakeDesktop::focus_window_impl(std::string_view label) { return record("focus", label); }

Status FakeDesktop::emit_impl(std::string_view label, std::string_view event, const Json& payload) {
    return record("emit", label, std::string(event) + " " + payload.dump());
}

void FakeDesktop::post_to_main_impl(std::function<void()> task) { task(); }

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
    if (!start_failure.empty()) return fail(start_failure);
    return {};
}

std::vector<std::string> FakeDesktop::web_view_windows_impl() {
    std::lock_guard guard(m_mutex);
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

void FakeExecutor::run_posted() {
    while (!posted.empty()) {
        auto task = std::move(posted.front());
        posted.pop_front();
        task();
    }
}

void FakeExecutor::post_impl(std::function<void()> task) { posted.push_back(std::move(task)); }

bool FakeExecutor::start_delayed_impl(std::chrono::milliseconds delay, std::function<void()> task) {
    if (!threads_available) return false;
    delayed.push_back({delay, std::move(task)});
    return true;
}

}  // namespace orvalis::testing
