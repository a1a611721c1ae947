/*
 * Gives the platform layer its Linux desktop actions: the running program's path from /proc,
 * starting a program through GLib without waiting, and revealing a file over the session D-Bus. A
 * reveal is a chain of GLib callbacks: get the bus, call ShowItems, and on any failure launch the
 * default handler for the folder's URI. One heap RevealRequest carries both URIs along the chain,
 * and whichever step ends it deletes it.
 */
#include "platform/shell.h"

#include <gio/gio.h>
#include <unistd.h>

#include <vector>

#include "platform/os_error.h"

namespace orvalis::platform {

namespace fs = std::filesystem;

namespace {

// Clears the error after taking its message, so callers never free it themselves.
std::string take_error(GError*& error, const char* fallback) {
    std::string text = error && error->message ? error->message : fallback;
    g_clear_error(&error);
    return text;
}

struct RevealRequest {
    std::string item_uri;
    std::string folder_uri;
};

void on_folder_opened(GObject*, GAsyncResult* result, gpointer) {
    GError* error = nullptr;
    // Nothing is left to fall back to; the command answered long ago.
    if (!g_app_info_launch_default_for_uri_finish(result, &error)) g_clear_error(&error);
}

void open_folder(RevealRequest* request) {
    g_app_info_launch_default_for_uri_async(request->folder_uri.c_str(), nullptr, nullptr, on_folder_opened, nullptr);
    delete request;
}

// A reply ends the reveal here. On any D-Bus error, open_folder opens the folder instead and frees
// the request.
void on_items_shown(GObject* source, GAsyncResult* result, gpointer data) {
    auto* request = static_cast<RevealRequest*>(data);
    GError* error = nullptr;
    GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
    if (reply) {
        g_variant_unref(reply);
        delete request;
        return;
    }
    g_clear_error(&error);
    open_folder(request);
}

// ShowItems gets the one item URI and an empty startup id, with the default timeout (-1). The
// request passes on to on_items_shown.
void on_bus(GObject*, GAsyncResult* result, gpointer data) {
    auto* request = static_cast<RevealRequest*>(data);
    GError* error = nullptr;
    GDBusConnection* bus = g_bus_get_finish(result, &error);
    if (!bus) {
        g_clear_error(&error);
        open_folder(request);
        return;
    }
    const char* uris[] = {request->item_uri.c_str(), nullptr};
    g_dbus_connection_call(bus, "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
                           "org.freedesktop.FileManager1", "ShowItems", g_variant_new("(^ass)", uris, ""), nullptr,
                           G_DBUS_CALL_FLAGS_NONE, -1, nullptr, on_items_shown, request);
    g_object_unref(bus);
}

Result<std::string> file_uri(const fs::path& path) {
    GError* error = nullptr;
    char* uri = g_filename_to_uri(path.c_str(), nullptr, &error);
    if (!uri) return fail(take_error(error, "invalid path"));
    std::string text(uri);
    g_free(uri);
    return text;
}

}  // namespace

Result<fs::path> current_executable() {
    std::vector<char> buffer(4096);
    for (;;) {
        const ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (length < 0) return fail(last_os_error_text());
        // readlink neither null-terminates nor reports truncation, so a result that fills the
        // buffer may be cut. The buffer then doubles (4096, 8192, …) until the length comes out
        // smaller.
        if (static_cast<std::size_t>(length) < buffer.size()) {
            return fs::path(std::string(buffer.data(), static_cast<std::size_t>(length)));
        }
        buffer.resize(buffer.size() * 2);
    }
}

Status start_program(const std::string& name) {
    std::vector<char*> argv{const_cast<char*>(name.c_str()), nullptr};
    GError* error = nullptr;
    // Without DO_NOT_REAP_CHILD GLib reaps the child itself; nobody waits for it.
    const gboolean started =
        g_spawn_async(nullptr, argv.data(), nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr, nullptr, &error);
    if (!started) return fail(take_error(error, "failed to start"));
    return {};
}

Status reveal_in_file_manager(const std::string& path) {
    // As the file manager would see a relative path: against the working folder.
    std::error_code ignored;
    // With /home/u as the working folder, "docs/a.txt" gives the item /home/u/docs/a.txt in folder
    // /home/u/docs. "/home/u/docs/" keeps no filename, so its folder is /home/u.
    fs::path absolute = fs::absolute(fs::path(path), ignored).lexically_normal();
    if (absolute.empty()) absolute = fs::path(path);
    fs::path folder = absolute.has_filename() ? absolute.parent_path() : absolute.parent_path().parent_path();
    if (folder.empty()) folder = "/";

    auto item = file_uri(absolute);
    if (!item) return item.failure();
    auto folder_uri = file_uri(folder);
    if (!folder_uri) return folder_uri.failure();
    // Both URIs are built before anything is sent. From here on, errors only choose the fallback
    // and are never reported.
    g_bus_get(G_BUS_TYPE_SESSION, nullptr, on_bus, new RevealRequest{std::move(*item), std::move(*folder_uri)});
    return {};
}

}  // namespace orvalis::platform
