/*
 * Holds the nine blocks of a game save and passes capture, apply and the JSON conversion on to
 * them in array order. A save runs capture and then toJson; a load builds the object from text and
 * then calls apply. The last block, implemented here, records the played character and the place
 * to return to, and on apply turns them into start settings and a stage move.
 */
#include "state/cGameData.h"

#include "character/sCharacter.h"
#include "character/tCharacter.h"
#include "farming/cBackupSpecTanbo.h"
#include "flow/sAction.h"
#include "flow/sRootProcess.h"
#include "items/cBackupSpecDatabase.h"
#include "stage/cBgDatabase.h"
#include "stage/sBg.h"
#include "stage/tBg.h"
#include "state/cBackupSpecCharacter.h"
#include "state/cBackupSpecDate.h"
#include "state/cBackupSpecEvent.h"
#include "state/cBackupSpecPlayData.h"
#include "state/iSpecWorld.h"
#include "state/sSpec.h"
#include "system/Hash.h"
#include "system/JsonGetters.h"
#include "system/JsonWriter.h"
#include "system/sLogger.h"
#include "village/cBackupSpecFood.h"
#include "village/cBackupSpecNpc.h"

// The slot numbers are a contract with the getters below, which cast by index without a check.
// Moving a block means changing its getter too.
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

// Delegating to the default constructor makes the blocks exist before fromBody fills them.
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
    // Slot 8 comes last, so its stage move is requested after the other blocks have been applied.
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
    // This test and the stage test below come before any write, so a capture outside a running
    // game keeps the earlier values.
    if (!world.hasGameProcess()) {
        VX_WARNING("cGameData::cBackupData::build: Game Process not found");
        return;
    }
    const sBg* stages = sBg::get();
    const tBg* task = stages ? stages->getCurrentTask() : nullptr;
    if (!task) {
        VX_WARNING("cGameData::cBackupData::build: BgTask not found");
        return;
    }
    if (const sRootProcess* root = sRootProcess::get()) {
        mCharacterName = root->mStart.mPlayerName;
        mCharacterColor = root->mStart.mPlayerVariant;
        mCharacterBody = root->mStart.mPlayerSubVariant;
    }
    const cBgDatabase& current = task->getDatabase();
    // A stage can name another one to be saved in its place; 0 means it is saved as itself, with
    // the area taken from the running action.
    if (current.mSaveBgHash != 0) {
        const cBgDatabase* saved = stages->getDatabase(current.mSaveBgHash);
        if (!saved) {
            VX_WARNING("cGameData::cBackupData::build: SaveBg not found");
            return;
        }
        mBgName = saved->mName;
        // Emptied first, so a zero or unknown locator hash gives an empty area and not the one
        // from an earlier capture.
        mBgAreaName.clear();
        if (current.mSaveLocatorHash != 0) {
            const auto locator = saved->mLocators.find(current.mSaveLocatorHash);
            if (locator != saved->mLocators.end()) mBgAreaName = locator->second.mName;
        }
    } else {
        mBgName = current.mName;
        const sAction* action = sAction::getAction();
        mBgAreaName = action ? action->mStage.mArea.mLocatorName : std::string();
    }
    const sCharacter* characters = sCharacter::get();
    if (const tCharacter* player = characters ? characters->getPlayer() : nullptr) {
        mPosition = player->getPosition();
        mRotate = player->mAngle;
    }
}

void cGameData::cBackupData::apply() {
    // Done before the action is required: without one, the saved character still reaches the start
    // settings and the rest is skipped.
    if (sRootProcess* root = sRootProcess::get()) {
        root->mStart.mPlayerName = mCharacterName;
        root->mStart.mPlayerVariant = mCharacterColor;
        root->mStart.mPlayerSubVariant = mCharacterBody;
    }
    sAction* action = sAction::getAction();
    if (!action) return;
    action->mMsgLog.closeAll();
    action->mStage.mMove.reset();
    const sBg* stages = sBg::get();
    // The save keeps the stage's name and the lookup uses its hash, so a name no stage has any
    // more falls back to "Home".
    const cBgDatabase* saved = stages ? stages->getDatabase(Vx::hashString(mBgName)) : nullptr;
    if (!saved) {
        VX_WARNING("cGameData::cBackupData::apply: Invalid Bg %s", mBgName.c_str());
        action->mStage.playSystemEvent("Home", "");
    } else {
        const tBg* task = stages->getCurrentTask();
        // Compares database addresses, so it is true only when a stage is running and it is not
        // the saved one. With no current task, the stage's own flag alone decides.
        const bool otherStage = task && &task->getDatabase() != saved;
        if (otherStage || saved->hasStageFlag(cBgDatabase::FLAG_LOAD_AREA_CONNECT)) {
            // Both names are stored before the event is played, because the call passes only the
            // event's name and an empty area.
            action->mConnectBgName = mBgName;
            action->mConnectAreaName = mBgAreaName;
            action->mStage.playSystemEvent("Event_StageConnect", "");
        } else {
            action->mStage.playSystemEvent(mBgName, mBgAreaName);
        }
    }
    // Set after the reset and after the event call, so neither can undo it, and in one place for
    // all three branches.
    action->mStage.mMove.mFlags |= cStage::MOVE_T::FLAG_FIRST_AREA;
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
    // The last member passes an empty separator. One added after it needs this changed to a comma,
    // or the JSON breaks.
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
    // Checked after the reads, so a block that was found never leaves the character name empty for
    // apply.
    if (mCharacterName.empty()) mCharacterName = "Yorune";
}
