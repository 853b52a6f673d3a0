#pragma once
#include <cstdint>
#include <memory>
#include <string>

struct SDL_Window;
struct SDL_Surface;

namespace Zarnik {

struct BLEND_MODE_T;
class CBlendModeTable;
class CConstantBuffer;
class CFrameStatistics;
class CImmutableBuffer;
class CInputLayoutData;
class CRenderTarget;
class CShader;
class CTransientRing;

// The start-up record of initialize.
struct INITIALIZE_PARAM_T {
    const BLEND_MODE_T* blendModes = nullptr;
    int32_t blendModeCount = -1;  // -1: the layer's 11 default modes follow the built-in ones
    bool deviceOnly = false;      // a GPU context only: no visible window, states or built-in objects
    std::string className;        // kept for the caller's records; windows here have no class
    std::string title;            // UTF-8
    SDL_Surface* icon = nullptr;
    SDL_Surface* smallIcon = nullptr;  // unused: a window has one icon
    uint32_t width = 1280;             // back-buffer size and windowed client size
    uint32_t height = 720;
    bool tripleBuffering = false;  // the window system chooses its buffer count
    SDL_Window* window =
        nullptr;              // render into this window (made with SDL_WINDOW_OPENGL) instead of a new one
    int32_t showCommand = 1;  // 0 hidden, 2/6/7 minimised, 3 maximised, else shown
    bool resizable = false;
    bool centered = false;
    const int32_t* featureLevels = nullptr;  // kept for the caller's records; the context is always 4.5 core
    uint32_t featureLevelCount = 0;
    int32_t windowMode = 0;     // 0 windowed, 1 borderless over the screen, 2 full screen
    bool allowAltEnter = true;  // no system switch exists here; kept for the caller's records
    bool srgb = false;
    bool gpuSkinning = false;
    uint32_t vertexRingBlockSize = 1u << 20;
    uint32_t vertexRingInitialSize = 1u << 20;
    uint32_t indexRingBlockSize = 256u << 10;
    uint32_t indexRingInitialSize = 256u << 10;
    uint32_t streamOutRingBlockSize = 1u << 20;
    uint32_t streamOutRingInitialSize = 2u << 20;
};

// Opens the window and a GPU context (OpenGL 4.5 core) on the calling thread, which
// becomes the main thread, makes the states and built-in objects and opens the first frame.
// Returns false, after one line through debugPrint and with nothing left open, when there
// is no display or no OpenGL 4.5 core context ("No display: set SDL_VIDEODRIVER=offscreen
// to run headless ..."); a GPU object that cannot be made afterwards throws
// CGraphicsException (also with nothing left open).
bool initialize(const INITIALIZE_PARAM_T& param);
// Releases everything initialize made; the window too when the layer made it. Safe to call
// when initialize failed or never ran.
void shutdown();
bool isInitialized();

// Opens a frame: resets the transient rings and the GPU state, binds the back buffer and
// the default states. Returns the seconds since the previous frameBegin.
double frameBegin();
// Measures the frame, presents the back buffer with the sync interval (0 no wait) and
// pumps the window messages. Rethrows an exception a message hook raised.
void frameEnd(uint32_t syncInterval);

// Read access.
SDL_Window* getWindowHandle();
void* getContext();
uint32_t getBackBufferWidth();
uint32_t getBackBufferHeight();
int32_t getClientWidth();
int32_t getClientHeight();
int32_t getWindowMode();
bool isSrgb();
bool isGpuSkinning();
// The largest texture side the driver takes.
int32_t getMaxTextureSize();
const std::shared_ptr<CRenderTarget>& getBackBuffer();

// The quit flag: set by a quit or window-close message, and by SIGINT or SIGTERM once
// initialize has run; cleared only by initialize.
bool getQuitFlag();
void setQuitFlag();

const CFrameStatistics& getFrameStatistics();
float getFramesPerSecond();
float getFrameTime();
float getFrameLoad();

const CBlendModeTable& getBlendModeTable();
const CInputLayoutData& getVertexFormatData();
// 0 vertices, 1 indices, 2 stream output; nullptr when the ring was not made.
CTransientRing* getTransientRing(int32_t kind);
// Built-in shaders 0-6 and constant buffers 0 (80 bytes) and 1 (112 bytes).
const std::shared_ptr<CShader>& getBuiltinShader(int32_t number);
const std::shared_ptr<CConstantBuffer>& getBuiltinConstantBuffer(int32_t number);
const std::shared_ptr<CImmutableBuffer>& getFullScreenTriangle();

}  // namespace Zarnik
