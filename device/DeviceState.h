#pragma once
// The layer's process-wide state, for the layer's own files only.
#include <SDL2/SDL.h>

#include <exception>
#include <memory>
#include <vector>

#include "device/BlendModes.h"
#include "device/Buffer.h"
#include "device/FrameStatistics.h"
#include "device/RenderState.h"
#include "device/RenderTarget.h"
#include "device/Shader.h"
#include "device/TransientBuffer.h"

namespace Zarnik {

class CGpuSkinning;

struct DEVICE_STATE_T {
    static constexpr int32_t kBuiltinShaderCount = 7;

    bool initialized = false;
    bool videoStarted = false;
    SDL_Window* window = nullptr;
    bool ownWindow = false;
    SDL_GLContext context = nullptr;

    int32_t windowMode = 0;
    int32_t windowedWidth = 0;
    int32_t windowedHeight = 0;
    bool resizable = false;
    bool centered = false;
    bool srgb = false;
    bool gpuSkinning = false;
    bool deviceOnly = false;
    uint32_t backBufferWidth = 0;
    uint32_t backBufferHeight = 0;
    int32_t clientWidth = 0;
    int32_t clientHeight = 0;
    int32_t swapInterval = -1;

    std::shared_ptr<CRenderTarget> backBuffer;
    CFrameStatistics statistics;
    std::exception_ptr pendingException;

    CBlendModeTable blendModes;
    std::vector<BLEND_STATE_T> blendStates;
    std::unique_ptr<CTransientRing> rings[3];
    std::shared_ptr<CImmutableBuffer> fullScreenTriangle;
    std::shared_ptr<CImmutableBuffer> attributeDefaults;
    std::shared_ptr<CInputLayout> inputLayout;
    std::shared_ptr<CShader> builtinShaders[kBuiltinShaderCount];
    std::shared_ptr<CConstantBuffer> builtinBuffers[2];
    std::unique_ptr<CGpuSkinning> skinning;  // GPU skinning on only

    // The GPU objects that stand for the bound targets and the pipeline stages.
    uint32_t drawFramebuffer = 0;
    uint32_t readFramebuffer = 0;
    uint32_t pipeline = 0;
    CURRENT_STATE_T current;
};

DEVICE_STATE_T& deviceState();

// Resizes the back buffer and its depth target to the state's back-buffer size and binds
// the current targets again.
void resizeBackBuffer();

}  // namespace Zarnik
