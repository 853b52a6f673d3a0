/*
 * Keeps the progress of two side modes and the list of collected places. For the tower, setup
 * fills the tables, moveFloor picks a stage and records the floor through setFloor, and loadFloor
 * then reads or releases characters by the current and previous floor, so the floor must be set
 * before a stage is entered or left. Tower rewards take two steps: selectionReward draws them into
 * mRewards and giveSelectedRewards hands them out. Wave rewards go to the inventory at once. Both
 * modes look up their reward tables by path in the file manager.
 */
#include "state/cSpecPlayData.h"

#include <algorithm>
#include <cstdio>

#include "character/sCharacter.h"
#include "file/cJsonUtil.h"
#include "file/cResourceCsvRandomReward.h"
#include "file/sFile.h"
#include "items/cSpecDb.h"
#include "stage/iBgObject.h"
#include "stage/sBg.h"
#include "stage/tBg.h"
#include "state/iSpecWorld.h"
#include "state/sSpec.h"
#include "system/Hash.h"
#include "system/JsonGetters.h"
#include "system/StringUtil.h"
#include "system/sLogger.h"

// Null covers three cases the callers treat alike: no file manager, no file under that path, and a
// file that yields no reward table.
const cResourceCsvRandomReward* findRandomRewardTable(const std::string& path) {
    const Vx::sFile* file = Vx::sFile::get();
    const Vx::cFileContents* entry = file ? file->find(path) : nullptr;
    return entry ? entry->getResource<cResourceCsvRandomReward>() : nullptr;
}

namespace {

// Without a game state or its item database the reward is dropped with a warning.
void addToInventory(const iDatabase* entry, uint8_t count) {
    sSpec* spec = sSpec::get();
    cSpecDb* db = spec ? spec->getDb() : nullptr;
    if (!db) {
        VX_WARNING("cSpecDb::addItem: Spec not found");
        return;
    }
    cSpecDb::ITEM_ADD_T request;
    request.mpDatabase = entry;
    request.mCount = count;
    db->addItem(request);
}

// A tower data file, held from construction to destruction.
class TowerFile : public Vx::cJsonUtil {
public:
    explicit TowerFile(const char* path) : Vx::cJsonUtil(path), mPath(path) {}

    // The strings of the root's member; empty when the member is missing. False, with an
    // error line, when the file is missing, the root is not an object or the member is not
    // an array of strings.
    bool getStrings(const char* member, std::vector<const std::string*>& out) const {
        // The pointers handed out refer to strings inside the parsed JSON, not to copies, so they
        // must not be used after this TowerFile is gone.
        out.clear();
        if (!getJson()) {
            VX_WARNING("cPD_Amagaeshi::setup: Resource Not Found %s", mPath);
            return false;
        }
        const picojson::value& root = getJson()->getRoot();
        if (!root.is<picojson::object>()) {
            VX_ERROR("cPD_Amagaeshi::setup: The root is not an object (%s)", mPath);
            return false;
        }
        const picojson::value* list = Vx::jsonFind(root.get<picojson::object>(), member);
        if (!list) return true;
        if (!list->is<picojson::array>()) {
            VX_ERROR("cPD_Amagaeshi::setup: \"%s\" is not an array (%s)", member, mPath);
            return false;
        }
        const picojson::array& elements = list->get<picojson::array>();
        for (size_t i = 0; i < elements.size(); ++i) {
            if (!elements[i].is<std::string>()) {
                VX_ERROR("cPD_Amagaeshi::setup: %s[%zu] is not a string (%s)", member, i, mPath);
                // One element of the wrong type discards the strings gathered so far, so a caller
                // gets the whole list or nothing.
                out.clear();
                return false;
            }
            out.push_back(&elements[i].get<std::string>());
        }
        return true;
    }

private:
    const char* mPath;
};

// A text shorter than the prefix compares unequal: "Bat" does not start with "Battle".
bool startsWith(const std::string& text, const std::string& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace

void cSpecPlayData::addCollecting(uint32_t id) {
    // A place already in the list is not added again, but the statistic is still offered with the
    // unchanged count.
    if (std::find(mCollecting.begin(), mCollecting.end(), id) == mCollecting.end()) mCollecting.push_back(id);
    sSpec::getWorld().offerStatistic("Stat_Collecting", static_cast<int32_t>(mCollecting.size()));
}

void cPD_Amagaeshi::setup() {
    // The tables are emptied before any reading, so a file that fails below leaves its table empty
    // instead of keeping old entries.
    mNeedTravel.clear();
    for (std::vector<RELATED_CHARACTER_T>& list : mFloorEnemy) list.clear();
    // Both files stay held until both are read, then are released together.
    const TowerFile data(kDataPath);
    const TowerFile floorEnemy(kFloorEnemyPath);
    std::vector<const std::string*> texts;
    if (data.getStrings("NeedTravel", texts)) {
        for (const std::string* text : texts) {
            // An entry is "floor:points": "12:340" stores 340 for floor 12. Text without a colon
            // is skipped, and emplace keeps the first entry when a floor appears twice.
            const size_t colon = text->find(':');
            if (colon == std::string::npos) continue;
            mNeedTravel.emplace(Vx::parseIntBase0<uint8_t>(text->substr(0, colon)),
                                Vx::parseIntBase0<int16_t>(text->substr(colon + 1)));
        }
    }
    if (floorEnemy.getStrings("FloorEnemy", texts)) {
        // The position in the list is the floor number. Entries past kFloorCount are ignored, and
        // floors beyond a shorter list stay without enemies.
        for (size_t floor = 0; floor < texts.size() && floor < kFloorCount; ++floor) {
            mFloorEnemy[floor] = chr_parseCharacterList(*texts[floor]);
        }
    }
}

void cPD_Amagaeshi::setFloor(uint8_t floor) {
    // Setting the same floor again must not touch mPrevFloor, because loadFloor uses it to find
    // the floor whose characters are to be released.
    if (floor != mAmagaeshi_Floor) mPrevFloor = mAmagaeshi_Floor;
    mAmagaeshi_Floor = floor;
    // The record counts 100 floors to a round, so round 1, floor 20 gives 120. It only rises here;
    // going back down leaves it alone.
    const uint16_t reached = static_cast<uint16_t>(
        std::max<uint32_t>(mAmagaeshi_ReachFloor, static_cast<uint32_t>(mAmagaeshi_Round) * 100 + floor));
    mAmagaeshi_ReachFloor = reached;
    sSpec::getWorld().offerStatistic("Stat_AmagaeshiFloor", reached);
}

void cPD_Amagaeshi::moveFloor(const std::string& move, const std::string& entrance, std::string& stageOut,
                              std::string& entranceOut) {
    // Held in a signed, wider type so that "Prev" from floor 0 becomes -1 and is recognised below
    // as leaving by the entrance.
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
        // Ten floors share one stage number and every fifth floor is a safe one: 38 gives
        // "Amagaeshi_31_Battle", 40 gives "Amagaeshi_41_Safe".
        stageOut =
            Vx::formatString("Amagaeshi_%02d_%s", floor / 10 * 10 + 1, floor % 5 == 0 ? "Safe" : "Battle");
    }
    // The clamp turns -1 into 0, so leaving by the entrance records floor 0.
    setFloor(static_cast<uint8_t>(std::clamp(floor, 0, 255)));
}

uint32_t cPD_Amagaeshi::makeFloorName(int16_t floor) const {
    // The current floor is combined with the round first: round 2, floor 37 becomes 237, which is
    // rounded down to 235 and hashed as "Amagaeshi_235".
    if (floor == -1) floor = static_cast<int16_t>(mAmagaeshi_Round * 100 + mAmagaeshi_Floor);
    const uint16_t number = static_cast<uint16_t>(floor);
    return Vx::hashString(Vx::formatString("Amagaeshi_%03u", static_cast<unsigned>(number / 5 * 5)));
}

bool cPD_Amagaeshi::selectionReward() {
    // Reward files are numbered from 1 while floors start at 0: round 1, floor 4 looks for
    // "Reward105.csvrw".
    const uint32_t floor = static_cast<uint32_t>(mAmagaeshi_Round) * 100 + mAmagaeshi_Floor + 1;
    const std::string path = Vx::formatString("Param/Game/Amagaeshi/Reward%03u.csvrw", floor);
    const cResourceCsvRandomReward* table = findRandomRewardTable(path);
    if (!table) {
        VX_LOG("cPD_Amagaeshi::selectionReward: File not found (%s)", path.c_str());
        return false;
    }
    // Cleared only once a table is found, so a missing file leaves the pending list as it was. A
    // successful lookup replaces rewards that were not handed out.
    mRewards.clear();
    for (const cResourceCsvRandomReward::REWARD_T& reward : table->selecton()) {
        mRewards.push_back({reward.mpDatabase, reward.mCount});
    }
    // The reward floor is raised as soon as the table is found, even if the draw turns out empty.
    mAmagaeshi_RewardFloor = static_cast<uint16_t>(std::max<uint32_t>(mAmagaeshi_RewardFloor, floor));
    return !mRewards.empty();
}

void cPD_Amagaeshi::giveSelectedRewards() {
    for (const REWARD_T& reward : mRewards) addToInventory(reward.mpDatabase, reward.mCount);
    // Emptying the list keeps a second call from giving the same rewards again.
    mRewards.clear();
}

void cPD_Amagaeshi::updateStageObjects() {
    selectBattleArea();
}

const iBgObject* cPD_Amagaeshi::selectBattleArea() {
    const sBg* bg = sBg::get();
    tBg* stage = bg ? bg->getCurrentTask() : nullptr;
    if (!stage) return nullptr;
    const std::string name = Vx::formatString("%s_%03u", "Battle", static_cast<unsigned>(mAmagaeshi_Floor));
    int32_t variant = 0;
    const iBgObject* picked = nullptr;
    // Fields are gathered first and switched after the loop, because a field may come before the
    // battle object that decides the variant.
    std::vector<iBgObject*> fields;
    for (const std::unique_ptr<iBgObject>& object : stage->getObjects()) {
        const std::string& objectName = object->getName();
        if (startsWith(objectName, name)) {
            // The last letter of the name is the variant: on floor 7, "Battle_007B" gives 1, which
            // selects the fields named "FieldB...". Without a match the variant stays 0 and the
            // "FieldA..." objects are shown.
            variant = objectName.back() - 'A';
            picked = object.get();
        } else if (startsWith(objectName, "Battle")) {
            object->setState(iBgObject::STATE_FORCED_OFF);
        }
        if (startsWith(objectName, "Field")) fields.push_back(object.get());
    }
    for (iBgObject* field : fields) {
        const std::string& fieldName = field->getName();
        // Index 5 is the character right after "Field"; the size check keeps a bare "Field" from
        // being read past its name, and such an object is hidden.
        if (fieldName.size() > 5 && fieldName[5] == 'A' + variant) {
            field->clearState(iBgObject::STATE_FORCED_OFF);
        } else {
            field->setState(iBgObject::STATE_FORCED_OFF);
        }
    }
    return picked;
}

void cPD_Amagaeshi::loadFloor(const std::string& stageName, const std::string& stageKind, bool entering) {
    if (Vx::hashString(stageKind) != Vx::hashStringConst("Omake_Amagaeshi")) return;
    if (stageName.find("Battle") == std::string::npos) return;
    sCharacter* characters = sCharacter::get();
    if (entering) {
        const uint8_t floor = mAmagaeshi_Floor;
        if (floor >= kFloorCount) return;
        // A floor is listed at most once, so entering it again does not read its characters a
        // second time.
        if (std::find(mLoadedFloors.begin(), mLoadedFloors.end(), floor) != mLoadedFloors.end()) return;
        for (const RELATED_CHARACTER_T& enemy : mFloorEnemy[floor]) {
            if (!characters || !characters->readResource(enemy.mNameHash, enemy.mColors, 0)) {
                VX_LOG("cPD_Amagaeshi::loadFloor: Character read failed (%s)", enemy.mName.c_str());
            }
        }
        mLoadedFloors.push_back(floor);
        return;
    }
    // By the time a stage is left, setFloor has already moved on, so the floor to release is the
    // previous one. Its initial value kNoFloor (255) fails the range check and releases nothing.
    const uint8_t floor = mPrevFloor;
    if (floor >= kFloorCount) return;
    const auto loaded = std::find(mLoadedFloors.begin(), mLoadedFloors.end(), floor);
    // Only floors that were entered are released, which keeps reads and releases paired. The same
    // mFloorEnemy entries serve both, so the table must not change while a floor is loaded.
    if (loaded == mLoadedFloors.end()) return;
    if (characters) {
        for (const RELATED_CHARACTER_T& enemy : mFloorEnemy[floor]) {
            characters->freeResource(enemy.mNameHash, enemy.mColors);
        }
    }
    mLoadedFloors.erase(loaded);
}

void cPD_Amagaeshi::freeAllFloors() {
    sCharacter* characters = sCharacter::get();
    for (const uint8_t floor : mLoadedFloors) {
        // The range check protects the mFloorEnemy index, as mLoadedFloors is a public member.
        if (!characters || floor >= kFloorCount) continue;
        for (const RELATED_CHARACTER_T& enemy : mFloorEnemy[floor])
            characters->freeResource(enemy.mNameHash, enemy.mColors);
    }
    mLoadedFloors.clear();
}

bool cPD_Hanasaka::giveRewards(uint8_t from, uint8_t reached) {
    bool given = false;
    // Both arguments are one below the wave number. From 4 and reached 13 mean waves 5 and 13 + 1
    // = 14, so only wave 10 is paid; from 3 would also pay wave 5. The 32-bit counter can pass 255
    // and end the loop where a byte would wrap.
    for (uint32_t wave = (from + 1u) / 5 * 5 + 5; wave <= reached + 1u; wave += 5) {
        const std::string path = Vx::formatString("Param/Game/Hanasaka/Reward%03u.csvrw", wave);
        const cResourceCsvRandomReward* table = findRandomRewardTable(path);
        // A wave without a table is skipped, and later waves are still tried.
        if (!table) continue;
        // The draw is kept in a local so that the rewards given and the emptiness check below come
        // from the same result.
        const std::vector<cResourceCsvRandomReward::REWARD_T> rewards = table->selecton();
        for (const cResourceCsvRandomReward::REWARD_T& reward : rewards)
            addToInventory(reward.mpDatabase, reward.mCount);
        if (!rewards.empty()) {
            mHanasaka_RewardWave = static_cast<uint8_t>(std::max<uint32_t>(mHanasaka_RewardWave, wave));
            mRewarded = 1;
            given = true;
        }
    }
    return given;
}
