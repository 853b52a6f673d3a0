/*
 * Each updateA swings the cloth joints about Y and turns the gear joints about Z, with names,
 * limits and speeds taken from the record that cDatabaseEx::read fills. The swing follows the
 * owner's age and is scaled by mSwing, which fades to 0 while the figure sits and back to 1
 * afterwards; the gears follow their own phase and ignore the fade. Without a record neither
 * moves, but the fade still advances.
 */
#include "heroine/species/cChrExZerozedo.h"

#include <cmath>

#include "character/ChrJsonShape.h"
#include "character/cChrDatabase.h"
#include "character/tCharacter.h"
#include "graphics/cColorFade.h"
#include "graphics/sRenderer.h"
#include "model/cModel.h"

#include "system/JsonGetters.h"
#include "system/sLogger.h"

namespace {
constexpr float kDegreesToRadians = 0.017453292f;
constexpr float kTwoPi = 6.2831853f;
constexpr float kEpsilon = 1e-5f;
// A cloth record nobody gave a rotation mode turns on top of the animated pose.
constexpr uint8_t kRotateOnPose = 2;
constexpr uint8_t kRotateReplace = 1;
const char* const kGearJoints[4] = {"Gear_Base", "Gear_Small", "Gear_Mid", "Gear_Large"};

void setRotation(Vx::cModel::TRANSFORM_OFFSET_T& info, float x, float y, float z, float w) {
    info.mRot[0] = x;
    info.mRot[1] = y;
    info.mRot[2] = z;
    info.mRot[3] = w;
}
}  // namespace

cChrExZerozedo::cChrExZerozedo(tCharacter& owner) : iChrEx(owner) {}

cChrExZerozedo::~cChrExZerozedo() = default;

void cChrExZerozedo::reset() {
    mSwing.setValue(1.0f);
    mGearPhase = 0.0f;
}

void cChrExZerozedo::updateA() {
    if (!mOwner.getModel()) return;
    const auto* block =
        mOwner.mDatabase ? dynamic_cast<const cDatabaseEx*>(mOwner.mDatabase->getEx()) : nullptr;
    const float dt = mOwner.getFrameDelta();

    const bool sitting = (mOwner.getFlagWord(1) & tCharacter::ACT_FLAG_SIT) ||
                         (mOwner.mDatabase && mOwner.mDatabase->isListedAnimationPlaying(mOwner));
    // -1 stands for no change. The tests look at mEnd, the value the fade is already heading for,
    // so a fade starts when sitting begins or ends and is not restarted on each frame in between.
    float target = -1.0f;
    if (sitting) {
        if (mSwing.mEnd >= kEpsilon) target = 0.0f;
    } else if (mSwing.mEnd < 0.99999f) {
        target = 1.0f;
    }
    // A fade that is interrupted goes on from its present value: standing up at 0.4 climbs from
    // 0.4 to 1 without a jump.
    if (target >= 0.0f) {
        const Vx::sRenderer* renderer = Vx::sRenderer::get();
        const Vx::cColorFade* fade = renderer ? renderer->getColorFade() : nullptr;
        // Behind a fully covered screen the change is not seen: no fade.
        if (fade && fade->isCovered())
            mSwing.setValue(target);
        else
            mSwing.playFromCurrent(Vx::iEasing::Normal, kSwingFadeFrames, Vx::iEasing::Parabolic, -1.0f,
                                   target, false);
    }

    if (block) {
        for (const cDatabaseEx::CLOTH_T& cloth : block->mClothes) {
            // Slots that the record did not fill keep an empty name and are passed over here.
            if (cloth.mJointName.empty()) continue;
            Vx::cModel::TRANSFORM_OFFSET_T* info = mOwner.getJointInfo(cloth.mJointName.c_str());
            if (!info) continue;
            // A cycle of 0 frames does not swing (the phase would divide by it).
            const float g = std::fabs(cloth.mRotateCycle) < kEpsilon
                                ? 0.0f
                                : std::sin(kTwoPi / cloth.mRotateCycle * mOwner.mAge);
            // The sign of the sine picks the limit that scales it. With a cycle of 120 frames, age
            // 30 gives a sine of 1, so the angle is mMax times the fade factor.
            const float a = (g < 0.0f ? cloth.AngleRange.mMin : cloth.AngleRange.mMax) * g * mSwing.mCurrent;
            setRotation(*info, 0.0f, std::sin(a * 0.5f), 0.0f, std::cos(a * 0.5f));
            // Only an unset mode is filled in; a joint that already has one keeps it.
            if (info->mRotMode == 0) info->mRotMode = kRotateOnPose;
        }
    }
    // Must stay ahead of the gear return below, or the fade would stand still for a figure without
    // a record or with stopped gears. The cloths above used the value from before this step.
    mSwing.update(dt);

    if (!block || block->mGear_Standard_RotateSpeed <= kMinStandardRotateSpeed) return;
    // The record's speed is a number of frames per turn, so a larger value turns slower. At 60 and
    // a frame delta of 1, each frame adds 2 pi / 60; after 60 frames a joint with rate 2 has
    // turned twice.
    mGearPhase += kTwoPi / block->mGear_Standard_RotateSpeed * dt;
    const float rates[4] = {block->mGear_RotateRate_Base, block->mGear_RotateRate_Small,
                            block->mGear_RotateRate_Mid, block->mGear_RotateRate_Large};
    for (size_t i = 0; i < 4; ++i) {
        Vx::cModel::TRANSFORM_OFFSET_T* info = mOwner.getJointInfo(kGearJoints[i]);
        if (!info) continue;
        const float theta = rates[i] * mGearPhase;
        setRotation(*info, 0.0f, 0.0f, std::sin(theta * 0.5f), std::cos(theta * 0.5f));
        info->mRotMode = kRotateReplace;
    }
}

void cChrExZerozedo::cDatabaseEx::read(const picojson::object& ex) {
    Vx::jsonGetFloat(mGear_RotateRate_Base, ex, "Gear_RotateRate_Base");
    Vx::jsonGetFloat(mGear_RotateRate_Small, ex, "Gear_RotateRate_Small");
    Vx::jsonGetFloat(mGear_RotateRate_Mid, ex, "Gear_RotateRate_Mid");
    Vx::jsonGetFloat(mGear_RotateRate_Large, ex, "Gear_RotateRate_Large");
    // This key carries the "m" prefix that the four rate keys lack, and the text must match the
    // data exactly.
    if (!Vx::jsonGetFloat(mGear_Standard_RotateSpeed, ex, "mGear_Standard_RotateSpeed")) {
        VX_WARNING("cChrExZerozedo::cDatabaseEx: No mGear_Standard_RotateSpeed, %g frames taken",
                   kDefaultStandardRotateSpeed);
    }

    const auto rows = chrJson::exRows(ex, "Clothes", kClothCount, [](size_t count) {
        VX_WARNING("cChrExZerozedo::cDatabaseEx: Clothes has %zu entries, only %zu are read", count,
                   kClothCount);
    });
    // The row count is capped at kClothCount, so i stays inside mClothes.
    for (size_t i = 0; i < rows.size(); ++i) {
        const picojson::object& element = *rows[i];
        CLOTH_T& cloth = mClothes[i];
        Vx::jsonGetString(cloth.mJointName, element, "mJointName");
        // The data gives degrees. They are converted only when a range was read, so 10 becomes
        // about 0.1745 radians.
        if (Vx::jsonGetRangeFloat(cloth.AngleRange, element, "AngleRange")) {
            cloth.AngleRange = Vx::cRangeValue<float>(cloth.AngleRange.mMin * kDegreesToRadians,
                                                      cloth.AngleRange.mMax * kDegreesToRadians);
        }
        Vx::jsonGetFloat(cloth.mRotateCycle, element, "mRotateCycle");
    }
}
