#pragma once
#include <cstdint>

// The process-wide tuning values of "Param/Game/GameData.json" that the damage, critical-hit,
// weapon and item-drop rules read; every value is 0 until the file is read.
struct GAME_PARAM_DAMAGE_T {
    float mCriticalAttack = 0.0f;
    float mCriticalGuard = 0.0f;
    float mCrashL2_Damage = 0.0f;
    float mCrashL3_Damage = 0.0f;
    int16_t mChainCombo_MaxCount = 0;
    int16_t mCriticalProb_Combo_MaxCount = 0;
    float mTengu_NormalDamage = 0.0f;
    float mTengu_CrashDamage = 0.0f;
};

struct GAME_PARAM_CRITICAL_T {
    float mLuck_Min = 0.0f;
    float mLuck_Max = 0.0f;
    float mPercent_Min = 0.0f;
    float mPercent_Center = 0.0f;
    float mPercent_Max = 0.0f;
};

struct GAME_PARAM_EQUIP_T {
    int16_t mTakebouki_AttackLimit = 0;
    int16_t mTakebouki2_AttackLimit = 0;
    int16_t mOni_AttackLimit = 0;
    int16_t mOni2_AttackLimit = 0;
    int16_t mBokusatsu_UpgradeStep = 0;
    int16_t mBokusatsu_PlusAttackLimit = 0;
    int16_t mBokusatsu2_UpgradeStep = 0;
    int16_t mBokusatsu2_PlusAttackLimit = 0;
};

struct GAME_PARAM_ITEM_DROP_T {
    float mLuck_Min = 0.0f;
    float mLuck_Max = 0.0f;
    float mPercentMul_Min = 0.0f;
    float mPercentMul_Max = 0.0f;
};

struct GAME_PARAM_T {
    GAME_PARAM_DAMAGE_T mDamage;
    GAME_PARAM_CRITICAL_T mCritical;
    GAME_PARAM_EQUIP_T mEquip;
    GAME_PARAM_ITEM_DROP_T mItemDrop;
};

// The one set of values; written once at start-up, read-only afterwards.
GAME_PARAM_T& getGameParam();

inline constexpr const char* kGameDataPath = "Param/Game/GameData.json";

// Reads the values from kGameDataPath: "Damage", "Equip" and "Luck" hold arrays whose first
// object holds the keys ("Luck" through its "Critical" and "ItemDrop" arrays). A missing file or key leaves
// its values as they were; a root or section of the wrong shape raises the JSON type error
// (std::runtime_error) after the sections before it were read.
void loadGameData();
