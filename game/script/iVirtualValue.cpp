/*
 * Makes a script's scratch objects by type number and states which bytes of each one scripts may
 * reach. The ranges are measured on the object itself as offset and size, so they follow the
 * members when a payload changes. tScriptCmd asks for them once, when it registers a new value.
 */
#include "script/iVirtualValue.h"

std::unique_ptr<iVirtualValue> iVirtualValue::create(uint32_t type) {
    switch (type) {
        case TYPE_ATTACHMENT:
            return std::make_unique<cVV_Attachment>();
        case TYPE_ENEMY_SPAWN:
            return std::make_unique<cVV_EnemySpawn>();
        case TYPE_PHYSICS_OBJECT_SPAWN:
            return std::make_unique<cVV_PhysicsObjectSpawn>();
        case TYPE_SOILWORK_RESET:
            return std::make_unique<cVV_SoilworkReset>();
        default:
            return nullptr;
    }
}

namespace {

// From the start of a member to the end of the object (the tail padding included, so that
// whole 32-bit cells at the payload's end stay reachable), writable.
template <class V, class M>
Vx::tScript::CELLS_T cellsToEnd(const V* value, const M* member) {
    // For a member at offset 8 of a 40-byte object this gives offset 8 and size 32.
    const size_t offset =
        static_cast<size_t>(reinterpret_cast<const char*>(member) - reinterpret_cast<const char*>(value));
    return {offset, sizeof(V) - offset, false};
}

template <class V, class M>
size_t offsetIn(const V* value, const M* member) {
    return static_cast<size_t>(reinterpret_cast<const char*>(member) - reinterpret_cast<const char*>(value));
}

}  // namespace

std::vector<Vx::tScript::CELLS_T> cVV_Attachment::getScriptCells() const {
    return {{offsetIn(this, &mAttachment.getOffset()), sizeof(Vx::Vec3), true}};
}

std::vector<Vx::tScript::CELLS_T> cVV_EnemySpawn::getScriptCells() const {
    const size_t first = offsetIn(this, &mRequest.mColor);
    // The size is the distance from mColor to mpStatus, so a field declared between the two
    // becomes writable for scripts, and one declared behind mpStatus does not.
    return {{first, offsetIn(this, &mRequest.mpStatus) - first, false}};
}

std::vector<Vx::tScript::CELLS_T> cVV_PhysicsObjectSpawn::getScriptCells() const {
    return {cellsToEnd(this, &mPiece)};
}

std::vector<Vx::tScript::CELLS_T> cVV_SoilworkReset::getScriptCells() const {
    return {cellsToEnd(this, &mReset)};
}
