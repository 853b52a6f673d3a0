/*
 * Copies the play data (difficulty, play time, counters, and the Amagaeshi and Hanasaka records)
 * between the game state and the save block "SpecPlayData" style of flat members, and converts
 * that block to and from JSON. capture and writeJson run on saving, readJson and apply on loading.
 * The nested tower and wave structures are flattened into single members. Two three-element arrays
 * are saved as space-separated texts, which readJson takes apart after the other members.
 */
#include "state/cBackupSpecPlayData.h"

#include <cstdlib>

#include "state/cSpecPlayData.h"
#include "state/sSpec.h"
#include "system/JsonGetters.h"
#include "system/JsonShape.h"
#include "system/JsonWriter.h"
#include "system/StringUtil.h"
#include "system/sLogger.h"

namespace {

// Counts of 3, 0 and 12 become "3 0 12". std::to_string promotes the bytes to int, so they appear
// as numbers and not as characters. readJson undoes this by splitting at the spaces.
std::string countsText(const uint8_t (&counts)[3]) {
    return std::to_string(counts[0]) + " " + std::to_string(counts[1]) + " " + std::to_string(counts[2]);
}

}  // namespace

// Takes the defaults from a newly built cSpecPlayData, so they are defined in one place and a
// block that was never captured or read applies the same values as a new game state part.
cBackupSpecPlayData::cBackupSpecPlayData() {
    const cSpecPlayData spec;
    captureFrom(spec);
}

// Has to stay paired with applyTo: a field copied in one direction and not in the other is lost on
// saving or loading. The tower's mPrevFloor is left out on purpose of the copy, since applyTo
// works it out.
void cBackupSpecPlayData::captureFrom(const cSpecPlayData& spec) {
    mBattleDiffic = spec.mBattleDiffic;
    mSoilworkDiffic = spec.mSoilworkDiffic;
    mPlayTimeSec = spec.mPlayTimeSec;
    mPlayTimeDelta = spec.mPlayTimeDelta;
    mTrainingFlag = spec.mTrainingFlag;
    for (size_t i = 0; i < 3; ++i) mTrainingEnemyCount[i] = spec.mTrainingEnemyCount[i];
    mEnchantUnlockCount = spec.mEnchantUnlockCount;
    mKajiCount = spec.mKajiCount;
    mHataoriCount = spec.mHataoriCount;
    mTradeCount = spec.mTradeCount;
    mTradeMoney = spec.mTradeMoney;
    mPray = spec.mPray;
    mEngawaSeason = spec.mEngawaSeason;
    mCollecting = spec.mCollecting;
    const cPD_Amagaeshi& tower = spec.mAmagaeshi;
    mAmagaeshi_Floor = tower.mAmagaeshi_Floor;
    mAmagaeshi_ReachFloor = tower.mAmagaeshi_ReachFloor;
    mAmagaeshi_RewardFloor = tower.mAmagaeshi_RewardFloor;
    mAmagaeshi_Round = tower.mAmagaeshi_Round;
    mAmagaeshi_ReachRound = tower.mAmagaeshi_ReachRound;
    for (size_t i = 0; i < 3; ++i) mAmagaeshi_LastClearTimes[i] = tower.mAmagaeshi_LastClearTimes[i];
    mHanasaka_ReachWave = spec.mHanasaka.mHanasaka_ReachWave;
    mHanasaka_RewardWave = spec.mHanasaka.mHanasaka_RewardWave;
    mHanasaka_HighScore = spec.mHanasaka.mHanasaka_HighScore;
}

void cBackupSpecPlayData::applyTo(cSpecPlayData& spec) const {
    spec.mBattleDiffic = mBattleDiffic;
    spec.mSoilworkDiffic = mSoilworkDiffic;
    spec.mPlayTimeSec = mPlayTimeSec;
    spec.mPlayTimeDelta = mPlayTimeDelta;
    spec.mTrainingFlag = mTrainingFlag;
    for (size_t i = 0; i < 3; ++i) spec.mTrainingEnemyCount[i] = mTrainingEnemyCount[i];
    spec.mEnchantUnlockCount = mEnchantUnlockCount;
    spec.mKajiCount = mKajiCount;
    spec.mHataoriCount = mHataoriCount;
    spec.mTradeCount = mTradeCount;
    spec.mTradeMoney = mTradeMoney;
    spec.mPray = mPray;
    spec.mEngawaSeason = mEngawaSeason;
    // Replaces the whole list; nothing collected since the capture is merged in.
    spec.mCollecting = mCollecting;
    cPD_Amagaeshi& tower = spec.mAmagaeshi;
    // The previous floor lets the stage release the enemies of the floor left behind.
    tower.mPrevFloor = tower.mAmagaeshi_Floor == mAmagaeshi_Floor ? cPD_Amagaeshi::kNoFloor : tower.mAmagaeshi_Floor;
    // Must follow the mPrevFloor line, which compares the old floor with the saved one. With floor
    // 5 live and 8 saved, mPrevFloor becomes 5; with 8 and 8 it becomes kNoFloor. Assigned first,
    // the two would always be equal and the floor left behind would be forgotten.
    tower.mAmagaeshi_Floor = mAmagaeshi_Floor;
    tower.mAmagaeshi_ReachFloor = mAmagaeshi_ReachFloor;
    tower.mAmagaeshi_RewardFloor = mAmagaeshi_RewardFloor;
    tower.mAmagaeshi_Round = mAmagaeshi_Round;
    tower.mAmagaeshi_ReachRound = mAmagaeshi_ReachRound;
    for (size_t i = 0; i < 3; ++i) tower.mAmagaeshi_LastClearTimes[i] = mAmagaeshi_LastClearTimes[i];
    spec.mHanasaka.mHanasaka_ReachWave = mHanasaka_ReachWave;
    spec.mHanasaka.mHanasaka_RewardWave = mHanasaka_RewardWave;
    spec.mHanasaka.mHanasaka_HighScore = mHanasaka_HighScore;
}

// The lambdas select the play data part and copy it into this block; apply below runs the same
// selection in the other direction.
void cBackupSpecPlayData::capture() {
    withSpecPart(
        "cBackupSpecPlayData::capture", [](sSpec& spec) { return spec.getPlayData(); },
        [this](auto& part) { captureFrom(part); });
}

void cBackupSpecPlayData::apply() {
    withSpecPart(
        "cBackupSpecPlayData::apply", [](sSpec& spec) { return spec.getPlayData(); },
        [this](auto& part) { applyTo(part); });
}

void cBackupSpecPlayData::writeJson(std::string& text, uint8_t indent) {
    Vx::cJsonWriteScope scope(text, kName, indent);
    const uint8_t depth = indent + 1;
    {
        // The one list of bare numbers in a save.
        Vx::cJsonWriteScopeSqBrace collecting(text, "Collecting", depth);
        // The comma depends on whether another element follows: 7 and 9 print as "7," and "9".
        // Comparing i + 1 with the size also works for an empty list, where size() - 1 would wrap
        // around.
        for (size_t i = 0; i < mCollecting.size(); ++i) {
            text.append(depth + 1, '\t');
            text += std::to_string(mCollecting[i]);
            if (i + 1 < mCollecting.size()) text += ',';
            text += '\n';
        }
    }
    Vx::jsonWriteU8(text, "mBattleDiffic", mBattleDiffic, depth, ",");
    Vx::jsonWriteU8(text, "mSoilworkDiffic", mSoilworkDiffic, depth, ",");
    Vx::jsonWriteU32(text, "mPlayTimeSec", mPlayTimeSec, depth, ",");
    Vx::jsonWriteFloat(text, "mPlayTimeDelta", mPlayTimeDelta, depth, ",");
    // The one member written in hex; readJson fetches it with the same jsonGetU32 as the decimal
    // ones.
    Vx::jsonWriteHex(text, "mTrainingFlag", mTrainingFlag, depth, ",");
    Vx::jsonWriteString(text, "TrainingEnemyCount", countsText(mTrainingEnemyCount), depth, ",");
    Vx::jsonWriteU16(text, "mEnchantUnlockCount", mEnchantUnlockCount, depth, ",");
    Vx::jsonWriteU16(text, "mKajiCount", mKajiCount, depth, ",");
    Vx::jsonWriteU16(text, "mHataoriCount", mHataoriCount, depth, ",");
    Vx::jsonWriteU16(text, "mTradeCount", mTradeCount, depth, ",");
    Vx::jsonWriteU32(text, "mTradeMoney", mTradeMoney, depth, ",");
    Vx::jsonWriteU8(text, "mPray", mPray, depth, ",");
    Vx::jsonWriteU8(text, "mEngawaSeason", mEngawaSeason, depth, ",");
    Vx::jsonWriteU8(text, "mAmagaeshi_Floor", mAmagaeshi_Floor, depth, ",");
    Vx::jsonWriteU16(text, "mAmagaeshi_ReachFloor", mAmagaeshi_ReachFloor, depth, ",");
    Vx::jsonWriteU16(text, "mAmagaeshi_RewardFloor", mAmagaeshi_RewardFloor, depth, ",");
    Vx::jsonWriteU8(text, "mAmagaeshi_Round", mAmagaeshi_Round, depth, ",");
    Vx::jsonWriteU8(text, "mAmagaeshi_ReachRound", mAmagaeshi_ReachRound, depth, ",");
    Vx::jsonWriteString(text, "Amagaeshi_LastClearTimes", Vx::joinStrings(mAmagaeshi_LastClearTimes, 3), depth, ",");
    Vx::jsonWriteU8(text, "mHanasaka_ReachWave", mHanasaka_ReachWave, depth, ",");
    Vx::jsonWriteU8(text, "mHanasaka_RewardWave", mHanasaka_RewardWave, depth, ",");
    // Marks the reward wave above as usable. Without it readJson would reset mHanasaka_RewardWave
    // to 0 on each load.
    Vx::jsonWriteString(text, "Hanasaka_RewardWave_Valid", "1", depth, ",");
    Vx::jsonWriteU32(text, "mHanasaka_HighScore", mHanasaka_HighScore, depth, "");
}

void cBackupSpecPlayData::readJson(const picojson::object& root) {
    const picojson::object* object = findObject(root, kName, {"Collecting"});
    if (!object) return;
    // Both texts start out holding the current values, so if a key is missing, the parsing further
    // down works on the existing numbers instead of an empty text.
    std::string counts = countsText(mTrainingEnemyCount);
    std::string times = Vx::joinStrings(mAmagaeshi_LastClearTimes, 3);

    // Cleared only once the block has been found: a missing block keeps the old list, while a
    // block whose "Collecting" cannot be read leaves it empty.
    mCollecting.clear();
    if (const picojson::array* list =
            Vx::jsonShape::getArray(*object, "Collecting", "cBackupSpecPlayData::readJson", {})) {
        const picojson::array& ids = *list;
        for (size_t i = 0; i < ids.size(); ++i) {
            // A wrong element is logged and dropped without ending the read: [4, "x", 6] loads as
            // 4 and 6.
            if (!ids[i].is<double>()) {
                VX_ERROR("cBackupSpecPlayData::readJson: Json type error : Collecting[%zu] is not a number",
                         i);
                continue;
            }
            // The detour through int64_t gives negative numbers a defined result, as converting a
            // negative double straight to an unsigned type is undefined: -1 becomes 4294967295.
            // Fractions are cut off, so 7.9 becomes 7.
            mCollecting.push_back(static_cast<uint32_t>(static_cast<int64_t>(ids[i].get<double>())));
        }
    }

    getU8(mBattleDiffic, *object, "mBattleDiffic");
    getU8(mSoilworkDiffic, *object, "mSoilworkDiffic");
    Vx::jsonGetU32(mPlayTimeSec, *object, "mPlayTimeSec");
    Vx::jsonGetFloat(mPlayTimeDelta, *object, "mPlayTimeDelta");
    Vx::jsonGetU32(mTrainingFlag, *object, "mTrainingFlag");
    Vx::jsonGetString(counts, *object, "TrainingEnemyCount");
    getU16(mEnchantUnlockCount, *object, "mEnchantUnlockCount");
    getU16(mKajiCount, *object, "mKajiCount");
    getU16(mHataoriCount, *object, "mHataoriCount");
    getU16(mTradeCount, *object, "mTradeCount");
    Vx::jsonGetU32(mTradeMoney, *object, "mTradeMoney");
    getU8(mPray, *object, "mPray");
    getU8(mEngawaSeason, *object, "mEngawaSeason");
    getU8(mAmagaeshi_Floor, *object, "mAmagaeshi_Floor");
    getU16(mAmagaeshi_ReachFloor, *object, "mAmagaeshi_ReachFloor");
    getU16(mAmagaeshi_RewardFloor, *object, "mAmagaeshi_RewardFloor");
    getU8(mAmagaeshi_Round, *object, "mAmagaeshi_Round");
    getU8(mAmagaeshi_ReachRound, *object, "mAmagaeshi_ReachRound");
    Vx::jsonGetString(times, *object, "Amagaeshi_LastClearTimes");
    getU8(mHanasaka_ReachWave, *object, "mHanasaka_ReachWave");
    // Provisional until the marker has been checked at the end of this method.
    getU8(mHanasaka_RewardWave, *object, "mHanasaka_RewardWave");
    Vx::jsonGetU32(mHanasaka_HighScore, *object, "mHanasaka_HighScore");

    std::string valid;
    // Needs both a readable marker and a non-zero number in it, so "1" passes while "0" or a
    // missing key does not. The && keeps the parser from running when the text was not read.
    const bool rewardWaveValid =
        Vx::jsonGetString(valid, *object, "Hanasaka_RewardWave_Valid") && Vx::parseIntBase0<int64_t>(valid) != 0;

    // Too few pieces leave the remaining entries alone and surplus ones are ignored: "4 5" sets
    // the first two counts and keeps the third.
    const std::vector<std::string> countPieces = Vx::splitString(counts, ' ');
    for (size_t i = 0; i < countPieces.size() && i < 3; ++i) {
        mTrainingEnemyCount[i] = Vx::parseIntBase0<uint8_t>(countPieces[i]);
    }
    const std::vector<std::string> timePieces = Vx::splitString(times, ' ');
    for (size_t i = 0; i < timePieces.size() && i < 3; ++i) {
        // strtof returns 0 for a piece that does not start with a number, so such a piece
        // overwrites the old time with 0.
        mAmagaeshi_LastClearTimes[i] = std::strtof(timePieces[i].c_str(), nullptr);
    }
    // Saves from before the marker restart the wave rewards from the beginning.
    if (!rewardWaveValid) mHanasaka_RewardWave = 0;
}
