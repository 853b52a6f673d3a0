/*
 * Turns an eye, a target, a twist and a field of view into view, world and projection matrices,
 * and derives the frustum planes used for culling. updateA sets the order of a frame: the viewport
 * is fitted, the free camera or updateMove changes eye and target, the shake is sampled along the
 * resulting axes, and updateMatrices bakes the result and marks the cached planes and
 * view-projection stale. Those two caches are rebuilt on request under a mutex, with atomic flags
 * telling whether they hold. A NaN mUp means that up follows from direction and twist, so code
 * that changes the twist has to restore the NaN. A camera can also own a render target, which
 * activate binds and clears and whose quad sits at the viewport's corner.
 */
#include "graphics/tCamera.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "device/Buffer.h"
#include "device/Draw.h"
#include "device/MainThread.h"
#include "device/RenderTarget.h"
#include "graphics/sCamera.h"
#include "graphics/sPrim.h"
#include "graphics/sPrint.h"
#include "graphics/sRenderer.h"
#include "graphics/tMoveCamera.h"
#include "math/Quaternion.h"
#include "platform/KeyState.h"
#include "system/sTask.h"

namespace Vx {

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr Vec3 kNaNVec{kNaN, kNaN, kNaN};
// Shake frequencies: 77, 69 and 73 degrees per time unit.
constexpr float kShakeRight = 1.3439035f;
constexpr float kShakeUp = 1.2042772f;
constexpr float kShakeForward = 1.2740903f;
constexpr float kOrbitSpeed = 0.3f;
constexpr float kWheelDolly = 30.0f;
// The virtual key of Alt (the menu key), which type 1 of the free camera asks to be held.
constexpr uint32_t kKeyAlt = 18;
constexpr int32_t kTargetSampler = 7;
constexpr int32_t kTargetAddress = 1;

// A true distance only for a unit normal; otherwise just the sign counts, which is enough for
// planesFromCorners. A zero plane yields 0 for finite points, so the tests for < 0 never reject by
// it.
float planeDistance(const Vec4& plane, const Vec3& p) {
    return plane.x * p.x + plane.y * p.y + plane.z * p.z + plane.w;
}

// Without a scheduler the game counts as running.
bool isPaused() {
    const sTask* scheduler = sTask::get();
    return scheduler != nullptr && scheduler->isPause();
}

// Rounds a non-negative viewport component as the fit does: + 0.5, truncated.
float roundComponent(float v) {
    return std::trunc(v + 0.5f);
}

}  // namespace

Vec3 calcCameraUp(const Vec3& d, float twistDeg) {
    Vec3 u;
    // The other branch divides by the horizontal length of d, which vanishes for a vertical view.
    // Here a is built from y and z instead: d = (0, -1, 0) gives a = 1 and u = (1, 0, 0).
    if (1.0f - std::fabs(d.y) < kNearlyZero) {
        const float a = std::sqrt(d.y * d.y + d.z * d.z);
        u = {a, -d.x * d.y / a, -d.x * d.z / a};
    } else {
        // Perpendicular to d by construction: d = (0, 0, 1) gives a = 1 and u = (0, 1, 0).
        const float a = std::sqrt(d.x * d.x + d.z * d.z);
        u = {-d.y * d.x / a, a, -d.y * d.z / a};
    }
    u = Vec3::transformNormal(u, Matrix::fromAxisAngle(d, twistDeg * kDegToRad));
    return Vec3::normalize(u);
}

Vec4 planeFromPoints(const Vec3& a, const Vec3& b, const Vec3& c) {
    const Vec3 n = Vec3::cross(b - a, c - a);
    const float length = n.length();
    // Written as a negated > so that a NaN length also ends in the zero plane.
    if (!(length > 0.0f) || std::isinf(length)) return Vec4{};
    const Vec3 unit = n / length;
    return Vec4{unit.x, unit.y, unit.z, -Vec3::dot(unit, a)};
}

void planesFromCorners(Vec4 planes[6], const Vec3 c[8]) {
    // near top-left 0, near top-right 1, near bottom-left 2, near bottom-right 3; far 4-7.
    static constexpr int kPoints[6][3] = {
        {0, 5, 4},  // top
        {2, 6, 7},  // bottom
        {0, 4, 6},  // left
        {1, 7, 5},  // right
        {3, 0, 2},  // near
        {6, 4, 7},  // far
    };
    // The mean of the corners lies inside the box, so its sign against a plane tells which way the
    // normal points.
    Vec3 centre;
    for (int i = 0; i < 8; ++i) centre += c[i];
    centre = centre * 0.125f;
    for (int i = 0; i < 6; ++i) {
        const Vec3& a = c[kPoints[i][0]];
        const Vec3 n = Vec3::cross(c[kPoints[i][1]] - a, c[kPoints[i][2]] - a);
        Vec4 plane{n.x, n.y, n.z, -Vec3::dot(n, a)};
        // The winding above faces inward for a left-handed frustum; a mirrored one (a
        // projection with a negative scale) is turned round by the centre.
        if (planeDistance(plane, centre) < 0.0f) plane = -plane;
        // Turning the plane round does not change its length, so the length of n still fits. A
        // length of 0 (a viewport without area) skips the division and leaves a zero normal; an
        // infinite one would bring NaN into the plane and is replaced by zeros.
        const float length = n.length();
        if (std::isinf(length)) {
            plane = Vec4{};
        } else if (length > 0.0f) {
            plane = plane / length;
        }
        planes[i] = plane;
    }
}

void calcFrustumPlanes(Vec4 planes[6], const Matrix& view, const Matrix& projection,
                       const cViewport& viewport) {
    const cViewport& v = viewport;
    Vec3 corners[8];
    // The bits of i choose the corner: bit 0 right, bit 1 bottom, bit 2 far. So i = 5 is far
    // top-right, the order planesFromCorners expects.
    for (int i = 0; i < 8; ++i) {
        const Vec3 screen{(i & 1) != 0 ? v.mX + v.mWidth : v.mX, (i & 2) != 0 ? v.mY + v.mHeight : v.mY,
                          (i & 4) != 0 ? v.mMaxDepth : v.mMinDepth};
        corners[i] = unprojectFromScreen(screen, v.mX, v.mY, v.mWidth, v.mHeight, v.mMinDepth, v.mMaxDepth,
                                         projection, view);
    }
    planesFromCorners(planes, corners);
}

// Narrows the range lower..upper of the parameter t along a -> b plane by plane, solving fa + t *
// m = 0. For example fa = -2, m = 8 enters at t = 0.25, and a second plane with fa = 1, m = -8 is
// left at 0.125; lower > upper then means no part is inside both.
bool clipSegmentToSides(const Vec4 planes[6], const Vec3& a, const Vec3& b) {
    float lower = 0.0f;
    float upper = 1.0f;
    const Vec3 ab = b - a;
    for (int i = 0; i < 4; ++i) {
        const Vec3 n{planes[i].x, planes[i].y, planes[i].z};
        const float fa = planeDistance(planes[i], a);
        const float m = Vec3::dot(n, ab);
        if (m == 0.0f) continue;
        const float t = -fa / m;
        if (m > 0.0f) {
            // The segment runs inward but reaches the plane at b at the earliest; merely touching
            // it with b does not count.
            if (t >= 1.0f) return false;
            if (t > 0.0f) lower = std::max(lower, t);
        } else {
            // Starts outside and moves further out.
            if (fa < 0.0f) return false;
            if (t < 1.0f) upper = std::min(upper, t);
        }
        if (lower > upper) return false;
    }
    return true;
}

// Works from the distances of both ends rather than from a slope. A count of 0 gives true, as
// nothing can reject the segment.
bool tCamera::segmentInFrustum(const Vec3& a, const Vec3& b, const Vec4* planes, uint32_t count) {
    // The part of the segment still inside, as parameters along a -> b.
    float enter = 0.0f;
    float leave = 1.0f;
    for (uint32_t i = 0; i < count; ++i) {
        const float da = planeDistance(planes[i], a);
        const float db = planeDistance(planes[i], b);
        if (da < 0.0f && db < 0.0f) return false;
        if (da >= 0.0f && db >= 0.0f) continue;
        // The ends lie on different sides here, so da - db cannot be 0. With da = -1 and db = 3
        // the crossing is at -1 / -4 = 0.25, and the segment is inside from there on.
        const float t = da / (da - db);
        if (da < 0.0f) {
            enter = std::max(enter, t);
        } else {
            leave = std::min(leave, t);
        }
        if (enter > leave) return false;
    }
    return true;
}

// Replaces the rotation of node x parent with axes built from the camera's position, keeping
// translation and scale. Any mode but 1 and 2, or no active camera, passes the plain product
// through.
void calcBillboardMatrix(Matrix* out, const Matrix& parent, const Matrix& node, uint8_t mode) {
    const Matrix w = Matrix::multiply(node, parent);
    const sCamera* cameras = sCamera::get();
    tCamera* camera = cameras ? cameras->getActiveCamera() : nullptr;
    if ((mode != 1 && mode != 2) || camera == nullptr) {
        *out = w;
        return;
    }
    const Vec3 t = w.getTranslation();
    Vec3 f = t - camera->mPosition;
    Vec3 up{0.0f, 1.0f, 0.0f};
    // Without the height difference forward stays horizontal, so the node turns about the world's
    // y axis and does not tip.
    if (mode == 2) {
        f.y = 0.0f;
    } else {
        up = camera->getUp();
    }
    // No usable direction is left to normalise. Mode 2 also gets here with the camera straight
    // above or below the node.
    if (f.lengthSq() < kNearlyZero) {
        *out = Matrix::identity;
        return;
    }
    const Vec3 forward = f / f.length();
    const Vec3 right = Vec3::normalize(Vec3::cross(up, forward));
    // The camera's up need not be perpendicular to forward for a node away from the view's centre,
    // so up is rebuilt from the two axes that are.
    const Vec3 up2 = Vec3::cross(forward, right);
    Vec3 rows[3] = {right, up2, forward};
    // The new axes have unit length, so the scale contained in w has to be multiplied back in.
    Vec3 scale;
    w.getScale(&scale);
    if (!(scale == Vec3{1.0f, 1.0f, 1.0f})) {
        rows[0] *= scale.x;
        rows[1] *= scale.y;
        rows[2] *= scale.z;
    }
    *out = Matrix{{rows[0].x, rows[0].y, rows[0].z, 0.0f},
                  {rows[1].x, rows[1].y, rows[1].z, 0.0f},
                  {rows[2].x, rows[2].y, rows[2].z, 0.0f},
                  {t.x, t.y, t.z, 1.0f}};
}

// Not pausable because updateA tests the pause itself and still has work to do then. The camera is
// registered last, once its matrices exist, so that whoever finds it through sCamera sees a
// complete one. Without sCamera the viewport has no area and the projection falls back to an
// aspect of 1.
tCamera::tCamera(uint8_t id) : mUp(kNaNVec), mId(id) {
    setPausable(false);
    mShakeScale.setValue(1.0f);
    mFadeColor.setValue(Color(0xFFFFFFFFu));
    mDistance.mMode = 2;
    if (const sCamera* cameras = sCamera::get()) {
        mViewport.mWidth = static_cast<float>(cameras->getRenderWidth());
        mViewport.mHeight = static_cast<float>(cameras->getRenderHeight());
        mRenderScale = mViewport.mHeight / static_cast<float>(cameras->getReferenceHeight());
    }
    tCamera::updateMatrices();
    mPrevPosition = mPosition;
    if (sCamera* cameras = sCamera::get()) cameras->registCamera(this);
}

tCamera::~tCamera() {
    // sCamera was handed a bare this, so the entry has to go before the object does.
    if (sCamera* cameras = sCamera::get()) cameras->unlistCamera(this);
    Task::kill();
}

// A pause stops movement, path and shake unless FLAG_KEEP_UPDATING is set, while viewport,
// matrices and fade colour go on.
void tCamera::updateA() {
    const bool paused = isPaused();
    const uint16_t flags = getFlags();
    const bool moving = (flags & FLAG_KEEP_UPDATING) != 0 || !paused;
    // Taken before anything moves the camera, so it holds the eye of the previous update.
    mPrevPosition = mPosition;
    // An up given through setUp thus lasts until the next update that moves; a paused camera keeps
    // it.
    if (moving) mUp = kNaNVec;
    // Has to come before updateMatrices, whose projection takes its aspect from the viewport.
    fitViewport();
    // Cleared before updateFreeCamera may set it, so draw sees this frame's state alone.
    clearFlags(FLAG_FREE_MOVED);
    if ((flags & FLAG_FREE) != 0 ||
        (paused && (flags & FLAG_FREE_PAUSED) != 0 && (flags & FLAG_KEEP_UPDATING) == 0)) {
        updateFreeCamera();
    } else if (moving) {
        updateMove((flags & FLAG_KEEP_UPDATING) != 0);
    }
    if (moving) {
        updatePath();
        updateShake();
    }
    // Last of the geometry steps: it reads position, target, fov, twist and the shake offset.
    updateMatrices();
    mFadeColor.update(getFrameDelta());
}

void tCamera::draw() {
    const sCamera* cameras = sCamera::get();
    if (!cameras) return;
    constexpr uint32_t kHeld = sCamera::BUTTON_LEFT | sCamera::BUTTON_RIGHT | sCamera::BUTTON_MIDDLE;
    // updateFreeCamera sets the flag even when the mouse rests, so a held button is asked for as
    // well.
    if ((getFlags() & FLAG_FREE_MOVED) != 0 && mId == cameras->getCurrent() &&
        (cameras->getMouseButtons() & kHeld) != 0) {
        if (sPrim* prim = sPrim::get()) {
            prim->addPrimPivot(cPrimPivot({1, 0, 0}, {0, 1, 0}, {0, 0, 1}, mTarget, 100.0f), 0);
        }
    }
    if (cameras->mbDebugPanel != 0) {
        // The width of a 16:9 screen follows from the reference height: 720 gives 1280 - 336 =
        // 944. As drawDebugInfo starts its box 4 above y and makes it 136 high, id 0 covers 12 to
        // 148 and id 1 148 to 284, stacked without overlap.
        const float height = static_cast<float>(cameras->getReferenceHeight());
        const float x = std::trunc(height * 1.7777778f) - 336.0f;
        drawDebugInfo(x, 16.0f + 136.0f * static_cast<float>(mId));
    }
}

// Changes the inputs only; the matrices follow at the next updateMatrices.
void tCamera::reset() {
    mPosition = mDefaultPosition;
    mTarget = mDefaultTarget;
    mFov = mDefaultFov;
    mTwist = mDefaultTwist;
    mUp = kNaNVec;
    stopShake();
}

// Stores the values without moving the camera; they take effect at the next reset.
void tCamera::setDefault(const Vec3& position, const Vec3& target, float fov, float twist) {
    mDefaultPosition = position;
    mDefaultTarget = target;
    mDefaultFov = fov;
    mDefaultTwist = twist;
}

// The shake shifts eye and target alike, so the view slides without turning, and getUp, which
// works from the unshaken pair, still fits.
void tCamera::updateView() {
    const Vec3 eye = mPosition + mShakeOffset;
    const Vec3 target = mTarget + mShakeOffset;
    mView = Matrix::lookAt(eye, Vx::getDirection(eye, target), getUp());
}

void tCamera::updateMatrices() {
    updateView();
    mWorld = inverseMatrix(mView);
    const float half = mFov * kDegToRad * 0.5f;
    // The cotangent of half the vertical field of view: 90 degrees gives 1. The field of view must
    // not be 0, where the sine vanishes.
    const float c = std::cos(half) / std::sin(half);
    // A viewport without an area keeps a square projection rather than a NaN one.
    const float aspect =
        mViewport.mWidth > 0.0f && mViewport.mHeight > 0.0f ? mViewport.mWidth / mViewport.mHeight : 1.0f;
    // Maps view depth to 0..1 after the division by w, which is the view z. With near 30 and far
    // 20000, q is about 1.0015: z = 30 gives (30q - 30q) / 30 = 0 and z = 20000 gives 19970q /
    // 20000 = 1. Near and far must differ.
    const float q = mFar / (mFar - mNear);
    mProjection = Matrix{{c / aspect, 0.0f, 0.0f, 0.0f},
                         {0.0f, c, 0.0f, 0.0f},
                         {0.0f, 0.0f, q, 1.0f},
                         {0.0f, 0.0f, -q * mNear, 0.0f}};
    // Comes after the matrices are written; cleared earlier, a getter could build from the old
    // ones and mark the result as valid.
    clearFlags(FLAG_PLANES_VALID | FLAG_VIEW_PROJECTION_VALID);
}

Vec3 tCamera::getDirection() const {
    return Vx::getDirection(mPosition, mTarget);
}

Vec3 tCamera::getUp() const {
    // NaN compares unequal even to itself, so the marker cannot be found with ==.
    if (std::isnan(mUp.x) && std::isnan(mUp.y) && std::isnan(mUp.z))
        return calcCameraUp(getDirection(), mTwist);
    return mUp;
}

// For up (0, 1, 0) and direction (0, 0, 1) this is (1, 0, 0), the left-handed right.
Vec3 tCamera::getRight() const {
    return Vec3::normalize(Vec3::cross(getUp(), getDirection()));
}

// 0 looks along +z and 90 along +x. The sum runs up to 270, so its upper part is folded back: a
// view midway between -x and -z gives 135 + 90 = 225, returned as -135.
float tCamera::getYaw() const {
    const Vec3 d = getDirection();
    float yaw = std::atan2(-d.z, d.x) * kRadToDeg + 90.0f;
    if (yaw > 180.0f) yaw -= 360.0f;
    return yaw;
}

// Positive when looking up. The default eye (0, 200, -500) with its target at the origin gives
// about -21.8.
float tCamera::getPitch() const {
    const Vec3 d = getDirection();
    return -std::atan2(-d.y, std::sqrt(d.z * d.z + d.x * d.x)) * kRadToDeg;
}

// Uses mWorld as the last updateMatrices left it, and gives a zero vector without sCamera.
Vec3 tCamera::calcViewVector(float scale) const {
    const sCamera* cameras = sCamera::get();
    const Vec2 motion = cameras ? cameras->getMouseMotion() : Vec2{};
    return Vec3::transformNormal(Vec3{motion.x, -motion.y, 0.0f} * scale, mWorld);
}

void tCamera::buildFrustumPlanes() const {
    std::lock_guard<std::mutex> lock(mCacheMutex);
    // Another thread may have built the planes while this one waited for the lock.
    if ((getFlags() & FLAG_PLANES_VALID) != 0) return;
    calcFrustumPlanes(mPlanes, mView, mProjection, mViewport);
    mCacheBuilds.fetch_add(1, std::memory_order_relaxed);
    // Set after the planes are stored: the release here pairs with the acquire in getFlags, so a
    // thread that sees the flag sees finished planes. The pointer from getFrustumPlanes refers to
    // this same array, which the next build overwrites.
    addFlags(FLAG_PLANES_VALID);
}

// Checked once without the lock, to keep the common case cheap, and again under it, so that
// threads arriving together build the product once.
Matrix tCamera::getViewProjectionMatrix() const {
    if ((getFlags() & FLAG_VIEW_PROJECTION_VALID) == 0) {
        std::lock_guard<std::mutex> lock(mCacheMutex);
        if ((getFlags() & FLAG_VIEW_PROJECTION_VALID) == 0) {
            mViewProjection = Matrix::multiply(mView, mProjection);
            mCacheBuilds.fetch_add(1, std::memory_order_relaxed);
            addFlags(FLAG_VIEW_PROJECTION_VALID);
        }
    }
    return mViewProjection;
}

void tCamera::startShake(int32_t frames, const Vec3& amplitude, float curveParam) {
    // A weaker call is ignored first, so a zero amplitude stops only a shake that has died
    // down (or a negative one); scripts stop a running shake with stopShake.
    const Vec3& running = mShake.mCurrent;
    // Compares with what the running shake has decayed to, not with its start. A current (3, 0, 0)
    // turns away (1, 1, 0), as 3 > 2, while an equal sum takes over.
    if (mShake.isActive() && running.x + running.y + running.z > amplitude.x + amplitude.y + amplitude.z) {
        return;
    }
    if (amplitude == Vec3{}) {
        mShake.setValue(Vec3{});
        return;
    }
    mShake.play(iEasing::Normal, static_cast<float>(frames), iEasing::Sub, curveParam, amplitude, Vec3{},
                true);
}

// Leaves mShakeOffset alone; updateShake zeroes it once it finds the easing inactive.
void tCamera::stopShake() {
    mShake.setValue(Vec3{});
    mShakeScale.setValue(1.0f);
}

void tCamera::updateShake() {
    const float dt = getFrameDelta();
    // Advanced even without a shake, so an easing of the scale keeps its own time.
    mShakeScale.update(dt);
    if (!mShake.isActive()) {
        mShakeOffset = Vec3{};
        return;
    }
    // Time and amplitude are read before mShake.update, so the offset belongs to the state reached
    // before dt. At time 1 with scale 1, an amplitude of 10 to the right gives 10 * sin(77
    // degrees), about 9.74.
    const float t = mShake.mTime;
    const float s = mShakeScale.mCurrent;
    const Vec3& a = mShake.mCurrent;
    mShakeOffset = getRight() * (std::sin(kShakeRight * t) * s * a.x) +
                   getUp() * (std::sin(kShakeUp * t) * s * a.y) +
                   getDirection() * (std::sin(kShakeForward * t) * s * a.z);
    mShake.update(dt);
}

bool tCamera::cullBox(const Vec3& min, const Vec3& max) const {
    const Vec4* planes = getFrustumPlanes();
    for (int i = 0; i < 6; ++i) {
        const Vec4& p = planes[i];
        // The box corner furthest along the plane's normal. If even that one is behind the plane,
        // the whole box is, so one corner per plane replaces eight.
        const Vec3 far{p.x >= 0.0f ? max.x : min.x, p.y >= 0.0f ? max.y : min.y, p.z >= 0.0f ? max.z : min.z};
        if (planeDistance(p, far) < 0.0f) return true;
    }
    return false;
}

// A value of 0 or more means the sphere lies fully inside that plane, one below -2 * radius that
// it lies fully outside. A centre 5 inside with radius 2 gives 3.
void tCamera::getPlaneDistances(float out[6], const Vec3& centre, float radius) const {
    const Vec4* planes = getFrustumPlanes();
    for (int i = 0; i < 6; ++i) out[i] = planeDistance(planes[i], centre) - radius;
}

// With a render scale of 1.5, the rect (100, 0, 640, 360) becomes (150, 0, 960, 540) render
// pixels. The projection takes up the new aspect at the next updateMatrices.
void tCamera::setViewport(const Vec4& rect, uint8_t targetMode, uint32_t size) {
    mViewport.mX = rect.x * mRenderScale;
    mViewport.mY = rect.y * mRenderScale;
    mViewport.mWidth = rect.z * mRenderScale;
    mViewport.mHeight = rect.w * mRenderScale;
    mViewport.mMinDepth = 0.0f;
    mViewport.mMaxDepth = 1.0f;
    mTargetMode = targetMode;
    if (targetMode == TARGET_FIXED) {
        // The packed size 0x01000200 is 512 wide and 256 high.
        mTargetWidth = static_cast<uint16_t>(size & 0xFFFFu);
        mTargetHeight = static_cast<uint16_t>(size >> 16);
    }
    makeTarget();
}

namespace {
// A viewport side as a 16-bit target side. A script can give any float: one that is not a
// number, not positive or past the 32-bit range makes no target rather than an undefined
// conversion.
uint32_t targetSide(float side) {
    if (!(side > 0.0f) || side >= 4294967296.0f) return 0;
    // Drops the fraction and keeps 16 bits, so that width and height cannot overlap in the packed
    // size: 640.7 gives 640, and 65536 gives 0, which makes no target.
    return static_cast<uint32_t>(side) & 0xFFFFu;
}
}  // namespace

uint32_t tCamera::getTargetSize() const {
    uint32_t width = 0;
    uint32_t height = 0;
    if (mTargetMode == TARGET_FIXED) {
        width = mTargetWidth;
        height = mTargetHeight;
    } else if (mTargetMode == TARGET_VIEWPORT) {
        width = targetSide(mViewport.mWidth);
        height = targetSide(mViewport.mHeight);
    }
    return width | height << 16;
}

void tCamera::makeTarget() {
    const uint32_t size = getTargetSize();
    const auto w = static_cast<int32_t>(size & 0xFFFFu);
    const auto h = static_cast<int32_t>(size >> 16);
    // A zero side returns before anything is touched, so an existing target and its quad stay.
    if (w == 0 || h == 0) return;
    mpTarget = Zarnik::createRenderTarget(w, h, sRenderer::kSceneFormat, kTargetSampler, kTargetAddress,
                                          kTargetAddress);
    mpTarget->setDepthTarget(Zarnik::createDepthTarget(w, h));
    // A value that differs from the usual frame numbers, so the next activate clears the new
    // target.
    mDepthClearFrame = 0xFFFFFFFFu;
    makeCompositeQuad(w, h);
}

void tCamera::makeCompositeQuad(int32_t width, int32_t height) {
    const sCamera* cameras = sCamera::get();
    const float renderW = cameras ? static_cast<float>(cameras->getRenderWidth()) : 0.0f;
    const float renderH = cameras ? static_cast<float>(cameras->getRenderHeight()) : 0.0f;
    // The mapping to clip space divides by the render size.
    if (renderW <= 0.0f || renderH <= 0.0f) {
        mpQuad.reset();
        return;
    }
    const float x0 = mViewport.mX;
    const float y0 = mViewport.mY;
    // The far edge comes from the target's size, not the viewport's, so a fixed-size target is
    // shown at its own size.
    const float x1 = mViewport.mX + static_cast<float>(width);
    const float y1 = mViewport.mY + static_cast<float>(height);
    // Render pixels to clip space with y turned over: at 1920 x 1080, x = 960 gives 0, y = 0 gives
    // 1 and y = 1080 gives -1.
    auto clipX = [&](float px) { return 2.0f * px / renderW - 1.0f; };
    auto clipY = [&](float py) { return 1.0f - 2.0f * py / renderH; };
    // Strip order: top-left, bottom-left, top-right, bottom-right, with v running from 0 at the
    // top to 1 at the bottom.
    const float quad[16] = {clipX(x0), clipY(y0), 0.0f, 0.0f, clipX(x0), clipY(y1), 0.0f, 1.0f,
                            clipX(x1), clipY(y0), 1.0f, 0.0f, clipX(x1), clipY(y1), 1.0f, 1.0f};
    mpQuad = Zarnik::createImmutableBuffer(Zarnik::CImmutableBuffer::KIND_VERTEX, quad, sizeof(quad));
}

void tCamera::releaseTarget() {
    mpTarget.reset();
    mpQuad.reset();
}

void tCamera::fitViewport() {
    const sCamera* cameras = sCamera::get();
    if (!cameras) return;
    const float renderH = static_cast<float>(cameras->getRenderHeight());
    const float scale = renderH / static_cast<float>(cameras->getReferenceHeight());
    // updateA calls this on every frame, so an unchanged height ends here. A change of the width
    // alone does not alter the scale and ends here too.
    if (std::fabs(scale - mRenderScale) < 1e-5f) return;
    // Happens after a render height of 0, which leaves a scale of 0 that k could not be divided
    // by.
    if (mRenderScale < 1e-5f) {
        // No earlier size to scale from: the whole render size.
        mViewport.mX = 0.0f;
        mViewport.mY = 0.0f;
        mViewport.mWidth = static_cast<float>(cameras->getRenderWidth());
        mViewport.mHeight = renderH;
    } else {
        // The ratio of new to old scale: going from 720 to 1080 lines gives 1.5, and a width of
        // 1280 becomes 1920.
        const float k = scale / mRenderScale;
        mViewport.mX = roundComponent(mViewport.mX * k);
        mViewport.mY = roundComponent(mViewport.mY * k);
        mViewport.mWidth = roundComponent(mViewport.mWidth * k);
        mViewport.mHeight = roundComponent(mViewport.mHeight * k);
    }
    if (mpTarget) {
        const uint32_t size = getTargetSize();
        const auto w = static_cast<int32_t>(size & 0xFFFFu);
        const auto h = static_cast<int32_t>(size >> 16);
        if (w != 0 && h != 0) {
            if (const auto& data = mpTarget->getRenderTargetData()) data->resize(w, h);
            const auto& depth = mpTarget->getDepthTarget();
            if (depth && depth->getDepthTargetData()) depth->getDepthTargetData()->resize(w, h);
        } else {
            releaseTarget();
        }
    }
    // Stored after k has been taken from the old value.
    mRenderScale = scale;
}

void tCamera::setTarget(std::shared_ptr<Zarnik::CRenderTarget> target) {
    mpTarget = std::move(target);
    mDepthClearFrame = 0xFFFFFFFFu;
    // Dropped first, so a null target or one without data is left without a quad.
    mpQuad.reset();
    if (mpTarget && mpTarget->getRenderTargetData()) {
        const auto& data = *mpTarget->getRenderTargetData();
        makeCompositeQuad(data.getWidth(), data.getHeight());
    }
}

void tCamera::activate(uint32_t frame) {
    // Returns without binding, so whatever target was bound before stays bound.
    if (!mpTarget || !Zarnik::hasGpuContext()) return;
    // The clears below name no target and act on the bound one, so binding comes first.
    Zarnik::setRenderTarget(mpTarget.get(), mpTarget->getDepthTarget().get());
    // A second activation with the same frame number must not wipe what has already been drawn.
    // The depth of 1 is the far end of the projection's range.
    if (mDepthClearFrame != frame) {
        mDepthClearFrame = frame;
        if (mpTarget->getDepthTarget()) Zarnik::clearDepthTarget(1.0f, 0);
        const float clear[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        Zarnik::clearRenderTarget(clear);
    }
}

void tCamera::updateFreeCamera() {
    const sCamera* cameras = sCamera::get();
    if (!cameras) return;
    const uint8_t lock = cameras->mLockBits;
    // Returns before FLAG_FREE_MOVED is set, so a locked camera shows no pivot either.
    if ((lock & sCamera::LOCK_ALL) != 0) return;
    const uint32_t b = cameras->getMouseButtons();
    const float dx = cameras->getMouseMotion().x;
    const float dy = cameras->getMouseMotion().y;
    const bool left = (b & sCamera::BUTTON_LEFT) != 0;
    const bool right = (b & sCamera::BUTTON_RIGHT) != 0;
    const bool middle = (b & sCamera::BUTTON_MIDDLE) != 0;
    const bool wheel = (lock & sCamera::LOCK_WHEEL) == 0;

    switch (cameras->mFreeCameraType) {
        case sCamera::FREE_STANDARD: {
            if ((b & sCamera::BUTTON_LEFT_DOUBLE) != 0) reset();
            // Both buttons together dolly. With the dolly locked they fall through to pan and
            // orbit, each under its own lock.
            if (left && right && (lock & sCamera::LOCK_DOLLY) == 0) {
                dolly(dy);
            } else {
                // The camera moves against the mouse, so the scene appears to follow it.
                if (left && (getFlags() & FLAG_NO_LEFT_PAN) == 0 && (lock & sCamera::LOCK_PAN) == 0)
                    pan(-dx, dy);
                if (right && (lock & sCamera::LOCK_ORBIT) == 0) orbit(dx * kOrbitSpeed, dy * kOrbitSpeed);
            }
            if (middle && (lock & sCamera::LOCK_TWIST) == 0) {
                // Jumps to the other end rather than wrapping by 360.
                mTwist += dx;
                if (mTwist < 0.0f) {
                    mTwist = 360.0f;
                } else if (mTwist > 360.0f) {
                    mTwist = 0.0f;
                }
                // updateA does not reset mUp during a pause, so without this a stored up would
                // hide the new twist.
                mUp = kNaNVec;
            }
            if (wheel) {
                // Finer steps for narrow views: wheeling forward goes 15, 10, 9. The clamp keeps
                // the angle away from 0 and 180, where the cotangent and tangent of its half break
                // down.
                const float step = mFov <= 10.0f ? 1.0f : 5.0f;
                if ((b & sCamera::BUTTON_WHEEL_FORWARD) != 0) mFov -= step;
                if ((b & sCamera::BUTTON_WHEEL_BACK) != 0) mFov += step;
                mFov = std::clamp(mFov, 1.0f, 179.0f);
            }
            break;
        }
        case sCamera::FREE_MAYA:
        case sCamera::FREE_SOFTIMAGE: {
            const bool maya = cameras->mFreeCameraType == sCamera::FREE_MAYA;
            // Polled like the other hot keys, so the state tests feed is the one read.
            if (maya && !platform::getAsyncKeyState(platform::KeyKind::VirtualKey, kKeyAlt)) return;
            const bool panLocked = (lock & sCamera::LOCK_PAN) != 0;
            if (middle && !panLocked) pan(-dx, dy);
            if (right && !panLocked) {
                // A positive amount moves the eye away, so pulling the mouse down backs off in the
                // one type and closes in in the other.
                dolly(maya ? dy : -dy);
            } else if (left && (lock & sCamera::LOCK_ORBIT) == 0) {
                orbit(dx * kOrbitSpeed, dy * kOrbitSpeed);
            }
            if (wheel) {
                // 30 makes the factor in dolly 1 - 0.15 = 0.85 forward and 1.15 back.
                if ((b & sCamera::BUTTON_WHEEL_FORWARD) != 0) dolly(-kWheelDolly);
                if ((b & sCamera::BUTTON_WHEEL_BACK) != 0) dolly(kWheelDolly);
            }
            break;
        }
        default:
            break;
    }
    addFlags(FLAG_FREE_MOVED);
}

// Scales the distance to the target instead of adding to it, so steps shrink as the eye gets
// closer. An amount of 10 turns 500 into 525; the target stays put.
void tCamera::dolly(float amount) {
    if (std::fabs(amount) < kNearlyZero) return;
    float d = Vec3::distance(mPosition, mTarget) * (1.0f + 0.005f * amount);
    // setNow applies the range, so the distance is read back from mNow.
    if (mDistance.mMode == cRangeNow<float>::Clamp || mDistance.mMode == cRangeNow<float>::Wrap) {
        mDistance.setNow(d);
        d = mDistance.mNow;
    }
    mPosition = mTarget - getDirection() * d;
}

void tCamera::pan(float dx, float dy) {
    if (dx * dx + dy * dy < kNearlyZero) return;
    // World units per mouse unit, proportional to the visible height at the target, so a pan looks
    // equally fast at any distance or zoom. Distance 500 with a field of view of 90 gives 500 * 2
    // * 1 * 0.002 = 2.
    const float k = Vec3::distance(mPosition, mTarget) * 2.0f * std::tan(mFov * kDegToRad * 0.5f) * 0.002f;
    const Vec3 offset = getUp() * (k * dy) + getRight() * (k * dx);
    // Moving both points by the same offset keeps direction and distance.
    mPosition += offset;
    mTarget += offset;
}

// Turns the view direction about the camera's own right and up, then places the eye back at the
// old distance from the target. Both axes belong to the view before the turn, since mPosition is
// written last.
void tCamera::orbit(float yawDeg, float pitchDeg) {
    if (yawDeg * yawDeg + pitchDeg * pitchDeg < kNearlyZero) return;
    const float distance = Vec3::distance(mPosition, mTarget);
    Vec3 d = getDirection();
    const Vec3 up = getUp();
    const Vec3 right = getRight();
    d = Vec3::transformNormal(d,
                              Quaternion::toMatrix(Quaternion::fromAxisAngle(right, pitchDeg * kDegToRad)));
    d = Vec3::transformNormal(d, Quaternion::toMatrix(Quaternion::fromAxisAngle(up, yawDeg * kDegToRad)));
    mPosition = mTarget - d * distance;
}

void tCamera::drawDebugInfo(float x, float y) {
    sPrint* print = sPrint::get();
    if (sPrim* prim = sPrim::get()) prim->addPrim2Rect(x - 4.0f, y - 4.0f, 320.0f, 136.0f, 0x800000A0u, 0);
    if (!print) return;
    print->pushLocate(x, y);
    std::string head = "[tCamera] ";
    if (hasMoveMode()) {
        if (const auto* move = dynamic_cast<const tMoveCamera*>(this)) {
            head += tMoveCamera::getModeName(move->getMoveMode());
            head += ' ';
        }
    }
    if ((getFlags() & FLAG_FREE) != 0) head += "FREE ";
    print->print("%s\n", head.c_str());
    print->print("Position:%7.1f,%7.1f,%7.1f\n", mPosition.x, mPosition.y, mPosition.z);
    print->print("Lookat  :%7.1f,%7.1f,%7.1f\n", mTarget.x, mTarget.y, mTarget.z);
    const float aspect = mViewport.mHeight != 0.0f ? mViewport.mWidth / mViewport.mHeight : 1.0f;
    // mFov is vertical; the horizontal angle scales its half tangent by the aspect. 90 degrees at
    // 16:9 gives about 121.3.
    const float horizontal = 2.0f * std::atan(std::tan(mFov * kDegToRad * 0.5f) * aspect) * kRadToDeg;
    print->print("Twist : %5.0f  Fov: %0.0f(Maya:%0.2f)\n", mTwist, mFov, horizontal);
    print->print("Near  : %5.1f  Far: %7.1f\n", mNear, mFar);
    const Vec3 d = getDirection();
    print->print("Eye   :%5.2f,%5.2f,%5.2f, Length:%0.0f\n", d.x, d.y, d.z,
                 Vec3::distance(mPosition, mTarget));
    const Vec3 up = getUp();
    print->print("Up    :%5.2f,%5.2f,%5.2f, Angle:H%0.0f, V%0.0f\n", up.x, up.y, up.z, getYaw(), getPitch());
    const Vec3 right = getRight();
    print->print("Right :%5.2f,%5.2f,%5.2f\n", right.x, right.y, right.z);
    cScopedLock lock(print);
    print->popLocate();
}

}  // namespace Vx
