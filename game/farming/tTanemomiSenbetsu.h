#pragma once
#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "math/Matrix.h"
#include "math/Vector.h"
#include "system/Object.h"
#include "system/Task.h"

class tTanemomiSenbetsu;
class tWaterBump;
class tYoruneFarm;

namespace Vx {
class cModel;
}
namespace Zarnik {
class CConstantBuffer;
class CShader;
}  // namespace Zarnik

// One grain of seed rice in the tub: where it floats around the tub and how deep, and how it
// sinks or rises by its density against the water's.
class cTanemomi final : public Vx::Object {
public:
    // The fastest a seed sinks or rises, in depth per frame.
    static constexpr float kSinkLimit = 0.008f;

    // A random place around the tub, swirl and spin, at the surface, density 1.
    cTanemomi();

    // One frame: sinks or rises, and the stir carries it round the less, the deeper it lies.
    virtual void update(const tTanemomiSenbetsu& task);
    // The same frame with the tub's frame time, water density and smoothed stir given, so that
    // a loop over many seeds reads them once.
    void move(float dt, float waterDensity, float smoothStir) {
        // min and max rather than clamp: they compile to the branch-free instructions a loop over
        // thousands of seeds wants.
        const float depth = std::min(std::max(mDepth + mSinkSpeed * dt, 0.0f), 1.0f);
        float sink = mSinkSpeed - (waterDensity - mDensity) * 0.01f * dt;
        sink = std::min(std::max(sink, -kSinkLimit), kSinkLimit);
        // Resting at the surface or on the bottom, it keeps no speed that pushes it further.
        const bool resting = (depth <= 0.0f && sink < 0.0f) | (depth >= 1.0f && sink > 0.0f);
        mAngle += (mSwirl * 0.16f + 0.04f) * (1.0f - depth) * smoothStir;
        mDepth = depth;
        mSinkSpeed = resting ? 0.0f : sink;
    }

    float mDensity = 1.0f;
    float mAngle = 0.0f;  // around the tub, radians
    float mSwirl = 0.0f;  // how strongly the stir carries it
    float mDepth = 0.0f;  // 0 at the surface, 1 at the bottom
    float mSinkSpeed = 0.0f;
    float mSpin = 0.0f;
};

// The seed-selection scene at the tub: the heroine pours mud or salt from a jar into the water
// and stirs; the denser the water grows, the more seeds float up and the fewer she keeps.
// The task follows its owner, the stage that was current when it was made (its frame time and
// its end), and writes the year's seedling count and the water's concentration into the paddy
// once, when it ends or when the seed-selection step is rated.
class tTanemomiSenbetsu : public Vx::Task {
public:
    enum KIND : uint8_t { KIND_PLAIN, KIND_DORO, KIND_SHIO };
    static constexpr uint8_t kTaskList = 5;
    static constexpr uint16_t kSeedsPerSeedling = 20;
    // Heights above the tub's position.
    static constexpr float kSurfaceHeight = 23.0f;
    static constexpr float kBottomHeight = 5.1f;
    // The densities of plain water (and the lightest seed), of the lightest quarter's end and
    // of the heaviest seed.
    static constexpr float kPlainDensity = 1.0f;
    static constexpr float kQuarterDensity = 1.13f;
    static constexpr float kHeaviestDensity = 1.3f;
    // The water's concentration reaches 1 this far above plain water.
    static constexpr float kConcentrationSpan = 0.3f;
    static constexpr float kTiny = 0.00001f;

    // --- what the scene shows and sounds
    static constexpr const char* kShaderPath = "Shader/Bg/Bg_Tanemomi_GS.zkshd";
    static constexpr const char* kSeedTexturePath =
        "Model/Bg/Mura/Naya/WorkTaneSenbetsu/General/Tanemomi.zktex";
    static constexpr const char* kEnvironmentPath =
        "Model/Bg/Mura/Naya/WorkTaneSenbetsu/General/Water_EnvSphere.zktex";
    static constexpr const char* kMaskPath = "Model/Bg/Mura/Naya/WorkTaneSenbetsu/General/Water_Mask.zktex";
    static constexpr const char* kSplashEffect = "Effect/Common/Stage/Home/Senbetsu_WaterSplash.eft";
    static constexpr const char* kDoroEffect = "Effect/Common/Stage/Home/Senbetsu_Doro.eft";
    static constexpr const char* kShioEffect = "Effect/Common/Stage/Home/Senbetsu_Shio.eft";
    static constexpr const char* kPourJoint = "L_Weapon";
    enum MODEL : uint8_t { MODEL_TUB, MODEL_DORO_JAR, MODEL_SHIO_JAR, MODEL_JEWEL, MODEL_COUNT };
    static const char* const kModelPaths[MODEL_COUNT];
    static constexpr float kJewelScale = 0.2f;
    // Sounds of pool 0: stirring, swirling, pouring, each with its full-volume distance.
    enum SOUND : uint8_t { SOUND_STIR, SOUND_SWIRL, SOUND_POUR, SOUND_COUNT };
    static constexpr uint16_t kSoundIds[SOUND_COUNT] = {1328, 1327, 1329};
    static constexpr float kSoundDistances[SOUND_COUNT] = {200.0f, 150.0f, 250.0f};
    // The pour splash comes every this many frames.
    static constexpr float kSplashInterval = 3.0f;
    static constexpr float kMinSplash = 0.25f;
    // An attachment of this kind with its flag set is the jar in her hands.
    static constexpr uint8_t kJarAttachKind = 11;
    // Water surface disturbances: a stir wake and a drop.
    static constexpr uint32_t kWakeDisturbance = 1;
    static constexpr uint32_t kDropDisturbance = 3;
    // Draw priorities: the seeds, the tub, the jar and the jewel.
    static constexpr uint16_t kSeedPriority = 4211;
    static constexpr uint16_t kTubPriority = 4209;
    static constexpr uint16_t kJarPriority = 4208;
    static constexpr uint16_t kJewelPriority = 4208;
    static constexpr uint8_t kSeedLayer = 2;
    // The seed drawing's constant block and one vertex per seed.
    static constexpr uint32_t kConstantBytes = 192;
    static constexpr uint32_t kSeedVertexFloats = 4;
    // Four floats at slot 0 (the vertex format's four-float position).
    static constexpr int32_t kSeedVertexFormat = 17;
    // The tub's inner radius, the seed sprite's half size and the share of the radius the
    // stir carries a seed in from the wall, as the seed drawing reads them.
    static constexpr float kTubRadius = 30.0f;
    static constexpr float kSeedSize = 0.3f;
    static constexpr float kOrbitShare = 0.5f;

    // The look of the water of one kind.
    struct LOOK_T {
        Vx::Vec4 mDiffuseColor{1.0f, 1.0f, 1.0f, 1.0f};
        Vx::Vec2 mFresnelRangeAlpha{0.0f, 1.0f};
        float mCurvePower = 1.0f;
    };

    // The owner is the current stage; the kind follows the live seed-selection step's jar
    // (mud or salt; plain water without one); one seed per kSeedsPerSeedling of the paddy's
    // seedling count, none unless there are two or more.
    explicit tTanemomiSenbetsu(const Vx::Matrix& world);
    ~tTanemomiSenbetsu() override;
    tTanemomiSenbetsu(const tTanemomiSenbetsu&) = delete;
    tTanemomiSenbetsu& operator=(const tTanemomiSenbetsu&) = delete;

    // A task with the tub at a position, added to the scheduler's list kTaskList and kept by
    // the live seed-selection step; null without a scheduler.
    static tTanemomiSenbetsu* create(const Vx::Vec3& position);

    // The seed shader, the models, the looks and bottom colour of the stage's "Define.json",
    // the water surface and the three sounds.
    void start() override;
    // The stirring, the pouring, the water's density, the jewel and the seeds, with the
    // splashes, the water's look and disturbances, the models and the sound volumes.
    void updateA() override;
    // The seeds' draw entry and the tub, jar and jewel models.
    void draw() override;
    // Ends with its owner.
    void updateB() override;
    // Commits the result, then lets the seeds go and lets go of the owner; the pour effect
    // ends at once, the sounds stop, the models go and the water surface is killed.
    void kill() override;
    // The owner's frame time while the owner lives; once it has ended (or this task has), the
    // last one it had, since the scheduler may delete the owner before this task; the
    // scheduler's without an owner.
    float getDeltaTime() override;

    // The seedlings kept at the water's density: the share of seeds at least as dense, rounded
    // up, in units of kSeedsPerSeedling.
    uint16_t getSelectedCount() const;
    // Once: the paddy's seedling count, the jar used and the concentration into the season
    // result.
    void commitResult();

    // n seeds from the lightest to the heaviest in place of those there; none when n is below 2.
    void setupSeeds(uint16_t n);
    // The most the water's density can reach with the kind's jar (plain water: 1).
    float getMaxDensity() const;
    uint16_t getSeedCount() const { return mSeedCount; }
    const std::vector<cTanemomi>& getSeeds() const { return mSeeds; }
    Vx::Task* getOwner() const { return mpOwner; }
    bool isCommitted() const { return mbCommitted; }

    // The "Water" block of a stage definition file: the bottom colour from its first element,
    // and the kinds' looks. A file of the wrong shape is logged with its path; what it does
    // not give keeps its default.
    void readDefine(const std::string& path);
    // The seed drawing's constant block: the camera's matrix, the world matrix, the tint, the
    // bottom colour and the tub's measures.
    void fillConstants(const Vx::Matrix& camera, float out[kConstantBytes / 4]) const;
    // (angle, depth, swirl, spin) of every seed.
    void fillSeedVertices(float* out) const;
    // The draw phase's seed drawing: nothing without a water surface, seeds or shader.
    void renderSeeds();
    // The jewel's world matrix.
    Vx::Matrix getJewelMatrix() const;
    tWaterBump* getWater() const { return mpWater; }
    const std::shared_ptr<Vx::cModel>& getModel(MODEL model) const { return mModels[model]; }
    // The jar model of the kind; none for plain water.
    Vx::cModel* getJarModel() const;
    const std::shared_ptr<Zarnik::CConstantBuffer>& getConstants() const { return mConstants; }
    const std::shared_ptr<Zarnik::CShader>& getShader() const { return mShader; }

    std::array<LOOK_T, 3> mLooks;
    std::array<int32_t, SOUND_COUNT> mSoundKeys{};
    uint32_t mPourEffect = 0;  // the live pour effect's group id, 0 none

    Vx::Matrix mWorld;
    uint8_t mKind = KIND_PLAIN;
    Vx::Vec4 mBottomColor{0.5f, 0.5f, 0.5f, 1.0f};
    float mDensity = kPlainDensity;
    float mTargetDensity = kPlainDensity;
    float mConcentration = 0.0f;
    float mPourRate = 0.0f;  // 0..1
    float mStirAngle = 0.0f;
    float mStirSpeed = 0.0f;
    float mSmoothStirSpeed = 0.0f;
    // The jewel: 0 at the bottom, 1 at the surface; Euler angles in degrees.
    float mJewelLevel = 0.0f;
    Vx::Vec3 mJewelAngles;
    float mJewelRise = 0.0f;
    bool mbJarShown = true;
    Vx::Vec3 mJarPosition;
    // The part of the jar not yet poured, 1..0.
    float mPourable = 1.0f;
    float mClock = 0.0f;

private:
    // The splashes and the effect in her hand while she pours; the pour effect fades once
    // she stops.
    void updatePour(const tYoruneFarm* heroine);
    // The water's look and matrix, and the stir's wake on it.
    void updateWater(float dt);
    void updateModels(const tYoruneFarm* heroine, float dt);
    void updateSounds();
    // The presentation's teardown.
    void releaseScene();
    static void renderCallback(void* object);

    // The live seed-selection step stops pointing at this task.
    void leaveStep();
    // Takes the owner's frame time while it lives; lets go of it once it has ended, before
    // the scheduler can delete it.
    void followOwner();

    Vx::Task* mpOwner = nullptr;  // not owned; null once it or this task has ended
    bool mbHadOwner = false;
    bool mbOwnerEnded = false;
    float mOwnerDelta = 1.0f;
    std::vector<cTanemomi> mSeeds;
    uint16_t mSeedCount = 0;
    bool mbCommitted = false;
    std::shared_ptr<Zarnik::CShader> mShader;
    std::shared_ptr<Zarnik::CConstantBuffer> mConstants;
    std::array<std::shared_ptr<Vx::cModel>, MODEL_COUNT> mModels;
    // Owned: killed with this task; the scheduler deletes it once dead, or this task does
    // when there is no scheduler.
    tWaterBump* mpWater = nullptr;
    std::unique_ptr<tWaterBump> mOwnWater;
};
