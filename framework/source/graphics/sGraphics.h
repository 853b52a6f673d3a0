#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

#include "graphics/cDrawList.h"
#include "math/Matrix.h"
#include "system/Singleton.h"

namespace Zarnik {
class CConstantBuffer;
class CDepthTarget;
class CImmutableBuffer;
class CInputLayoutData;
class CRasterizerState;
class CRenderTarget;
class CShader;
class CViewBase;
}  // namespace Zarnik

namespace Vx {

namespace nGraphics {
// The vertex of layout 6 that particles write: position, colour, base coordinates, mask
// coordinates with the mask offset as third value, flow coordinates.
struct VtxMaskVertexFlow {
    float mPosition[3];
    uint8_t mColor[4];  // red, green, blue, alpha
    float mTex0[2];
    float mTex1[3];
    float mTex2[2];
};
static_assert(sizeof(VtxMaskVertexFlow) == 44);
}  // namespace nGraphics

// What every flat drawing needs: the render size and the 2D reference height, the add hook
// that draw entries arrive through, the fifteen 2D shader kinds with their parameter
// buffers and vertex layouts, the quad index buffer, nine built-in textures with their
// overrides, the wireframe rasterizer set and the camera-composite shader.
class sGraphics : public Singleton, public GlobalInstance<sGraphics> {
public:
    struct SCREEN_T {
        int32_t mVirtualHeight = 720;
        // 0 stands for the device layer's client size.
        int32_t mRenderWidth = 0;
        int32_t mRenderHeight = 0;
    };

    // The 2D parameter block p0-p10: tint (p0-p2), contrast (p3), mask offset (p4), mask
    // softness (p5), flow strength (p6), rotations in degrees of base, mask and flow
    // coordinates (p7-p9), noise (p10).
    struct PARAM_T {
        float mValue[11] = {1.0f, 1.0f, 1.0f, 1.0f, 0.0f, 0.04f, 0.2f, 0.0f, 0.0f, 0.0f, 0.0f};
        float& operator[](int i) { return mValue[i]; }
        float operator[](int i) const { return mValue[i]; }
    };

    static constexpr int32_t kShaderKindCount = 15;
    static constexpr int32_t kBufferKindCount = 6;
    static constexpr int32_t kLayoutCount = 7;
    static constexpr uint32_t kTextureCount = 9;
    static constexpr uint32_t kQuadCount = 16383;
    static constexpr uint32_t kBufferSizes[kBufferKindCount] = {80, 80, 80, 96, 96, 112};
    // -1: none; -2: the device layer's built-in buffer (kinds 0 and 1).
    static constexpr int32_t kNoBuffer = -1;
    static constexpr int32_t kDeviceBuffer = -2;

    sGraphics(int32_t renderWidth, int32_t renderHeight);
    ~sGraphics() override;

    // The virtual screen keeps 16:9: int(height x 1.7777778).
    int32_t getVirtualWidth() const;
    int32_t getVirtualHeight() const { return mScreen.mVirtualHeight; }
    // The render size with a 0 replaced by the device layer's client size.
    int32_t getRenderWidth() const;
    int32_t getRenderHeight() const;

    // (layer, priority, camera mask, callback, object) -> added.
    using AddHook = std::function<bool(uint8_t, uint16_t, uint32_t, cDrawList::Callback, void*)>;
    // Through the hook; until the renderer replaces it, entries go to this manager's own
    // list under its lock and the layer is ignored.
    bool addDraw(uint8_t layer, uint16_t priority, uint32_t cameraMask, cDrawList::Callback callback,
                 void* object);
    void setAddHook(AddHook hook);
    // The hook that appends to the own list.
    void resetAddHook();
    cDrawList& getDrawList() { return mDrawList; }

    // Kind 0 and 1 apply the device's built-in shaders 0 and 1, other kinds their own; all
    // colour channels written.
    void applyShader(int32_t kind, int32_t blendMode);
    // The kind for a texture (or none) and a parameter block (see chooseTextureShader),
    // applied, with the texture bound to pixel slot 0.
    int32_t setTextureShader(int32_t blendMode, const Zarnik::CViewBase* texture, const PARAM_T& param);
    static int32_t chooseTextureShader(bool hasTexture, const PARAM_T& param);
    // Applies the kind and binds slots 0-2; a null first or second texture becomes texture 0
    // (white), a null third one texture 1 (black). Binds only.
    int32_t drawScreenTexture(int32_t blendMode, const Zarnik::CViewBase* first,
                              const Zarnik::CViewBase* second, const Zarnik::CViewBase* third, int32_t kind);
    // Fills and binds the kind's parameter buffer at slot 0 for the screen or the active
    // camera; kinds without a buffer write nothing.
    void setShaderParams(int32_t kind, bool screen, const PARAM_T& param);
    // The 24-byte vertex of textured screen quads: position, colour bytes (RGBA), one UV set.
    struct TEXTURED_VERTEX_T {
        float x, y, z;
        uint8_t rgba[4];
        float u, v;
    };
    // Colour and one UV set, the device's vertex format of TEXTURED_VERTEX_T.
    static constexpr int32_t kTexturedVertexFormat = 12;
    // Default states (no depth test, stencil or culling) and the texture shader of blendMode
    // with default parameters for the screen, ready for quads of TEXTURED_VERTEX_T.
    void beginTexturedQuads(int32_t blendMode, const Zarnik::CViewBase* texture);
    // The buffer kind of a shader kind (kNoBuffer, kDeviceBuffer or 0-5).
    static int32_t bufferKind(int32_t kind);
    // The buffer's floats for a kind: the matrix, then the kind's values. Returns the bytes
    // written (0 for kinds without a buffer); out holds at least 28 floats.
    static uint32_t fillShaderParams(int32_t kind, const Matrix& matrix, const PARAM_T& param, float* out);

    // Line list indices of a polyline of n vertices from the transient ring, bound; returns
    // 2(n - 1) (0 below two vertices).
    uint32_t buildLineStripIndices(uint32_t vertexCount);
    static uint32_t writeLineStripIndices(uint16_t* out, uint32_t vertexCount);
    // The closed fan around vertex 0: (0, j + 1) for j < n - 1, then (0, 1); bound; 2n.
    uint32_t drawLineFan(uint32_t vertexCount);
    static uint32_t writeLineFanIndices(uint16_t* out, uint32_t vertexCount);
    // The six indices of quad q in the quad index buffer.
    static void quadIndices(uint32_t quad, uint16_t out[6]);
    // One triangle over the screen in the colour (0xAARRGGBB), texture at slot 0; kind 0 or
    // more is applied with blend mode 2 first.
    void drawFullScreenColor(uint32_t color, const Zarnik::CViewBase* texture, int32_t kind);

    // The texture of an index: the override when set, else the built-in one.
    const Zarnik::CViewBase* getTexture(uint32_t index) const;
    // The texture a model shader binds for a slot of a kind that has no texture: kind 3 the
    // flat normal (texture 3), 6 the environment cube (5), 7 the toon ramp (6), every other
    // kind the white texture (0); an override of that texture wins.
    const Zarnik::CViewBase* getDefaultTexture(uint8_t kind) const;
    static uint32_t defaultTextureIndex(uint8_t kind);
    const std::shared_ptr<Zarnik::CViewBase>& getBuiltinTexture(uint32_t index) const {
        return mTextures[index < kTextureCount ? index : 0];
    }
    // The common resources' set-up sets the overrides on the finalize thread while the main
    // thread draws: each is published whole.
    void setTextureOverride(uint32_t index, const Zarnik::CViewBase* view) {
        if (index < kTextureCount) mOverrides[index].store(view, std::memory_order_release);
    }

    const std::shared_ptr<Zarnik::CShader>& getShader(int32_t kind) const {
        return mShaders[kind >= 0 && kind < kShaderKindCount ? kind : 0];
    }
    const std::shared_ptr<Zarnik::CConstantBuffer>& getParamBuffer(int32_t bufferKindIndex) const {
        return mBuffers[bufferKindIndex >= 0 && bufferKindIndex < kBufferKindCount ? bufferKindIndex : 0];
    }
    const std::shared_ptr<Zarnik::CInputLayoutData>& getLayout(int32_t layout) const {
        return mLayouts[layout >= 0 && layout < kLayoutCount ? layout : 0];
    }
    const std::shared_ptr<Zarnik::CImmutableBuffer>& getQuadIndexBuffer() const { return mQuadIndices; }
    const std::shared_ptr<Zarnik::CRasterizerState>& getWireframeRasterizer() const { return mWireframe; }
    const std::shared_ptr<Zarnik::CShader>& getCompositeShader() const { return mCompositeShader; }
    const std::shared_ptr<Zarnik::CConstantBuffer>& getCompositeBuffer() const { return mCompositeBuffer; }

    // The HUD render target. Widgets that ask for it draw into it while its size differs from
    // the screen target's (the renderer's scene target, else the back buffer): beginHudTarget
    // binds it, remembering the bound targets, and endHudTarget binds those again.
    void setHudTarget(std::shared_ptr<Zarnik::CRenderTarget> target) { mpHudTarget = std::move(target); }
    const std::shared_ptr<Zarnik::CRenderTarget>& getHudTarget() const { return mpHudTarget; }
    bool beginHudTarget();
    void endHudTarget();

    SCREEN_T mScreen;

private:
    std::shared_ptr<Zarnik::CRenderTarget> mpHudTarget;
    Zarnik::CRenderTarget* mpPreviousTarget = nullptr;
    Zarnik::CDepthTarget* mpPreviousDepth = nullptr;

    cDrawList mDrawList;
    AddHook mAddHook;
    std::shared_ptr<Zarnik::CInputLayoutData> mLayouts[kLayoutCount];
    std::shared_ptr<Zarnik::CShader> mShaders[kShaderKindCount];
    std::shared_ptr<Zarnik::CConstantBuffer> mBuffers[kBufferKindCount];
    std::shared_ptr<Zarnik::CImmutableBuffer> mQuadIndices;
    std::shared_ptr<Zarnik::CViewBase> mTextures[kTextureCount];
    std::atomic<const Zarnik::CViewBase*> mOverrides[kTextureCount] = {};
    std::shared_ptr<Zarnik::CRasterizerState> mWireframe;
    std::shared_ptr<Zarnik::CShader> mCompositeShader;
    std::shared_ptr<Zarnik::CConstantBuffer> mCompositeBuffer;
};

// The graphics singletons for a packed render size (width | height << 16, 0 the back
// buffer's size), in their order: sGraphics, sPrint, sPrim and sCamera.
void createGraphics(uint32_t packedSize);
// The same for a width and height.
void initGraphics(int32_t renderWidth, int32_t renderHeight);
// The packed size createGraphics was given.
uint32_t getPackedRenderSize();

}  // namespace Vx
