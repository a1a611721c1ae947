#pragma once

#include <chrono>
#include <deque>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "main/host.h"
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

    std::vector<std::string> take_log();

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

private:
    Status record(std::string_view op, std::string_view label, std::string_view detail = {});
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

// Captures the one answer of a call.
class RecordingReply final : public platform::CallReply {
public:
    int deliveries = 0;
    bool ok = false;
    Json payload;

protected:
    void deliver_impl(bool success, const Json& value) override {
        ++deliveries;
        ok = success;
        payload = value;
    }
};

}  // namespace orvalis::testing
