/*
 * Chooses which camera component leads, answering with the hash of its name. Some selectors first
 * append their components to the camera's list in their constructor, and the names given there
 * must match the ones select() hashes. Each select() returns a forced name at once if there is
 * one, and only then looks at the game state, such as an event request, the player's work or
 * position, or the opponents on the field. Nothing is remembered between calls except the forced
 * name, so a choice lasts only as long as its condition holds.
 */
#include "camera/iCameraComponentSelector.h"

#include "camera/cCameraComponentBehind.h"
#include "camera/cCameraComponentFix.h"
#include "camera/cCameraComponentHanasaka.h"
#include "camera/cCameraComponentIne.h"
#include "camera/cCameraComponentSide.h"
#include "camera/cCameraComponentSideBoss.h"
#include "camera/cCameraComponentSoilworkFix.h"
#include "camera/cCameraComponentWorldMap.h"
#include "camera/tGameCamera.h"
#include "character/cChrTeam.h"
#include "character/sCharacter.h"
#include "character/tCharacter.h"
#include "character/tPlayer.h"
#include "system/Hash.h"

namespace {

// State flag word bits the side selector reads of an opponent.
constexpr uint32_t kStateFlagBossView = 0x20;
constexpr uint32_t kStateFlagNoBossView = 0x04;
constexpr uint8_t kKindNoBossView = 2;
// The opponents' team.
constexpr size_t kOpponentTeam = 1;
constexpr uint16_t kSideBlendFrames = 120;
constexpr uint16_t kHomeBlendFrames = 150;

// The farm work kinds of tPlayer::mAct the village camera follows.
constexpr uint8_t kWorkTaokoshi = 1;
constexpr uint8_t kWorkYoha = 3;
constexpr uint8_t kWorkSyukaku = 5;
constexpr uint8_t kWorkHasagake = 6;

// The plane between the room and the rest of the stage (x, y, z, d).
constexpr float kRoomPlane[4] = {-0.9700999856f, 0.0f, 0.2425000072f, -24.2535991669f};

// Null when there is no character manager or no player; each caller then falls back to its default
// view.
const tCharacter* findPlayer() {
    const sCharacter* characters = sCharacter::get();
    return characters ? characters->getPlayer() : nullptr;
}

cCameraComponentBehindData behindBlock(const Vx::Vec3& lookatOffset, float fov, float distance,
                                       float angleV) {
    cCameraComponentBehindData block;
    block.mLookatOffset = lookatOffset;
    block.mFov = fov;
    block.mDistance = distance;
    block.mDefaultAngleV = angleV;
    return block;
}

}  // namespace

void iCameraComponentSelector::forceComponent(const std::string& name) {
    // Only the hash is kept, and 0 stands for no forced name. The name is not checked against any
    // component list here.
    mForcedName = Vx::hashString(name);
}

void iCameraComponentSelector::setBlendFrames(ComponentList& components, uint16_t frames) {
    // This covers the entire list, including components that were in it before the selector was
    // built, so it has to run after the last push_back.
    for (const auto& component : components) component->mBlendFrames = frames;
}

uint32_t cCameraComponentSelectorFix::select() {
    // The hash is computed on the first call only and reused every frame after that.
    static const uint32_t kFix = Vx::hashString("Fix");
    return mForcedName != 0 ? mForcedName : kFix;
}

cCameraComponentSelectorSide::cCameraComponentSelectorSide(tGameCamera* owner, ComponentList& components)
    : mpOwner(owner) {
    // Events are enabled before the components are made, and only with an owner; select() makes
    // the same null test before it asks for a request.
    if (owner) owner->enableEventRequest();
    components.push_back(std::make_unique<cCameraComponentSide>(owner, "Move"));
    components.push_back(std::make_unique<cCameraComponentSideBoss>(owner, "Boss"));
    components.push_back(std::make_unique<cCameraComponentFix>(owner, "Event"));
    setBlendFrames(components, kSideBlendFrames);
}

uint32_t cCameraComponentSelectorSide::select() {
    static const uint32_t kMove = Vx::hashString("Move");
    static const uint32_t kBoss = Vx::hashString("Boss");
    if (mForcedName != 0) return mForcedName;
    if (mpOwner) {
        // The request is read under the camera's mutex, and its name is taken as the return value
        // before the lock is released. The request may name any component, not just "Event".
        platform::ScopedLock lock(mpOwner->getMutex());
        const tGameCamera::EVENT_REQUEST_T* request = mpOwner->getEventRequest();
        if (request && request->mName != 0) return request->mName;
    }
    // The cast yields null both without a player and for a player character that is not a tPlayer;
    // either way the answer is "Move".
    const auto* player = dynamic_cast<const tPlayer*>(findPlayer());
    if (!player || !player->hasBossFocus()) return kMove;
    // No null test is needed here, since findPlayer could only return a player through this same
    // manager.
    const sCharacter* characters = sCharacter::get();
    for (const tCharacter* character : characters->getTeam(kOpponentTeam).getMembers()) {
        const uint32_t state = character->getFlagWord(2);
        // The second bit overrules the first: a state of 0x20 passes, while 0x24 is skipped
        // although it has the boss view bit.
        if ((state & kStateFlagBossView) == 0 || (state & kStateFlagNoBossView) != 0) continue;
        // Only the low four bits of the kind count, so 0x12 is excluded just like 0x02.
        if ((character->mKind & 0x0F) == kKindNoBossView) continue;
        // An opponent without a platoon stays eligible; only a platoon carrying the flag rules it
        // out. The first opponent to pass every test decides, so their order does not matter.
        const cChrPlatoon* platoon = tCharacter::getPlatoon(character, 0);
        if (platoon && (platoon->mFlags & cChrPlatoon::FLAG_NO_CAMERA_FOCUS) != 0) continue;
        return kBoss;
    }
    return kMove;
}

uint32_t cCameraComponentSelectorSideEx::select() {
    static const uint32_t kMain = Vx::hashString("Main");
    // This selector adds no component, so "Main" has to be put in the list by whoever fills it.
    return mForcedName != 0 ? mForcedName : kMain;
}

cCameraComponentSelectorWorldMap::cCameraComponentSelectorWorldMap(tGameCamera* owner,
                                                                   ComponentList& components,
                                                                   const iCameraComponentData* block) {
    components.push_back(std::make_unique<cCameraComponentWorldMap>(owner, "WorldMap", block));
}

uint32_t cCameraComponentSelectorWorldMap::select() {
    static const uint32_t kWorldMap = Vx::hashString("WorldMap");
    return mForcedName != 0 ? mForcedName : kWorldMap;
}

cCameraComponentSelectorHome::cCameraComponentSelectorHome(tGameCamera* owner, ComponentList& components) {
    // The three blocks are locals, so the pointers handed to the components below are good only
    // while this constructor runs. Angles are in degrees.
    const cCameraComponentBehindData home = behindBlock(Vx::Vec3(0.0f, 135.0f, 0.0f), 50.0f, 350.0f, -4.0f);
    const cCameraComponentBehindData ushi = behindBlock(Vx::Vec3(0.0f, 150.0f, 0.0f), 50.0f, 500.0f, -15.0f);
    const cCameraComponentBehindData hasagake =
        behindBlock(Vx::Vec3(-40.0f, 70.0f, -50.0f), 40.0f, 400.0f, -4.0f);
    components.push_back(std::make_unique<cCameraComponentBehind>(owner, "Home", &home));
    components.push_back(std::make_unique<cCameraComponentBehind>(owner, "SoilworkUshiTaokoshi", &ushi));
    components.push_back(std::make_unique<cCameraComponentBehind>(owner, "SoilworkHasagake", &hasagake));
    components.push_back(std::make_unique<cCameraComponentSoilworkFix>(owner, "SoilworkFix"));
    components.push_back(std::make_unique<cCameraComponentIne>(owner, "Ine"));
    setBlendFrames(components, kHomeBlendFrames);
}

uint32_t cCameraComponentSelectorHome::select() {
    static const uint32_t kHome = Vx::hashString("Home");
    static const uint32_t kIne = Vx::hashString("Ine");
    static const uint32_t kUshiTaokoshi = Vx::hashString("SoilworkUshiTaokoshi");
    static const uint32_t kSoilworkFix = Vx::hashString("SoilworkFix");
    static const uint32_t kHasagake = Vx::hashString("SoilworkHasagake");
    // Unlike the hashes above, this one names a character and not a component; it is compared with
    // the player's own name hash.
    static const uint32_t kUshi = Vx::hashString("Ushi");
    if (mForcedName != 0) return mForcedName;
    const tCharacter* character = findPlayer();
    if (!character) return kHome;
    const auto* player = dynamic_cast<const tPlayer*>(character);
    // Tested before the work kind, so this flag leads to "Ine" whatever mAct holds.
    if (player && (player->mWorkFlag & tPlayer::WORK_FLAG_INE) != 0) return kIne;
    // A character that is not a tPlayer counts as work 0 and gets "Home", as does any work kind
    // not listed.
    switch (player ? player->mAct : 0) {
        case kWorkTaokoshi:
            // The same work has two views: the behind camera for one character, the fixed view for
            // the rest.
            return character->mNameHash == kUshi ? kUshiTaokoshi : kSoilworkFix;
        case kWorkYoha:
        case kWorkSyukaku:
            return kSoilworkFix;
        case kWorkHasagake:
            return kHasagake;
        default:
            return kHome;
    }
}

uint32_t cCameraComponentSelectorHomeIma::select() {
    static const uint32_t kFixDefault = Vx::hashString("FixDefault");
    static const uint32_t kFixRoom = Vx::hashString("FixRoom");
    if (mForcedName != 0) return mForcedName;
    const tCharacter* player = findPlayer();
    if (!player) return kFixDefault;
    const Vx::Vec3& p = player->mGroundPos;
    // Signed distance from the plane, as its normal has a length of about 1. At the origin it is
    // -24.25, which gives "FixRoom"; at x = -50 it is 48.5 - 24.25 = 24.25, which gives
    // "FixDefault". A point exactly on the plane counts as outside the room.
    const float side = kRoomPlane[0] * p.x + kRoomPlane[1] * p.y + kRoomPlane[2] * p.z + kRoomPlane[3];
    return side < 0.0f ? kFixRoom : kFixDefault;
}

cCameraComponentSelectorHanasaka::cCameraComponentSelectorHanasaka(tGameCamera* owner,
                                                                   ComponentList& components,
                                                                   const iCameraComponentData* block) {
    // The block is passed on unchecked and may be of any kind or null; the component made here has
    // to deal with that.
    components.push_back(std::make_unique<cCameraComponentHanasaka>(owner, "Main", block));
}

uint32_t cCameraComponentSelectorHanasaka::select() {
    static const uint32_t kMain = Vx::hashString("Main");
    return mForcedName != 0 ? mForcedName : kMain;
}
