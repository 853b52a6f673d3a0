// The shared shader bindings of the element base that the kinds draw with.
#include <cstring>

#include "device/Buffer.h"
#include "device/RenderTarget.h"
#include "device/Shader.h"
#include "effect/cEftGroup.h"
#include "effect/sEffect.h"
#include "effect/tEftBase.h"
#include "graphics/sCamera.h"
#include "graphics/sGraphics.h"
#include "graphics/tCamera.h"

namespace Vx {

namespace {

constexpr float kEftDegToRad = 0.017453292f;
constexpr int32_t kMaskFlowKind = 11;

}  // namespace

// Returns -1 without touching any shader state when the element or the graphics manager is
// missing. Otherwise it returns the kind the graphics manager chose, and that same kind selects
// where the parameters go.
int32_t tEftBase::setBillboardParams(tEftBase* element, bool plain) {
    sGraphics* graphics = sGraphics::get();
    if (!element || !graphics) return -1;
    const EFT_ELEMENT_T& p = *element->mpBaseParam;
    sGraphics::PARAM_T param;
    const cEftGroup* group = element->getGroup();
    const bool groupIntensity = group && (p.mEftF & EFT_F_NO_GROUP_INTENSITY) == 0;
    // The group's intensity multiplies the record's own, channel by channel. Without a group, or
    // with EFT_F_NO_GROUP_INTENSITY set, the factor is 1 and the record's value passes unchanged.
    for (int i = 0; i < 3; ++i) param[i] = p.mIntensity[i] * (groupIntensity ? group->mHeader.mIntensity[i] : 1.0f);
    param[3] = p.mContrast;
    param[4] = element->mTexAnim[1].mMaskOffset.mCurrent;
    // A mask fade of 255 becomes 0.5 in param[5], because the divisor is 510.
    param[5] = static_cast<float>(p.mTexMask.mMaskFade) / 510.0f;
    param[6] = p.mTexFlow.mDistortion;
    param[7] = static_cast<float>(p.mTexBase.mRot);
    param[8] = static_cast<float>(p.mTexMask.mRot);
    param[9] = static_cast<float>(p.mTexFlow.mRot);
    param[10] = 0.0f;
    int32_t kind;
    // The record decides, so the vertices the kind reads match what the element writes.
    if (!plain && (p.mTexMask.mHash != 0 || p.mTexFlow.mHash != 0)) {
        kind = graphics->drawScreenTexture(p.mBlend, element->mpTexBase, element->mpTexMask, element->mpTexFlow,
                                           kMaskFlowKind);
    } else {
        // A plain draw comes here even when the record names a mask or flow texture, and it passes
        // no base texture either.
        kind = graphics->setTextureShader(p.mBlend, plain ? nullptr : element->mpTexBase, param);
    }
    graphics->setShaderParams(kind, element->isScreenSpace(), param);
    return kind;
}

void tEftBase::fillDirDist(cbDirDist& out, const Matrix& view, const Vec3& direction, float angleDeg) {
    // Clears the whole struct first, since setDirectionalParams copies all of its bytes to the
    // constant buffer, including those that no line below sets.
    std::memset(&out, 0, sizeof(out));
    const Vec4* rows[4] = {&view.r0, &view.r1, &view.r2, &view.r3};
    for (int i = 0; i < 4; ++i) {
        out.mView[i][0] = rows[i]->x;
        out.mView[i][1] = rows[i]->y;
        out.mView[i][2] = rows[i]->z;
        out.mView[i][3] = rows[i]->w;
    }
    out.mDirection[0] = direction.x;
    out.mDirection[1] = direction.y;
    out.mDirection[2] = direction.z;
    // The angle arrives in degrees and is stored in radians: 90 becomes about 1.5708.
    out.mAngle = angleDeg * kEftDegToRad;
}

// Every check that can fail comes before the first binding, so a false return leaves the shader,
// the buffer and the texture slots as they were.
bool tEftBase::setDirectionalParams(tEftBase* element, float angleDeg) {
    const sEffect* effect = sEffect::get();
    if (!element || !effect) return false;
    constexpr uint32_t kEntry = 12;
    const auto& shader = effect->getShader(kEntry);
    const auto& buffer = effect->getShaderConstantBuffer(kEntry);
    if (!shader || !buffer) return false;
    shader->apply(element->mpBaseParam->mBlend, 15);
    // These stand when there is no camera manager: an identity view looking along +Z. With a
    // manager but no active camera, only the direction keeps its default.
    Matrix view = Matrix::identity;
    Vec3 direction(0.0f, 0.0f, 1.0f);
    if (const sCamera* cameras = sCamera::get()) {
        view = cameras->getCurrentMatrix(element->isScreenSpace());
        if (const tCamera* camera = cameras->getActiveCamera()) direction = camera->getDirection();
    }
    cbDirDist constants;
    fillDirDist(constants, view, direction, angleDeg);
    std::memcpy(buffer->mapVsPs(0), &constants, sizeof(constants));
    buffer->unmap();
    const sGraphics* graphics = sGraphics::get();
    auto bind = [graphics](const Zarnik::CViewBase* view, uint32_t slot) {
        // A missing texture is replaced by the graphics manager's texture 0. If there is no
        // manager or no such texture, the slot keeps what was bound before.
        if (!view && graphics) view = graphics->getTexture(0);
        if (view) view->bindPs(slot);
    };
    bind(element->mpTexScreen, 0);
    bind(element->mpTexBase, 1);
    return true;
}

}  // namespace Vx
