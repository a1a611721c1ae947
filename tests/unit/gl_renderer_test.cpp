/*
 * Checks how renderer strings reported by a GL driver are classed as software or hardware, that
 * each class maps to one GL policy, and that only two exact words parse as a policy.
 */
#include <gtest/gtest.h>

#include "platform/gl_renderer.h"

namespace orvalis::platform {
namespace {

// Renderer strings as drivers report them.
TEST(GlRendererTest, SoftwareRasterisersAndNoGlAreSoftwareRealGpusAreNot) {
    // Software cases include names in any letter case, a software rasteriser wrapped inside a
    // layered renderer's string, and empty or blank strings; a hardware name wrapped in a
    // translation layer stays hardware.
    const std::pair<const char*, bool> cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
        {"LLVMPIPE (LLVM 19.1.7, 128 bits)", true},
        {"softpipe", true},
        {"Software Rasterizer", true},
        {"Mesa X11 swrast", true},
        {"SwiftShader Device (Subzero)", true},
        {"ANGLE (Google, Vulkan 1.3.0 (SwiftShader Device (Subzero) (0x0000C0DE)), SwiftShader driver)", true},
        {"zink Vulkan 1.3(llvmpipe (LLVM 15.0.6, 256 bits) (MESA_LLVMPIPE))", true},
        {"D3D12 (Microsoft Basic Render Driver)", true},
        {"GDI Generic", true},
        {"Apple Software Renderer", true},
        {"", true},
        {"  ", true},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
        {"AMD Radeon RX 6600 (radeonsi, navi23, LLVM 15.0.6, DRM 3.49, 6.1.0-18-amd64)", false},
        {"NVIDIA GeForce RTX 3060/PCIe/SSE2", false},
        {"virgl (AMD Radeon Graphics)", false},
        {"D3D12 (NVIDIA GeForce GTX 1650)", false},
        {"Apple M1", false},
        {"Mali-G52 (Panfrost)", false},
    };
    for (const auto& [renderer, software] : cases) {
        EXPECT_EQ(is_software_renderer(renderer), software) << '"' << renderer << '"';
        // The policy follows the classification alone: software gives never, anything else the
        // engine default.
        EXPECT_EQ(gl_policy_for(renderer), software ? GlPolicy::never : GlPolicy::engine_default) << renderer;
    }
}

TEST(GlRendererTest, OnlyTheTwoNamedPoliciesAreAChoice) {
    EXPECT_EQ(parse_gl_policy("never"), GlPolicy::never);
    EXPECT_EQ(parse_gl_policy("default"), GlPolicy::engine_default);
    // Matching is exact, so a capital letter, a leading space and the empty string all give no
    // policy.
    for (const char* other : {"", "Never", "always", "on", " never"}) EXPECT_EQ(parse_gl_policy(other), std::nullopt) << other;
}

}  // namespace
}  // namespace orvalis::platform
