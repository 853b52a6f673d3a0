/*
 * Watches for the player's dead flag once a frame and, when it is found, latches FLAG_GAME_OVER,
 * cancels the hit-stop, spawns the flash and queues the game-over script. The latch is set first,
 * so later frames do not start the sequence again even if the effect or the script could not be
 * made. The scene times advance afterwards, so that frame's delta is read with the hit-stop
 * already cleared.
 */
#include "flow/cActionScene.h"

#include "character/sCharacter.h"
#include "character/tCharacter.h"
#include "effect/sEffect.h"
#include "flow/sAction.h"
#include "hud/tScriptCmdHud.h"
#include "particle/sEffect.h"
#include "system/Hash.h"
#include "system/sTask.h"

namespace {

// A missing character system or player counts as not down.
bool isPlayerDown() {
    const sCharacter* characters = sCharacter::get();
    const tCharacter* player = characters ? characters->getPlayer() : nullptr;
    return player && (player->getFlagWord(0) & tCharacter::CHR_FLAG_DEAD) != 0;
}

void startGameOver(sAction& action) {
    action.mScene.mSceneFlags |= cActionScene::FLAG_GAME_OVER;
    {
        // The hit-stop fields are the process lock's, as for requestHitStop.
        Vx::cScopedLock lock(&action);
        action.mTime.mStopTime = 0.0f;
        action.mTime.endHitStop();
    }
    const ::sEffect* effects = ::sEffect::get();
    const Vx::cEftResChain* flash =
        effects ? effects->findResource(Vx::hashString(cActionScene::kFlashEffectPath)) : nullptr;
    Vx::sEffect* spawner = Vx::sEffect::get();
    if (spawner && flash) spawner->spawn(flash, Vx::cAttachmentRot(Vx::Vec3{}, Vx::Vec3{}));
    Vx::sTask* tasks = Vx::sTask::get();
    if (!tasks) return;
    auto* script =
        new tScriptCmdHud(cActionScene::kGameOverScriptPath, cActionScene::kGameOverHudList, nullptr);
    // A refused script still belongs to this function, so it is deleted here.
    if (!tasks->add(script, cActionScene::kGameOverTaskList)) delete script;
}

}  // namespace

void cActionScene::update(sAction& action) {
    if ((action.mStage.mMove.mFlags & cStage::MOVE_T::FLAG_RESET_PLAYER) == 0 &&
        (mSceneFlags & FLAG_GAME_OVER) == 0 && isPlayerDown()) {
        startGameOver(action);
    }
    const float d = hitStop_getTimeScale(action.mTime);
    mAreaTime += d;
    mAreaTime2 += d;
    ++mFrameCount;
}
