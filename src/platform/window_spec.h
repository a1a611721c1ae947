/*
 * Plain settings from which one window is built: its label, title, embedded page, size and minimum
 * size, and flags for placement, visibility, frame, sizing controls, stacking, taskbar,
 * drag-and-drop and zoom keys.
 */
#pragma once

#include <string>

namespace orvalis::platform {

struct WindowSpec {
    std::string label;
    std::string title;
    std::string page;  // path of the embedded page, e.g. "index.html"
    int width = 800;
    int height = 600;
    int min_width = 0;
    int min_height = 0;
    bool center = true;
    bool visible = true;
    bool decorations = true;
    bool shadow = true;
    bool resizable = true;
    bool minimizable = true;
    bool maximizable = true;
    bool always_on_top = false;
    bool skip_taskbar = false;
    bool drag_drop = true;
    bool zoom_hotkeys = true;
};

}  // namespace orvalis::platform
