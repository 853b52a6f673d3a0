/*
 * Builds a single water quad and pins an effect group to the point where a character's joint axis
 * meets the water level.
 */
#include "stage/tWaterFlat.h"

#include <cmath>

#include "character/tCharacter.h"
#include "effect/cEftGroup.h"
#include "effect/sEffect.h"
#include "model/cModel.h"

tWaterFlat::tWaterFlat(Vx::Task* owner, HitFilter filter) : iWater(owner, std::move(filter)) {
    mSegments = kSegments;
}

tWaterFlat::tWaterFlat(const iWater& source, HitFilter filter) : iWater(source, std::move(filter)) {
    mSegments = kSegments;
}

void tWaterFlat::buildVertices() {
    // The size is halved because the quad is centred on the surface's origin: a width of 10 runs
    // from -5 to 5.
    const float w = mSize.x * 0.5f;
    const float d = mSize.y * 0.5f;
    mVertices = {-w, d, 0.0f, 0.0f, w, d, 1.0f, 0.0f, -w, -d, 0.0f, 1.0f, w, -d, 1.0f, 1.0f};
}

void tWaterFlat::placeEffectAtWaterTouch(uint32_t groupId, const tCharacter& character, float height) {
    Vx::sEffect* effects = Vx::sEffect::get();
    Vx::cEftGroup* group = effects ? effects->findGroup(groupId) : nullptr;
    const std::shared_ptr<Vx::cModel> model = character.getModel();
    if (!group || !model) return;
    const Vx::Matrix joint = model->getJointMatrix("Water_Touch");
    const Vx::Vec3 p = joint.getTranslation();
    const Vx::Vec3 axis(joint.r0.x, joint.r0.y, joint.r0.z);
    // The plane is y = height, written as y - height = 0. The line runs from the joint along its X
    // axis, with its second point kTouchReach axis lengths away.
    const Vx::Vec3 h = Vx::intersectLinePlane(Vx::Vec4(0.0f, 1.0f, 0.0f, -height), p, p + axis * kTouchReach);
    // A NaN coordinate means there is no usable crossing, so the old attachment stays.
    if (std::isnan(h.x) || std::isnan(h.y) || std::isnan(h.z)) return;
    const Vx::Vec3 local = Vx::Vec3::transform(h, Vx::inverseMatrix(model->getMatrix()));
    // Script commands call this from the task phases, which never run while the effect
    // manager moves its elements.
    const Vx::cAttachmentRot current = group->getAttachment();
    // Only the offset changes; the target matrix, joint matrix and rotation are carried over from
    // the current attachment.
    group->mAttachment = Vx::cAttachmentRot(
        Vx::cAttachment(current.getTargetMatrix(), current.getJointMatrix(), local), current.mRotation);
}
