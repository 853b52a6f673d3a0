// The village's animals and the duck pen's door: the ducks at their pen or in the paddy, the ox
// with its action by the time of day, the welcome dog and the door that opens while the rice
// grows.
#include <cmath>
#include <limits>
#include <vector>

#include "character/cChrAi.h"
#include "character/cChrTeam.h"
#include "character/iChrCreateParam.h"
#include "character/sCharacter.h"
#include "character/tCharacter.h"
#include "event/cEvComInRangeAction.h"
#include "event/cEventObject.h"
#include "farming/cSpecTanbo.h"
#include "file/cResourceCsv.h"
#include "flow/sAction.h"
#include "stage/cBoRendererManager.h"
#include "stage/tBgHomeOut.h"
#include "state/cSpecDate.h"
#include "state/sSpec.h"
#include "system/Hash.h"
#include "system/StringUtil.h"
#include "system/cRandomPool.h"
#include "village/cSpecNpc.h"

// Places the village's ducks, ox and welcome dog, and drives the duck door from one easing value,
// where 0 is closed and 1 is open. spawnDucks and resetAigamoDoor snap that value to the door bit
// in the villager state, while moveAigamoDoor starts a motion that updateDoorMotion advances; each
// of them but moveAigamoDoor passes the value on through applyAigamoDoor. Animals are found by
// comparing a member's name hash with a kind constant, so these asserts stop the build if a
// constant and its name drift apart.
static_assert(tBgHomeOut::kKindKamo == Vx::hashStringConst("Kamo"));
static_assert(tBgHomeOut::kKindUshi == Vx::hashStringConst("Ushi"));
static_assert(tBgHomeOut::kKindInu == Vx::hashStringConst("Inu"));

namespace {

// Added to a phase before the sine to get the cosine. Phases are unsigned 32-bit values, so a sum
// past the top wraps round the circle.
constexpr uint32_t kQuarterTurn = 0x3FFFFFFFu;
constexpr uint8_t kDuckTeam = 0;

const cSpecNpc* villagers() {
    const sSpec* spec = sSpec::get();
    return spec ? spec->getNpc() : nullptr;
}

// Without villager state the door counts as closed.
bool isDoorBitSet() {
    const cSpecNpc* npc = villagers();
    return npc && (npc->mAigamoFlag & 1u);
}

bool isNight() {
    const sSpec* spec = sSpec::get();
    const cSpecDate* date = spec ? spec->getDate() : nullptr;
    return date && !date->isDaytime();
}

// The task state is in the low four bits; the mask keeps higher bits from upsetting the
// comparisons with STATE_DYING.
uint8_t taskState(const tCharacter& character) {
    return static_cast<uint8_t>(character.getState() & 0x0F);
}

// The first character of the kind over the three teams, in order, that passes the test.
template <class Test>
tCharacter* findFirstOfKind(uint32_t kind, Test test) {
    const sCharacter* characters = sCharacter::get();
    if (!characters) return nullptr;
    for (size_t team = 0; team < sCharacter::kTeamCount; ++team) {
        for (tCharacter* member : characters->getTeam(team).getMembers()) {
            if (member->mNameHash == kind && test(*member)) return member;
        }
    }
    return nullptr;
}

}  // namespace

// --- the duck door ---

uint8_t tBgHomeOut::selectDoorState(uint8_t paddyStep, bool doorOpen) {
    // Outside the growing step the door bit is ignored, so even an open door gives the look
    // prompt.
    if (paddyStep != kGrowingStep) return 0;
    return doorOpen ? 2 : 1;
}

void tBgHomeOut::applyAigamoDoor() {
    if (!mpDuckPen) return;
    const float v = mDoorEasing.mCurrent;
    // Height and tilt follow the same value: at 0.5 the door stands at 1877 + 4.5 = 1881.5 and is
    // tilted by -45 degrees.
    mpDuckPen->mPosition.y = kDoorClosedHeight + kDoorRise * v;
    mpDuckPen->mRotation.x = kDoorTilt * v;
    mpDuckPen->mbDirty = true;
    if (cBoRendererManager* renderer = getRendererManager()) renderer->addObject(mpDuckPen);
}

void tBgHomeOut::moveAigamoDoor(float target, int32_t frames, uint8_t curve, float param) {
    // Already at the target: the value is set directly and no motion is played.
    if (mDoorEasing.mCurrent == target) {
        mDoorEasing.setValue(target);
        return;
    }
    // Starts from the current value, not from the opposite end, so a door reversed halfway turns
    // back without a jump.
    mDoorEasing.play(Vx::iEasing::Normal, static_cast<float>(frames), curve, param, mDoorEasing.mCurrent,
                     target, true);
}

void tBgHomeOut::resetAigamoDoor() {
    ++mResetAigamoDoorCount;
    mDoorEasing.setValue(isDoorBitSet() ? 1.0f : 0.0f);
    applyAigamoDoor();
    const sCharacter* characters = sCharacter::get();
    if (!characters) return;
    for (tCharacter* member : characters->getTeam(kDuckTeam).getMembers()) {
        // Ducks already dying or further along are left to finish.
        if (member->mNameHash == kKindKamo && taskState(*member) < Vx::Task::STATE_DYING) member->kill();
    }
}

void tBgHomeOut::updateDoorPrompt() {
    if (getFrameCount() <= 1) return;
    const cSpecTanbo* paddy = sSpec::get() ? sSpec::get()->getTanbo() : nullptr;
    const uint8_t state = selectDoorState(paddy ? paddy->getCurrentSoilwork() : 0, isDoorBitSet());
    // The text is looked up and set only when the state changes, not on each frame.
    if (state == mDoorState) return;
    mDoorState = state;
    const iBgObject* door = findBgObject(kDuckDoorName);
    const cEventObject* event = door ? door->mpEventObject.get() : nullptr;
    auto* prompt =
        event
            ? dynamic_cast<cEvComInRangeAction*>(event->findComponent(iEventComponent::TYPE_IN_RANGE_ACTION))
            : nullptr;
    if (!prompt) return;
    const DOOR_PROMPT_T& row = kDoorPrompts[state];
    mDoorPrompt = Vx::cResourceCsv::getResourceText(row.mTable, row.mCode);
    prompt->setText(mDoorPrompt);
}

void tBgHomeOut::updateDoorMotion(float dt) {
    if (!mDoorEasing.isActive()) return;
    // The easing advances before the pose is applied, so the frame that ends the motion still
    // writes its final value.
    mDoorEasing.update(dt);
    applyAigamoDoor();
}

// --- the ducks ---

void tBgHomeOut::spawnDucks() {
    ++mSpawnDucksCount;
    mDoorEasing.setValue(isDoorBitSet() ? 1.0f : 0.0f);
    applyAigamoDoor();
    const cSpecNpc* npc = villagers();
    sCharacter* characters = sCharacter::get();
    // The door has been posed by now, so these conditions hold back only the ducks. Bit 1 of the
    // flag blocks new ones, and bit 0 is the door.
    if (!sAction::getAction() || !characters || !npc || !cSpecNpc::isKachikugoyaOpen() ||
        (npc->mAigamoFlag & 2u))
        return;
    uint8_t live = 0;
    for (const tCharacter* member : characters->getTeam(kDuckTeam).getMembers()) {
        // Dying ducks don't count, so their replacements can be made while they are still in the
        // list.
        if (member->mNameHash == kKindKamo && taskState(*member) < Vx::Task::STATE_DYING) ++live;
    }
    if (live >= kDucksKept) return;
    // Any place but the paddy counts as the pen.
    const bool inPaddy = npc->mDucksOut.load() == 1;
    const iBgObject* door = findBgObject(kDuckDoorName);
    const Vx::Vec3 pen = door ? door->mPosition : kDuckPenFallback;
    // Starts at the live count and so makes only the shortfall: with 7 live ducks, 3 are added.
    for (uint8_t i = live; i < kDucksKept; ++i) {
        cChrCreateParamEnemy param(kDuckTeam, "Kamo");
        const uint32_t phase = static_cast<uint32_t>(
            Vx::randomInt(std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
        // One random phase gives both sine and cosine, which puts the duck on a circle of radius
        // r. In the paddy the circle is centred on x = 0, z = 0; otherwise it is centred on the
        // door's position, or on the fallback point when there is no door object.
        const float s = Vx::fastSin(phase);
        const float c = Vx::fastSin(phase + kQuarterTurn);
        if (inPaddy) {
            const float r = Vx::randomFloat(kDuckPaddyRadiusMin, kDuckPaddyRadiusMax);
            param.mPos = Vx::Vec3(r * s, kDuckPaddyHeight, r * c);
        } else {
            const float r = Vx::randomFloat(kDuckPenRadiusMin, kDuckPenRadiusMax);
            param.mPos = Vx::Vec3(pen.x + r * s, pen.y, pen.z + r * c);
        }
        param.mAngle = Vx::Vec3(0.0f, Vx::randomFloat(-180.0f, 180.0f), 0.0f);
        characters->createCharacterInstance(param);
    }
}

// --- the ox ---

bool tBgHomeOut::spawnOx() {
    if (!sAction::getAction() || !cSpecNpc::isUshiOpen()) return false;
    NPC_SPAWN_REQUEST_T request;
    // A dying ox is passed over. If no other is found the pointer is null, and the request asks
    // for a new ox instead of moving one.
    request.mpCharacter = findFirstOfKind(
        kKindUshi, [](const tCharacter& ox) { return taskState(ox) < Vx::Task::STATE_DYING; });
    request.mName = "Ushi";
    request.mColorVariation = 0;
    request.mPosition = kOxPosition;
    request.mRotation = kOxRotation;
    request.mAnmNo = isNight() ? kOxNightAction : 0;
    cSpecNpcPeople::spawnCharacterInternal(request);
    return true;
}

void tBgHomeOut::updateOxAtDayNight() {
    const sSpec* spec = sSpec::get();
    const cSpecDate* date = spec ? spec->getDate() : nullptr;
    // Acts only while the date carries the day/night change flag, so the ox's action isn't
    // requested again on every frame.
    if (!date || !(date->mFlags & cSpecDate::FLAG_DAYNIGHT_CHANGED)) return;
    tCharacter* ox = findFirstOfKind(kKindUshi, [](const tCharacter&) { return true; });
    // An ox the player controls keeps its own action.
    if (!ox || ox->isPlayer()) return;
    ox->mActionRequest = {1, static_cast<int16_t>(date->isDaytime() ? 0 : kOxNightAction)};
}

// --- the welcome dog ---

void tBgHomeOut::welcomeDog() {
    const sAction* action = sAction::getAction();
    // The welcome needs both an arrival from the world map and a stage that has run for less than
    // kWelcomeFrames.
    if (!action || action->mStage.mPrevArea.mBgName != kWelcomeFrom || getElapsedTime() >= kWelcomeFrames)
        return;
    const iBgObject* locator = findBgObject(kWelcomeLocator);
    const sCharacter* characters = sCharacter::get();
    const tCharacter* player = characters ? characters->getPlayer() : nullptr;
    if (!locator || !player) return;
    const Vx::Vec3 entrance = getDatabase().findLocatorByName(kEntranceLocator).mPosition;
    if (Vx::Vec3::length(player->getPosition() - entrance) > kWelcomeDistance) return;
    std::vector<tCharacter*> dogs;
    for (tCharacter* member : characters->getTeam(0).getMembers()) {
        if (member->mNameHash == kKindInu) dogs.push_back(member);
    }
    // Must come before the remainder below, which would otherwise divide by zero.
    if (dogs.empty()) return;
    const sSpec* spec = sSpec::get();
    const cSpecDate* date = spec ? spec->getDate() : nullptr;
    const int32_t day = date ? date->mDate.getDayIndex() : 0;
    const int32_t count = static_cast<int32_t>(dogs.size());
    // The day picks the dog, so the choice holds all day and moves on the next. With 3 dogs, day 7
    // gives index 1. The added count keeps a negative day in range: -1 gives -1 + 3 = 2.
    tCharacter* dog = dogs[static_cast<size_t>(((day % count) + count) % count)];
    dog->mActionRequest = {1, 0};
    dog->setPosition(locator->mPosition);
    dog->mAngle = locator->mRotation;
    if (dog->mAi) dog->mAi->reset();
}
