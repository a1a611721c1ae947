// The yardstick for start-up and memory: a bare WebKitGTK window that loads one page
// and shows itself when that page's first script runs. It takes the program's own GL
// policy (found the same way, or forced by ORVALIS_GL_POLICY), so that both sides of
// a comparison draw alike.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "platform/gtk/gl_probe.h"

namespace {

gboolean on_ready(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply, gpointer window) {
    gtk_widget_show_all(GTK_WIDGET(window));
    JSCValue* answer = jsc_value_new_null(jsc_value_get_context(value));
    webkit_script_message_reply_return_value(reply, answer);
    g_object_unref(answer);
    return TRUE;
}

}  // namespace

int main(int argc, char** argv) {
    const auto policy = orvalis::platform::gtk::find_gl_policy();
    gtk_init(&argc, &argv);
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), "bare-webview");
    gtk_window_set_default_size(GTK_WINDOW(window), 1440, 900);
    WebKitUserContentManager* content = webkit_user_content_manager_new();
    g_signal_connect(content, "script-message-with-reply-received::ready", G_CALLBACK(on_ready), window);
    webkit_user_content_manager_register_script_message_handler_with_reply(content, "ready", nullptr);
    WebKitSettings* settings = webkit_settings_new();
    if (policy.get() == orvalis::platform::GlPolicy::never) {
        webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    }
    GtkWidget* view =
        GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "user-content-manager", content, "settings", settings, nullptr));
    g_object_unref(settings);
    gtk_container_add(GTK_CONTAINER(window), view);
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
    webkit_web_view_load_html(WEBKIT_WEB_VIEW(view),
                              "<!doctype html><html><body><p>bare</p>"
                              "<script>window.webkit.messageHandlers.ready.postMessage(1);</script></body></html>",
                              "http://localhost/");
    gtk_widget_show(view);
    gtk_main();
    return 0;
}
