#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/result.h"
#include "app/args.h"
#include "app/dispatcher.h"
#include "platform/desktop.h"

namespace orvalis::system {

inline constexpr std::string_view toast_icon_file = "orvalis.png";
inline constexpr std::string_view toast_key = "Software\\Classes\\AppUserModelId\\pt.orvalis.desktop";
inline constexpr std::string_view legacy_toast_key = "Software\\Classes\\AppUserModelId\\pt.quillon.calendar";
inline constexpr std::string_view toast_background_colour = "FF2C447F";

// Writes the toast icon file when it is missing or of another size; answers its path,
// none when the data folder cannot be made.
std::optional<std::filesystem::path> write_toast_icon();

// The name and icon that toasts are shown under.
void register_toast_app_id(const std::optional<std::filesystem::path>& icon);

inline constexpr std::string_view default_join_label = "Entrar";
inline constexpr std::string_view default_open_label = "Abrir";
inline constexpr std::string_view join_argument = "join";
inline constexpr std::string_view open_argument = "open";

// What a page asks to show; only the title and the body are required.
struct ToastRequest {
    std::string title;
    std::string body;
    std::optional<std::string> join_url;  // any text, the empty one included, adds the join button
    std::optional<std::string> join_label;
    std::optional<std::string> open_label;
    std::optional<std::string> event_id;
    std::optional<bool> silent;
    std::optional<bool> persistent;
};

// The toast as the notification platform receives it. The icon becomes its image only
// when the file exists at this moment.
platform::ToastContent toast_content(const ToastRequest& request, const std::optional<std::filesystem::path>& icon);

// The body of a toast's own thread: builds and shows the toast. A failure is written
// to the standard error stream; the page never hears of it.
void show_toast_notification(platform::Desktop& desktop, const ToastRequest& request,
                             const std::optional<std::filesystem::path>& icon);

// A toast's activation. `argument` is the pressed button's, or none for a click on the
// toast's body; `join_url` and `event_id` are the toast's own copies.
void on_toast_activated(platform::Desktop& desktop, const std::optional<std::string>& argument,
                        const std::optional<std::string>& join_url, const std::optional<std::string>& event_id);

void register_toast_commands(Dispatcher& dispatcher);

}  // namespace orvalis::system

namespace orvalis {

template <>
struct JsonReader<system::ToastRequest> {
    static Result<system::ToastRequest> read(const Json& value);
};

}  // namespace orvalis
