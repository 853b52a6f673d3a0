#pragma once
#include <cstdint>
#include <memory>

#include "device/ModelMath.h"

namespace Zarnik {

class CConstantBuffer;
struct MESH_INSTANCE_T;

// The GPU side of skinning: one vertex program per layout variant (position and normal;
// with tangent and binormal) and influence count 1-4, whose outputs are captured by
// transform feedback, each with its vertex array over the packed skin vertices, and the 64
// palette buffers of 256 x (m + 1) bytes, bound as the uniform block at slot 13. Made by
// initialize when GPU skinning is on; main thread only.
class CGpuSkinning {
public:
    static constexpr uint32_t kPaletteSlot = 13;
    static constexpr uint32_t kPaletteBufferCount = 64;
    // A joint-slot byte reaches no further than this.
    static constexpr uint32_t kMaxPaletteJoints = 256;

    // Throws CGraphicsException "ID3D11Device::CreateVertexShader is failed." (a program
    // does not compile), "ID3D11Device::CreateGeometryShaderWithStreamOutput is failed." (a
    // program captures nothing or at another stride), "ID3D11Device::CreateInputLayout is
    // failed." or "ID3D11Device::CreateBuffer is failed.".
    CGpuSkinning();
    ~CGpuSkinning();
    CGpuSkinning(const CGpuSkinning&) = delete;
    CGpuSkinning& operator=(const CGpuSkinning&) = delete;

    uint32_t getProgram(bool tangent, uint32_t influences) const {
        return mPrograms[index(tangent, influences)];
    }
    uint32_t getVertexArray(bool tangent, uint32_t influences) const {
        return mArrays[index(tangent, influences)];
    }
    // Buffer m holds 256 x (m + 1) bytes.
    const std::shared_ptr<CConstantBuffer>& getPaletteBuffer(uint32_t m) const { return mPalettes[m]; }

    // Copies the first min(n, 256) matrices into the smallest palette buffer that holds
    // them and binds it at slot 13; nothing for n = 0. Returns the buffer used or null.
    const CConstantBuffer* uploadPalette(const MATRIX44_T* palette, uint32_t n);

    // Around a frame's skinning of one model: the bound vertex, geometry and pixel programs
    // and the vertex array are kept and the pixel stage is emptied; end puts them back.
    void begin();
    void end();

private:
    static uint32_t index(bool tangent, uint32_t influences) {
        return (tangent ? 4u : 0u) + (influences - 1u);
    }
    void release();

    uint32_t mPrograms[8] = {};
    uint32_t mArrays[8] = {};
    std::shared_ptr<CConstantBuffer> mPalettes[kPaletteBufferCount];
    int32_t mSavedVertex = 0;
    int32_t mSavedGeometry = 0;
    int32_t mSavedPixel = 0;
    int32_t mSavedArray = 0;
};

// The layer's skinning programs; null when GPU skinning is off or the layer has no GPU
// objects.
CGpuSkinning* getGpuSkinning();

// Uploads a palette when the skinning programs exist (see CGpuSkinning::uploadPalette).
void uploadSkinPalette(const MATRIX44_T* palette, uint32_t n);

}  // namespace Zarnik
