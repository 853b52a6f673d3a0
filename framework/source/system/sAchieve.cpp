/*
 * Builds the statistics and achievements from their CSV tables and carries changes of a statistic
 * on to the storefront client and to the achievements measured on it. Loading takes the statistics
 * first, since achievements look theirs up by name hash. Later changes run through setStat, which
 * applies the set rule and calls updateStat when the stored value moved; updateStat in turn calls
 * unlock. These steps take the manager's lock again inside one another, so the lock has to be
 * recursive. Without a client the local state is still kept.
 */
#include "system/sAchieve.h"

#include <cstdlib>
#include <optional>
#include <string>

#include "file/cFileContents.h"
#include "file/cResourceCsv.h"
#include "file/sFile.h"
#include "platform/StoreClient.h"
#include "system/APP_SETUP_T.h"
#include "system/Hash.h"
#include "system/StringUtil.h"
#include "system/sLogger.h"

namespace Vx {

namespace {

constexpr const char* kStatFlagNames[] = {"ArrowDecrease"};

// A table that is loaded and built, or null.
const cResourceCsv* findTable(const char* path) {
    const sFile* file = sFile::get();
    const cFileContents* entry = file ? file->find(path) : nullptr;
    return entry ? entry->getResource<cResourceCsv>() : nullptr;
}

// The point alone decides the type: "100.0" makes a float entry, while "100" and "1e3" count as
// integers.
bool isFloatText(const std::string& text) {
    return text.find('.') != std::string::npos;
}

float parseReal(const std::string& text) {
    return static_cast<float>(std::strtod(text.c_str(), nullptr));
}

// A statistic from a row: name, start value (a float statistic when it holds a '.'),
// minimum, maximum, flags.
std::unique_ptr<iAchieveStat> makeStat(const cResourceCsv::ROW_T& row) {
    const std::string& start = row.getCell(1);
    std::unique_ptr<iAchieveStat> stat;
    if (isFloatText(start)) {
        auto typed = std::make_unique<cAchieveStat<float>>();
        typed->mStart = typed->mValue = parseReal(start);
        typed->mRange = cRangeValue<float>(parseReal(row.getCell(2)), parseReal(row.getCell(3)));
        stat = std::move(typed);
    } else {
        auto typed = std::make_unique<cAchieveStat<int>>();
        typed->mStart = typed->mValue = parseIntBase0<int32_t>(start);
        typed->mRange =
            cRangeValue<int>(parseIntBase0<int32_t>(row.getCell(2)), parseIntBase0<int32_t>(row.getCell(3)));
        stat = std::move(typed);
    }
    stat->mName = row.getCell(0);
    stat->mNameHash = hashString(stat->mName);
    stat->mFlags = flagsFromString(row.getCell(4), kStatFlagNames, std::size(kStatFlagNames));
    return stat;
}

// "-", or one flag name per line.
uint16_t parseDataFlags(const std::string& text) {
    uint16_t flags = 0;
    if (text == "-") return flags;
    for (const std::string& name : splitString(text, '\n')) {
        // Blank lines and placeholder cells pass silently; an unknown name is logged and the
        // remaining names still count.
        if (name.empty() || name == cResourceCsv::kEmptyCell) continue;
        if (name == "Secret") {
            flags |= iAchieveData::FLAG_SECRET;
        } else {
            VX_WARNING("iAchieveData: Unknown flag (%s)", name.c_str());
        }
    }
    return flags;
}

}  // namespace

void sAchieve::loadTables() {
    cScopedLock lock(*this);
    // Achievements hold raw pointers to statistics, so they are dropped first. Pointers handed out
    // by findData or findStatInt before a reload dangle from here on.
    mDatas.clear();
    mStats.clear();
    if (const cResourceCsv* table = findTable(kStatPath)) loadStats(*table);
    if (const cResourceCsv* table = findTable(kDataPath)) loadDatas(*table);
    onLoaded();
}

void sAchieve::loadStats(const cResourceCsv& table) {
    platform::StoreUserStats* client = getUserStats();
    for (const cResourceCsv::ROW_T& row : table.getRows()) {
        std::unique_ptr<iAchieveStat> stat = makeStat(row);
        iAchieveStat& entry = *stat;
        // insert takes the ownership and destroys a duplicate, so past this call entry may be used
        // only on success; the warning therefore reads the name from the row.
        if (!mStats.insert(entry.mNameHash, std::move(stat))) {
            VX_WARNING("sAchieve: Statistic defined twice (%s)", row.getCell(0).c_str());
            continue;
        }
        if (!client) continue;
        // The player's value kept by the client counts by the set rule.
        if (entry.valueType() == iAchieveStat::VALUE_FLOAT) {
            // The value passed in is the current one, so if GetStat leaves it alone the set
            // changes nothing. A client value of 250 in a range of 0 to 100 is stored as 100,
            // which updateStat sends back unless suspended. No achievement is loaded yet, so
            // nothing unlocks here.
            float value = entry.getFloat();
            client->GetStat(entry.mName.c_str(), value);
            setStat(entry, value);
        } else {
            int32_t value = entry.getInt();
            client->GetStat(entry.mName.c_str(), value);
            setStat(entry, value);
        }
    }
}

void sAchieve::loadDatas(const cResourceCsv& table) {
    platform::StoreUserStats* client = getUserStats();
    // The Japanese column is the first of six neighbours in language order: with NameJp at column
    // 4, language 2 is read from column 6.
    const int32_t nameColumn = table.findColumn(hashString("NameJp"));
    const int32_t commentColumn = table.findColumn(hashString("CommentJp"));
    const uint32_t statNameHash = hashString("StatName");
    const uint32_t statValueHash = hashString("StatValue");
    const uint32_t flagHash = hashString("Flag");
    for (const cResourceCsv::ROW_T& row : table.getRows()) {
        const std::string& threshold = table.getCell(row, statValueHash);
        std::unique_ptr<iAchieveData> data;
        // The threshold's own text picks the type, whatever type the statistic has. Progress is
        // worked out in float either way: a float statistic at 12.7 from start 0 with the integer
        // threshold 20 shows as "12/20 (63.5%)".
        if (isFloatText(threshold)) {
            auto typed = std::make_unique<cAchieveData<float>>();
            typed->mThreshold = parseReal(threshold);
            data = std::move(typed);
        } else {
            auto typed = std::make_unique<cAchieveData<int>>();
            typed->mThreshold = parseIntBase0<int32_t>(threshold);
            data = std::move(typed);
        }
        data->mRow = static_cast<uint16_t>(row.mIndex);
        data->mName = row.getCell(0);
        data->mNameHash = hashString(data->mName);
        // A missing column leaves the six texts empty (never the cells of column 0 on).
        for (uint8_t language = 0; language < iAchieveData::kLanguageCount; ++language) {
            if (nameColumn >= 0) data->mDisplayNames[language] = row.getCell(nameColumn + language);
            if (commentColumn >= 0) data->mComments[language] = row.getCell(commentColumn + language);
        }
        const std::string& statName = table.getCell(row, statNameHash);
        // Both "-" and a name that no statistic carries leave the pointer null; such an
        // achievement unlocks only by unlock().
        if (statName != "-") data->mpStat = mStats.find(hashString(statName));
        data->mFlags = parseDataFlags(table.getCell(row, flagHash));

        iAchieveData& entry = *data;
        if (!mDatas.insert(entry.mNameHash, std::move(data))) {
            VX_WARNING("sAchieve: Achievement defined twice (%s)", row.getCell(0).c_str());
            continue;
        }
        if (!client) continue;
        bool unlocked = false;
        client->GetAchievement(entry.mName.c_str(), unlocked);
        if (unlocked) {
            // The client answers only whether it is unlocked, so a fresh stamp is set;
            // isUnlocked() needs nothing more than its year.
            getTimeStamp(&entry.mUnlockTime);
        } else {
            entry.clearUnlock();
        }
    }
}

iAchieveData* sAchieve::findData(uint32_t nameHash) const {
    cScopedLock lock(*this);
    return mDatas.find(nameHash);
}

iAchieveStat* sAchieve::findStatInt(uint32_t nameHash) const {
    cScopedLock lock(*this);
    return mStats.find(nameHash);
}

void sAchieve::setStatInt(uint32_t nameHash, int32_t value) {
    cScopedLock lock(*this);
    if (iAchieveStat* stat = mStats.find(nameHash)) setStat(*stat, value);
}

void sAchieve::addStatInt(uint32_t nameHash, int32_t step) {
    cScopedLock lock(*this);
    iAchieveStat* stat = mStats.find(nameHash);
    if (!stat) return;
    // Adding as unsigned keeps an overflow defined: 2147483647 plus 1 wraps to the lowest value,
    // which the set rule then refuses for a statistic that only rises.
    setStat(*stat, static_cast<int32_t>(static_cast<uint32_t>(stat->getInt()) + static_cast<uint32_t>(step)));
}

void sAchieve::setStat(iAchieveStat& stat, int32_t value) {
    cScopedLock lock(*this);
    if (stat.setInt(value)) updateStat(stat);
}

void sAchieve::setStat(iAchieveStat& stat, float value) {
    cScopedLock lock(*this);
    if (stat.setFloat(value)) updateStat(stat);
}

void sAchieve::updateStat(iAchieveStat& stat) {
    cScopedLock lock(*this);
    // The new value is already stored by now. Clearing the flag later does not catch up on it; the
    // next change of the statistic does.
    if (mbSuspended) return;
    if (platform::StoreUserStats* client = getUserStats()) {
        if (stat.valueType() == iAchieveStat::VALUE_INT) {
            client->SetStat(stat.mName.c_str(), stat.getInt());
        } else {
            client->SetStat(stat.mName.c_str(), stat.getFloat());
        }
    }
    for (const auto& data : mDatas) {
        // Progress is capped at 1, so 1 means the threshold is reached: from start 0 to 50, a
        // value of 49 gives 0.98 and stays locked. A threshold equal to the start gives 0 and
        // never unlocks here.
        if (data->mpStat == &stat && !data->isUnlocked() && data->getProgress() >= 1.0f) data->unlock();
    }
}

void iAchieveData::unlock() {
    sAchieve* manager = sAchieve::get();
    std::optional<cScopedLock> lock;
    // With no manager there is nothing to lock and no client to report to; only the local stamp is
    // set.
    if (manager) lock.emplace(*manager);
    // Tested under the lock, so a second call neither reports again nor moves the first stamp.
    if (isUnlocked()) return;
    if (platform::StoreUserStats* client = manager ? manager->getUserStats() : nullptr) {
        client->SetAchievement(mName.c_str());
        client->StoreStats();
    }
    getTimeStamp(&mUnlockTime);
    if (gAppSetup.mbDevelop) VX_LOG("iAchieveData::unlock: %s", mName.c_str());
}

}  // namespace Vx
