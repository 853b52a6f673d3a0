#pragma once
#include <cstdint>

#include "effect/tEftBase.h"
#include "math/Color.h"
#include "math/cEasing.h"

namespace Vx {

namespace nEffect {
// The ring's vertices: radius U, height, radius V and angle (radians), the row colour as R, G,
// B, A bytes, then none, one or three coordinate pairs by the shader entry.
struct VTX_RING_T {
    float mPos[4];
    uint8_t mColor[4];
};
struct VTX_RING_TEX_T {
    float mPos[4];
    uint8_t mColor[4];
    float mUv[2];
};
struct VTX_RING_TEX3_T {
    float mPos[4];
    uint8_t mColor[4];
    float mUv[3][2];
};
static_assert(sizeof(VTX_RING_T) == 20 && sizeof(VTX_RING_TEX_T) == 28 && sizeof(VTX_RING_TEX3_T) == 44);
}  // namespace nEffect

// The constant buffer of the ring's shader entries 2-11: fifteen float4 registers.
struct cbRing {
    float mViewProj[4][4];  // 0-3
    float mRing[4][4];      // 4-7: rotation rows, then the position
    float mRot[4];          // 8: base, mask, flow coordinate rotations (radians), shake amplitude
    float mShake[4];        // 9: waves, phase (radians), mask offset, mask fade / 510
    float mColor[4];        // 10: intensity, contrast
    float mRenderSize[4];   // 11: entries 8-11
    float mScreen[4];       // 12: entries 8-11: the ring on the screen (0-1), mFBScale
    float mDistortion[4];   // 13: entries 10-11
    float mViewDir[4];      // 14: entries 10-11
};
static_assert(sizeof(cbRing) == 240);

// Bits of the ring record's mFlag.
constexpr uint32_t EFT_RING_F_STANDING = 0x1;
constexpr uint32_t EFT_RING_F_HEIGHT_CENTRED = 0x4;
constexpr uint32_t EFT_RING_F_POLAR = 0x8;
constexpr uint32_t EFT_RING_F_UV_FLOW = 0x10;
constexpr uint32_t EFT_RING_F_DISTORTION = 0x40;
constexpr uint32_t EFT_RING_F_RANDOM_START = 0x100;
constexpr uint32_t EFT_RING_F_TWIST = 0x200;

// Kind 3: a ring, arc or band drawn as three rows of vertices (centre, outer, inner) around an
// axis, whose circle the vertex program places from each vertex's radius, height and angle.
// Every size and colour eases once over the element's life.
class tEftRing final : public tEftBase {
public:
    // The shared index buffer holds this many segments.
    static constexpr uint8_t kMaxSegments = 65;

    // The camera state a draw reads.
    struct VIEW_T {
        Matrix mViewProj;
        // The current camera's own frame (its rotation rows face the viewer).
        Matrix mCamera;
        Vec3 mViewDir{0.0f, 0.0f, 1.0f};
        float mRenderWidth = 1.0f;
        float mRenderHeight = 1.0f;
    };

    // A record with more than 65 segments is drawn with 65 (with a warning).
    tEftRing(const EFT_RING_T* param, cEftGroup* group);

    void start() override;
    void updateA() override;
    void drawBody() override;
    uint8_t getKind() const override { return EFT_KIND_RING; }
    bool usesScreenCopy() const override { return (mpParam->mFlag & EFT_RING_F_DISTORTION) != 0; }
    const EFT_ELEMENT_T* getParam() const override { return mpParam; }

    // The shader entry (2-11) of a record: the texture kind, plus 1 for a standing ring.
    static int32_t shaderEntry(const EFT_RING_T& param);
    // Bytes of one vertex of an entry.
    static uint32_t vertexStride(int32_t entry);

    // A row's colour as drawn: the eased colour, its hue shifted by the group's, its alpha
    // times the phase rate. Rows in vertex order: 0 centre, 1 outer, 2 inner.
    Color rowColor(int row) const;
    // The vertices of an entry, getVertexCount() of them, into out; returns the bytes written.
    uint32_t writeVertices(void* out, int32_t entry) const;
    // The constant buffer for a draw with an entry.
    void fillConstants(cbRing& out, int32_t entry, const VIEW_T& view) const;
    // The ring matrix: the world rotation (the camera's for a standing ring) turned by the
    // drawing roll and, with mFlag bit 9 on odd updates, by half a segment; the position moved
    // along row 1 by the flow offset.
    Matrix ringMatrix(const VIEW_T& view) const;

    uint8_t getSegments() const { return mSegment; }
    uint16_t getVertexCount() const { return mVertexCount; }
    uint16_t getIndexCount() const { return mIndexCount; }
    // Inner radius U, inner height, inner radius V, then the centre and outer rows alike.
    const float* getRows() const { return mRows; }
    const Vec3& getDrawRoll() const { return mDrawRoll; }
    const Matrix& getWorld() const { return mWorld; }
    float getFlowOffset() const { return mFlow; }
    float getShakePhase() const { return mShakePhase; }
    const cEasing<Vec3>& getRoll() const { return mRoll; }
    const cEasing<float>& getShakeAmp() const { return mShakeAmp; }
    // The UV flow's progress (0-1) at the phase time.
    float uvFlowProgress() const;

private:
    const EFT_RING_T* mpParam;
    Matrix mWorld;
    cEasing<float> mWidthI;
    cEasing<float> mWidthO;
    cEasing<float> mHeight;
    cEasing<float> mForward;
    float mFlow = 0.0f;
    cEasing<float> mOvalU;
    cEasing<float> mOvalV;
    float mRows[9] = {};
    cEasing<Vec3> mRoll;
    Vec3 mRollRate;
    Vec3 mDrawRoll;
    cEasing<float> mShakeAmp;
    float mShakePhase = 0.0f;
    cEasing<Color> mColors[3];  // inner, centre, outer
    float mUvFlowParam = 0.0f;
    uint16_t mVertexCount = 0;
    uint16_t mIndexCount = 0;
    uint8_t mSegment = 0;
};

}  // namespace Vx
