/*
 * Starts the program: it reads the switches, creates the worker pool and an HTTP client on its
 * executor, configures the GTK desktop and registers every command group on one dispatcher. The
 * handlers and the page server are capture-less lambdas that reach static objects, which live
 * until the process ends. The embedded-page context is built on a thread with an 8 MiB stack. The
 * toolkit is then started, and run gets the handlers, the windows and the one-time setup; the
 * process exits without running destructors.
 */
#include <asio/thread_pool.hpp>
#include <glib.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "hotkeys/hotkeys.h"
#include "http/http_client.h"
#include "app/app_commands.h"
#include "app/app_config.h"
#include "app/app_state.h"
#include "main/command_line.h"
#include "main/context.h"
#include "app/dispatcher.h"
#include "system/reminder_window.h"
#include "main/setup.h"
#include "app/worker_pool.h"
#include "oauth/oauth_flow.h"
#include "oauth/web_access_commands.h"
#include "outlook/outlook_commands.h"
#include "platform/gtk/gtk_desktop.h"
#include "platform/threads.h"
#include "storage/store_commands.h"
#include "system/system_commands.h"
#include "system/toast.h"
#include "tray/tray.h"
#include "vessora/vessora.h"

using namespace orvalis;

namespace {

// Ends the same way main does, through _Exit, so no static destructors or atexit handlers run
// while workers may still use the statics.
[[noreturn]] void die(const std::string& message) {
    std::cerr << message << std::endl;
    std::_Exit(1);
}

// For instance, a base of /home/u/.cache gives /home/u/.cache/ followed by the app id and
// /webview.
std::string app_dir_under(const char* base) {
    return std::string(base) + "/" + std::string(config::app_id) + "/webview";
}

}  // namespace

int main(int argc, char** argv) {
    // The vector includes argv[0], which is compared like every other argument.
    const CommandLine line = scan_command_line(std::vector<std::string>(argv, argv + argc));

    // The workers' event loop also drives every network wait.
    static WorkerPool workers(4);
    auto client = http::HttpClient::create({std::string(config::user_agent), std::chrono::seconds(20),
                                            std::chrono::seconds(90), 10, {}},
                                           workers.context().get_executor());
    // A failure here ends the program before the desktop or any window exists.
    if (!client) die("não foi possível criar o cliente HTTP: " + client.error());

    platform::gtk::GtkDesktopOptions options;
    options.app_id = std::string(config::app_id);
    options.automation = line.automation;
    options.web_data_dir = app_dir_under(g_get_user_state_dir());
    options.web_cache_dir = app_dir_under(g_get_user_cache_dir());
    platform::gtk::GtkDesktop desktop(options);

    // Static so that the capture-less lambdas below can refer to them by name; they are never
    // destroyed, since the process ends through _Exit.
    static AppState state(*client, line.minimized);
    static Host host{desktop, state, workers};
    static Dispatcher dispatcher;
    // Every group is registered before run, so each command exists before any page can call it.
    register_app_commands(dispatcher);
    oauth::register_web_access_commands(dispatcher);
    oauth::register_sign_in_commands(dispatcher);
    outlook::register_outlook_commands(dispatcher);
    storage::register_storage_commands(dispatcher);
    system::register_system_commands(dispatcher);
    system::register_toast_commands(dispatcher);
    register_reminder_window_commands(dispatcher);
    hotkeys::register_hotkey_commands(dispatcher);
    tray::register_tray_commands(dispatcher);
    vessora::register_vessora_commands(dispatcher);

    platform::DesktopHandlers handlers;
    handlers.on_second_instance = [] { on_second_instance(host); };
    handlers.on_window_event = [](std::string_view label, platform::WindowEvent event) {
        return handle_window_event(host, label, event);
    };
    handlers.on_command = [](platform::CommandCall call) { return dispatcher.dispatch(host, std::move(call)); };
    handlers.on_shortcut = [](const platform::Shortcut& shortcut, platform::ShortcutState shortcut_state) {
        hotkeys::handle_global_shortcut(host, shortcut, shortcut_state);
    };

    std::optional<Result<AppContext>> built;
    const bool ran = platform::run_on_thread_with_stack(8u << 20, [&] { built.emplace(build_context(embedded_assets())); });
    if (!ran) die("unable to create thread with 8MiB stack");
    // Both a missing and a failed result end the program, the failed one with its text.
    if (!built || !*built) {
        die("the generated context failed during its creation" + (built ? ": " + built->error() : std::string()));
    }
    // Moved into static storage so that the capture-less page server can read it.
    static AppContext context = std::move(built->value());
    desktop.set_page_server([](std::string_view path) -> Result<platform::PageResource> {
        auto served = context.assets.serve(path);
        // A lookup failure is passed on unchanged.
        if (!served) return served.failure();
        return platform::PageResource{std::move(served->body), std::move(served->content_type),
                                      std::move(served->content_security_policy)};
    });

    if (Status toolkit = desktop.init_toolkit(); !toolkit) die("erro ao executar o orvalis: " + toolkit.error());

    // Once per process, when the windows exist; a repeated activation never runs it again.
    auto setup = [] {
        if (Status ready = setup_app(host, state.start_minimized); !ready) die(ready.error());
    };
    const int code = desktop.run(std::move(handlers), context.windows, setup);
    // _Exit does not flush stdio buffers, so pending output is written here first.
    std::fflush(stdout);
    std::fflush(stderr);
    // Skip static destructors: worker threads may still be running.
    std::_Exit(code);
}
