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
