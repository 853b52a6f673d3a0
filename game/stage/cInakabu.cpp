/*
 * Grows one template hill of rice plants with the field and writes its vertices. cInakabu::update
 * creates the first plants, adds side shoots in waves when the field's phase changes, then lets
 * each cIne grow its stem and leaves, raising a dirty flag when plants or leaves were added.
 * refreshVisible then sets the frames and lists the drawable plants, and the build methods write
 * through writeVertex, which needs that frame. The list holds pointers into mPlants, so it must be
 * refreshed after plants are added or cleared.
 */
#include "stage/cInakabu.h"

#include <algorithm>
#include <cmath>

#include "math/cEasing.h"
#include "stage/tTanbo.h"
#include "system/cRandomPool.h"

using Vx::Matrix;
using Vx::Vec3;

namespace {

constexpr float kPi = 3.14159265f;
constexpr float kDegrees = 0.017453292f;
constexpr float kThird = 2.0943952f;  // 2 pi / 3
constexpr float kQuarterTurn = 1.5707964f;
constexpr float kLeafThresholds[2] = {0.08f, 0.1f};
constexpr float kEarStart = 0.75f;
constexpr float kLeafBend = -60.0f;
constexpr float kEarBend = -180.0f;

// 1 - (1 - t)^k below 1, 1 from there: the framework easing of curve kind 2.
float easeOut(float t, float k) {
    if (t >= 1.0f) return 1.0f;
    return Vx::cEasing<float>::calcValue(1.0f, t, 2, k, 0.0f, 1.0f);
}

}  // namespace

// --- the plant ---

cIne::cIne(float tillerStart, float angleKey, int32_t late)
    : mLate(late), mTillerStart(tillerStart), mAngleKey(angleKey) {
    mRingAngle = Vx::randomFloat(-kPi, kPi);
    mRingRadius = Vx::randomFloat(3.0f, 6.0f);
    mTilt = Vx::randomFloat(-20.0f, 20.0f);
    mWidth.set(0.0f, Vx::randomFloat(0.3f, 0.5f));
    mWidth.mMode = Vx::cRangeNow<float>::Clamp;
    mLength.set(0.0f, Vx::randomFloat(32.0f, 42.0f));
    mLength.mMode = Vx::cRangeNow<float>::Clamp;
    mEarTilt = Vx::randomFloat(1.0f, 4.0f);
    mEarLengthFactor = Vx::randomFloat(1.0f, 2.5f);
    mEarAzimuth = Vx::randomFloat(-180.0f, 180.0f);
    // The first leaf starts at the top of the stem (height factor 1) and grows to twice the stem's
    // length.
    LEAF_T first{0.0f, 1.0f, 2.0f, 0.0f, 0.0f};
    first.mTilt = Vx::randomFloat(5.0f, 15.0f);
    first.mAzimuth = Vx::randomFloat(-180.0f, 180.0f);
    mLeaves.push_back(first);
}

void cIne::update(tTanbo& field) {
    bool dirty = false;
    grow(field.mGrowth, dirty);
    if (dirty) field.mbGeometryDirty = true;
}

void cIne::grow(float fieldGrowth, bool& dirty) {
    mGrowth = fieldGrowth;
    // A side shoot lags the field: with a start of 0.375, field growth 0.5 gives 0.5 x 0.5 = 0.25,
    // and from 0.625 on the two are equal. Before its start the growth is 0, which keeps the shoot
    // undrawable.
    if (isSideShoot()) mGrowth = fieldGrowth * std::clamp((fieldGrowth - mTillerStart) * 4.0f, 0.0f, 1.0f);
    mWidth.setNow(mWidth.mMin + (mWidth.mMax - mWidth.mMin) * std::clamp(easeOut(mGrowth, 4.0f), 0.0f, 1.0f));
    mLength.setNow(mLength.mMin + (mLength.mMax - mLength.mMin) * std::clamp(easeOut(mGrowth, 2.0f), 0.0f, 1.0f));
    for (const float threshold : kLeafThresholds) {
        // The highest growth is raised only after the loop, so one large step can add both leaves,
        // while growth that falls and rises again adds none twice.
        if (!(threshold > mHighestGrowth && mGrowth >= threshold)) continue;
        // n is 1 for the second leaf and 2 for the third, so the third sits higher: 0.5 to 0.8 of
        // the stem against 0.25 to 0.4.
        const float n = static_cast<float>(mLeaves.size());
        LEAF_T leaf{};
        // A late plant's leaf counts from its threshold, so at growth 0.5 it has its full length
        // at once; otherwise it starts at length 0 now.
        leaf.mBirth = (mLate & LATE_BIRTH) ? threshold : mGrowth;
        // The draw order is tilt, length, height, azimuth.
        leaf.mTilt = Vx::randomFloat(-60.0f, -15.0f);
        leaf.mLength = Vx::randomFloat(0.4f, 0.7f) * n;
        leaf.mHeight = Vx::randomFloat(0.25f, 0.4f) * n;
        leaf.mAzimuth = Vx::randomFloat(-180.0f, 180.0f);
        mLeaves.push_back(leaf);
        dirty = true;
    }
    mHighestGrowth = std::max(mHighestGrowth, mGrowth);
}

bool cIne::isDrawable() const {
    return mWidth.mNow >= 1e-5f && mLength.mNow >= 1e-5f;
}

bool cIne::refreshFrame() {
    if (!isDrawable()) return false;
    const float a = mTilt * kDegrees;
    // The lean depends on the tilt alone, so it stays in the hill's XY plane whatever the ring
    // angle.
    mFrame = Matrix::fromDirection(Vx::AxisY, Vec3(-std::sin(a), std::cos(a), 0.0f));
    mFrame.r3 = Vx::Vec4(mRingRadius * std::sin(mRingAngle), 0.0f, mRingRadius * std::cos(mRingAngle), 1.0f);
    return true;
}

void cIne::writeVertex(RICE_VERTEX_T& v, const Vec3& position, const Vec3& normal, const Vec3& tangent, float u,
                       float vCoord) const {
    const Vec3 p = Vec3::transform(position, mFrame);
    const Vec3 n = Vec3::transformNormal(normal, mFrame);
    const Vec3 t = Vec3::transformNormal(tangent, mFrame);
    v.mPosition[0] = p.x;
    v.mPosition[1] = p.y;
    v.mPosition[2] = p.z;
    v.mPosition[3] = mAngleKey;
    v.mNormal[0] = n.x;
    v.mNormal[1] = n.y;
    v.mNormal[2] = n.z;
    v.mTangent[0] = t.x;
    v.mTangent[1] = t.y;
    v.mTangent[2] = t.z;
    v.mTexcoord[0] = u;
    v.mTexcoord[1] = vCoord;
}

void cIne::buildStem(RICE_VERTEX_T* out) const {
    const float w = mWidth.mNow;
    const float h = mLength.mNow;
    // Six vertices: the bottom ring with v 1, then the top ring with v 0. The tangent is the
    // normal a quarter turn further round.
    for (int j = 0; j < 2; ++j) {
        const float y = j == 0 ? 0.0f : h;
        const float v = j == 0 ? 1.0f : 0.0f;
        for (int i = 0; i < 3; ++i) {
            const float d = static_cast<float>(i) * kThird;
            writeVertex(out[3 * j + i], Vec3(std::sin(d) * w, y, std::cos(d) * w), Vec3(std::sin(d), 0.0f, std::cos(d)),
                        Vec3(std::sin(d + kQuarterTurn), 0.0f, std::cos(d + kQuarterTurn)), 0.0f, v);
        }
    }
}

void cIne::buildTip(RICE_VERTEX_T* out) const {
    const float w = mWidth.mNow;
    const float h = mLength.mNow;
    // The frame's own axes are the tip's normal and tangent: written as local Y and X.
    writeVertex(out[0], Vec3(0.0f, 1.03f * h, 0.0f), Vec3(0.0f, 1.0f, 0.0f), Vec3(1.0f, 0.0f, 0.0f), 0.0f, 0.03f);
    for (int i = 1; i <= 3; ++i) {
        const float d = static_cast<float>(i - 1) * kThird;
        writeVertex(out[i], Vec3(std::sin(d) * w, h, std::cos(d) * w), Vec3(std::sin(d), 0.0f, std::cos(d)),
                    Vec3(std::sin(d + kQuarterTurn), 0.0f, std::cos(d + kQuarterTurn)), 0.0f, 0.0f);
    }
}

template <class Bend>
void cIne::buildRibbon(RICE_VERTEX_T* out, const Vec3& start, float length, float halfWidth, float tilt,
                       float azimuth, uint8_t pairs, Bend bend) const {
    // Needs at least two pairs, since the step divides by pairs - 1, and a tilt other than 0,
    // where s would be normalized from a zero vector. The drawn tilts keep clear of 0: 5 to 15,
    // -60 to -15 and 1 to 4 degrees.
    const float t = tilt * kDegrees;
    const float z = azimuth * kDegrees;
    Vec3 d(-std::cos(z) * std::sin(t), std::cos(t), std::sin(z) * std::sin(t));
    // s is horizontal and at right angles to d; as the axis of each turn it stays fixed, so the
    // ribbon curls without twisting.
    const Vec3 s = Vec3::normalize(Vec3(-d.z, 0.0f, d.x));
    Vec3 n = Vec3::cross(d, s);
    const float last = static_cast<float>(pairs - 1);
    const float step = length / last;
    Vec3 p = start;
    for (uint8_t j = 0; j < pairs; ++j) {
        const float v = 1.0f - static_cast<float>(j) / last;
        writeVertex(out[2 * j], p + s * halfWidth, n, s, 0.0f, v);
        writeVertex(out[2 * j + 1], p - s * halfWidth, n, s, 1.0f, v);
        // The step is taken before the turn, so the turn after pair j shows from the segment that
        // leaves pair j + 1.
        p = p + d * step;
        const float turn = bend(j);
        if (turn != 0.0f) {
            const Matrix r = Matrix::fromAxisAngle(s, turn * kDegrees);
            d = Vec3::transformNormal(d, r);
            n = Vec3::transformNormal(n, r);
        }
    }
}

void cIne::buildLeaves(RICE_VERTEX_T* out, uint8_t level) const {
    const uint8_t pairs = kRicePairs[std::min<uint8_t>(level, 2)];
    const float h = mLength.mNow;
    const float bend = kLeafBend / static_cast<float>(pairs - 1);
    for (const LEAF_T& leaf : mLeaves) {
        // Full length comes an eighth of growth after birth: a leaf born at 0.08 is complete at
        // 0.205.
        const float grow = std::clamp((mGrowth - leaf.mBirth) * 8.0f, 0.0f, 1.0f);
        const float length = h * leaf.mLength * grow;
        buildRibbon(out, Vec3(0.0f, h * leaf.mHeight, 0.0f), length, length / 10.0f * 0.5f, leaf.mTilt, leaf.mAzimuth,
                    pairs, [bend](uint8_t) { return bend; });
        out += 2 * pairs;
    }
}

void cIne::buildEar(RICE_VERTEX_T* out, uint8_t level) const {
    const uint8_t pairs = kRicePairs[std::min<uint8_t>(level, 2)];
    const float h = mLength.mNow;
    // The ear starts at growth 0.75 and is complete at 0.875. Before that its length is 0 and its
    // vertices all fall on the stem's top, but the full count is still written.
    const float grow = std::clamp((mGrowth - kEarStart) * 8.0f, 0.0f, 1.0f);
    const float length = h * mEarLengthFactor * grow;
    const float steps = static_cast<float>(pairs - 1);
    // The eased angle advances one step per pair and the frame turns by its step of the pair
    // before, so the turn lags one pair: three pairs stay straight, and the last of ten
    // segments has turned through -180 x (7/9)^2.
    float current = 0.0f;
    float previous = 0.0f;
    // The lambda keeps its angles between calls, so bend must be called once per pair and in
    // order.
    buildRibbon(out, Vec3(0.0f, h, 0.0f), length, length * 0.25f * 0.5f, mEarTilt, mEarAzimuth, pairs,
                [&](uint8_t j) {
                    const float turn = current - previous;
                    previous = current;
                    current = Vx::cEasing<float>::calcValue(steps, static_cast<float>(j + 1), 1, 2.0f, 0.0f,
                                                            kEarBend);
                    return turn;
                });
}

// --- the template hill ---

void cInakabu::update(tTanbo& field) {
    FIELD_T state;
    state.mbHasHills = !field.mHillMatrices.empty();
    state.mbSeedlings = field.getSnapshot().mbSeedlings;
    state.mPhase = field.mPhase;
    state.mPrevPhase = field.mPrevPhase;
    state.mGrowth = field.mGrowth;
    bool dirty = false;
    update(state, dirty);
    if (dirty) field.mbGeometryDirty = true;
}

void cInakabu::update(const FIELD_T& field, bool& dirty) {
    if (!field.mbHasHills) {
        mPlants.clear();
        mVisible.clear();
        return;
    }
    if (mPlants.empty()) {
        const size_t base = field.mbSeedlings ? 1 : 3;
        // Room for all 15 plants up front, so later waves do not move the plants in memory.
        mPlants.reserve(kMaxPlants);
        for (size_t i = 0; i < base; ++i) mPlants.emplace_back(0.0f, 0.0f, 0);
        mVisible.clear();
        dirty = true;
    }
    if (field.mPhase != field.mPrevPhase) {
        // Waves are owed by phase: none below 3, one at 3, two from 4. A jump from phase 2 to 6
        // adds both here, 3 + 12 = 15 plants, and marks the shoots late so that their leaves are
        // born at the thresholds.
        const uint8_t target = field.mPhase < 3 ? 0 : (field.mPhase == 3 ? 1 : 2);
        const int32_t late = field.mPhase >= 5 && mWaves < target ? cIne::LATE_BIRTH : 0;
        for (uint8_t wave = mWaves; wave < target; ++wave) {
            for (size_t k = 0; k < kShootsPerWave && mPlants.size() < kMaxPlants; ++k) {
                // The base plants hold the first indexes, so the key is at least pi / 16 and the
                // plant counts as a side shoot.
                const float key = static_cast<float>(mPlants.size()) * kAngleKeyStep;
                mPlants.emplace_back(kWaveStarts[wave], key, late);
            }
            // Counted even when cut short at the plant limit, so the wave never comes back.
            mWaves = static_cast<uint8_t>(wave + 1);
            mVisible.clear();
            dirty = true;
        }
    }
    // After the waves, so that new shoots take the current growth, and any leaves due, in the same
    // update.
    for (cIne& plant : mPlants) plant.grow(field.mGrowth, dirty);
}

void cInakabu::refreshVisible() {
    mVisible.clear();
    for (cIne& plant : mPlants) {
        if (plant.refreshFrame()) mVisible.push_back(&plant);
    }
}

size_t cInakabu::countVisibleLeaves() const {
    size_t count = 0;
    for (const cIne* plant : mVisible) count += plant->mLeaves.size();
    return count;
}
