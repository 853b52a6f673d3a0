// Command group 30: the play data's counters and statistics, the veranda seasons, the training
// flag word and byte table, and the two side modes: the tower (floors, rounds, clear times and
// rewards) and the flower waves. Without a game state the operands are read and results are 0.
#include <algorithm>
#include <bit>
#include <string>

#include "file/cResourceCsvRandomReward.h"
#include "script/ScriptCmdGroups.h"
#include "state/cSpecDate.h"
#include "state/cSpecEvent.h"
#include "state/cSpecPlayData.h"
#include "state/iSpecWorld.h"
#include "state/sSpec.h"
#include "system/StringUtil.h"

using Vx::tScript;
using namespace scriptCmd;

namespace {

constexpr uint32_t kLastCommand = 30;
constexpr uint8_t kGateFloorLimit = 60;
constexpr uint8_t kClearRounds = 3;

// The reward test of a side mode: the table of the fifth floor or wave above n drawn count
// times, its draws logged; nothing when the table is not loaded.
void testRewards(const char* folder, const char* caption, int64_t n, int64_t count) {
    const auto number = static_cast<int32_t>(((n + 1) / 5 + 1) * 5);
    const std::string path = Vx::formatString("Param/Game/%s/Reward%03d.csvrw", folder, number);
    if (const cResourceCsvRandomReward* table = findRandomRewardTable(path))
        table->testSelecton(static_cast<int32_t>(count), Vx::formatString("%s%d", caption, number));
}

// The tower's floor gate: open unless the floor table asks travel progress of this floor before
// the story is cleared; then open while enough is reached, below floor 60.
bool isFloorOpen(const cPD_Amagaeshi& tower) {
    const auto need = tower.mNeedTravel.find(tower.mAmagaeshi_Floor);
    const sSpec* spec = sSpec::get();
    const cSpecEvent* event = spec ? spec->getEvent() : nullptr;
    if (need == tower.mNeedTravel.end() || !event || event->getFlagByName("806_GameClear")) return true;
    return event->countTravelProgress().mReached >= need->second && tower.mAmagaeshi_Floor < kGateFloorLimit;
}

// Commands without operands.
void query(uint64_t* record, cSpecPlayData& play, uint32_t command) {
    cPD_Amagaeshi& tower = play.mAmagaeshi;
    switch (command) {
        case 0:
            setResult(record, play.mKajiCount);
            return;
        case 2:
            setResult(record, play.mHataoriCount);
            return;
        case 4:
            setResult(record, play.mTradeCount);
            return;
        case 5: {
            const sSpec* spec = sSpec::get();
            const uint32_t season = spec ? spec->getDate()->mDate.mMonth & 3u : 0u;
            play.mEngawaSeason = static_cast<uint8_t>(play.mEngawaSeason | (1u << season));
            sSpec::getWorld().offerStatistic("Stat_EngawaSeason", std::popcount(play.mEngawaSeason & 0xFu));
            return;
        }
        case 12:
            setResult(record, tower.mAmagaeshi_Floor);
            return;
        case 13:
            setResult(record, static_cast<uint16_t>(tower.mAmagaeshi_Round * 100 + tower.mAmagaeshi_Floor));
            return;
        case 15:
            setResult(record, tower.mAmagaeshi_ReachFloor);
            return;
        case 16:
            setResult(record, tower.mAmagaeshi_Round);
            return;
        case 18:
            setResult(record, tower.mAmagaeshi_ReachRound);
            return;
        case 19:
            tower.selectBattleArea();
            return;
        case 20:
            setFlag(record, isFloorOpen(tower));
            return;
        case 21:
            setFlag(record, tower.selectionReward());
            return;
        case 22:
            tower.giveSelectedRewards();
            return;
        case 24:
            setFloat(record, tower.mAmagaeshi_Round < kClearRounds
                                 ? tower.mAmagaeshi_LastClearTimes[tower.mAmagaeshi_Round]
                                 : 0.0f);
            return;
        case 25:
            if (tower.mAmagaeshi_Round < kClearRounds) {
                const sSpec* spec = sSpec::get();
                tower.mAmagaeshi_LastClearTimes[tower.mAmagaeshi_Round] =
                    spec ? static_cast<float>(spec->getDate()->getGameHours()) : 0.0f;
            }
            return;
        case 26:
            setResult(record, play.mHanasaka.mHanasaka_ReachWave);
            return;
        case 28:
            play.mHanasaka.mRewarded = 0;
            return;
        default:  // 29
            setFlag(record, play.mHanasaka.mRewarded != 0);
            return;
    }
}

// Commands with one integer operand.
void withValue(uint64_t* record, cSpecPlayData& play, uint32_t command, uint64_t value) {
    cPD_Amagaeshi& tower = play.mAmagaeshi;
    const auto word = static_cast<uint32_t>(value);
    switch (command) {
        case 1:
            play.mKajiCount = static_cast<uint16_t>(value);
            sSpec::getWorld().offerStatistic("Stat_Kaji", play.mKajiCount);
            return;
        case 3:
            play.mHataoriCount = static_cast<uint16_t>(value);
            sSpec::getWorld().offerStatistic("Stat_Hataori", play.mHataoriCount);
            return;
        case 6:
            setFlag(record, play.mTrainingFlag & word);
            return;
        case 7:
            play.mTrainingFlag |= word;
            return;
        case 8:
            play.mTrainingFlag &= ~word;
            return;
        case 9:
            play.mTrainingFlag ^= word;
            return;
        case 10:
            // The table is saved data of a fixed size: an index outside it reads 0.
            setResult(record, value < std::size(play.mTrainingEnemyCount) ? play.mTrainingEnemyCount[value] : 0);
            return;
        case 14:
            tower.setFloor(static_cast<uint8_t>(value));
            return;
        case 17:
            tower.mAmagaeshi_Round = static_cast<uint8_t>(value);
            tower.mAmagaeshi_ReachRound = std::max(tower.mAmagaeshi_ReachRound, tower.mAmagaeshi_Round);
            return;
        default:  // 27
            play.mHanasaka.mHanasaka_ReachWave = static_cast<uint8_t>(value);
            return;
    }
}

}  // namespace

void scriptCmd_playData(tScript* script, uint64_t* record, const uint8_t*& ip, uint8_t) {
    const uint32_t command = ip[1];
    if (command > kLastCommand) {
        script->undefinedCommand(ip);
        return;
    }
    const sSpec* spec = sSpec::get();
    cSpecPlayData* play = spec ? spec->getPlayData() : nullptr;
    switch (command) {
        case 1:
        case 3:
        case 6:
        case 7:
        case 8:
        case 9:
        case 10:
        case 14:
        case 17:
        case 27: {
            const uint64_t value = script->getRegisterU(record, ip);
            if (script->hasFault()) return;
            if (play) withValue(record, *play, command, value);
            else if (command == 6 || command == 10) setBoth(record, 0);
            return;
        }
        case 11:
        case 23:
        case 30: {
            int64_t a = 0, b = 0;
            script->getRegisterRef(record, ip, a, b);
            if (script->hasFault() || !play) return;
            if (command == 23) testRewards("Amagaeshi", "Floor:", a, b);
            if (command == 30) testRewards("Hanasaka", "Wave:", a, b);
            // Only within the table: it is saved data of a fixed size.
            if (command == 11 && static_cast<uint64_t>(a) < std::size(play->mTrainingEnemyCount))
                play->mTrainingEnemyCount[a] = static_cast<uint8_t>(b);
            return;
        }
        default:
            ip += 4;
            if (play) query(record, *play, command);
            else if (command == 20 || command == 21 || command == 29) setFlag(record, 0);
            else if (command != 5 && command != 19 && command != 22 && command != 25 && command != 28)
                setResult(record, 0);
            return;
    }
}
