/*
 * Shows a value as the length of a bar. calcFillScale turns the value and the fill factor into a
 * share, and updateA writes that share into the bar child's width scale once a frame. The two
 * children are made in onCreated, take the gauge's display values in setup and follow its size or
 * hiding in updateA. Either child may be null, so each use checks first.
 */
#include "widget/iHudGauge.h"

#include <algorithm>

#include "system/Hash.h"
#include "widget/cHudGroup.h"
#include "widget/iHudCreator.h"

namespace Vx {

namespace {

constexpr const char* kInnerName = "GaugeRect";

tHudTexture* makeChild(tHudBase* parent) {
    cHudCreatorParent creator(hashString("Texture"), parent);
    tHudBase* made = creator.create();
    auto* child = dynamic_cast<tHudTexture*>(made);
    // A factory or hook may make something other than a picture. That widget is already attached,
    // so it is killed rather than dropped.
    if (made && !child) made->kill();
    if (child) child->mState |= tHudBase::STATE_GENERATED;
    return child;
}

// The gauge's display values for a child drawn below (lower) the gauge by some priority steps.
void inheritDisplay(tHudTexture& child, const tHudBase& gauge, int32_t lower) {
    // Assigned, not merged: the child's other flags are cleared here.
    child.mHudF = gauge.mHudF & (tHudBase::HUDF_3D | tHudBase::HUDF_ZTEST | tHudBase::HUDF_NOZWRITE);
    child.mDrawPass = gauge.mDrawPass;
    child.mCameraFlag = gauge.mCameraFlag;
    // Worked out in 32 bits and clamped, so a gauge at priority 1 gives its overlay 0 rather than
    // wrapping round to 65535.
    child.DrawPriority =
        static_cast<uint16_t>(std::clamp(static_cast<int32_t>(gauge.DrawPriority) - lower, 0, 65535));
    child.mAttachPlace = tHudBase::LC;
    child.mAlign = tHudBase::LC;
}

}  // namespace

iHudGauge::iHudGauge() {
    mValue.mMin = 0.0f;
    mValue.mMax = 1.0f;
    mValue.mMode = cRangeNow<float>::Clamp;
    mValue.mNow = 0.0f;
    mFillFactor.setValue(1.0f);
}

// The minimum plays no part: 75 of a maximum of 100 with a factor of 0.5 gives 0.375.
float iHudGauge::calcFillScale() const {
    // A range without a positive maximum has no share to show.
    if (!(mValue.mMax > 0.0f)) return 0.0f;
    return mValue.mNow / mValue.mMax * mFillFactor.mCurrent;
}

// Needs the gauge attached already, because the children take their group and task list from it.
void tHudGaugeRect::onCreated() {
    mpBar = makeChild(this);
    mpOverlay = makeChild(this);
}

// Runs once; later calls return at the started check. A gauge at priority 100 puts its bar at 99
// and its overlay at 98.
void tHudGaugeRect::setup() {
    if (mState & STATE_STARTED) return;
    iHudGauge::setup();
    if (mpBar) {
        inheritDisplay(*mpBar, *this, 1);
        mpBar->mLayers[LAYER_MASK].mFlags |= cTextureInfo::FLAG_UV_SCALE;
    }
    if (mpOverlay) inheritDisplay(*mpOverlay, *this, 2);
}

void tHudGaugeRect::updateA() {
    iHudGauge::updateA();
    if (getState() >= STATE_DYING) return;
    // A dying child is let go here, while the task system still holds it, so the pointer doesn't
    // outlive the widget.
    if (mpBar && mpBar->getState() >= STATE_DYING) mpBar = nullptr;
    if (mpOverlay && mpOverlay->getState() >= STATE_DYING) mpOverlay = nullptr;
    if (!mpBar) return;
    // Advanced before the scale is worked out, so the bar shows this frame's factor.
    mFillFactor.update(getFrameDelta());
    mpBar->mScale[0].setValue(calcFillScale());
    mpBar->mWidth = mWidth;
    mpBar->mHeight = mHeight;
    const uint32_t hide = mHudF & HUDF_HIDE;
    mpBar->mHudF = (mpBar->mHudF & ~HUDF_HIDE) | hide;
    if (mpOverlay) {
        // State bit 2: hidden by its owner while it has nothing to show.
        constexpr uint32_t kHiddenByOwner = 1u << 2;
        // An overlay without a texture is hidden through its state bit, apart from HUDF_HIDE, so
        // copying the gauge's flag below can't bring it back.
        if (mpOverlay->mLayers[LAYER_BASE].mpView) {
            mpOverlay->mState &= ~kHiddenByOwner;
        } else {
            mpOverlay->mState |= kHiddenByOwner;
        }
        mpOverlay->mHudF = (mpOverlay->mHudF & ~HUDF_HIDE) | hide;
    }
}

void tHudGaugeRect::kill() {
    iHudGauge::kill();
    if (mpBar) mpBar->kill();
    if (mpOverlay) mpOverlay->kill();
    // Cleared so that a later call no longer reaches children the task system will delete.
    mpBar = nullptr;
    mpOverlay = nullptr;
}

void tHudGaugeRect::collectChildren(std::vector<tHudBase*>& list) {
    if (mpBar) list.push_back(mpBar);
    if (mpOverlay) list.push_back(mpOverlay);
}

void tHudGaugeRect::writeJson(std::string& text, uint8_t depth, std::vector<INNER_HUD_T>& inner) {
    const uint32_t key = hashString(kInnerName);
    if (mpBar) inner.push_back({mpBar, key});
    // The key after the bar's stands for inner widget 1, the index readJson asks for.
    if (mpOverlay) inner.push_back({mpOverlay, key + 1});
    iHudGauge::writeJson(text, depth, inner);
}

void tHudGaugeRect::readJson(const picojson::object& object) {
    iHudGauge::readJson(object);
    // Must come before the inner widgets are read: setup assigns their flags, priority and
    // anchors, and would overwrite what the layout gives.
    setup();
    if (mpBar) {
        if (const picojson::object* inner = findInnerHudJson(object, kInnerName, 0))
            mpBar->readJsonCommon(*inner, true);
    }
    if (mpOverlay) {
        if (const picojson::object* inner = findInnerHudJson(object, kInnerName, 1)) {
            mpOverlay->readJsonCommon(*inner, true);
        }
    }
}

}  // namespace Vx
