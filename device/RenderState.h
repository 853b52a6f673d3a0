#pragma once
#include <cstdint>

namespace Zarnik {

class CRenderTarget;
class CDepthTarget;
class CInputLayout;

// Four depth states chosen by index, with stencil off in all of them, and the stencil
// reference that goes with them:
//   0 no depth test, no write; 1 test less-or-equal, no write;
//   2 test always, write; 3 test less-or-equal, write.
class CStencilState {
public:
    static constexpr int32_t kCount = 4;
    struct ENTRY_T {
        bool depthTest;
        bool depthWrite;
        uint32_t function;  // GPU comparison
    };

    CStencilState();
    const ENTRY_T& get(int32_t entry) const;
    // Sets the entry on the GPU; an entry out of range sets entry 0.
    void apply(int32_t entry, uint8_t reference) const;

    uint8_t mReference = 0;

private:
    ENTRY_T mEntries[kCount];
};

// Three rasterizer states chosen by index: 0 culls nothing, 1 front faces, 2 back faces.
// Front faces wind clockwise on screen; scissor test is on, depth clipping on.
class CRasterizerState {
public:
    static constexpr int32_t kCount = 3;
    enum EFillMode : int32_t { FILL_SOLID = 0, FILL_WIREFRAME = 1 };

    CRasterizerState(int32_t fillMode = FILL_SOLID, float slopeScaledDepthBias = 0.0f);
    // Sets the entry on the GPU; an entry out of range sets entry 0.
    void apply(int32_t entry) const;

    int32_t getFillMode() const { return mFillMode; }
    float getSlopeScaledDepthBias() const { return mSlopeScaledDepthBias; }

private:
    int32_t mFillMode;
    float mSlopeScaledDepthBias;
};

// A vertex buffer bound at an input slot.
struct VERTEX_BINDING_T {
    uint32_t buffer = 0;
    uint32_t offset = 0;
    uint32_t stride = 0;
};

struct INDEX_BINDING_T {
    uint32_t buffer = 0;
    uint32_t offset = 0;
    bool is32Bit = false;
};

// What drawing code sets by index and what the next draw uses. Main thread only.
struct CURRENT_STATE_T {
    static constexpr uint32_t kVertexSlots = 5;  // slots 0-3 for callers, 4 the attribute defaults

    const CStencilState* stencil = nullptr;
    uint8_t stencilReference = 0;
    const CRasterizerState* rasterizer = nullptr;
    CRenderTarget* colorTarget = nullptr;
    CDepthTarget* depthTarget = nullptr;
    int32_t vertexFormat = 0;
    const CInputLayout* inputLayout = nullptr;  // of the most recently applied shader
    VERTEX_BINDING_T vertexBuffers[kVertexSlots];
    INDEX_BINDING_T indexBuffer;
};

CURRENT_STATE_T& getCurrentState();
void clearCurrentState();

// The layer's own sets: solid fill, no slope bias.
const CStencilState& getDefaultStencilState();
const CRasterizerState& getDefaultRasterizerState();

// Installs the layer's own sets as current and binds depth entry 3, rasterizer entry 2
// and the scissor rectangle (0, 0, 16384, 16384).
void resetRenderStates();
// Binds an entry of the current depth set with the current reference.
void setDepthStencilState(int32_t entry);
// Binds an entry of the current rasterizer set.
void setRasterizerState(int32_t entry);
// Makes a set current (nullptr: the layer's own set) without binding an entry.
void setCurrentStencilState(const CStencilState* set);
void setCurrentRasterizerState(const CRasterizerState* set);
// A rectangle with a top-left origin, right and bottom exclusive.
void setScissorRect(int32_t left, int32_t top, int32_t right, int32_t bottom);
// One viewport at (0, 0) with depth range 0 to 1.
void setViewport(uint32_t width, uint32_t height);

// Binds the blend state of a blend mode of the table with a write mask (bit 0 red, 1
// green, 2 blue, 3 alpha) on render target 0.
void applyBlendState(int32_t blendMode, uint32_t writeMask);

// Vertex and index bindings, kept until the next draw.
uint32_t getVertexStride(int32_t format, uint32_t slot);
void setCurrentVertexFormat(int32_t format);
void bindVertexBufferRaw(uint32_t slot, uint32_t buffer, uint32_t offset, uint32_t stride);
// Unbinds slots 0 to count - 1.
void clearVertexBuffers(uint32_t count);
void bindIndexBufferRaw(uint32_t buffer, uint32_t offset, bool is32Bit);

}  // namespace Zarnik
