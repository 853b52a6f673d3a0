/*
 * Runs the life of an emitter: instances decide when to emit, and primitives are taken from a ring
 * of free indices and returned to it when they end. In updateA the instances advance and emit,
 * then the live primitives move and the live list is settled. updateB follows in the frame,
 * derives the element's phase from its instances and kills the element once it is fading with
 * nothing alive. mMutex guards the instances, the live list and the ring. Whatever ends or fades
 * primitives between the two updates clears mbLiveSettled, so that updateB settles again.
 */
#include "effect/tEftEmitBase.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "effect/cEftGroup.h"
#include "effect/sEffect.h"
#include "graphics/sCamera.h"
#include "graphics/tCamera.h"
#include "system/cRandomPool.h"
#include "system/sTask.h"

namespace Vx {

namespace {

using Lock = std::lock_guard<std::recursive_mutex>;

constexpr float kEpsilon = 0.00001f;

}  // namespace

// ---- instance

cEftInsBase::cEftInsBase(tEftEmitBase* element, cEftGroup* group)
    : mpElement(element),
      mpGroup(group),
      mGenDelay(static_cast<float>(element->getEmitParam()->mGenDelay)) {
    mInterval = tEftEmitBase::drawIntervalOf(*element->getEmitParam());
}

cEftInsBase::~cEftInsBase() {
    // An instance added for another group takes the element off that group's list. The element's
    // own group is left alone, and so is one already cleared by forgetGroup or endNow.
    if (mpGroup && mpGroup != mpElement->getGroup()) mpGroup->removeElement(mpElement);
}

void cEftInsBase::updateMatrix() {
    // Without a group the last matrix stays, so what is still alive keeps its place.
    if (!mpGroup) return;
    tEftBase::computeMatrix(mpElement, mPlacement, mpGroup->getAttachment(), mPlaced);
    mMatrix = mPlacement;
}

bool cEftInsBase::isAttached() const {
    return mpGroup && mpGroup->isAttachmentBound();
}

// ---- primitive

void cEftPrimBase::bind(tEftEmitBase* element) {
    mpElement = element;
    mpIns = nullptr;
    mPhase = PHASE_FREE;
    const EFT_ELEMENT_T* param = element->getBaseParam();
    // This duration comes from the record and serves only until spawn resets the animators with
    // the primitive's own mLength.
    const int32_t duration = param->mFadeIn + param->mLife + param->mFadeOut;
    mTexAnim[0].reset(&param->mTexBase, duration);
    mTexAnim[1].reset(&param->mTexMask, duration);
    mTexAnim[2].reset(&param->mTexFlow, duration);
}

bool cEftPrimBase::spawn(cEftInsBase* instance) {
    // A primitive still in play is refused, and spawnOne then leaves the free ring as it was.
    if (mPhase != PHASE_FREE && mPhase != tEftBase::PHASE_END) return false;
    // Must run before the animators are reset, since it sets the mLength they are given.
    initLife();
    mpIns = instance;
    mPhase = tEftBase::PHASE_BEGIN;
    mPhaseRate = 1.0f;
    mTime = 0.0f;
    mTotalTime = 0.0f;
    const EFT_ELEMENT_T* param = mpElement->getBaseParam();
    mTexAnim[0].reset(&param->mTexBase, mLength);
    mTexAnim[1].reset(&param->mTexMask, mLength);
    mTexAnim[2].reset(&param->mTexFlow, mLength);
    return true;
}

void cEftPrimBase::update() {
    if (!isAlive()) return;
    const float d = mpElement->getFrameDelta();
    // The layers are the element's: one without a texture is passed over without reading its
    // animator (which would not move anyway).
    const EFT_ELEMENT_T* param = mpElement->getBaseParam();
    const EFT_TEXTURE_T* const layers[3] = {&param->mTexBase, &param->mTexMask, &param->mTexFlow};
    for (int i = 0; i < 3; ++i) {
        if (layers[i]->mHash >= 4) mTexAnim[i].update(d);
    }
    mTotalTime += d;
    // A negative loop length means an endless loop. Its clock stands still just past the begin
    // phase, and as loop counts as 0 below, a later fadeOut starts the fade from its beginning.
    if (!(mPhase == tEftBase::PHASE_LOOP && mLoopLength < 0)) mTime += d;
    const float begin = static_cast<float>(mBeginLength);
    const float loop = static_cast<float>(std::max<int16_t>(mLoopLength, 0));
    // Below the fade the phase is worked out afresh from the time, so one long frame can cross
    // several phases. With lengths 10, 20 and 10, a time of 5 gives a rate of 0.5, 15 gives 1, 35
    // gives 0.5 again and 40 ends it.
    if (mPhase < tEftBase::PHASE_FADE) {
        mPhase = tEftBase::PHASE_BEGIN;
        if (mTime >= begin) mPhase = tEftBase::PHASE_LOOP;
        if (mLoopLength >= 0 && mTime >= begin + loop) mPhase = tEftBase::PHASE_FADE;
    }
    if (mPhase == tEftBase::PHASE_FADE && mTime >= begin + loop + static_cast<float>(mFadeLength)) {
        mPhase = tEftBase::PHASE_END;
    }
    switch (mPhase) {
    case tEftBase::PHASE_BEGIN:
        mPhaseRate = mBeginLength > 0 ? mTime / begin : 1.0f;
        break;
    case tEftBase::PHASE_LOOP:
        mPhaseRate = 1.0f;
        break;
    case tEftBase::PHASE_FADE:
        mPhaseRate = mFadeLength > 0 ? 1.0f - (mTime - begin - loop) / static_cast<float>(mFadeLength) : 0.0f;
        break;
    default:
        // An ended primitive turns free within the same update; settleLive then puts its index
        // back into the ring.
        mPhase = PHASE_FREE;
        break;
    }
}

// ---- element

tEftEmitBase::tEftEmitBase(const EFT_EMITTER_T* param, cEftGroup* group)
    : tEftBase(param, group), mpEmitParam(param), mGenLife(param->mGenLife) {
    const size_t count = param->mPrimNum > 0 ? static_cast<size_t>(param->mPrimNum) : 0;
    // The ring starts full, holding each index once. An index is later either in the ring or in
    // use by a live primitive, so the ring cannot overflow.
    mFree.resize(count);
    for (size_t i = 0; i < count; ++i) mFree[i] = static_cast<uint16_t>(i);
    mFreeCount = count;
    mLive.reserve(count);
}

tEftEmitBase::~tEftEmitBase() {
    std::vector<cEftInsBase*> gone;
    {
        Lock lock(mMutex);
        // The list is emptied under the lock but deleted after it, because an instance's
        // destructor calls into its group.
        gone.swap(mInstances);
    }
    deleteInstances(gone);
}

uint8_t tEftEmitBase::drawIntervalOf(const EFT_EMITTER_T& param) {
    // The two ends may come in either order, and equal ends draw no random number.
    const int32_t low = std::min(param.mGenInt[0], param.mGenInt[1]);
    const int32_t high = std::max(param.mGenInt[0], param.mGenInt[1]);
    const int32_t interval = low == high ? low : randomInt(low, high);
    // An interval of 0 would never end the emission loop: it counts as 1.
    return static_cast<uint8_t>(interval < 1 ? 1 : interval);
}

void tEftEmitBase::deleteInstances(std::vector<cEftInsBase*>& gone) {
    for (cEftInsBase* instance : gone) delete instance;
    gone.clear();
}

cEftInsBase* tEftEmitBase::createInstance(cEftGroup* group) {
    return new cEftInsBase(this, group);
}

void tEftEmitBase::start() {
    Lock lock(mMutex);
    if (mbStarted) return;
    mbStarted = true;
    // Placed at the front, so that the element's own instance is updated first.
    mInstances.insert(mInstances.begin(), createInstance(getGroup()));
}

void tEftEmitBase::addInstance(cEftGroup* group) {
    Lock lock(mMutex);
    // The first instance is made here when the element has not started yet.
    if (!mbStarted) {
        mbStarted = true;
        mInstances.push_back(createInstance(getGroup()));
    }
    // The new group's instance goes behind the element's own, so endNow hands the element to the
    // oldest one left.
    mInstances.push_back(createInstance(group));
}

size_t tEftEmitBase::getInstanceCount() const {
    Lock lock(mMutex);
    return mInstances.size();
}

size_t tEftEmitBase::getLiveCount() const {
    Lock lock(mMutex);
    return mLive.size();
}

std::vector<cEftInsBase*> tEftEmitBase::getInstances() const {
    Lock lock(mMutex);
    // Only the copying is guarded: the pointers last until updateA or endNow deletes the instances
    // they name.
    return mInstances;
}

std::vector<cEftPrimBase*> tEftEmitBase::getLivePrims() const {
    Lock lock(mMutex);
    return mLive;
}

void tEftEmitBase::touchPrims() {
    Lock lock(mMutex);
    mbPrimsAsUpdated = false;
}

bool tEftEmitBase::cullByCamera(uint32_t cameraMask, const Vec3& centre, float radius) {
    const sCamera* cameras = sCamera::get();
    if (!cameras) return false;
    // A mask of 0 means camera 0; otherwise the lowest set bit gives the id, so a mask of 6 asks
    // for camera 1. Without a camera nothing counts as culled.
    const tCamera* camera = cameraMask == 0
                                ? cameras->findCamera(0)
                                : cameras->findById(static_cast<uint8_t>(std::countr_zero(cameraMask)));
    return camera && camera->cullSphere(centre, radius);
}

bool tEftEmitBase::emitGeneration(cEftInsBase* instance) {
    // Attached instances already had their matrix refreshed in updateA; the others are placed anew
    // at each emission.
    if (!instance->isAttached()) instance->updateMatrix();
    const float clip = mpEmitParam->mClipDistance;
    // A negative clip distance turns the test off. A culled generation is lost and not made up
    // later, since updateA uses up its interval either way.
    if (clip >= 0.0f && isSphereCulled) {
        const uint32_t mask = instance->mpGroup ? instance->mpGroup->mHeader.mCameraF : 0;
        if (isSphereCulled(mask, instance->getPosition(), clip)) return false;
    }
    return true;
}

bool tEftEmitBase::spawnOne(cEftInsBase* instance) {
    if (mFreeCount == 0) return false;
    const uint16_t index = mFree[mFreeHead];
    // The index is only read here and leaves the ring after the spawn has succeeded.
    cEftPrimBase* prim = getPrim(index);
    if (!prim || !prim->spawn(instance)) return false;
    mFreeHead = (mFreeHead + 1) % mFree.size();
    --mFreeCount;
    mLive.push_back(prim);
    return true;
}

void tEftEmitBase::updateA() {
    // The group's callback runs outside the lock (it may end groups, which lock the group and
    // then this element); the clocks run under it, as fadeOut from other threads moves them.
    if (readRequests()) {
        Lock lock(mMutex);
        advanceClock();
    }
    if (isHidden() || mPhase == PHASE_END) return;
    const float d = getDeltaTime();
    const int32_t maxDuration = getMaxDuration();
    std::vector<cEftInsBase*> gone;
    {
        Lock lock(mMutex);
        for (size_t i = 0; i < mInstances.size();) {
            cEftInsBase* instance = mInstances[i];
            instance->mGenDelay -= d;
            if (instance->mPhase < cEftInsBase::STATE_EMIT && instance->mGenDelay <= 0.0f) {
                instance->mPhase = cEftInsBase::STATE_EMIT;
            }
            bool kept = true;
            const bool waiting = instance->mPhase == cEftInsBase::STATE_WAIT;
            if (!waiting) {
                instance->mGenTime += d;
                // An expired instance stops emitting but stays listed until its live count is 0,
                // because its primitives still point to it. That count dates from the last
                // settleLive.
                if (maxDuration >= 0 && static_cast<int32_t>(instance->mGenTime) > maxDuration) kept = false;
                if (instance->isAttached()) instance->updateMatrix();
            }
            if (kept && !waiting) {
                // A new instance has no interval time yet, so it emits at once. Adding the frame's
                // delta then sends it through the interval branch.
                if (instance->mIntervalTime < kEpsilon) {
                    emitGeneration(instance);
                    instance->mIntervalTime += d;
                } else if (!((mGenLife >= 0 && static_cast<int32_t>(instance->mGenTime) >= mGenLife) ||
                             instance->mPhase > cEftInsBase::STATE_EMIT)) {
                    // A long frame catches up on what it missed: with intervals of 5 and 12
                    // elapsed, two generations are emitted and 2 carries over. A new interval is
                    // drawn after each one.
                    while (static_cast<int32_t>(instance->mIntervalTime) >= instance->mInterval) {
                        emitGeneration(instance);
                        instance->mIntervalTime -= static_cast<float>(instance->mInterval);
                        instance->mInterval = drawIntervalOf(*mpEmitParam);
                    }
                    instance->mIntervalTime += d;
                }
            }
            if (!kept && instance->mLiveCount.load(std::memory_order_relaxed) == 0) {
                gone.push_back(instance);
                mInstances.erase(mInstances.begin() + static_cast<std::ptrdiff_t>(i));
                // The erase has moved the next instance into slot i, so i must not advance.
                continue;
            }
            ++i;
        }
        if (mInstances.empty() && mPhase < PHASE_FADE) mPhase = PHASE_FADE;
        // The primitives move inside the element's own phase-A job: the elements of a frame
        // update side by side on the job threads in phase A's one batch, instead of one batch
        // per element in phase B. The live list is settled right after, while the primitives
        // are still in this thread's cache, rather than by a second walk on the main thread.
        mFrameDelta = d;
        // Primitives emitted above are already in mLive, so they take their first step in the
        // frame that spawned them.
        updateJob(this, 0, mLive.size());
        settleLive();
        mbLiveSettled = true;
        mbPrimsAsUpdated = true;
    }
    // Outside the lock, as the destructors may call into other groups.
    deleteInstances(gone);
}

void tEftEmitBase::updateJob(void* object, uint64_t begin, uint64_t end) {
    auto* self = static_cast<tEftEmitBase*>(object);
    for (uint64_t i = begin; i < end; ++i) self->mLive[i]->update();
}

void tEftEmitBase::settleLive() {
    // The counts are rebuilt from zero on every pass, so they need no upkeep when primitives spawn
    // or end.
    for (cEftInsBase* instance : mInstances) instance->mLiveCount.store(0, std::memory_order_relaxed);
    // Primitives of one instance mostly follow each other: each run is counted in one add.
    cEftInsBase* run = nullptr;
    int32_t runCount = 0;
    auto keep = mLive.begin();
    for (cEftPrimBase* prim : mLive) {
        if (!prim->isAlive()) {
            // The index goes in behind the last free one: in a ring of 8 with the head at 6 and 3
            // free, that is slot 1. The oldest free primitive is thus the next to be reused.
            mFree[(mFreeHead + mFreeCount) % mFree.size()] = prim->getIndex();
            ++mFreeCount;
            prim->mPhase = cEftPrimBase::PHASE_FREE;
            prim->mpIns = nullptr;
            continue;
        }
        // A live list of A, A, B costs two adds: 2 for A when B appears, and 1 for B after the
        // loop.
        if (prim->mpIns != run) {
            if (run) run->mLiveCount.fetch_add(runCount, std::memory_order_relaxed);
            run = prim->mpIns;
            runCount = 0;
        }
        ++runCount;
        // Unchanged entries are not written again: other cores read the list (the vertex jobs),
        // and a write would take each line back from them.
        if (*keep != prim) *keep = prim;
        ++keep;
    }
    if (run) run->mLiveCount.fetch_add(runCount, std::memory_order_relaxed);
    mLive.erase(keep, mLive.end());
}

void tEftEmitBase::updateB() {
    if (getState() >= STATE_DYING) return;
    Lock lock(mMutex);
    // Settled by this frame's update unless it did not run (hidden) or an end or fade-out
    // changed primitives since.
    if (!mbLiveSettled) settleLive();
    mbLiveSettled = false;
    if (mPhase <= PHASE_FADE) {
        // With no instances left this stays true, so an emptied element goes on to fade and end.
        bool allFading = true;
        for (const cEftInsBase* instance : mInstances) {
            if (instance->mPhase < cEftInsBase::STATE_FADE) allFading = false;
        }
        mPhase = allFading ? PHASE_FADE : PHASE_LOOP;
    }
    // Fading and having nothing alive ends the element, and the next line kills it in the same
    // call.
    if (mPhase == PHASE_FADE && mLive.empty()) mPhase = PHASE_END;
    if (mPhase == PHASE_END) kill();
}

void tEftEmitBase::fadeOut() {
    Lock lock(mMutex);
    tEftBase::fadeOut();
    if (mPhase < PHASE_FADE) return;
    for (cEftInsBase* instance : mInstances) instance->mPhase = mPhase;
    for (cEftPrimBase* prim : mLive) {
        // Only endless primitives are pushed into the fade; those with a finite loop play out
        // their own time.
        if (prim->mLoopLength < 0 && prim->isAlive()) prim->mPhase = mPhase;
    }
    mbLiveSettled = false;
}

void tEftEmitBase::forgetGroup(cEftGroup* group) {
    Lock lock(mMutex);
    tEftBase::forgetGroup(group);
    for (cEftInsBase* instance : mInstances) {
        // Clearing the pointer also keeps the instance's destructor from calling that group later.
        if (instance->mpGroup == group) instance->mpGroup = nullptr;
    }
}

bool tEftEmitBase::endNow(cEftGroup* group) {
    // Without instancing the whole element ends with its group. Otherwise only that group's
    // instance does, and true tells the caller that the element lives on for others.
    if (mpEmitParam->mbInstancing == 0) {
        kill();
        return false;
    }
    std::vector<cEftInsBase*> gone;
    bool keep = false;
    {
        Lock lock(mMutex);
        for (size_t i = 0; i < mInstances.size(); ++i) {
            cEftInsBase* instance = mInstances[i];
            if (instance->mpGroup != group) continue;
            for (cEftPrimBase* prim : mLive) {
                if (prim->mpIns != instance) continue;
                prim->mPhase = PHASE_END;
                // The instance is deleted below, so no primitive may still point to it. The
                // primitives themselves stay in mLive until the next settleLive.
                prim->mpIns = nullptr;
            }
            mbLiveSettled = false;
            mbPrimsAsUpdated = false;
            // The group is leaving on its own: the instance does not unlist the element.
            instance->mpGroup = nullptr;
            gone.push_back(instance);
            mInstances.erase(mInstances.begin() + static_cast<std::ptrdiff_t>(i));
            break;
        }
        if (!mInstances.empty()) {
            // Readers on other threads load the pointer once; the group it named stays alive
            // until the manager deletes it between frames.
            cEftGroup* expected = group;
            // The element's group changes only if it was the one leaving; when an added group
            // ends, the pointer stays as it is.
            mpGroup.compare_exchange_strong(expected, mInstances.front()->mpGroup, std::memory_order_acq_rel);
            keep = true;
        }
    }
    deleteInstances(gone);
    if (!keep) kill();
    return keep;
}

bool tEftEmitBase::isVisible() {
    if (!tEftBase::isVisible()) return false;
    Lock lock(mMutex);
    return !mLive.empty();
}

void tEftEmitBase::setTimes(int32_t, int32_t, int32_t life, int32_t) {
    if (life != kKeep) mGenLife = static_cast<int16_t>(life);
}

}  // namespace Vx
