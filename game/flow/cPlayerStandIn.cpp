#include "flow/cPlayerStandIn.h"

#include <cstdio>

#include "character/cChrDatabase.h"
#include "character/cChrDbModel.h"
#include "character/cChrInput.h"
#include "character/cChrVelocity.h"
#include "character/tCharacter.h"
#include "model/cAnimation.h"

namespace {

// The name map keeps lower-case base names.
constexpr const char* kWalk = "anm_walk";
constexpr const char* kIdle = "anm_idle";
constexpr uint8_t kFallVelocity = 1;
constexpr uint8_t kAngleVelocity = 3;
// How far above the ground found under her a fall still counts as held by it.
constexpr float kStandReach = 20.0f;

}  // namespace

bool cPlayerStandIn::adopt(tCharacter& player) {
    mpPlayer = nullptr;
    if (player.mModel || !player.mDatabase || !player.mDatabase->mModel) return false;
    const uint8_t color = static_cast<uint8_t>(player.mColor & 0x0F);
    char file[128];
    std::snprintf(file, sizeof(file), "%s%02d.zkmdl", player.mDatabase->mModel->mName.c_str(), color);
    if (!player.loadModel(player.mDatabase->makeModelPath(color, file))) return false;
    player.registAnimationDataFromDatabase();
    player.buildAnimationNameMap();
    mpPlayer = &player;
    play(player, kIdle);
    return true;
}

void cPlayerStandIn::play(tCharacter& player, const char* name) {
    const int32_t key = player.findAnimationByName(name);
    Vx::cAnimation* track = key >= 0 ? player.getAnimationTrack(0, true) : nullptr;
    if (!track || track->mId == key) return;
    Vx::cAnimation::PLAY_PARAM_T param;
    param.mId = key;
    param.mBlend = kAnimationBlend;
    track->play(param);
}

void cPlayerStandIn::update(tCharacter* player) {
    if (!drives(player) || !player->mInput) return;
    // Her script ends a fall once the ground holds her; left alone, the fall's speed would grow
    // while she walks until one step carried her through the floor.
    if (cChrVelocity* fall = player->getVelocity(kFallVelocity);
        fall && fall->mSpeed < 0.0f && !(player->getFlagWord(2) & tCharacter::STATE_FLAG_FLOAT) &&
        player->mGroundPos.y != tCharacter::kNoGround &&
        player->getPosition().y - player->mGroundPos.y < kStandReach) {
        fall->reset();
    }
    if (player->mInput->mButtons & cChrInput::kDirectionBits) {
        player->startInputMove(kWalkSpeedIndex);
        play(*player, kWalk);
        return;
    }
    if (cChrVelocity* angle = player->getVelocity(kAngleVelocity)) angle->reset();
    play(*player, kIdle);
}
