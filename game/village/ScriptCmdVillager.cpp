// Command group 27: the home village's villagers and pets, their schedules, works and
// restraints, the ducks, the scripts' placement records and the animal statistic. Villager
// indices 0-8, pet indices 0-9 and placement-record handles (one of the villagers' own
// records) are checked: outside them a command consumes its operands, changes nothing and
// leaves 0.
#include <algorithm>
#include <bit>
#include <cstring>
#include <string>

#include "farming/cSpecTanbo.h"
#include "script/ScriptCmdGroups.h"
#include "script/tScriptCmd.h"
#include "stage/cBgDatabase.h"
#include "stage/sBg.h"
#include "stage/tBg.h"
#include "state/sSpec.h"
#include "system/Hash.h"
#include "system/cRandomPool.h"
#include "system/iAchieveStat.h"
#include "system/sAchieve.h"
#include "village/cSpecNpc.h"

using Vx::tScript;
using namespace scriptCmd;

namespace {

// Command 4 passes this mask, bits 0 to 4, to checkQuestMembers; command 3 takes its mask from the
// script instead.
constexpr uint16_t kQuestMembers = 0x1F;
// Command 19 picks among the first five villagers.
constexpr uint8_t kWorkerCount = 5;
// Bit value 2 in mAigamoFlag. A script can set or clear it with commands 8 and 9, and while it is
// set command 5 answers 0 even if isKachikugoyaOpen holds.
constexpr uint8_t kDuckKeeperGone = 1u << 1;

// Null when there is no game state or it has no village part. The command handlers call this only
// after they have consumed their operands, so a null here never leaves ip in the middle of a
// command.
cSpecNpc* getNpc() {
    sSpec* spec = sSpec::get();
    return spec ? spec->getNpc() : nullptr;
}

// The index stays a signed 64-bit number up to the range test, so a negative register value is
// refused instead of wrapping. A null npc gives the same null, which leaves callers one case to
// handle.
cSpecNpcPeople* villagerOf(cSpecNpc* npc, int64_t index) {
    return npc && index >= 0 && index < cSpecNpc::kPeopleCount ? &npc->mPeoples[index] : nullptr;
}

cSpecNpcPet* petOf(cSpecNpc* npc, int64_t index) {
    return npc && index >= 0 && index < cSpecNpc::kPetCount ? &npc->mPets[index] : nullptr;
}

// A placement-record handle while it names one of the villagers' records.
PLACED_ANIMAL_T* liveRecord(cSpecNpc* npc, uint64_t handle) {
    // The handle is only compared with the addresses of the current records and never
    // dereferenced, so a number that matches none of them gives null instead of a stray pointer.
    if (!npc || handle == 0) return nullptr;
    for (PLACED_ANIMAL_T& record : npc->mPlacedAnimals) {
        if (addressOf(&record) == handle) return &record;
    }
    return nullptr;
}

// Free for work: not away, and no schedule row or an idle one.
bool isFreeForWork(const cSpecNpcPeople& villager) {
    if (villager.mNpcF & 1u) return false;
    return !villager.mpCurrentRow || (villager.mpCurrentRow->mFlags & cResourceCsvNpcScheduleData::FLAG_IDLE);
}

// Free for work with an errand that is not over.
bool hasOpenWork(const cSpecNpcPeople& villager) {
    // The null test on mpWork has to stay ahead of the state read, since a villager can be free
    // without having any errand.
    return isFreeForWork(villager) && villager.mpWork && villager.mpWork->mState != iNpcWork::STATE_FINISH;
}

// 0 while the paddy is being prepared (tilling to planting), 1 while the rice grows, 2 otherwise.
uint64_t paddySeason() {
    // Without a game state or a paddy the step counts as 0 and the answer is 2. Steps 1 to 4 give
    // 0, step 5 gives 1, and step 6 would give 2 again.
    const sSpec* spec = sSpec::get();
    const cSpecTanbo* paddy = spec ? spec->getTanbo() : nullptr;
    const uint8_t step = paddy ? paddy->getCurrentSoilwork() : 0;
    if (step >= 1 && step <= 4) return 0;
    return step == 5 ? 1 : 2;
}

// Either condition is enough, so a nonzero state stored by command 25 makes a pet count as held
// without any restraint.
bool isHeld(const cSpecNpcPet& pet) {
    return pet.isRestrained() || pet.mState != 0;
}

// The total is counted afresh on each call and handed to setStat as a whole, not as an increment.
// Three held pets with both open tests true give 5.
void updateAnimalStat(cSpecNpc& npc) {
    int32_t count = 0;
    for (const cSpecNpcPet& pet : npc.mPets) count += isHeld(pet) ? 1 : 0;
    if (cSpecNpc::isKachikugoyaOpen()) ++count;
    if (cSpecNpc::isUshiOpen()) ++count;
    Vx::sAchieve* achieve = Vx::sAchieve::get();
    if (!achieve) return;
    // The lock spans the lookup and the write, so the stat that was found is the one that gets
    // set.
    Vx::cScopedLock lock(*achieve);
    if (Vx::iAchieveStat* stat = achieve->findStatInt(Vx::hashStringConst("Stat_Animal")))
        achieve->setStat(*stat, count);
}

// The village refresh in cSpecNpc::refreshVillage's order, with the villagers' characters of
// the script's own stage events deleted with it rather than sent away.
void refreshVillage(cSpecNpc& npc, tScriptCmd* context) {
    // The context is null when the running script is no tScriptCmd, because the caller obtains it
    // by dynamic_cast.
    npc.updateSchedules();
    for (cSpecNpcPeople& people : npc.mPeoples) people.deploy(context);
    for (cSpecNpcPet& pet : npc.mPets) pet.deploy();
    for (const PLACED_ANIMAL_T& record : npc.mPlacedAnimals) cSpecNpc::spawnPlacedAnimal(record);
    // Without a stage manager or a current stage this step is skipped, but the idle reset below
    // still runs.
    if (const sBg* bg = sBg::get()) {
        if (tBg* stage = bg->getCurrentTask()) stage->placeAnimals();
    }
    cSpecNpc::resetPlayerIdle();
}

// 19: one of the first five villagers with an open errand; a draw only among two or more.
int64_t pickWorker(const cSpecNpc& npc) {
    uint8_t candidates[kWorkerCount];
    int32_t count = 0;
    for (uint8_t i = 0; i < kWorkerCount; ++i) {
        // Qualifying indices are packed at the front, so the draw below picks a slot and not a
        // villager. If villagers 1 and 4 qualify, the slots hold 1 and 4, count is 2 and the draw
        // is randomInt(0, 1).
        if (hasOpenWork(npc.mPeoples[i])) candidates[count++] = i;
    }
    if (count == 0) return -1;
    if (count == 1) return candidates[0];
    return candidates[Vx::randomInt(0, count - 1)];
}

// Commands on a villager: 13-18 and 21-23.
void villagerCommand(tScript* script, uint64_t* record, const uint8_t*& ip, uint32_t command) {
    // Operands are read before the villager is looked up, so an index out of range still leaves ip
    // at the next command.
    const int64_t index = script->getRegister(record, ip);
    if (script->hasFault()) return;
    const char* text = nullptr;
    if (command == 14 || command == 17) {
        const uint8_t* next = nullptr;
        text = scriptCmd_inlineString(script, ip, next);
        // On a null text the command ends with no result written and without moving ip past the
        // text.
        if (!text) return;
        ip = next;
    }
    cSpecNpcPeople* villager = villagerOf(getNpc(), index);
    if (!villager) {
        // Each command clears its answer through the same setter it uses on success. Command 23
        // has no answer, so it leaves the registers alone.
        if (command == 14 || command == 17 || command == 18) setFlag(record, 0);
        else if (command != 23) setResult(record, 0);
        return;
    }
    const cResourceCsvNpcScheduleData* row = villager->mpCurrentRow;
    switch (command) {
        case 13:
            setResult(record, row ? addressOf(scriptCmd_keepText(row->mName)) : 0);
            return;
        case 14: {
            if (!row) {
                // A villager without a row compares as greater than any text, so a script testing
                // for equality with 0 does not match.
                setFlag(record, 1);
                return;
            }
            const int order = std::strcmp(row->mName.c_str(), text);
            // strcmp promises only the sign of its result, so it is reduced to -1, 0 or 1. A row
            // name "abc" against the text "abd" gives -1, which is stored with all 64 bits set.
            setFlag(record, static_cast<uint64_t>(int64_t{order == 0 ? 0 : (order < 0 ? -1 : 1)}));
            return;
        }
        case 15: {
            const auto* place = villager->getSchedulePlaceEntry();
            const sBg* bg = sBg::get();
            // The place, the stage manager and the database entry can each be missing, and each
            // case ends in the answer 0.
            const cBgDatabase* stage = place && bg ? bg->getDatabase(place->mBgName) : nullptr;
            setResult(record, stage ? addressOf(scriptCmd_keepText(stage->mName)) : 0);
            return;
        }
        case 16:
            // The answer is 2 for a villager who is not free, 1 for a free one with an errand
            // object and 0 for a free one without. A finished errand still counts as 1 here, while
            // command 18 answers 0 for it.
            setResult(record, !isFreeForWork(*villager) ? 2 : (villager->mpWork ? 1 : 0));
            return;
        case 17: {
            const auto* place = villager->getSchedulePlace();
            setFlag(record, place && place->mCode == text);
            return;
        }
        case 18:
            setFlag(record, hasOpenWork(*villager));
            return;
        case 21:
            // No script context is passed, unlike in the refresh of command 0.
            setResult(record, addressOf(villager->deploy(nullptr)));
            return;
        case 22:
            setResult(record, villager->mScriptCounter);
            return;
        case 23:
            ++villager->mScriptCounter;
            return;
        default:
            return;
    }
}

// Commands on a pet: 24-28.
void petCommand(tScript* script, uint64_t* record, const uint8_t*& ip, uint32_t command) {
    int64_t index = 0, value = 0;
    if (command == 25) {
        script->getRegisterRef(record, ip, index, value);
    } else {
        index = script->getRegister(record, ip);
    }
    if (script->hasFault()) return;
    const char* name = nullptr;
    if (command == 27 || command == 28) {
        const uint8_t* next = nullptr;
        name = scriptCmd_inlineString(script, ip, next);
        if (!name) return;
        ip = next;
    }
    cSpecNpcPet* pet = petOf(getNpc(), index);
    if (!pet) {
        if (command == 24 || command == 26) setResult(record, 0);
        return;
    }
    switch (command) {
        case 24:
            // This goes through getReportedState and does not read the raw mState that command 25
            // stores.
            setResult(record, pet->getReportedState());
            return;
        case 25:
            // Only the low byte is kept: 257 is stored as 1.
            pet->mState = static_cast<uint8_t>(value);
            return;
        case 26:
            setResult(record, pet->mPattern);
            return;
        case 27:
            pet->registRestraint(name);
            return;
        case 28:
            pet->releaseRestraint(name);
            return;
        default:
            return;
    }
}

// Commands on a placement record: 34-37.
void placementCommand(tScript* script, uint64_t* record, const uint8_t*& ip, uint32_t command) {
    const uint64_t handle = script->getRegisterU(record, ip);
    if (script->hasFault()) return;
    uint32_t words[3] = {};
    // Command 34 carries three inline words for a position, 35 and 36 carry one, and 37 carries
    // none.
    const uint32_t count = command == 34 ? 3 : (command == 37 ? 0 : 1);
    if (count != 0) {
        if (!inlineWords(script, ip, words, count)) return;
        // Each word is four bytes, so command 34 moves ip by 12. This happens before the handle is
        // checked, which keeps the script in step when the record no longer exists.
        ip += 4 * count;
    }
    PLACED_ANIMAL_T* placed = liveRecord(getNpc(), handle);
    if (!placed) {
        if (command == 37) setBoth(record, 0);
        return;
    }
    switch (command) {
        case 34:
            placed->mPosition = vec3Of(words);
            return;
        case 35:
            // The word holds the float's bit pattern, not a number to convert: 0x3F800000 is 1.0.
            placed->mAngle = std::bit_cast<float>(words[0]);
            return;
        case 36:
            // The low 16 bits are taken as a signed number, so 0xFFFF becomes -1.
            placed->mAnmNo = static_cast<int16_t>(words[0] & 0xFFFFu);
            return;
        case 37:
            setBoth(record, addressOf(cSpecNpc::spawnPlacedAnimal(*placed)));
            return;
        default:
            return;
    }
}

}  // namespace

// The second byte at ip is the command number. Commands are grouped by the shape of their
// operands, so each group decodes them in one place, and every path that completes has moved ip
// past its command.
void scriptCmd_villager(tScript* script, uint64_t* record, const uint8_t*& ip, uint8_t) {
    const uint32_t command = ip[1];
    if (command > 37) {
        script->undefinedCommand(ip);
        return;
    }
    switch (command) {
        case 2:
        case 7:
        case 8:
        case 9:
        case 11: {
            const int64_t a = script->getRegister(record, ip);
            if (script->hasFault()) return;
            cSpecNpc* npc = getNpc();
            if (!npc) {
                if (command == 7) setFlag(record, 0);
                return;
            }
            // Commands 8, 9 and 11 use only the low byte, so 0x102 acts as 2. With the flags at 1,
            // command 8 with 2 makes them 3 and command 9 with 2 brings them back to 1.
            const auto bits = static_cast<uint8_t>(a);
            if (command == 2)
                npc->clearCharacters(static_cast<uint16_t>(a), dynamic_cast<tScriptCmd*>(script));
            if (command == 7) setFlag(record, (npc->mAigamoFlag & a) != 0);
            if (command == 8) npc->mAigamoFlag = static_cast<uint8_t>(npc->mAigamoFlag | bits);
            if (command == 9) npc->mAigamoFlag = static_cast<uint8_t>(npc->mAigamoFlag & ~bits);
            // This replaces the whole value, where commands 8 and 9 change single bits. The
            // previous value returned by exchange is not needed.
            if (command == 11) npc->mDucksOut.exchange(bits);
            return;
        }
        case 13:
        case 14:
        case 15:
        case 16:
        case 17:
        case 18:
        case 21:
        case 22:
        case 23:
            villagerCommand(script, record, ip, command);
            return;
        case 24:
        case 25:
        case 26:
        case 27:
        case 28:
            petCommand(script, record, ip, command);
            return;
        case 31: {
            int64_t group = 0, count = 0;
            script->getRegisterRef(record, ip, group, count);
            if (script->hasFault()) return;
            const cSpecNpc* npc = getNpc();
            // A group other than 0 or 1, or a negative count, answers 0 without asking for pets.
            // The count is capped at 255 before it is narrowed, since a plain cast would turn 256
            // into 0.
            const bool known = npc && (group == 0 || group == 1) && count >= 0;
            setResult(record, known ? npc->pickFreePets(static_cast<uint8_t>(group),
                                                        static_cast<uint8_t>(std::min<int64_t>(count, 255)))
                                    : 0);
            return;
        }
        case 34:
        case 35:
        case 36:
        case 37:
            placementCommand(script, record, ip, command);
            return;
        case 3:
        case 4:
        case 20:
        case 33: {
            // Commands 3 and 20 hold a mask in the word after the four command bytes, so what
            // follows it starts at ip + 8. For commands 4 and 33 the name starts at ip + 4.
            const uint32_t first = command == 3 || command == 20 ? script->readInlineWord(ip, 1) : 0;
            if (script->hasFault()) return;
            if (command == 20) {
                ip += 8;
                if (cSpecNpc* npc = getNpc()) {
                    for (uint8_t i = 0; i < cSpecNpc::kPeopleCount; ++i) {
                        // Bit i stands for villager i: a mask of 5 ends the work of villagers 0
                        // and 2.
                        if (first & (1u << i)) npc->mPeoples[i].endWork();
                    }
                }
                return;
            }
            const uint8_t* next = nullptr;
            const char* name = scriptCmd_inlineString(script, ip + (command == 3 ? 8 : 4), next);
            if (!name) return;
            uint32_t variant = 0;
            if (command == 33) {
                // The variant word follows the name. It is read through next, and ip is moved only
                // once it has been read without a fault.
                variant = script->readInlineWord(next, 0);
                if (script->hasFault()) return;
                next += 4;
            }
            ip = next;
            cSpecNpc* npc = getNpc();
            if (command == 33) {
                // The address returned here is the handle that commands 34 to 37 take and
                // liveRecord checks.
                setResult(record, npc ? addressOf(&npc->registPlacedAnimal(name, static_cast<uint8_t>(variant))) : 0);
                return;
            }
            const uint16_t mask = command == 3 ? static_cast<uint16_t>(first) : kQuestMembers;
            // An empty name is passed on as quest 0 and is not hashed.
            const uint32_t quest = *name ? Vx::hashString(name) : 0;
            setFlag(record, npc && npc->checkQuestMembers(mask, quest));
            return;
        }
        default:
            break;
    }

    // The rest take no operand.
    ip += 4;
    cSpecNpc* npc = getNpc();
    if (!npc) {
        // Commands 0, 1 and 32 have no answer, so without a village part they do nothing beyond
        // moving ip.
        if (command == 5 || command == 12) setFlag(record, 0);
        if (command == 6 || command == 10 || command == 19 || command == 29 || command == 30) setResult(record, 0);
        return;
    }
    switch (command) {
        case 0:
            refreshVillage(*npc, dynamic_cast<tScriptCmd*>(script));
            return;
        case 1:
            npc->clearCharacters(0, dynamic_cast<tScriptCmd*>(script));
            return;
        case 5:
            setFlag(record, cSpecNpc::isKachikugoyaOpen() && !(npc->mAigamoFlag & kDuckKeeperGone));
            return;
        case 6:
            setResult(record, paddySeason());
            return;
        case 10:
            setResult(record, npc->mDucksOut.load());
            return;
        case 12:
            setFlag(record, cSpecNpc::isUshiOpen());
            return;
        case 19:
            // pickWorker returns -1 when nobody qualifies, so the signed setter is needed here.
            setSigned(record, pickWorker(*npc));
            return;
        case 29:
        case 30: {
            uint64_t count = 0;
            // Only the first group of pets is counted, indices 0 up to kGroupSize, the same range
            // that a saved errand's dog id must lie in.
            for (uint8_t i = 0; i < cSpecNpcPet::kGroupSize; ++i) {
                const cSpecNpcPet& pet = npc->mPets[i];
                if (command == 29 && isHeld(pet)) ++count;
                if (command == 30 && !pet.isRestrained() && pet.mState == cSpecNpcPet::STATE_PRESENT) ++count;
            }
            setResult(record, count);
            return;
        }
        case 32:
            updateAnimalStat(*npc);
            return;
        default:
            return;
    }
}
