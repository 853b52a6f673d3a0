/*
 * Answers questions about the running game by looking up iGame or sAction anew on each call, so no
 * pointer is kept between calls. Without a process the answers are neutral: a time scale of 1,
 * otherwise 0, false or an empty string, and messages and scripts are dropped. The clock and
 * message calls go through iGame, the stage, scene and script calls through sAction.
 */
#include "flow/cGameWorld.h"

#include "flow/iGame.h"
#include "flow/sAction.h"
#include "flow/tScriptCmdWorldMap.h"
#include "system/Hash.h"

bool cGameWorld::hasGameProcess() const {
    return iGame::get() != nullptr;
}

float cGameWorld::getGameDeltaTime() const {
    const iGame* game = iGame::get();
    return game ? hitStop_getTimeScale(game->mTime) : 1.0f;
}

float cGameWorld::getGameClockTime() const {
    const iGame* game = iGame::get();
    return game ? static_cast<float>(game->mTime.mGameTime) : 0.0f;
}

bool cGameWorld::isSideView() const {
    const iGame* game = iGame::get();
    // False also comes back without a process; hasGameProcess tells the two cases apart.
    return game != nullptr && !game->is3DMove();
}

bool cGameWorld::hasActionProcess() const {
    return sAction::getAction() != nullptr;
}

float cGameWorld::getActionTimeScale() const {
    sAction* action = sAction::getAction();
    return action ? action->getTimeScale() : 1.0f;
}

float cGameWorld::getLeftStickRotation() const {
    const iGame* game = iGame::get();
    return game ? game->mStick[0].mTurn : 0.0f;
}

uint32_t cGameWorld::getActionFlags(uint8_t word) const {
    const sAction* action = sAction::getAction();
    if (!action) return 0;
    // Word 0 is the scene state, word 1 the demo state's.
    if (word == 0) return action->mScene.mSceneFlags;
    if (word == 1) return action->mDemo.mFlags;
    return 0;
}

bool cGameWorld::suppressesSystemMessages() const {
    const sAction* action = sAction::getAction();
    return action && (action->mScene.mSceneFlags & cActionScene::FLAG_NO_SYSTEM_MESSAGE) != 0;
}

void cGameWorld::addSystemMessage(const std::string& text) {
    addSystemMessage(text, -1);
}

void cGameWorld::addSystemMessage(const std::string& text, int32_t colour) {
    if (iGame* game = iGame::get()) game->mMsgSystem.addMessage(text, colour);
}

void cGameWorld::addMsgLog(const std::string& text, uint32_t colour, uint32_t iconTexture, int32_t flags) {
    if (iGame* game = iGame::get()) {
        // The casts keep the bits: a colour of 0xFFFFFFFF arrives as -1, and flags of -1 as
        // 0xFFFFFFFF.
        game->mMsgLog.addMessage(text, static_cast<int32_t>(colour), iconTexture,
                                 static_cast<uint32_t>(flags));
    }
}

bool cGameWorld::hasMsgLog() const {
    const iGame* game = iGame::get();
    return game && !game->mMsgLog.isClosed();
}

void cGameWorld::addGetItem(const cDbItem* item, uint16_t count, bool gained) {
    iGame* game = iGame::get();
    if (game && item) game->mMsgLog.addGetItem(*item, count, gained);
}

uint32_t cGameWorld::getStageNameHash() const {
    const sAction* action = sAction::getAction();
    // 0 stands for no action or a stage without a name; the empty name is not hashed.
    return action && !action->mStage.mArea.mBgName.empty() ? Vx::hashString(action->mStage.mArea.mBgName) : 0;
}

std::string cGameWorld::getWorldMapCursorStage() const {
    const sAction* action = sAction::getAction();
    const tScriptCmdWorldMap* map = action ? action->getWorldMapTask() : nullptr;
    // The selection may be missing at any link, and the floor index is checked against the list:
    // with two floors, index 2 gives an empty name.
    if (!map || !map->mSelected || !map->mSelected->mpData) return {};
    const auto& floors = map->mSelected->mpData->mFloors;
    return map->mSelectedFloor < floors.size() ? floors[map->mSelectedFloor].mBgName : std::string();
}

float cGameWorld::getStagePlayFrames() const {
    const sAction* action = sAction::getAction();
    return action ? action->mScene.mAreaTime : 0.0f;
}

bool cGameWorld::isClockHeldByEvent() const {
    const sAction* action = sAction::getAction();
    if (!action) return false;
    const uint32_t flags = action->mScene.mSceneFlags;
    // Of the two low bits exactly the lower one must be set: flags ending in binary 01 hold the
    // clock, while 00, 10 and 11 do not unless the move bit is set.
    return (flags & cStage::SCENE_MOVE_STARTED) != 0 || (flags & 3) == 1;
}

void cGameWorld::runEventScript(const std::string& path) {
    if (sAction* action = sAction::getAction()) action->mStage.runEventScript(path);
}
