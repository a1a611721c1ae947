#pragma once

#include <string_view>

#include "app/host.h"
#include "platform/desktop.h"

namespace orvalis::system {

// What shows of a window before and around its page, per theme.
platform::Rgba theme_background(bool dark);

// The colours and the theme of one window; every failure is ignored, and the web
// view's background is set only once the window's own was.
void apply_window_theme(platform::Desktop& desktop, std::string_view label, bool dark);

// Remembers the theme in the state, for windows built later, and applies it to every
// window that holds a web view.
void set_window_theme(Host& host, bool dark);

}  // namespace orvalis::system
