#pragma once

namespace orvalis::platform::gtk {

// Injected at document start into the app's own pages: defines `window.orvalisHost`.
extern const char* const bridge_script;

}  // namespace orvalis::platform::gtk
