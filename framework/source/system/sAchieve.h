#pragma once
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "system/Singleton.h"
#include "system/iAchieveData.h"
#include "system/iAchieveStat.h"

namespace platform {
class StoreUserStats;
}

namespace Vx {

class cResourceCsv;

// The game's achievements and the statistics they are measured on, both defined by two
// CSV tables that come with the common resources. Game code raises statistics (setStatInt,
// or a change of the current value followed by updateStat) and unlocks achievements; an
// achievement bound to a statistic unlocks by itself when the statistic reaches its
// threshold. The local state is kept in the system save.
class sAchieve : public Singleton, public GlobalInstance<sAchieve> {
public:
    static constexpr const char* kStatPath = "Param/Game/AchievementStat.csv";
    static constexpr const char* kDataPath = "Param/Game/AchievementData.csv";

    // Owned entries under the hashString of their names, iterated in insertion order.
    template <class T>
    class cEntries {
    public:
        // False (and the entry dropped) when the key is taken.
        bool insert(uint32_t key, std::unique_ptr<T> entry) {
            if (!mIndex.emplace(key, entry.get()).second) return false;
            mOrder.push_back(std::move(entry));
            return true;
        }
        T* find(uint32_t key) const {
            const auto it = mIndex.find(key);
            return it == mIndex.end() ? nullptr : it->second;
        }
        void clear() {
            mIndex.clear();
            mOrder.clear();
        }
        size_t size() const { return mOrder.size(); }
        auto begin() const { return mOrder.begin(); }
        auto end() const { return mOrder.end(); }

    private:
        std::vector<std::unique_ptr<T>> mOrder;
        std::unordered_map<uint32_t, T*> mIndex;
    };

    sAchieve() = default;
    ~sAchieve() override = default;

    // Called once the tables are loaded.
    virtual void onLoaded() {}
    // The storefront client's user statistics, null when no client is in use.
    virtual platform::StoreUserStats* getUserStats() const { return nullptr; }

    // Builds the statistics, then the achievements, from the resident tables; a missing table
    // leaves its entries empty. Entries of an earlier load are dropped first.
    void loadTables();

    iAchieveData* findData(uint32_t nameHash) const;
    // The statistic of either value type, or null.
    iAchieveStat* findStatInt(uint32_t nameHash) const;
    // The set rule with the value; a change is reported (updateStat).
    void setStatInt(uint32_t nameHash, int32_t value);
    // The current value plus step (wrapping at 32 bits) through the set rule, so range,
    // may-fall flag and reporting stay those of a set.
    void addStatInt(uint32_t nameHash, int32_t step);
    // The set rule on a statistic, reported like setStatInt.
    void setStat(iAchieveStat& stat, int32_t value);
    void setStat(iAchieveStat& stat, float value);
    // After a change of the statistic's current value: reports it to the client and unlocks
    // the locked achievements measured on it that reached their threshold. Nothing while
    // suspended.
    void updateStat(iAchieveStat& stat);

    // While set, updateStat does nothing (restoring saved values neither reports nor unlocks).
    void setSuspended(bool suspended) { mbSuspended = suspended; }
    bool isSuspended() const { return mbSuspended; }

    const cEntries<iAchieveData>& getDatas() const { return mDatas; }
    const cEntries<iAchieveStat>& getStats() const { return mStats; }

private:
    void loadStats(const cResourceCsv& table);
    void loadDatas(const cResourceCsv& table);

    cEntries<iAchieveData> mDatas;
    cEntries<iAchieveStat> mStats;
    bool mbSuspended = false;
};

}  // namespace Vx
