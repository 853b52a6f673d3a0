#pragma once
#include <algorithm>
#include <cstdint>
#include <vector>

#include "math/Matrix.h"
#include "math/Vector.h"
#include "system/Object.h"
#include "system/Task.h"

class tTanemomiSenbetsu;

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

    // The stirring, the pouring, the water's density, the jewel and the seeds.
    void updateA() override;
    // Ends with its owner.
    void updateB() override;
    // Commits the result, then lets the seeds go and lets go of the owner.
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
};
