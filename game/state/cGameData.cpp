#include "state/cGameData.h"

#include "farming/cBackupSpecTanbo.h"
#include "items/cBackupSpecDatabase.h"
#include "state/cBackupSpecCharacter.h"
#include "state/cBackupSpecDate.h"
#include "state/cBackupSpecEvent.h"
#include "state/cBackupSpecPlayData.h"
#include "state/iSpecWorld.h"
#include "state/sSpec.h"
#include "system/JsonGetters.h"
#include "system/JsonWriter.h"
#include "system/sLogger.h"
#include "village/cBackupSpecFood.h"
#include "village/cBackupSpecNpc.h"

cGameData::cGameData() {
    mBlocks[0] = std::make_unique<cBackupSpecDate>();
    mBlocks[1] = std::make_unique<cBackupSpecDatabase>();
    mBlocks[2] = std::make_unique<cBackupSpecFood>();
    mBlocks[3] = std::make_unique<cBackupSpecCharacter>();
    mBlocks[4] = std::make_unique<cBackupSpecEvent>();
    mBlocks[5] = std::make_unique<cBackupSpecTanbo>();
    mBlocks[6] = std::make_unique<cBackupSpecPlayData>();
    mBlocks[7] = std::make_unique<cBackupSpecNpc>();
    mBlocks[8] = std::make_unique<cBackupData>();
}

cGameData::cGameData(const char* text, size_t size) : cGameData() {
    iBackupData::fromBody(mBlocks, "cGameData", text, size);
}

std::string cGameData::toJson() const {
    return iBackupData::toBody(mBlocks);
}

void cGameData::capture() {
    for (const auto& block : mBlocks) block->capture();
}

void cGameData::apply() {
    for (const auto& block : mBlocks) block->apply();
}

cBackupSpecDate& cGameData::getDate() const {
    return static_cast<cBackupSpecDate&>(*mBlocks[0]);
}
cBackupSpecDatabase& cGameData::getDatabase() const {
    return static_cast<cBackupSpecDatabase&>(*mBlocks[1]);
}
cBackupSpecFood& cGameData::getFood() const {
    return static_cast<cBackupSpecFood&>(*mBlocks[2]);
}
cBackupSpecCharacter& cGameData::getCharacter() const {
    return static_cast<cBackupSpecCharacter&>(*mBlocks[3]);
}
cBackupSpecEvent& cGameData::getEvent() const {
    return static_cast<cBackupSpecEvent&>(*mBlocks[4]);
}
cBackupSpecTanbo& cGameData::getTanbo() const {
    return static_cast<cBackupSpecTanbo&>(*mBlocks[5]);
}
cBackupSpecPlayData& cGameData::getPlayData() const {
    return static_cast<cBackupSpecPlayData&>(*mBlocks[6]);
}
cBackupSpecNpc& cGameData::getNpc() const {
    return static_cast<cBackupSpecNpc&>(*mBlocks[7]);
}
cGameData::cBackupData& cGameData::getCommon() const {
    return static_cast<cBackupData&>(*mBlocks[8]);
}

void cGameData::cBackupData::capture() {
    const iSpecWorld& world = sSpec::getWorld();
    if (!world.hasGameProcess()) {
        VX_WARNING("cGameData::cBackupData::build: Game Process not found");
        return;
    }
    if (!world.hasStage()) {
        VX_WARNING("cGameData::cBackupData::build: BgTask not found");
        return;
    }
    // The player's settings, the stage and the player character are taken here once the
    // processes and stages that hold them exist.
}

void cGameData::cBackupData::apply() {
    // The player's settings and the stage to resume are handed over here once the
    // processes and stages that take them exist.
}

void cGameData::cBackupData::writeJson(std::string& text, uint8_t indent) {
    Vx::cJsonWriteScope scope(text, kName, indent);
    const uint8_t depth = indent + 1;
    Vx::jsonWriteString(text, "mCharacterName", mCharacterName, depth, ",");
    Vx::jsonWriteU8(text, "mCharacterColor", mCharacterColor, depth, ",");
    Vx::jsonWriteU8(text, "mCharacterBody", mCharacterBody, depth, ",");
    Vx::jsonWriteString(text, "mBgName", mBgName, depth, ",");
    Vx::jsonWriteString(text, "mBgAreaName", mBgAreaName, depth, ",");
    Vx::jsonWriteVec3(text, "mPosition", mPosition, depth, ",");
    Vx::jsonWriteVec3(text, "mRotate", mRotate, depth, "");
}

void cGameData::cBackupData::readJson(const picojson::object& root) {
    const picojson::object* object = findObject(root, kName);
    if (!object) return;
    Vx::jsonGetString(mCharacterName, *object, "mCharacterName");
    getU8(mCharacterColor, *object, "mCharacterColor");
    getU8(mCharacterBody, *object, "mCharacterBody");
    Vx::jsonGetString(mBgName, *object, "mBgName");
    Vx::jsonGetString(mBgAreaName, *object, "mBgAreaName");
    Vx::jsonGetVec3(mPosition, *object, "mPosition");
    Vx::jsonGetVec3(mRotate, *object, "mRotate");
    if (mCharacterName.empty()) mCharacterName = "Yorune";
}
