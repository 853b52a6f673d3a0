/*
 * Fits shadow boxes to slices of a camera's view and makes the depth targets they are drawn into.
 * createTargets has to come first, since an empty mCascades makes isActive false and fit return at
 * once. update then finds the camera and calls fit, which splits the view range, has fitCascade
 * build each light matrix, and derives from it the world-space planes that cullBox tests. Matrices
 * act on row vectors, so translation sits in r3 and products apply from left to right.
 */
#include "graphics/sShadow.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "device/CGraphicsException.h"
#include "device/RenderState.h"
#include "device/RenderTarget.h"
#include "graphics/sCamera.h"
#include "graphics/tCamera.h"
#include "system/JsonGetters.h"
#include "system/sConfig.h"
#include "system/sLogger.h"

namespace Vx {

namespace {

// Linear filtering with a less-or-equal comparison, so the lit shaders read the array as
// sampler2DArrayShadow; the slice targets use plain linear filtering.
constexpr int32_t kShadowMapFilter = 16;
constexpr int32_t kSliceFilter = 7;
constexpr int32_t kClamp = 1;
// Spans below this divide by it: the blend of two cascades that meet without overlap stays
// finite.
constexpr float kMinSpan = 0.00001f;

// Gives u = 0.5x + 0.5w and v = 0.5w - 0.5y, so with w = 1 clip (-1, 1) lands on (0, 0) and (1,
// -1) on (1, 1). Depth passes through unchanged.
const Matrix kClipToTexture{
    {0.5f, 0.0f, 0.0f, 0.0f}, {0.0f, -0.5f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f, 0.0f}, {0.5f, 0.5f, 0.0f, 1.0f}};

Vec3 transformPoint(const Vec3& p, const Matrix& m) {
    const float x = p.x * m.r0.x + p.y * m.r1.x + p.z * m.r2.x + m.r3.x;
    const float y = p.x * m.r0.y + p.y * m.r1.y + p.z * m.r2.y + m.r3.y;
    const float z = p.x * m.r0.z + p.y * m.r1.z + p.z * m.r2.z + m.r3.z;
    const float w = p.x * m.r0.w + p.y * m.r1.w + p.z * m.r2.w + m.r3.w;
    return w != 0.0f ? Vec3(x / w, y / w, z / w) : Vec3(x, y, z);
}

// The eight corners of a clip box (x, y at +-1, z at the two depths) in world space; bit 0
// of the index is +x, bit 1 +y, bit 2 the far depth.
void clipCorners(Vec3 out[8], const Matrix& inverse, float nearZ, float farZ) {
    for (int i = 0; i < 8; ++i) {
        const Vec3 clip{(i & 1) != 0 ? 1.0f : -1.0f, (i & 2) != 0 ? 1.0f : -1.0f,
                        (i & 4) != 0 ? farZ : nearZ};
        out[i] = transformPoint(clip, inverse);
    }
}

// One texel's worth of snapping on one axis: S texels wide, starting on a whole texel.
void snap(float& low, float& high, float size) {
    // Dividing by size - 1 leaves one texel spare for rounding low down. With low 0.3, high 4.3
    // and size 5 the texel is 1 and the range becomes 0 to 5, which still covers 4.3.
    const float texel = (high - low) / (size - 1.0f);
    if (!(texel > 0.0f) || !std::isfinite(texel)) return;
    low = std::floor(low / texel) * texel;
    high = low + size * texel;
}

}  // namespace

sShadow::~sShadow() {
    mpRasterizerState.reset();
    mpShadowMap.reset();
    mCascades.clear();
    mpDepthArray.reset();
}

void sShadow::createTargets(uint16_t width, uint16_t height) {
    mCascades.clear();
    mpShadowMap.reset();
    mpDepthArray.reset();
    if (width == 0 || height == 0) return;
    try {
        // The array and cascades are built in locals and mpDepthArray is set last, so a failure
        // leaves no cascades and a size of 0, and isActive reports false.
        auto data = std::make_shared<Zarnik::CDepthTargetData>(width, height, kCascadeCount);
        std::vector<CASCADE_T> cascades(kCascadeCount);
        for (uint8_t i = 0; i < kCascadeCount; ++i) {
            cascades[i].mIndex = i;
            cascades[i].mpDepth =
                std::make_shared<Zarnik::CDepthTarget>(data, i, kSliceFilter, kClamp, kClamp, 0);
        }
        mpShadowMap = std::make_shared<Zarnik::CDepthTarget>(data, -1, kShadowMapFilter, kClamp, kClamp, 0);
        mCascades = std::move(cascades);
        mpDepthArray = std::move(data);
    } catch (const Zarnik::CGraphicsException& e) {
        VX_WARNING("sShadow::createTargets: %ux%u: %s", unsigned{width}, unsigned{height}, e.what());
        mCascades.clear();
        mpShadowMap.reset();
    }
}

uint32_t sShadow::getWidth() const {
    return mpDepthArray ? static_cast<uint32_t>(mpDepthArray->getWidth()) : 0u;
}

uint32_t sShadow::getHeight() const {
    return mpDepthArray ? static_cast<uint32_t>(mpDepthArray->getHeight()) : 0u;
}

bool sShadow::isActive() const {
    const sConfig* config = sConfig::get();
    return mbEnable && config != nullptr && config->mShadow != 0 && !mCascades.empty();
}

void sShadow::update() {
    if (!isActive()) return;
    const sCamera* cameras = sCamera::get();
    const tCamera* camera = cameras ? cameras->findById(mCameraId) : nullptr;
    // A missing camera leaves the last fit standing.
    if (!camera) return;
    fit(camera->getViewMatrix(), camera->getProjectionMatrix());
}

void sShadow::fit(const Matrix& view, const Matrix& projection) {
    if (mCascades.empty()) return;
    // The pass makes its rasterizer set again with the new bias.
    if (mSlopeScaledDepthBias != mBuiltSlopeBias) {
        mpRasterizerState.reset();
        mBuiltSlopeBias = mSlopeScaledDepthBias;
    }
    const float p22 = projection.r2.z;
    const float p32 = projection.r3.z;
    // Clip depth at view distance d is (d * p22 + p32) / d; solving for 0 gives the near plane and
    // for 1 the far one. With p22 = 1.01 and p32 = -10.1 these are 10 and 1010, which mNear = 100
    // and mFar = 10000 then narrow to 100 and 1010.
    const float s = std::max(-p32 / p22, mNear);
    const float e = std::min(p32 / (1.0f - p22), mFar);
    // A range the splits cannot divide (a near of 0, a far before the near) keeps the last fit.
    if (!(s > 0.0f) || !(e > s) || !std::isfinite(e)) return;

    const size_t count = mCascades.size();
    const auto n = static_cast<float>(count);
    const float lambda = mDivisionLambda;
    mCascades[0].mNear = s;
    float previous = s;
    for (size_t m = 1; m < count; ++m) {
        const float part = static_cast<float>(m) / n;
        // mDivisionLambda blends even splits (1) with geometric ones (0). For s = 100, e = 10000
        // and four cascades, 0 puts the splits near 316, 1000 and 3162, which keeps the near
        // cascades short, while 1 gives 2575, 5050 and 7525.
        const float v = lambda * (s + (e - s) * part) + (1.0f - lambda) * s * std::pow(e / s, part);
        mCascades[m - 1].mFar = v;
        // The next cascade starts early by mInterpolate of the span just closed, so that the two
        // overlap: with 0.1, a split at 316 after 100 gives a near of about 295. previous keeps
        // the split itself, not this near.
        mCascades[m].mNear = v - (v - previous) * mInterpolate;
        previous = v;
    }
    mCascades[count - 1].mFar = e;

    const auto size = static_cast<float>(getWidth());
    for (CASCADE_T& cascade : mCascades) {
        fitCascade(cascade, view, projection, size);
        Vec3 corners[8];
        clipCorners(corners, inverseMatrix(cascade.mLightViewProjection), 0.0f, 1.0f);
        // Faces in the order top, bottom, left, right, near, far, turned to face the box.
        static constexpr int kFaces[6][3] = {{2, 3, 6}, {0, 1, 4}, {0, 2, 4},
                                             {1, 3, 5}, {0, 1, 2}, {4, 5, 6}};
        Vec3 centre;
        for (const Vec3& corner : corners) centre += corner;
        centre = centre * 0.125f;
        for (int f = 0; f < 6; ++f) {
            Vec4 plane = planeFromPoints(corners[kFaces[f][0]], corners[kFaces[f][1]], corners[kFaces[f][2]]);
            if (plane.x * centre.x + plane.y * centre.y + plane.z * centre.z + plane.w < 0.0f) plane = -plane;
            cascade.mPlanes[f] = plane;
        }
    }

    // Its dot product with (world position, 1) is the view depth, in the same units as mNear, mFar
    // and mBlend.
    mDepthColumn = Vec4{view.r0.z, view.r1.z, view.r2.z, view.r3.z};
    for (size_t i = 0; i + 1 < count; ++i) {
        const float far = mCascades[i].mFar;
        const float next = mCascades[i + 1].mNear;
        float span = far - next;
        if (std::fabs(span) < kMinSpan) span = kMinSpan;
        // The last two values form a ramp, depth * z + w, that is 0 at the next cascade's near and
        // 1 at this one's far. For 300 and 320 they are 0.05 and -15, so depth 310 gives 0.5.
        mCascades[i].mBlend = Vec4{far, next, 1.0f / span, -next / span};
    }
    if (size > 0.0f) {
        for (int i = 0; i < 2; ++i) {
            for (int j = 0; j < 2; ++j) {
                mOffsets2x2[i * 2 + j] =
                    Vec2((static_cast<float>(j) - 0.5f) / size, (static_cast<float>(i) - 0.5f) / size);
            }
        }
        for (int j = 0; j < 3; ++j) {
            for (int k = 0; k < 3; ++k) {
                mOffsets3x3[j * 3 + k] =
                    Vec2((static_cast<float>(k) - 1.0f) / size, (static_cast<float>(j) - 1.0f) / size);
            }
        }
    }
}

void sShadow::fitCascade(CASCADE_T& cascade, const Matrix& view, const Matrix& projection, float size) const {
    Vec3 d = Vec3::normalize(mLightDirection);
    if (!(Vec3::lengthSq(d) > 0.0f)) d = Vec3(0.0f, -1.0f, 0.0f);
    Vec3 side;
    if (!mbStableRotation) {
        const Vec3 right{view.r0.x, view.r1.x, view.r2.x};
        const Vec3 up{view.r0.y, view.r1.y, view.r2.y};
        side = Vec3::cross(d, right);
        // Below 0.5 the light lies within 45 degrees of right, where the product grows short. Up
        // is perpendicular to right, so the light is then more than 45 degrees from up and this
        // second product is long enough to normalize.
        if (Vec3::lengthSq(side) < 0.5f) side = Vec3::cross(d, up);
    } else {
        // Fixed world axes, so the light's axes do not turn with the camera.
        side = Vec3::cross(d, Vec3(1.0f, 0.0f, 0.0f));
        if (Vec3::lengthSq(side) < 0.5f) side = Vec3::cross(d, Vec3(0.0f, 1.0f, 0.0f));
    }
    const Vec3 u = Vec3::normalize(side);
    const Vec3 x = Vec3::cross(u, d);
    // Holds no translation: the box's position lies in the orthographic bounds, so snap rounds on
    // a grid fixed to the world origin. toLight has to use these same three axes.
    const Matrix lightView{{x.x, u.x, d.x, 0.0f}, {x.y, u.y, d.y, 0.0f}, {x.z, u.z, d.z, 0.0f}, {0, 0, 0, 1}};
    const auto toLight = [&](const Vec3& p) {
        return Vec3(Vec3::dot(p, x), Vec3::dot(p, u), Vec3::dot(p, d));
    };

    // The slice of the camera's frustum between the cascade's distances.
    const float p22 = projection.r2.z;
    const float p32 = projection.r3.z;
    Vec3 corners[8];
    clipCorners(corners, inverseMatrix(view * projection), (cascade.mNear * p22 + p32) / cascade.mNear,
                (cascade.mFar * p22 + p32) / cascade.mFar);
    Vec3 low;
    Vec3 high;
    if (!mbStableRotation) {
        low = high = toLight(corners[0]);
        for (int i = 1; i < 8; ++i) {
            const Vec3 p = toLight(corners[i]);
            low = Vec3(std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z));
            high = Vec3(std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z));
        }
    } else {
        // A sphere round the slice: its box keeps one size however the camera turns.
        const Matrix world = inverseMatrix(view);
        const Vec3 eye{world.r3.x, world.r3.y, world.r3.z};
        const Vec3 forward = Vec3::normalize(Vec3(world.r2.x, world.r2.y, world.r2.z));
        const Vec3 centre = eye + forward * ((cascade.mNear + cascade.mFar) * 0.5f);
        float radius = 0.0f;
        for (const Vec3& corner : corners) radius = std::max(radius, Vec3::distance(centre, corner));
        const Vec3 c = toLight(centre);
        low = c - Vec3(radius, radius, radius);
        high = c + Vec3(radius, radius, radius);
    }
    if (size > 1.0f) {
        snap(low.x, high.x, size);
        snap(low.y, high.y, size);
    }
    // z grows along the light's travel, so taking mLightBackward from the near side moves it
    // toward the light and takes in casters that stand before the slice.
    const Matrix ortho = makeOrthoMatrix(low.x, high.x, low.y, high.y, low.z - mLightBackward, high.z);
    cascade.mLightViewProjection = lightView * ortho;
    // ortho.r2.z is clip depth per light-space unit, so mDepthBias is given in world units: over a
    // depth range of 5000, a bias of 1 adds 0.0002.
    cascade.mLightViewProjection.r3.z += ortho.r2.z * mDepthBias;
    cascade.mShadowTexture = cascade.mLightViewProjection * kClipToTexture;
}

// Tests each plane at the box corner furthest along its normal; when even that one is behind, the
// whole box is. For plane (1, 0, 0, -10) and x from 2 to 8 it takes 8, and 8 - 10 is negative. A
// box near an edge may pass without touching the cascade.
uint8_t sShadow::cullBox(const Vec3& boxMin, const Vec3& boxMax) const {
    uint8_t mask = 0;
    for (size_t i = 0; i < mCascades.size() && i < 8; ++i) {
        bool inside = true;
        for (const Vec4& plane : mCascades[i].mPlanes) {
            const Vec3 p{plane.x >= 0.0f ? boxMax.x : boxMin.x, plane.y >= 0.0f ? boxMax.y : boxMin.y,
                         plane.z >= 0.0f ? boxMax.z : boxMin.z};
            if (plane.x * p.x + plane.y * p.y + plane.z * p.z + plane.w < 0.0f) {
                inside = false;
                break;
            }
        }
        if (inside) mask = static_cast<uint8_t>(mask | (1u << i));
    }
    return mask;
}

void sShadow::bindShadowMap() const {
    if (mpShadowMap) mpShadowMap->bindPs(mShadowMapSlot);
}

// The set stays owned here, and a later fit that finds a new slope bias frees it, so fetch the
// pointer again after each fit. It is built with mBuiltSlopeBias, the value fit compares against.
const Zarnik::CRasterizerState* sShadow::getRasterizerState() {
    if (!mpRasterizerState) {
        mpRasterizerState =
            std::make_shared<Zarnik::CRasterizerState>(Zarnik::CRasterizerState::FILL_SOLID, mBuiltSlopeBias);
    }
    return mpRasterizerState.get();
}

void sShadow::readJson(const picojson::object& object) {
    const picojson::value* member = jsonFind(object, "Shadow");
    if (!member) return;
    try {
        const picojson::array& list = jsonGetArray(*member);
        if (list.empty()) {
            VX_WARNING("sShadow::readJson: \"Shadow\" holds no object");
            return;
        }
        // A first element that is not an object throws here, before a field is written.
        const picojson::object& values = list[0].get<picojson::object>();
        jsonGetFloat(mLightBackward, values, "mLightBackward");
        jsonGetBool(mbStableRotation, values, "mbStableRotation");
        jsonGetFloat(mDivisionLambda, values, "mDivisionLambda");
        jsonGetFloat(mInterpolate, values, "mInterpolate");
        jsonGetFloat(mDepthBias, values, "mDepthBias");
        jsonGetFloat(mSlopeScaledDepthBias, values, "mSlopeScaledDepthBias");
        jsonGetFloat(mNear, values, "mNear");
        jsonGetFloat(mFar, values, "mFar");
    } catch (const std::runtime_error& e) {
        VX_WARNING("sShadow::readJson: \"Shadow\": %s", e.what());
    }
}

}  // namespace Vx
