#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/locked.h"

namespace orvalis {

namespace http {
class HttpClient;
}
namespace tray {
struct TrayMenuItems;
}

// Fires the pending sign-in's cancellation once.
using CancelSender = std::function<void()>;

// The host's shared state, alive until the process ends. Each mutable field has its
// own lock, held for one read or one write and never while calling into the desktop.
struct AppState {
    explicit AppState(std::shared_ptr<http::HttpClient> client, bool minimized)
        : http_client(std::move(client)), start_minimized(minimized) {}

    Locked<std::optional<std::string>> tray_join_url;
    Locked<std::optional<CancelSender>> pending_oauth;
    FifoLock vault_lock;
    std::shared_ptr<http::HttpClient> http_client;
    Locked<bool> close_to_tray{true};
    Locked<bool> dark_theme{false};
    const bool start_minimized;
    // The notification-area menu's items, registered once by the set-up step.
    Locked<std::shared_ptr<const tray::TrayMenuItems>> tray_menu_items;
};

}  // namespace orvalis
