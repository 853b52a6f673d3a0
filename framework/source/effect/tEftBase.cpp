/*
 * Runs the shared life of an effect element, from the frame's requests to the state set for its
 * drawing. An update collects request bits from the group, then counts down the delay and moves
 * the clocks, whose time decides the phase; the phase in turn gives the strength and, at the end,
 * the kill. Drawing takes two steps: a visible element registers an entry with the renderer, and
 * the callback later looks up the texture views, sets depth and culling state and calls the kind's
 * drawBody. The parameter helpers read those views, so they belong inside drawBody. The remaining
 * helpers project points, choose cameras and place elements from their attachment.
 */
#include "effect/tEftBase.h"

#include <algorithm>
#include <cstring>

#include "device/Buffer.h"
#include "device/RenderState.h"
#include "device/RenderTarget.h"
#include "device/Shader.h"
#include "effect/cEftGroup.h"
#include "effect/sEffect.h"
#include "graphics/sCamera.h"
#include "graphics/sRenderer.h"
#include "graphics/tCamera.h"
#include "math/cAttachment.h"

namespace Vx {

namespace {

// Serves two tests: a frame delta below it counts as frozen, and a rotation whose squared length
// in degrees is below it (about 0.003 degrees) is skipped as no turn.
constexpr float kHiddenDelta = 0.00001f;

}  // namespace

// The record is read without a null test and its pointer is kept, so it must outlive the element;
// the group may be null.
tEftBase::tEftBase(const EFT_ELEMENT_T* param, cEftGroup* group)
    : mpBaseParam(param),
      mpGroup(group),
      mBeginLength(param->mFadeIn),
      mLoopLength(param->mLife),
      mFadeLength(param->mFadeOut),
      mDelay(static_cast<float>(param->mDelay)) {
    if (const sEffect* effect = sEffect::get()) {
        mDrawLayer = effect->mDrawLayer;
        mView = effect->getView();
    }
    mTexAnim[0].reset(&param->mTexBase, 0);
    mTexAnim[1].reset(&param->mTexMask, param->mFadeIn + param->mLife + param->mFadeOut);
    mTexAnim[2].reset(&param->mTexFlow, 0);
    // Joining comes last, so the group lists the element only after its timing, layer, view byte
    // and texture animations are set here.
    if (group) group->addElement(this);
}

tEftBase::~tEftBase() {
    if (cEftGroup* group = getGroup()) group->removeElement(this);
}

float tEftBase::getDeltaTime() {
    float delta = Task::getDeltaTime();
    if (const sEffect* effect = sEffect::get()) delta *= effect->getTimeScale();
    if (const cEftGroup* group = getGroup()) delta *= group->mTimeScale;
    return delta;
}

bool tEftBase::isHidden() {
    return getDeltaTime() < kHiddenDelta || (mRequest & REQUEST_SKIP_UPDATE) != 0;
}

void tEftBase::updateA() {
    if (readRequests()) advanceClock();
}

bool tEftBase::readRequests() {
    // Cleared before the callback runs, so bits the callback sets through setRequest hold for this
    // frame, while bits set before this update are dropped.
    mRequest = 0;
    if (cEftGroup* group = getGroup()) {
        if (group->onElementUpdate) group->onElementUpdate(this);
        mRequest |= group->mRequest;
    }
    // An end request wins over a fade request when both are set.
    if ((mRequest & REQUEST_END) != 0) {
        mPhase = PHASE_END;
    } else if ((mRequest & REQUEST_FADE_OUT) != 0) {
        fadeOut();
    }
    // Tested after fadeOut because that call can itself end a waiting element. With the skip bit
    // set the requests above still take effect; only the clocks stand still, the delay included.
    return mPhase != PHASE_END && (mRequest & REQUEST_SKIP_UPDATE) == 0;
}

void tEftBase::advanceClock() {
    const float delta = getDeltaTime();
    // The update that brings the delay to zero already runs with its whole delta: a delay of 2 at
    // delta 1 returns once, then starts with a total time of 1. Afterwards the value keeps falling
    // below zero, which does no harm to the test.
    mDelay -= delta;
    if (mDelay > 0.0f) return;
    ++mUpdateCount;
    mPrevTotalTime = mTotalTime;
    mTotalTime += delta;
    // An endless element's clock stands still while it loops, so its fade starts at full strength.
    if (!(mPhase == PHASE_LOOP && mLoopLength < 0)) mPhaseTime += delta;
    // Emitters leave the phase untouched here, so the base clock alone does not move them out of
    // waiting.
    if (!isEmitter()) advancePhase();
    if (mPhase != PHASE_WAIT && !isHidden()) {
        for (cEftTexAnim& anim : mTexAnim) anim.update(delta);
    }
}

void tEftBase::advancePhase() {
    // The phase is worked out afresh from the clock until the fade starts. With lengths 10, 20 and
    // 5 the loop begins at 10, the fade at 30 and the end comes at 35. A negative loop length
    // never reaches the fade by time; it takes a fadeOut call.
    if (mPhase < PHASE_FADE) {
        mPhase = PHASE_BEGIN;
        if (mPhaseTime >= static_cast<float>(mBeginLength)) mPhase = PHASE_LOOP;
        if (mLoopLength >= 0 && mPhaseTime >= static_cast<float>(mBeginLength + mLoopLength)) mPhase = PHASE_FADE;
    }
    // A separate test rather than an else, so an element with a fade length of 0 passes from loop
    // to end within one call.
    if (mPhase == PHASE_FADE) {
        const int32_t end = mBeginLength + std::max<int32_t>(mLoopLength, 0) + mFadeLength;
        if (mPhaseTime >= static_cast<float>(end)) mPhase = PHASE_END;
    }
}

void tEftBase::updatePhaseRate() {
    switch (mPhase) {
    case PHASE_BEGIN:
        // A begin length of 0 gives full strength instead of a division by zero.
        mPhaseRate = mBeginLength > 0 ? mPhaseTime / static_cast<float>(mBeginLength) : 1.0f;
        break;
    case PHASE_LOOP:
        mPhaseRate = 1.0f;
        break;
    case PHASE_FADE:
        if (mFadeLength < 1) {
            mPhaseRate = 0.0f;
        } else {
            // Time since the fade began, an endless loop counting as 0. With lengths 10, 20 and 5,
            // a clock of 31 gives 1 and a rate of 0.8.
            const float into =
                mPhaseTime - static_cast<float>(mBeginLength) - static_cast<float>(std::max<int16_t>(mLoopLength, 0));
            mPhaseRate = 1.0f - into / static_cast<float>(mFadeLength);
        }
        break;
    case PHASE_END:
        // advancePhase only marks the end; the task is killed here, so this has to be called after
        // the phase has moved.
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
    // A group's request bit can arrive frame after frame; returning here keeps a running fade from
    // being restarted.
    if (mPhase != PHASE_BEGIN && mPhase != PHASE_LOOP) return;
    mPhase = PHASE_FADE;
    // The fade runs from where the loop would have ended, so it starts at full strength and
    // lasts its own length, however early it was asked for.
    if (mLoopLength >= 0) mPhaseTime = std::max(mPhaseTime, static_cast<float>(mBeginLength + mLoopLength));
}

void tEftBase::forgetGroup(cEftGroup* group) {
    // The exchange clears the pointer only while it still names the departing group, so an element
    // already handed to another group keeps the new one. The copy is needed because a failed
    // exchange overwrites it.
    cEftGroup* expected = group;
    mpGroup.compare_exchange_strong(expected, nullptr, std::memory_order_acq_rel);
}

bool tEftBase::endNow(cEftGroup* /*group*/) {
    kill();
    return false;
}

bool tEftBase::isVisible() {
    if (getState() >= STATE_DYING) return false;
    const sEffect* effect = sEffect::get();
    if (effect && (effect->mFlags & (sEffect::FLAG_HIDE_A | sEffect::FLAG_HIDE_B)) != 0) return false;
    if (const cEftGroup* group = getGroup(); group && group->mbHidden) return false;
    if ((mRequest & REQUEST_HIDE) != 0) return false;
    // The installed hook is asked last, only for elements that passed the other tests.
    if (effect && effect->isElementVisible && !effect->isElementVisible(this)) return false;
    return true;
}

void tEftBase::draw() {
    if (mUpdateCount == 0 || !isVisible()) return;
    sRenderer* renderer = sRenderer::get();
    if (!renderer) return;
    const sEffect* effect = sEffect::get();
    const cEftGroup* group = getGroup();
    uint32_t mask = group ? group->mHeader.mCameraF : 0;
    if (mask == 0 || (effect && (effect->mFlags & sEffect::FLAG_CURRENT_CAMERA) != 0)) {
        const sCamera* cameras = sCamera::get();
        mask = cameras ? cameras->getCameraMask() : 1u;
    }
    // Only the low 16 bits of the sum reach the renderer: offset 100 plus 5 gives 105, while a sum
    // of -1 becomes 65535.
    const int32_t priority = (effect ? effect->mPriorityOffset : 0) + mpBaseParam->mPri;
    // The entry carries a bare pointer, so the element must still exist when the renderer calls
    // back. Visibility is decided here and not asked again in the callback.
    renderer->addDraw(mDrawLayer, static_cast<uint16_t>(priority), mask, &tEftBase::drawCallback, this);
}

sGraphics::PARAM_T tEftBase::getBillboardParams() const {
    const EFT_ELEMENT_T& param = *mpBaseParam;
    sGraphics::PARAM_T out;
    const cEftGroup* group = getGroup();
    const bool own = (param.mEftF & EFT_F_NO_GROUP_INTENSITY) != 0 || !group;
    // A record intensity of 2 under a group intensity of 0.5 gives 1; with the flag set or no
    // group it stays 2.
    for (int i = 0; i < 3; ++i) out[i] = param.mIntensity[i] * (own ? 1.0f : group->mHeader.mIntensity[i]);
    out[3] = param.mContrast;
    out[4] = mTexAnim[1].mMaskOffset.mCurrent;
    out[5] = static_cast<float>(param.mTexMask.mMaskFade) / 510.0f;
    out[6] = param.mTexFlow.mDistortion;
    out[7] = static_cast<float>(param.mTexBase.mRot);
    out[8] = static_cast<float>(param.mTexMask.mRot);
    out[9] = static_cast<float>(param.mTexFlow.mRot);
    return out;
}

void tEftBase::setBillboardParams(bool plain) {
    sGraphics* graphics = sGraphics::get();
    if (!graphics) return;
    const sGraphics::PARAM_T param = getBillboardParams();
    const int32_t blend = mpBaseParam->mBlend;
    int32_t kind;
    if (!plain && (mpTexMask || mpTexFlow)) {
        kind = graphics->drawScreenTexture(blend, mpTexBase, mpTexMask, mpTexFlow, isEmitter() ? 12 : 11);
    } else {
        kind = graphics->setTextureShader(blend, plain ? nullptr : mpTexBase, param);
    }
    // Both branches return the kind of shader they applied, and the parameters must be filled for
    // that same kind.
    graphics->setShaderParams(kind, isScreenSpace(), param);
}

tEftBase::CB_DIR_DIST_T tEftBase::dirDistConstants(const Matrix& view, const Vec3& direction, float angleDegrees,
                                                   float first, float second) {
    // Value-initialised so that the padding sent to the GPU is zero.
    CB_DIR_DIST_T out{};
    view.storeFloats(out.mView);
    out.mDirection[0] = direction.x;
    out.mDirection[1] = direction.y;
    out.mDirection[2] = direction.z;
    // Degrees to radians: 90 becomes about 1.5708.
    out.mAngle = angleDegrees * 0.017453292f;
    out.mExtra[0] = first;
    out.mExtra[1] = second;
    return out;
}

void tEftBase::setDirectionalParams(float angleDegrees, float first, float second) {
    sEffect* effect = sEffect::get();
    if (!effect) return;
    const auto& shader = effect->getShader(kDirDistShaderEntry);
    const auto& constants = effect->getShaderConstantBuffer(kDirDistShaderEntry);
    if (!shader || !constants) return;
    shader->apply(mpBaseParam->mBlend, 15);
    const sCamera* cameras = sCamera::get();
    const Matrix view = cameras ? cameras->getCurrentMatrix(isScreenSpace()) : Matrix::identity;
    const tCamera* camera = cameras ? cameras->getActiveCamera() : nullptr;
    if (!camera && cameras) camera = cameras->findCamera(0);
    const Vec3 direction = camera ? camera->getDirection() : Vec3(0.0f, 0.0f, 1.0f);
    const CB_DIR_DIST_T values = dirDistConstants(view, direction, angleDegrees, first, second);
    // Entry 12 maps to constant buffer 2, which the manager's table sizes at 96 bytes, the size of
    // the struct. The minimum keeps the copy inside the mapped memory should the two ever differ.
    std::memcpy(constants->mapVsPs(0), &values, std::min<size_t>(sizeof(values), constants->getByteSize()));
    constants->unmap();
    if (mpTexScreen) mpTexScreen->bindPs(0);
    if (mpTexBase) mpTexBase->bindPs(1);
}

Vec2 tEftBase::projectToScreen(const Vec3& point, const Matrix& view, const Matrix& projection, float width,
                              float height) {
    // Guards the divisions below; pixel 960 on a width of 1920 becomes 0.5.
    if (width <= 0.0f || height <= 0.0f) return {};
    const Vec3 pixel = Vx::projectToScreen(point, width, height, projection, view);
    return {pixel.x / width, pixel.y / height};
}

Vec2 tEftBase::projectToScreen(const Vec3& point) {
    const sCamera* cameras = sCamera::get();
    if (!cameras) return {};
    const tCamera* camera = cameras->getActiveCamera();
    if (!camera) camera = cameras->findCamera(0);
    if (!camera) return {};
    return projectToScreen(point, camera->getViewMatrix(), camera->getProjectionMatrix(),
                           static_cast<float>(cameras->getRenderWidth()),
                           static_cast<float>(cameras->getRenderHeight()));
}

Vec4 tEftBase::projectPairToScreen(const Vec3& a, const Vec3& b, const Matrix& view, const Matrix& projection,
                                   float width, float height) {
    if (width <= 0.0f || height <= 0.0f) return {};
    const Vec3 pa = Vx::projectToScreen(a, width, height, projection, view);
    const Vec3 pb = Vx::projectToScreen(b, width, height, projection, view);
    return {pa.x, pa.y, pb.x, pb.y};
}

Vec4 tEftBase::projectPairToScreen(const Vec3& a, const Vec3& b) {
    const sCamera* cameras = sCamera::get();
    if (!cameras) return {};
    const tCamera* camera = cameras->getActiveCamera();
    if (!camera) camera = cameras->findCamera(0);
    if (!camera) return {};
    return projectPairToScreen(a, b, camera->getViewMatrix(), camera->getProjectionMatrix(),
                               static_cast<float>(cameras->getRenderWidth()),
                               static_cast<float>(cameras->getRenderHeight()));
}

const tCamera* tEftBase::getDrawingCamera(const cEftGroup* group) {
    const sCamera* cameras = sCamera::get();
    if (!cameras) return nullptr;
    const sEffect* effect = sEffect::get();
    const uint32_t mask = group ? group->mHeader.mCameraF : 0;
    // Follows the same rule as the mask in draw, so change the two together.
    if (mask == 0 || (effect && (effect->mFlags & sEffect::FLAG_CURRENT_CAMERA) != 0)) return cameras->findCamera(0);
    return cameras->findCamera(mask);
}

int32_t tEftBase::depthStencilEntry(const EFT_ELEMENT_T& param) {
    // The two parts add up to an entry from 0 to 3: 1 tests only, 2 writes only, 3 does both.
    const int32_t test = (param.mEftF & EFT_F_DEPTH_TEST) != 0 ? 1 : 0;
    const int32_t write = (param.mBlend == 2 && (param.mEftF & EFT_F_NO_DEPTH_WRITE) == 0) ? 2 : 0;
    return test + write;
}

void tEftBase::drawCallback(void* object) {
    // draw registers a tEftBase pointer, so the cast back must name this same type and not a
    // derived kind.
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
    // The base texture is already the view of id 2, so it is reused even when the kind does not
    // ask for a screen copy.
    if (param.mTexBase.mHash == 2) {
        element->mpTexScreen = element->mpTexBase;
    } else if (element->usesScreenCopy()) {
        element->mpTexScreen = view(2);
    }
    if (element->usesDepth()) element->mpTexDepth = view(3);
    Zarnik::setDepthStencilState(depthStencilEntry(param));
    // The rasterizer table has three entries.
    Zarnik::setRasterizerState(param.mCulling <= 2 ? param.mCulling : 0);
    element->drawBody();
    // The views are looked up anew for each draw, so none is held between draws.
    element->mpTexBase = nullptr;
    element->mpTexMask = nullptr;
    element->mpTexFlow = nullptr;
    element->mpTexScreen = nullptr;
    element->mpTexDepth = nullptr;
}

void tEftBase::computeMatrix(tEftBase* element, Matrix& out, const cAttachmentRot& attachment, uint8_t& placed) {
    const EFT_ELEMENT_T& param = *element->mpBaseParam;
    const uint32_t flags = param.mEftF;
    const cEftGroup* group = element->getGroup();
    const float scale = group ? group->mHeader.mScale : 1.0f;
    const Vec3 offset(param.mPos[0] * scale, param.mPos[1] * scale, param.mPos[2] * scale);
    const Vec3 rot(param.mRot[0], param.mRot[1], param.mRot[2]);
    const bool worldOffset = (flags & EFT_F_WORLD_OFFSET) != 0;
    // A bound attachment rebuilds the whole matrix on each call, so nothing from the previous
    // contents of out survives.
    if (attachment.hasTarget()) {
        out = Matrix::identity;
        if ((flags & EFT_F_RANDOM_ROTATION) != 0) {
            // Angles are drawn only on the first placing and reused later; drawing them each call
            // would make the element spin at random.
            if (!placed) element->mRandomAngles = randomDirection() * 180.0f;
            out = Matrix::fromEulerDegrees(element->mRandomAngles);
        } else {
            Vec3 r = rot;
            if ((flags & EFT_F_OWN_ROTATION) == 0) {
                // Position-only leaves out the target's rotation, but the attachment's own
                // mRotation is still added to the record's below.
                if ((flags & EFT_F_POSITION_ONLY) == 0) out = attachment.getRotation();
                r = attachment.mRotation + rot;
            }
            if (Vec3::lengthSq(r) >= kHiddenDelta) out.rotatePitchYaw(r);
        }
        const Vec3 t = worldOffset ? attachment.getPosition() + offset : attachment.transformPoint(offset);
        out.r3 = Vec4(t.x, t.y, t.z, 1.0f);
    } else {
        // An unbound element builds its matrix once; the caller must keep both out and placed
        // between calls, since later calls only add to what is there.
        if (!placed) {
            out = Matrix::identity;
            if ((flags & EFT_F_RANDOM_ROTATION) != 0) {
                element->mRandomAngles = randomDirection() * 360.0f;
                out = Matrix::fromEulerDegrees(element->mRandomAngles);
            } else if ((flags & EFT_F_OWN_ROTATION) == 0 && Vec3::lengthSq(attachment.mRotation) >= kHiddenDelta) {
                out = Matrix::fromEulerDegrees(attachment.mRotation);
            }
            Vec3 t = attachment.getPosition();
            if (worldOffset) {
                t = t + offset;
            } else {
                // The offset is turned by the matrix as it stands before the record's own rotation
                // is applied, so the order of these steps matters.
                const Vec4 turned = out.r0 * offset.x + out.r1 * offset.y + out.r2 * offset.z;
                t = t + Vec3(turned.x, turned.y, turned.z);
            }
            out.r3 = Vec4(t.x, t.y, t.z, 1.0f);
            if ((flags & EFT_F_RANDOM_ROTATION) == 0 && Vec3::lengthSq(rot) >= kHiddenDelta) out.rotatePitchYaw(rot);
        }
        const sEffect* effect = sEffect::get();
        if (effect && effect->addParticleForce) {
            Vec3 shift;
            effect->addParticleForce(shift, element, element->mTotalTime);
            // The added w is 0, which keeps the position's w at 1.
            out.r3 = out.r3 + Vec4(shift.x, shift.y, shift.z, 0.0f);
        }
    }
    placed = 1;
}

void tEftBase::setTimes(int32_t delay, int32_t fadeIn, int32_t life, int32_t fadeOut) {
    // advanceClock tests the delay on every update, so a positive delay set on a running element
    // halts its clocks until it has run down.
    if (delay != kKeep) mDelay = static_cast<float>(delay);
    if (fadeIn != kKeep) mBeginLength = static_cast<int16_t>(fadeIn);
    // Any negative life other than kKeep makes the loop endless. The phase is not touched here;
    // the next advancePhase judges the current clock by the new lengths.
    if (life != kKeep) mLoopLength = static_cast<int16_t>(life);
    if (fadeOut != kKeep) mFadeLength = static_cast<int16_t>(fadeOut);
}

}  // namespace Vx
