#pragma once

#include "core/result.h"
#include "platform/desktop.h"

namespace orvalis::platform::gtk {

// Shows a toast as a freedesktop notification, from any thread. Fails with the
// notification service's own error, e.g. when no notification daemon runs.
Status show_freedesktop_notification(const ToastContent& content, ToastActivated on_activated);

}  // namespace orvalis::platform::gtk
