/*
 * Turns page commands into calls on the desktop and system helpers. Each handler reads its named
 * arguments through the ArgReader and returns the reader's failure when an argument is missing or
 * mistyped. Otherwise it forwards the values and turns a failed Status into a failed result. On
 * success export_file answers the written path, get_autostart answers its current value, and the
 * others answer null. register_system_commands binds the handlers to their command names:
 * export_file as a files command, the rest as sync.
 */
#include "system/system_commands.h"

#include "system/autostart.h"
#include "system/export_file.h"
#include "system/links.h"
#include "system/window_theme.h"

namespace orvalis::system {

namespace {

Result<Json> export_file_command(Host&, ArgReader& args) {
    const auto file_name = args.required<std::string>("fileName");
    const auto content = args.required<std::string>("content");
    // Both fields are read first, and a single failed() check then reports whichever one is
    // missing or mistyped.
    if (args.failed()) return args.failure();
    auto path = export_file(file_name, content);
    if (!path) return path.failure();
    return Json(std::move(*path));
}

Result<Json> open_link_command(Host& host, ArgReader& args) {
    const auto url = args.required<std::string>("url");
    if (args.failed()) return args.failure();
    if (Status opened = open_link(host.desktop, url); !opened) return fail(opened.error());
    return Json(nullptr);
}

Result<Json> reveal_path_command(Host& host, ArgReader& args) {
    const auto path = args.required<std::string>("path");
    if (args.failed()) return args.failure();
    if (Status shown = reveal_path(host.desktop, path); !shown) return fail(shown.error());
    return Json(nullptr);
}

Result<Json> set_autostart_command(Host&, ArgReader& args) {
    const bool enabled = args.required<bool>("enabled");
    if (args.failed()) return args.failure();
    if (Status written = write_autostart_entry(enabled); !written) return fail(written.error());
    return Json(nullptr);
}

Result<Json> get_autostart_command(Host&, ArgReader& args) {
    if (args.failed()) return args.failure();
    return Json(get_autostart());
}

Result<Json> set_window_theme_command(Host& host, ArgReader& args) {
    const bool dark = args.required<bool>("dark");
    if (args.failed()) return args.failure();
    set_window_theme(host, dark);
    return Json(nullptr);
}

}  // namespace

// Every double quote is dropped wherever it appears, so "/tmp/a b" with its quotes and /tmp/a b
// without them reveal the same file.
Status reveal_path(platform::Desktop& desktop, std::string_view path) {
    std::string cleaned;
    cleaned.reserve(path.size());
    for (char c : path) {
        if (c != '"') cleaned += c;
    }
    return desktop.reveal_file(cleaned);
}

void register_system_commands(Dispatcher& dispatcher) {
    dispatcher.add({"export_file", CommandKind::files, export_file_command});
    dispatcher.add({"open_link", CommandKind::sync, open_link_command});
    dispatcher.add({"reveal_path", CommandKind::sync, reveal_path_command});
    dispatcher.add({"set_autostart", CommandKind::sync, set_autostart_command});
    dispatcher.add({"get_autostart", CommandKind::sync, get_autostart_command});
    dispatcher.add({"set_window_theme", CommandKind::sync, set_window_theme_command});
}

}  // namespace orvalis::system
