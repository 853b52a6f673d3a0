/*
 * Turns the current stage's camera data into a list of weighted view components and a selector,
 * and derives the final view from them each frame. updateMove asks the selector which component
 * leads, shares out the weights, updates the components, composes their view and lets the
 * temporary adjustments bend it. updateA then clamps the view to the area's scroll limits, blends
 * it out of a frozen cut view and rebuilds the matrices if either step changed it. The steps hand
 * the view on through mPosition, mTarget, mFov and mTwist, so their order decides the result.
 */
#include "camera/tGameCamera.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "camera/cCameraComponentAnimation.h"
#include "camera/cCameraComponentFix.h"
#include "camera/cCameraComponentSide.h"
#include "flow/iGame.h"
#include "graphics/cColorFade.h"
#include "graphics/sCamera.h"
#include "graphics/sPrint.h"
#include "graphics/sRenderer.h"
#include "stage/cBgArea.h"
#include "stage/cBgDatabase.h"
#include "stage/sBg.h"
#include "stage/tBg.h"
#include "system/Hash.h"
#include "system/sTask.h"

namespace {

// Weights below this count as zero: it guards the divisions by a weight sum and decides when a
// faded adjustment or scroll track is dropped.
constexpr float kMinWeight = 1e-5f;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr uint16_t kHomeImaBlendFrames = 120;

// Compared with mCameraSelector from the stage database, so the numbers must stay in step with the
// stage data. SELECTOR_SIDE has no case of its own in setupComponents; it shares the default
// branch with unknown numbers.
enum : uint8_t {
    SELECTOR_FIX = 0,
    SELECTOR_SIDE = 1,
    SELECTOR_SIDE_EX = 2,
    SELECTOR_WORLD_MAP = 3,
    SELECTOR_HOME = 4,
    SELECTOR_HOME_IMA = 5,
    SELECTOR_HANASAKA = 6,
};

// Without a scheduler the game counts as running.
bool isPaused() {
    const Vx::sTask* scheduler = Vx::sTask::get();
    return scheduler != nullptr && scheduler->isPause();
}

tBg* currentStage() {
    const sBg* stages = sBg::get();
    return stages ? stages->getCurrentTask() : nullptr;
}

// A side at or past the open value is NaN: it never clamps.
float limitSide(float value, bool maximum) {
    // The comparison includes the open value itself, and the sign follows the side: a maximum is
    // open from +kOpenSide up, a minimum from -kOpenSide down.
    if (maximum ? value >= cBgArea::kOpenSide : value <= -cBgArea::kOpenSide) return kNaN;
    return value;
}

}  // namespace

tGameCamera::tGameCamera() : Vx::tPathCamera(kCameraNumber) {
    // No selector exists yet, so the updateSelection call inside reset() returns before it touches
    // mBlend. At 1, composeView looks for a single component, finds none and leaves the view as
    // the path camera's reset set it.
    mBlend.setValue(1.0f);
    tGameCamera::reset();
}

tGameCamera::~tGameCamera() {
    // Members are destroyed in reverse order of declaration, mMutex first. Emptying the lists here
    // lets the selector, components and adjustments go while the lock still exists.
    platform::ScopedLock lock(mMutex);
    mpSelector.reset();
    mComponents.clear();
    mTempAdjusts.clear();
}

// --- the frame ---

bool tGameCamera::runsNow() const {
    return (getFlags() & FLAG_KEEP_UPDATING) != 0 || !isPaused();
}

// FLAG_FREE gives the free camera the view at any time. FLAG_FREE_PAUSED does so during a pause,
// and not on a camera that keeps updating through it.
bool tGameCamera::isFreeNow() const {
    const uint16_t flags = getFlags();
    if ((flags & FLAG_FREE) != 0) return true;
    return (flags & FLAG_KEEP_UPDATING) == 0 && isPaused() && (flags & FLAG_FREE_PAUSED) != 0;
}

void tGameCamera::updateA() {
    Vx::tCamera::updateA();
    // The limits are stepped even while the game is paused, the cut blend only when the camera
    // runs. The blend comes second and pulls the clamped view towards the frozen one, so during a
    // blend the view may lie outside the limits.
    bool changed = stepScrollLimits();
    if (runsNow() && stepCutBlend()) changed = true;
    if (changed) updateMatrices();
}

void tGameCamera::updateC() {
    mbJustReset.store(0, std::memory_order_release);
}

float tGameCamera::getDeltaTime() {
    float delta = Vx::Task::getDeltaTime();
    // Without a game the task's delta is returned unscaled.
    if (const iGame* game = iGame::get()) delta *= game->mTime.getTimeScale(nullptr);
    return delta;
}

void tGameCamera::updateMove(bool keepUpdating) {
    // Held to the end of the step, so that another thread can't change the components or
    // adjustments while the loops below walk them. The calls inside lock again, which needs the
    // recursive mutex.
    platform::ScopedLock lock(mMutex);
    if (mMode != MODE_COMPONENT) {
        Vx::tPathCamera::updateMove(keepUpdating);
        return;
    }
    // Selection comes before the blend's update, so a new choice already advances by this frame's
    // delta.
    updateSelection(true);
    mBlend.update(getFrameDelta());

    // The leading component gets the blend value and the others share the rest in their present
    // proportions. With blend 0.25 and others at 0.6 and 0.2 (sum 0.8), they become 0.75 * 0.6 /
    // 0.8 = 0.5625 and 0.1875, and all three add up to 1.
    float others = 0.0f;
    for (const auto& component : mComponents) {
        if (component->getNameHash() != mCurrentName) others += component->mWeight;
    }
    const float blend = mBlend.mCurrent;
    for (const auto& component : mComponents) {
        if (component->getNameHash() == mCurrentName) {
            component->mWeight = blend;
        } else {
            // When the others have no weight left there are no proportions to keep, and dividing
            // by their sum would blow up; they stay at 0.
            component->mWeight = others < kMinWeight ? 0.0f : (1.0f - blend) * (component->mWeight / others);
        }
    }
    // composeView reads each component's eye, look-at point, field of view and twist, so the
    // components have to be updated first.
    for (const auto& component : mComponents) component->update();
    composeView();

    for (size_t i = 0; i < mTempAdjusts.size();) {
        iCameraTempAdjust& adjust = *mTempAdjusts[i];
        adjust.apply(*this);
        // Both conditions are needed: an adjustment that has just begun to fade in also has a
        // weight near 0, but it isn't released. After an erase the next one moves into slot i, so
        // i stays.
        if (adjust.isReleased() && adjust.mWeight.mCurrent < kMinWeight) {
            mTempAdjusts.erase(mTempAdjusts.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }
}

// --- reset and modes ---

void tGameCamera::takeStageClip() {
    if (const tBg* stage = currentStage()) {
        mNear = stage->getDatabase().mCameraNear;
        mFar = stage->getDatabase().mCameraFar;
    } else {
        mNear = kNoStageNear;
        mFar = kNoStageFar;
    }
}

void tGameCamera::resetComponents() {
    for (const auto& component : mComponents) component->reset();
}

void tGameCamera::reset() {
    Vx::tPathCamera::reset();
    platform::ScopedLock lock(mMutex);
    mMode = MODE_COMPONENT;
    // The mark stays up until updateC clears it.
    setJustReset();
    // Dropping the tracks makes the next scroll-limit step start from the area's present limits,
    // with no old track fading out.
    mScrollTracks.clear();
    mTempAdjusts.clear();
    takeStageClip();
    // The components are reset before one is selected and composed, so that the composed view
    // comes from their reset state.
    resetComponents();
    updateSelection(false);
    composeView();
}

void tGameCamera::setMoveMode(uint8_t mode) {
    if (mode == mMode) return;
    platform::ScopedLock lock(mMutex);
    // Tested before the path camera's setMoveMode runs, while mMode still holds the mode being
    // left. A default CUT_BLEND_T has 0 frames, which stepCutBlend treats as finished.
    if (mMode == MODE_COMPONENT) mCutBlend = CUT_BLEND_T{};
    Vx::tPathCamera::setMoveMode(mode);
    if (mode == MODE_COMPONENT) {
        resetComponents();
        updateSelection(false);
        composeView();
    }
}

// --- components and selection ---

void tGameCamera::setupComponents() {
    platform::ScopedLock lock(mMutex);
    // This destroys the components, so pointers from findComponent, addComponent or findAnimation
    // don't survive a new setup.
    mComponents.clear();
    mBlend.setValue(1.0f);
    mComponents.push_back(std::make_unique<cCameraComponentAnimation>(this, "Animation"));
    mpSelector.reset();

    const tBg* stage = currentStage();
    const cBgDatabase* database = stage ? &stage->getDatabase() : nullptr;
    const uint8_t number = database ? database->mCameraSelector : static_cast<uint8_t>(SELECTOR_SIDE);
    // A null block is passed on to the component or selector when there is no stage database.
    auto block = [database](size_t index) { return database ? database->getCameraData(index) : nullptr; };

    switch (number) {
        case SELECTOR_FIX:
            mpSelector = std::make_unique<cCameraComponentSelectorFix>();
            mComponents.push_back(std::make_unique<cCameraComponentFix>(this, "Fix", block(0)));
            break;
        case SELECTOR_SIDE_EX:
            mpSelector = std::make_unique<cCameraComponentSelectorSideEx>();
            mComponents.push_back(std::make_unique<cCameraComponentSide>(this, "Main", block(0)));
            break;
        case SELECTOR_WORLD_MAP:
            mpSelector = std::make_unique<cCameraComponentSelectorWorldMap>(this, mComponents, block(0));
            break;
        case SELECTOR_HOME:
            mpSelector = std::make_unique<cCameraComponentSelectorHome>(this, mComponents);
            break;
        case SELECTOR_HOME_IMA: {
            mpSelector = std::make_unique<cCameraComponentSelectorHomeIma>();
            auto fixDefault = std::make_unique<cCameraComponentFix>(this, "FixDefault", block(0));
            auto fixRoom = std::make_unique<cCameraComponentFix>(this, "FixRoom", block(1));
            // updateSelection takes the blend length from the component that is being selected, so
            // both need the value for the change to last 120 frames in either direction.
            fixDefault->mBlendFrames = kHomeImaBlendFrames;
            fixRoom->mBlendFrames = kHomeImaBlendFrames;
            mComponents.push_back(std::move(fixDefault));
            mComponents.push_back(std::move(fixRoom));
            break;
        }
        case SELECTOR_HANASAKA:
            mpSelector = std::make_unique<cCameraComponentSelectorHanasaka>(this, mComponents, block(0));
            break;
        default:
            mpSelector = std::make_unique<cCameraComponentSelectorSide>(this, mComponents);
            break;
    }
    // Comes last because it resets the new components and asks the new selector for its choice,
    // which takes the full weight at once.
    reset();
}

iCameraComponent* tGameCamera::addComponent(std::unique_ptr<iCameraComponent> component) {
    platform::ScopedLock lock(mMutex);
    mComponents.push_back(std::move(component));
    // The list holds owning pointers, so the returned component keeps its address when the vector
    // grows.
    return mComponents.back().get();
}

iCameraComponent* tGameCamera::findComponent(const std::string& name) const {
    return findComponent(Vx::hashString(name));
}

iCameraComponent* tGameCamera::findComponent(uint32_t nameHash) const {
    platform::ScopedLock lock(mMutex);
    // The first match wins. Two components with the same name would also both receive the full
    // blend value in updateMove, which is why names have to be unique.
    for (const auto& component : mComponents) {
        if (component->getNameHash() == nameHash) return component.get();
    }
    return nullptr;
}

void tGameCamera::setSelector(std::unique_ptr<iCameraComponentSelector> selector) {
    platform::ScopedLock lock(mMutex);
    // Nothing is reselected here. The new selector's choice blends in at the next component step,
    // or takes over at once through reselect().
    mpSelector = std::move(selector);
}

void tGameCamera::updateSelection(bool blend) {
    platform::ScopedLock lock(mMutex);
    if (!mpSelector) return;
    const uint32_t name = mpSelector->select();
    // An unchanged choice lets a running blend go on. Without blend the weights are rewritten even
    // for the same name, which ends a blend halfway and gives newly built components their
    // weights.
    if (name == mCurrentName && blend) return;
    mCurrentName = name;
    if (!blend) {
        mBlend.setValue(1.0f);
        for (const auto& component : mComponents)
            component->mWeight = component->getNameHash() == name ? 1.0f : 0.0f;
        return;
    }
    // Starting from the component's present weight avoids a jump when a choice is reversed. If B
    // has reached 0.25 and the selector returns to A, A goes on from 0.75 to 1 over its own
    // mBlendFrames, while B fades from 0.25.
    const iCameraComponent* selected = findComponent(name);
    const float weight = selected ? selected->mWeight : 0.0f;
    const uint16_t frames = selected ? selected->mBlendFrames : kMissingBlendFrames;
    if (weight != 1.0f) {
        mBlend.start(Vx::iEasing::Normal, frames, Vx::iEasing::Parabolic, -1.0f);
    } else {
        mBlend.mMode = Vx::iEasing::NoActive;
    }
    // Set after start() so that the blend runs from the present weight to 1, whatever start() left
    // in these fields.
    mBlend.mCurrent = weight;
    mBlend.mStart = weight;
    mBlend.mEnd = 1.0f;
}

void tGameCamera::reselect() {
    updateSelection(false);
}

void tGameCamera::forceComponent(const std::string& name) {
    platform::ScopedLock lock(mMutex);
    // Tells the selector and nothing more: weights and mCurrentName change at the next
    // updateSelection. Call reselect() afterwards to get a cut instead of a blend.
    if (mpSelector) mpSelector->forceComponent(name);
}

void tGameCamera::composeView() {
    platform::ScopedLock lock(mMutex);
    // A finished blend copies the leading component's view unweighted. If no component has the
    // name, the view stays as it is.
    if (mBlend.mCurrent >= 1.0f) {
        if (const iCameraComponent* selected = findComponent(mCurrentName)) {
            mPosition = selected->mEye;
            mTarget = selected->mLookAt;
            mFov = selected->mFov;
            mTwist = selected->mTwist;
        }
        return;
    }
    // Divided by the weights' sum: it is 1 while the selected component exists, and a
    // selection without a component would otherwise slide the view towards the origin.
    Vx::Vec3 eye;
    Vx::Vec3 look;
    float fov = 0.0f;
    float twist = 0.0f;
    float total = 0.0f;
    for (const auto& component : mComponents) {
        const float w = component->mWeight;
        eye += component->mEye * w;
        look += component->mLookAt * w;
        fov += component->mFov * w;
        twist += component->mTwist * w;
        total += w;
    }
    // With no weight to divide by, the last view is kept. Otherwise, if the name has no component
    // and the blend is at 0.4, two others at 0.45 and 0.15 sum to 0.6 and count as 0.75 and 0.25.
    if (total < kMinWeight) return;
    const float k = 1.0f / total;
    mPosition = eye * k;
    mTarget = look * k;
    mFov = fov * k;
    mTwist = twist * k;
}

// --- temporary adjustments ---

void tGameCamera::setTempAdjust(std::unique_ptr<iCameraTempAdjust> adjust) {
    if (!adjust) return;
    platform::ScopedLock lock(mMutex);
    // The existing adjustment keeps its place because the order of the list is the order in which
    // adjustments bend the view. The one passed in is destroyed on return.
    if (iCameraTempAdjust* existing = findTempAdjust(adjust->getKind(), adjust->mId)) {
        existing->copyFrom(*adjust);
        return;
    }
    mTempAdjusts.push_back(std::move(adjust));
}

iCameraTempAdjust* tGameCamera::findTempAdjust(uint8_t kind, int32_t id) const {
    platform::ScopedLock lock(mMutex);
    for (const auto& adjust : mTempAdjusts) {
        if (adjust->getKind() == kind && adjust->mId == id) return adjust.get();
    }
    return nullptr;
}

bool tGameCamera::releaseTempAdjust(uint8_t kind, int32_t id, uint16_t frames) {
    // One lock spans the search and the release; otherwise updateMove could erase the adjustment
    // in between and leave the pointer dangling.
    platform::ScopedLock lock(mMutex);
    iCameraTempAdjust* adjust = findTempAdjust(kind, id);
    if (!adjust) return false;
    adjust->release(frames);
    return true;
}

void tGameCamera::enterArea() {
    platform::ScopedLock lock(mMutex);
    // Adjustments that let go here stay in the list until the next component step removes them.
    for (const auto& adjust : mTempAdjusts) adjust->enterArea();
}

size_t tGameCamera::getTempAdjustCount() const {
    platform::ScopedLock lock(mMutex);
    return mTempAdjusts.size();
}

// --- scroll limits and cut blend ---

bool tGameCamera::stepScrollLimits() {
    if (isFreeNow() || mMode != MODE_COMPONENT) return false;
    const tBg* stage = currentStage();
    if (!stage || stage->getObjects().empty()) return false;
    if (stage->getDatabase().hasStageFlag(cBgDatabase::FLAG_3D_MOVE)) return false;
    const cBgArea* area = stage->getArea();
    if (!area) return false;

    // Kept to tell at the end whether any track moved the view, so that updateA can skip
    // rebuilding the matrices.
    const Vx::Vec3 eye0 = mPosition;
    const Vx::Vec3 look0 = mTarget;
    const float delta = getFrameDelta();

    // Half the view's extent at the look-at point: the limits hold the view's edges, so the
    // look-at point stays this far inside them.
    float distances[6];
    getPlaneDistances(distances, mTarget, 0.0f);
    const float a = (distances[0] + distances[1]) * 0.5f;
    const float b = (distances[2] + distances[3]) * 0.5f;
    // In the order top, bottom, left, right, signed so that adding them moves each limit inwards.
    // With a = 30, a top of 100 and a bottom of 0 hold the look-at point between 70 and 30.
    const float extents[4] = {-a, a, b, -b};

    const auto& limits = area->getScrollLimits();
    for (size_t i = 0; i < limits.size(); ++i) {
        const cBgArea::cScrollLimit& limit = *limits[i];
        const bool tracked =
            std::any_of(mScrollTracks.begin(), mScrollTracks.end(),
                        [&limit](const SCROLL_LIMIT_TRACK_T& t) { return t.mId == limit.mId; });
        // A track copies its sides once, when it is taken. Later changes to the range of a limit
        // with the same id don't reach it.
        if (tracked) continue;
        SCROLL_LIMIT_TRACK_T track;
        track.mId = limit.mId;
        track.mLimits[SCROLL_LIMIT_TRACK_T::TOP] = limitSide(limit.mRange.mMax.y, true);
        track.mLimits[SCROLL_LIMIT_TRACK_T::BOTTOM] = limitSide(limit.mRange.mMin.y, false);
        track.mLimits[SCROLL_LIMIT_TRACK_T::LEFT] = limitSide(limit.mRange.mMin.x, false);
        track.mLimits[SCROLL_LIMIT_TRACK_T::RIGHT] = limitSide(limit.mRange.mMax.x, true);
        // The area's first limit is always taken, and further down it gets full weight at once. A
        // later limit that isn't taken leaves no record, so it is tested again in the next step.
        bool take = i == 0;
        if (!take) {
            // A later limit counts only once the look-at point is outside it: a limit that
            // appears around the camera must not yank it.
            const float* l = track.mLimits;
            const Vx::Vec3& look = mTarget;
            take = (!std::isnan(l[0]) && l[0] + extents[0] <= look.y) ||
                   (!std::isnan(l[1]) && l[1] + extents[1] >= look.y) ||
                   (!std::isnan(l[2]) && l[2] + extents[2] >= look.x) ||
                   (!std::isnan(l[3]) && l[3] + extents[3] <= look.x);
        }
        if (take) mScrollTracks.push_back(track);
    }

    // The 0 for an empty list is never compared: without limits no track is present, and they all
    // take the fading branch.
    const int32_t firstId = limits.empty() ? 0 : limits.front()->mId;
    const Vx::cColorFade* fade = Vx::sRenderer::get() ? Vx::sRenderer::get()->getColorFade() : nullptr;
    const bool covered = fade && fade->isCovered();
    for (size_t i = 0; i < mScrollTracks.size();) {
        SCROLL_LIMIT_TRACK_T& track = mScrollTracks[i];
        const bool present = std::any_of(limits.begin(), limits.end(),
                                         [&track](const auto& limit) { return limit->mId == track.mId; });
        if (!present) {
            // A dropped limit goes on clamping with a shrinking weight, so the view is let go
            // gradually. From full weight, at a delta of 1, that takes about 120 steps.
            track.mWeight -= delta / kTrackFadeFrames;
            if (track.mWeight < kMinWeight) {
                mScrollTracks.erase(mScrollTracks.begin() + static_cast<std::ptrdiff_t>(i));
                continue;
            }
        } else if (track.mId == firstId) {
            track.mWeight = 1.0f;
        } else if (covered) {
            // Behind a covered screen the jump to the full clamp can't be seen, so the fade-in is
            // skipped.
            track.mWeight = 1.0f;
        } else {
            track.mWeight = std::min(1.0f, track.mWeight + delta / kTrackFadeFrames);
        }

        float l[4];
        // NaN plus an extent is still NaN, so an open side stays open and is skipped below.
        for (int side = 0; side < 4; ++side) l[side] = track.mLimits[side] + extents[side];
        const float m = Vx::cEasing<float>::calcValue(100.0f, track.mWeight * 100.0f, Vx::iEasing::Parabolic,
                                                      -1.0f, 0.0f, 1.0f);
        const float x0 = mTarget.x;
        const float y0 = mTarget.y;
        float x = x0;
        float y = y0;
        // At full weight, with limits 100 and 0 and a = 30, a look-at y of 85 becomes min(70, 85)
        // = 70. If the range is smaller than the view, the sides applied last win: bottom over
        // top, right over left.
        if (!std::isnan(l[0])) y = (std::min(l[0], y) - y0) * m + y0;
        if (!std::isnan(l[1])) y = (std::max(l[1], y) - y0) * m + y0;
        if (!std::isnan(l[2])) x = (std::max(l[2], x) - x0) * m + x0;
        if (!std::isnan(l[3])) x = (std::min(l[3], x) - x0) * m + x0;
        // Written back for each track, so the next one clamps the result of this one. The eye
        // moves by the same amount, which keeps the viewing direction and distance.
        mTarget.x = x;
        mTarget.y = y;
        mPosition.x += x - x0;
        mPosition.y += y - y0;
        ++i;
    }
    return !(mPosition == eye0) || !(mTarget == look0);
}

void tGameCamera::startCutBlend(uint16_t frames) {
    mCutBlend.mFrames = frames;
    mCutBlend.mElapsed = 0.0f;
    // Copies the view as it stands at the call, so call it before the new view is written. During
    // a running blend that is the blended view, and the new blend carries on from there without a
    // jump.
    mCutBlend.mEye = mPosition;
    mCutBlend.mLookAt = mTarget;
    mCutBlend.mFov = mFov;
    mCutBlend.mTwist = mTwist;
}

bool tGameCamera::stepCutBlend() {
    CUT_BLEND_T& cut = mCutBlend;
    if (cut.mElapsed >= static_cast<float>(cut.mFrames)) return false;
    // Runs from 1 down to 0, so the first step shows the frozen view. The blend heads for the live
    // view of each frame: with a frozen x of 0, a live x of 40 and k = 0.25, the eye is at 40 - 40
    // * 0.25 = 30.
    const float k = Vx::cEasing<float>::calcValue(static_cast<float>(cut.mFrames), cut.mElapsed,
                                                  Vx::iEasing::Parabolic, -1.0f, 1.0f, 0.0f);
    mPosition += (cut.mEye - mPosition) * k;
    mTarget += (cut.mLookAt - mTarget) * k;
    mFov += (cut.mFov - mFov) * k;
    mTwist += (cut.mTwist - mTwist) * k;
    // Advanced after use so that the first step sees an elapsed time of 0.
    cut.mElapsed += getFrameDelta();
    return true;
}

// --- access and debug ---

tGameCamera* tGameCamera::getCurrent() {
    const Vx::sCamera* cameras = Vx::sCamera::get();
    if (!cameras) return nullptr;
    // The cast gives null both when no camera is found and when the current one is of another
    // type.
    return dynamic_cast<tGameCamera*>(cameras->findById(static_cast<uint8_t>(cameras->getCurrent())));
}

Vx::cCameraAnimation* tGameCamera::findAnimation() {
    tGameCamera* camera = getCurrent();
    if (!camera) return nullptr;
    auto* component = dynamic_cast<cCameraComponentAnimation*>(camera->findComponent("Animation"));
    // Points into a component the camera owns, so fetch it again after setupComponents instead of
    // keeping it.
    return component ? &component->mAnimation : nullptr;
}

void tGameCamera::setJustReset(int32_t number) {
    const Vx::sCamera* cameras = Vx::sCamera::get();
    if (!cameras) return;
    for (Vx::tCamera* camera : cameras->getCameras()) {
        if (number >= 0 && camera->getId() != number) continue;
        if (auto* game = dynamic_cast<tGameCamera*>(camera)) game->setJustReset();
    }
}

void tGameCamera::draw() {
    Vx::tCamera::draw();
    const Vx::sCamera* cameras = Vx::sCamera::get();
    Vx::sPrint* print = Vx::sPrint::get();
    if (!cameras || !print || cameras->mbDebugPanel == 0) return;
    const float height = static_cast<float>(cameras->getReferenceHeight());
    std::string line;
    // The lock keeps scripts' adjustments from changing the lists under the lines.
    platform::ScopedLock lock(mMutex);
    if (!mComponents.empty()) {
        // Each line takes 16 units above a margin of 8, so the block ends at the same height for
        // any count: with a height of 720 and three components it starts at 720 - 48 - 8 = 664.
        print->pushLocate(16.0f, height - static_cast<float>(mComponents.size()) * 16.0f - 8.0f);
        for (const auto& component : mComponents) {
            component->describe(line);
            print->print("%s\n", line.c_str());
        }
        print->popLocate();
    }
    if (!mTempAdjusts.empty()) {
        // The right column starts 512 units from the right edge of a 16:9 picture: for a height of
        // 720 that is 1280 - 512 = 768.
        print->pushLocate(std::trunc(height * 16.0f / 9.0f) - 512.0f,
                          height - static_cast<float>(mTempAdjusts.size()) * 16.0f - 8.0f);
        for (const auto& adjust : mTempAdjusts) {
            // Fn shows mFar, and Rate is the fade's present weight without mWeightScale.
            print->print("TempAdjust Fr%5.0f, Up%5.0f, Fn%5.0f, Fov%0.0f, Rate%0.2f\n", adjust->mFront,
                         adjust->mUp, adjust->mFar, adjust->mFov, adjust->mWeight.mCurrent);
        }
        print->popLocate();
    }
}
