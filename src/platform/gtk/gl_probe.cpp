/*
 * Finds the GL renderer of the first usable hardware device through EGL alone, and from it the web
 * views' GL policy. When the client extensions allow it, query_gl_renderer enumerates EGL devices
 * and skips software ones. For each candidate it initialises that device's display, makes a
 * throw-away GLES 2 context current and reads the renderer string. Without enumeration it asks the
 * default display instead. find_gl_policy answers at once from the environment override, or runs
 * that probe on a detached thread and hands the result back through a shared future.
 */
#include "platform/gtk/gl_probe.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <system_error>
#include <thread>
#include <vector>

namespace orvalis::platform::gtk {

namespace {

// From the GL headers, which the host does not otherwise need.
constexpr unsigned int gl_renderer_name = 0x1F01;
using GetString = const unsigned char* (*)(unsigned int);

// Whole-word search in a space-separated extension list. For "EGL_KHR_a" in "EGL_KHR_ab
// EGL_KHR_a", the first hit fails because 'b' follows it, and the search resumes past it to the
// second hit, which is bounded by a space and the end. A null list, as EGL returns on failure,
// holds nothing.
bool in_list(const char* list, const char* name) {
    if (!list) return false;
    const std::size_t length = std::strlen(name);
    for (const char* at = std::strstr(list, name); at; at = std::strstr(at + length, name)) {
        const bool starts = at == list || at[-1] == ' ';
        const bool ends = at[length] == '\0' || at[length] == ' ';
        if (starts && ends) return true;
    }
    return false;
}

// The renderer of an initialised display, through a throw-away GLES context.
std::string renderer_of(EGLDisplay display) {
    // GLES must be the bound API for the context created below to be a GLES one.
    if (!eglBindAPI(EGL_OPENGL_ES_API)) return {};
    const bool surfaceless = in_list(eglQueryString(display, EGL_EXTENSIONS), "EGL_KHR_surfaceless_context");
    // With surfaceless contexts, a surface type of 0 asks for no surface support at all; otherwise
    // the config must be able to back the 1×1 pbuffer made further down.
    const EGLint config_wanted[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_ES2_BIT, EGL_SURFACE_TYPE,
                                    surfaceless ? 0 : EGL_PBUFFER_BIT, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint configs = 0;
    if (!eglChooseConfig(display, config_wanted, &config, 1, &configs) || configs < 1) return {};
    const EGLint context_wanted[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
    EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, context_wanted);
    if (context == EGL_NO_CONTEXT) return {};
    EGLSurface surface = EGL_NO_SURFACE;
    if (!surfaceless) {
        const EGLint size[] = {EGL_WIDTH, 1, EGL_HEIGHT, 1, EGL_NONE};
        surface = eglCreatePbufferSurface(display, config, size);
    }
    std::string renderer;
    // Without surfaceless support, a failed pbuffer leaves nothing to make current, and the
    // renderer stays empty.
    if ((surfaceless || surface != EGL_NO_SURFACE) && eglMakeCurrent(display, surface, surface, context)) {
        // glGetString is looked up at run time, so the host needs no link to a GL library.
        auto get_string = reinterpret_cast<GetString>(eglGetProcAddress("glGetString"));
        const unsigned char* name = get_string ? get_string(gl_renderer_name) : nullptr;
        if (name) renderer = reinterpret_cast<const char*>(name);
        // The context is released from this thread before it and the surface are destroyed.
        eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    }
    if (surface != EGL_NO_SURFACE) eglDestroySurface(display, surface);
    eglDestroyContext(display, context);
    return renderer;
}

std::string renderer_of_display(EGLDisplay display) {
    // Each display is initialised and terminated within one call, so no EGL display state outlives
    // a single probe.
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, nullptr, nullptr)) return {};
    std::string renderer = renderer_of(display);
    eglTerminate(display);
    return renderer;
}

}  // namespace

std::string query_gl_renderer() {
    // Querying EGL_NO_DISPLAY returns the client extensions, those of the EGL library itself
    // rather than of any display.
    const char* client = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    auto query_devices = reinterpret_cast<PFNEGLQUERYDEVICESEXTPROC>(eglGetProcAddress("eglQueryDevicesEXT"));
    auto device_string = reinterpret_cast<PFNEGLQUERYDEVICESTRINGEXTPROC>(eglGetProcAddress("eglQueryDeviceStringEXT"));
    std::string renderer;
    if (in_list(client, "EGL_EXT_device_enumeration") && in_list(client, "EGL_EXT_platform_device") &&
        query_devices && device_string) {
        // Devices are listed without starting any driver. A software device is never
        // started: its renderer is a rasteriser on the CPU by definition, and starting
        // one takes the better part of a second.
        EGLint count = 0;
        if (query_devices(0, nullptr, &count) && count > 0) {
            std::vector<EGLDeviceEXT> devices(static_cast<std::size_t>(count));
            if (!query_devices(count, devices.data(), &count)) count = 0;
            // The loop stops at the first device that yields a non-empty renderer; a device whose
            // probe fails is passed over and the next one is tried.
            for (EGLint i = 0; i < count && renderer.empty(); ++i) {
                if (in_list(device_string(devices[i], EGL_EXTENSIONS), "EGL_MESA_device_software")) continue;
                renderer = renderer_of_display(eglGetPlatformDisplay(EGL_PLATFORM_DEVICE_EXT, devices[i], nullptr));
            }
        }
    } else {
        // An EGL without device enumeration: the default display's own renderer.
        renderer = renderer_of_display(eglGetDisplay(EGL_DEFAULT_DISPLAY));
    }
    // Drops the per-thread state EGL kept for the calling thread, which is usually the short-lived
    // probe thread.
    eglReleaseThread();
    return renderer;
}

std::shared_future<GlPolicy> find_gl_policy() {
    auto promise = std::make_shared<std::promise<GlPolicy>>();
    std::shared_future<GlPolicy> policy = promise->get_future().share();
    // An override that parses to a policy settles the future before this returns, and no probe
    // runs at all.
    const char* forced = std::getenv("ORVALIS_GL_POLICY");
    if (auto chosen = parse_gl_policy(forced ? forced : "")) {
        promise->set_value(*chosen);
        return policy;
    }
    try {
        // The promise is shared with the detached thread, so it outlives this function; a caller
        // of get blocks until the probe finishes.
        std::thread([promise] { promise->set_value(gl_policy_for(query_gl_renderer())); }).detach();
    } catch (const std::system_error&) {
        // When no thread can be started, the engine's default is set, so the future never stays
        // unset.
        promise->set_value(GlPolicy::engine_default);
    }
    return policy;
}

}  // namespace orvalis::platform::gtk
