/*
 * Decides whether a stage object's condition holds and converts that condition to and from JSON.
 * Reading splits comma-separated names into hashes; evaluate tests those against the event
 * registry and the stage, narrows the result by time of day and daily quest, and finally lets the
 * ex type confirm or replace it. The names themselves aren't kept, so writing looks each hash up
 * again and needs the registry and the stage that know them. State comes from the global spec, and
 * each helper has an answer for when it is absent.
 */
#include "stage/cBoFlagChecker.h"

#include <algorithm>

#include "character/sCharacter.h"
#include "items/cSpecDb.h"
#include "quest/cTravel.h"
#include "stage/tBg.h"
#include "state/cSpecDate.h"
#include "state/cSpecEvent.h"
#include "state/iEventFlag.h"
#include "state/sSpec.h"
#include "system/Hash.h"
#include "system/JsonGetters.h"
#include "system/JsonWriter.h"
#include "system/StringUtil.h"
#include "system/sLogger.h"
#include "village/cSpecNpc.h"

namespace {

// Tab depths for writing: the keys sit one level inside the element's brace.
constexpr uint8_t kElementDepth = 4;
constexpr uint8_t kKeyDepth = 5;

const cSpecEvent* events() {
    const sSpec* spec = sSpec::get();
    return spec ? spec->getEvent() : nullptr;
}

// Without a date it counts as day, so day conditions pass and night conditions fail.
bool isDaytime() {
    const sSpec* spec = sSpec::get();
    const cSpecDate* date = spec ? spec->getDate() : nullptr;
    return date ? date->isDaytime() : true;
}

// A flag counts as off when its stage or registry is absent; then lists asking for set flags fail
// and those asking for cleared flags pass.
bool isFlagSet(uint8_t group, uint32_t hash, const tBg* stage) {
    if (group == cBoFlagChecker::GROUP_BG) return stage && stage->getBgFlag(hash);
    const cSpecEvent* registry = events();
    return registry && registry->getFlag(hash);
}

// Empty text gives no hashes, but empty pieces inside a text do count: "A,,B" gives three hashes
// and "A," gives two.
std::vector<uint32_t> hashList(const std::string& text) {
    std::vector<uint32_t> hashes;
    if (text.empty()) return hashes;
    size_t begin = 0;
    while (true) {
        const size_t comma = text.find(',', begin);
        // For the last piece comma is npos, and the huge length that results makes substr take the
        // rest of the text.
        hashes.push_back(Vx::hashString(text.substr(begin, comma - begin)));
        if (comma == std::string::npos) break;
        begin = comma + 1;
    }
    return hashes;
}

// "TimepassMining": at least twelve game hours since the stage was mined.
bool passesTimepassMining(const tBg* stage) {
    const sSpec* spec = sSpec::get();
    const cSpecDate* date = spec ? spec->getDate() : nullptr;
    const cSpecDb* db = spec ? spec->getDb() : nullptr;
    if (!date || !stage) return false;
    // A stage with no mining record keeps a stamp of 0, so it passes once the game clock itself
    // has reached kMiningHours.
    float stamp = 0.0f;
    if (db) {
        for (const cSpecDb::TIME_MINING_T& pair : db->mTimeMining) {
            if (pair.mBgHash == stage->getId()) {
                stamp = pair.mTime;
                break;
            }
        }
    }
    // Mined at hour 100, the stage passes from hour 112 on.
    return date->getGameHours() - stamp >= cBoFlagChecker::kMiningHours;
}

// "TravelMastery": the stage's first mastery reach ticket that fits the time of day.
bool passesTravelMastery(const tBg* stage) {
    const cSpecEvent* registry = events();
    const cTravel* travel = registry && stage ? registry->findTravel(stage->getId()) : nullptr;
    if (!travel) return false;
    const bool day = isDaytime();
    for (const auto& group : travel->getStages()) {
        for (const auto& ticket : group->mTickets) {
            // This test also guards the cast below, which is valid only for a reach ticket's row.
            if (ticket->getKind() != iRTTicketMessage::KIND_REACH) continue;
            const auto& row = static_cast<const cRTTicketReach&>(ticket->getRow());
            if (row.mType != cRTTicketReach::TYPE_MASTERY) continue;
            // A row with neither flag fits at any time, and a row with both fits at none.
            if ((row.mFlags & cRTTicketReach::FLAG_DAY) && !day) continue;
            if ((row.mFlags & cRTTicketReach::FLAG_NIGHT) && day) continue;
            // The first fitting ticket settles the answer even when it is incomplete; later ones
            // aren't looked at.
            return ticket->mComplete != 0;
        }
    }
    return false;
}

bool passesHomeLevel(int32_t mode, int32_t repair) {
    const cSpecEvent* registry = events();
    const int32_t level = registry ? registry->getIntByName("Home_Level") : 0;
    // A repair index outside 0 to 3 leaves this at 0, which counts as not repaired. Only the low
    // byte of the flag is used.
    int32_t repaired = 0;
    if (registry && repair >= 0 && repair < 4)
        repaired = registry->getIntByName(cBoFlagChecker::kRepairFlags[repair]) & 0xFF;
    // Mode 3 is the exact opposite of mode 1. At level 1 with the repair done, modes 2 and 3 pass;
    // at level 1 without it, only mode 1 does.
    switch (mode) {
        case 0:
            return level == 0;
        case 1:
            return level == 1 && repaired == 0;
        case 2:
            return level == 2 || (level == 1 && repaired != 0);
        case 3:
            return level != 1 || repaired != 0;
        default:
            return false;
    }
}

}  // namespace

// Indexed by GROUP and LIST, so rows and columns must keep the order of those enums.
const char* const cBoFlagChecker::kListKeys[GROUP_COUNT][LIST_COUNT] = {
    {"EventOnAny", "EventOnAll", "EventOffAny", "EventOffAll"},
    {"BgOnAny", "BgOnAll", "BgOffAny", "BgOffAll"},
};
// The order follows the flag bits 0x1, 0x2 and 0x4.
const char* const cBoFlagChecker::kExFlagNames[3] = {"Day", "Night", "Daily"};
// Indexed by EX_TYPE; a new type needs its name at the same position.
const char* const cBoFlagChecker::kExTypeNames[EX_TYPE_COUNT] = {"TimepassMining", "TravelMastery",
                                                                 "NpcExist", "HomeLevel", "Aigamo"};
const char* const cBoFlagChecker::kParamKeys[4] = {"mExParamI[0]", "mExParamI[1]", "mExParamI[2]",
                                                   "mExParamI[3]"};
// The JSON stores the index and not the name, so reordering this table would change whom existing
// data asks for.
const char* const cBoFlagChecker::kNpcNames[9] = {"Yohamon", "Dudavi",   "Duvad", "Dud",     "Diveriv",
                                                  "Zuro",    "Diduvizo", "Dorad", "Zerozedo"};
// Stored by index as well, through mExParamI[1].
const char* const cBoFlagChecker::kRepairFlags[4] = {"699_Repair_Honya", "699_Repair_Kaji",
                                                     "699_Repair_Hataori", "699_Repair_Kachiku"};

// Keys that are absent leave their fields as they were, so reading into a used checker merges with
// its old values. A list key with empty text clears that list.
void cBoFlagChecker::readJson(const picojson::object& object) {
    std::string text;
    for (uint8_t group = 0; group < GROUP_COUNT; ++group) {
        for (uint8_t list = 0; list < LIST_COUNT; ++list) {
            if (Vx::jsonGetString(text, object, kListKeys[group][list])) mLists[group][list] = hashList(text);
        }
    }
    if (Vx::jsonGetString(text, object, "ExFlag"))
        mExFlags = static_cast<uint8_t>(Vx::flagsFromString(text, kExFlagNames, 3));
    if (Vx::jsonGetString(text, object, "ExType")) {
        for (uint8_t type = 0; type < EX_TYPE_COUNT; ++type) {
            // An unknown name matches nothing and leaves mExType unchanged.
            if (text == kExTypeNames[type]) mExType = type;
        }
    }
    for (int i = 0; i < 4; ++i) Vx::jsonGetS32(mExParamI[i], object, kParamKeys[i]);
}

bool cBoFlagChecker::isEmpty() const {
    for (const auto& group : mLists) {
        for (const auto& list : group) {
            if (!list.empty()) return false;
        }
    }
    return mExType == EX_TYPE_NONE;
}

// The four lists must all agree, and an empty one asks for nothing. The emptiness tests are needed
// because none_of and all_of are true for an empty range, which would make an unused OnAny or
// OffAll list fail.
bool cBoFlagChecker::passesLists(uint8_t group, const tBg* stage) const {
    const auto set = [&](uint32_t hash) { return isFlagSet(group, hash, stage); };
    const auto& lists = mLists[group];
    if (!lists[LIST_ON_ANY].empty() &&
        std::none_of(lists[LIST_ON_ANY].begin(), lists[LIST_ON_ANY].end(), set))
        return false;
    if (!lists[LIST_ON_ALL].empty() &&
        !std::all_of(lists[LIST_ON_ALL].begin(), lists[LIST_ON_ALL].end(), set))
        return false;
    // Fails as soon as one flag is on, so every flag in the list has to be off. With A on and B
    // off, "A,B" fails here but passes in the OffAll list below.
    if (!lists[LIST_OFF_ANY].empty() &&
        std::any_of(lists[LIST_OFF_ANY].begin(), lists[LIST_OFF_ANY].end(), set))
        return false;
    // Fails only when every flag is on; one flag that is off is enough to pass.
    if (!lists[LIST_OFF_ALL].empty() &&
        std::all_of(lists[LIST_OFF_ALL].begin(), lists[LIST_OFF_ALL].end(), set))
        return false;
    return true;
}

// Mining, mastery, character and Aigamo types ignore the result so far, so they can pass although
// a list or the time of day failed. HomeLevel needs both, and without an ex type the result goes
// through unchanged.
bool cBoFlagChecker::passesExType(bool result, const tBg* stage) const {
    switch (mExType) {
        case EX_TYPE_TIMEPASS_MINING:
            return passesTimepassMining(stage);
        case EX_TYPE_TRAVEL_MASTERY:
            return passesTravelMastery(stage);
        case EX_TYPE_NPC_EXIST: {
            // An index outside the table names nobody.
            const int32_t npc = mExParamI[0];
            const sCharacter* characters = sCharacter::get();
            return npc >= 0 && npc < 9 && characters &&
                   characters->findCharacterNamed(kNpcNames[npc], false, 0);
        }
        case EX_TYPE_HOME_LEVEL:
            return result && passesHomeLevel(mExParamI[0], mExParamI[1]);
        case EX_TYPE_AIGAMO:
            return cSpecNpc::isKachikugoyaOpen();
        default:
            return result;
    }
}

bool cBoFlagChecker::evaluate(const tBg* stage) {
    bool result = passesLists(GROUP_EVENT, stage) && passesLists(GROUP_BG, stage);
    // With both bits set one of the two tests fails at any hour, so the result is false before the
    // ex type is asked.
    if (mExFlags & (EX_FLAG_DAY | EX_FLAG_NIGHT)) {
        const bool day = isDaytime();
        if ((mExFlags & EX_FLAG_DAY) && !day) result = false;
        if ((mExFlags & EX_FLAG_NIGHT) && day) result = false;
    }
    if (mExFlags & EX_FLAG_DAILY) {
        const cSpecEvent* registry = events();
        if (!registry || !registry->isDailyQuestAvailable()) result = false;
    }
    // Has to come last, because most ex types replace what was worked out above; moved earlier,
    // the day and daily tests would apply to them too.
    result = passesExType(result, stage);
    mbResult = result;
    return result;
}

std::string cBoFlagChecker::HashToString(uint8_t group, const std::vector<uint32_t>& hashes,
                                         const tBg* stage) {
    std::string text;
    const cSpecEvent* registry = events();
    for (size_t i = 0; i < hashes.size(); ++i) {
        if (group == GROUP_EVENT) {
            const iEventFlag* flag = registry ? registry->findEventFlag(hashes[i]) : nullptr;
            if (flag) {
                text += flag->getName();
            } else {
                VX_ERROR("cBoFlagChecker::HashToString: EventVar Not Found");
            }
        } else {
            const std::string* name = stage ? stage->findBgFlagName(hashes[i]) : nullptr;
            if (name) {
                text += *name;
            } else {
                VX_ERROR("cBoFlagChecker::HashToString: BgFlag Not Found");
            }
        }
        // The comma is added even after a name that wasn't found, so the remaining names keep
        // their positions: "A", unknown, "B" becomes "A,,B".
        if (i + 1 < hashes.size()) text += ',';
    }
    return text;
}

void cBoFlagChecker::writeJson(std::string& out, const tBg* stage, bool last) const {
    Vx::cJsonWriteScopeBrace scope(out, kElementDepth, last);
    for (uint8_t group = 0; group < GROUP_COUNT; ++group) {
        for (uint8_t list = 0; list < LIST_COUNT; ++list) {
            const std::string text = HashToString(group, mLists[group][list], stage);
            // A list whose text comes out empty gets no key at all.
            if (!text.empty()) Vx::jsonWriteString(out, kListKeys[group][list], text, kKeyDepth, ",");
        }
    }
    const std::string flags = Vx::flagsToString(mExFlags, kExFlagNames, 3);
    if (!flags.empty()) Vx::jsonWriteString(out, "ExFlag", flags, kKeyDepth, ",");
    if (mExType < EX_TYPE_COUNT) Vx::jsonWriteString(out, "ExType", kExTypeNames[mExType], kKeyDepth, ",");
    for (int i = 0; i < 4; ++i) {
        // Zero parameters are left out; a newly made checker already has 0 there when it is read
        // back.
        if (mExParamI[i] != 0) Vx::jsonWriteS32(out, kParamKeys[i], mExParamI[i], kKeyDepth);
    }
    Vx::jsonWriteEndMember(out, kKeyDepth);
}
