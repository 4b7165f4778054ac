// Which of SDL's renderers draws the sdl host's picture. Where the machine's GL is a software
// rasteriser (Mesa's llvmpipe, softpipe or swrast: virtual machines, remote desktops, old
// laptops), GL costs far more than SDL's own software renderer writing straight into the
// window's memory (XShm on X11): 1.5 cores against a quarter of one for the same frames.
// Without a GPU's device node (a DRM render node, NVIDIA's device) GL can only be software,
// and that is the software renderer without asking GL anything (asking loads Mesa and LLVM
// for the rest of the run, some 60 MB). With one, a GL context is made on the window for a
// moment and asked its renderer's name; a GPU keeps the accelerated renderer.
// SDL_RENDER_DRIVER in the environment skips all this, and SDL_FRAMEBUFFER_ACCELERATION
// there wins over the hint set here.
#include <dirent.h>
#include <sys/stat.h>

#include <cctype>
#include <cstring>
#include <initializer_list>
#include <string>

#include "sdl_host.h"

namespace sdl_host {
namespace {

std::string g_devices = "/dev";

bool forced_by_environment() {
    const char* forced = SDL_getenv("SDL_RENDER_DRIVER");
    return forced && *forced;
}

// A DRM render node (dri/renderD128...) or NVIDIA's device under the devices folder.
bool gpu_device_present() {
    struct stat st;
    if (stat((g_devices + "/nvidia0").c_str(), &st) == 0) return true;
    DIR* dri = opendir((g_devices + "/dri").c_str());
    if (!dri) return false;
    bool found = false;
    while (const dirent* e = readdir(dri))
        if (std::strncmp(e->d_name, "renderD", 7) == 0) found = true;
    closedir(dri);
    return found;
}

// The GL_RENDERER string of a context made on the window and let go at once; empty when the
// window has no GL or no context can be made.
std::string gl_renderer_name() {
    if (!(SDL_GetWindowFlags(state.window) & SDL_WINDOW_OPENGL)) return "";
    SDL_GLContext context = SDL_GL_CreateContext(state.window);
    if (!context) return "";
    constexpr unsigned kGlRenderer = 0x1F01;
    using GetString = const unsigned char*(SDLCALL*)(unsigned);
    const auto get_string = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const unsigned char* name = get_string ? get_string(kGlRenderer) : nullptr;
    std::string result = name ? reinterpret_cast<const char*>(name) : "";
    SDL_GL_MakeCurrent(state.window, nullptr);
    SDL_GL_DeleteContext(context);
    return result;
}

void say_choice(const char* renderer, const std::string& why) {
    host::debug_output((std::string("Tublo: picture: ") + renderer + " (" + why + ")\n").c_str());
}

}  // namespace

bool software_gl(const char* gl_renderer) {
    if (!gl_renderer) return false;
    std::string name(gl_renderer);
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // Mesa's three software rasterisers, the old classic one by its long name, and the
    // one Windows' WSL offers through D3D12 when there is no GPU.
    for (const char* software :
         {"llvmpipe", "softpipe", "swrast", "software rasterizer", "basic render driver"})
        if (name.find(software) != std::string::npos) return true;
    return false;
}

void set_device_folder(const char* folder) { g_devices = folder ? folder : "/dev"; }

bool gl_worth_asking() { return !forced_by_environment() && gpu_device_present(); }

bool choose_renderer() {
    std::string why = "named by SDL_RENDER_DRIVER";
    if (!forced_by_environment()) {
        bool software = true;
        why = "no GPU device";
        if (gl_worth_asking()) {
            const std::string gl = gl_renderer_name();
            software = gl.empty() || software_gl(gl.c_str());
            why = gl.empty() ? "no GL" : "GL: " + gl;
        }
        if (software) {
            // The window's memory itself, not a GL texture standing for it.
            SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
            state.renderer = SDL_CreateRenderer(state.window, -1, SDL_RENDERER_SOFTWARE);
        }
    }
    if (!state.renderer)
        state.renderer =
            SDL_CreateRenderer(state.window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!state.renderer) state.renderer = SDL_CreateRenderer(state.window, -1, SDL_RENDERER_SOFTWARE);
    if (!state.renderer) return false;
    SDL_RendererInfo info;
    say_choice(SDL_GetRendererInfo(state.renderer, &info) == 0 && info.name ? info.name : "?", why);
    return true;
}

}  // namespace sdl_host
