#pragma once

#include <optional>
#include <string_view>

namespace orvalis::platform {

// What the web views are told about hardware acceleration.
enum class GlPolicy {
    engine_default,  // WebKit's own choice: composite with GL
    never,           // draw without GL compositing
};

// True when a GL renderer string names a software rasteriser; an empty string (no GL
// at all) counts as software too.
bool is_software_renderer(std::string_view renderer);

// The policy for a display whose GL renderer is `renderer`: compositing through a
// software rasteriser costs more time and memory than drawing without it.
GlPolicy gl_policy_for(std::string_view renderer);

// An explicit choice ("never" or "default"), for comparing the two modes; nothing for
// an absent or unknown value.
std::optional<GlPolicy> parse_gl_policy(std::string_view text);

}  // namespace orvalis::platform
