/*
 * Keeps a character's lives, part lives and battle numbers. applyParameters builds attack,
 * defence, HP, armour and amber for a non-player from its database body, the level table and the
 * override record, so the record has to be filled before that call. Once a frame, update steps the
 * lives first, then armour, then the player's WP. getParts and clearParts keep mLives, mGroups and
 * mParts in agreement with the storage behind them, with the main life first in the list.
 */
#include "character/cChrStatus.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

#include "character/ChrLifeStep.h"
#include "character/cChrAbility.h"
#include "character/cChrDamage.h"
#include "character/cChrDatabase.h"
#include "character/iChrCollision.h"
#include "character/tCharacter.h"
#include "character/tPlayer.h"
#include "farming/cSpecTanbo.h"
#include "stage/cBgEnemyLevel.h"
#include "stage/sBg.h"
#include "stage/tBg.h"
#include "state/cSpecDate.h"
#include "state/sSpec.h"
#include "system/sLogger.h"
#include "system/sTimer.h"

namespace {

// Armour below this counts as broken, and two part distances closer than this count as equal.
constexpr float kEpsilon = 1e-5f;
// Without an override record every enemy fights at this level.
constexpr uint16_t kDefaultLevel = 10;
// Regrowth is the maximum divided by this per unit of delta, the fill the maximum divided by the
// next constant per frame. A maximum of 240 regains 0.5 and 8.
constexpr float kArmorRegrowFrames = 480.0f;
constexpr float kArmorFillFrames = 30.0f;
constexpr float kKohakuScale = 0.006666667f;

using C = tCharacter;

// Without a game state or a date it counts as day, so stageEnemyLevel then reads the day value.
bool isDaytimeNow() {
    const sSpec* spec = sSpec::get();
    const cSpecDate* date = spec ? spec->getDate() : nullptr;
    return date ? date->isDaytime() : true;
}

// The current stage's enemy level: its day or night value, raised by the rice when the entry
// asks for it, at least 0; 0 without an entry.
int32_t stageEnemyLevel() {
    const sBg* stages = sBg::get();
    const tBg* stage = stages ? stages->getCurrentTask() : nullptr;
    const cBgEnemyLevel* entry = stage ? stages->getEnemyLevelEntry(stage->getId()) : nullptr;
    if (!entry) return 0;
    const int32_t level = isDaytimeNow() ? entry->mDayLevel : entry->mNightLevel;
    return std::max(0, entry->makeRelative(level));
}

// The negated test sends NaN to 0 along with negatives, and the upper bound is tested before the
// cast because casting an out-of-range float is undefined. Fractions are dropped: 15.9 becomes 15.
uint16_t clampU16(float value) {
    if (!(value > 0.0f)) return 0;
    return value >= 65535.0f ? uint16_t{65535} : static_cast<uint16_t>(value);
}

// An override value: the record's own when absolute, else its percent of the computed one.
float adjust(float computed, float record, bool absolute) {
    // With 200 computed and 150 in the record, the percent form gives 300 and the absolute form
    // 150.
    return absolute ? record : computed * record * 0.01f;
}

}  // namespace

cChrStatus::cChrStatus(tCharacter* owner)
    : mpOwner(owner), mpAbility(owner ? owner->mAbility.get() : nullptr), mMain(this) {
    // The main life has to be entry 0: clearParts cuts the list back to its first entry.
    mLives.push_back(&mMain);
    mGroups.push_back(std::make_unique<cChrLifeGroup>());
    mGroups.front()->mLives.push_back(&mMain);
    mMain.initialize();
}

cChrStatus::~cChrStatus() {
    destroyInlineParts();
}

// The slots are unions and do not end their parts themselves. The number of parts to end comes
// from mParts, so this has to run before mParts is cleared; heap parts end with their unique_ptr.
void cChrStatus::destroyInlineParts() {
    const size_t inlineParts = std::min(mParts.size(), kInlineParts);
    for (size_t i = 0; i < inlineParts; ++i) std::destroy_at(&mPartSlots[i].mPart);
}

// Making the record changes the level even if its defaults stay: applyParameters then uses the
// stage's enemy level plus 0 instead of kDefaultLevel.
STATUS_OVERRIDE_T& cChrStatus::getOverride() {
    if (!mOverride) mOverride = std::make_unique<STATUS_OVERRIDE_T>();
    return *mOverride;
}

cChrLifeParts* cChrStatus::getParts(const std::string& name, uint8_t group) {
    // The search covers the parts of all groups, so a name is unique per character and the group
    // argument matters only when a part is made.
    for (cChrLifeParts* part : mParts) {
        if (part->mName == name) return part;
    }
    if (mLives.size() >= cChrLifeList::kMaxSize) {
        VX_WARNING("cChrStatus::getParts: no room for the part %s", name.c_str());
        return nullptr;
    }
    cChrLifeParts* made = nullptr;
    if (mParts.size() < kInlineParts) {
        // The slot index is the current part count, so slots fill in order and the part must be
        // built before it is added to mParts.
        made = std::construct_at(&mPartSlots[mParts.size()].mPart, this);
    } else {
        // When this vector grows it moves the pointers, not the parts, so their addresses stay
        // valid.
        mHeapParts.push_back(std::make_unique<cChrLifeParts>(this));
        made = mHeapParts.back().get();
    }
    mParts.push_back(made);
    made->mName = name;
    made->initialize();
    mLives.push_back(made);
    while (mGroups.size() <= group) mGroups.push_back(std::make_unique<cChrLifeGroup>());
    // Missing groups up to the requested number were just made; asking for group 3 when only group
    // 0 exists adds 1, 2 and 3.
    mGroups[group]->mLives.push_back(made);
    return made;
}

void cChrStatus::clearParts() {
    // Groups and the lives list let go of the parts before these are destroyed, so no dangling
    // pointer stays in them. The groups themselves remain, since their addresses serve as keys.
    for (const auto& group : mGroups) {
        std::erase_if(group->mLives, [this](const iChrLife* life) { return life != &mMain; });
    }
    mLives.truncate(1);
    destroyInlineParts();
    mParts.clear();
    mHeapParts.clear();
    mMain.reset();
}

uint16_t cChrStatus::getDefense(uint8_t kind) const {
    if (kind != kDefenseMagicKind) return mDefense;
    // The magic value is a percent of the plain defence: 150 percent of 40 gives 60.
    const float value = static_cast<float>(mDefenseMagic) * 0.01f * static_cast<float>(mDefense);
    return value > 0.0f ? static_cast<uint16_t>(value) : uint16_t{0};
}

int32_t cChrStatus::findLifeIndex(const iChrLife* life) const {
    const auto found = std::find(mLives.begin(), mLives.end(), life);
    return found == mLives.end() ? -1 : static_cast<int32_t>(found - mLives.begin());
}

iChrLife* cChrStatus::findNearestPart(const Vx::Vec3& point) const {
    iChrLife* main = const_cast<cChrLifeCore*>(&mMain);
    // With no parts there is nothing to choose between, so the main life is returned without
    // walking the volumes.
    if (mParts.empty() || !mpOwner || mpOwner->mHitList.empty()) return main;
    iChrLife* best = nullptr;
    float bestDistance = std::numeric_limits<float>::max();
    float bestExtent = 0.0f;
    for (const auto& volume : mpOwner->mHitList) {
        if (!volume || (volume->mFlags & iChrCollision::FLAG_DISABLED)) continue;
        const Vx::iCollision& shape = volume->getShape();
        if (!shape.mbEnabled || !shape.mbActive) continue;
        // A volume without a life of its own stands for the main life.
        iChrLife* life = volume->mpLife ? volume->mpLife : main;
        if (!life->takesHits() || life->isDead()) continue;
        // The distance runs to the volume's position, not its surface; the radius only settles
        // ties.
        const float distance = Vx::Vec3::length(point - volume->getPosition());
        const float extent = volume->getBoundingRadius();
        if (distance < bestDistance ||
            (std::fabs(std::fabs(distance) - std::fabs(bestDistance)) < kEpsilon && extent > bestExtent)) {
            best = life;
            bestDistance = distance;
            bestExtent = extent;
        }
    }
    // If all volumes were skipped, the main life is returned even when it is dead.
    return best ? best : main;
}

bool cChrStatus::shouldFill() const {
    return mpOwner && LIFE_STEP_T::read(*mpOwner).mFill;
}

void cChrStatus::update() {
    if (!mpOwner) return;
    tCharacter& character = *mpOwner;
    // Armour and WP after the lives, like the general walk, stay out of line: a quiet frame of
    // a character without either then makes no call.
    static constexpr auto finish = [](cChrStatus& status, tCharacter& character, bool fill, float delta,
                                      float frames) __attribute__((noinline)) {
        if (status.mArmorMax != 0) status.updateArmor(character, fill, delta, frames);
        // Only the player has a WP gauge; the pointer spares the others the type test.
        if (status.mWp && character.isPlayer()) status.updateWp(character, delta);
    };
    static constexpr auto general = [](cChrStatus& status, tCharacter& character, size_t first)
                                        __attribute__((noinline)) {
        STATUS_FRAME_T frame;
        stepStatusLivesFrom(status, character, first, frame);
        finish(status, character, frame.mFill, frame.mDelta, frame.mFrames);
    };
    float delta = 1.0f;
    const size_t first = stepStatusLivesQuietly(*this, character, delta);
    // The general walk starts at the index returned and calls finish itself. Returning here keeps
    // armour and WP from being stepped twice in one frame.
    if (first != 0) return general(*this, character, first);
    if (mArmorMax != 0 || mWp) return finish(*this, character, false, delta, 1.0f);
}

// Partial armour grows back gradually, while broken armour stays broken and then returns whole.
// Guarding, being hit, lying down or being thrown pauses both.
void cChrStatus::updateArmor(tCharacter& character, bool fill, float delta, float frames) {
    constexpr uint32_t kBusy =
        C::ACT_FLAG_GUARD | C::ACT_FLAG_DAMAGE | C::ACT_FLAG_DOWN | C::ACT_FLAG_THROW | C::ACT_FLAG_TDOWN;
    const uint32_t act = character.getFlagWord(1);
    if (mArmorMax == 0 || (act & kBusy)) return;
    const float max = static_cast<float>(mArmorMax);
    if (mArmor >= kEpsilon && mArmor < max) {
        if (character.mDamage->mSinceHitTaken >= kArmorWait)
            mArmor = std::clamp(mArmor + max / kArmorRegrowFrames * delta, 0.0f, max);
        // The fill does not wait for kArmorWait and adds to any regrowth of the same frame.
        if (fill) mArmor = std::clamp(mArmor + frames * max / kArmorFillFrames, 0.0f, max);
    } else if (mArmor < kEpsilon) {
        // Broken armour returns at the wake-up, or 120 after mArmorBreakTime on the character's
        // age: broken at 1000, full at 1120.
        if ((act & C::ACT_FLAG_WAKEUP) || character.mAge - mArmorBreakTime >= kArmorWait) mArmor = max;
    }
}

void cChrStatus::updateWp(tCharacter& character, float delta) {
    auto* player = dynamic_cast<tPlayer*>(&character);
    if (!mWp || !player) return;
    // Without a mWpMax function getMax returns the current value, so this test ends the update and
    // nothing refills.
    if (mWp->get() >= mWp->getMax()) return;
    if (player->mWpIdleTime < kWpWait) return;
    // Every recorded skill use must lie kWpWait past its own delay; with a delay of 30, mElapsed
    // has to reach 150.
    for (const tPlayer::SKILL_USE_T& use : player->mSkillUse) {
        if (use.mElapsed - static_cast<float>(use.mDelay) < kWpWait) return;
    }
    // An empty gauge with a maximum of 100 takes about 420 units of delta to fill; set stops it at
    // the maximum.
    mWp->set(mWp->get() + delta * kWpRefill);
}

void cChrStatus::applyParameters() {
    const std::vector<cSpecTanbo::LEVEL_T>& table = cSpecTanbo::getLevelTable();
    std::vector<LEVEL_ROW_T> rows;
    rows.reserve(table.size());
    for (const cSpecTanbo::LEVEL_T& row : table)
        rows.push_back({row.mParameter, row.mEnemyAttack, row.mNutorient});
    applyParameters(rows);
}

void cChrStatus::applyParameters(std::span<const LEVEL_ROW_T> levels) {
    if (mpOwner && mpOwner->isPlayer()) return;
    // Read before mLevel is overwritten: an old level of 0 marks a first application, which fills
    // the HP further down.
    const uint16_t oldLevel = mLevel;
    int32_t level = kDefaultLevel;
    if (mOverride) {
        // Mode 1 takes the level as it stands; otherwise it is an offset, so stage level 25 with
        // -5 gives 20. The clamp keeps the later cast to 16 bits from wrapping.
        level = mOverride->mLevelMode == 1 ? mOverride->mLevel : stageEnemyLevel() + mOverride->mLevel;
        level = std::clamp(level, 0, 65535);
    }
    mLevel = static_cast<uint16_t>(level);

    CHR_BODY_T body;
    const cChrDatabase* database = mpOwner ? mpOwner->mDatabase : nullptr;
    if (database && mpOwner->mBody < database->mBodies.size()) {
        body = database->mBodies[mpOwner->mBody];
    } else {
        // Without a body the computed values are 0, and percent adjustments leave them there; only
        // absolute override values still count.
        body.mHp = body.mAttack = body.mDefense = body.mDefenseMagic = body.mKohaku = 0.0f;
        body.mArmor = 0;
        body.mPercentDamage = 0;
        std::fill(std::begin(body.mDamage), std::end(body.mDamage), int8_t{0});
        std::fill(std::begin(body.mDamageElement), std::end(body.mDamageElement), int8_t{0});
    }

    float parameter = 1.0f;
    float enemyAttack = 1.0f;
    float nutorient = 0.0f;
    if (levels.empty()) {
        VX_WARNING("cChrStatus::applyParameters: the level table is empty; factors 1 and no amber (%s)",
                   mpOwner ? mpOwner->getName().c_str() : "");
    } else {
        const int32_t n = static_cast<int32_t>(levels.size());
        // Row 0 stands for level 10, row 1 for level 20 and so on. Level 25 gives i = 2 and f =
        // 0.5, halfway between rows 1 and 2. Levels below 10 use row 0, and levels past the table
        // its last row.
        const int32_t i = mLevel / 10;
        const LEVEL_ROW_T& lower = levels[std::clamp(i - 1, 0, n - 1)];
        const LEVEL_ROW_T& upper = levels[std::min(i, n - 1)];
        const float f = static_cast<float>(mLevel % 10) * 0.1f;
        const auto lerp = [f](float a, float b) { return a + (b - a) * f; };
        parameter = lerp(lower.mParameter, upper.mParameter) * 0.1f;
        enemyAttack = lerp(lower.mEnemyAttack, upper.mEnemyAttack);
        nutorient = lerp(lower.mNutorient, upper.mNutorient);
    }

    float attack = body.mAttack * parameter * enemyAttack;
    float defense = body.mDefense * parameter;
    // Stored as a percent and not scaled by level, because getDefense multiplies it by mDefense,
    // which already is.
    mDefenseMagic = clampU16(body.mDefenseMagic * 100.0f);
    float percentDamage = static_cast<float>(body.mPercentDamage);
    for (size_t i = 0; i < CHR_BODY_T::kDamageCount; ++i)
        mDamagePercents[i] = static_cast<uint8_t>(body.mDamage[i]);
    for (size_t i = 0; i < CHR_BODY_T::kDamageElementCount; ++i)
        mDamagePercents[DAMAGE_ELEMENT_NONE + i] = static_cast<uint8_t>(body.mDamageElement[i]);

    float hpMax = body.mHp * parameter * 4.0f;
    float armorMax = static_cast<float>(body.mArmor);
    float kohaku = body.mKohaku * nutorient * kKohakuScale;
    // The record applies after level scaling, so its percents work on the scaled values, while an
    // absolute value replaces body and level alike.
    if (const STATUS_OVERRIDE_T* record = mOverride.get()) {
        attack = adjust(attack, record->mAttack, record->mFlags & STATUS_OVERRIDE_T::FLAG_ATTACK_ABSOLUTE);
        defense =
            adjust(defense, record->mDefense, record->mFlags & STATUS_OVERRIDE_T::FLAG_DEFENSE_ABSOLUTE);
        percentDamage = static_cast<float>(record->mPercentDamage) * 0.01f * percentDamage;
        static constexpr uint8_t kTypePercents[5] = {0, 100, 200, 50, 0};
        for (size_t i = 0; i < 5; ++i) {
            const uint8_t code = record->mAttackTypes[i];
            // Code 0 and codes of 5 or more keep the body's percent; the elements are not touched.
            if (code != 0 && code < 5) mDamagePercents[i] = kTypePercents[code];
        }
        hpMax = adjust(hpMax, static_cast<float>(record->mHp),
                       record->mFlags & STATUS_OVERRIDE_T::FLAG_HP_ABSOLUTE);
        armorMax = adjust(armorMax, record->mArmor, record->mFlags & STATUS_OVERRIDE_T::FLAG_ARMOR_ABSOLUTE);
        kohaku *= static_cast<float>(record->mKohaku) * 0.01f;
    }
    mAttack = clampU16(attack);
    mDefense = clampU16(defense);
    mPercentDamage = clampU16(percentDamage);

    // The old maximum is read before the new one is stored, because the HP share below needs both.
    const uint32_t oldMax = mMain.getHpMax();
    // 4294967040 is the largest float below 2^32, so larger values are capped before the cast.
    // Zero, negative and NaN results end up as 1.
    const uint32_t newMax = hpMax >= 4294967040.0f
                                ? 0xFFFFFF00u
                                : std::max<uint32_t>(1u, hpMax > 0.0f ? static_cast<uint32_t>(hpMax) : 0u);
    if (mMain.mpHpMax) *mMain.mpHpMax = newMax;
    if (oldLevel == 0 || oldMax == 0) {
        if (mMain.mpHp) *mMain.mpHp = static_cast<float>(newMax);
        mMain.mHpCap = static_cast<float>(newMax);
    } else {
        // Keeps the share of HP: 150 of 300 becomes 200 when the maximum rises to 400.
        mMain.setHp(mMain.getHp() * static_cast<float>(newMax) / static_cast<float>(oldMax));
    }
    mArmorMax = clampU16(armorMax);
    // Each application restores armour to full, broken or not.
    mArmor = mArmorMax;
    mMain.mKohaku = kohaku > 0.0f ? static_cast<uint32_t>(kohaku) : 0u;
}
