#pragma once

#include <future>
#include <string>

#include "platform/gl_renderer.h"

namespace orvalis::platform::gtk {

// The renderer string of the first GPU that EGL offers, or empty when there is none
// that works (only software devices, or no GL at all). Asked on displays of its own,
// so any thread may ask.
std::string query_gl_renderer();

// The web views' policy: ORVALIS_GL_POLICY ("never" or "default") when set, else from
// the renderer, asked on a thread of its own so that start-up does not wait for it.
std::shared_future<GlPolicy> find_gl_policy();

}  // namespace orvalis::platform::gtk
