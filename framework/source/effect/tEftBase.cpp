#include "effect/tEftBase.h"

#include <algorithm>

#include "device/RenderState.h"
#include "effect/cEftGroup.h"
#include "effect/sEffect.h"
#include "graphics/sCamera.h"
#include "graphics/sRenderer.h"

namespace Vx {

namespace {

constexpr float kHiddenDelta = 0.00001f;

}  // namespace

tEftBase::tEftBase(const EFT_ELEMENT_T* param, cEftGroup* group)
    : mpBaseParam(param),
      mpGroup(group),
      mBeginLength(param->mFadeIn),
      mLoopLength(param->mLife),
      mFadeLength(param->mFadeOut),
      mDelay(static_cast<float>(param->mDelay)) {
    if (const sEffect* effect = sEffect::get()) mDrawLayer = effect->mDrawLayer;
    if (mpGroup) mpGroup->addElement(this);
}

tEftBase::~tEftBase() {
    if (mpGroup) mpGroup->removeElement(this);
}

float tEftBase::getDeltaTime() {
    float delta = Task::getDeltaTime();
    if (const sEffect* effect = sEffect::get()) delta *= effect->getTimeScale();
    if (mpGroup) delta *= mpGroup->mTimeScale;
    return delta;
}

bool tEftBase::isHidden() {
    return getDeltaTime() < kHiddenDelta || (mRequest & REQUEST_SKIP_UPDATE) != 0;
}

void tEftBase::updateA() {
    mRequest = 0;
    if (mpGroup) {
        if (mpGroup->onElementUpdate) mpGroup->onElementUpdate(this);
        mRequest |= mpGroup->mRequest;
    }
    if ((mRequest & REQUEST_END) != 0) {
        mPhase = PHASE_END;
    } else if ((mRequest & REQUEST_FADE_OUT) != 0) {
        fadeOut();
    }
    if (mPhase == PHASE_END || (mRequest & REQUEST_SKIP_UPDATE) != 0) return;

    const float delta = getDeltaTime();
    mDelay -= delta;
    if (mDelay > 0.0f) return;
    ++mUpdateCount;
    mPrevTotalTime = mTotalTime;
    mTotalTime += delta;
    // An endless element's clock stands still while it loops, so its fade starts at full strength.
    if (!(mPhase == PHASE_LOOP && mLoopLength < 0)) mPhaseTime += delta;
    if (!isEmitter()) advancePhase();
}

void tEftBase::advancePhase() {
    if (mPhase < PHASE_FADE) {
        mPhase = PHASE_BEGIN;
        if (mPhaseTime >= static_cast<float>(mBeginLength)) mPhase = PHASE_LOOP;
        if (mLoopLength >= 0 && mPhaseTime >= static_cast<float>(mBeginLength + mLoopLength)) mPhase = PHASE_FADE;
    }
    if (mPhase == PHASE_FADE) {
        const int32_t end = mBeginLength + std::max<int32_t>(mLoopLength, 0) + mFadeLength;
        if (mPhaseTime >= static_cast<float>(end)) mPhase = PHASE_END;
    }
}

void tEftBase::updatePhaseRate() {
    switch (mPhase) {
    case PHASE_BEGIN:
        mPhaseRate = mBeginLength > 0 ? mPhaseTime / static_cast<float>(mBeginLength) : 1.0f;
        break;
    case PHASE_LOOP:
        mPhaseRate = 1.0f;
        break;
    case PHASE_FADE:
        if (mFadeLength < 1) {
            mPhaseRate = 0.0f;
        } else {
            const float into =
                mPhaseTime - static_cast<float>(mBeginLength) - static_cast<float>(std::max<int16_t>(mLoopLength, 0));
            mPhaseRate = 1.0f - into / static_cast<float>(mFadeLength);
        }
        break;
    case PHASE_END:
        kill();
        break;
    default:
        break;
    }
}

void tEftBase::fadeOut() {
    if (mPhase == PHASE_WAIT) {
        mPhase = PHASE_END;
        return;
    }
    if (mPhase != PHASE_BEGIN && mPhase != PHASE_LOOP) return;
    mPhase = PHASE_FADE;
    // The fade runs from where the loop would have ended, so it starts at full strength and
    // lasts its own length, however early it was asked for.
    if (mLoopLength >= 0) mPhaseTime = std::max(mPhaseTime, static_cast<float>(mBeginLength + mLoopLength));
}

void tEftBase::forgetGroup(cEftGroup* group) {
    if (mpGroup == group) mpGroup = nullptr;
}

bool tEftBase::endNow(cEftGroup* /*group*/) {
    kill();
    return false;
}

bool tEftBase::isVisible() {
    if (getState() >= STATE_DYING) return false;
    const sEffect* effect = sEffect::get();
    if (effect && (effect->mFlags & (sEffect::FLAG_HIDE_A | sEffect::FLAG_HIDE_B)) != 0) return false;
    if (mpGroup && mpGroup->mbHidden) return false;
    if ((mRequest & REQUEST_HIDE) != 0) return false;
    if (effect && effect->isElementVisible && !effect->isElementVisible(this)) return false;
    return true;
}

void tEftBase::draw() {
    if (mUpdateCount == 0 || !isVisible()) return;
    sRenderer* renderer = sRenderer::get();
    if (!renderer) return;
    const sEffect* effect = sEffect::get();
    uint32_t mask = mpGroup ? mpGroup->mHeader.mCameraF : 0;
    if (mask == 0 || (effect && (effect->mFlags & sEffect::FLAG_CURRENT_CAMERA) != 0)) {
        const sCamera* cameras = sCamera::get();
        mask = cameras ? cameras->getCameraMask() : 1u;
    }
    const int32_t priority = (effect ? effect->mPriorityOffset : 0) + mpBaseParam->mPri;
    renderer->addDraw(mDrawLayer, static_cast<uint16_t>(priority), mask, &tEftBase::drawCallback, this);
}

int32_t tEftBase::depthStencilEntry(const EFT_ELEMENT_T& param) {
    const int32_t test = (param.mEftF & EFT_F_DEPTH_TEST) != 0 ? 1 : 0;
    const int32_t write = (param.mBlend == 2 && (param.mEftF & EFT_F_NO_DEPTH_WRITE) == 0) ? 2 : 0;
    return test + write;
}

void tEftBase::drawCallback(void* object) {
    auto* element = static_cast<tEftBase*>(object);
    if (!element || element->mUpdateCount == 0) return;
    const EFT_ELEMENT_T& param = *element->mpBaseParam;
    const sEffect* effect = sEffect::get();
    auto view = [effect](uint32_t id) -> const Zarnik::CViewBase* {
        return (id != 0 && effect && effect->getTextureView) ? effect->getTextureView(static_cast<int32_t>(id))
                                                             : nullptr;
    };
    element->mpTexBase = view(param.mTexBase.mHash);
    element->mpTexMask = view(param.mTexMask.mHash);
    element->mpTexFlow = view(param.mTexFlow.mHash);
    if (param.mTexBase.mHash == 2) {
        element->mpTexScreen = element->mpTexBase;
    } else if (element->usesScreenCopy()) {
        element->mpTexScreen = view(2);
    }
    if (element->usesDepth()) element->mpTexDepth = view(3);
    Zarnik::setDepthStencilState(depthStencilEntry(param));
    Zarnik::setRasterizerState(param.mCulling);
    element->drawBody();
    element->mpTexBase = nullptr;
    element->mpTexMask = nullptr;
    element->mpTexFlow = nullptr;
    element->mpTexScreen = nullptr;
    element->mpTexDepth = nullptr;
}

}  // namespace Vx
