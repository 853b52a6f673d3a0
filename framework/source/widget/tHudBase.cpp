/*
 * Runs one HUD widget through its frame and lets scripts and the mouse find it. updateA steps the
 * eased values, then updateC turns them into the local matrix, the world matrix and the final
 * colour. draw only queues the widget with the renderer, which calls back through drawEntry to set
 * the render state and emit the quad. Matrix, size, brightness and alpha build on the parent's, so
 * a parent has to be updated before its children or they trail it by a frame. Script handles go
 * through one locked set shared by all widgets, with a small cache per thread in front of it.
 */
#include "widget/tHudBase.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstring>
#include <mutex>
#include <unordered_set>
#if defined(__SSE__)
#include <xmmintrin.h>
#endif

#include "device/Device.h"
#include "device/Draw.h"
#include "device/RenderState.h"
#include "device/RenderTypes.h"
#include "device/TransientBuffer.h"
#include "effect/sEffect.h"
#include "graphics/sCamera.h"
#include "graphics/sGraphics.h"
#include "graphics/sRenderer.h"
#include "graphics/tCamera.h"
#include "input/sMouseWindows.h"
#include "math/Quaternion.h"
#include "system/Hash.h"
#include "system/sPause.h"
#include "system/sTask.h"
#include "system/sTimer.h"
#include "widget/HudScriptHandles.h"
#include "widget/sHud.h"

namespace Vx {

namespace {

// Sizes and positions of 2D widgets are in units of a screen 720 high, whatever the render height;
// getDisplayScale gives the factor between the two.
constexpr float kLayoutHeight = 720.0f;
// Position (three floats) and colour (bytes red, green, blue, alpha): 16 bytes.
constexpr int32_t kColorVertexFormat = 4;
// Horizontal and vertical class of each align: 0 centred, 1 origin at the left (top),
// 2 origin at the right (bottom).
constexpr uint8_t kHorizontalClass[9] = {1, 0, 2, 1, 0, 2, 1, 0, 2};
constexpr uint8_t kVerticalClass[9] = {1, 1, 1, 0, 0, 0, 2, 2, 2};

// The tables are indexed row by row, so align 5 gives horizontal class 2 and vertical class 0:
// origin at the right edge, half way down. An align of 9 or more counts as centred instead of
// reading past the table.
uint8_t horizontalClass(uint8_t align) {
    return align < 9 ? kHorizontalClass[align] : 0;
}
uint8_t verticalClass(uint8_t align) {
    return align < 9 ? kVerticalClass[align] : 0;
}

// Vec3::transform, inlined: the same products and sums in the same order.
inline Vec3 transformPoint(const Vec3& p, const Matrix& m) {
    // Points are row vectors: the translation sits in r3 and w is taken as 1 without a divide, so
    // this suits affine matrices but not a projection.
    return {((p.x * m.r0.x + p.y * m.r1.x) + p.z * m.r2.x) + m.r3.x,
            ((p.x * m.r0.y + p.y * m.r1.y) + p.z * m.r2.y) + m.r3.y,
            ((p.x * m.r0.z + p.y * m.r1.z) + p.z * m.r2.z) + m.r3.z};
}

// a x b with b's translation row replaced by (transformPoint(p, b), 1): Matrix::multiply's and
// transformPoint's products and sums in the same order, lane by lane, without a patched copy of b.
inline void multiplyAttached(const Matrix& a, const Matrix& b, const Vec3& p, Matrix& out) {
#if defined(__SSE__)
    // The loads are unaligned, so the matrices need no 16-byte alignment.
    const __m128 b0 = _mm_loadu_ps(&b.r0.x);
    const __m128 b1 = _mm_loadu_ps(&b.r1.x);
    const __m128 b2 = _mm_loadu_ps(&b.r2.x);
    // The w lane of this sum has no use as it stands; b3 below takes x, y and z from here and puts
    // 1 in its place.
    const __m128 moved =
        _mm_add_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(_mm_set1_ps(p.x), b0), _mm_mul_ps(_mm_set1_ps(p.y), b1)),
                              _mm_mul_ps(_mm_set1_ps(p.z), b2)),
                   _mm_loadu_ps(&b.r3.x));
    // (x, y, z, 1)
    const __m128 b3 = _mm_movelh_ps(moved, _mm_unpackhi_ps(moved, _mm_set1_ps(1.0f)));
    // All rows of a, like those of b above, are loaded before the first store, so out may be the
    // same matrix as either input.
    const __m128 rows[4] = {_mm_loadu_ps(&a.r0.x), _mm_loadu_ps(&a.r1.x), _mm_loadu_ps(&a.r2.x),
                            _mm_loadu_ps(&a.r3.x)};
    float* to[4] = {&out.r0.x, &out.r1.x, &out.r2.x, &out.r3.x};
    for (int i = 0; i < 4; ++i) {
        const __m128 row = rows[i];
        const __m128 vx = _mm_mul_ps(b0, _mm_shuffle_ps(row, row, _MM_SHUFFLE(0, 0, 0, 0)));
        const __m128 vy = _mm_mul_ps(b1, _mm_shuffle_ps(row, row, _MM_SHUFFLE(1, 1, 1, 1)));
        const __m128 vz = _mm_mul_ps(b2, _mm_shuffle_ps(row, row, _MM_SHUFFLE(2, 2, 2, 2)));
        const __m128 vw = _mm_mul_ps(b3, _mm_shuffle_ps(row, row, _MM_SHUFFLE(3, 3, 3, 3)));
        // Float sums depend on their grouping. Pairing x with z and y with w is part of matching
        // Matrix::multiply, and a plain left-to-right sum could differ in the last bits.
        _mm_storeu_ps(to[i], _mm_add_ps(_mm_add_ps(vx, vz), _mm_add_ps(vy, vw)));
    }
#else
    const Vec3 t = transformPoint(p, b);
    Matrix placed = b;
    placed.r3 = Vec4(t.x, t.y, t.z, 1.0f);
    out = Matrix::multiply(a, placed);
#endif
}

// The whole row is replaced, so w becomes 1 again whatever earlier scaling or products left in it.
void setTranslation(Matrix& m, const Vec3& t) {
    m.r3 = Vec4(t.x, t.y, t.z, 1.0f);
}

// The comparison is exact on purpose: callers skip the scaling on true, which is right only if
// scaling would change nothing.
bool isUnitScale(const Vec3& s) {
    return s.x == 1.0f && s.y == 1.0f && s.z == 1.0f;
}

// Most of a widget's eased values stand still, and a stopped easing's update does nothing:
// only moving ones are stepped. The members are easings of exactly this type, so the call
// needs no virtual dispatch.
template <class E>
inline void stepEasing(E& easing, float delta) {
    if (easing.isActive()) easing.E::update(delta);
}

// The camera a widget's mask chooses (mask 0: the current camera); null when there is none.
tCamera* findWidgetCamera(uint32_t mask) {
    const sCamera* cameras = sCamera::get();
    return cameras ? cameras->findCameraByMask(mask) : nullptr;
}

// A world point on the camera's viewport, in render pixels.
Vec3 projectWithCamera(const Vec3& p, const tCamera& camera) {
    const Matrix& m = camera.getViewProjectionMatrix();
    const float x = p.x * m.r0.x + p.y * m.r1.x + p.z * m.r2.x + m.r3.x;
    const float y = p.x * m.r0.y + p.y * m.r1.y + p.z * m.r2.y + m.r3.y;
    const float z = p.x * m.r0.z + p.y * m.r1.z + p.z * m.r2.z + m.r3.z;
    float w = p.x * m.r0.w + p.y * m.r1.w + p.z * m.r2.w + m.r3.w;
    // Keeps the divides below finite for a point in the camera's plane. Points behind the camera
    // have a negative w and still give coordinates, mirrored ones, so a caller has to test for
    // them itself.
    if (std::fabs(w) < 1e-12f) w = 1e-12f;
    const cViewport& vp = camera.getViewport();
    // Maps -1..1 to the viewport with y turned to run downwards: on a viewport 1280 wide, x / w =
    // 0.5 gives 1.5 * 1280 * 0.5 = 960.
    return {(x / w + 1.0f) * vp.mWidth * 0.5f, (1.0f - y / w) * vp.mHeight * 0.5f, z / w};
}

}  // namespace

// Render pixels per layout unit: a render height of 1080 gives 1.5. Without graphics or with a
// height of 0 the result is 1, so callers may divide by it.
float tHudBase::getDisplayScale() {
    const sGraphics* graphics = sGraphics::get();
    if (!graphics) return 1.0f;
    const int32_t h = graphics->getRenderHeight();
    return h > 0 ? static_cast<float>(h) / kLayoutHeight : 1.0f;
}

// Each channel is a * b / 255, rounded down: 255 leaves the other value as it is, and 128 with 128
// gives 64. White is therefore the neutral colour, and callers skip the call for it.
Color modulateColor(const Color& c, const Color& by) {
    auto mul = [](uint8_t a, uint8_t b) -> uint32_t {
        const uint32_t v = uint32_t{a} * uint32_t{b} / 255u;
        return v > 255u ? 255u : v;
    };
    return Color((mul(c.a(), by.a()) << 24) | (mul(c.r(), by.r()) << 16) | (mul(c.g(), by.g()) << 8) |
                 mul(c.b(), by.b()));
}

tHudBase::tHudBase() {
    // A widget can be built before the HUD or the timer exists; the id, priority and creation
    // frame then keep their initial values.
    if (sHud* hud = sHud::get()) {
        mId = hud->nextId();
        DrawPriority = hud->getBasePriority();
    }
    if (const sTimer* timer = sTimer::get()) mCreationFrame = static_cast<uint32_t>(timer->mFrameCount);
    for (auto& e : mPos) e.setValue(0.0f);
    for (auto& e : mRot) e.setValue(0.0f);
    // Scale, colour and alpha start at the neutral values of the products they enter, so an
    // untouched widget shows at its plain size and fully opaque white.
    for (auto& e : mScale) e.setValue(1.0f);
    for (auto& e : mColor) e.setValue(Color(0xFFFFFFFFu));
    mAlpha.setValue(1.0f);
    // A widget made for a halted game belongs to that pause: it keeps running and is the
    // only HUD shown while it lasts.
    if (sPause::isHaltedNow()) {
        setPausable(false);
        // isDrawable looks for this bit while the game is halted by something other than the key.
        mState |= STATE_MADE_PAUSED;
    }
}

namespace {

// Widgets handed to compiled scripts as handles. A handle reaches its widget only while the
// widget lives: the destructor takes it out.
struct SCRIPT_HANDLES_T {
    // Guards mHandles, and is also held for each change to mCount and gHandleRemovals, so the
    // three agree for whoever holds it.
    std::mutex mLock;
    std::unordered_set<uint64_t> mHandles;
    // The set's size, read without the lock: while no widget was handed out, deleting one costs
    // no lock.
    std::atomic<size_t> mCount{0};
};

// Counts the handles taken out of the set (changed under its lock): a handle found in the set
// while it stood at a value is still there while it still stands there.
std::atomic<uint64_t> gHandleRemovals{0};

// Handles this thread found registered, with the removal count they were found at: scripts
// name the same few widgets command after command, and these answer without the lock.
struct VERIFIED_HANDLE_T {
    // Zero marks an empty slot. It can't be mistaken for a widget, because null is turned away
    // both when registering and when finding.
    uint64_t mHandle = 0;
    uint64_t mRemovals = 0;
};
constexpr unsigned kVerifiedSlotBits = 8;
// One table of 256 slots for each thread, so reading and writing a slot needs no lock.
thread_local std::array<VERIFIED_HANDLE_T, size_t{1} << kVerifiedSlotBits> tVerifiedHandles;

// The top 8 bits of the product give an index from 0 to 255. Two handles that land on the same
// slot push each other out, which costs a locked lookup but never a wrong answer, since the full
// handle is compared.
VERIFIED_HANDLE_T& verifiedSlot(uint64_t handle) {
    // Widgets are large heap blocks whose low bits say little: the multiply spreads them.
    return tVerifiedHandles[(handle * 0x9E3779B97F4A7C15ull) >> (64 - kVerifiedSlotBits)];
}

// Never deleted: widgets may outlive static destruction at exit.
SCRIPT_HANDLES_T& scriptHandles() {
    static auto* handles = new SCRIPT_HANDLES_T;
    return *handles;
}

// The handle is the widget's address, so turning it back needs no table. The set only tells
// whether that address still belongs to a registered widget.
uint64_t handleOf(const tHudBase* widget) {
    return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(widget));
}

// The set's side of registering and finding, kept out of line so that the verified way
// stays a leaf.
[[gnu::noinline]] void addScriptHandle(uint64_t handle, VERIFIED_HANDLE_T& slot) {
    SCRIPT_HANDLES_T& handles = scriptHandles();
    std::lock_guard lock(handles.mLock);
    if (handles.mHandles.insert(handle).second) handles.mCount.store(handles.mHandles.size());
    // Noted while the lock is still held: the destructor raises the count under the same lock, so
    // no removal can slip in between finding the handle and recording the count.
    slot = {handle, gHandleRemovals.load(std::memory_order_relaxed)};
}

// An unregistered handle gives null and leaves the slot alone; misses are not cached, so each one
// takes the lock again.
[[gnu::noinline]] tHudBase* findScriptHandleLocked(uint64_t handle, VERIFIED_HANDLE_T& slot) {
    SCRIPT_HANDLES_T& handles = scriptHandles();
    std::lock_guard lock(handles.mLock);
    if (!handles.mHandles.contains(handle)) return nullptr;
    slot = {handle, gHandleRemovals.load(std::memory_order_relaxed)};
    return reinterpret_cast<tHudBase*>(static_cast<uintptr_t>(handle));
}

}  // namespace

tHudBase::~tHudBase() {
    SCRIPT_HANDLES_T& handles = scriptHandles();
    if (handles.mCount.load(std::memory_order_acquire) != 0) {
        std::lock_guard lock(handles.mLock);
        if (handles.mHandles.erase(handleOf(this)) != 0) {
            handles.mCount.store(handles.mHandles.size());
            // One removal makes the verified slots of every thread stale at once: entries noted at
            // count 5 no longer match at 6. Each handle still in use is then checked once more
            // under the lock. Without this step a slot could go on answering with a deleted
            // widget.
            gHandleRemovals.fetch_add(1, std::memory_order_acq_rel);
        }
    }
    // The group holds plain pointers to its widgets, so the widget has to leave it before its
    // memory goes.
    if (mpGroup) mpGroup->removeWidget(this);
}

void registerHudScriptHandle(tHudBase* widget) {
    if (!widget) return;
    const uint64_t handle = handleOf(widget);
    VERIFIED_HANDLE_T& slot = verifiedSlot(handle);
    // Handed out again (scripts look widgets up by name every frame): nothing to add.
    if (slot.mHandle == handle && slot.mRemovals == gHandleRemovals.load(std::memory_order_acquire)) return;
    addScriptHandle(handle, slot);
}

// The pointer comes back without a lock or a reference, so it is good only until something deletes
// the widget. Callers should look the handle up again rather than keep the pointer.
tHudBase* findHudScriptHandle(uint64_t handle) {
    if (handle == 0) return nullptr;
    VERIFIED_HANDLE_T& slot = verifiedSlot(handle);
    if (slot.mHandle == handle && slot.mRemovals == gHandleRemovals.load(std::memory_order_acquire))
        return reinterpret_cast<tHudBase*>(static_cast<uintptr_t>(handle));
    return findScriptHandleLocked(handle, slot);
}

void tHudBase::setName(std::string name) {
    mName = std::move(name);
    // The group is told of each rename, even one that sets the same name again.
    if (mpGroup) mpGroup->touchWidgets();
}

// Made on first request, so a widget whose size is never eased carries only a null pointer. It
// starts from the current size, which keeps the first eased frame from jumping. Later direct
// writes to mWidth or mHeight do not reach it.
cEasing<Vec2>& tHudBase::getSizeEasing() {
    if (!mpSizeEasing) {
        mpSizeEasing = std::make_unique<cEasing<Vec2>>();
        mpSizeEasing->setValue(Vec2(mWidth, mHeight));
    }
    return *mpSizeEasing;
}

// The time left starts at the full duration and fades the shake out as it falls. An amplitude of 0
// turns shaking off, and a duration of 255 is never counted down, so that shake goes on at full
// strength.
void tHudBase::startShake(uint8_t frames, uint8_t amplitude) {
    mShakeDuration = frames;
    mShakeAmplitude = amplitude;
    mShakeTime = frames;
}

void tHudBase::updateA() {
    // A child dies with its parent and drops the pointer first, so nothing follows it once the
    // parent is gone. Its own children see its state in their updateA, and the death passes down
    // level by level.
    if (mpParent && mpParent->getState() >= STATE_DYING) {
        mpParent = nullptr;
        kill();
        return;
    }
    const float delta = getFrameDelta();
    // Written out: a still easing then costs one test.
    stepEasing(mPos[0], delta);
    stepEasing(mPos[1], delta);
    stepEasing(mPos[2], delta);
    stepEasing(mRot[0], delta);
    stepEasing(mRot[1], delta);
    stepEasing(mRot[2], delta);
    stepEasing(mScale[0], delta);
    stepEasing(mScale[1], delta);
    stepEasing(mScale[2], delta);
    // The size is copied only while the easing moves, so a width set directly afterwards stays.
    // The test comes before the step, so the step that ends the easing still delivers its last
    // value.
    if (mpSizeEasing && mpSizeEasing->isActive()) {
        mpSizeEasing->update(delta);
        mWidth = mpSizeEasing->mCurrent.x;
        mHeight = mpSizeEasing->mCurrent.y;
    }
    // A size tied to the parent overrides the eased one: a parent 200 wide and a relative width of
    // -20 give 180. It reads the parent's size as it stands now, so the parent should have been
    // stepped already.
    if (mpParent) {
        if (mParentRelativeWidth != kNoRelativeSize) mWidth = mpParent->mWidth + mParentRelativeWidth;
        if (mParentRelativeHeight != kNoRelativeSize) mHeight = mpParent->mHeight + mParentRelativeHeight;
    }
    // With a single colour only entry 0 is read when the quad is built, so the other three need no
    // stepping.
    if (mState & STATE_FOUR_COLORS) {
        for (auto& e : mColor) stepEasing(e, delta);
    } else {
        stepEasing(mColor[0], delta);
    }
    stepEasing(mAlpha, delta);
    if (mShakeDuration != 255 && mShakeAmplitude != 0) mShakeTime = std::max(mShakeTime - delta, 0.0f);
    mAge += delta;
}

// The offset fades linearly with the time left: 10 of 20 frames left at amplitude 8 give k = 4, so
// each axis swings between -4 and 4. The three slightly different frequencies keep the axes from
// moving in step. The first test also keeps a duration of 0 out of the division.
Vec3 tHudBase::getShakeOffset(float t) const {
    if (mShakeAmplitude == 0 || mShakeTime < 1e-5f || mShakeDuration == 0) return {};
    const float k = mShakeTime / static_cast<float>(mShakeDuration) * static_cast<float>(mShakeAmplitude);
    return {std::sin(1.3439035f * t) * k, std::sin(1.2042772f * t) * k, std::sin(1.2740903f * t) * k};
}

void tHudBase::calcLocalMatrix() {
    const bool attach2d = (mHudF & HUDF_3DATTACH2D) != 0;
    // Here the matrix also depends on a camera, a target or the clock, none of which
    // LOCAL_INPUTS_T records, so it is rebuilt each time and the kept inputs are dropped.
    if (attach2d || mAttachment.hasTarget() || mShakeAmplitude != 0) {
        mbLocalInputsValid = false;
        buildLocalMatrix(attach2d);
        calcWorldMatrix();
        return;
    }
    // Without a rotation the matrix is a scale and a translation, cheaper to make than to
    // compare the inputs it is made of.
    const Vec3 rot(mRot[0].mCurrent, mRot[1].mCurrent, mRot[2].mCurrent);
    // Angles are in degrees, so this limit treats a turn of less than about 0.003 degrees as none.
    // buildLocalMatrix and applyBillboard use the same limit; keep the three equal.
    if (Vec3::lengthSq(rot) < 1e-5f) {
        mbLocalInputsValid = false;
        buildUnrotated();
        calcWorldMatrix();
        return;
    }
    // Most widgets stand still in their parent's frame: the same inputs give the matrix
    // made last time, without the rotation's sines and the products.
    const Vec3& offset = mAttachment.getOffset();
    // These are compared as raw bytes, so the struct must have no padding, and whatever else comes
    // to influence the matrix on this path has to be added to it. Zero and minus zero count as
    // different, which costs just a rebuild.
    const LOCAL_INPUTS_T inputs{{mRot[0].mCurrent, mRot[1].mCurrent, mRot[2].mCurrent},
                                {mScale[0].mCurrent, mScale[1].mCurrent, mScale[2].mCurrent},
                                {mPos[0].mCurrent, mPos[1].mCurrent, mPos[2].mCurrent},
                                {offset.x, offset.y, offset.z},
                                mHudF & (HUDF_3D | HUDF_BBD | HUDF_YBBD | HUDF_2DPOSYREV)};
    // Only this class writes the local matrix, so while the inputs are valid it still holds
    // what they gave.
    if (!mbLocalInputsValid || std::memcmp(&inputs, &mLocalInputs, sizeof(inputs)) != 0) {
        buildLocalMatrix(false);
        mLocalInputs = inputs;
        mbLocalInputsValid = true;
    }
    // Done even when the local matrix was kept, because the parent may have moved.
    calcWorldMatrix();
}

void tHudBase::buildLocalMatrix(bool attach2d) {
    Matrix base;
    if (!attach2d) {
        base = mAttachment.getMatrix();
    } else {
        // The world point to follow on screen: the target's position, or the bare offset when
        // there is no target.
        const Vec3 point =
            mAttachment.hasTarget() ? mAttachment.getMatrix().getTranslation() : mAttachment.getOffset();
        if (const tCamera* camera = findWidgetCamera(mCameraFlag)) {
            const Vec3 s = projectWithCamera(point, *camera);
            const float scale = getDisplayScale();
            // From render pixels to layout units: at a render height of 1440 the scale is 2, and
            // pixel (640, 400) becomes (320, 200).
            setTranslation(base, Vec3(s.x / scale, s.y / scale, 0.0f));
        }
    }

    Matrix& m = mLocalMatrix;
    const Vec3 rot(mRot[0].mCurrent, mRot[1].mCurrent, mRot[2].mCurrent);
    if (Vec3::lengthSq(rot) >= 1e-5f) {
        // With row vectors the left factor acts first: the widget turns about its own origin and
        // is then carried into the frame of its attachment.
        m = Quaternion::toMatrix(Quaternion::fromEuler(rot * kDegToRad)) * base;
    } else {
        m = base;
    }
    const Vec3 scale(mScale[0].mCurrent, mScale[1].mCurrent, mScale[2].mCurrent);
    if (!isUnitScale(scale)) {
        // Scaling the columns applies the scale after the rotation, along the outer axes, so
        // unequal factors shear a turned widget. What this does to r3 does not matter: each branch
        // below sets the translation afresh.
        m.r0 = Vec4(m.r0.x * scale.x, m.r0.y * scale.y, m.r0.z * scale.z, m.r0.w);
        m.r1 = Vec4(m.r1.x * scale.x, m.r1.y * scale.y, m.r1.z * scale.z, m.r1.w);
        m.r2 = Vec4(m.r2.x * scale.x, m.r2.y * scale.y, m.r2.z * scale.z, m.r2.w);
        m.r3 = Vec4(m.r3.x * scale.x, m.r3.y * scale.y, m.r3.z * scale.z, m.r3.w);
    }

    Vec3 shake;
    if (mShakeAmplitude != 0) {
        const sTimer* timer = sTimer::get();
        // The phase comes from the global clock, so widgets shaking at the same moment move alike.
        // Without a timer the sines are taken at 0 and the shake is nil.
        shake = getShakeOffset(timer ? timer->mTotalTime : 0.0f);
    }
    const Vec3 t = localTranslation(shake);

    // A free widget adds its offset directly. An attached one takes its position in the frame of
    // base, so it turns with the target but is not affected by the widget's own rotation or scale.
    if (!mAttachment.hasTarget() && !attach2d) {
        setTranslation(m, t + mAttachment.getOffset());
    } else if (Vec3::lengthSq(t) < 1e-5f) {
        setTranslation(m, base.getTranslation());
    } else {
        setTranslation(m, transformPoint(t, base));
    }
}

Vec3 tHudBase::localTranslation(const Vec3& shake) const {
    Vec3 t(mPos[0].mCurrent, mPos[1].mCurrent, mPos[2].mCurrent);
    if (!is3d()) {
        // Only 2D widgets flip y by this flag, and only their position: the shake is added
        // afterwards and keeps its sign.
        if (mHudF & HUDF_2DPOSYREV) t.y = -t.y;
        t.x += shake.x;
        t.y += shake.y;
    } else {
        // The position of a 3D billboard is left out here because applyBillboard adds it later in
        // the turned frame; keeping it would count it twice.
        if (mHudF & (HUDF_BBD | HUDF_YBBD)) t = Vec3();
        t = t + shake;
    }
    return t;
}

void tHudBase::buildUnrotated() {
    // buildLocalMatrix's products for an identity base: the same values, bit for bit.
    const Vec3 s(mScale[0].mCurrent, mScale[1].mCurrent, mScale[2].mCurrent);
    // calcLocalMatrix has already ruled out a target, a 2D attachment and a shake, so a zero shake
    // and the plain offset are enough.
    const Vec3 t = localTranslation(Vec3()) + mAttachment.getOffset();
    Matrix& m = mLocalMatrix;
#if defined(__SSE__)
    // Whole rows: calcWorldMatrix reads them back as rows at once, which a row written a float
    // at a time would hold up.
    const __m128 scale = _mm_setr_ps(s.x, s.y, s.z, 0.0f);
    _mm_storeu_ps(&m.r0.x, _mm_mul_ps(_mm_setr_ps(1.0f, 0.0f, 0.0f, 0.0f), scale));
    _mm_storeu_ps(&m.r1.x, _mm_mul_ps(_mm_setr_ps(0.0f, 1.0f, 0.0f, 0.0f), scale));
    _mm_storeu_ps(&m.r2.x, _mm_mul_ps(_mm_setr_ps(0.0f, 0.0f, 1.0f, 0.0f), scale));
    _mm_storeu_ps(&m.r3.x, _mm_setr_ps(t.x, t.y, t.z, 1.0f));
#else
    // The products with 0 are not idle: a negative scale turns them into minus zero, just as the
    // full path would.
    m.r0 = Vec4(s.x, 0.0f * s.y, 0.0f * s.z, 0.0f);
    m.r1 = Vec4(0.0f * s.x, s.y, 0.0f * s.z, 0.0f);
    m.r2 = Vec4(0.0f * s.x, 0.0f * s.y, s.z, 0.0f);
    m.r3 = Vec4(t.x, t.y, t.z, 1.0f);
#endif
}

void tHudBase::calcWorldMatrix() {
    if (mpParent) {
        // Read as it stands, so the parent's updateC has to have run first in this frame.
        const Matrix& parent = mpParent->mWorldMatrix;
        // getAttachPoint would return the same zero for two centred places; testing here saves the
        // call in that common case.
        const Vec3 place =
            mAttachPlace == CC && mpParent->mAlign == CC ? Vec3() : mpParent->getAttachPoint(mAttachPlace);
        // The external transform below applies only to a widget without a parent; children receive
        // it through their parent's world matrix.
        multiplyAttached(mLocalMatrix, parent, place, mWorldMatrix);
    } else if (mpExternalTransform) {
        mWorldMatrix = Matrix::multiply(mLocalMatrix, *mpExternalTransform);
    } else {
        mWorldMatrix = mLocalMatrix;
    }
    if (mHudF & (HUDF_BBD | HUDF_YBBD)) applyBillboard();
}

// Replaces the rotation of the world matrix with the camera's and keeps the position and, unless
// HUDF_BBD_NOSCALE is set, the scale. Without a camera the matrix stays as calcWorldMatrix made
// it.
void tHudBase::applyBillboard() {
    const tCamera* camera = findWidgetCamera(mCameraFlag);
    if (!camera) return;
    Matrix w = mWorldMatrix;
    const Vec3 s = w.getTranslation();
    const bool keepScale = (mHudF & HUDF_BBD_NOSCALE) == 0;
    Vec3 k(1.0f, 1.0f, 1.0f);
    // The scale has to be read before the rows are overwritten, since it exists only as their
    // lengths.
    if (keepScale) w.getScale(&k);
    const Matrix& v = camera->getWorldMatrix();
    Matrix frame = v;
    // Turning about the vertical only: the identity's up row stays and just the side and forward
    // rows come from the camera, so the widget remains upright when the camera tilts.
    if (!(mHudF & HUDF_BBD)) {
        frame = Matrix::identity;
        frame.r0 = Vec4(v.r0.x, v.r0.y, v.r0.z, 0.0f);
        frame.r2 = Vec4(v.r2.x, v.r2.y, v.r2.z, 0.0f);
    }
    const Vec3 rot(mRot[0].mCurrent, mRot[1].mCurrent, mRot[2].mCurrent);
    if (Vec3::lengthSq(rot) < 1e-5f) {
        w.r0 = frame.r0;
        w.r1 = frame.r1;
        w.r2 = frame.r2;
    } else {
        // This also overwrites the translation row; s was saved above and is put back at the end.
        w = Quaternion::toMatrix(Quaternion::fromEuler(rot * kDegToRad)) * frame;
    }
    if (keepScale && !isUnitScale(k)) {
        // The rows are scaled here, so the factors act along the widget's own axes.
        w.r0 = w.r0 * k.x;
        w.r1 = w.r1 * k.y;
        w.r2 = w.r2 * k.z;
    }
    // A billboard's offset is taken in its own turned frame.
    const Vec3 pos(mPos[0].mCurrent, mPos[1].mCurrent, mPos[2].mCurrent);
    // The rows already carry the scale, so the offset grows with it: a position of (2, 0, 0) at
    // scale 3 moves the widget 6 along a unit-length side axis.
    const Vec3 turned(pos.x * w.r0.x + pos.y * w.r1.x + pos.z * w.r2.x,
                      pos.x * w.r0.y + pos.y * w.r1.y + pos.z * w.r2.y,
                      pos.x * w.r0.z + pos.y * w.r1.z + pos.z * w.r2.z);
    setTranslation(w, s + turned);
    mWorldMatrix = w;
}

void tHudBase::updateC() {
    // Has to come first: the test below reads the new world matrix.
    calcLocalMatrix();

    if (mHudF & HUDF_HIDE_BEHIND) {
        // Worked out afresh each frame, so a widget shows again once the camera turns to it or
        // when there is no camera.
        mState &= ~STATE_BEHIND;
        if (const tCamera* camera = findWidgetCamera(mCameraFlag)) {
            Vec3 p = mWorldMatrix.getTranslation();
            // Such a widget's world matrix holds a place on the screen, so the world point it
            // follows is tested instead.
            if (mHudF & HUDF_3DATTACH2D) {
                p = mAttachment.hasTarget() ? mAttachment.getMatrix().getTranslation()
                                            : mAttachment.getOffset();
            }
            Vec3 d = p - camera->mPosition;
            // At the camera's own position there is no direction to normalise, and the widget
            // counts as not behind. Otherwise 90 degrees or more off the view direction is behind.
            if (Vec3::length(d) >= 1e-5f) {
                d = Vec3::normalize(d);
                if (Vec3::dot(d, camera->getDirection()) <= 0.0f) mState |= STATE_BEHIND;
            }
        }
    }

    Color color(0xFFFFFFFFu);
    float alpha = mAlpha.mCurrent;
    if (mpGroup) {
        if (mpGroup->mColor.mCurrent.value != 0xFFFFFFFFu)
            color = modulateColor(color, mpGroup->mColor.mCurrent);
        alpha *= mpGroup->mAlpha.mCurrent * mpGroup->mAlphaMultiplier;
    }
    // One walk up the chain for both: the darkest brightness and the product of the alphas.
    float brightness = mBrightness;
    // Brightness is not multiplied along the chain: 0.6 on the parent and 0.9 here give 0.6. The
    // alphas are multiplied, so each level fades further.
    if (const tHudBase* parent = mpParent) {
        float darkest = parent->mBrightness;
        alpha *= parent->mAlpha.mCurrent;
        for (const tHudBase* p = parent->mpParent; p; p = p->mpParent) {
            darkest = std::min(darkest, p->mBrightness);
            alpha *= p->mAlpha.mCurrent;
        }
        brightness = std::min(darkest, mBrightness);
    }
    // A brightness above this limit leaves the colour as it is; values over 1 do not brighten.
    if (brightness <= 0.99999f) {
        // A widget's brightness seldom changes: the last scaled colour is kept.
        if (color.value != mScaledFrom.value ||
            std::bit_cast<uint32_t>(brightness) != std::bit_cast<uint32_t>(mScaledBy)) {
            mScaledFrom = color;
            mScaledBy = brightness;
            mScaledColor = Color::scaleRgb(color, brightness);
        }
        color = mScaledColor;
    }
    if (alpha <= 0.99999f) {
        float a = static_cast<float>(color.a()) * alpha;
        // Converting a negative float to a byte is undefined, so an alpha that eases below zero is
        // cut to 0 first. The fraction is dropped: 0.5 here and 0.5 on the parent turn 255 into
        // 63.75, stored as 63.
        a = std::clamp(a, 0.0f, 255.0f);
        color.setA(static_cast<uint8_t>(a));
    }
    // The widget's own mColor is not in this value; buildQuadVertices multiplies it in, corner by
    // corner.
    mFinalColor = color;

    // Asks only that nothing moves, not that something has moved: set the flag on a widget at rest
    // and the next pass kills it. Any one of the three conditions is enough.
    const bool moveEnd =
        (mHudF & HUDF_MOVEEND) && !mPos[0].isActive() && !mPos[1].isActive() && !mPos[2].isActive();
    const bool scaleEnd =
        (mHudF & HUDF_SCALEEND) && !mScale[0].isActive() && !mScale[1].isActive() && !mScale[2].isActive();
    const bool alphaEnd = (mHudF & HUDF_ALPHAEND) && !mAlpha.isActive();
    if (moveEnd || scaleEnd || alphaEnd) kill();
}

// The same minimum that updateC takes while it walks the chain; a change to one belongs in the
// other too.
float tHudBase::getChainBrightness() const {
    float b = mBrightness;
    for (const tHudBase* p = mpParent; p; p = p->mpParent) b = std::min(b, p->mBrightness);
    return b;
}

void tHudBase::inheritParentDisplay() {
    if (!mpParent) return;
    // An assignment, not a merge: whatever other flags the widget had are cleared, so call this
    // before setting its own. The values are copied once and do not follow later changes to the
    // parent.
    mHudF = mpParent->mHudF & (HUDF_3D | HUDF_ZTEST | HUDF_NOZWRITE);
    mDrawPass = mpParent->mDrawPass;
    DrawPriority = mpParent->DrawPriority;
    mCameraFlag = mpParent->mCameraFlag;
}

void tHudBase::setMouseOverCode(const std::string& text) {
    // Empty text frees the string and sets the hash to 0, so a widget without code holds no
    // allocation.
    if (text.empty()) {
        mpMouseOverCode.reset();
        mMouseOverHash = 0;
        return;
    }
    if (!mpMouseOverCode) mpMouseOverCode = std::make_unique<std::string>();
    *mpMouseOverCode = text;
    mMouseOverHash = hashString(text);
}

// The point is measured from the widget's origin in its own frame, going first to the centre and
// then out to the place. With align 0, size 100 x 40 and place 8 the centre is (50, 20) and the
// result (100, 40), or (100, -40) in 3D where y points up. A place of 9 or more gives the centre.
Vec3 tHudBase::getAttachPoint(uint8_t place) const {
    if (place == CC && mAlign == CC) return {};
    const float hw = mWidth * 0.5f;
    const float hh = mHeight * 0.5f;
    const uint8_t hc = horizontalClass(mAlign);
    const uint8_t vc = verticalClass(mAlign);
    Vec3 c(hc == 1 ? hw : hc == 2 ? -hw : 0.0f, vc == 1 ? hh : vc == 2 ? -hh : 0.0f, 0.0f);
    if (place < 9) {
        const uint8_t ph = kHorizontalClass[place];  // 1 left, 0 centre, 2 right
        const uint8_t pv = kVerticalClass[place];    // 1 top, 0 centre, 2 bottom
        c.x += ph == 1 ? -hw : ph == 2 ? hw : 0.0f;
        c.y += pv == 1 ? -hh : pv == 2 ? hh : 0.0f;
    }
    if (is3d()) c.y = -c.y;
    c.z = 0.0f;
    return c;
}

void tHudBase::calcLocalCorners(Vec3 corners[4]) const {
    // Order: left-top, left-bottom, right-top, right-bottom.
    for (int i = 0; i < 4; ++i) corners[i] = Vec3();
    float w = mWidth;
    float h = mHeight;
    if (is3d()) {
        // In 3D y points up, so a negative height puts the bottom corners below the top ones with
        // the same sums as in 2D.
        h = -h;
    } else {
        // A 2D widget is at least one layout unit in each direction, so a zero size still leaves a
        // thin quad to draw.
        w = std::max(w, 1.0f);
        h = std::max(h, 1.0f);
    }
    // An align of 4 with 100 x 40 in 2D gives (-50, -20), (-50, 20), (50, -20) and (50, 20).
    switch (horizontalClass(mAlign)) {
        case 0:
            corners[0].x -= w * 0.5f;
            corners[1].x -= w * 0.5f;
            corners[2].x += w * 0.5f;
            corners[3].x += w * 0.5f;
            break;
        case 1:
            corners[2].x += w;
            corners[3].x += w;
            break;
        default:
            corners[0].x -= w;
            corners[1].x -= w;
            break;
    }
    switch (verticalClass(mAlign)) {
        case 0:
            corners[0].y -= h * 0.5f;
            corners[2].y -= h * 0.5f;
            corners[1].y += h * 0.5f;
            corners[3].y += h * 0.5f;
            break;
        case 1:
            corners[1].y += h;
            corners[3].y += h;
            break;
        default:
            corners[0].y -= h;
            corners[2].y -= h;
            break;
    }
    if (mCenterOffset.x * mCenterOffset.x + mCenterOffset.y * mCenterOffset.y >= 1e-5f) {
        const float oy = is3d() ? -mCenterOffset.y : mCenterOffset.y;
        for (int i = 0; i < 4; ++i) {
            corners[i].x += mCenterOffset.x;
            corners[i].y += oy;
        }
    }
}

// For a 2D widget the result is in layout units, not render pixels; getDisplayMatrix is what adds
// the display scale.
void tHudBase::calcWorldCorners(Vec3 corners[4]) const {
    calcLocalCorners(corners);
    for (int i = 0; i < 4; ++i) corners[i] = transformPoint(corners[i], mWorldMatrix);
}

// The box is aligned to the axes, so around a turned widget it is larger than the quad. Either
// pointer may be null.
void tHudBase::calcBounds(Vec3* min, Vec3* max) const {
    Vec3 c[4];
    calcWorldCorners(c);
    Vec3 lo = c[0];
    Vec3 hi = c[0];
    for (int i = 1; i < 4; ++i) {
        lo = Vec3(std::min(lo.x, c[i].x), std::min(lo.y, c[i].y), std::min(lo.z, c[i].z));
        hi = Vec3(std::max(hi.x, c[i].x), std::max(hi.y, c[i].y), std::max(hi.z, c[i].z));
    }
    if (min) *min = lo;
    if (max) *max = hi;
}

bool tHudBase::isDrawable() const {
    const sHud* hud = sHud::get();
    if (hud && (hud->mGlobalFlags & sHud::kGlobalHide)) return false;
    if (mpGroup && (mpGroup->mHidden != 0 || mpGroup->mHideWord != 0)) return false;
    if ((mHudF & HUDF_HIDE) || (mState & STATE_HIDDEN_MASK)) return false;
    // Negative scales fail this test too, so a widget mirrored by a negative x or y scale is not
    // drawn.
    if (mScale[0].mCurrent < 1e-5f || mScale[1].mCurrent < 1e-5f) return false;
    // draw refreshes these flags just before asking; a call from elsewhere sees the ones from the
    // last draw.
    if (mExtraFlags & 1u) return false;
    if (getState() > STATE_LIVE) return false;
    // Paused by something other than the pause key: only the HUD made for the pause shows.
    if (const sPause* pause = sPause::get()) {
        if (pause->isHalted() && !(pause->getFlags() & sPause::FLAG_BY_KEY) &&
            !(mState & STATE_MADE_PAUSED)) {
            return false;
        }
    }
    if (mFinalColor.a() == 0) return false;
    // With four colours one visible corner is enough, since the others fade towards it.
    if (mState & STATE_FOUR_COLORS) {
        uint32_t sum = 0;
        for (const auto& c : mColor) sum += c.mCurrent.a();
        return sum != 0;
    }
    return mColor[0].mCurrent.a() > 0;
}

void tHudBase::kill() {
    Task::kill();
    // A draw queued earlier holds a plain pointer to this widget, so it is withdrawn before the
    // renderer can call it.
    if (sRenderer* renderer = sRenderer::get()) renderer->removeDraw(getLayer(), this);
}

void tHudBase::draw() {
    // Gathered before isDrawable, which hides the widget when bit 0 is set. The hook's bits are
    // or-ed in, so it can add to the group's flags but not clear them.
    mExtraFlags = mpGroup ? mpGroup->mHookValue : 0u;
    if (mExtraFlagCode != 0) {
        if (const sHud* hud = sHud::get(); hud && hud->hasFlagHook()) {
            mExtraFlags |= hud->callFlagHook(static_cast<int32_t>(mExtraFlagCode));
        }
    }
    if (!isDrawable() || (mState & STATE_NO_DRAW) || mFinalColor.a() == 0) return;
    if ((mHudF & HUDF_SYNC_PARENT_DRAW_PRIORITY_OFFSET) && mpParent)
        mPriorityOffset = mpParent->mPriorityOffset;
    // A mask of 0 stands for the current camera, whose own mask is used; without a camera system
    // bit 0 alone is set.
    uint32_t mask = mCameraFlag;
    if (mask == 0) {
        const sCamera* cameras = sCamera::get();
        mask = cameras ? cameras->getCameraMask() : 1u;
    }
    sRenderer* renderer = sRenderer::get();
    if (!renderer) return;
    // The sum is cut to 16 bits: if priority and offset together leave 0 to 65535 they wrap round
    // and the widget sorts at the wrong end.
    renderer->addDraw(getLayer(), static_cast<uint16_t>(mPriorityOffset + DrawPriority), mask,
                      &tHudBase::drawEntry, this);
}

void tHudBase::drawEntry(void* object) {
    auto* widget = static_cast<tHudBase*>(object);
    // Asked again because the flag may have been set after the draw was queued.
    if (widget->mHudF & HUDF_HIDE) return;
    widget->applyRenderState();
    widget->render();
    // The target is left only if this widget's applyRenderState entered it, so the two calls stay
    // paired.
    if (widget->mbTargetSwitched) {
        widget->mbTargetSwitched = false;
        if (sGraphics* graphics = sGraphics::get()) graphics->endHudTarget();
    }
}

void tHudBase::applyRenderState() {
    mbTargetSwitched = false;
    if (mHudF & HUDF_RTHUD) {
        if (sGraphics* graphics = sGraphics::get()) mbTargetSwitched = graphics->beginHudTarget();
    }
    if (mHudF & HUDF_ZTEST) {
        // Depth is written only with blend 2 and without HUDF_NOZWRITE. The states are set for
        // each widget, as the one drawn before may have left others.
        const bool write = mBlend == 2 && (mHudF & HUDF_NOZWRITE) == 0;
        Zarnik::setDepthStencilState(write ? 3 : 1);
    } else {
        Zarnik::setDepthStencilState(0);
    }
    Zarnik::setRasterizerState(0);
}

Matrix tHudBase::getDisplayMatrix() const {
    Matrix w = mWorldMatrix;
    // Only 2D widgets live in layout units: at a render height of 1080 an x of 100 becomes 150.
    // The w of the translation row is kept out of the scaling so that it stays 1.
    if (!is3d()) {
        const float k = getDisplayScale();
        w.r0 = w.r0 * k;
        w.r1 = w.r1 * k;
        w.r2 = w.r2 * k;
        w.r3 = Vec4(w.r3.x * k, w.r3.y * k, w.r3.z * k, w.r3.w);
    }
    return w;
}

// Fills just the first 16 bytes of each vertex, position and colour; with a larger stride the rest
// is left for the caller. An unknown stride writes nothing and returns 0, the same value as for an
// ordinary quad.
uint32_t tHudBase::buildQuadVertices(void* vertices, uint32_t stride) const {
    if (stride != 16 && stride != 24 && stride != 32 && stride != 40) return 0;
    Vec3 c[4];
    calcLocalCorners(c);
    const Matrix w = getDisplayMatrix();
    const bool four = (mState & STATE_FOUR_COLORS) != 0;
    auto* out = static_cast<uint8_t*>(vertices);
    Vec3 p[4];
    for (int i = 0; i < 4; ++i) {
        p[i] = transformPoint(c[i], w);
        Color color = mColor[four ? i : 0].mCurrent;
        if (mFinalColor.value != 0xFFFFFFFFu) color = modulateColor(color, mFinalColor);
        // Converted last, so for such a widget the corner colour and the modulation both work on
        // the bytes before conversion.
        if (mHudF & HUDF_HSV) color = hsvToRgb(color);
        uint8_t* v = out + static_cast<size_t>(i) * stride;
        // Copied as bytes, so the output needs no float alignment.
        std::memcpy(v, &p[i], sizeof(float) * 3);
        const uint8_t rgba[4] = {color.r(), color.g(), color.b(), color.a()};
        std::memcpy(v + 12, rgba, 4);
    }
    // Bit 0 means the top edge is at most 1 long, bit 1 the left edge, both after display scaling.
    // A 2D widget one unit wide sets bit 0 at a render height of 720, but at 1080 it is 1.5 pixels
    // wide and does not.
    uint32_t bits = 0;
    if (Vec3::length(p[2] - p[0]) <= 1.0f) bits |= 1u;
    if (Vec3::length(p[1] - p[0]) <= 1.0f) bits |= 2u;
    return bits;
}

uint32_t tHudBase::buildColorQuad(void* vertices) const {
    return buildQuadVertices(vertices, 16);
}

void tHudBase::render() {
    sGraphics* graphics = sGraphics::get();
    if (!graphics) return;
    int32_t kind = 0;
    // Contrast is tested first and wins when density differs from 1 as well; the chosen shader
    // still gets both values.
    if (std::fabs(mContrast - 1.0f) >= 1e-5f) {
        kind = 8;
    } else if (mDensity != 1.0f) {
        kind = 6;
    }
    graphics->applyShader(kind, mBlend);
    sGraphics::PARAM_T param;
    param[0] = mDensity;
    param[1] = mDensity;
    param[2] = mDensity;
    param[3] = mContrast;
    graphics->setShaderParams(kind, !is3d(), param);
    void* room = Zarnik::allocVertices(kColorVertexFormat, 4);
    if (!room) return;
    auto* ring = Zarnik::getTransientRing(Zarnik::CTransientRing::KIND_VERTEX);
    // The four vertices are built aside because which of them go into the buffer is known only
    // once bits is; 4 times 16 bytes fill it exactly.
    alignas(4) uint8_t quad[64];
    const uint32_t bits = buildColorQuad(quad);
    // A 3D quad is measured in world units, where 1 says nothing about its size on screen, so it
    // is always drawn as a quad.
    if (is3d() || bits == 0) {
        std::memcpy(room, quad, sizeof(quad));
        if (ring) ring->unmap();
        Zarnik::draw(4, Zarnik::TOPOLOGY_TRIANGLE_STRIP);
        return;
    }
    // A degenerate quad is a line: the left edge when the width collapsed, else the top one.
    std::memcpy(room, quad, 16);
    // Vertex 0 is one end of the line. Bit 0 picks byte 16, the left-bottom corner, as the other
    // end, else byte 32, the right-top one. With both bits set the left edge is drawn.
    std::memcpy(static_cast<uint8_t*>(room) + 16, quad + ((bits & 1u) ? 16 : 32), 16);
    if (ring) ring->unmap();
    Zarnik::draw(2, Zarnik::TOPOLOGY_LINE_LIST);
}

// Meant to run over many widgets with the same query: the best so far becomes the one to beat, and
// this widget replaces it only when hitTestQuad accepts it.
bool tHudBase::hitTest(HIT_QUERY_T& query) {
    query.mpCompare = query.mpBest;
    query.mCompareDistance = query.mBestDistance;
    if (!hitTestQuad(query)) return false;
    query.mpBest = this;
    query.mBestDistance = query.mDistance;
    return true;
}

bool tHudBase::hitTestQuad(HIT_QUERY_T& query) {
    Vec3 c[4];
    // Corners given by the caller pass through the same projection below, so for a 3D widget they
    // must be world points.
    if (query.mpCorners) {
        for (int i = 0; i < 4; ++i) c[i] = query.mpCorners[i];
    } else {
        calcWorldCorners(c);
    }
    const float scale = getDisplayScale();
    if (is3d()) {
        if (const tCamera* camera = findWidgetCamera(mCameraFlag)) {
            for (auto& p : c) {
                const Vec3 s = projectWithCamera(p, *camera);
                p = Vec3(s.x / scale, s.y / scale, 0.0f);
            }
        }
    }
    const Vec3 centre = (c[0] + c[1] + c[2] + c[3]) * 0.25f;
    Vec2 cursor;
    if (query.mpCursor) {
        cursor = *query.mpCursor;
    } else if (const sMouseWindows* mouse = sMouseWindows::get()) {
        cursor = mouse->getState().mPosition;
    }
    // The cursor arrives in render pixels and is brought to layout units, where the corners are.
    const Vec2 m = cursor / scale;
    // Around the quad: left-top, right-top, right-bottom, left-bottom. The mouse must be on the
    // same side of every edge (on an edge counts as inside).
    const Vec3 ring[4] = {c[0], c[2], c[3], c[1]};
    bool anyPositive = false;
    bool anyNegative = false;
    for (int i = 0; i < 4; ++i) {
        const Vec3& a = ring[i];
        const Vec3& b = ring[(i + 1) % 4];
        // The sign tells on which side of the edge the mouse lies. For a square from (0, 0) to
        // (10, 10), the point (5, 5) gives 50 on each edge, while (15, 5) gives 50 on the first
        // and -50 on the second and is outside. Both windings work, so mirrored quads need no
        // special case.
        const float cross = (b.x - a.x) * (m.y - a.y) - (b.y - a.y) * (m.x - a.x);
        if (cross > 0.0f) anyPositive = true;
        if (cross < 0.0f) anyNegative = true;
    }
    if (anyPositive && anyNegative) return false;
    const float dx = centre.x - m.x;
    const float dy = centre.y - m.y;
    const float d = std::sqrt(dx * dx + dy * dy);
    // The lower DrawPriority wins, and on a tie the nearer centre. Against priority 10 at distance
    // 5, a widget with 12 is refused, one with 8 accepted at any distance, and one with 10
    // accepted up to 5. At equal distance the widget tested later wins.
    if (query.mpCompare) {
        if (DrawPriority > query.mpCompare->DrawPriority) return false;
        if (DrawPriority == query.mpCompare->DrawPriority && d > query.mCompareDistance) return false;
    }
    // Written only on success, so a miss leaves the corners and distance of the earlier hit in
    // place.
    for (int i = 0; i < 4; ++i) query.mCorners[i] = c[i];
    query.mDistance = d;
    return true;
}

// Sets the eased values only; the matrices follow at the next updateC.
void tHudBase::setPositionNow(const Vec3& position) {
    mPos[0].setValue(position.x);
    mPos[1].setValue(position.y);
    mPos[2].setValue(position.z);
}

void tHudBase::setTaskListRecursive(uint8_t list) {
    // Stops the whole branch: if this widget is already on the list, its children are not visited
    // either.
    if (getList() == list) return;
    if (sTask* tasks = sTask::get()) tasks->moveToList(this, list);
    if (!mpGroup) return;
    // Works on a copy, so the group's own list may change during the recursion. Children are found
    // through this widget's group; each level goes one list further than its parent, as
    // calcWorldMatrix needs the parent's result first. The number is a byte, so list plus depth
    // must stay within 255.
    for (tHudBase* widget : mpGroup->copyWidgets()) {
        if (widget != this && widget->mpParent == this)
            widget->setTaskListRecursive(static_cast<uint8_t>(list + 1));
    }
}

}  // namespace Vx
