/*
 * Applies a light or dark theme to windows. theme_background picks one opaque colour per theme,
 * apply_window_theme sets it and the dark flag on one window, and set_window_theme stores the
 * choice and applies it to every web-view window.
 */
#include "system/window_theme.h"

namespace orvalis::system {

platform::Rgba theme_background(bool dark) {
    return dark ? platform::Rgba{11, 17, 25, 255} : platform::Rgba{238, 241, 244, 255};
}

void apply_window_theme(platform::Desktop& desktop, std::string_view label, bool dark) {
    const platform::Rgba colour = theme_background(dark);
    if (desktop.set_window_background(label, colour)) (void)desktop.set_web_view_background(label, colour);
    (void)desktop.set_window_dark(label, dark);
}

void set_window_theme(Host& host, bool dark) {
    host.state.dark_theme.set(dark);
    for (const std::string& label : host.desktop.web_view_windows()) apply_window_theme(host.desktop, label, dark);
}

}  // namespace orvalis::system
