#include "flow/cGameWorld.h"

#include "flow/iGame.h"
#include "flow/sAction.h"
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
    return game != nullptr && !game->is3DMove();
}

bool cGameWorld::hasActionProcess() const {
    return sAction::getAction() != nullptr;
}

float cGameWorld::getActionTimeScale() const {
    sAction* action = sAction::getAction();
    return action ? action->getTimeScale() : 1.0f;
}

uint32_t cGameWorld::getStageNameHash() const {
    const sAction* action = sAction::getAction();
    return action && !action->mStage.mArea.mBgName.empty() ? Vx::hashString(action->mStage.mArea.mBgName) : 0;
}

float cGameWorld::getStagePlayFrames() const {
    const sAction* action = sAction::getAction();
    return action ? action->mScene.mAreaTime : 0.0f;
}

bool cGameWorld::isClockHeldByEvent() const {
    const sAction* action = sAction::getAction();
    if (!action) return false;
    const uint32_t flags = action->mScene.mSceneFlags;
    return (flags & cStage::SCENE_MOVE_STARTED) != 0 || (flags & 3) == 1;
}

void cGameWorld::runEventScript(const std::string& path) {
    if (sAction* action = sAction::getAction()) action->mStage.runEventScript(path);
}
