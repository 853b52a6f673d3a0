#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "effect/EFT_TORNADO_T.h"
#include "effect/tEftBase.h"
#include "math/Color.h"
#include "math/cEasing.h"

namespace Zarnik {
class CImmutableBuffer;
}

namespace Vx {

// The constant buffer of the tornado's shader entry: 252 bytes of values in the manager's
// 256-byte buffer.
struct cbTornado {
    float mWorld[16];
    float mCamera[16];  // the current camera's matrix
    float mEye[3];      // the current camera's position
    float mPad0;
    float mIntensity[3];
    float mContrast;
    float mBaseDelta[2];  // each layer's scroll since the mesh was built
    float mMaskDelta[2];
    float mFlowDelta[2];
    float mMaskOffset;
    float mMaskFade;  // mask mMaskFade / 510
    float mDistortion;
    float mPhase;
    float mFresnelFacing;  // min(1, 1 - mFresnelAlpha): the alpha factor facing the eye
    float mFresnelEdge;    // min(1, mFresnelAlpha + 1): edge-on
    float mFresnelPower;
    float mWaist;   // radius x factor x mConstrictScale
    float mRadius;  // radius x factor
    float mRadiusTop;
    float mHeight;            // height x factor
    float mFlickerTime;       // running time x 0.1 x mFlickerSpeed
    float mFlickerCycle;      // x 10
    float mFlickerAmplitude;  // x 0.1875
    float mRollTime;          // running time x 0.05 x mRollSpeed
    float mRollCycle;         // x 5
    float mRollRadius;
    float mPad1;
};
static_assert(sizeof(cbTornado) == 256);
static_assert(offsetof(cbTornado, mCamera) == 64 && offsetof(cbTornado, mEye) == 128 &&
              offsetof(cbTornado, mIntensity) == 144 && offsetof(cbTornado, mContrast) == 156 &&
              offsetof(cbTornado, mBaseDelta) == 160 && offsetof(cbTornado, mMaskDelta) == 168 &&
              offsetof(cbTornado, mFlowDelta) == 176 && offsetof(cbTornado, mMaskOffset) == 184 &&
              offsetof(cbTornado, mMaskFade) == 188 && offsetof(cbTornado, mDistortion) == 192 &&
              offsetof(cbTornado, mPhase) == 196 && offsetof(cbTornado, mFresnelFacing) == 200 &&
              offsetof(cbTornado, mFresnelEdge) == 204 && offsetof(cbTornado, mFresnelPower) == 208 &&
              offsetof(cbTornado, mWaist) == 212 && offsetof(cbTornado, mRadius) == 216 &&
              offsetof(cbTornado, mRadiusTop) == 220 && offsetof(cbTornado, mHeight) == 224 &&
              offsetof(cbTornado, mFlickerTime) == 228 && offsetof(cbTornado, mFlickerCycle) == 232 &&
              offsetof(cbTornado, mFlickerAmplitude) == 236 && offsetof(cbTornado, mRollTime) == 240 &&
              offsetof(cbTornado, mRollCycle) == 244 && offsetof(cbTornado, mRollRadius) == 248);

// Kind 8: a twisting, flickering funnel. Its mesh holds only parameters (constriction factor,
// angle, height fraction, colour, layer coordinates) and is built once; the vertex program
// shapes it every frame from cbTornado, which also carries the layers' scroll since the build.
class tEftTornado final : public tEftBase {
public:
    // The renderer's 40-byte layout 2: the position slot carries the constriction factor
    // (0 at the waist, 1 at both rims), the angle in radians and the height fraction (1 at
    // the top row, 0 at the bottom).
    struct VTX_T {
        float mParam[3];
        uint8_t mColor[4];  // red, green, blue, alpha
        float mUv[3][2];    // base, mask, flow
    };
    static_assert(sizeof(VTX_T) == 40);
    // The manager's shader entry.
    static constexpr uint32_t kShaderEntry = 13;

    // The camera state a draw reads.
    struct VIEW_T {
        Matrix mCamera;
        Vec3 mEye;
    };

    // Builds the mesh.
    tEftTornado(const EFT_TORNADO_T* param, cEftGroup* group);
    ~tEftTornado() override;

    void start() override;
    void updateA() override;
    void drawBody() override;
    uint8_t getKind() const override { return EFT_KIND_TORNADO; }
    const EFT_ELEMENT_T* getParam() const override { return mpParam; }

    // Whether a record makes a mesh: a column step and two rows (one row would divide 0 by 0
    // for its height fraction). Others draw nothing.
    static bool hasMesh(const EFT_TORNADO_T& param);
    // The mesh of a record with the layers' scroll offsets (base, mask, flow; u, v): (N + 1) x H
    // vertices row by row from the top, and (H - 1) x N x 6 indices; both empty without a mesh.
    static void makeMesh(const EFT_TORNADO_T& param, const float (&offsets)[3][2],
                         std::vector<VTX_T>& vertices, std::vector<uint16_t>& indices);

    // The mesh is built again at the next update (for editors changing the record).
    void requestRebuild() { mRebuild = 1; }
    // The constant buffer for a camera, with the running time of the element.
    void fillConstants(cbTornado& out, const VIEW_T& view) const;

    uint32_t getVertexCount() const { return mVertexCount; }
    uint32_t getIndexCount() const { return mIndexCount; }
    const Matrix& getWorld() const { return mWorld; }
    const cEasing<float>& getScaleU() const { return mScaleU; }
    const cEasing<float>& getScaleV() const { return mScaleV; }
    int32_t getBuildCount() const { return mBuildCount; }

private:
    void buildMesh();

    const EFT_TORNADO_T* mpParam;
    Matrix mWorld;
    cEasing<float> mScaleU;
    cEasing<float> mScaleV;
    std::shared_ptr<Zarnik::CImmutableBuffer> mVertexBuffer;
    std::shared_ptr<Zarnik::CImmutableBuffer> mIndexBuffer;
    uint32_t mVertexCount = 0;
    // Counts of 255 x 255 meshes pass 65,535; the indices themselves stay 16-bit.
    uint32_t mIndexCount = 0;
    uint8_t mRebuild = 0;
    int32_t mBuildCount = 0;
    // The layers' scroll offsets the mesh was built with.
    float mBuildUv[3][2] = {};
};

}  // namespace Vx
