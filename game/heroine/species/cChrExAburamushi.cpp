/*
 * Replaces the launch of a hit on the beetle with one from its own record, on a single stage.
 * read() fills a three-entry table from the record's JSON; onDamage() picks an entry by the
 * attack's air damage state and writes it into the owner's damage state. Each early return leaves
 * both the hit and that state as they were.
 */
#include "heroine/species/cChrExAburamushi.h"

#include <limits>

#include "character/ChrJsonShape.h"
#include "character/cChrDamage.h"
#include "character/cChrDatabase.h"
#include "character/tCharacter.h"
#include "combat/cAttack.h"
#include "combat/cAttackData.h"
#include "combat/iAttacker.h"
#include "heroine/species/ChrExHelpers.h"
#include "system/Hash.h"
#include "system/JsonGetters.h"
#include "system/sLogger.h"

cChrExAburamushi::cChrExAburamushi(tCharacter& owner) : iChrEx(owner) {}

cChrExAburamushi::~cChrExAburamushi() = default;

bool cChrExAburamushi::isDamageDirStage() {
    static const uint32_t kStage = Vx::hashString("Miyako_Hanasaka");
    const tBg* stage = chrEx_getStage();
    return stage && stage->getId() == kStage;
}

void cChrExAburamushi::onDamage(iChrLife* life, DAMAGE_T& damage, const Vx::Vec3& contact,
                                const Vx::Vec3& direction) {
    (void)life;
    (void)contact;
    (void)direction;
    if (!isDamageDirStage() || !damage.mAttacker) return;
    const cAttackData* data = damage.mAttacker->getBlock();
    if (!data || (data->AttributeF & cAttackData::ATTRIBUTE_F_CRASH)) return;

    uint8_t kind = 0;
    size_t entry = 0;
    switch (data->mDamageStateAir) {
        case 2:
        case 3:
            kind = cChrDamage::KIND_SMASH;
            entry = 2;
            break;
        case 4:
        case 6:
            kind = cChrDamage::KIND_VROLL;
            entry = 1;
            break;
        case 5:
            kind = cChrDamage::KIND_STRIKE;
            entry = 0;
            break;
        default:
            return;
    }
    // The cast gives null both for a record without an extension block and for one of another
    // species' type.
    const auto* block =
        mOwner.mDatabase ? dynamic_cast<const cDatabaseEx*>(mOwner.mDatabase->getEx()) : nullptr;
    // A beetle whose record has no block knocks back by zero entries.
    const cDatabaseEx::DAMAGE_DIR_T dir = block ? block->mDamageDir[entry] : cDatabaseEx::DAMAGE_DIR_T();

    // Or-ed in, so reaction bits already set on the hit stay.
    damage.mReaction |= DAMAGE_T::REACTION_LAUNCH | DAMAGE_T::REACTION_CRASHER;
    cChrDamage& state = *mOwner.mDamage;
    state.mKind = kind;
    state.mLaunch.mTime = dir.mTime;
    state.mLaunch.mOffset = 0;
    // A hit flagged as from the back flips the sign: a record distance of 3 becomes -3.
    state.mLaunch.mDistance = (damage.mResult & DAMAGE_T::RESULT_BACK) ? -dir.mDistance : dir.mDistance;
    state.mLaunch.mSpeed = dir.mSpeed;
    // The record has no gravity or pull, so both are marked NaN, which no ordinary number can be
    // mistaken for.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    state.mLaunch.mGravity = nan;
    state.mLaunch.mPull = Vx::Vec3(nan, nan, nan);
}

void cChrExAburamushi::cDatabaseEx::read(const picojson::object& ex) {
    // The loop below indexes the table by row, so it relies on at most kDirectionCount rows coming
    // back. With fewer rows the remaining entries keep their values.
    const auto rows = chrJson::exRows(ex, "DamageDir", kDirectionCount, [](size_t count) {
        VX_WARNING("cChrExAburamushi::cDatabaseEx: DamageDir has %zu entries, only %zu are read", count,
                   kDirectionCount);
    });
    for (size_t i = 0; i < rows.size(); ++i) {
        DAMAGE_DIR_T& entry = mDamageDir[i];
        Vx::jsonGetS16(entry.mTime, *rows[i], "mTime");
        Vx::jsonGetFloat(entry.mDistance, *rows[i], "mDistance");
        Vx::jsonGetFloat(entry.mSpeed, *rows[i], "mSpeed");
    }
}
