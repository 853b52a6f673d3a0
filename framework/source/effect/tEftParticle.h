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

class sTask;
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
class alignas(64) cEftParticlePrim final : public cEftPrimBase {
public:
    // What the vertex writers read of a particle, in one cache line: the update writes it
    // for each live particle, so the vertex jobs on other cores read this line instead of
    // the several the particle's own fields span (which the next update would have to take
    // back from those cores).
    struct alignas(64) DRAW_T {
        Vec3 mCenter;  // in world space
        float mWidth = 0.0f;
        Vec3 mDir;  // in world space
        float mHeight = 0.0f;
        Vec3 mSide;  // in world space
        uint32_t mColor = 0;
        float mRot[3] = {};
        uint8_t mAlpha = 0;  // the colour's alpha times the phase rate
    };
    static_assert(sizeof(DRAW_T) == 64);
    // A pass from mStart to mEnd over the particle's life, on a curve the element keeps for
    // all its particles and the particle's own clock: it moves as an easing played at spawn
    // and updated with the particle would, without keeping one per particle.
    struct LIFE_EASE_T {
        float mStart = 0.0f;
        float mEnd = 0.0f;
        float mCurrent = 0.0f;
    };

    void initLife() override;
    bool spawn(cEftInsBase* instance) override;
    void update() override;
    uint16_t getIndex() const override { return mIndex; }

    // The three-point curves at a progress t in [0, 1].
    static float threePoint(float start, float middle, float end, float t);
    // Starts a pass at its first value.
    static void playLife(LIFE_EASE_T& ease, float from, float to);
    // The particle as the vertex writers read it now.
    DRAW_T drawRecord() const;

    // What every update reads and writes comes first, from a cache line of its own, so an
    // update touches as few lines as it can (two, and the base's first); what only some
    // records use follows.
    alignas(64) LIFE_EASE_T mSpeed;
    float mYSpeed = 0.0f;
    float mWidths[3] = {};
    float mHeights[3] = {};
    Vec3 mPos;
    Vec3 mDir;
    float mWidth = 0.0f;
    float mHeight = 0.0f;
    uint32_t mColor = 0xFFFFFFFFu;
    uint32_t mColors[3] = {};  // start, middle, end
    // Whether the position is in the instance's space (set at spawn).
    bool mbLocal = false;
    LIFE_EASE_T mRot[3];

    uint16_t mIndex = 0;
    cEasing<float> mBlink;
    Vec3 mSide;
    Vec3 mWanderTarget;
    float mWanderTime = 0.0f;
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

    // The four drawing paths, by the record's textures.
    enum EPath : uint8_t { PATH_PLAIN = 0, PATH_TEXTURED = 1, PATH_FRAME_BLEND = 2, PATH_MASK_FLOW = 3 };
    // The manager's shader entry of the frame-blend path.
    static constexpr uint32_t kShaderEntry = 18;

    // cbParticleTexAnm, 80 bytes: the view matrix, then intensity and contrast.
    struct CB_PARTICLE_TEXANM_T {
        float mView[16];
        float mIntensity[3];
        float mContrast;
    };
    static_assert(sizeof(CB_PARTICLE_TEXANM_T) == 80);

    tEftParticle(const EFT_PARTICLE_T* param, cEftGroup* group);
    ~tEftParticle() override;

    void updateA() override;
    void updateB() override;
    // The emitter shapes in debug mode (manager flag 0x08), then the base's draw entry.
    void draw() override;
    // The element's particles in one indexed draw, by the path its textures choose.
    void drawBody() override;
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
    // scheduler's job threads write runs of particles each, in a batch of their own.
    uint32_t writeVertices(nEffect::VTX_PARTICLETEXANM_T* out, const VIEW_T& view);
    // The same in the vertex format of a path: 16 bytes (plain), 24 (textured), 44 (frame
    // blend, nEffect::VTX_PARTICLETEXANM_T) or 44 (mask/flow, nGraphics::VtxMaskVertexFlow).
    uint32_t writeVertices(void* out, EPath path, const VIEW_T& view);
    static uint32_t vertexBytes(EPath path);

    // The draw phase's half of the vertex writing (main thread): the drawn particles of this
    // frame and jobs that write their vertices, in the format of the record's path and facing
    // view, into the element's own copy. The jobs are queued, not run: the first drawBody of
    // the frame runs every element's queued jobs in one batch (runQueuedVertices), so the
    // elements share one start and one wait of the job threads instead of one each. False
    // when the element draws nothing or the scheduler is missing.
    bool queueVertices(const VIEW_T& view);
    // Runs the queued vertex jobs of every element, holding each element's lock meanwhile.
    static void runQueuedVertices();
    // The queued vertices copied to out when they were written for this view since the last
    // update (running the queued jobs first when they are still waiting); count gets the
    // number of particles. False, with out untouched, when there are none for this view.
    bool copyQueuedVertices(void* out, const VIEW_T& view, uint32_t& count);
    // The axes of a camera's world matrix; the default axes for none.
    static VIEW_T viewOf(const tCamera* camera);
    // Mask or flow texture: mask/flow; no base texture: plain; a base layer that animates
    // frames with mbAnmBlend: frame blend; else textured.
    static EPath choosePath(const EFT_ELEMENT_T& param);
    // cbParticleTexAnm for a view matrix and the record (the group's intensity is not used).
    static CB_PARTICLE_TEXANM_T particleConstants(const Matrix& view, const EFT_ELEMENT_T& param);
    // The axes of the camera drawing now (the active camera, else the current one); the
    // default axes without a camera.
    static VIEW_T currentView();

private:
    // One writing pass: where the vertices go, in which format and facing which view. Its
    // jobs get the pass as their object. The live list is cut into runs of mRunLength
    // particles; each job writes the drawn particles of its run, packed, at the start of the
    // run's own stretch of the output, and leaves their number in mDrawn. gatherPass then
    // closes the gaps between the runs.
    struct WRITE_PASS_T {
        const tEftParticle* mpElement = nullptr;
        uint8_t* mpOut = nullptr;
        EPath mPath = PATH_FRAME_BLEND;
        VIEW_T mView;
        uint64_t mRunLength = 0;
        std::vector<uint32_t> mDrawn;  // per run; its room is reserved with the element
        // The jobs stream the vertices out of their cores' caches (another core copies them).
        bool mbStream = false;
    };
    // An easing curve as the particle update evaluates it: curve kind and decoded parameter.
    struct CURVE_T {
        uint8_t mKind;
        float mParam;
        bool operator==(const CURVE_T&) const = default;
    };

    // Of some size and not transparent (the record of a live particle).
    static bool isDrawn(const cEftParticlePrim::DRAW_T& record);
    // The pass's jobs over the live list (under the lock), runs of particles (at least 64)
    // split over the job threads; with run they are run at once, else left queued. Written at
    // once off the main thread.
    void queuePass(WRITE_PASS_T& pass, bool run);
    static void writeJob(void* object, uint64_t begin, uint64_t end);
    // The runs' vertices packed one after the other into out (which may be the pass's own
    // output) once the jobs ran; the number of particles.
    uint32_t gatherPass(const WRITE_PASS_T& pass, uint8_t* out) const;
    // Forgets queued jobs that left the scheduler's array without runQueuedVertices.
    static void dropStaleQueue(const sTask& tasks);
    // One particle's vertices: its geometry and colour from the record, its texture layers
    // from the particle.
    void writeOne(const cEftParticlePrim::DRAW_T& record, const cEftParticlePrim& prim, uint8_t* out,
                  EPath path, const VIEW_T& view) const;

    friend class cEftParticlePrim;

    const EFT_PARTICLE_T* mpParam;
    std::unique_ptr<cVxEftPGeometry> mpGeometry;
    std::vector<cEftParticlePrim> mPool;
    // By pool index: each live particle's draw record, written by its update. They stand while
    // mbPrimsAsUpdated; the vertex writers read the particles themselves otherwise.
    std::vector<cEftParticlePrim::DRAW_T> mDrawRecords;
    // This frame's updates stream the records out of the cache (vertex jobs read them on other
    // cores).
    bool mbStreamRecords = false;
    uint32_t mVertexCount;
    bool mbEmitted = false;
    // The record's width, height and colour curves, decoded once.
    CURVE_T mWidthCurve;
    CURVE_T mHeightCurve;
    CURVE_T mColorCurve;
    CURVE_T mSpeedCurve;
    CURVE_T mRotCurves[3];
    WRITE_PASS_T mDirectPass;
    // The draw phase's pass into mQueuedVertices (sized once, at the first queue). Valid from
    // queueVertices until the next updateA; mbQueuedPending while its jobs may not have run.
    WRITE_PASS_T mQueuedPass;
    std::vector<uint8_t> mQueuedVertices;
    bool mbQueued = false;
    bool mbQueuedPending = false;
    // Elements whose queued jobs wait for runQueuedVertices, and the scheduler's job count
    // after the last of them; main thread only.
    static inline std::vector<tEftParticle*> sQueued;
    static inline uint32_t sQueuedJobsEnd = 0;
};

}  // namespace Vx
