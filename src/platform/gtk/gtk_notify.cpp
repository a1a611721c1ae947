#include "platform/gtk/gtk_notify.h"

#include <libnotify/notify.h>

#include <memory>
#include <mutex>

namespace orvalis::platform::gtk {

namespace {

// libnotify keeps its connection and its server details in unguarded globals.
std::mutex notify_mutex;

// The freedesktop sound theme has no reminder sound; the alarm clock's is nearest.
constexpr const char* reminder_sound = "alarm-clock-elapsed";
// The action servers run when the notification's body is clicked.
constexpr const char* body_action = "default";

struct Activation {
    ToastActivated callback;
};

void on_action(NotifyNotification*, char* action, gpointer data) {
    auto* activation = static_cast<std::shared_ptr<Activation>*>(data);
    if (!(*activation)->callback) return;
    if (g_strcmp0(action, body_action) == 0) {
        (*activation)->callback(std::nullopt);
    } else {
        (*activation)->callback(std::string(action ? action : ""));
    }
}

void free_activation(gpointer data) { delete static_cast<std::shared_ptr<Activation>*>(data); }

gpointer share(const std::shared_ptr<Activation>& activation) { return new std::shared_ptr<Activation>(activation); }

// The notification's actions reach us only while the object lives, so it is kept
// until the server reports it closed; released from the loop, outside the signal.
void on_closed(NotifyNotification* notification, gpointer) {
    g_idle_add(
        [](gpointer data) -> gboolean {
            g_object_unref(data);
            return G_SOURCE_REMOVE;
        },
        notification);
}

std::string error_text(const GError* error) {
    if (!error) return "notify_notification_show falhou";
    return std::string(g_quark_to_string(error->domain)) + " (" + std::to_string(error->code) + "): " +
           error->message;
}

}  // namespace

Status show_freedesktop_notification(const ToastContent& content, ToastActivated on_activated) {
    std::lock_guard guard(notify_mutex);
    if (!notify_is_initted() && !notify_init(content.app_name.c_str())) return fail("notify_init falhou");

    NotifyNotification* notification = notify_notification_new(
        content.title.c_str(), content.body.c_str(), content.image ? content.image->c_str() : nullptr);
    notify_notification_set_hint_string(notification, "desktop-entry", content.app_id.c_str());
    if (content.silent) {
        notify_notification_set_hint(notification, "suppress-sound", g_variant_new_boolean(TRUE));
    } else {
        notify_notification_set_hint_string(notification, "sound-name", reminder_sound);
    }
    if (content.reminder_scenario) {
        // Critical notifications stay on screen until the user acts on them.
        notify_notification_set_urgency(notification, NOTIFY_URGENCY_CRITICAL);
        notify_notification_set_timeout(notification, NOTIFY_EXPIRES_NEVER);
    } else {
        notify_notification_set_urgency(notification, NOTIFY_URGENCY_NORMAL);
    }

    auto activation = std::make_shared<Activation>(Activation{std::move(on_activated)});
    std::string body_caption;
    for (const ToastButton& button : content.buttons) {
        notify_notification_add_action(notification, button.argument.c_str(), button.caption.c_str(), on_action,
                                       share(activation), free_activation);
        body_caption = button.caption;
    }
    notify_notification_add_action(notification, body_action, body_caption.c_str(), on_action, share(activation),
                                   free_activation);

    // One reference for the caller and one held until the server reports the toast closed.
    g_object_ref(notification);
    const gulong closed = g_signal_connect(notification, "closed", G_CALLBACK(on_closed), nullptr);
    GError* error = nullptr;
    const bool shown = notify_notification_show(notification, &error);
    if (!shown) {
        g_signal_handler_disconnect(notification, closed);
        g_object_unref(notification);
    }
    g_object_unref(notification);
    if (!shown) {
        std::string text = error_text(error);
        g_clear_error(&error);
        return fail(text);
    }
    return {};
}

}  // namespace orvalis::platform::gtk
