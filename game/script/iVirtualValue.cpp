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
    return {{first, offsetIn(this, &mRequest.mpStatus) - first, false}};
}

// The request's plain fields: the ranges keep their vtable pointers out of reach.
std::vector<Vx::tScript::CELLS_T> cVV_PhysicsObjectSpawn::getScriptCells() const {
    const auto range = [this](const Vx::cRangeValue<float>& r) {
        return Vx::tScript::CELLS_T{offsetIn(this, &r.mMin), 2 * sizeof(float), false};
    };
    const size_t head = offsetIn(this, &mPiece.mHalfExtents);
    return {{head, offsetIn(this, &mPiece.mMatrix) + sizeof(Vx::Matrix) - head, false},
            range(mPiece.mScatterRadius),
            range(mPiece.mImpulse),
            range(mPiece.mSpin),
            range(mPiece.mScale),
            cellsToEnd(this, &mPiece.mScatterBox)};
}

std::vector<Vx::tScript::CELLS_T> cVV_SoilworkReset::getScriptCells() const {
    return {cellsToEnd(this, &mReset)};
}
