#include "stage/cBgObjectPath.h"

#include <algorithm>
#include <cmath>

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

// Fills the strip pair by pair; the running length and the previous sample carry the v
// coordinate along the curve.
struct StripWriter {
    const cBgObjectPath& path;
    cBgObjectPath::VERTEX_T* cursor;
    size_t written = 0;
    float length = 0.0f;
    Vec3 previous;

    void addPair(const Vec3& p, Vec3 d, const Vec3& n, uint32_t argb, uint8_t alpha, float w, float c) {
        const float dl = Vec3::length(d);
        d = dl < 1e-5f ? Vec3(1, 0, 0) : d / dl;
        const Vec3 s = Vec3::normalize(Vec3::cross(d, n));
        if (written != 0) length += Vec3::length(p - previous) * c;
        previous = p;
        const float h = w * path.mWidth * 0.5f;
        const float range = (path.mPathFlag & cBgObjectPath::PATH_FLAG_UV_U_FIX)
                                ? path.mUvRepeat.x * 0.5f
                                : path.mUvRepeat.x * h * 0.01f;
        const Vx::Matrix& m = path.mMatrix;
        const Vec3 normal = Vec3::transformNormal(n, m);
        const Vec3 side = Vec3::transformNormal(s, m);
        const Vec3 cross = Vec3::normalize(Vec3::cross(side, normal));
        const float v = length * path.mUvRepeat.y * 0.01f + path.mUvOffset.y;
        const Vx::Color colour(argb);
        for (int k = 0; k < 2; ++k) {
            cBgObjectPath::VERTEX_T& out = cursor[written + k];
            store(out.mPosition, Vec3::transform(k == 0 ? p - s * h : p + s * h, m));
            store(out.mNormal, normal);
            store(out.mSide, side);
            store(out.mCross, cross);
            out.mColor[0] = colour.r();
            out.mColor[1] = colour.g();
            out.mColor[2] = colour.b();
            out.mColor[3] = alpha;
            out.mU = k == 0 ? path.mUvOffset.x - range : path.mUvOffset.x + range;
            out.mV = v;
        }
        written += 2;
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

float cBgObjectPath::getPathWidth(float t) const {
    const size_t n = mPoints.size();
    if (n == 0) return 0.0f;
    if (n == 1) return mPoints[0].mWidth;
    if (n == 2) return mPoints[0].mWidth + (mPoints[1].mWidth - mPoints[0].mWidth) * t;
    const int32_t k = static_cast<int32_t>(t);
    const int32_t last = static_cast<int32_t>(n) - 1;
    auto at = [&](int32_t i) { return mPoints[static_cast<size_t>(std::clamp(i, 0, last))].mWidth; };
    // The weights of Vx::catmullRom, on one component.
    const float f = t - static_cast<float>(k);
    const float f2 = f * f;
    const float f3 = f * f2;
    const float w0 = (-f3 + 2.0f * f2 - f) * 0.5f;
    const float w1 = (3.0f * f3 - 5.0f * f2 + 2.0f) * 0.5f;
    const float w2 = (-3.0f * f3 + 4.0f * f2 + f) * 0.5f;
    const float w3 = (f3 - f2) * 0.5f;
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
    StripWriter writer{*this, out.data(), 0, 0.0f, Vec3()};
    const size_t n = mPoints.size();
    const POINT_T& first = mPoints[0];
    writer.addPair(first.mPosition, mPoints[1].mPosition - first.mPosition, first.mNormal, first.mColor, 0,
                   first.mWidth, first.mTexcoord);
    Vec3 previous = first.mPosition;
    const int32_t steps = mSegment - 1;
    for (size_t k = 0; k + 1 < n; ++k) {
        for (int32_t j = 1; j <= steps; ++j) {
            const float t = static_cast<float>(k) + static_cast<float>(j) / static_cast<float>(steps);
            const size_t i = std::min(static_cast<size_t>(t), n - 1);
            const size_t next = std::min(i + 1, n - 1);
            const float f = t - static_cast<float>(i);
            const POINT_T& a = mPoints[i];
            const POINT_T& b = mPoints[next];
            const Vec3 p = getPathPosition(t);
            const Vec3 normal = Vec3::slerp(a.mNormal, b.mNormal, f);
            Vx::Color colour;
            Vx::lerpColor(Vx::Color(a.mColor), colour, Vx::Color(b.mColor), f);
            const float g2 = (1.0f - f) * (1.0f - f);
            const float g4 = g2 * g2;
            const float ease = 1.0f - g4 * g4;
            const float c = a.mTexcoord + (b.mTexcoord - a.mTexcoord) * ease;
            const bool end = k + 2 == n && j == steps;
            writer.addPair(p, p - previous, normal, colour.value, end ? 0 : colour.a(), getPathWidth(t), c);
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
