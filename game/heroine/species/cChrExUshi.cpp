/*
 * Turns the harrow's two wheel joints by the distance the ox moved horizontally in the frame, once
 * the harrow's material has been found and is shown.
 */
#include "heroine/species/cChrExUshi.h"

#include <cmath>

#include "character/tCharacter.h"
#include "model/cModel.h"

namespace {
constexpr float kStandingSpeed = 1e-5f;
}

cChrExUshi::cChrExUshi(tCharacter& owner) : iChrEx(owner) {}

cChrExUshi::~cChrExUshi() = default;

void cChrExUshi::updateA() {
    const Vx::Vec3& v = mOwner.mPosDelta;
    const float speed = std::sqrt(v.x * v.x + v.z * v.z);
    // Standing still skips the material lookup as well.
    if (speed < kStandingSpeed) return;
    if (!mpWheelFlags) {
        const std::shared_ptr<Vx::cModel> model = mOwner.getModel();
        if (!model) return;
        if (Vx::cModel::MESH_DRAW_T* material = model->findMaterial("UshiManga_Wood"))
            mpWheelFlags = &material->mFlags;
    }
    // Bit 0 hides the harrow: its wheels stay put then.
    if (!mpWheelFlags || (*mpWheelFlags & 1u)) return;
    // At this rate 300 units walked make one full turn.
    mWheelAngle -= speed * kWheelRate;
    for (const char* joint : {"Manga_Wheel_Front", "Manga_Wheel_Rear"}) {
        Vx::cModel::TRANSFORM_OFFSET_T* info = mOwner.getJointInfo(joint);
        if (!info) continue;
        info->mRot[0] = 0.0f;
        info->mRot[1] = 0.0f;
        // A quaternion about the Z axis, hence the half angle.
        info->mRot[2] = std::sin(mWheelAngle * 0.5f);
        info->mRot[3] = std::cos(mWheelAngle * 0.5f);
        info->mRotMode = 1;
    }
}
