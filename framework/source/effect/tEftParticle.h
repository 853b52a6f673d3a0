#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "effect/cVxEftPGeometry.h"
#include "effect/tEftEmitBase.h"
#include "math/cEasing.h"

namespace Vx {

namespace nEffect {
// The frame-blend vertex (format B, 44 bytes): position, colour as R, G, B, A bytes, the UVs of
// the previous, current and next frame, and the blend between them.
struct VTX_PARTICLETEXANM_T {
    float mPos[3];
    uint8_t mColor[4];
    float mUvPrev[2];
    float mUv[2];
    float mUvNext[2];
    float mBlend;
};
static_assert(sizeof(VTX_PARTICLETEXANM_T) == 44);
}  // namespace nEffect

// Bits of the particle record's mFlag.
constexpr uint32_t EFT_PARTICLE_F_FACE_CAMERA = 0x2;
constexpr uint32_t EFT_PARTICLE_F_RIM = 0x4;
constexpr uint32_t EFT_PARTICLE_F_LOCAL = 0x8;
constexpr uint32_t EFT_PARTICLE_F_KIND = 0x10;
constexpr uint32_t EFT_PARTICLE_F_ROT_RELATIVE = 0x20;
constexpr uint32_t EFT_PARTICLE_F_ROTZ_RELATIVE = 0x40;
constexpr uint32_t EFT_PARTICLE_F_SQUARE = 0x100;
constexpr uint32_t EFT_PARTICLE_F_WIDTH_ADD = 0x200;
constexpr uint32_t EFT_PARTICLE_F_WIDTH_SPEED = 0x400;
constexpr uint32_t EFT_PARTICLE_F_HEIGHT_ADD = 0x800;
constexpr uint32_t EFT_PARTICLE_F_SPEED_ADD = 0x1000;
constexpr uint32_t EFT_PARTICLE_F_CLEAR_TAIL = 0x2000;
constexpr uint32_t EFT_PARTICLE_F_SATURATED_TAIL = 0x4000;
constexpr uint32_t EFT_PARTICLE_F_WANDER = 0x10000;
constexpr uint32_t EFT_PARTICLE_F_ROTX_RELATIVE = 0x20000;
constexpr uint32_t EFT_PARTICLE_F_ROTY_RELATIVE = 0x40000;

class tEftParticle;

// The emission instance of a particle element: it follows the group's attachment and may
// travel forward at an eased speed, rise and fall, face the camera and turn.
class cEftParticleIns final : public cEftInsBase {
public:
    cEftParticleIns(tEftParticle* element, cEftGroup* group);

    // The placement, plus the travelled offset once (so the instance moves at its speed,
    // bound or not), the camera's axes and the eased turn.
    void updateMatrix() override;
    // Bound, or unbound and not yet fading.
    bool isAttached() const override;

    cEasing<float> mSpeed;
    cEasing<Vec3> mRotation;
    Matrix mStartMatrix;
    Vec3 mTravel;
    float mYSpeed;
    bool mbStarted = false;
};

// One pooled particle.
class cEftParticlePrim final : public cEftPrimBase {
public:
    void initLife() override;
    bool spawn(cEftInsBase* instance) override;
    void update() override;
    uint16_t getIndex() const override { return mIndex; }

    // The three-point curves at a progress t in [0, 1].
    static float threePoint(float start, float middle, float end, float t);

    uint16_t mIndex = 0;
    uint32_t mColors[3] = {};  // start, middle, end
    cEasing<float> mBlink;
    cEasing<float> mSpeed;
    float mYSpeed = 0.0f;
    float mWidths[3] = {};
    float mHeights[3] = {};
    Vec3 mPos;
    Vec3 mDir;
    Vec3 mSide;
    float mWidth = 0.0f;
    float mHeight = 0.0f;
    cEasing<float> mRot[3];
    uint32_t mColor = 0xFFFFFFFFu;
    Vec3 mWanderTarget;
    float mWanderTime = 0.0f;
    // Whether the position is in the instance's space (set at spawn).
    bool mbLocal = false;
};

// Element kind 1: particles thrown from an emitter shape, moved, coloured and drawn with one
// indexed draw per element.
class tEftParticle final : public tEftEmitBase {
public:
    // The camera axes the vertices face.
    struct VIEW_T {
        Vec3 mRight{1.0f, 0.0f, 0.0f};
        Vec3 mUp{0.0f, 1.0f, 0.0f};
        Vec3 mDirection{0.0f, 0.0f, 1.0f};
    };

    tEftParticle(const EFT_PARTICLE_T* param, cEftGroup* group);
    ~tEftParticle() override;

    void updateA() override;
    void updateB() override;
    uint8_t getKind() const override { return EFT_KIND_PARTICLE; }
    bool getKindFlag() const override { return (mpParam->mFlag & EFT_PARTICLE_F_KIND) != 0; }
    void toWorld() override;
    const EFT_ELEMENT_T* getParam() const override { return mpParam; }
    int32_t getMaxDuration() const override;
    bool emitGeneration(cEftInsBase* instance) override;
    cEftPrimBase* getPrim(uint16_t index) override {
        return index < mPool.size() ? &mPool[index] : nullptr;
    }
    cEftInsBase* createInstance(cEftGroup* group) override;

    const EFT_PARTICLE_T* getParticleParam() const { return mpParam; }
    cVxEftPGeometry* getGeometry() const { return mpGeometry.get(); }
    uint8_t getPrimType() const { return static_cast<uint8_t>(mpParam->mParticle.mPrimPolygon & 0x0F); }
    // Vertices of one particle: 1, 2, 3 or 4 for the primitive types 0-3; 0 for the others,
    // which draw nothing.
    static uint32_t verticesPerPrim(uint8_t primType);
    uint32_t getVertexCount() const { return mVertexCount; }
    bool emittedThisFrame() const { return mbEmitted; }
    // Whether particles live in the instance's space now (mFlag bit 3 and a bound attachment).
    bool isLocalSpace() const;

    // The vertices of the drawn particles (alive, of some size, not transparent) into out,
    // which holds getVertexCount() entries; the number of particles written. Jobs on the
    // scheduler's job threads write runs of particles each.
    uint32_t writeVertices(nEffect::VTX_PARTICLETEXANM_T* out, const VIEW_T& view);

private:
    static void writeJob(void* object, uint64_t begin, uint64_t end);
    void writeOne(const cEftParticlePrim& prim, nEffect::VTX_PARTICLETEXANM_T* out) const;

    const EFT_PARTICLE_T* mpParam;
    std::unique_ptr<cVxEftPGeometry> mpGeometry;
    std::vector<cEftParticlePrim> mPool;
    uint32_t mVertexCount;
    bool mbEmitted = false;
    // The writing pass: the drawn particles and where their vertices go.
    std::vector<const cEftParticlePrim*> mDrawList;
    nEffect::VTX_PARTICLETEXANM_T* mpWriteOut = nullptr;
    VIEW_T mView;
};

}  // namespace Vx
