/*
 * Copies tuning values from the game data JSON into one process-wide struct. loadGameData holds
 * the file, takes its root object and walks the damage, equipment and luck sections in that order,
 * with firstObject unwrapping the array around each. The numbers go straight into the struct that
 * getGameParam hands out, with no staging copy in between.
 */
#include "flow/GameParameters.h"

#include <picojson.h>

#include "file/cJsonUtil.h"
#include "file/sFile.h"
#include "system/JsonGetters.h"
#include "system/sLogger.h"

namespace {

// The first object of the section's array; null when the key is missing. A section that is
// not an array, or whose first element is not an object, raises the type error.
const picojson::object* firstObject(const picojson::object& parent, const char* key) {
    const picojson::value* section = Vx::jsonFind(parent, key);
    if (!section) return nullptr;
    const picojson::array& elements = Vx::jsonGetArray(*section);
    // An empty array counts as a missing key; front() on it would be undefined behaviour.
    if (elements.empty()) return nullptr;
    // Points into the parsed document, so the result is good only while the caller holds the file.
    return &elements.front().get<picojson::object>();
}

}  // namespace

GAME_PARAM_T& getGameParam() {
    // Built on the first call, which C++ makes thread-safe; later reads and writes of the values
    // get no locking from it.
    static GAME_PARAM_T params;
    return params;
}

void loadGameData() {
    // Held until the read ends, thrown out or not.
    const Vx::cJsonUtil held(kGameDataPath);
    Vx::cResourceJson* json = held.getJson();
    if (!json) {
        VX_WARNING("loadGameData: File not found %s", kGameDataPath);
        return;
    }
    // A root that is not an object throws here, before any value is touched.
    const picojson::object& root = json->getRoot().get<picojson::object>();
    GAME_PARAM_T& params = getGameParam();
    if (const picojson::object* damage = firstObject(root, "Damage")) {
        GAME_PARAM_DAMAGE_T& d = params.mDamage;
        Vx::jsonGetFloat(d.mCriticalAttack, *damage, "mCriticalAttack");
        Vx::jsonGetFloat(d.mCriticalGuard, *damage, "mCriticalGuard");
        Vx::jsonGetFloat(d.mCrashL2_Damage, *damage, "mCrashL2_Damage");
        Vx::jsonGetFloat(d.mCrashL3_Damage, *damage, "mCrashL3_Damage");
        Vx::jsonGetS16(d.mChainCombo_MaxCount, *damage, "mChainCombo_MaxCount");
        Vx::jsonGetS16(d.mCriticalProb_Combo_MaxCount, *damage, "mCriticalProb_Combo_MaxCount");
        Vx::jsonGetFloat(d.mTengu_NormalDamage, *damage, "mTengu_NormalDamage");
        Vx::jsonGetFloat(d.mTengu_CrashDamage, *damage, "mTengu_CrashDamage");
    }
    // If this section were a plain object instead of an array, the call would throw: the damage
    // values above would already be stored, and the luck values below would keep their old
    // contents.
    if (const picojson::object* equip = firstObject(root, "Equip")) {
        GAME_PARAM_EQUIP_T& e = params.mEquip;
        Vx::jsonGetS16(e.mTakebouki_AttackLimit, *equip, "mTakebouki_AttackLimit");
        Vx::jsonGetS16(e.mTakebouki2_AttackLimit, *equip, "mTakebouki2_AttackLimit");
        Vx::jsonGetS16(e.mOni_AttackLimit, *equip, "mOni_AttackLimit");
        Vx::jsonGetS16(e.mOni2_AttackLimit, *equip, "mOni2_AttackLimit");
        Vx::jsonGetS16(e.mBokusatsu_UpgradeStep, *equip, "mBokusatsu_UpgradeStep");
        Vx::jsonGetS16(e.mBokusatsu_PlusAttackLimit, *equip, "mBokusatsu_PlusAttackLimit");
        Vx::jsonGetS16(e.mBokusatsu2_UpgradeStep, *equip, "mBokusatsu2_UpgradeStep");
        Vx::jsonGetS16(e.mBokusatsu2_PlusAttackLimit, *equip, "mBokusatsu2_PlusAttackLimit");
    }
    // Luck is nested one level deeper than the others: a value sits at
    // Luck[0].Critical[0].mLuck_Min. The two inner sections are looked up separately, so a missing
    // "Critical" still lets "ItemDrop" be read.
    if (const picojson::object* luck = firstObject(root, "Luck")) {
        if (const picojson::object* critical = firstObject(*luck, "Critical")) {
            GAME_PARAM_CRITICAL_T& c = params.mCritical;
            Vx::jsonGetFloat(c.mLuck_Min, *critical, "mLuck_Min");
            Vx::jsonGetFloat(c.mLuck_Max, *critical, "mLuck_Max");
            Vx::jsonGetFloat(c.mPercent_Min, *critical, "mPercent_Min");
            Vx::jsonGetFloat(c.mPercent_Center, *critical, "mPercent_Center");
            Vx::jsonGetFloat(c.mPercent_Max, *critical, "mPercent_Max");
        }
        if (const picojson::object* drop = firstObject(*luck, "ItemDrop")) {
            GAME_PARAM_ITEM_DROP_T& d = params.mItemDrop;
            Vx::jsonGetFloat(d.mLuck_Min, *drop, "mLuck_Min");
            Vx::jsonGetFloat(d.mLuck_Max, *drop, "mLuck_Max");
            Vx::jsonGetFloat(d.mPercentMul_Min, *drop, "mPercentMul_Min");
            Vx::jsonGetFloat(d.mPercentMul_Max, *drop, "mPercentMul_Max");
        }
    }
}
