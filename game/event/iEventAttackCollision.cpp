/*
 * Shared half of the hit volumes: it turns type names into codes and codes into new shapes, writes
 * the JSON element around a shape's own keys, and gives derived shapes their placement and
 * rounding. The result of findShape can go straight to create, because SHAPE_COUNT falls to the
 * default case and yields null.
 */
#include "event/iEventAttackCollision.h"

#include <cmath>

#include "event/cEvComAttack.h"
#include "event/cEventAttackCollisionCapsule.h"
#include "event/cEventAttackCollisionObb.h"
#include "event/cEventAttackCollisionSphere.h"
#include "event/cEventObject.h"
#include "system/JsonWriter.h"

void iEventAttackCollision::writeElement(std::string& out, uint8_t indent, bool last) {
    Vx::cJsonWriteScopeBrace scope(out, indent, last);
    writeShape(out, indent + 1);
    Vx::jsonWriteString(out, "Type", kShapeNames[getShapeType()], indent + 1, "");
}

std::unique_ptr<iEventAttackCollision> iEventAttackCollision::create(uint8_t type, uint8_t index) {
    switch (type) {
        case SHAPE_SPHERE:
            return std::make_unique<cEventAttackCollisionSphere>(index);
        case SHAPE_CAPSULE:
            return std::make_unique<cEventAttackCollisionCapsule>(index);
        case SHAPE_OBB:
            return std::make_unique<cEventAttackCollisionObb>(index);
        default:
            return nullptr;
    }
}

uint8_t iEventAttackCollision::findShape(const std::string& name) {
    for (uint8_t i = 0; i < SHAPE_COUNT; ++i) {
        if (name == kShapeNames[i]) return i;
    }
    return SHAPE_COUNT;
}

// Without an object the shape's offset stands alone; without a target matrix the sum of both
// offsets does. Offsets (0, 2, 0) and (1, 0, 0) give (1, 2, 0).
Vx::cAttachment iEventAttackCollision::makeAttachment(const cEvComAttack& component, const Vx::Vec3& offset) {
    const cEventObject* object = component.getObject();
    if (!object) return Vx::cAttachment(offset);
    const Vx::cAttachment& at = object->mAttachment;
    const Vx::Vec3 sum = at.getOffset() + offset;
    if (!at.getTargetMatrix()) return Vx::cAttachment(sum);
    return Vx::cAttachment(at.getTargetMatrix(), at.getJointMatrix(), sum);
}

// Halves go away from zero: 2.5 becomes 3 and -2.5 becomes -3.
Vx::Vec3 iEventAttackCollision::round(const Vx::Vec3& v) {
    return {std::round(v.x), std::round(v.y), std::round(v.z)};
}

float iEventAttackCollision::round(float v) {
    return std::round(v);
}
