/*
 * Drives an enemy's gauge, its glide to the entry point and its HP notices, and turns spawn data
 * into characters. For the glide, startEntry arms mEntryTimer and update advances it each frame
 * until it goes back to -1; mEntryTarget has to be set beforehand. Notices are polled against the
 * character's life, and requestAction only leaves an action request on the character. A spawn
 * record is decoded into a description, from which chrEnemy_spawn builds the creation record for
 * sCharacter.
 */
#include "character/cChrEnemy.h"

#include <cstring>

#include "character/cChrStatus.h"
#include "character/cChrTarget.h"
#include "character/iChrCreateParam.h"
#include "character/iChrLife.h"
#include "character/sCharacter.h"
#include "character/tCharacter.h"
#include "flow/sAction.h"
#include "hud/sHud.h"
#include "hud/tScriptCmdHud.h"
#include "system/Hash.h"
#include "system/sLogger.h"

namespace {

constexpr uint16_t kLandingAction = 13;
// Colour and body take 4 bytes each and the six floats 24: 4 + 4 + 24 = 32.
constexpr size_t kSpawnRecordTail = 32;

}  // namespace

cChrEnemy::cChrEnemy(tCharacter* owner, const CHR_ENEMY_BLOCK_T& block)
    : mpOwner(owner), mBlock(block), mFlags(block.mKind), mFlags2(block.mValue) {}

cChrEnemy::~cChrEnemy() {
    // Only a gauge spawned by update has its id here; the boss gauge is found by name and is not
    // closed.
    if (mGaugeId == 0) return;
    if (sHud* hud = sHud::get()) hud->killScript(static_cast<int32_t>(mGaugeId));
}

void cChrEnemy::update() {
    if (!mpOwner) return;
    tCharacter& owner = *mpOwner;
    if (!mbGaugeSpawned) {
        // A boss without a gauge number gets the ordinary gauge.
        if ((owner.getFlagWord(0) & tCharacter::CHR_FLAG_BOSS) && mBossGauge != kNoBossGauge) {
            showBossGauge();
        } else if (sHud* hud = sHud::get()) {
            sHud::SPAWN_ARGS_T args;
            args.mInts = {static_cast<int32_t>(owner.getId())};
            if (tScriptCmdHud* gauge =
                    hud->spawnInternal(Vx::hashString(kGaugeScript), &args, kGaugeGroup, false))
                mGaugeId = static_cast<uint32_t>(gauge->getTaskId());
        }
        // Set even when no gauge came up, so later frames do not try again.
        mbGaugeSpawned = 1;
    }

    if (mEntryTimer < 0.0f) return;
    // A hit ends the glide where the character is, with z put to 0, instead of carrying it on to
    // the target.
    if ((owner.getFlagWord(1) & tCharacter::ACT_FLAG_DAMAGE) ||
        (owner.getFlagWord(2) & tCharacter::STATE_FLAG_DAMAGE)) {
        Vx::Vec3 position = owner.getPosition();
        position.z = 0.0f;
        owner.setPosition(position);
        mEntryTimer = -1.0f;
        return;
    }
    // With a frame delta of 1 each call adds 0.125, so the eighth reaches 1 and sets the exact
    // target; a larger step cannot overshoot it.
    mEntryTimer += owner.getFrameDelta() * kEntryStep;
    if (mEntryTimer < 1.0f) {
        owner.setPosition(mEntryStart + (mEntryTarget - mEntryStart) * mEntryTimer);
    } else {
        owner.setPosition(mEntryTarget);
        mEntryTimer = -1.0f;
    }
}

void cChrEnemy::startEntry() {
    if (!mpOwner) return;
    tCharacter& owner = *mpOwner;
    if (owner.mAction == kLandingAction) {
        mEntryStart = owner.getPosition();
        mEntryTimer = 0.0f;
    } else {
        Vx::Vec3 position = owner.getPosition();
        position.z = 0.0f;
        owner.setPosition(position);
    }
    const cChrTarget* target = owner.mTarget.get();
    // Only a target at a greater x gives -90; no target, or one at the same x, gives 90.
    const bool right = target && !target->isNone() && target->getCenterPoint().x > owner.mCenter.x;
    owner.mAngle.y = right ? -90.0f : 90.0f;
}

void cChrEnemy::setBossGauge(uint8_t number) {
    mBossGauge = number;
    showBossGauge();
}

void cChrEnemy::showBossGauge() {
    sHud* hud = sHud::get();
    if (!hud) return;
    // Held across lookup and message, because the gauge pointer is still used after findScript
    // returns.
    Vx::cScopedLock lock(hud);
    tScriptCmdHud* gauge = hud->findScript(kBossGaugeScript);
    if (!gauge) return;
    const tCharacter::SCRIPT_MESSAGE_T message(3, 0, {static_cast<uint32_t>(gauge->getTaskId()), 0u, 0u});
    gauge->receiveMessage(message);
}

// --- cChrNotice ------------------------------------------------------------------------------

bool cChrNotice::cRequireHp::check(const tCharacter& character) const {
    // Without a status or a life the test fails and the notice stays unfired for a later frame.
    // The threshold is inclusive.
    const iChrLife* life = character.mStatus ? character.mStatus->getLife(mLife) : nullptr;
    return life && life->getHpRate() <= mThreshold;
}

cChrNotice::cRequireHp* cChrNotice::getRequireHp(const std::string& name, uint8_t group) {
    if (mGroups.size() <= group) mGroups.resize(static_cast<size_t>(group) + 1);
    std::vector<std::unique_ptr<iRequire>>& entries = mGroups[group];
    for (const std::unique_ptr<iRequire>& require : entries) {
        if (require->mName != name) continue;
        // A require of another type may carry the same name; it is passed over.
        if (auto* hp = dynamic_cast<cRequireHp*>(require.get())) return hp;
    }
    auto made = std::make_unique<cRequireHp>();
    made->mName = name;
    // Taken before the move empties made. The object itself stays put when the vector grows, so
    // the pointer lasts as long as the entry.
    cRequireHp* result = made.get();
    entries.push_back(std::move(made));
    return result;
}

void cChrNotice::update(tCharacter& character) {
    for (const auto& group : mGroups) {
        for (const std::unique_ptr<iRequire>& require : group) {
            // Several notices can fire in one pass: a rate falling from 0.9 to 0.2 meets
            // thresholds 0.5 and 0.3 together, and if both use requestAction, the later one's
            // action stands. Callbacks must not add requires, as that could reallocate the vectors
            // being walked.
            if (!require->isFired() && require->check(character)) require->fire(character);
        }
    }
}

void cChrNotice::reset() {
    for (const auto& group : mGroups)
        for (const std::unique_ptr<iRequire>& require : group) require->reset();
}

void cChrNotice::requestAction(tCharacter& character, iRequire& require) {
    // The notice is already marked as fired by now, so the dropped action does not come back
    // before a reset.
    if (character.getFlagWord(0) & tCharacter::CHR_FLAG_DEAD) return;
    const auto* hp = dynamic_cast<const cRequireHp*>(&require);
    if (!hp) return;
    character.mActionRequest.mKind = 3;
    character.mActionRequest.mAction = static_cast<int16_t>(hp->mAction);
}

// --- Enemy spawn -----------------------------------------------------------------------------

bool chrEnemy_readSpawnRecord(const uint8_t* record, const uint8_t* end, CHR_SPAWN_DESC_T& desc) {
    if (!record || !end || record >= end) return false;
    const size_t available = static_cast<size_t>(end - record);
    const void* terminator = std::memchr(record, 0, available);
    if (!terminator) return false;
    const size_t nameLength = static_cast<size_t>(static_cast<const uint8_t*>(terminator) - record);
    // Rounds up with room for the terminator: 3 letters take 4 bytes, 4 letters take 8.
    const size_t nameWords = (nameLength + 4) / 4 * 4;
    // The first test protects the second, whose unsigned subtraction would wrap if the padded name
    // were longer than the bytes.
    if (nameWords > available || available - nameWords < kSpawnRecordTail) return false;
    const uint8_t* tail = record + nameWords;
    uint32_t color = 0;
    uint32_t body = 0;
    float values[6] = {};
    std::memcpy(&color, tail, 4);
    std::memcpy(&body, tail + 4, 4);
    std::memcpy(values, tail + 8, sizeof(values));
    // desc is written only after every check, so a failed read leaves it as it was. Team, ground
    // and status are not in the record and keep their values.
    desc.mName.assign(reinterpret_cast<const char*>(record), nameLength);
    desc.mColor = static_cast<uint8_t>(color);
    desc.mBody = static_cast<uint8_t>(body);
    desc.mPos = Vx::Vec3(values[0], values[1], values[2]);
    desc.mAngle = Vx::Vec3(values[3], values[4], values[5]);
    return true;
}

Vx::Vec3 chrEnemy_scatter(const Vx::Vec3& position, const Vx::Vec3& scatter) {
    // Separate statements fix the order of the draws; as constructor arguments they would be
    // evaluated in an unspecified order.
    const float dz = sAction::getRandomFloat(-scatter.z, scatter.z);
    const float dy = sAction::getRandomFloat(-scatter.y, scatter.y);
    const float dx = sAction::getRandomFloat(-scatter.x, scatter.x);
    return Vx::Vec3(position.x + dx, position.y + dy, position.z + dz);
}

tCharacter* chrEnemy_spawn(const CHR_SPAWN_DESC_T& desc) {
    cChrCreateParamEnemy param(desc.mTeam, desc.mName.c_str());
    param.mColor = desc.mColor;
    param.mBody = desc.mBody;
    param.mPos = desc.mPos;
    param.mAngle = desc.mAngle;
    param.mGround = desc.mGround;
    // Without an override, the status block the creation record was built with stands.
    if (desc.mStatus) param.mStatus = *desc.mStatus;
    sCharacter* characters = sCharacter::get();
    tCharacter* character = characters ? characters->createCharacterInstance(param) : nullptr;
    if (!character) {
        VX_WARNING("Enemy spawn failed. %s, Color:%d, Body:%d", desc.mName.c_str(),
                   static_cast<int>(desc.mColor), static_cast<int>(desc.mBody));
    }
    return character;
}
