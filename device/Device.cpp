/*
 * Starts and stops the graphics device and runs the frame around the caller's drawing.
 * initialize() opens SDL video, a window and an OpenGL 4.5 context, then makes the shared GPU
 * objects and begins a first frame. After that, frameBegin() resets the context to a known state
 * and frameEnd() records the time, copies the back buffer to the window and handles messages.
 * Everything lives in one static state that deviceState() hands out by reference. shutdown() must
 * release the GPU objects while the context still exists, so its order matters.
 */
#include "device/Device.h"

#include <SDL2/SDL.h>
#include <epoxy/gl.h>
#include <malloc.h>

#include <atomic>
#include <csignal>
#include <cstring>

#include "device/BuiltinShaders.h"
#include "device/DeviceState.h"
#include "device/Draw.h"
#include "device/GlCheck.h"
#include "device/GpuSkinning.h"
#include "device/InputLayoutData.h"
#include "device/MainThread.h"
#include "device/Window.h"
#include "device/debugPrint.h"
#include "platform/Clock.h"

namespace Zarnik {

namespace {

// Static, so it is destroyed at program exit; objects still held then would outlive their context
// unless shutdown() ran first.
DEVICE_STATE_T gState;

// Set from signal handlers, so it must be a lock-free atomic and nothing else.
std::atomic<bool> gQuitFlag{false};
// An atomic that used a lock could deadlock if the signal arrived while the interrupted thread
// held it.
static_assert(std::atomic<bool>::is_always_lock_free);

// The handlers that were in place before initialize(), put back by restoreQuitSignals().
struct sigaction gOldInterrupt;
struct sigaction gOldTerminate;
bool gSignalsInstalled = false;

void onQuitSignal(int) {
    gQuitFlag.store(true, std::memory_order_relaxed);
}

// Mesa's software rasteriser bins every frame into heap blocks (tens of MB for a frame of
// effects) and frees them after each flush. With glibc's default thresholds the freed top of
// the heap goes back to the kernel, so the next frame faults in and zeroes the same pages again
// (a frame of 256 rings took ten times as long that way). Fixed thresholds keep that memory
// for the next frame.
void keepFrameMemory() {
#ifdef __GLIBC__
    // 32 MiB and 256 MiB. Blocks below the first stay in the heap instead of getting their own
    // mapping, and the heap's top is given back only beyond the second. Setting either also stops
    // glibc from adjusting the thresholds itself.
    constexpr int kMmapThreshold = 32 << 20;
    constexpr int kTrimThreshold = 256 << 20;
    mallopt(M_MMAP_THRESHOLD, kMmapThreshold);
    mallopt(M_TRIM_THRESHOLD, kTrimThreshold);
#endif
}

void installQuitSignals() {
    // A second install would save our own handler as the old one, and the original could no longer
    // be restored.
    if (gSignalsInstalled) return;
    struct sigaction action {};
    action.sa_handler = onQuitSignal;
    sigemptyset(&action.sa_mask);
    // System calls interrupted by the signal resume where they can instead of failing with EINTR.
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, &gOldInterrupt);
    sigaction(SIGTERM, &action, &gOldTerminate);
    gSignalsInstalled = true;
}

void restoreQuitSignals() {
    if (!gSignalsInstalled) return;
    sigaction(SIGINT, &gOldInterrupt, nullptr);
    sigaction(SIGTERM, &gOldTerminate, nullptr);
    gSignalsInstalled = false;
}

// Three vertices (x, y, u, v) that cover the viewport with coordinates 0-1 across it.
constexpr float kFullScreenTriangle[12] = {-1.0f, 1.0f, 0.0f,  0.0f,  3.0f, 1.0f,
                                           2.0f,  0.0f, -1.0f, -3.0f, 0.0f, 2.0f};
// Missing normals and coordinates read zero, a missing colour opaque white.
constexpr float kAttributeDefaults[8] = {0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f};

// The getters return references, so an index out of range needs an empty pointer that lives as
// long as the program.
const std::shared_ptr<CShader> kNoShader;
const std::shared_ptr<CConstantBuffer> kNoBuffer;

// Undoes the window-system part of a failed start.
void closeVideo() {
    // The context goes before its window, and the window before the video subsystem. A window
    // supplied by the caller is forgotten but not destroyed. Each field is cleared, so a second
    // call does nothing.
    if (gState.context) SDL_GL_DeleteContext(gState.context);
    gState.context = nullptr;
    if (gState.window && gState.ownWindow) SDL_DestroyWindow(gState.window);
    gState.window = nullptr;
    gState.ownWindow = false;
    if (gState.videoStarted) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    gState.videoStarted = false;
}

// The video driver was named by the user (SDL_VIDEODRIVER) or by the program's own hint.
bool isVideoDriverRequested() {
    const char* driver = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    return driver != nullptr && driver[0] != '\0';
}

bool failStart(const char* what) {
    // The SDL error is printed before closeVideo(), whose own SDL calls could replace it.
    debugPrint("%s (%s)", what, SDL_GetError());
    closeVideo();
    return false;
}

// A device-only start ignores the mode and show command and stays hidden. Otherwise, mode 0 with
// resizable set and show command 3 gives an OpenGL window that is resizable and maximized. Show
// commands not listed add no flag.
uint32_t windowFlagsFor(const INITIALIZE_PARAM_T& param) {
    uint32_t flags = SDL_WINDOW_OPENGL;
    if (param.deviceOnly) return flags | SDL_WINDOW_HIDDEN;
    if (param.windowMode == 1) flags |= SDL_WINDOW_BORDERLESS;
    if (param.windowMode == 0 && param.resizable) flags |= SDL_WINDOW_RESIZABLE;
    switch (param.showCommand) {
        case 0:
            flags |= SDL_WINDOW_HIDDEN;
            break;
        case 2:
        case 6:
        case 7:
            flags |= SDL_WINDOW_MINIMIZED;
            break;
        case 3:
            flags |= SDL_WINDOW_MAXIMIZED;
            break;
        default:
            break;
    }
    return flags;
}

SDL_Window* createMainWindow(const INITIALIZE_PARAM_T& param) {
    if (param.deviceOnly) {
        // A context needs a window to be made current, so a device-only start gets a hidden one of
        // 1 by 1.
        return SDL_CreateWindow(param.title.c_str(), 0, 0, 1, 1, windowFlagsFor(param));
    }
    int32_t rect[4];
    computeWindowRect(param.windowMode == 1 ? 1 : 0, static_cast<int32_t>(param.width),
                      static_cast<int32_t>(param.height), param.centered, rect);
    // Only mode 1 takes its size from the computed rectangle. The other modes pass the requested
    // size and use the rectangle just for the position.
    const int32_t width = param.windowMode == 1 ? rect[2] - rect[0] : static_cast<int32_t>(param.width);
    const int32_t height = param.windowMode == 1 ? rect[3] - rect[1] : static_cast<int32_t>(param.height);
    SDL_Window* window =
        SDL_CreateWindow(param.title.c_str(), rect[0], rect[1], width, height, windowFlagsFor(param));
    if (window && param.icon) SDL_SetWindowIcon(window, param.icon);
    return window;
}

void createGpuObjects(const INITIALIZE_PARAM_T& param) {
    checkGlThread("createGpuObjects");
    // Puts the clip-space origin at the upper left and depth in 0 to 1, as Direct3D has them.
    // Matrices made for OpenGL's default -1 to 1 depth range would lose the near part of the
    // scene.
    glClipControl(GL_UPPER_LEFT, GL_ZERO_TO_ONE);
    if (gState.srgb) glEnable(GL_FRAMEBUFFER_SRGB);
    glCreateProgramPipelines(1, &gState.pipeline);
    glBindProgramPipeline(gState.pipeline);
    // A program set with glUseProgram takes precedence over the bound pipeline, so none may be in
    // use.
    glUseProgram(0);
    glCreateFramebuffers(1, &gState.drawFramebuffer);
    glCreateFramebuffers(1, &gState.readFramebuffer);
    checkGl("D3D11CreateDeviceAndSwapChain is failed.");

    auto data = std::make_shared<CRenderTargetData>(static_cast<int32_t>(gState.backBufferWidth),
                                                    static_cast<int32_t>(gState.backBufferHeight), 0,
                                                    gState.srgb ? 2 : 1);
    gState.backBuffer = std::make_shared<CRenderTarget>(std::move(data), 0, 7, 1, 1);
    gState.backBuffer->setDepthTarget(createDepthTarget(static_cast<int32_t>(gState.backBufferWidth),
                                                        static_cast<int32_t>(gState.backBufferHeight)));

    // The states are added in table order, so a mode's index in the table is also its index here.
    for (const BLEND_MODE_T& mode : gState.blendModes.modes())
        gState.blendStates.push_back(translateBlendMode(mode));

    const uint32_t sizes[3][2] = {{param.vertexRingBlockSize, param.vertexRingInitialSize},
                                  {param.indexRingBlockSize, param.indexRingInitialSize},
                                  {param.streamOutRingBlockSize, param.streamOutRingInitialSize}};
    for (int32_t kind = 0; kind < 3; ++kind) {
        // A block size of 0 leaves that ring null, which frameBegin() and getTransientRing() allow
        // for.
        if (sizes[kind][0] != 0)
            gState.rings[kind] = std::make_unique<CTransientRing>(kind, sizes[kind][0], sizes[kind][1]);
    }

    gState.fullScreenTriangle = createImmutableBuffer(0, kFullScreenTriangle, sizeof(kFullScreenTriangle));
    gState.attributeDefaults = createImmutableBuffer(0, kAttributeDefaults, sizeof(kAttributeDefaults));
    gState.inputLayout = std::make_shared<CInputLayout>(CInputLayoutData::standard());

    for (int32_t number = 0; number < DEVICE_STATE_T::kBuiltinShaderCount; ++number) {
        gState.builtinShaders[number] = createBuiltinShader(number);
    }
    // Shaders 0 to 2 read five rows of 16 bytes, which makes 80; shader 3 reads seven, which makes
    // 112.
    gState.builtinBuffers[0] = createConstantBuffer(80);
    gState.builtinBuffers[1] = createConstantBuffer(112);
    if (param.gpuSkinning) gState.skinning = std::make_unique<CGpuSkinning>();
}

void present(uint32_t syncInterval) {
    checkGlThread("present");
    // A device-only start has no back buffer, so there is nothing to show.
    if (!gState.window || !gState.backBuffer) return;
    const int32_t interval = static_cast<int32_t>(syncInterval);
    // SDL is called only when the interval changes. initialize() sets the stored value to -1, so
    // the first present with interval 0 or 1 does set it.
    if (interval != gState.swapInterval) {
        // Drivers without that interval keep theirs; presenting goes on either way.
        SDL_GL_SetSwapInterval(interval);
        gState.swapInterval = interval;
    }
    int drawableWidth = 0, drawableHeight = 0;
    SDL_GL_GetDrawableSize(gState.window, &drawableWidth, &drawableHeight);
    // Attached again at each present, so the blit reads the texture the back buffer holds now.
    glNamedFramebufferTexture(gState.readFramebuffer, GL_COLOR_ATTACHMENT0,
                              gState.backBuffer->getData()->getTexture(), 0);
    glNamedFramebufferReadBuffer(gState.readFramebuffer, GL_COLOR_ATTACHMENT0);
    // The back buffer holds its top row first; the window's first row is its bottom. The
    // bytes go over unconverted, so an sRGB back buffer shows as it would on its own.
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_FRAMEBUFFER_SRGB);
    // A blit obeys the scissor test and the colour mask, so settings left by drawing could cut the
    // picture or drop channels.
    glColorMaski(0, GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    const GLint width = static_cast<GLint>(gState.backBufferWidth);
    const GLint height = static_cast<GLint>(gState.backBufferHeight);
    const bool sameSize = width == drawableWidth && height == drawableHeight;
    // The destination runs from drawableHeight down to 0, which flips the picture: in a window 720
    // high, the back buffer's row 0 lands in row 719, the top one. Unequal sizes are scaled with
    // linear filtering, equal ones copied exactly.
    glBlitNamedFramebuffer(gState.readFramebuffer, 0, 0, 0, width, height, 0, drawableHeight, drawableWidth,
                           0, GL_COLOR_BUFFER_BIT, sameSize ? GL_NEAREST : GL_LINEAR);
    if (gState.srgb) glEnable(GL_FRAMEBUFFER_SRGB);
    SDL_GL_SwapWindow(gState.window);
}

// The GPU state a frame starts from: no programs, textures, samplers, buffers or arrays.
void clearContextState() {
    checkGlThread("clearContextState");
    glBindVertexArray(0);
    // The pipeline object stays bound; only its stages are emptied.
    glUseProgramStages(gState.pipeline, GL_ALL_SHADER_BITS, 0);
    GLint units = 0;
    glGetIntegerv(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, &units);
    // Clears units 0 to 31 at most, though drivers offer more.
    for (GLint unit = 0; unit < units && unit < 32; ++unit) {
        glBindTextureUnit(static_cast<GLuint>(unit), 0);
        glBindSampler(static_cast<GLuint>(unit), 0);
    }
    for (GLuint slot = 0; slot < 14; ++slot) glBindBufferBase(GL_UNIFORM_BUFFER, slot, 0);
    // Extra colour targets 1 to 7 get blending off and full write masks. Target 0 is not touched
    // by this loop.
    for (GLuint target = 1; target < 8; ++target) {
        glDisablei(GL_BLEND, target);
        glColorMaski(target, GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    }
    // The CPU's record of bindings is emptied too, so it does not name buffers from the previous
    // frame.
    CURRENT_STATE_T& current = gState.current;
    for (auto& binding : current.vertexBuffers) binding = VERTEX_BINDING_T();
    current.indexBuffer = INDEX_BINDING_T();
}

}  // namespace

DEVICE_STATE_T& deviceState() {
    return gState;
}

// Brings the colour and depth textures to the size stored in the state, which must be set before
// the call. Does nothing without a back buffer, as after a device-only start.
void resizeBackBuffer() {
    if (!gState.backBuffer || !gState.backBuffer->getDepthTarget()) return;
    CURRENT_STATE_T& current = gState.current;
    // The caller's targets are remembered, unbound while the textures change and then bound again,
    // so a resize in mid-frame keeps drawing where it was.
    CRenderTarget* color = current.colorTarget;
    CDepthTarget* depth = current.depthTarget;
    setRenderTargetRaw(nullptr, nullptr);
    const auto width = static_cast<int32_t>(gState.backBufferWidth);
    const auto height = static_cast<int32_t>(gState.backBufferHeight);
    gState.backBuffer->getRenderTargetData()->resize(width, height);
    gState.backBuffer->getDepthTarget()->getDepthTargetData()->resize(width, height);
    setRenderTarget(color, depth);
}

// Reports failure in two ways: false, with a printed reason, when the display, window or context
// cannot be had, and an exception when making the GPU objects fails. Both leave the video system
// closed. A call on a running device shuts it down first.
bool initialize(const INITIALIZE_PARAM_T& param) {
    if (gState.initialized) shutdown();
    gQuitFlag.store(false);
    gState.statistics.reset();
    gState.current = CURRENT_STATE_T();
    gState.blendModes = CBlendModeTable(param.blendModes, param.blendModeCount);
    gState.blendStates.clear();
    gState.srgb = param.srgb;
    gState.gpuSkinning = param.gpuSkinning;
    gState.centered = param.centered;
    gState.resizable = param.resizable;
    gState.deviceOnly = param.deviceOnly;
    gState.windowMode = param.windowMode >= 0 && param.windowMode <= 2 ? param.windowMode : 0;
    gState.windowedWidth = static_cast<int32_t>(param.width);
    gState.windowedHeight = static_cast<int32_t>(param.height);
    // A texture cannot have a side of 0, so the back buffer is at least 1 by 1, while the windowed
    // size keeps the value as given.
    gState.backBufferWidth = param.width == 0 ? 1 : param.width;
    gState.backBufferHeight = param.height == 0 ? 1 : param.height;
    gState.swapInterval = -1;

    // Our own handlers turn SIGINT and SIGTERM into the quit flag, and a closed window is
    // only a message that hooks may answer.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        return failStart("No display: set SDL_VIDEODRIVER=offscreen to run headless");
    }
    gState.videoStarted = true;
    // SDL falls back to its offscreen driver when no display answers. A program that opens
    // no visible window unasked would look hung, so headless runs must ask for it.
    if (!isVideoDriverRequested() && std::strcmp(SDL_GetCurrentVideoDriver(), "offscreen") == 0) {
        SDL_SetError("no X11 or Wayland display answered");
        return failStart("No display: set SDL_VIDEODRIVER=offscreen to run headless");
    }
    // Version 4.5 is the first whose core has glClipControl and the glCreate and glNamed functions
    // used here.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 4);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 5);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    // Drawing goes to the back buffer and only its colour is copied over, so the window itself
    // needs no depth, stencil or multisampling.
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, 0);

    if (param.window && !param.deviceOnly) {
        gState.window = param.window;
        gState.ownWindow = false;
    } else {
        gState.window = createMainWindow(param);
        gState.ownWindow = true;
        if (!gState.window) {
            return failStart("No display with OpenGL: set SDL_VIDEODRIVER=offscreen to run headless");
        }
    }
    gState.context = SDL_GL_CreateContext(gState.window);
    if (!gState.context)
        return failStart("No OpenGL 4.5 core context: install Mesa (libgl1-mesa-dri, libegl-mesa0)");
    // The version can be read only with a current context, so glXMakeCurrent's SDL counterpart
    // must come first in the condition. 45 stands for 4.5.
    if (SDL_GL_MakeCurrent(gState.window, gState.context) != 0 || epoxy_gl_version() < 45) {
        return failStart("No OpenGL 4.5 core context: install Mesa (libgl1-mesa-dri, libegl-mesa0)");
    }

    // The thread that calls initialize() becomes the main thread. This and the context flag must
    // be set before createGpuObjects(), whose helpers check them.
    setMainThread();
    setGpuContext(true);
    keepFrameMemory();
    installQuitSignals();
    int width = 0, height = 0;
    // The client size is read back, since the window system may not grant the requested one and a
    // caller's window has its own.
    SDL_GetWindowSize(gState.window, &width, &height);
    gState.clientWidth = width;
    gState.clientHeight = height;
    gState.initialized = true;
    // A device-only start ends here with a context but no back buffer, blend states, rings or
    // built-in shaders. Their getters then return null or empty pointers.
    if (param.deviceOnly) return true;
    try {
        clearGlErrors();
        createGpuObjects(param);
        // Sets up a full frame state at once, so drawing before the caller's first frameBegin()
        // has targets and render states.
        frameBegin();
    } catch (...) {
        shutdown();
        throw;
    }
    return true;
}

// Also cleans up after a start that failed part way, so each object is checked or reset whether or
// not it was made. A repeated call only clears the hooks.
void shutdown() {
    if (!gState.initialized && !gState.videoStarted) {
        // Hooks may have been added for a start that never happened.
        windowMessageHooks.clear();
        return;
    }
    if (hasGpuContext()) {
        if (gState.pipeline) glBindProgramPipeline(0);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glBindVertexArray(0);
    }
    gState.skinning.reset();
    for (auto& shader : gState.builtinShaders) shader.reset();
    for (auto& buffer : gState.builtinBuffers) buffer.reset();
    gState.inputLayout.reset();
    gState.attributeDefaults.reset();
    gState.fullScreenTriangle.reset();
    for (auto& ring : gState.rings) ring.reset();
    gState.blendStates.clear();
    gState.backBuffer.reset();
    // The current state holds raw pointers to render targets, so it must not outlive the back
    // buffer released above.
    gState.current = CURRENT_STATE_T();
    if (hasGpuContext()) {
        if (gState.drawFramebuffer) glDeleteFramebuffers(1, &gState.drawFramebuffer);
        if (gState.readFramebuffer) glDeleteFramebuffers(1, &gState.readFramebuffer);
        if (gState.pipeline) glDeleteProgramPipelines(1, &gState.pipeline);
        // Runs the deletions queued by the destructors above while the context can still carry
        // them out.
        runMainThreadWork();
    }
    gState.drawFramebuffer = gState.readFramebuffer = gState.pipeline = 0;
    // From here on, buffers still held elsewhere skip their GL delete. Work left in the queue is
    // dropped, as its context is about to go.
    setGpuContext(false);
    dropMainThreadWork();
    closeVideo();
    windowMessageHooks.clear();
    gState.pendingException = nullptr;
    gState.blendModes = CBlendModeTable();
    restoreQuitSignals();
    gState.initialized = false;
}

bool isInitialized() {
    return gState.initialized;
}

// Waiting main-thread work runs first, then the rings start over, so data placed in them last
// frame must not be used again. The targets are bound after the context is cleared, because
// clearing would otherwise undo part of the setup.
double frameBegin() {
    runMainThreadWork();
    for (auto& ring : gState.rings) {
        if (ring) ring->reset();
    }
    clearContextState();
    setRenderTarget(gState.backBuffer.get(),
                    gState.backBuffer ? gState.backBuffer->getDepthTarget().get() : nullptr);
    resetRenderStates();
    // With a stride of 0, every vertex reads the same eight floats, which supplies the attributes
    // a vertex format lacks.
    if (gState.attributeDefaults) bindVertexBufferRaw(4, gState.attributeDefaults->getBuffer(), 0, 0);
    return gState.statistics.begin(platform::getCounter());
}

void frameEnd(uint32_t syncInterval) {
    // The time is taken before present(), so waiting for the display's refresh falls outside this
    // reading.
    gState.statistics.end(platform::getCounter(), syncInterval);
    present(syncInterval);
    pumpMessages();
}

SDL_Window* getWindowHandle() {
    return gState.window;
}
void* getContext() {
    return gState.context;
}
uint32_t getBackBufferWidth() {
    return gState.backBufferWidth;
}
uint32_t getBackBufferHeight() {
    return gState.backBufferHeight;
}
int32_t getClientWidth() {
    return gState.clientWidth;
}
int32_t getClientHeight() {
    return gState.clientHeight;
}
int32_t getWindowMode() {
    return gState.windowMode;
}
bool isSrgb() {
    return gState.srgb;
}
int32_t getMaxTextureSize() {
    // Without a context on this thread: the smallest limit any supported driver gives.
    if (!hasGpuContext()) return 16384;
    // Starts at 0, so a query that fails and writes nothing ends in the fallback value.
    GLint size = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &size);
    return size > 0 ? size : 16384;
}
bool isGpuSkinning() {
    return gState.gpuSkinning;
}
const std::shared_ptr<CRenderTarget>& getBackBuffer() {
    return gState.backBuffer;
}

bool getQuitFlag() {
    // Relaxed order is enough because the flag stands alone and announces no other data.
    return gQuitFlag.load(std::memory_order_relaxed);
}
void setQuitFlag() {
    gQuitFlag.store(true, std::memory_order_relaxed);
}

const CFrameStatistics& getFrameStatistics() {
    return gState.statistics;
}
float getFramesPerSecond() {
    return gState.statistics.getFramesPerSecond();
}
float getFrameTime() {
    return gState.statistics.getFrameTime();
}
float getFrameLoad() {
    return gState.statistics.getFrameLoad();
}

const CBlendModeTable& getBlendModeTable() {
    return gState.blendModes;
}
const CInputLayoutData& getVertexFormatData() {
    return CInputLayoutData::standard();
}
CTransientRing* getTransientRing(int32_t kind) {
    // Null means either a kind outside 0 to 2 or a ring that was not asked for at the start, so
    // callers must check.
    return kind >= 0 && kind < 3 ? gState.rings[kind].get() : nullptr;
}
const std::shared_ptr<CShader>& getBuiltinShader(int32_t number) {
    return number >= 0 && number < DEVICE_STATE_T::kBuiltinShaderCount ? gState.builtinShaders[number]
                                                                       : kNoShader;
}
const std::shared_ptr<CConstantBuffer>& getBuiltinConstantBuffer(int32_t number) {
    // Number 0 is the 80-byte buffer and number 1 the 112-byte one.
    return number >= 0 && number < 2 ? gState.builtinBuffers[number] : kNoBuffer;
}
const std::shared_ptr<CImmutableBuffer>& getFullScreenTriangle() {
    return gState.fullScreenTriangle;
}

}  // namespace Zarnik
