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
    return {};
}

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
