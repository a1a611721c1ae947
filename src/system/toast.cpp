/*
 * Shows desktop notifications (toasts) that pages ask for, and handles clicks on them.
 * write_toast_icon puts the application icon into the data folder, and register_toast_app_id
 * registers the name, icon and background colour that toasts appear under. The show_toast command
 * parses a ToastRequest and hands it to a task, which builds the platform content with
 * toast_content and shows it. The activation callback carries copies of the join link and the
 * event id to on_toast_activated. That function opens the link for the join button and otherwise
 * brings up the main window.
 */
#include "system/toast.h"

#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <system_error>

#include "app/app_commands.h"
#include "app/app_config.h"
#include "app/app_icon.h"
#include "platform/app_identity.h"
#include "platform/desktop_entry.h"
#include "platform/registry.h"
#include "storage/store_files.h"
#include "system/links.h"

namespace orvalis::system {

namespace fs = std::filesystem;

std::optional<fs::path> write_toast_icon() {
    auto folder = storage::ensure_data_dir();
    if (!folder) return std::nullopt;
    const fs::path path = *folder / toast_icon_file;
    const auto image = app_icon_png();
    struct stat info {};
    // The file is rewritten only when stat fails or the size differs from the embedded PNG, so a
    // file of equal size but different bytes is kept. A write failure is ignored, and the path is
    // still returned.
    if (::stat(path.c_str(), &info) != 0 || static_cast<std::uintmax_t>(info.st_size) != image.size()) {
        const std::string_view bytes(reinterpret_cast<const char*>(image.data()), image.size());
        (void)storage::write_atomic(path, bytes);
    }
    return path;
}

void register_toast_app_id(const std::optional<fs::path>& icon) {
    (void)platform::RegistryKey::delete_tree(legacy_toast_key);
    if (auto key = platform::RegistryKey::create(std::string(toast_key))) {
        (void)key->set("DisplayName", platform::RegValue::sz(std::string(config::product_name)));
        if (icon) (void)key->set("IconUri", platform::RegValue::sz(icon->string()));
        (void)key->set("IconBackgroundColor", platform::RegValue::sz(std::string(toast_background_colour)));
    }
    platform::set_process_app_id(config::app_id);
    // Notification servers name and draw the sender from its desktop entry.
    (void)platform::write_desktop_entry(
        {std::string(config::app_id), std::string(config::product_name), icon});
}

platform::ToastContent toast_content(const ToastRequest& request, const std::optional<fs::path>& icon) {
    platform::ToastContent content;
    content.app_id = std::string(config::app_id);
    content.app_name = std::string(config::product_name);
    content.title = request.title;
    content.body = request.body;
    if (icon) {
        std::error_code error;
        // An error from exists counts as absence, so the image and its alt text stay empty.
        if (fs::exists(*icon, error) && !error) {
            content.image = icon->string();
            content.image_alt = std::string(config::product_name);
        }
    }
    content.silent = request.silent.value_or(false);
    content.reminder_scenario = request.persistent.value_or(false);
    // The join button comes first and is added only when a join link is present. The open button
    // is always added, so a toast has one or two buttons.
    if (request.join_url) {
        content.buttons.push_back(
            {request.join_label.value_or(std::string(default_join_label)), std::string(join_argument)});
    }
    content.buttons.push_back(
        {request.open_label.value_or(std::string(default_open_label)), std::string(open_argument)});
    return content;
}

void show_toast_notification(platform::Desktop& desktop, const ToastRequest& request,
                             const std::optional<fs::path>& icon) {
    const platform::ToastContent content = toast_content(request, icon);
    // The callback keeps its own copies of join_url and event_id, so it does not depend on the
    // request outliving this call. Only desktop is held by reference.
    auto activated = [&desktop, join_url = request.join_url,
                      event_id = request.event_id](std::optional<std::string> argument) {
        on_toast_activated(desktop, argument, join_url, event_id);
    };
    if (Status shown = desktop.show_notification(content, std::move(activated)); !shown) {
        // One write, so lines of toasts failing at once never interleave.
        const std::string line = "toast falhou: " + shown.error() + "\n";
        std::fwrite(line.data(), 1, line.size(), stderr);
        std::fflush(stderr);
    }
}

void on_toast_activated(platform::Desktop& desktop, const std::optional<std::string>& argument,
                        const std::optional<std::string>& join_url, const std::optional<std::string>& event_id) {
    // Only the join button's argument opens the link. The open button and a click on the body (no
    // argument) both show the main window and, when there is an event id, send it to the main page
    // as open-event.
    if (argument && *argument == join_argument) {
        if (join_url) (void)open_external_link(desktop, *join_url);
        return;
    }
    show_main_window(desktop);
    if (event_id) (void)desktop.emit(config::main_label, "open-event", Json(*event_id));
}

namespace {

Result<Json> show_toast(Host& host, ArgReader& args) {
    auto request = args.required<ToastRequest>("req");
    if (args.failed()) return args.failure();
    std::optional<fs::path> icon;
    // Only the icon's path is computed here and the file is not written. toast_content drops the
    // image if the file is absent.
    if (auto folder = storage::ensure_data_dir()) icon = *folder / toast_icon_file;
    platform::Desktop& desktop = host.desktop;
    // The task owns moved copies of the request and the icon, so it can run after this command has
    // returned.
    auto task = [&desktop, request = std::move(request), icon = std::move(icon)] {
        show_toast_notification(desktop, request, icon);
    };
    // The toast's own thread is never joined. Without one, the toast is shown here.
    if (!host.executor.start_delayed(std::chrono::milliseconds(0), task)) task();
    return Json(nullptr);
}

}  // namespace

void register_toast_commands(Dispatcher& dispatcher) { dispatcher.add({"show_toast", CommandKind::sync, show_toast}); }

}  // namespace orvalis::system

namespace orvalis {

Result<system::ToastRequest> JsonReader<system::ToastRequest>::read(const Json& value) {
    RecordReader record(value, "ToastRequest",
                        {"title", "body", "joinUrl", "joinLabel", "openLabel", "eventId", "silent", "persistent"});
    system::ToastRequest request;
    request.title = record.required<std::string>("title");
    request.body = record.required<std::string>("body");
    request.join_url = record.optional<std::string>("joinUrl");
    request.join_label = record.optional<std::string>("joinLabel");
    request.open_label = record.optional<std::string>("openLabel");
    request.event_id = record.optional<std::string>("eventId");
    request.silent = record.optional<bool>("silent");
    request.persistent = record.optional<bool>("persistent");
    if (record.failed()) return record.failure();
    return request;
}

}  // namespace orvalis
