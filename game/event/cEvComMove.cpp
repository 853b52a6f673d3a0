/*
 * Moves the stage object that owns an event through an exchangeable controller, which is built
 * from the "Type" name in the stored data. Each update lets the controller place the object,
 * refreshes the object's collision if it moved, and records the displacement in the controller.
 * Without a stage object or a controller nothing moves.
 */
#include "event/cEvComMove.h"

#include <cmath>
#include <limits>

#include "event/cEvComMC_Roll.h"
#include "event/cEvComMC_Straight.h"
#include "event/cEventObject.h"
#include "stage/iBgObject.h"
#include "system/JsonGetters.h"
#include "system/JsonWriter.h"
#include "system/sLogger.h"

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

bool isFiniteVec3(const Vx::Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

std::unique_ptr<iEvComMoveController> iEvComMoveController::create(const std::string& type) {
    if (type == kTypeNames[TYPE_STRAIGHT]) return std::make_unique<cEvComMC_Straight>();
    if (type == kTypeNames[TYPE_ROLL]) return std::make_unique<cEvComMC_Roll>();
    return nullptr;
}

std::unique_ptr<iEventComponent> cEvComMove::make(cEventObject& object) {
    return std::make_unique<cEvComMove>(&object);
}

// NaN marks the base position as not yet taken; the first update that finds a stage object
// replaces it.
cEvComMove::cEvComMove(cEventObject* object) : iEventComponent(object), mBasePosition(kNaN, kNaN, kNaN) {}

cEvComMove::cEvComMove(const cEvComMove& other)
    : iEventComponent(other),
      mBasePosition(kNaN, kNaN, kNaN),
      mReserved(other.mReserved),
      mpController(other.mpController ? other.mpController->clone() : nullptr) {}

void cEvComMove::update(float dt) {
    iBgObject* object = mEventObject ? mEventObject->getBgObject() : nullptr;
    if (!object) return;
    // Taken before the controller test, so a controller set later still finds the object's
    // starting place.
    if (!isFiniteVec3(mBasePosition)) mBasePosition = object->mPosition;
    if (!mpController) return;
    // Matrix and half extents are saved before move changes the object, because updateCollision is
    // given the state from before the step.
    const Vx::Matrix previous = object->mMatrix;
    const Vx::Vec3 halfExtents = object->getHalfExtents();
    if (mpController->move(*this, *object, dt)) object->updateCollision(previous, halfExtents);
    // Written even when move reports no movement, so a displacement from an earlier frame does not
    // linger.
    mpController->mMovement = object->mPosition - previous.getTranslation();
}

void cEvComMove::writeInternal(std::string& out, uint8_t indent) const {
    if (!mpController) return;
    Vx::cJsonWriteScope scope(out, "MovePosition", indent);
    mpController->writeJson(out, indent + 1);
}

void cEvComMove::readInternalChild(const picojson::object& object) {
    const picojson::value* member = Vx::jsonFind(object, "MovePosition");
    if (!member) return;
    const picojson::object* body = Vx::jsonFirstObject(*member, "cEvComMove::readInternalChild", "MovePosition");
    if (!body) return;
    std::string type;
    Vx::jsonGetString(type, *body, "Type");
    std::unique_ptr<iEvComMoveController> controller = iEvComMoveController::create(type);
    // A missing "Type" leaves the name empty and ends here too; a controller set earlier stays in
    // use.
    if (!controller) {
        VX_WARNING("cEvComMove::readInternalChild: Unknown type : %s", type.c_str());
        return;
    }
    controller->readJson(*body);
    mpController = std::move(controller);
}
