#pragma once
#include <cstdint>
#include <vector>

#include "math/Matrix.h"
#include "math/Vector.h"
#include "math/cRangeValue.h"
#include "system/Object.h"

class tTanbo;

// The vertex every rice pass draws (48 bytes): x, y, z in the hill's frame with the plant's
// angle key in w, the normal, the tangent and (u across, v along).
struct RICE_VERTEX_T {
    float mPosition[4];
    float mNormal[3];
    float mTangent[3];
    float mTexcoord[2];
};
static_assert(sizeof(RICE_VERTEX_T) == 48);

// Vertex pairs of a leaf or ear ribbon by detail level (near, middle, far).
constexpr uint8_t kRicePairs[3] = {10, 6, 3};

// One rice plant of the template hill: where it stands in the hill, its random shape, the
// growth it has reached and its leaves. Every vertex it writes is in the hill's frame.
class cIne : public Vx::Object {
public:
    // A leaf: the growth it was born at, its height and length as factors of the stem
    // length, its tilt and azimuth in degrees.
    struct LEAF_T {
        float mBirth;
        float mHeight;
        float mLength;
        float mTilt;
        float mAzimuth;
    };
    static_assert(sizeof(LEAF_T) == 20);

    static constexpr int32_t LATE_BIRTH = 0x1;
    // An angle key at least this large marks a side shoot.
    static constexpr float kSideShootKey = 1e-5f;

    // Draws, from the random pool in this order: ring angle, ring radius, tilt, width
    // maximum, length maximum, ear tilt, ear length factor, ear azimuth, the first leaf's
    // tilt and azimuth.
    cIne(float tillerStart, float angleKey, int32_t late);
    cIne(const cIne&) = default;
    cIne& operator=(const cIne&) = default;
    ~cIne() override = default;

    // Grows the plant from the field's growth; a new leaf marks the field's geometry dirty.
    void update(tTanbo& field);
    // The same from a growth value, with a flag that is set when a leaf was added.
    void grow(float fieldGrowth, bool& dirty);

    // The plant's frame in the hill; false (frame untouched) for a plant too thin or short to
    // draw.
    bool refreshFrame();
    bool isDrawable() const;

    void buildStem(RICE_VERTEX_T* out) const;
    void buildTip(RICE_VERTEX_T* out) const;
    // 2 x pairs(level) vertices per leaf, leaf after leaf.
    void buildLeaves(RICE_VERTEX_T* out, uint8_t level) const;
    void buildEar(RICE_VERTEX_T* out, uint8_t level) const;

    bool isSideShoot() const { return mAngleKey >= kSideShootKey; }

    int32_t mLate;
    float mTillerStart;
    float mGrowth = 0.0f;
    float mHighestGrowth = 0.0f;
    float mRingAngle;   // radians
    float mRingRadius;
    float mTilt;        // degrees
    float mAngleKey;
    Vx::cRangeNow<float> mWidth;
    Vx::cRangeNow<float> mLength;
    float mEarLengthFactor;
    float mEarTilt;     // degrees
    float mEarAzimuth;  // degrees
    std::vector<LEAF_T> mLeaves;
    Vx::Matrix mFrame;

private:
    // A ribbon of pairs vertex pairs from start along the tilt and azimuth; bend(j) gives the
    // turn in degrees after pair j.
    template <class Bend>
    void buildRibbon(RICE_VERTEX_T* out, const Vx::Vec3& start, float length, float halfWidth, float tilt,
                     float azimuth, uint8_t pairs, Bend bend) const;
    void writeVertex(RICE_VERTEX_T& v, const Vx::Vec3& position, const Vx::Vec3& normal, const Vx::Vec3& tangent,
                     float u, float vCoord) const;
};

// The template hill every rice hill of a field draws: up to 15 plants growing with the crop.
class cInakabu : public Vx::Object {
public:
    static constexpr size_t kMaxPlants = 15;
    static constexpr size_t kShootsPerWave = 6;
    static constexpr float kWaveStarts[2] = {0.375f, 0.46875f};
    static constexpr float kAngleKeyStep = 0.19634955f;  // pi / 16

    // What one update reads of the field.
    struct FIELD_T {
        bool mbHasHills = false;
        bool mbSeedlings = false;  // the crop is raised as seedlings: one plant per hill
        uint8_t mPhase = 0;
        uint8_t mPrevPhase = 0;
        float mGrowth = 0.0f;
    };

    ~cInakabu() override = default;

    // Grows the template from the field's state; sets dirty when plants or leaves were added.
    void update(const FIELD_T& field, bool& dirty);
    void update(tTanbo& field);

    // Every drawable plant gets its frame and is listed as visible, in plant order.
    void refreshVisible();
    size_t countVisibleLeaves() const;

    std::vector<cIne> mPlants;
    std::vector<cIne*> mVisible;
    uint8_t mWaves = 0;
};
