#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <type_traits>

#include "system/iAchieveStat.h"
#include "system/sLogger.h"

namespace Vx {

// An achievement: unlocked by unlock(), or by itself when the statistic it is measured on
// reaches its threshold.
class iAchieveData {
public:
    enum : uint16_t { FLAG_SECRET = 1u << 0 };
    static constexpr uint8_t kLanguageCount = 6;

    iAchieveData() = default;
    virtual ~iAchieveData() = default;
    iAchieveData(const iAchieveData&) = delete;
    iAchieveData& operator=(const iAchieveData&) = delete;

    virtual iAchieveStat::VALUE_TYPE valueType() const { return iAchieveStat::VALUE_NONE; }
    // 0 to 1; an achievement without a statistic is 1 once unlocked.
    virtual float getProgress() const { return isUnlocked() ? 1.0f : 0.0f; }
    // "current/threshold (percent%)", or "----" without a statistic.
    virtual std::string getProgressText() const { return "----"; }

    // Stamps the unlock time (once) and reports the unlock to the storefront client when
    // one is in use.
    void unlock();
    bool isUnlocked() const { return mUnlockTime.mYear > 1970; }
    void clearUnlock() { mUnlockTime = TIME_STAMP_T{}; }

    uint16_t mRow = 0;
    uint16_t mFlags = 0;
    std::string mName;
    uint32_t mNameHash = 0;
    // In the text-language order.
    std::string mDisplayNames[kLanguageCount];
    std::string mComments[kLanguageCount];
    iAchieveStat* mpStat = nullptr;
    // All zero while locked.
    TIME_STAMP_T mUnlockTime{};
};

template <class T>
class cAchieveData : public iAchieveData {
    static_assert(std::is_same_v<T, int> || std::is_same_v<T, float>);

public:
    cAchieveData() = default;

    iAchieveStat::VALUE_TYPE valueType() const override {
        return std::is_same_v<T, int> ? iAchieveStat::VALUE_INT : iAchieveStat::VALUE_FLOAT;
    }
    float getProgress() const override {
        return mpStat ? mpStat->progress(static_cast<float>(mThreshold)) : iAchieveData::getProgress();
    }
    std::string getProgressText() const override {
        if (!mpStat) return iAchieveData::getProgressText();
        const double percent = static_cast<double>(getProgress()) * 100.0;
        char text[128];
        if constexpr (std::is_same_v<T, int>) {
            std::snprintf(text, sizeof(text), "%d/%d (%0.1f%%)", mpStat->getInt(), mThreshold, percent);
        } else {
            std::snprintf(text, sizeof(text), "%0.2f/%0.2f (%0.1f%%)",
                          static_cast<double>(mpStat->getFloat()), static_cast<double>(mThreshold), percent);
        }
        return text;
    }

    T mThreshold{};
};

}  // namespace Vx
