/*
 * Runs the controlled character on top of tCharacter, with the saved character state in mSpec as
 * its source for equipment, attack, defense and skills. The constructor leaves two callbacks in
 * that state, so later equipment changes reach onEquip and onUnequip, while start replays what is
 * already worn. updateTimers chooses the move kind and run time that getMoveSpeed turns into a
 * speed, and updateB finds the battle centre. A special attack takes two steps: onSpecialAttack
 * notes the slot, then beginAction charges for it if the action matches. Accessory visibility is
 * shared state, because getActiveWeaponSet reads it to tell which weapon counts for attack and
 * weapon kind.
 */
#include "character/tPlayer.h"

#include <algorithm>
#include <cstdio>

#include "character/ChrJsonShape.h"
#include "character/cChrAbility.h"
#include "character/cChrAccessory.h"
#include "character/cChrCmdCombo.h"
#include "character/cChrDatabase.h"
#include "character/sCharacter.h"
#include "flow/sAction.h"
#include "graphics/sPrint.h"
#include "heroine/cloth/cChrRizavodi.h"
#include "items/iEquipDatabase.h"
#include "items/iSkill.h"
#include "items/iSkillDatabase.h"
#include "quest/iRTTicket.h"
#include "sConfig.h"
#include "stage/cBgDatabase.h"
#include "stage/sBg.h"
#include "stage/tBg.h"
#include "state/cSpecCharacter.h"
#include "state/cSpecEvent.h"
#include "state/cSpecPlayData.h"
#include "state/sSpec.h"
#include "system/Hash.h"
#include "system/JsonGetters.h"
#include "system/sLogger.h"

namespace {

// Compared with mNameHash; under another name, weapons and head pieces are not loaded as
// accessories.
constexpr uint32_t kHeroineHash = Vx::hashStringConst("Yorune");
// Scene flag bits of the running game: 3 keeps enemies from counting as engaged; 19 and 20
// keep the head accessories as they are.
constexpr uint32_t kSceneNoBattle = 1u << 3;
constexpr uint32_t kSceneHeadFrozen = (1u << 19) | (1u << 20);
// Demo flag bit 5: the configuration's hiding reasons are not applied.
constexpr uint32_t kDemoKeepHead = 1u << 5;
constexpr uint16_t kHomeStageFlag = 1u << 8;

// Indexed by MOVE_KIND, so the order must follow that enum.
const char* const kMoveNames[3] = {"Walk", "Run", "Sprint"};
// Indexed by mAct, 0 to 8; the debug print leaves the name blank for higher values.
const char* const kActNames[9] = {"Standard", "Taokoshi", "Senbetsu", "Yoha",    "Jyosou",
                                  "Syukaku",  "Hasagake", "Dakkoku",  "Momisuri"};
// The index is the bit number: bit 0 is "ZuroSwordOff" and bit 13 "HasagakeCarry". From bit 14 on,
// the base class gives the name.
const char* const kUserFlagNames[14] = {
    "ZuroSwordOff",  "RizavodiBeginLever", "RizavodiTarget", "RizavodiStickWall", "RizavodiStickCeil",
    "RizavodiSwing", "RizavodiBarrier",    "SoilworkMove",   "SoilworkSubStop",   "SoilworkSkillEnable",
    "IneLook",       "StoneRemove",        "Jyosou",         "HasagakeCarry"};

// The callbacks the player leaves in the saved state; a player that goes clears them only
// while they are still its own.
struct EquipHook {
    // A plain pointer that does not keep the player alive, which is why kill and the destructor
    // take the hooks back.
    tPlayer* mpPlayer;
    // One type serves both callbacks, so ownsHook can recognise either; the item is ignored when
    // this is false.
    bool mbEquip;
    void operator()(uint8_t slot, cDbItem* item) const {
        if (mbEquip)
            mpPlayer->onEquip(slot, item);
        else
            mpPlayer->onUnequip(slot);
    }
};

bool ownsHook(const cSpecCharacter::EquipCallback& callback, const tPlayer* player) {
    // target yields null for an empty callback or one holding another type, so a foreign callback
    // is never taken for this player's.
    const EquipHook* hook = callback.target<EquipHook>();
    return hook && hook->mpPlayer == player;
}

// Folds three cases into one null result: no item, no database record, and a record that is not an
// equipment record. Callers need a single test.
const iEquipDatabase* equipEntry(const cDbItem* item) {
    return item ? dynamic_cast<const iEquipDatabase*>(item->getDatabase()) : nullptr;
}

bool endsWith(const std::string& text, const char* tail) {
    const size_t n = std::char_traits<char>::length(tail);
    // The size test must come first: for a two-letter text and "_1H", size minus 3 would wrap
    // around to a huge position.
    return text.size() >= n && text.compare(text.size() - n, n, tail) == 0;
}

// The rows of one array member; none, with a log line naming the file, when the member is not
// an array or one of its elements is not an object. Rows past the table are dropped with a
// warning.
std::vector<const picojson::object*> blockRows(const picojson::object& block, const char* key, size_t max,
                                               const std::string& path) {
    return chrJson::exRows(
        block, key, max,
        [&](size_t count) {
            VX_WARNING("tPlayer::cDatabaseEx: \"%s\" has %zu rows, the rows past %zu are ignored (%s)", key,
                       count, max, path.c_str());
        },
        [&](bool notArray) {
            if (notArray)
                VX_ERROR("tPlayer::cDatabaseEx: \"%s\" is not an array (%s)", key, path.c_str());
            else
                VX_ERROR("tPlayer::cDatabaseEx: \"%s\" holds a non-object (%s)", key, path.c_str());
        });
}

}  // namespace

// --- Record block ----------------------------------------------------------------------------

tPlayer::cDatabaseEx::cDatabaseEx(const picojson::object& block, const std::string& path) {
    // A row's place in the array is its colour index, the one getMoveSpeed looks up, so reordering
    // rows changes who gets which speed. Entries without a row keep the defaults: walk speed 0
    // here, 100 HP and 40 attack for the dark rows.
    const auto colors = blockRows(block, "ColorVariation", kColorCount, path);
    for (size_t i = 0; i < colors.size(); ++i) {
        Vx::jsonGetFloat(mColors[i].mWalkSpeed, *colors[i], "mWalkSpeed");
        Vx::jsonGetRangeFloat(mColors[i].mRunSpeed, *colors[i], "mRunSpeed");
        Vx::jsonGetRangeFloat(mColors[i].mRunMotionSpeed, *colors[i], "mRunMotionSpeed");
    }
    const auto darks = blockRows(block, "DarkYorune", kDarkCount, path);
    for (size_t i = 0; i < darks.size(); ++i) {
        Vx::jsonGetU32(mDarks[i].mHp, *darks[i], "mHp");
        Vx::jsonGetS16(mDarks[i].mAttack, *darks[i], "mAttack");
    }
}

// --- Life cycle -------------------------------------------------------------------------------

tPlayer::tPlayer(const cChrDatabase* database) : tCharacter(database) {
    // Room for both trackers up front, so adding the right foot does not move the left one.
    mFootLands.reserve(2);
    mFootLands.emplace_back(this, "L_Foot", Vx::Vec3(10.0f, 0.0f, 0.0f));
    mFootLands.emplace_back(this, "R_Foot", Vx::Vec3(10.0f, 0.0f, 0.0f));
    sSpec* spec = sSpec::get();
    // Stays null when there is no saved state; the methods that use mSpec test it and fall back to
    // the base class or do nothing.
    mSpec = spec ? spec->getCharacter() : nullptr;
    if (mSpec) {
        // Assignment replaces the hooks of an earlier player, so the player built last is the one
        // told about equipment changes.
        mSpec->mEquipCallback = EquipHook{this, true};
        mSpec->mUnequipCallback = EquipHook{this, false};
    }
}

tPlayer::~tPlayer() {
    mSkillWatchers.clear();
    mWeaponsA.clear();
    mWeaponsB.clear();
    // A player torn down without a kill must not leave the saved state calling it.
    sSpec* spec = sSpec::get();
    // The state is fetched afresh and compared before mSpec is followed, because the saved state
    // may have been replaced or dropped while this player lived.
    if (mSpec && spec && spec->getCharacter() == mSpec) {
        // If another player has installed its hooks since, they stay in place.
        if (ownsHook(mSpec->mEquipCallback, this)) mSpec->mEquipCallback = nullptr;
        if (ownsHook(mSpec->mUnequipCallback, this)) mSpec->mUnequipCallback = nullptr;
    }
}

void tPlayer::start() {
    // Items worn before this player was built sent it no callback, so they are shown here.
    applyEquipment();
}

void tPlayer::kill() {
    tCharacter::kill();
    mSkillWatchers.clear();
    sSpec* spec = sSpec::get();
    // The hooks go at kill already, since the object may be destroyed later. The destructor
    // repeating this does no harm: an emptied callback no longer passes ownsHook.
    if (mSpec && spec && spec->getCharacter() == mSpec) {
        if (ownsHook(mSpec->mEquipCallback, this)) mSpec->mEquipCallback = nullptr;
        if (ownsHook(mSpec->mUnequipCallback, this)) mSpec->mUnequipCallback = nullptr;
    }
}

void tPlayer::reset(uint8_t arg) {
    tCharacter::reset(arg);
    mInBattle = 0;
    mPendingSkillSlot = kNoSkillSlot;
    mMoveKind = MOVE_WALK;
    mRunTime = 0.0f;
    // Far beyond the 10-frame grace of updateMoveKind, so a reset character starts out walking and
    // not in the tail of a run.
    mRunIdleTime = 1000.0f;
    mBattleCenter = Vx::Vec3();
    mHeadHideRequest = 0;
    mWpIdleTime = 0.0f;
    mWpRefund = 0.0f;
    mWpRefundTime = 0.0f;
    for (SKILL_USE_T& use : mSkillUse) use = SKILL_USE_T();
    mHungry = getBonusContents("Hungry");
    // Both pointers may be null, as getBonusContents gives nothing without abilities.
    mHpAdd = mHungry ? mHungry->getBuff(0) : nullptr;
    mHpRecoverTime = 0.0f;
    // Cleared first so that a reset on a harder difficulty does not keep the container found on
    // easy.
    mGuts = nullptr;
    if (isEasy()) {
        mGuts = getBonusContents("Guts");
        if (mGuts) mGuts->getBuff(5);
    }
}

void tPlayer::resetMoveLimits() {
    tCharacter::resetMoveLimits();
    // The work act and the head hide request are dropped here, so code that still wants them must
    // set them again afterwards.
    mAct = 0;
    mSysFlag &= ~SYS_FLAG_BARE_FEET_NOW;
    mHeadHideRequest = 0;
    mCameraId = 0;
}

bool tPlayer::isEasy() {
    const sSpec* spec = sSpec::get();
    const cSpecPlayData* play = spec ? spec->getPlayData() : nullptr;
    // Difficulty 0 is the easy one; without saved play data the answer is false.
    return play && play->mBattleDiffic == 0;
}

cChrAbilityContents* tPlayer::getBonusContents(const char* name) {
    return mAbility ? mAbility->getContents(name, Vx::hashString(name)) : nullptr;
}

// --- Phases -----------------------------------------------------------------------------------

void tPlayer::updateA() {
    // Runs ahead of the base step, so a hide request raised during that step is seen by this call
    // on the next frame at the earliest.
    if (mNameHash == kHeroineHash) updateHeadAccessories();
    // Whole frames are compared so the marker is tested once per frame number, even when time runs
    // slowly. Going from 59.4 to 59.9 skips the test, and from 59.9 to 60.4 runs it with 60.
    // Without this, one frame number could fire the marker twice.
    const auto before = static_cast<int32_t>(mAge);
    tCharacter::updateA();
    updateHunger();
    updateGuts();
    updateWpRefund(getFrameDelta());
    for (cChrLand& foot : mFootLands) foot.update();
    if (sSpec* spec = sSpec::get(); spec && spec->getEvent())
        spec->getEvent()->dispatchMessage(cRTTicketReach::cMessage(mCenter));
    updateWaterBonus();
    const auto after = static_cast<int32_t>(mAge);
    if (after > before) updateTreasureMarker(after);
}

void tPlayer::updateB() {
    tCharacter::updateB();
    // Cleared before the search, so with no engaged enemy, or with the scene flag set, she is out
    // of battle and the centre is zero.
    mBattleCenter = Vx::Vec3();
    mInBattle = 0;
    const sAction* action = sAction::getAction();
    const sCharacter* characters = sCharacter::get();
    if (characters && !(action && (action->mScene.mSceneFlags & kSceneNoBattle))) {
        Vx::Vec3 sum;
        uint32_t count = 0;
        for (const tCharacter* enemy : characters->getTeam(1).view()) {
            // Enemies flagged as far or as not to be focused neither start a battle nor pull the
            // centre.
            if (!enemy || (enemy->getFlagWord(2) & STATE_FLAG_FAR) ||
                (enemy->getFlagWord(3) & SWITCH_FLAG_NO_FOCUS))
                continue;
            const float height = enemy->mDatabase ? static_cast<float>(enemy->mDatabase->mHeight) : 0.0f;
            // Two enemies at x 0 and 100, both at y 0 and 160 high, add up to (100, 240, 0), which
            // halves to a centre of (50, 120, 0).
            sum = sum + enemy->getPosition() + Vx::Vec3(0.0f, 0.75f * height, 0.0f);
            ++count;
        }
        // Also keeps the division below from meeting a zero count.
        if (count > 0) {
            mInBattle = 1;
            mBattleCenter = sum * (1.0f / static_cast<float>(count));
        }
    }
    updateSkillWatchers();
}

void tPlayer::updateTimers(float dt) {
    tCharacter::updateTimers(dt);
    updateMoveKind(dt);
    updateSkillClocks(dt);
    updateHpRecovery(dt);
}

// Two clocks decide the kind: mRunTime counts how long the run has lasted, mRunIdleTime how long
// since the stick was last pushed far. Short lapses do not end a run and still count towards the
// sprint. With dt 1, 85 frames pushed and 5 released bring mRunTime to 90, which is a sprint.
void tPlayer::updateMoveKind(float dt) {
    const bool neutral = (getFlagWord(2) & STATE_FLAG_DEFAULT) != 0;
    const bool walkOnly = mSpec && (mSpec->mFlags & cSpecCharacter::FLAG_NO_RUN);
    const float strength = mInput ? mInput->mStrength : 0.0f;
    // Needs the neutral state, a tilt of at least two thirds and no walk-only flag from the saved
    // state; a missing input counts as tilt 0.
    const bool pushed = neutral && strength >= 2.0f / 3.0f && !walkOnly;
    bool running = true;
    if (pushed) {
        mRunIdleTime = 0.0f;
    } else {
        mRunIdleTime += dt;
        // With dt 1 the run survives nine frames without a push and ends on the tenth.
        running = mRunIdleTime < 10.0f;
    }
    if (running) {
        const uint8_t was = mMoveKind;
        mRunTime += dt;
        if (mRunTime < kSprintFrames) {
            // Past 90 frames two cases still hold her at a run: a run that reaches the limit while
            // floating, and a player busy with one of the work acts 1 to 8. A sprint begun on the
            // ground carries on through the air, because the first case asks for the previous kind
            // to be a run.
            mMoveKind = MOVE_RUN;
        } else if ((was == MOVE_RUN && (getFlagWord(1) & ACT_FLAG_FLOAT)) ||
                   (isPlayer() && mAct >= 1 && mAct <= 8)) {
            mMoveKind = MOVE_RUN;
        } else {
            mMoveKind = MOVE_SPRINT;
        }
    } else {
        mRunTime = 0.0f;
        // A tilt between one and two thirds runs without building up time: at 0.5 the kind is
        // MOVE_RUN with mRunTime 0, so getMoveSpeed gives the lowest run speed.
        mMoveKind = neutral && strength >= 1.0f / 3.0f && !walkOnly ? MOVE_RUN : MOVE_WALK;
    }
}

float tPlayer::getMoveSpeed(uint8_t index) const {
    const auto* block = mDatabase ? dynamic_cast<const cDatabaseEx*>(mDatabase->mEx.get()) : nullptr;
    // The base speed table serves records without a player block, and this one action whatever the
    // record holds.
    if (!block || mAction == kRecordSpeedAction) return tCharacter::getMoveSpeed(index);
    // The low four bits of mColor choose the row, capped at the last: 0x12 reads row 2, and 0x07
    // reads row 4.
    const cDatabaseEx::COLOR_T& row =
        block->mColors[std::min<uint8_t>(mColor & 0x0F, cDatabaseEx::kColorCount - 1)];
    float speed = 1.0f;
    switch (index) {
        case MOVE_WALK:
            speed = row.mWalkSpeed;
            break;
        case MOVE_RUN: {
            // A run from 4 to 8 gives 6 after 45 frames. At 90 it meets the sprint speed, so the
            // change of kind makes no jump; the clamp holds a run that lasts longer at that top
            // speed.
            const float t = std::clamp(mRunTime / kSprintFrames, 0.0f, 1.0f);
            speed = row.mRunSpeed.mMin + (row.mRunSpeed.mMax - row.mRunSpeed.mMin) * t;
            break;
        }
        case MOVE_SPRINT:
            speed = row.mRunSpeed.mMax;
            break;
        default:
            // An index outside the three kinds keeps speed 1 before the rate is applied.
            break;
    }
    return speed * mMoveSpeedRate;
}

void tPlayer::beginAction() {
    tCharacter::beginAction();
    // Bits 2 to 6, 8, 9, 11 and 12 of flag word 7 last for one action; bits 7 and 10 are left
    // alone.
    clearFlag(7, (1u << 2) | (1u << 3) | (1u << 4) | (1u << 5) | (1u << 6) | (1u << 8) | (1u << 9) |
                     (1u << 11) | (1u << 12));
    // 255 matches neither set, so both are hidden. An action that wants a weapon must show its set
    // after this point, and until then getActiveWeaponSet answers 2.
    showWeaponSet(255);
    // kNoSkillSlot is 255 and fails the range test, so an action without a pending skill pays
    // nothing.
    if (mPendingSkillSlot < kSkillSlotCount && mSpec) {
        cSkillAttack* skill = mSpec->mSkillAttacks[mPendingSkillSlot];
        const cSkillAttackDatabase* entry = getSkillDatabase(mPendingSkillSlot);
        // WP is taken and XP given only when the action that starts is the skill's own.
        if (skill && entry && entry->mAnmNo == mAction) {
            payForSkill(mPendingSkillSlot);
            skill->addXp(static_cast<float>(entry->mXpShot));
        }
        // Dropped even when the action did not match, so a later action cannot be charged for an
        // old command.
        mPendingSkillSlot = kNoSkillSlot;
    }
    // Watchers are marked as done and stay in the list.
    for (cAttackSkillWatcher& watcher : mSkillWatchers) watcher.mDone = 1;
}

void tPlayer::onSpecialAttack(cChrCmdSpatk& command) {
    // Only notes the slot; the price falls due in beginAction. A command without a valid slot
    // leaves an earlier note untouched.
    if (command.mEntry.mSkillSlot < kSkillSlotCount) mPendingSkillSlot = command.mEntry.mSkillSlot;
}

void tPlayer::cancelCommands() {
    if (mCmdSpatk) mCmdSpatk->reset();
    if (mCmdCombo) mCmdCombo->reset();
}

void tPlayer::clearFrameRequests() {
    tCharacter::clearFrameRequests();
    // While either flag word says she floats, the used marks stay, so a slot used in the air
    // remains marked until she is down.
    if ((getFlagWord(1) & ACT_FLAG_FLOAT) || (getFlagWord(2) & STATE_FLAG_FLOAT)) return;
    for (SKILL_USE_T& use : mSkillUse) use.mbUsed = 0;
}

uint8_t tPlayer::getWeaponKind() const {
    if (!mSpec) return 255;
    // The kind belongs to the weapon set now visible. Results 0 to 4 pass through, and 255 stands
    // for none, as it does without saved state.
    const uint8_t kind = mSpec->calcAttributeResist(getActiveWeaponSet());
    return kind >= 5 ? 255 : kind;
}

uint16_t tPlayer::getAttack() const {
    if (!mSpec) return tCharacter::getAttack();
    // Follows the visible weapon set, so hiding or switching weapons changes the set passed in.
    return mSpec->calcAttack(0, getActiveWeaponSet());
}

uint16_t tPlayer::getDefense(uint8_t kind) const {
    if (!mSpec) return tCharacter::getDefense(kind);
    // Defense kind 3 reads parameter 2; the other kinds share parameter 1.
    return mSpec->calcParameter(kind == 3 ? 2 : 1);
}

void tPlayer::onHitTaken(iChrLife* life, DAMAGE_T& damage, const Vx::Vec3& contact,
                         const Vx::Vec3& direction) {
    // The cloth gets the damage before the base step, which receives it by reference and could
    // alter it.
    if (cChrRizavodi* cloth = getRizavodi()) cloth->chargeBurst(damage);
    tCharacter::onHitTaken(life, damage, contact, direction);
}

std::string tPlayer::getUserFlagName(uint32_t bit) const {
    if (bit < std::size(kUserFlagNames)) return kUserFlagNames[bit];
    return tCharacter::getUserFlagName(bit);
}

Vx::Vec3 tPlayer::getFocusPoint(const Vx::Vec3& offset, bool noRotation) const {
    return localToWorld(offset, noRotation);
}

// --- Equipment --------------------------------------------------------------------------------

void tPlayer::applyEquipment() {
    if (!mSpec) return;
    for (uint8_t slot = 0; slot < cSpecCharacter::kEquipSlotCount; ++slot) {
        // Empty slots are passed over, so this adds what is worn and removes nothing left from
        // before.
        if (cDbItem* item = mSpec->mEquipment[slot]) onEquip(slot, item);
    }
}

void tPlayer::onEquip(uint8_t slot, cDbItem* item) {
    // Slots 0 and 1 are weapons, 2 the body, 3 and 4 the head pieces. showWeapon goes by the
    // item's code and not by the slot.
    switch (slot) {
        case 0:
        case 1:
            showWeapon(item);
            break;
        case 2:
            onBodyEquipped(item);
            break;
        case 3:
        case 4:
            showHeadAccessory(item);
            break;
        default:
            break;
    }
}

void tPlayer::onUnequip(uint8_t slot) {
    // Removal goes by slot alone, so it frees the right accessories as long as "_1H" items sit in
    // slot 0 and other weapons in slot 1.
    switch (slot) {
        case 0:
            // The list holds plain pointers and is emptied before the accessories go, so
            // getActiveWeaponSet cannot read a removed one.
            mWeaponsA.clear();
            removeAccessory(kAccessoryWeaponL);
            removeAccessory(kAccessoryWeaponR);
            break;
        case 1:
            mWeaponsB.clear();
            removeAccessory(kAccessoryWeapon2H);
            break;
        case 3:
            removeAccessory(kAccessoryHead1);
            break;
        case 4:
            removeAccessory(kAccessoryHead2);
            break;
        default:
            break;
    }
}

void tPlayer::showWeapon(cDbItem* item) {
    if (mNameHash != kHeroineHash) return;
    const iEquipDatabase* entry = equipEntry(item);
    if (!entry || entry->getCategory() != 3) return;
    const auto place = [this, entry](uint32_t slot, const char* joint, std::vector<cChrAccessory*>& list) {
        cChrAccessory* accessory = getAccessory(slot);
        // Must be read before the load order below, which gives the accessory its model. A first
        // weapon starts hidden until showWeaponSet reveals it; a replacement keeps the visibility
        // of the one it replaces.
        const bool fresh = !accessory->mModel && accessory->mModelHash == 0;
        accessory->loadModelOrder(entry->mModelPath, joint, Vx::Vec3());
        if (fresh) accessory->mbVisible = 0;
        // Changing weapons reuses the same accessory slot, so the pointer may already be listed.
        if (std::find(list.begin(), list.end(), accessory) == list.end()) list.push_back(accessory);
    };
    // A code ending in "_1H" fills both hands with the same model; any other code gives a single
    // weapon in the right hand.
    if (!endsWith(entry->mCodeText, "_1H")) {
        place(kAccessoryWeapon2H, "R_Weapon", mWeaponsB);
    } else {
        place(kAccessoryWeaponL, "L_Weapon", mWeaponsA);
        place(kAccessoryWeaponR, "R_Weapon", mWeaponsA);
    }
}

void tPlayer::showHeadAccessory(cDbItem* item) {
    if (mNameHash != kHeroineHash) return;
    // Makes the next updateHeadAccessories write visibility and hair again, even if the shown
    // state looks unchanged, because the model may be new.
    mHeadInit = 0;
    const iEquipDatabase* entry = equipEntry(item);
    if (!entry || entry->getCategory() != 4) return;
    const uint8_t position = entry->mSubCategory;
    if (position == 0 || entry->mModelPath.empty()) return;
    if (position > 2) {
        // Slots past the two head pieces belong to other code.
        VX_WARNING("tPlayer::showHeadAccessory: %s has position %u, not a head piece",
                   entry->mCodeText.c_str(), position);
        return;
    }
    // Position 1 gives slot 5, kAccessoryHead1, and position 2 gives slot 6, kAccessoryHead2.
    getAccessory(4u + position)->loadModelOrder(entry->mModelPath, "Head", Vx::Vec3());
}

void tPlayer::showWeaponSet(uint8_t set) {
    // A set's accessories switch together, which lets getActiveWeaponSet judge the set by its
    // first entry.
    for (cChrAccessory* accessory : mWeaponsA) accessory->mbVisible = set == 0 ? 1 : 0;
    for (cChrAccessory* accessory : mWeaponsB) accessory->mbVisible = set == 1 ? 1 : 0;
}

uint8_t tPlayer::getActiveWeaponSet() const {
    if (!mWeaponsA.empty() && mWeaponsA.front()->mbVisible) return 0;
    if (!mWeaponsB.empty() && mWeaponsB.front()->mbVisible) return 1;
    return 2;
}

void tPlayer::updateHeadAccessories() {
    const sAction* action = sAction::getAction();
    // While frozen, mHeadHide keeps its last value, yet the two calls at the end still run, so
    // putting on or taking off a piece still takes effect.
    if (!(action && (action->mScene.mSceneFlags & kSceneHeadFrozen))) {
        mHeadHide = mHeadHideRequest;
        const sConfig* config = sConfig::get();
        // Without a configuration the value is 0, which matches no reason and hides nothing.
        const uint8_t display = config ? config->mAccessoryDisp : 0;
        if (!(action && (action->mDemo.mFlags & kDemoKeepHead)) && display < 4) {
            uint32_t reasons = 0;
            if ((mColor & 0x0F) == 1) reasons |= 1u;
            if (const sBg* bg = sBg::get()) {
                if (const tBg* stage = bg->getCurrentTask();
                    stage && stage->getName() == "Home" && stage->getDatabase().hasStageFlag(kHomeStageFlag))
                    reasons |= 1u;
            }
            // 3 sets bits 0 and 1, hiding both pieces whatever the request was.
            if (display & reasons) mHeadHide = 3;
        }
    }
    applyHeadAccessory(0, kAccessoryHead1, 3);
    applyHeadAccessory(1, kAccessoryHead2, 4);
    // Set after both calls, so a forced refresh reaches both pieces.
    mHeadInit = 1;
}

void tPlayer::applyHeadAccessory(uint8_t bit, uint32_t slot, uint8_t equipSlot) {
    const cDbItem* item = mSpec ? mSpec->mEquipment[equipSlot] : nullptr;
    const uint32_t mask = 1u << bit;
    const bool show = item && !(mHeadHide & mask);
    // Hair and materials are touched only on a change or a forced refresh.
    if (mHeadInit && show == ((mHeadShown & mask) != 0)) return;
    // The accessory may be absent, for instance after its item was taken off; the hair below must
    // still be put back.
    if (cChrAccessory* accessory = findAccessory(slot)) accessory->mbVisible = show ? 1 : 0;
    // The first piece reshapes the hair joints, while the second switches a flag on the front hair
    // materials.
    if (bit == 0) {
        const iEquipDatabase* entry = equipEntry(item);
        adjustHair(show, entry && entry->mCodeText == "Kurumagasa");
    } else if (mModel) {
        for (const char* name : {"Yrn_Hair_Front", "Yrn_Hair_Front_Shadow"}) {
            if (auto* material = mModel->findMaterial(name)) {
                if (show)
                    material->mFlags |= 1u;
                else
                    material->mFlags &= ~1u;
            }
        }
    }
    mHeadShown = show ? (mHeadShown | mask) : (mHeadShown & ~mask);
}

void tPlayer::adjustHair(bool shown, bool kurumagasa) {
    const auto scale = [this](const char* joint, const Vx::Vec3& value) {
        // A model without the joint is skipped.
        if (Vx::cModel::TRANSFORM_OFFSET_T* offset = getJointInfo(joint)) {
            offset->mScaleMode = 2;
            offset->mScale = value;
        }
    };
    const Vx::Vec3 one(1.0f, 1.0f, 1.0f);
    // Hiding the piece writes scale 1 back, which undoes the squeeze.
    scale("Dyn_HairBack", shown ? Vx::Vec3(1.0f, 0.85f, 1.0f) : one);
    scale("Dyn_HairBackRing_LU_1", shown ? Vx::Vec3(0.1f, 0.1f, 0.1f) : one);
    scale("Dyn_HairBackRing_RU_1", shown ? Vx::Vec3(0.1f, 0.1f, 0.1f) : one);
    const Vx::Vec3 mizura = shown && kurumagasa ? Vx::Vec3(0.7f, 0.7f, 1.0f) : one;
    if (!shown || kurumagasa) {
        scale("Dyn_Mizura_LU_1", mizura);
        scale("Dyn_Mizura_RU_1", mizura);
    }
}

// --- Debug ------------------------------------------------------------------------------------

std::vector<std::string> tPlayer::getDebugLines() const {
    std::vector<std::string> lines;
    char text[256];
    // The cap keeps an unexpected move kind inside the three names.
    std::snprintf(text, sizeof(text), "Move : %s\n", kMoveNames[std::min<uint8_t>(mMoveKind, 2)]);
    lines.emplace_back(text);
    std::snprintf(text, sizeof(text), "Act : %d %s\n", mAct,
                  mAct < std::size(kActNames) ? kActNames[mAct] : "");
    lines.emplace_back(text);
    std::snprintf(text, sizeof(text), "HpRecoverTime : %0.0f\n", mHpRecoverTime);
    lines.emplace_back(text);
    static constexpr char kLetters[4] = {'N', 'S', 'U', 'D'};
    const iSkill::TABLES_T& tables = iSkill::getTables();
    // Prints the first four of the eight skill slots, one per letter; an empty slot still gets its
    // line.
    for (uint8_t slot = 0; slot < 4; ++slot) {
        std::string entry;
        const cSkillAttack* skill = mSpec ? mSpec->mSkillAttacks[slot] : nullptr;
        if (skill) {
            const int32_t level = skill->mLevel;
            // At level 3 this reads mXpTable[4]; at the last level, or for a negative one, it
            // shows 0 and stays inside the table.
            const uint32_t next =
                level >= 0 && level + 1 < iSkill::TABLES_T::kXpCount ? tables.mXpTable[level + 1] : 0;
            const iDatabase* db = skill->getDatabase();
            char buffer[160];
            std::snprintf(buffer, sizeof(buffer), "%s : L%d, Xp %u/%u", db ? db->getName().c_str() : "",
                          level, skill->mXp, next);
            entry = buffer;
        }
        std::snprintf(text, sizeof(text), "[%c] %s\n", kLetters[slot], entry.c_str());
        lines.emplace_back(text);
    }
    return lines;
}

void tPlayer::printDebug() const {
    Vx::sPrint* print = Vx::sPrint::get();
    if (!print) return;
    // Passed through "%s" so that a percent sign in a skill name is not read as a format.
    for (const std::string& line : getDebugLines()) print->print("%s", line.c_str());
}
