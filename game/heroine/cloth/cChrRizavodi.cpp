#include "heroine/cloth/cChrRizavodi.h"

#include <cmath>

#include "character/tCharacter.h"
#include "heroine/cloth/cRizavodiTopEx.h"
#include "heroine/cloth/tRizavodi.h"
#include "model/cModel.h"
#include "system/sLogger.h"
#include "system/sTask.h"

cChrRizavodi::cChrRizavodi(tCharacter& owner) : mOwner(&owner) {}

cChrRizavodi::~cChrRizavodi() {
    kill();
}

tRizavodi* cChrRizavodi::createRibbon(const std::vector<RIZAVODI_ANCHOR_T>& anchors) {
    Vx::sTask* tasks = Vx::sTask::get();
    if (!tasks || mRibbon) {
        VX_WARNING("cChrRizavodi::createRibbon: %s\n", mRibbon ? "the ribbon exists" : "no task manager");
        return nullptr;
    }
    tRizavodi::PARAM_T param;
    param.mOwner = mOwner;
    tCharacter* owner = mOwner;
    param.mPositionFunc = [owner]() -> const Vx::Vec3& { return owner->mCenter; };
    param.mMatrixFunc = [owner]() -> const Vx::Matrix& { return owner->mMatrix; };
    param.mVisibleFunc = [this]() { return isVisible(); };
    param.mColorFunc = [this]() { return getColor(); };
    param.mSkipOwnTeam = 1;
    auto* ribbon = new tRizavodi(param, kRibbonFlags);
    for (const RIZAVODI_ANCHOR_T& anchor : anchors) ribbon->addPoint(anchor);
    ribbon->mOnKill = [this]() { mRibbon = nullptr; };
    if (!tasks->add(ribbon, tRizavodi::kTaskList)) {
        delete ribbon;
        return nullptr;
    }
    mRibbon = ribbon;
    return ribbon;
}

void cChrRizavodi::kill() {
    if (tRizavodi* ribbon = mRibbon) {
        mRibbon = nullptr;
        ribbon->mOnKill = nullptr;
        ribbon->kill();
    }
}

bool cChrRizavodi::isVisible() const {
    const tCharacter& owner = *mOwner;
    if (owner.mSysFlag & tCharacter::SYS_FLAG_NOT_HITTABLE) return false;
    if (owner.getFlagWord(0) & tCharacter::CHR_FLAG_NO_ACTIVE) return false;
    return (owner.getFlagWord(3) & (tCharacter::SWITCH_FLAG_VISIBLE | tCharacter::SWITCH_FLAG_DISP)) == 0;
}

Vx::Color cChrRizavodi::getColor() const {
    const std::shared_ptr<Vx::cModel> model = mOwner->getModel();
    if (!model) return Vx::Color(255, 255, 255, 255);
    const float alpha = model->mAlpha.mCurrent * 255.0f;
    const uint8_t a = alpha > 0.0f ? (alpha < 255.0f ? static_cast<uint8_t>(alpha) : 255) : 0;
    return Vx::Color(255, 255, 255, a);
}

cRizavodiTopEx* cChrRizavodi::getTip() const {
    return mRibbon ? mRibbon->mTip.get() : nullptr;
}

void cChrRizavodi::setStretch(float value) {
    if (cRizavodiTopEx* tip = getTip()) tip->setStretchNow(value);
}

void cChrRizavodi::setHitTest(bool on) {
    if (cRizavodiTopEx* tip = getTip()) tip->mbHitTest = on;
}

void cChrRizavodi::setBow(float amount) {
    if (cRizavodiTopEx* tip = getTip()) tip->mBow = amount;
}
