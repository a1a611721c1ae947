/*
 * Runs the desktop host on GTK 3 and WebKitGTK: a GtkApplication whose first activation builds the
 * initial windows, each a GtkWindow holding one web view that loads pages from a custom scheme
 * answered by options.serve. Pages talk to the host through a script message handler.
 * handle_message routes invokes to handlers.on_command, emits to another window's page, and window
 * operations to window_operation, while GtkCallReply carries every answer back on the main thread.
 * GTK and WebKit work stays on the main thread: other threads go through post or on_main_sync,
 * which queue idle callbacks. A WindowRecord ties a label to its window and view, and its shared
 * alive flag lets late answers see that the window is gone.
 */
#include "platform/gtk/gtk_desktop.h"

#include <gtk/gtk.h>
#include <libsoup/soup.h>
#include <webkit2/webkit2.h>

#include <malloc.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <future>
#include <map>
#include <mutex>
#include <system_error>
#include <thread>

#include "platform/gtk/bridge_script.h"
#include "platform/gtk/gl_probe.h"
#include "platform/gtk/gtk_hotkeys.h"
#include "platform/gtk/gtk_notify.h"
#include "platform/gtk/gtk_tray.h"
#include "platform/gtk/single_instance.h"
#include "platform/gtk/x11_theme.h"
#include "platform/bridge_message.h"
#include "platform/shell.h"
#include "core/utf8.h"

namespace orvalis::platform::gtk {

namespace {

constexpr const char* scheme = "orvalis";
constexpr const char* scheme_host = "app";
constexpr const char* handler_name = "orvalis";

// WebKit's own throttling of hidden pages; off so timers keep their rate when the
// window is hidden, minimised or covered.
constexpr const char* throttling_features[] = {
    "HiddenPageDOMTimerThrottling",
    "HiddenPageDOMTimerThrottlingAutoIncreases",
    "HiddenPageCSSAnimationSuspension",
    "PageVisibilityBasedProcessSuppression",
    "DOMTimersThrottling",
};

// True only when both the scheme and the host equal the app's, compared case-insensitively; path
// and query are not looked at. A null or unparsable URI counts as foreign.
bool is_own_uri(const char* uri) {
    if (!uri) return false;
    GUri* parsed = g_uri_parse(uri, G_URI_FLAGS_NONE, nullptr);
    if (!parsed) return false;
    const char* parsed_scheme = g_uri_get_scheme(parsed);
    const char* host = g_uri_get_host(parsed);
    const bool own = parsed_scheme && host && g_ascii_strcasecmp(parsed_scheme, scheme) == 0 &&
                     g_ascii_strcasecmp(host, scheme_host) == 0;
    g_uri_unref(parsed);
    return own;
}

std::string page_uri(const std::string& page) { return std::string(scheme) + "://" + scheme_host + "/" + page; }

// GTK sizes a window that is not resizable by its content's natural size, which a web
// view reports late and from its page; equal least and greatest sizes hold exactly the
// size asked for, and window managers then offer no resizing either.
void set_fixed_size(GtkWindow* window, int width, int height) {
    // Both hints carry the same pair, so the window can neither grow nor shrink; calling this
    // again with new numbers is how a fixed window changes size.
    GdkGeometry geometry{};
    geometry.min_width = geometry.max_width = width;
    geometry.min_height = geometry.max_height = height;
    gtk_window_set_geometry_hints(window, nullptr, &geometry,
                                  static_cast<GdkWindowHints>(GDK_HINT_MIN_SIZE | GDK_HINT_MAX_SIZE));
}

// The last single button press on the view, kept for startDragging: GTK needs a real press's
// button, root position and timestamp to begin a move.
struct Press {
    bool valid = false;
    guint button = 0;
    int x_root = 0;
    int y_root = 0;
    guint32 time = 0;
};

}  // namespace

// State of one labelled window. GTK signals hold a raw pointer to it, so it lives in Impl::windows
// behind a unique_ptr, which keeps its address stable until forget_window frees it.
struct WindowRecord {
    std::string label;
    GtkWindow* window = nullptr;
    WebKitWebView* view = nullptr;
    // Shared with every pending GtkCallReply of this window; forget_window clears it, so answers
    // queued afterwards are dropped instead of reaching a destroyed view.
    std::shared_ptr<std::atomic<bool>> alive = std::make_shared<std::atomic<bool>>(true);
    // Zero until the first size allocation, which on_size_allocate uses to skip the first resize
    // event.
    int width = 0;
    int height = 0;
    Press last_press;
    bool fixed_size = false;  // not resizable: its size is held by geometry hints
    GtkDesktop::Impl* owner = nullptr;
    std::string page;                 // what the view loads, again after its process ends
    // Stamps older than a minute are discarded at each termination; see on_web_process_terminated.
    std::vector<gint64> page_reloads;  // monotonic times of the recent reloads
};

// Shared state behind GtkDesktop. Windows are keyed by label with a transparent comparator, so
// string_view lookups need no copy.
struct GtkDesktop::Impl {
    GtkDesktop* self = nullptr;
    GtkDesktopOptions options;
    DesktopHandlers handlers;
    GtkApplication* app = nullptr;
    WebKitWebContext* context = nullptr;
    std::unique_ptr<InstanceLock> instance_lock;
    std::map<std::string, std::unique_ptr<WindowRecord>, std::less<>> windows;
    std::vector<WindowSpec> initial_windows;
    std::function<void()> on_started;
    bool started = false;
    // Set once by exit's posted task; from then on close requests are not vetoed, and run returns
    // exit_code.
    std::atomic<bool> exiting{false};
    int exit_code = 0;
    // Set in the constructor and set again in run, so it names the thread that runs the main loop.
    std::thread::id main_thread;
    std::unique_ptr<GtkHotkeys> hotkeys;  // made on the main thread at the first registration
    std::shared_future<GlPolicy> gl_policy;  // found once, while the program starts

    bool on_main() const { return std::this_thread::get_id() == main_thread; }

    // Runs `fn` on the main thread and waits for its result.
    template <class F>
    auto on_main_sync(F fn) -> decltype(fn()) {
        // On the main thread the function runs inline: posting it and waiting would block the very
        // loop that has to run it.
        if (on_main()) return fn();
        // The packaged task is shared with the posted lambda. If the idle source is destroyed
        // without running, the task is freed unrun, and get throws std::future_error for a broken
        // promise.
        auto task = std::make_shared<std::packaged_task<decltype(fn())()>>(std::move(fn));
        auto future = task->get_future();
        post([task] { (*task)(); });
        return future.get();
    }

    void post(std::function<void()> task) {
        // The function lives on the heap until GLib's destroy notify deletes it, which also
        // happens when the source is removed without having run.
        auto* heap = new std::function<void()>(std::move(task));
        g_idle_add_full(
            G_PRIORITY_DEFAULT,
            [](gpointer data) -> gboolean {
                (*static_cast<std::function<void()>*>(data))();
                return G_SOURCE_REMOVE;
            },
            heap, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
    }

    WindowRecord* find(std::string_view label) {
        auto it = windows.find(label);
        return it == windows.end() ? nullptr : it->second.get();
    }

    WebKitWebContext* ensure_context();
    WebKitWebView* new_view(const WindowSpec& spec, WindowRecord* record);
    Status create_window(const WindowSpec& spec);
    void forget_window(WindowRecord* record);
    void handle_message(WindowRecord* record, JSCValue* value, WebKitScriptMessageReply* reply);
    Result<Json> window_operation(WindowRecord* record, const std::string& op, const Json& args);
    void deliver(WindowRecord* record, std::string_view event, const Json& payload);
    void start();
    void exit(int code);
};

namespace {

// Answers of this size or more are followed by handing the freed heap back.
constexpr std::size_t large_reply_bytes = 1u << 20;

// After a large answer the heap holds megabytes that are free but still mapped: glibc
// keeps freed memory for later allocations. Trimming walks every arena, so it runs
// on a short thread of its own, at most one at a time.
void release_freed_heap() {
    static std::atomic<bool> running{false};
    // The flag is static, so it is shared across calls: only one trim thread runs at a time, and a
    // call made while one runs returns without queuing another.
    if (running.exchange(true)) return;
    try {
        std::thread([] {
            malloc_trim(0);
            running = false;
        }).detach();
    } catch (const std::system_error&) {
        // If the thread cannot start, the flag is cleared so that a later large answer can try
        // again.
        running = false;
    }
}

// {ok, value} or {ok: false, error} with a string, built as script values.
JSCValue* answer_object(JSCContext* context, bool ok, const std::string& text) {
    // Returns a new object for the caller to unref; the flag and the string are released after
    // being set, since the object holds them as properties.
    JSCValue* object = jsc_value_new_object(context, nullptr, nullptr);
    JSCValue* flag = jsc_value_new_boolean(context, ok);
    JSCValue* string = nullptr;
    if (text.empty()) {
        string = jsc_value_new_string(context, "");
    } else {
        // Sized, not NUL-terminated: U+0000 inside the text stays.
        GBytes* bytes = g_bytes_new_static(text.data(), text.size());
        string = jsc_value_new_string_from_bytes(context, bytes);
        g_bytes_unref(bytes);
    }
    jsc_value_object_set_property(object, "ok", flag);
    jsc_value_object_set_property(object, ok ? "value" : "error", string);
    g_object_unref(flag);
    g_object_unref(string);
    return object;
}

// Answers one bridge call; the answer is carried to the main thread and dropped when
// the calling window is gone.
class GtkCallReply final : public CallReply {
public:
    GtkCallReply(GtkDesktop::Impl* owner, std::shared_ptr<std::atomic<bool>> alive, JSCValue* value,
                 WebKitScriptMessageReply* reply)
        : m_owner(owner), m_alive(std::move(alive)), m_value(JSC_VALUE(g_object_ref(value))),
          m_reply(webkit_script_message_reply_ref(reply)) {}

    // m_value is cleared once an answer is sent, so it is still set here only for a call destroyed
    // unanswered. Its references are then dropped on the main thread, where the WebKit objects
    // belong.
    ~GtkCallReply() override {
        if (!m_value) return;
        JSCValue* value = std::exchange(m_value, nullptr);
        WebKitScriptMessageReply* reply = std::exchange(m_reply, nullptr);
        auto release = [value, reply] {
            webkit_script_message_reply_unref(reply);
            g_object_unref(value);
        };
        if (m_owner->on_main()) {
            release();
        } else {
            m_owner->post(release);
        }
    }

protected:
    // Copies the payload so the owned path can move out of it.
    void deliver_impl(bool ok, const Json& payload) override { deliver_owned(ok, Json(payload)); }

    void deliver_owned(bool ok, Json&& payload) override {
        // A text (a stored document, a failure) goes as a string value of its own, so it
        // is neither escaped into JSON nor parsed again by the page; the rest as JSON
        // text. Invalid UTF-8 takes the JSON road, which writes U+FFFD for it.
        auto text = std::make_shared<std::string>();
        // For example, a resolved "hello" is sent as {ok: true, value: "hello"} built from script
        // values. A resolved {n: 1} is sent as the text {"ok":true,"value":{"n":1}}, which the
        // page then parses.
        const bool plain = payload.is_string() && is_valid_utf8(payload.get_ref<const std::string&>());
        if (plain) {
            *text = std::move(payload.get_ref<std::string&>());
        } else {
            *text = to_script_json(Json{{"ok", ok}, {ok ? "value" : "error", std::move(payload)}});
        }
        // The payload's storage is released now, on the calling thread, rather than kept until the
        // send runs.
        payload = nullptr;
        // Taking both pointers leaves m_value null, which tells the destructor that send now owns
        // the references.
        JSCValue* value = std::exchange(m_value, nullptr);
        WebKitScriptMessageReply* reply = std::exchange(m_reply, nullptr);
        auto send = [value, reply, alive = m_alive, text = std::move(text), ok, plain,
                     trim_after = m_trim_after]() mutable {
            // Measured before text is reset, so the trim decision survives the reset.
            const bool large = text->size() >= large_reply_bytes;
            // When the window was destroyed before this ran, its flag is false and nothing is
            // sent; the references are still released below.
            if (alive->load()) {
                // A large answer is built in a context of its own, dropped with all its
                // memory once the answer is on its way; in the shared one, its copy
                // would stay until that context's next collection.
                JSCContext* own = large ? jsc_context_new() : nullptr;
                JSCContext* context = own ? own : jsc_value_get_context(value);
                // Plain text gets the {ok, value|error} shape through answer_object; the JSON text
                // already carries that shape from above.
                JSCValue* result = plain ? answer_object(context, ok, *text) : jsc_value_new_string(context, text->c_str());
                // JSC holds its own copy now.
                text.reset();
                webkit_script_message_reply_return_value(reply, result);
                g_object_unref(result);
                if (own) g_object_unref(own);
            }
            // A second reset covers the path where the window was gone and the text was never
            // handed on.
            text.reset();
            webkit_script_message_reply_unref(reply);
            g_object_unref(value);
            // A large request (trim_after) or a large answer both leave freed megabytes behind, so
            // either one starts a trim.
            if (large || trim_after) release_freed_heap();
        };
        // An answer given on the main thread is sent at once; one given on a worker thread is
        // queued for the loop.
        if (m_owner->on_main()) {
            send();
        } else {
            m_owner->post(std::move(send));
        }
    }

public:
    // The call itself was large: its message is freed once it is answered.
    void trim_after_answer() { m_trim_after = true; }

private:
    bool m_trim_after = false;
    GtkDesktop::Impl* m_owner;
    std::shared_ptr<std::atomic<bool>> m_alive;
    JSCValue* m_value;
    WebKitScriptMessageReply* m_reply;
};

// Serves every request on the custom scheme. A foreign origin, or a path the server cannot serve,
// finishes with G_IO_ERROR_NOT_FOUND carrying a message. A found resource is answered with 200,
// its content type and, when one is given, a Content-Security-Policy header.
void on_scheme_request(WebKitURISchemeRequest* request, gpointer data) {
    auto* impl = static_cast<GtkDesktop::Impl*>(data);
    const char* uri = webkit_uri_scheme_request_get_uri(request);
    if (!is_own_uri(uri)) {
        GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "unknown origin");
        webkit_uri_scheme_request_finish_error(request, error);
        g_error_free(error);
        return;
    }
    const char* path = webkit_uri_scheme_request_get_path(request);
    Result<PageResource> served = impl->options.serve(path ? path : "");
    if (!served) {
        GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, served.error().c_str());
        webkit_uri_scheme_request_finish_error(request, error);
        g_error_free(error);
        return;
    }
    // The body moves to the heap and is owned by the GBytes, whose free function deletes it, so
    // the bytes reach the stream without a copy.
    auto* body = new std::string(std::move(served->body));
    GBytes* bytes = g_bytes_new_with_free_func(body->data(), body->size(),
                                               [](gpointer p) { delete static_cast<std::string*>(p); }, body);
    GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
    WebKitURISchemeResponse* response =
        webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(bytes)));
    webkit_uri_scheme_response_set_status(response, 200, "OK");
    webkit_uri_scheme_response_set_content_type(response, served->content_type.c_str());
    // The policy header can only be set through a header list, so the list is built here with the
    // content type and, when present, the policy.
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_append(headers, "Content-Type", served->content_type.c_str());
    if (served->content_security_policy) {
        soup_message_headers_append(headers, "Content-Security-Policy", served->content_security_policy->c_str());
    }
    webkit_uri_scheme_response_set_http_headers(response, headers);
    webkit_uri_scheme_request_finish_with_response(request, response);
    // Only this function's references are dropped here; the body is freed when the last holder of
    // the GBytes lets go of it.
    g_object_unref(response);
    g_object_unref(stream);
    g_bytes_unref(bytes);
}

// Only navigation and new-window decisions are taken here; returning FALSE leaves every other
// kind, such as responses, to WebKit's default handling.
gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer) {
    switch (type) {
    case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION: {
        WebKitNavigationAction* action =
            webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
        const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
        // The pages never leave the app's own origin; outside links go through open_link.
        if (is_own_uri(uri)) {
            webkit_policy_decision_use(decision);
        } else {
            webkit_policy_decision_ignore(decision);
        }
        return TRUE;
    }
    // No page opens a new window, whether by script or by a link target.
    case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION:
        webkit_policy_decision_ignore(decision);
        return TRUE;
    default:
        return FALSE;
    }
}

// A page whose web process ended (a crash, or the system reclaiming memory) is loaded
// again; one that keeps ending gets a plain error page instead of a reload loop. The
// host's state, the tray and the shortcuts are untouched.
constexpr std::size_t max_page_reloads = 3;
// Sixty seconds, in the microseconds of g_get_monotonic_time.
constexpr gint64 page_reload_span_us = 60 * G_USEC_PER_SEC;
constexpr const char* crashed_page_html =
    "<!doctype html><meta charset=\"utf-8\"><body style=\"font-family:sans-serif;padding:2em\">"
    "<p>A página do orvalis terminou inesperadamente várias vezes. Feche e volte a abrir o programa.</p>";

// Worked example: terminations at 0, 10 and 20 s each reload and leave three stamps, so one at 30
// s finds three and shows the error page. One at 70 s instead drops the 0 s stamp (70 s old) and
// keeps the 10 s one (exactly 60 s, not over). It then finds two and reloads.
void on_web_process_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason, gpointer data) {
    auto* record = static_cast<WindowRecord*>(data);
    const gint64 now = g_get_monotonic_time();
    auto& reloads = record->page_reloads;
    std::erase_if(reloads, [now](gint64 at) { return now - at > page_reload_span_us; });
    if (reloads.size() >= max_page_reloads) {
        // Under our own address, which is the only one the views may show.
        webkit_web_view_load_html(view, crashed_page_html, page_uri(record->page).c_str());
        return;
    }
    reloads.push_back(now);
    webkit_web_view_load_uri(view, page_uri(record->page).c_str());
}

gboolean on_script_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                           gpointer data) {
    auto* record = static_cast<WindowRecord*>(data);
    // TRUE marks the message as handled here; GtkCallReply holds its own reference to the reply,
    // so the answer can come later and from any thread.
    record->owner->handle_message(record, value, reply);
    return TRUE;
}

gboolean on_delete_event(GtkWidget*, GdkEvent*, gpointer data) {
    auto* record = static_cast<WindowRecord*>(data);
    GtkDesktop::Impl* impl = record->owner;
    // While exiting, closes go ahead without asking, so exit's destroys are never vetoed.
    if (impl->exiting) return FALSE;
    if (!impl->handlers.on_window_event) return FALSE;
    // The handler returns true to keep the window open; TRUE stops the close.
    return impl->handlers.on_window_event(record->label, WindowEvent::close_requested) ? TRUE : FALSE;
}

void on_window_destroy(GtkWidget*, gpointer data) {
    auto* record = static_cast<WindowRecord*>(data);
    // Each window's destroy passes here, whether it came from the close button, the close
    // operation or exit.
    record->owner->forget_window(record);
}

gboolean on_button_press(GtkWidget*, GdkEventButton* event, gpointer data) {
    auto* record = static_cast<WindowRecord*>(data);
    // GDK reports double and triple clicks as separate event types after a plain press; those are
    // ignored, so the kept press stays a single one.
    if (event->type == GDK_BUTTON_PRESS) {
        record->last_press = {true, event->button, static_cast<int>(event->x_root), static_cast<int>(event->y_root),
                              event->time};
    }
    // FALSE lets the press go on to the page.
    return FALSE;
}

void on_size_allocate(GtkWidget*, GdkRectangle* allocation, gpointer data) {
    auto* record = static_cast<WindowRecord*>(data);
    // An allocation of the same size sends nothing, however often GTK repeats it.
    if (allocation->width == record->width && allocation->height == record->height) return;
    const bool first = record->width == 0;
    record->width = allocation->width;
    record->height = allocation->height;
    // The first allocation only records the size; later changes reach the page as __window-resized
    // with the new width and height.
    if (!first) record->owner->deliver(record, "__window-resized", Json{{"width", record->width}, {"height", record->height}});
}

void on_zoom_changed(WebKitWebView* view, GParamSpec*, gpointer) {
    // Pages are never zoomed, whatever the keyboard or the wheel asks.
    if (webkit_web_view_get_zoom_level(view) != 1.0) webkit_web_view_set_zoom_level(view, 1.0);
}

WebKitWebView* on_automation_create_view(WebKitAutomationSession*, gpointer data) {
    auto* impl = static_cast<GtkDesktop::Impl*>(data);
    // Prefers the window labelled "main"; otherwise it takes the first in the map, which is
    // ordered by label. It gives null when there are no windows.
    WindowRecord* main = impl->windows.empty() ? nullptr : impl->windows.begin()->second.get();
    if (auto* record = impl->find("main")) main = record;
    return main ? main->view : nullptr;
}

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
    WebKitApplicationInfo* info = webkit_application_info_new();
    webkit_application_info_set_name(info, "orvalisapp");
    webkit_application_info_set_version(info, 1, 2, 0);
    webkit_automation_session_set_application_info(session, info);
    webkit_application_info_unref(info);
    g_signal_connect(session, "create-web-view", G_CALLBACK(on_automation_create_view), data);
}

void on_view_close(WebKitWebView* view, gpointer) {
    // Only a WebDriver session closes views: the window goes with it.
    GtkWidget* toplevel = gtk_widget_get_toplevel(GTK_WIDGET(view));
    if (GTK_IS_WINDOW(toplevel)) gtk_widget_destroy(toplevel);
}

}  // namespace

// Made on the first view and shared by all later views; every later call returns the same context.
// Empty directory options become null, which leaves WebKit its default locations.
WebKitWebContext* GtkDesktop::Impl::ensure_context() {
    if (context) return context;
    WebKitWebsiteDataManager* data = webkit_website_data_manager_new(
        "base-data-directory", options.web_data_dir.empty() ? nullptr : options.web_data_dir.c_str(),
        "base-cache-directory", options.web_cache_dir.empty() ? nullptr : options.web_cache_dir.c_str(), nullptr);
    context = webkit_web_context_new_with_website_data_manager(data);
    g_object_unref(data);
    // Impl is passed as the handler data with no destroy notify, so it must outlive the context.
    webkit_web_context_register_uri_scheme(context, scheme, on_scheme_request, this, nullptr);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
    // Secure so crypto.subtle exists; CORS-enabled so module scripts with crossorigin load.
    webkit_security_manager_register_uri_scheme_as_secure(security, scheme);
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme);
    if (options.automation) {
        // A driver can attach only when the automation option is on.
        webkit_web_context_set_automation_allowed(context, TRUE);
        g_signal_connect(context, "automation-started", G_CALLBACK(on_automation_started), this);
    }
    return context;
}

// Builds one view with its own content manager. Two user scripts are injected at document start,
// into the top frame only and only on pages matching the app's origin. A reply-capable message
// handler is bound to this record, and the settings switch off background throttling and, under
// policy never, hardware acceleration.
WebKitWebView* GtkDesktop::Impl::new_view(const WindowSpec& spec, WindowRecord* record) {
    WebKitUserContentManager* content = webkit_user_content_manager_new();
    // defineProperty with only a value makes __orvalisLabel read-only and not configurable, so a
    // page cannot change the label it reports. The label is JSON-encoded, so any label text
    // becomes a valid string literal.
    const std::string label_script =
        "Object.defineProperty(window, '__orvalisLabel', {value: " + to_script_json(Json(spec.label)) + "});";
    const char* allow[] = {"orvalis://app/*", nullptr};
    for (const char* source : {label_script.c_str(), bridge_script}) {
        WebKitUserScript* script =
            webkit_user_script_new(source, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                   WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow, nullptr);
        webkit_user_content_manager_add_script(content, script);
        webkit_user_script_unref(script);
    }
    // The signal is connected before the handler is registered, so no message can arrive without a
    // handler.
    g_signal_connect(content, (std::string("script-message-with-reply-received::") + handler_name).c_str(),
                     G_CALLBACK(on_script_message), record);
    webkit_user_content_manager_register_script_message_handler_with_reply(content, handler_name, nullptr);

    WebKitSettings* settings = webkit_settings_new();
    webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
    // A developer switch: the inspector, and page console output on standard output.
    const bool devtools = g_getenv("ORVALIS_DEVTOOLS") != nullptr;
    webkit_settings_set_enable_developer_extras(settings, devtools);
    webkit_settings_set_enable_write_console_messages_to_stdout(settings, devtools);
    WebKitFeatureList* features = webkit_settings_get_all_features();
    // Each identifier in throttling_features that the engine lists is switched off; identifiers
    // the engine does not list are simply not found.
    for (gsize i = 0; i < webkit_feature_list_get_length(features); ++i) {
        WebKitFeature* feature = webkit_feature_list_get(features, i);
        for (const char* id : throttling_features) {
            if (g_strcmp0(webkit_feature_get_identifier(feature), id) == 0) {
                webkit_settings_set_feature_enabled(settings, feature, FALSE);
            }
        }
    }
    webkit_feature_list_unref(features);

    // Blocks until the probe started in the constructor finishes; only the first view can wait,
    // because the shared future keeps its value afterwards.
    if (gl_policy.get() == GlPolicy::never) {
        webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    }

    // Only the main window is driven by automation, and only that window closes with the session.
    const bool automated = options.automation && spec.label == "main";
    auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", ensure_context(),
                                              "user-content-manager", content, "settings", settings,
                                              "is-controlled-by-automation", automated, nullptr));
    // The view holds its own references to these now; the ones dropped here belong to this
    // function.
    g_object_unref(content);
    g_object_unref(settings);

    g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), record);
    g_signal_connect(view, "button-press-event", G_CALLBACK(on_button_press), record);
    g_signal_connect(view, "web-process-terminated", G_CALLBACK(on_web_process_terminated), record);
    if (!spec.zoom_hotkeys) g_signal_connect(view, "notify::zoom-level", G_CALLBACK(on_zoom_changed), nullptr);
    if (automated) g_signal_connect(view, "close", G_CALLBACK(on_view_close), nullptr);
    // Dropped files never reach the page.
    if (!spec.drag_drop) gtk_drag_dest_unset(GTK_WIDGET(view));
    return view;
}

// Fails when the label is already taken. Otherwise it builds the window and view and wires their
// signals to the raw record pointer. It stores the record and only then starts loading, so the
// window can be found by label before its page runs.
Status GtkDesktop::Impl::create_window(const WindowSpec& spec) {
    if (find(spec.label)) return fail("a window labelled " + spec.label + " already exists");
    auto record = std::make_unique<WindowRecord>();
    record->label = spec.label;
    record->owner = this;
    record->page = spec.page;
    WindowRecord* raw = record.get();

    GtkWidget* window = gtk_application_window_new(app);
    raw->window = GTK_WINDOW(window);
    gtk_window_set_title(raw->window, spec.title.c_str());
    gtk_window_set_default_size(raw->window, spec.width, spec.height);
    // Minimum hints are set only when either side is positive.
    if (spec.min_width > 0 || spec.min_height > 0) {
        GdkGeometry geometry{};
        geometry.min_width = spec.min_width;
        geometry.min_height = spec.min_height;
        gtk_window_set_geometry_hints(raw->window, nullptr, &geometry, GDK_HINT_MIN_SIZE);
    }
    gtk_window_set_resizable(raw->window, spec.resizable);
    // See set_fixed_size; fixed_size also makes later size changes move the hints along with the
    // size.
    if (!spec.resizable) {
        // Held by geometry hints instead: see set_fixed_size.
        gtk_window_set_resizable(raw->window, TRUE);
        raw->fixed_size = true;
        set_fixed_size(raw->window, spec.width, spec.height);
    }
    gtk_window_set_keep_above(raw->window, spec.always_on_top);
    gtk_window_set_skip_taskbar_hint(raw->window, spec.skip_taskbar);
    if (!spec.minimizable || !spec.maximizable || !spec.resizable) {
        // Window managers that honour the Motif hints then offer none of these actions.
        const int removed = (spec.minimizable ? 0 : GDK_FUNC_MINIMIZE) | (spec.maximizable ? 0 : GDK_FUNC_MAXIMIZE) |
                            (spec.resizable ? 0 : GDK_FUNC_RESIZE);
        // The GdkWindow exists only once the widget is realised, so the functions are set then;
        // the removed bits travel in the pointer argument.
        auto on_realize = +[](GtkWidget* widget, gpointer data) {
            const auto functions = static_cast<GdkWMFunction>(GDK_FUNC_ALL | GPOINTER_TO_INT(data));
            gdk_window_set_functions(gtk_widget_get_window(widget), functions);
        };
        g_signal_connect_after(window, "realize", G_CALLBACK(on_realize), GINT_TO_POINTER(removed));
    }
    if (spec.center) gtk_window_set_position(raw->window, GTK_WIN_POS_CENTER);
    if (!spec.decorations) {
        GdkScreen* screen = gtk_window_get_screen(raw->window);
        if (spec.shadow && gdk_screen_is_composited(screen)) {
            // An empty client-side title bar: no native frame, but the shadow and the
            // resize edges that a compositor draws around client-side decorations.
            GtkWidget* bar = gtk_event_box_new();
            // Zero height: the bar takes no room, yet it still makes the decorations client-side.
            gtk_widget_set_size_request(bar, -1, 0);
            gtk_window_set_titlebar(raw->window, bar);
        } else {
            // Without a compositor nothing could draw the shadow, so the frame goes entirely.
            gtk_window_set_decorated(raw->window, FALSE);
        }
    }

    raw->view = new_view(spec, raw);
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(raw->view));
    gtk_widget_show(GTK_WIDGET(raw->view));

    g_signal_connect(window, "delete-event", G_CALLBACK(on_delete_event), raw);
    g_signal_connect(window, "destroy", G_CALLBACK(on_window_destroy), raw);
    // Connected on the view, so the sizes reported to the page are the content's, without the
    // frame.
    g_signal_connect(raw->view, "size-allocate", G_CALLBACK(on_size_allocate), raw);

    windows.emplace(spec.label, std::move(record));
    webkit_web_view_load_uri(raw->view, page_uri(spec.page).c_str());
    // A hidden window is still built and loading; a later show only makes it visible.
    if (spec.visible) gtk_widget_show(window);
    return {};
}

// Called from the destroy signal. alive is cleared first, so answers still queued for this window
// are dropped.
void GtkDesktop::Impl::forget_window(WindowRecord* record) {
    record->alive->store(false);
    auto it = windows.find(record->label);
    // Erases only when the entry under this label is this very record.
    if (it != windows.end() && it->second.get() == record) {
        // Destroyed from its own signal: free the record once GTK is done with it.
        auto owned = std::move(it->second);
        windows.erase(it);
        // The record passes to an idle task whose capture frees it after the destroy signal, still
        // running on it, has returned. It is wrapped in a shared_ptr because std::function needs a
        // copyable capture.
        post([owned = std::shared_ptr<WindowRecord>(std::move(owned))] {});
    }
}

// Runs a script that calls window.__orvalisDeliver(event, payload) if the page defined it. Event
// and payload are JSON-encoded, so any text stays a literal. No result is awaited.
void GtkDesktop::Impl::deliver(WindowRecord* record, std::string_view event, const Json& payload) {
    const std::string script = "window.__orvalisDeliver && window.__orvalisDeliver(" +
                               to_script_json(Json(std::string(event))) + ", " + to_script_json(payload) + ");";
    webkit_web_view_evaluate_javascript(record->view, script.c_str(), -1, nullptr, nullptr, nullptr, nullptr,
                                        nullptr);
}

void GtkDesktop::Impl::handle_message(WindowRecord* record, JSCValue* value, WebKitScriptMessageReply* reply) {
    // The answer is shared, because a command handler may keep it and answer later from another
    // thread.
    auto answer = std::make_shared<GtkCallReply>(this, record->alive, value, reply);
    // Only the app's own pages may talk to the host.
    if (!is_own_uri(webkit_web_view_get_uri(record->view))) {
        answer->reject("origem não permitida");
        return;
    }
    char* text = jsc_value_to_json(value, 0);
    // Starts as a failure, so a value with no JSON form is rejected as an invalid message.
    Result<BridgeMessage> parsed = fail(std::string(invalid_message_text));
    if (text) {
        parsed = parse_bridge_message(text);
        // A request of 1 MiB or more marks its answer to trim the heap once it has been sent.
        if (std::strlen(text) >= large_reply_bytes) answer->trim_after_answer();
    }
    g_free(text);
    if (!parsed) {
        answer->reject(parsed.error());
        return;
    }
    BridgeMessage& message = *parsed;
    // A copy, because take_field moves fields out of the message.
    const std::string kind = message.kind;
    if (kind == "invoke") {
        const Json cmd = take_field(message, "cmd");
        if (!cmd.is_string()) {
            answer->reject(std::string(invalid_message_text));
            return;
        }
        // Checked after cmd, so the rejection can name the command.
        if (message.too_deep) {
            answer->reject(too_deep_args_text(cmd.get<std::string>()));
            return;
        }
        CommandCall call{cmd.get<std::string>(), take_field(message, "args", Json::object()), record->label, answer};
        const std::string name = call.name;
        // No handler at all, or a handler that returns false, means the command is unknown.
        if (!handlers.on_command || !handlers.on_command(std::move(call))) {
            answer->reject("Command " + name + " not found");
        }
        return;
    }
    if (message.too_deep) {
        answer->reject(std::string(invalid_message_text));
        return;
    }
    if (kind == "emit") {
        const Json label = take_field(message, "label");
        const Json event = take_field(message, "event");
        if (!label.is_string() || !event.is_string()) {
            answer->reject(std::string(invalid_message_text));
            return;
        }
        // An unknown target label is ignored, and the emit still resolves with null.
        if (WindowRecord* target = find(label.get<std::string>())) {
            deliver(target, event.get<std::string>(), take_field(message, "payload"));
        }
        answer->resolve(nullptr);
        return;
    }
    if (kind == "window") {
        const Json op = take_field(message, "op");
        if (!op.is_string()) {
            answer->reject(std::string(invalid_message_text));
            return;
        }
        // Missing args default to an empty array; arg() below turns any missing index into null.
        Result<Json> result = window_operation(record, op.get<std::string>(), take_field(message, "args", Json::array()));
        if (result) {
            answer->resolve(*result);
        } else {
            answer->reject(result.error());
        }
        return;
    }
    answer->reject(std::string(invalid_message_text));
}

// Applies one named operation to the caller's own window. Most operations answer null and
// isMaximized answers a boolean; unknown names and non-numeric setSize arguments fail.
Result<Json> GtkDesktop::Impl::window_operation(WindowRecord* record, const std::string& op, const Json& args) {
    GtkWindow* window = record->window;
    auto arg = [&](std::size_t i) -> const Json& {
        // A static null, so a reference can be returned for a missing argument.
        static const Json none;
        return args.is_array() && i < args.size() ? args[i] : none;
    };
    if (op == "minimize") {
        gtk_window_iconify(window);
    } else if (op == "toggleMaximize") {
        if (gtk_window_is_maximized(window)) {
            gtk_window_unmaximize(window);
        } else {
            gtk_window_maximize(window);
        }
    } else if (op == "close") {
        // As the window manager's close button would, also for a window never shown
        // (GTK ignores a close request for a window that is not realised).
        if (!on_delete_event(GTK_WIDGET(window), nullptr, record)) gtk_widget_destroy(GTK_WIDGET(window));
    } else if (op == "hide") {
        gtk_widget_hide(GTK_WIDGET(window));
    } else if (op == "show") {
        gtk_widget_show(GTK_WIDGET(window));
    } else if (op == "setFocus") {
        gtk_window_present(window);
    } else if (op == "setSize") {
        if (!arg(0).is_number() || !arg(1).is_number()) return fail("tamanho inválido");
        // Values below 1, such as 0 or -5, become 1.
        const int width = std::max(1, arg(0).get<int>());
        const int height = std::max(1, arg(1).get<int>());
        // The hints must move first; otherwise the old ones would keep the window at its old size.
        if (record->fixed_size) set_fixed_size(window, width, height);
        gtk_window_resize(window, width, height);
    } else if (op == "setAlwaysOnTop") {
        // Anything but a boolean true clears keep-above.
        gtk_window_set_keep_above(window, arg(0).is_boolean() && arg(0).get<bool>());
    } else if (op == "isMaximized") {
        return Json(static_cast<bool>(gtk_window_is_maximized(window)));
    } else if (op == "startDragging") {
        const Press& press = record->last_press;
        // With no press seen yet, nothing happens.
        if (press.valid) gtk_window_begin_move_drag(window, press.button, press.x_root, press.y_root, press.time);
    } else {
        return fail("operação de janela desconhecida: " + op);
    }
    return Json(nullptr);
}

// Runs on every activate signal. The first one builds the initial windows and holds the
// application so it keeps running with no window open, then listens on the instance lock. Later
// activations, which GApplication delivers when the program is started again, go to
// on_second_instance.
void GtkDesktop::Impl::start() {
    if (started) {
        if (handlers.on_second_instance) handlers.on_second_instance();
        return;
    }
    started = true;
    g_application_hold(G_APPLICATION(app));
    for (const WindowSpec& spec : initial_windows) {
        // A window that fails is reported on standard error, and the remaining ones are still
        // built.
        if (Status created = create_window(spec); !created) g_printerr("%s\n", created.error().c_str());
    }
    if (instance_lock) {
        instance_lock->listen([this] {
            if (handlers.on_second_instance) handlers.on_second_instance();
        });
    }
    if (on_started) on_started();
}

void GtkDesktop::Impl::exit(int code) {
    // Posted even from the main thread, so it runs from the loop after the caller has returned.
    // The exchange turns repeat calls into no-ops and keeps the first code.
    post([this, code] {
        if (exiting.exchange(true)) return;
        exit_code = code;
        std::vector<GtkWindow*> open;
        // The windows are gathered first, because each destroy runs forget_window, which erases
        // from the map being walked.
        for (auto& [label, record] : windows) open.push_back(record->window);
        for (GtkWindow* window : open) gtk_widget_destroy(GTK_WIDGET(window));
        g_application_quit(G_APPLICATION(app));
    });
}

// Starts the GL probe before the toolkit or any window exists, so it runs alongside the rest of
// start-up.
GtkDesktop::GtkDesktop(GtkDesktopOptions options) : m_impl(std::make_unique<Impl>()) {
    m_impl->self = this;
    m_impl->options = std::move(options);
    m_impl->main_thread = std::this_thread::get_id();
    // Asked now, while the rest of the start-up runs; the first web view waits for it.
    m_impl->gl_policy = find_gl_policy();
}

GtkDesktop::~GtkDesktop() = default;

void GtkDesktop::set_page_server(PageServer serve) { m_impl->options.serve = std::move(serve); }

Status GtkDesktop::init_toolkit() {
    // gtk_init_check reports a missing display as false, where gtk_init would end the process.
    if (!gtk_init_check(nullptr, nullptr)) return fail("não foi possível abrir o ecrã");
    return {};
}

// Blocks in the GApplication loop until it quits. It returns exit's code when exit was asked for,
// and the loop's own status otherwise.
int GtkDesktop::run(DesktopHandlers handlers, std::vector<WindowSpec> windows, std::function<void()> on_started) {
    Impl& impl = *m_impl;
    impl.main_thread = std::this_thread::get_id();
    impl.handlers = std::move(handlers);
    impl.initial_windows = std::move(windows);
    impl.on_started = std::move(on_started);

    GApplicationFlags flags = G_APPLICATION_DEFAULT_FLAGS;
    // Automation runs never join an instance that is already running.
    if (impl.options.automation) {
        flags = G_APPLICATION_NON_UNIQUE;
    } else {
        GError* error = nullptr;
        // Uniqueness through GApplication needs the session bus, so the bus is probed first.
        GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
        if (bus) {
            g_object_unref(bus);
        } else {
            // Without a session bus GApplication would silently run a second primary.
            g_clear_error(&error);
            // When a running instance takes over the request, this process ends at once with 0.
            if (InstanceLock::acquire(impl.options.app_id, impl.instance_lock) ==
                InstanceLock::Outcome::handed_over) {
                return 0;
            }
            flags = G_APPLICATION_NON_UNIQUE;
        }
    }

    impl.app = gtk_application_new(impl.options.app_id.c_str(), flags);
    g_signal_connect(impl.app, "activate", G_CALLBACK(+[](GApplication*, gpointer data) {
                         static_cast<Impl*>(data)->start();
                     }),
                     &impl);
    // The program's own switches were read already; GApplication sees none of them.
    char* argv0[] = {const_cast<char*>("orvalisapp"), nullptr};
    // Only a program name is passed, so GApplication parses no switches.
    const int status = g_application_run(G_APPLICATION(impl.app), 1, argv0);
    return impl.exiting ? impl.exit_code : status;
}

Status GtkDesktop::create_window(const WindowSpec& spec) { return m_impl->create_window(spec); }

bool GtkDesktop::has_window_impl(std::string_view label) {
    return m_impl->on_main_sync([&] { return m_impl->find(label) != nullptr; });
}

bool GtkDesktop::is_window_visible_impl(std::string_view label) {
    return m_impl->on_main_sync([&] {
        WindowRecord* record = m_impl->find(label);
        return record && gtk_widget_get_visible(GTK_WIDGET(record->window));
    });
}

namespace {

template <class F>
Status with_window(GtkDesktop::Impl& impl, std::string_view label, F fn) {
    return impl.on_main_sync([&]() -> Status {
        WindowRecord* record = impl.find(label);
        if (!record) return fail("window not found: " + std::string(label));
        fn(record);
        return {};
    });
}

}  // namespace

Status GtkDesktop::show_window_impl(std::string_view label) {
    return with_window(*m_impl, label, [](WindowRecord* r) { gtk_widget_show(GTK_WIDGET(r->window)); });
}

Status GtkDesktop::hide_window_impl(std::string_view label) {
    return with_window(*m_impl, label, [](WindowRecord* r) { gtk_widget_hide(GTK_WIDGET(r->window)); });
}

Status GtkDesktop::unminimize_window_impl(std::string_view label) {
    return with_window(*m_impl, label, [](WindowRecord* r) { gtk_window_deiconify(r->window); });
}

Status GtkDesktop::focus_window_impl(std::string_view label) {
    return with_window(*m_impl, label, [](WindowRecord* r) { gtk_window_present(r->window); });
}

Status GtkDesktop::emit_impl(std::string_view label, std::string_view event, const Json& payload) {
    return with_window(*m_impl, label, [&](WindowRecord* r) { m_impl->deliver(r, event, payload); });
}

void GtkDesktop::post_to_main_impl(std::function<void()> task) { m_impl->post(std::move(task)); }

void GtkDesktop::exit_app_impl(int code) { m_impl->exit(code); }

Status GtkDesktop::open_uri_impl(const std::string& uri) {
    GError* error = nullptr;
    if (!g_app_info_launch_default_for_uri(uri.c_str(), nullptr, &error)) {
        std::string text = error ? error->message : "falhou";
        g_clear_error(&error);
        return fail(text);
    }
    return {};
}

Status GtkDesktop::reveal_file_impl(const std::string& path) {
    // The D-Bus request is answered on the main loop, so it is started there.
    return m_impl->on_main_sync([&] { return reveal_in_file_manager(path); });
}

Status GtkDesktop::start_program_impl(const std::string& name) { return platform::start_program(name); }

std::vector<std::string> GtkDesktop::web_view_windows_impl() {
    return m_impl->on_main_sync([&] {
        std::vector<std::string> labels;
        for (const auto& [label, record] : m_impl->windows) {
            if (record->view) labels.push_back(label);
        }
        return labels;
    });
}

namespace {

template <class F>
Status with_window_status(GtkDesktop::Impl& impl, std::string_view label, F fn) {
    return impl.on_main_sync([&]() -> Status {
        WindowRecord* record = impl.find(label);
        if (!record) return fail("window not found: " + std::string(label));
        return fn(record);
    });
}

GdkRGBA to_gdk(Rgba colour) {
    // Channels 0–255 become 0.0–1.0: for example, 128 gives about 0.502.
    return GdkRGBA{colour.red / 255.0, colour.green / 255.0, colour.blue / 255.0, colour.alpha / 255.0};
}

constexpr const char* background_key = "orvalis-background";

}  // namespace

Status GtkDesktop::set_window_background_impl(std::string_view label, Rgba colour) {
    // Each window keeps a single CSS provider stored on its widget; later calls reload it instead
    // of adding another, and the widget frees it when destroyed. For example, (10, 20, 30, 255)
    // writes rgba(10, 20, 30, 1.000).
    return with_window_status(*m_impl, label, [&](WindowRecord* r) -> Status {
        GtkWidget* widget = GTK_WIDGET(r->window);
        auto* provider = static_cast<GtkCssProvider*>(g_object_get_data(G_OBJECT(widget), background_key));
        if (!provider) {
            provider = gtk_css_provider_new();
            gtk_style_context_add_provider(gtk_widget_get_style_context(widget), GTK_STYLE_PROVIDER(provider),
                                           GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
            // The window owns its provider from here on.
            g_object_set_data_full(G_OBJECT(widget), background_key, provider, g_object_unref);
        }
        // The longest output, with every channel at 255, is 56 characters, well within 96.
        char css[96];
        g_snprintf(css, sizeof css, "window { background-color: rgba(%u, %u, %u, %.3f); }", colour.red,
                   colour.green, colour.blue, colour.alpha / 255.0);
        GError* error = nullptr;
        if (!gtk_css_provider_load_from_data(provider, css, -1, &error)) {
            std::string text = error ? error->message : "falhou";
            g_clear_error(&error);
            return fail(text);
        }
        return {};
    });
}

Status GtkDesktop::set_web_view_background_impl(std::string_view label, Rgba colour) {
    return with_window_status(*m_impl, label, [&](WindowRecord* r) -> Status {
        const GdkRGBA rgba = to_gdk(colour);
        webkit_web_view_set_background_color(r->view, &rgba);
        return {};
    });
}

Status GtkDesktop::set_window_dark_impl(std::string_view label, bool dark) {
    return with_window_status(*m_impl, label, [&](WindowRecord* r) -> Status {
        // The frame's look is a property of the native window: realise a window that is
        // still hidden so the property is there when it is first shown.
        GtkWidget* widget = GTK_WIDGET(r->window);
        // Realising creates the GdkWindow even for a window that is still hidden.
        gtk_widget_realize(widget);
        if (set_x11_theme_variant(gtk_widget_get_window(widget), dark ? "dark" : "light")) return {};
        return fail("window theme not supported by this display");
    });
}

Status GtkDesktop::build_window_impl(const WindowSpec& spec) {
    return m_impl->on_main_sync([&] { return m_impl->create_window(spec); });
}

Status GtkDesktop::close_window_impl(std::string_view label) {
    return with_window(*m_impl, label, [](WindowRecord* r) {
        // The same path as the close operation: the close handler may veto, and only otherwise is
        // the window destroyed.
        if (!on_delete_event(GTK_WIDGET(r->window), nullptr, r)) gtk_widget_destroy(GTK_WIDGET(r->window));
    });
}

bool GtkDesktop::is_window_minimized_impl(std::string_view label) {
    return m_impl->on_main_sync([&] {
        WindowRecord* record = m_impl->find(label);
        // A window never realised has no GdkWindow and counts as not minimised.
        GdkWindow* window = record ? gtk_widget_get_window(GTK_WIDGET(record->window)) : nullptr;
        return window && (gdk_window_get_state(window) & GDK_WINDOW_STATE_ICONIFIED) != 0;
    });
}

bool GtkDesktop::is_window_focused_impl(std::string_view label) {
    return m_impl->on_main_sync([&] {
        WindowRecord* record = m_impl->find(label);
        return record && window_has_input_focus(record->window);
    });
}

Status GtkDesktop::set_always_on_top_impl(std::string_view label, bool on) {
    return with_window(*m_impl, label, [&](WindowRecord* r) { gtk_window_set_keep_above(r->window, on); });
}

Status GtkDesktop::set_window_size_impl(std::string_view label, double width, double height) {
    // Rounded to the nearest integer and clamped to at least 1: 799.5 gives 800, and 0.4 gives 0
    // and then 1.
    const int w = std::max(1, static_cast<int>(std::lround(width)));
    const int h = std::max(1, static_cast<int>(std::lround(height)));
    return with_window(*m_impl, label, [&](WindowRecord* r) {
        if (r->fixed_size) set_fixed_size(r->window, w, h);
        gtk_window_resize(r->window, w, h);
    });
}

Status GtkDesktop::set_window_position_impl(std::string_view label, int x, int y) {
    return with_window(*m_impl, label, [&](WindowRecord* r) {
        // GTK 3 places windows in logical pixels: whole multiples of the scale factor.
        const int scale = std::max(1, gtk_widget_get_scale_factor(GTK_WIDGET(r->window)));
        auto logical = [scale](int physical) {
            return physical >= 0 ? physical / scale : -((-physical + scale - 1) / scale);
        };
        gtk_window_move(r->window, logical(x), logical(y));
    });
}

std::optional<MonitorArea> GtkDesktop::primary_monitor_impl() {
    return m_impl->on_main_sync([]() -> std::optional<MonitorArea> {
        GdkDisplay* display = gdk_display_get_default();
        GdkMonitor* monitor = display ? gdk_display_get_primary_monitor(display) : nullptr;
        if (!monitor) return std::nullopt;
        GdkRectangle area{};
        gdk_monitor_get_workarea(monitor, &area);
        const int scale = std::max(1, gdk_monitor_get_scale_factor(monitor));
        // The work area is in logical pixels and is multiplied back to physical ones: at scale 2,
        // a width of 960 gives 1920.
        return MonitorArea{static_cast<double>(scale), area.x * scale, area.y * scale, area.width * scale,
                           area.height * scale};
    });
}

Status GtkDesktop::show_notification_impl(const ToastContent& content, ToastActivated on_activated) {
    return show_freedesktop_notification(content, std::move(on_activated));
}

namespace {

GtkHotkeys& hotkeys_of(GtkDesktop::Impl& impl) {
    // Created lazily on the main thread. Its callback checks handlers.on_shortcut at each event,
    // so a handler set later is still reached.
    if (!impl.hotkeys) {
        impl.hotkeys = std::make_unique<GtkHotkeys>([&impl](const Shortcut& shortcut, ShortcutState state) {
            if (impl.handlers.on_shortcut) impl.handlers.on_shortcut(shortcut, state);
        });
    }
    return *impl.hotkeys;
}

// A request the main loop drops unrun (the program is ending) is a failed one.
template <class F>
auto on_main_or(GtkDesktop::Impl& impl, decltype(std::declval<F>()()) dropped, F fn) -> decltype(fn()) {
    try {
        // Turns a broken promise, raised when the loop drops the task unrun, into the dropped
        // value instead of an exception.
        return impl.on_main_sync(std::move(fn));
    } catch (const std::future_error&) {
        return dropped;
    }
}

}  // namespace

Status GtkDesktop::register_shortcut_impl(const Shortcut& shortcut) {
    return on_main_or(*m_impl, Status(fail("the main thread did not answer")),
                      [&]() -> Status { return hotkeys_of(*m_impl).bind(shortcut); });
}

Status GtkDesktop::unregister_shortcut_impl(const Shortcut& shortcut) {
    return on_main_or(*m_impl, Status(fail("the main thread did not answer")), [&]() -> Status {
        hotkeys_of(*m_impl).unbind(shortcut);
        return {};
    });
}

bool GtkDesktop::is_shortcut_registered_impl(const Shortcut& shortcut) {
    // Hotkeys that were never made mean nothing is bound, and asking creates nothing.
    return on_main_or(*m_impl, false, [&] { return m_impl->hotkeys && m_impl->hotkeys->is_bound(shortcut); });
}

Status GtkDesktop::create_tray_impl(TraySpec spec) {
    return m_impl->on_main_sync([&]() -> Status {
        // Only one tray icon exists at a time; a second create fails.
        if (m_tray) return fail("the notification-area icon exists already");
        auto tray = GtkTray::create(std::move(spec));
        if (!tray) return tray.failure();
        m_tray = std::move(*tray);
        return {};
    });
}

bool GtkDesktop::has_tray_impl(std::string_view id) {
    return m_impl->on_main_sync([&] { return m_tray && m_tray->id() == id; });
}

Status GtkDesktop::set_tray_tooltip_impl(std::string_view id, std::string_view text) {
    return m_impl->on_main_sync([&]() -> Status {
        if (!m_tray || m_tray->id() != id) return fail("tray not found: " + std::string(id));
        return m_tray->set_tooltip(text);
    });
}

Status GtkDesktop::set_tray_item_text_impl(std::string_view item_id, std::string_view text) {
    return m_impl->on_main_sync([&]() -> Status {
        if (!m_tray) return fail("tray not found");
        // The item calls need any tray to exist but do not check its id.
        return m_tray->set_item_text(item_id, text);
    });
}

Status GtkDesktop::set_tray_item_enabled_impl(std::string_view item_id, bool enabled) {
    return m_impl->on_main_sync([&]() -> Status {
        if (!m_tray) return fail("tray not found");
        return m_tray->set_item_enabled(item_id, enabled);
    });
}

}  // namespace orvalis::platform::gtk
