#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "character/iChrLife.h"

// The status block of an enemy creation record: copied whole into the status component.
struct CHR_ENEMY_STATUS_T {
    uint32_t mLevel = 0;
    uint32_t mRate = 100;
    uint16_t mRates[4] = {100, 100, 100, 100};
    uint8_t mBytes[5] = {};
    uint16_t mDropRate = 100;
};

// The player's WP gauge: the value in her parameter record and its maximum.
struct STATUS_WP_T {
    float* mpValue = nullptr;
    std::function<uint32_t()> mWpMax;

    float get() const { return mpValue ? *mpValue : 0.0f; }
    // Clamped to [0, maximum].
    void set(float value) {
        if (!mpValue) return;
        const float top = mWpMax ? static_cast<float>(mWpMax()) : value;
        *mpValue = value < 0.0f ? 0.0f : value > top ? top : value;
    }
};

// A character's life and status: the main life (the first life of the first hit group),
// the scaling of attacks and damage, its enemy scaling and its drops. The status rules come
// with the status code; until then the update, the set-up of lives and the parameters keep
// what is set.
class cChrStatus {
public:
    void update() { ++mUpdates; }
    // Each life finishes its set-up.
    void setupLives() {}
    void clearParts() { mPartLives.clear(); }
    void applyParameters() { ++mParameterApplies; }
    CHR_ENEMY_STATUS_T& getEnemyScaling() {
        if (!mEnemyScaling) mEnemyScaling = std::make_unique<CHR_ENEMY_STATUS_T>();
        return *mEnemyScaling;
    }

    float mAttackScale = 1.0f;
    float mDamageScale = 1.0f;
    float mDamageScaleEx = 1.0f;
    // Armour: hits while it is at least 1e-5 take no reaction.
    float mArmor = 0.0f;
    std::vector<std::unique_ptr<iChrLife>> mPartLives;
    std::vector<uint32_t> mDrops;
    std::unique_ptr<CHR_ENEMY_STATUS_T> mEnemyScaling;
    // The player's WP gauge, bound to her character parameters; null for other characters.
    std::unique_ptr<STATUS_WP_T> mWp;
    uint32_t mUpdates = 0;
    uint32_t mParameterApplies = 0;
};
