#include "platform/gl_renderer.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace orvalis::platform {

namespace {

// Renderer names of the rasterisers that run on the CPU: Mesa's llvmpipe, softpipe and
// the older swrast ("Software Rasterizer"), Google's SwiftShader (also behind ANGLE),
// Microsoft's WARP ("Basic Render Driver", seen through D3D12 on WSL) and GDI, Apple's
// software renderer. Zink and ANGLE name the driver beneath them, so they match too.
constexpr std::string_view software_names[] = {
    "llvmpipe",  "softpipe",           "swrast",        "software rasterizer", "swiftshader",
    "lavapipe",  "basic render driver", "gdi generic",   "apple software renderer",
};

std::string lowered(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}

}  // namespace

bool is_software_renderer(std::string_view renderer) {
    const std::string name = lowered(renderer);
    if (name.find_first_not_of(" \t") == std::string::npos) return true;
    return std::any_of(std::begin(software_names), std::end(software_names),
                       [&](std::string_view software) { return name.find(software) != std::string::npos; });
}

GlPolicy gl_policy_for(std::string_view renderer) {
    return is_software_renderer(renderer) ? GlPolicy::never : GlPolicy::engine_default;
}

std::optional<GlPolicy> parse_gl_policy(std::string_view text) {
    if (text == "never") return GlPolicy::never;
    if (text == "default") return GlPolicy::engine_default;
    return std::nullopt;
}

}  // namespace orvalis::platform
