#include "state/cSpecPlayData.h"

#include <algorithm>
#include <cstdio>

#include "file/cResourceCsvRandomReward.h"
#include "file/sFile.h"
#include "items/cSpecDb.h"
#include "state/iSpecWorld.h"
#include "state/sSpec.h"
#include "system/Hash.h"
#include "system/StringUtil.h"
#include "system/sLogger.h"

namespace {

// A random-reward table among the loaded resources, or null.
const cResourceCsvRandomReward* findRewardTable(const std::string& path) {
    const Vx::sFile* file = Vx::sFile::get();
    const Vx::cFileContents* entry = file ? file->find(path) : nullptr;
    return entry ? entry->getResource<cResourceCsvRandomReward>() : nullptr;
}

void addToInventory(const iDatabase* entry, uint8_t count) {
    sSpec* spec = sSpec::get();
    cSpecDb* db = spec ? spec->getDb() : nullptr;
    if (!db) {
        VX_WARNING("cSpecDb::addItem: Spec not found");
        return;
    }
    db->addItem(entry, count);
}

}  // namespace

void cSpecPlayData::addCollecting(uint32_t id) {
    if (std::find(mCollecting.begin(), mCollecting.end(), id) == mCollecting.end()) mCollecting.push_back(id);
    sSpec::getWorld().offerStatistic("Stat_Collecting", static_cast<int32_t>(mCollecting.size()));
}

void cPD_Amagaeshi::setFloor(uint8_t floor) {
    if (floor != mAmagaeshi_Floor) mPrevFloor = mAmagaeshi_Floor;
    mAmagaeshi_Floor = floor;
    const uint16_t reached = static_cast<uint16_t>(
        std::max<uint32_t>(mAmagaeshi_ReachFloor, static_cast<uint32_t>(mAmagaeshi_Round) * 100 + floor));
    mAmagaeshi_ReachFloor = reached;
    sSpec::getWorld().offerStatistic("Stat_AmagaeshiFloor", reached);
}

void cPD_Amagaeshi::moveFloor(const std::string& move, const std::string& entrance, std::string& stageOut,
                              std::string& entranceOut) {
    int32_t floor = mAmagaeshi_Floor;
    switch (Vx::hashString(move)) {
        case Vx::hashStringConst("Next"):
            ++floor;
            entranceOut.clear();
            break;
        case Vx::hashStringConst("Prev"):
            --floor;
            entranceOut = "Right";
            break;
        default:  // "Teleport" and any other move keep the floor
            entranceOut = entrance;
            break;
    }
    if (floor < 0) {
        stageOut = "Amagaeshi_Entrance";
    } else if (floor >= 99) {
        stageOut = "Amagaeshi_Deepest";
    } else {
        stageOut = Vx::formatString("Amagaeshi_%02d_%s", floor / 10 * 10 + 1, floor % 5 == 0 ? "Safe" : "Battle");
    }
    setFloor(static_cast<uint8_t>(std::clamp(floor, 0, 255)));
}

uint32_t cPD_Amagaeshi::makeFloorName(int16_t floor) const {
    if (floor == -1) floor = static_cast<int16_t>(mAmagaeshi_Round * 100 + mAmagaeshi_Floor);
    const uint16_t number = static_cast<uint16_t>(floor);
    return Vx::hashString(Vx::formatString("Amagaeshi_%03u", static_cast<unsigned>(number / 5 * 5)));
}

bool cPD_Amagaeshi::selectionReward() {
    const uint32_t floor = static_cast<uint32_t>(mAmagaeshi_Round) * 100 + mAmagaeshi_Floor + 1;
    const std::string path = Vx::formatString("Param/Game/Amagaeshi/Reward%03u.csvrw", floor);
    const cResourceCsvRandomReward* table = findRewardTable(path);
    if (!table) {
        VX_LOG("cPD_Amagaeshi::selectionReward: File not found (%s)", path.c_str());
        return false;
    }
    mRewards.clear();
    for (const cResourceCsvRandomReward::REWARD_T& reward : table->selecton()) {
        mRewards.push_back({reward.mpDatabase, reward.mCount});
    }
    mAmagaeshi_RewardFloor = static_cast<uint16_t>(std::max<uint32_t>(mAmagaeshi_RewardFloor, floor));
    return !mRewards.empty();
}

void cPD_Amagaeshi::giveSelectedRewards() {
    for (const REWARD_T& reward : mRewards) addToInventory(reward.mpDatabase, reward.mCount);
    mRewards.clear();
}

bool cPD_Hanasaka::giveRewards(uint8_t from, uint8_t reached) {
    bool given = false;
    for (uint32_t wave = (from + 1u) / 5 * 5 + 5; wave <= reached + 1u; wave += 5) {
        const std::string path = Vx::formatString("Param/Game/Hanasaka/Reward%03u.csvrw", wave);
        const cResourceCsvRandomReward* table = findRewardTable(path);
        if (!table) continue;
        const std::vector<cResourceCsvRandomReward::REWARD_T> rewards = table->selecton();
        for (const cResourceCsvRandomReward::REWARD_T& reward : rewards) addToInventory(reward.mpDatabase, reward.mCount);
        if (!rewards.empty()) {
            mHanasaka_RewardWave = static_cast<uint8_t>(std::max<uint32_t>(mHanasaka_RewardWave, wave));
            mRewarded = 1;
            given = true;
        }
    }
    return given;
}
