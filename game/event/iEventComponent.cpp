/*
 * Builds event components from type codes and writes them back as JSON. A table of function
 * pointers, one per code, links the two sides: findType gives the code of a name, createComponent
 * calls the maker stored for it, and writeComponentJson names the member through the same name
 * table. The maker table is shared by the whole program and has no lock, so setMaker must not run
 * beside createComponent.
 */
#include "event/iEventComponent.h"

#include <array>

#include "event/cEvComAttack.h"
#include "event/cEvComCameraTarget.h"
#include "event/cEvComCrash.h"
#include "event/cEvComEnemyGenerator.h"
#include "event/cEvComFlagChanger.h"
#include "event/cEvComForceGenerator.h"
#include "event/cEvComFx.h"
#include "event/cEvComHud.h"
#include "event/cEvComInRangeAction.h"
#include "event/cEvComItemGenerator.h"
#include "event/cEvComMaterialSource.h"
#include "event/cEvComMove.h"
#include "event/cEvComPointLight.h"
#include "event/cEvComPush.h"
#include "event/cEvComScript.h"
#include "event/cEvComSensor.h"
#include "event/cEvComShotGenerator.h"
#include "event/cEvComStrike.h"
#include "system/JsonWriter.h"

namespace {

// One maker per code: the components built so far, one line each; the others are empty until
// their component installs a maker.
std::array<iEventComponent::Maker, iEventComponent::TYPE_COUNT>& makers() {
    // Filled on the first call, so setMaker and createComponent find the built-in makers in place
    // even when called during static initialisation. A later setMaker replaces an entry for good.
    static std::array<iEventComponent::Maker, iEventComponent::TYPE_COUNT> table = [] {
        // The empty braces set every entry to null, which createComponent relies on for codes not
        // assigned below, such as TYPE_MODEL.
        std::array<iEventComponent::Maker, iEventComponent::TYPE_COUNT> made{};
        made[iEventComponent::TYPE_SENSOR] = &cEvComSensor::make;
        made[iEventComponent::TYPE_ENEMY_GENERATOR] = &cEvComEnemyGenerator::make;
        made[iEventComponent::TYPE_ITEM_GENERATOR] = &cEvComItemGenerator::make;
        made[iEventComponent::TYPE_MATERIAL_SOURCE] = &cEvComMaterialSource::make;
        made[iEventComponent::TYPE_CRASH] = &cEvComCrash::make;
        made[iEventComponent::TYPE_ATTACK] = &cEvComAttack::make;
        made[iEventComponent::TYPE_PUSH] = &cEvComPush::make;
        made[iEventComponent::TYPE_STRIKE] = &cEvComStrike::make;
        made[iEventComponent::TYPE_SHOT_GENERATOR] = &cEvComShotGenerator::make;
        made[iEventComponent::TYPE_FX] = &cEvComFx::make;
        made[iEventComponent::TYPE_CAMERA_TARGET] = &cEvComCameraTarget::make;
        made[iEventComponent::TYPE_FORCE_GENERATOR] = &cEvComForceGenerator::make;
        made[iEventComponent::TYPE_SCRIPT] = &cEvComScript::make;
        made[iEventComponent::TYPE_IN_RANGE_ACTION] = &cEvComInRangeAction::make;
        made[iEventComponent::TYPE_HUD] = &cEvComHud::make;
        made[iEventComponent::TYPE_FLAG_CHANGER] = &cEvComFlagChanger::make;
        made[iEventComponent::TYPE_MOVE] = &cEvComMove::make;
        made[iEventComponent::TYPE_POINT_LIGHT] = &cEvComPointLight::make;
        return made;
    }();
    return table;
}

constexpr uint8_t kMemberIndent = 4;

}  // namespace

uint8_t iEventComponent::findType(std::string_view name) {
    for (uint8_t type = 0; type < TYPE_COUNT; ++type) {
        if (name == kTypeNames[type]) return type;
    }
    return TYPE_NONE;
}

const char* iEventComponent::getTypeName(uint8_t type) {
    return type < TYPE_COUNT ? kTypeNames[type] : nullptr;
}

iEventComponent::Maker iEventComponent::setMaker(uint8_t type, Maker maker) {
    if (type >= TYPE_COUNT) return nullptr;
    // Read before the overwrite, so that a caller can put the old maker back later.
    const Maker previous = makers()[type];
    makers()[type] = maker;
    return previous;
}

std::unique_ptr<iEventComponent> iEventComponent::createComponent(cEventObject* object, uint8_t type) {
    // The range test must come before the table is indexed: TYPE_NONE is 255 and the table has 19
    // entries.
    if (!object || type >= TYPE_COUNT) return nullptr;
    const Maker maker = makers()[type];
    return maker ? maker(*object) : nullptr;
}

// Members not named here take their defaults from the class, so mFlag returns to 0 and mWritten to
// true even when the source had it false. A new member that copies should keep must be added here.
iEventComponent::iEventComponent(const iEventComponent& other)
    : Vx::Object(other), mEventObject(other.mEventObject) {
    mParams.reserve(other.mParams.size());
    for (const auto& param : other.mParams) mParams.push_back(param->clone());
}

void iEventComponent::writeComponentJson(std::string& out) const {
    // Both tests come before any output, so a skipped component leaves no half-written member
    // behind.
    if (!mWritten) return;
    const char* name = getTypeName(getType());
    if (!name) return;
    const std::string member = std::string(kMemberPrefix) + name;
    Vx::cJsonWriteScope scope(out, member.c_str(), kMemberIndent);
    writeInternal(out, kMemberIndent + 1);
    if (!mParams.empty()) {
        out.append(kMemberIndent + 1, '\t');
        out += "\"Params\":[\n";
        for (size_t i = 0; i < mParams.size(); ++i) {
            out.append(kMemberIndent + 2, '\t');
            out += "{\n";
            mParams[i]->writeJson(out, kMemberIndent + 3);
            out.append(kMemberIndent + 2, '\t');
            // Only the last element goes without a comma: of two parameters, index 0 ends in "},"
            // and index 1 in "}".
            out += i + 1 < mParams.size() ? "},\n" : "}\n";
        }
        out.append(kMemberIndent + 1, '\t');
        // The comma is unconditional because the end member below always follows the array.
        out += "],\n";
    }
    // Must stay the last entry written, while the scope is still open; the scope closes the member
    // on return.
    Vx::jsonWriteEndMember(out, kMemberIndent + 1);
}
