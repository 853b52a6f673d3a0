#include "stage/cBgObjectPath.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "device/Buffer.h"
#include "device/Device.h"
#include "device/Draw.h"
#include "device/MainThread.h"
#include "device/RenderTypes.h"
#include "graphics/iPrim.h"
#include "graphics/sCamera.h"
#include "graphics/sGraphics.h"
#include "graphics/sPrim.h"
#include "math/Color.h"
#include "particle/iEffectReceiver.h"
#include "particle/sEffect.h"
#include "stage/BgJsonShape.h"
#include "stage/cBgObjectPlane.h"
#include "stage/iBoMaterial.h"
#include "system/JsonGetters.h"
#include "system/JsonWriter.h"
#include "system/StringUtil.h"
#include "system/cRandomPool.h"
#include "system/sLogger.h"

using Vx::Vec3;

namespace {

constexpr const char* kWho = "cBgObjectPath::readJson";
constexpr uint8_t kKeyDepth = 3;
constexpr uint8_t kPointKeyDepth = 5;
constexpr float kPi = 3.14159265359f;

Vec3 row(const Vx::Vec4& r) {
    return {r.x, r.y, r.z};
}

bool isRangeSet(const Vx::cRangeValue<float>& range) {
    return std::fabs(range.mMin) > 1e-5f || std::fabs(range.mMax) > 1e-5f;
}

// A value between the range's ends at a blend drawn from 0..1.
float randomInRange(const Vx::cRangeValue<float>& range) {
    const float r = std::clamp(Vx::randomFloat(0.0f, 1.0f), 0.0f, 1.0f);
    return range.mMin + (range.mMax - range.mMin) * r;
}

void store(float (&out)[3], const Vec3& v) {
    out[0] = v.x;
    out[1] = v.y;
    out[2] = v.z;
}

// The strip is built for every move of a path, so its per-sample arithmetic is kept inline
// here. Each helper does the same operations in the same order as its Vx counterpart, so the
// vertices match those the general functions give, bit for bit.
inline float lengthOf(const Vec3& a) {
    return std::sqrt(Vec3::lengthSq(a));
}

inline Vec3 normalised(const Vec3& a) {
    const float lengthSquared = Vec3::lengthSq(a);
    if (lengthSquared == std::numeric_limits<float>::infinity()) {
        constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
        return {kNaN, kNaN, kNaN};
    }
    const float len = std::sqrt(lengthSquared);
    if (len == 0.0f) return {0.0f, 0.0f, 0.0f};
    return {a.x / len, a.y / len, a.z / len};
}

inline Vec3 transformPoint(const Vec3& p, const Vx::Matrix& m) {
    return {((p.x * m.r0.x + p.y * m.r1.x) + p.z * m.r2.x) + m.r3.x,
            ((p.x * m.r0.y + p.y * m.r1.y) + p.z * m.r2.y) + m.r3.y,
            ((p.x * m.r0.z + p.y * m.r1.z) + p.z * m.r2.z) + m.r3.z};
}

inline Vec3 transformDirection(const Vec3& v, const Vx::Matrix& m) {
    return {(v.x * m.r0.x + v.y * m.r1.x) + v.z * m.r2.x, (v.x * m.r0.y + v.y * m.r1.y) + v.z * m.r2.y,
            (v.x * m.r0.z + v.y * m.r1.z) + v.z * m.r2.z};
}

// One byte of Vx::lerpColor.
inline uint8_t lerpByte(uint32_t from, uint32_t to, float t) {
    const int diff = static_cast<int>(to) - static_cast<int>(from);
    const float v = static_cast<float>(diff) * t + static_cast<float>(from);
    return static_cast<uint8_t>(v >= -2147483648.0f && v < 2147483648.0f ? static_cast<int32_t>(v)
                                                                         : INT32_MIN);
}

// Vx::Vec3::slerp between two point normals, with the angle worked out once for the pair.
struct NormalBlend {
    Vec3 a;
    Vec3 b;
    float theta = 0.0f;
    float sinTheta = 0.0f;
    bool mbEnd = true;  // the angle is too small to blend: every sample takes b

    void set(const Vec3& from, const Vec3& to) {
        a = from;
        b = to;
        const float d = std::clamp(Vec3::dot(a, b), -1.0f, 1.0f);
        theta = std::acos(d);
        sinTheta = std::sin(theta);
        mbEnd = std::fabs(sinTheta) < Vx::kNearlyZero;
    }
    Vec3 at(float t) const {
        if (mbEnd) return b;
        const float wa = std::sin((1.0f - t) * theta);
        const float wb = std::sin(t * theta);
        return normalised({(wa * a.x + wb * b.x) / sinTheta, (wa * a.y + wb * b.y) / sinTheta,
                           (wa * a.z + wb * b.z) / sinTheta});
    }
};

// A sample's normal, in the path's space and transformed.
struct SampleNormal {
    Vec3 local;
    Vec3 world;
};

// Fills the strip pair by pair; the running length carries the v coordinate along the curve.
struct StripWriter {
    // The path's settings as copies: the vertex stores could otherwise overwrite them as far as
    // the compiler knows, and they would be read again for every pair.
    explicit StripWriter(const cBgObjectPath& path, cBgObjectPath::VERTEX_T* out)
        : cursor(out),
          m(path.mMatrix),
          width(path.mWidth),
          uvOffset(path.mUvOffset),
          uvRepeat(path.mUvRepeat),
          mbUFix((path.mPathFlag & cBgObjectPath::PATH_FLAG_UV_U_FIX) != 0) {}

    cBgObjectPath::VERTEX_T* cursor;
    const Vx::Matrix m;
    const float width;
    const Vx::Vec2 uvOffset;
    const Vx::Vec2 uvRepeat;
    const bool mbUFix;
    float length = 0.0f;

    // d is the step from the previous sample (the first pair's: toward the next point); its
    // length, scaled by the texture rate c, moves v on except at the first pair.
    void addPair(const Vec3& p, Vec3 d, bool first, const SampleNormal& normal, uint32_t argb, uint8_t alpha,
                 float w, float c) {
        const float dl = lengthOf(d);
        d = dl < 1e-5f ? Vec3(1, 0, 0) : Vec3(d.x / dl, d.y / dl, d.z / dl);
        const Vec3 s = normalised(Vec3::cross(d, normal.local));
        if (!first) length += dl * c;
        const float h = w * width * 0.5f;
        const float range = mbUFix ? uvRepeat.x * 0.5f : uvRepeat.x * h * 0.01f;
        const Vec3 side = transformDirection(s, m);
        const Vec3 cross = normalised(Vec3::cross(side, normal.world));
        const float v = length * uvRepeat.y * 0.01f + uvOffset.y;
        const Vec3 offset = s * h;
        const Vec3 ends[2] = {transformPoint(p - offset, m), transformPoint(p + offset, m)};
        for (int k = 0; k < 2; ++k) {
            cBgObjectPath::VERTEX_T& out = cursor[k];
            store(out.mPosition, ends[k]);
            store(out.mNormal, normal.world);
            store(out.mSide, side);
            store(out.mCross, cross);
            out.mColor[0] = static_cast<uint8_t>(argb >> 16);
            out.mColor[1] = static_cast<uint8_t>(argb >> 8);
            out.mColor[2] = static_cast<uint8_t>(argb);
            out.mColor[3] = alpha;
            out.mU = k == 0 ? uvOffset.x - range : uvOffset.x + range;
            out.mV = v;
        }
        cursor += 2;
    }
};

}  // namespace

cBgObjectPath::cBgObjectPath() {
    mKind = KIND_PATH;
    mPoints.resize(2);
    mPoints[1].mPosition = Vec3(0.0f, 0.0f, -100.0f);
}

cBgObjectPath::~cBgObjectPath() = default;

cBgObjectPath::cBgObjectPath(const cBgObjectPath& other)
    : iBgObject(other),
      mPathFlag(other.mPathFlag),
      mSegment(other.mSegment),
      mWidth(other.mWidth),
      mUvOffset(other.mUvOffset),
      mUvRepeat(other.mUvRepeat),
      mBeginForce(other.mBeginForce),
      mEndForce(other.mEndForce),
      mPoints(other.mPoints),
      mBoundsCentre(other.mBoundsCentre),
      mEndPoint(other.mEndPoint),
      mBoundsHalf(other.mBoundsHalf),
      mStripBox(other.mStripBox) {}

// --- curve ---

Vec3 cBgObjectPath::getPathPosition(float t) const {
    const size_t n = mPoints.size();
    if (n == 0) return {};
    if (n == 1) return mPoints[0].mPosition;
    if (n == 2) return mPoints[0].mPosition + (mPoints[1].mPosition - mPoints[0].mPosition) * t;
    const int32_t k = static_cast<int32_t>(t);
    const int32_t last = static_cast<int32_t>(n) - 1;
    auto at = [&](int32_t i) { return mPoints[static_cast<size_t>(std::clamp(i, 0, last))].mPosition; };
    return Vx::catmullRom(at(k - 1), at(k), at(k + 1), at(k + 2), t - static_cast<float>(k));
}

namespace {
// The weights of Vx::catmullRom at the fraction f, summed by the callers in its pairs, so a
// width or a strip point comes out bit for bit as the curve's own.
inline std::array<float, 4> catmullRomWeights(float f) {
    const float f2 = f * f;
    const float f3 = f * f2;
    return {(-f3 + 2.0f * f2 - f) * 0.5f, (3.0f * f3 - 5.0f * f2 + 2.0f) * 0.5f,
            (-3.0f * f3 + 4.0f * f2 + f) * 0.5f, (f3 - f2) * 0.5f};
}
}  // namespace

float cBgObjectPath::getPathWidth(float t) const {
    const size_t n = mPoints.size();
    if (n == 0) return 0.0f;
    if (n == 1) return mPoints[0].mWidth;
    if (n == 2) return mPoints[0].mWidth + (mPoints[1].mWidth - mPoints[0].mWidth) * t;
    const int32_t k = static_cast<int32_t>(t);
    const int32_t last = static_cast<int32_t>(n) - 1;
    auto at = [&](int32_t i) { return mPoints[static_cast<size_t>(std::clamp(i, 0, last))].mWidth; };
    const auto [w0, w1, w2, w3] = catmullRomWeights(t - static_cast<float>(k));
    return (at(k - 1) * w0 + at(k) * w1) + (at(k + 1) * w2 + at(k + 2) * w3);
}

uint32_t cBgObjectPath::stripVertexCount(int32_t segment, size_t points) {
    if (points < 2) return 0;
    const uint64_t count =
        segment < 1 ? 0 : static_cast<uint64_t>(segment - 1) * (2 * static_cast<uint64_t>(points) - 2) + 2;
    if (segment < 1 || count > 0xFFFFu) {
        VX_WARNING("cBgObjectPath::rebuildMesh: mSegment %d with %zu points is out of range", segment,
                   points);
        return 0;
    }
    return static_cast<uint32_t>(count);
}

void cBgObjectPath::buildStrip(std::vector<VERTEX_T>& out) const {
    const uint32_t count = stripVertexCount(mSegment, mPoints.size());
    out.resize(count);
    if (count == 0) return;
    StripWriter writer(*this, out.data());
    const size_t n = mPoints.size();
    const int32_t last = static_cast<int32_t>(n) - 1;
    const POINT_T& first = mPoints[0];
    writer.addPair(first.mPosition, mPoints[1].mPosition - first.mPosition, true,
                   {first.mNormal, transformDirection(first.mNormal, mMatrix)}, first.mColor, 0, first.mWidth,
                   first.mTexcoord);
    Vec3 previous = first.mPosition;
    const int32_t steps = mSegment - 1;
    // mSegment is at most 127, so a span has at most 126 steps.
    std::array<float, 128> fractions;
    for (int32_t j = 1; j <= steps; ++j)
        fractions[static_cast<size_t>(j)] = static_cast<float>(j) / static_cast<float>(steps);
    // The normals' blend and, while it is fixed, the transformed normal, for the pair of points
    // the samples lie between; they change only when a sample reaches the next point.
    size_t blendFrom = n;
    NormalBlend blend;
    SampleNormal fixed;
    for (size_t k = 0; k + 1 < n; ++k) {
        for (int32_t j = 1; j <= steps; ++j) {
            const float t = static_cast<float>(k) + fractions[static_cast<size_t>(j)];
            const size_t i = std::min(static_cast<size_t>(t), n - 1);
            const size_t next = std::min(i + 1, n - 1);
            const float f = t - static_cast<float>(i);
            const POINT_T& a = mPoints[i];
            const POINT_T& b = mPoints[next];
            if (i != blendFrom) {
                blendFrom = i;
                blend.set(a.mNormal, b.mNormal);
                if (blend.mbEnd) fixed = {b.mNormal, transformDirection(b.mNormal, mMatrix)};
            }
            SampleNormal normal = fixed;
            if (!blend.mbEnd) {
                normal.local = blend.at(f);
                normal.world = transformDirection(normal.local, mMatrix);
            }

            // Position and width on the curve (getPathPosition and getPathWidth at t).
            Vec3 p;
            float width;
            if (n == 2) {
                p = mPoints[0].mPosition + (mPoints[1].mPosition - mPoints[0].mPosition) * t;
                width = mPoints[0].mWidth + (mPoints[1].mWidth - mPoints[0].mWidth) * t;
            } else {
                const int32_t c = static_cast<int32_t>(t);
                const POINT_T& p0 = mPoints[static_cast<size_t>(std::clamp(c - 1, 0, last))];
                const POINT_T& p1 = mPoints[static_cast<size_t>(std::clamp(c, 0, last))];
                const POINT_T& p2 = mPoints[static_cast<size_t>(std::clamp(c + 1, 0, last))];
                const POINT_T& p3 = mPoints[static_cast<size_t>(std::clamp(c + 2, 0, last))];
                const auto [w0, w1, w2, w3] = catmullRomWeights(t - static_cast<float>(c));
                const Vec3& q0 = p0.mPosition;
                const Vec3& q1 = p1.mPosition;
                const Vec3& q2 = p2.mPosition;
                const Vec3& q3 = p3.mPosition;
                p = {(q0.x * w0 + q1.x * w1) + (q2.x * w2 + q3.x * w3),
                     (q0.y * w0 + q1.y * w1) + (q2.y * w2 + q3.y * w3),
                     (q0.z * w0 + q1.z * w1) + (q2.z * w2 + q3.z * w3)};
                width = (p0.mWidth * w0 + p1.mWidth * w1) + (p2.mWidth * w2 + p3.mWidth * w3);
            }

            const uint32_t from = a.mColor;
            const uint32_t to = b.mColor;
            const uint8_t alpha = lerpByte(from >> 24, to >> 24, f);
            const uint32_t argb = (uint32_t{alpha} << 24) |
                                  (uint32_t{lerpByte((from >> 16) & 0xFF, (to >> 16) & 0xFF, f)} << 16) |
                                  (uint32_t{lerpByte((from >> 8) & 0xFF, (to >> 8) & 0xFF, f)} << 8) |
                                  uint32_t{lerpByte(from & 0xFF, to & 0xFF, f)};
            const float g2 = (1.0f - f) * (1.0f - f);
            const float g4 = g2 * g2;
            const float ease = 1.0f - g4 * g4;
            const float c = a.mTexcoord + (b.mTexcoord - a.mTexcoord) * ease;
            const bool end = k + 2 == n && j == steps;
            writer.addPair(p, p - previous, false, normal, argb, end ? 0 : alpha, width, c);
            previous = p;
        }
    }
}

void cBgObjectPath::rebuildMesh() {
    const size_t n = mPoints.size();
    if (n < 2) {
        {
            std::lock_guard<std::mutex> lock(mBufferLock);
            mpVertexBuffer.reset();
            mVertexCount = 0;
        }
        mBoundsCentre = mPosition;
        mEndPoint = mPosition;
        mBoundsHalf = Vec3();
        // The box shrinks to the position, so that culling and queries still see the object.
        mStripBox = Vx::Aabb();
        Vx::Aabb::extend(&mStripBox, &mPosition, 1);
        return;
    }
    std::vector<VERTEX_T> vertices;
    buildStrip(vertices);
    std::shared_ptr<Zarnik::CImmutableBuffer> buffer;
    if (!vertices.empty()) {
        buffer = Zarnik::createImmutableBuffer(Zarnik::CImmutableBuffer::KIND_VERTEX, vertices.data(),
                                               static_cast<uint32_t>(vertices.size() * sizeof(VERTEX_T)));
    }
    {
        // The old buffer leaves outside the lock; its GPU object goes on the main thread.
        std::lock_guard<std::mutex> lock(mBufferLock);
        mpVertexBuffer.swap(buffer);
        mVertexCount = static_cast<uint16_t>(vertices.size());
    }
    buffer.reset();

    Vx::Aabb box;
    for (size_t i = 0; i < n; ++i) {
        const POINT_T& p = mPoints[i];
        const Vec3 d =
            i + 1 < n ? mPoints[i + 1].mPosition - p.mPosition : p.mPosition - mPoints[i - 1].mPosition;
        const Vec3 side = Vec3::normalize(Vec3::cross(d, p.mNormal));
        const float h = mWidth * 0.5f * p.mWidth;
        const Vec3 edges[2] = {Vec3::transform(p.mPosition + side * h, mMatrix),
                               Vec3::transform(p.mPosition - side * h, mMatrix)};
        Vx::Aabb::extend(&box, edges, 2);
    }
    mEndPoint = Vec3::transform(mPoints.back().mPosition, mMatrix);
    mStripBox = box;
    mBoundsCentre = (box.mMin + box.mMax) * 0.5f;
    mBoundsHalf = box.mMax - mBoundsCentre;
}

std::shared_ptr<Zarnik::CImmutableBuffer> cBgObjectPath::getVertexBuffer() const {
    std::lock_guard<std::mutex> lock(mBufferLock);
    return mpVertexBuffer;
}

uint16_t cBgObjectPath::getVertexCount() const {
    std::lock_guard<std::mutex> lock(mBufferLock);
    return mVertexCount;
}

Vec3 cBgObjectPath::getLocalCenter() const {
    return Vec3::transform(mBoundsCentre, Vx::inverseMatrix(mMatrix));
}

void cBgObjectPath::getCorners(Vec3 (&corners)[8]) const {
    const Vec3& lo = mStripBox.mMin;
    const Vec3& hi = mStripBox.mMax;
    corners[0] = Vec3(lo.x, lo.y, lo.z);
    corners[1] = Vec3(hi.x, lo.y, lo.z);
    corners[2] = Vec3(hi.x, lo.y, hi.z);
    corners[3] = Vec3(lo.x, lo.y, hi.z);
    corners[4] = Vec3(lo.x, hi.y, lo.z);
    corners[5] = Vec3(hi.x, hi.y, lo.z);
    corners[6] = Vec3(hi.x, hi.y, hi.z);
    corners[7] = Vec3(lo.x, hi.y, hi.z);
}

// --- frame ---

void cBgObjectPath::update() {
    iBgObject::update();
    applyForces();
}

void cBgObjectPath::applyForces() {
    sEffect* effects = sEffect::get();
    if (!effects) return;
    EFFECT_HIT_T hit;
    hit.mKind = kForceKind;
    hit.mSize = mWidth * 0.5f;
    hit.mForce = 0;
    if (isRangeSet(mBeginForce) && !mPoints.empty()) {
        hit.mStrength = randomInRange(mBeginForce);
        hit.mAngle = Vx::randomFloat(-kPi, kPi);
        effects->sendHitToReceivers(hit, Vec3::transform(mPoints[0].mPosition, mMatrix), kForceMargin);
    }
    if (isRangeSet(mEndForce)) {
        hit.mStrength = randomInRange(mEndForce);
        hit.mAngle = Vx::randomFloat(-kPi, kPi);
        effects->sendHitToReceivers(hit, mEndPoint, kForceMargin);
    }
}

// --- queries ---

std::vector<Vec3> cBgObjectPath::buildHitQuads() const {
    std::vector<Vec3> corners;
    const size_t n = mPoints.size();
    if (n < 2) {
        const float h = mWidth * 0.5f;
        for (const Vec3& c : {Vec3(-h, 0, h), Vec3(-h, 0, -h), Vec3(h, 0, h), Vec3(h, 0, -h)})
            corners.push_back(Vec3::transform(c, mMatrix));
        return corners;
    }
    corners.reserve(n * 2);
    for (size_t i = 0; i < n; ++i) {
        const POINT_T& p = mPoints[i];
        const Vec3 d =
            i + 1 < n ? mPoints[i + 1].mPosition - p.mPosition : p.mPosition - mPoints[i - 1].mPosition;
        const Vec3 side = Vec3::normalize(Vec3::cross(d, p.mNormal));
        const float h = mWidth * 0.5f * p.mWidth;
        corners.push_back(Vec3::transform(p.mPosition + side * h, mMatrix));
        corners.push_back(Vec3::transform(p.mPosition - side * h, mMatrix));
    }
    return corners;
}

bool cBgObjectPath::firstQuadHit(const Vec3& origin, const Vec3& direction, float nearer, float& distance,
                                 Vec3 (&triangle)[3]) const {
    const std::vector<Vec3> c = buildHitQuads();
    for (size_t i = 0; 2 * i + 3 < c.size(); ++i) {
        const Vec3 quads[2][3] = {{c[2 * i], c[2 * i + 2], c[2 * i + 1]},
                                  {c[2 * i + 2], c[2 * i + 3], c[2 * i + 1]}};
        for (const auto& t : quads) {
            float d = 0.0f;
            if (!Vx::rayTestTriangle(origin, direction, t[0], t[1], t[2], &d) || !(d < nearer)) continue;
            distance = d;
            for (int k = 0; k < 3; ++k) triangle[k] = t[k];
            return true;
        }
    }
    return false;
}

bool cBgObjectPath::hitTest(const Vec3& origin, const Vec3& direction, float range, float* distance) const {
    if (!isNearQuery(mPosition, origin, range)) return false;
    float d = 0.0f;
    Vec3 triangle[3];
    if (!firstQuadHit(origin, direction, Vx::Aabb::kEmpty, d, triangle)) return false;
    if (distance) *distance = d;
    return true;
}

bool cBgObjectPath::castRay(const Vec3& origin, const Vec3& direction, float length,
                            Vx::cResourceCollisionGrid::RAY_RESULT_T& result) {
    return castRayAny(origin, direction, length, false, result);
}

bool cBgObjectPath::castRayQuery(const Vec3& origin, const Vec3& direction, float length, uint8_t flags,
                                 Vx::cResourceCollisionGrid::RAY_RESULT_T& result) {
    return castRayAny(origin, direction, length, (flags & RAY_QUERY_INACTIVE) != 0, result);
}

bool cBgObjectPath::castRayAny(const Vec3& origin, const Vec3& direction, float length, bool inactive,
                               Vx::cResourceCollisionGrid::RAY_RESULT_T& result) {
    if (!inactive && !isActive()) return false;
    if (!isNearQuery(mPosition, origin, length)) return false;
    float d = 0.0f;
    Vec3 triangle[3];
    if (!firstQuadHit(origin, direction, result.mDistance, d, triangle)) return false;
    result.mDistance = d;
    result.mPosition = origin + direction * d;
    result.mNormal = row(mMatrix.r1);
    for (int k = 0; k < 3; ++k) result.mVertices[k] = triangle[k];
    result.mpObject = this;
    return true;
}

// --- drawing ---

void cBgObjectPath::drawDebug() {
    drawDebugLabel(mPosition);
    if (!mPoints.empty()) return;
    Vx::sPrim* prims = Vx::sPrim::get();
    const Vx::sCamera* cameras = Vx::sCamera::get();
    if (!prims || !cameras) return;
    prims->addPrimPlane(Vx::cPrimPlane(mMatrix, Vx::Vec2(100.0f, 100.0f), Vx::Color(0xFF00FFFFu)), 0,
                        cameras->getCameraMask());
}

void cBgObjectPath::draw(uint8_t layer) {
    std::shared_ptr<Zarnik::CImmutableBuffer> buffer;
    uint16_t count = 0;
    {
        std::lock_guard<std::mutex> lock(mBufferLock);
        buffer = mpVertexBuffer;
        count = mVertexCount;
    }
    if (count == 0 || !buffer) return;
    const bool translucent = mpMaterial && mpMaterial->mBlend > 1;
    if (translucent ? (layer != 1 && layer != 3) : (layer != 0 && layer != 2)) return;
    if (!Zarnik::hasGpuContext() || !Vx::sGraphics::get()) return;
    if (mpMaterial) {
        if (!mpMaterial->apply()) return;
    } else {
        setupBgObjectDraw(3, 2, false);
    }
    buffer->bindVertexBuffer(kVertexFormat);
    Zarnik::draw(count, Zarnik::TOPOLOGY_TRIANGLE_STRIP);
}

// --- JSON ---

bool cBgObjectPath::hasDefaultPoints() const {
    if (mPoints.size() != 2) return false;
    for (size_t i = 0; i < 2; ++i) {
        const POINT_T& a = mPoints[i];
        POINT_T b;
        if (i == 1) b.mPosition = Vec3(0.0f, 0.0f, -100.0f);
        if (!(a.mPosition == b.mPosition) || !(a.mNormal == b.mNormal) || a.mColor != b.mColor ||
            a.mWidth != b.mWidth || a.mTexcoord != b.mTexcoord)
            return false;
    }
    return true;
}

void cBgObjectPath::readJson(const picojson::object& element, const std::vector<std::string>& models,
                             const std::string& file) {
    std::string flags = Vx::flagsToString(mPathFlag, kPathFlagNames, 1);
    if (bgJson::getText(flags, element, "PathFlag", kWho, file))
        mPathFlag = static_cast<uint8_t>(Vx::flagsFromString(flags, kPathFlagNames, 1));
    if (bgJson::isValue(element, "mSegment", kWho, file)) Vx::jsonGetS8(mSegment, element, "mSegment");
    if (bgJson::isValue(element, "mWidth", kWho, file)) Vx::jsonGetFloat(mWidth, element, "mWidth");
    if (bgJson::isValue(element, "mUvOffset", kWho, file)) Vx::jsonGetVec2(mUvOffset, element, "mUvOffset");
    if (bgJson::isValue(element, "mUvRepeat", kWho, file)) Vx::jsonGetVec2(mUvRepeat, element, "mUvRepeat");
    if (bgJson::isValue(element, "mBeginForce", kWho, file))
        Vx::jsonGetRangeFloat(mBeginForce, element, "mBeginForce");
    if (bgJson::isValue(element, "mEndForce", kWho, file))
        Vx::jsonGetRangeFloat(mEndForce, element, "mEndForce");
    if (const picojson::array* points = bgJson::getArray(element, "Point", kWho, file)) {
        mPoints.clear();
        for (const picojson::value& entry : *points) {
            const picojson::object* object = bgJson::elementObject(entry, "Point", kWho, file);
            if (!object) continue;
            POINT_T point;
            if (bgJson::isValue(*object, "mPosition", kWho, file))
                Vx::jsonGetVec3(point.mPosition, *object, "mPosition");
            if (bgJson::isValue(*object, "mNormal", kWho, file))
                Vx::jsonGetVec3(point.mNormal, *object, "mNormal");
            if (bgJson::isValue(*object, "mColor", kWho, file))
                Vx::jsonGetU32(point.mColor, *object, "mColor");
            if (bgJson::isValue(*object, "mWidth", kWho, file))
                Vx::jsonGetFloat(point.mWidth, *object, "mWidth");
            if (bgJson::isValue(*object, "mTexcoord", kWho, file))
                Vx::jsonGetFloat(point.mTexcoord, *object, "mTexcoord");
            mPoints.push_back(point);
        }
    }
    iBgObject::readJson(element, models, file);
}

void cBgObjectPath::writeJson(std::string& out, const std::vector<std::string>& models) {
    if (mPathFlag & PATH_FLAG_UV_U_FIX)
        Vx::jsonWriteString(out, "PathFlag", Vx::flagsToString(mPathFlag, kPathFlagNames, 1), kKeyDepth, ",");
    if (mSegment != 16) Vx::jsonWriteS8(out, "mSegment", mSegment, kKeyDepth);
    if (mWidth != 100.0f) Vx::jsonWriteFloat(out, "mWidth", mWidth, kKeyDepth, ",");
    if (mUvOffset.x != 0.0f || mUvOffset.y != 0.0f)
        Vx::jsonWriteVec2(out, "mUvOffset", mUvOffset, kKeyDepth, ",");
    if (mUvRepeat.x != 1.0f || mUvRepeat.y != 1.0f)
        Vx::jsonWriteVec2(out, "mUvRepeat", mUvRepeat, kKeyDepth, ",");
    if (mBeginForce.mMin != 0.0f || mBeginForce.mMax != 0.0f)
        Vx::jsonWriteRange(out, "mBeginForce", mBeginForce, kKeyDepth, ",");
    if (mEndForce.mMin != 0.0f || mEndForce.mMax != 0.0f)
        Vx::jsonWriteRange(out, "mEndForce", mEndForce, kKeyDepth, ",");
    if (!hasDefaultPoints()) {
        Vx::cJsonWriteScopeSqBrace list(out, "Point", kKeyDepth);
        for (size_t i = 0; i < mPoints.size(); ++i) {
            POINT_T& p = mPoints[i];
            // Points are kept on whole units from their first save on.
            p.mPosition =
                Vec3(std::round(p.mPosition.x), std::round(p.mPosition.y), std::round(p.mPosition.z));
            Vx::cJsonWriteScopeBrace point(out, kKeyDepth + 1, i + 1 == mPoints.size());
            if (p.mColor != 0xFFFFFFFFu) Vx::jsonWriteHex(out, "mColor", p.mColor, kPointKeyDepth, ",");
            if (p.mWidth != 1.0f) Vx::jsonWriteFloat(out, "mWidth", p.mWidth, kPointKeyDepth, ",");
            if (p.mTexcoord != 1.0f) Vx::jsonWriteFloat(out, "mTexcoord", p.mTexcoord, kPointKeyDepth, ",");
            if (p.mNormal.x != 0.0f || p.mNormal.y != 1.0f || p.mNormal.z != 0.0f)
                Vx::jsonWriteVec3(out, "mNormal", p.mNormal, kPointKeyDepth, ",");
            Vx::jsonWriteVec3(out, "mPosition", p.mPosition, kPointKeyDepth, "");
        }
    }
    iBgObject::writeJson(out, models);
}
