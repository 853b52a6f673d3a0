// Command group 26: the story's event state. Flags by name in the three value types, one-shot
// records, arrivals, world-map landmark states, the chapter, the daily-quest times, flag requests,
// the veranda deck and the messages that move travel tickets on. Every command works on the game
// state's event part and does nothing (results 0) while there is no game state.
#include <cstring>
#include <string>

#include "quest/cTravel.h"
#include "quest/iRTTicket.h"
#include "script/ScriptCmdGroups.h"
#include "state/cSpecEvent.h"
#include "state/cSpecLock.h"
#include "state/iSpecWorld.h"
#include "state/sSpec.h"
#include "system/Hash.h"
#include "system/cRandomPool.h"
#include "system/StringUtil.h"
#include "village/cEventMessage.h"

using Vx::tScript;
using namespace scriptCmd;

namespace {

// The highest command number of the group. A larger second instruction byte is reported as
// undefined before an operand is read, so a new command needs this raised as well as a case of its
// own.
constexpr uint32_t kLastCommand = 32;
// The id 0x103 event message: its low byte is the message kind.
constexpr uint8_t kTicketMessageKind = cEventMessage::KIND_SCRIPT;
// A name's position is the number command 32 sends in its ticket action message, so "FinishCrash"
// sends 2. Reordering the entries changes what existing scripts trigger.
const char* const kActionNames[] = {"Parry", "ShotReflect", "FinishCrash", "SupponUpside"};

// Gives the event part or null, so callers need to test one pointer for both a missing game state
// and a missing event part. It is asked for again by each command and not kept between them.
cSpecEvent* eventState() {
    const sSpec* spec = sSpec::get();
    return spec ? spec->getEvent() : nullptr;
}

// The inline string behind the operands (ip already past them); ip moves behind it. Null when
// it runs past the image (the script faulted).
const char* inlineName(tScript* script, const uint8_t*& ip) {
    // The end of the string goes into a local first, so a string that runs past the image leaves
    // ip where it was.
    const uint8_t* next = nullptr;
    const char* text = scriptCmd_inlineString(script, ip, next);
    if (text) ip = next;
    return text;
}

// The 32-bit name hash a handle points at, read through the checked accessor: 0 for an address
// the script may not read.
uint32_t hashAt(tScript* script, uint64_t handle) {
    // Names reach commands 20 and 21 as the address of a hash and not as text, so nothing is
    // hashed here.
    uint32_t hash = 0;
    if (!script->readBytes(handle, &hash, sizeof(hash))) return 0;
    return hash;
}

// Commands whose only argument is an inline name: 9, 14, 17, 22, 24, 31.
void nameQuery(tScript* script, uint64_t* record, const uint8_t*& ip, uint32_t command) {
    // These commands have no register operand: the name starts directly behind the four-byte
    // instruction word.
    ip += 4;
    const char* name = inlineName(script, ip);
    if (!name) return;
    const cSpecEvent* event = eventState();
    switch (command) {
        case 9:
            // Without event state the && gives false, so the script still gets a definite result
            // and not whatever the register held before.
            setBoth(record, event && event->getFlagByName(name));
            return;
        case 14:
            setSigned(record, event ? event->getIntByName(name) : 0);
            return;
        case 17:
            setFloat(record, event ? event->getFloatByName(name) : 0.0f);
            return;
        case 22:
            // Arrivals, landmarks and travels are looked up by the hash of the name, while flags,
            // integers and floats take the text itself.
            setBoth(record, event ? event->isArrived(Vx::hashString(name)) : 0);
            return;
        case 24:
            // The fallback is the landmark value for "none" and not a plain 0, so it has to be
            // kept apart from the 0 the neighbouring queries give.
            setResult(record, event ? event->getWMLandmark(Vx::hashString(name)) : cSpecEvent::kNoLandmark);
            return;
        default: {  // 31
            // A name that matches no travel ends in the same null pointer as missing event state,
            // and both give a count of 0.
            const cTravel* travel = event ? event->findTravel(Vx::hashString(name)) : nullptr;
            setResult(record, travel ? travel->countProgress().mReached : 0);
            return;
        }
    }
}

// Commands with one operand and an inline name: 3, 11, 12, 16, 19, 23, 25, 32.
void valueAndName(tScript* script, uint64_t* record, const uint8_t*& ip, uint32_t command) {
    uint64_t bits = 0;
    double real = 0.0;
    // Command 19 carries a floating-point operand and the others an integer one. Exactly one of
    // the two reads may run, because the read is what brings ip to the inline name.
    if (command == 19) {
        real = script->getFloatOperand(record, ip);
    } else {
        bits = script->getRegisterU(record, ip);
    }
    // After a fault ip can't be relied on to stand at the name, so the string is not read.
    if (script->hasFault()) return;
    const char* name = inlineName(script, ip);
    if (!name) return;
    cSpecEvent* event = eventState();
    // This test comes after the name is read on purpose: ip must be behind the string even when
    // there is nothing to change, or the script would go on executing inside the text.
    if (!event) return;
    switch (command) {
        case 3:
            // Only the low byte of the operand is passed on: 257 arrives as 1.
            event->registEventFlagRequest(name, static_cast<uint8_t>(bits));
            return;
        case 11:
            event->setFlagByName(name, bits != 0);
            return;
        case 12:
            // One call sets several flags to the same value: "a,,b" sets a and b, and the empty
            // piece between the commas is passed over.
            for (const std::string& piece : Vx::splitString(name, ',')) {
                if (!piece.empty()) event->setFlagByName(piece, bits != 0);
            }
            return;
        case 16:
            // The low 32 bits are taken as a signed number, so 0xFFFFFFFF stores -1.
            event->setIntByName(name, static_cast<int32_t>(bits));
            return;
        case 19:
            event->setFloatByName(name, static_cast<float>(real));
            return;
        case 23:
            event->setArrived(Vx::hashString(name), bits != 0);
            return;
        case 25:
            event->setWMLandmark(Vx::hashString(name), static_cast<uint8_t>(bits));
            return;
        default:  // 32: the operand is read and not used
            // The comparison is exact, including case. A name that is not in the table sends no
            // message and raises no fault.
            for (uint8_t i = 0; i < std::size(kActionNames); ++i) {
                if (std::strcmp(name, kActionNames[i]) == 0) {
                    event->dispatchMessage(cRTTicketAction::cMessage(i, 1));
                    return;
                }
            }
            return;
    }
}

}  // namespace

// Runs in two stages. Commands with an inline name go to the two helpers, which move ip past the
// string themselves; the rest are handled below, where a command without operands adds 4 to ip and
// the others let the operand read move it.
void scriptCmd_eventFlag(tScript* script, uint64_t* record, const uint8_t*& ip, uint8_t) {
    const uint32_t command = ip[1];
    if (command > kLastCommand) {
        script->undefinedCommand(ip);
        return;
    }
    switch (command) {
        case 9:
        case 14:
        case 17:
        case 22:
        case 24:
        case 31:
            nameQuery(script, record, ip, command);
            return;
        case 3:
        case 11:
        case 12:
        case 16:
        case 19:
        case 23:
        case 25:
        case 32:
            valueAndName(script, record, ip, command);
            return;
        default:
            break;
    }
    // Command 0 works on the game state itself and so tests spec; the commands that need the event
    // part test event. Either may be null here.
    sSpec* spec = sSpec::get();
    cSpecEvent* event = eventState();
    switch (command) {
        case 0: {
            // The operand is read before the null test, so ip moves on even when there is no game
            // state to apply the scenario to.
            const uint64_t scenario = script->getRegisterU(record, ip);
            if (script->hasFault() || !spec) return;
            // The scenario number is cut to 16 bits: 65537 is applied as 1.
            spec->applyScenario(static_cast<uint16_t>(scenario));
            return;
        }
        case 1:
            ip += 4;
            setResult(record, event ? event->getChapter() : 0);
            return;
        case 2:
            ip += 4;
            if (event) event->addEventMessage(cEventMessage(kTicketMessageKind));
            return;
        case 4: {
            const uint64_t bits = script->getRegisterU(record, ip);
            if (script->hasFault() || !event) return;
            event->setDailyDates(static_cast<uint32_t>(bits));
            return;
        }
        case 5: {
            const double hours = script->getFloatOperand(record, ip);
            if (script->hasFault()) return;
            setFlag(record, event && event->isDailyWithinHours(static_cast<float>(hours)));
            return;
        }
        case 6:
            ip += 4;
            setFlag(record, event && event->isDailyQuestAvailable());
            return;
        case 7: {
            const uint64_t count = script->getRegisterU(record, ip);
            if (script->hasFault() || !event) return;
            // The lower bound leaves out -2147483648, which keeps the range symmetric. The signed
            // number is then reinterpreted as the unsigned seed, so -1 becomes 4294967295.
            const int32_t seed = Vx::randomInt(-2147483647, 2147483647);
            // Taken after the random draw and held to the end of the case, so the deck is set up
            // under the same lock that command 8 draws under.
            cSpecLock lock;
            event->setupEngawaDemoTable(static_cast<uint8_t>(count), 0, static_cast<uint32_t>(seed));
            return;
        }
        case 8: {
            ip += 4;
            uint8_t index = 0;
            if (event) {
                // The lock covers just the draw and ends with this block, before the result is
                // written. Without event state nothing is drawn and the index stays 0.
                cSpecLock lock;
                index = event->mEngawaDemoDeck.next(false);
            }
            setResult(record, index);
            return;
        }
        case 10:
        case 15:
        case 18: {
            // These are the counterparts of 9, 14 and 17 for a name at an address in a register.
            // No text lies behind the instruction, so ip needs no further move.
            const uint64_t text = script->getRegisterU(record, ip);
            if (script->hasFault()) return;
            const std::string name = scriptCmd_textAt(script, text);
            if (command == 10) setBoth(record, event && event->getFlagByName(name));
            if (command == 15) setSigned(record, event ? event->getIntByName(name) : 0);
            if (command == 18) setFloat(record, event ? event->getFloatByName(name) : 0.0f);
            return;
        }
        case 13: {
            uint64_t group = 0, value = 0;
            script->getRegisterRefU(record, ip, group, value);
            if (script->hasFault() || !event) return;
            for (const cSpecEvent::FLAG_GROUP_T& flags : event->getFlagGroups()) {
                // The group number is compared by its low 16 bits. The first group that matches is
                // the one used, and a number without a group changes nothing.
                if (flags.mNumber != static_cast<uint16_t>(group)) continue;
                // The group's entries are read-only here and serve to give the names; the change
                // itself goes through setFlagByName, the same way as in command 11.
                for (const iEventFlag* flag : flags.mFlags) event->setFlagByName(flag->getName(), value != 0);
                return;
            }
            return;
        }
        case 20: {
            const uint64_t handle = script->getRegisterU(record, ip);
            if (script->hasFault()) return;
            // The register holds the address of the hash, not the hash. An address that can't be
            // read gives hash 0, which is looked up like any other.
            const uint32_t hash = hashAt(script, handle);
            setBoth(record, event ? event->getOnce(hash) : 0);
            return;
        }
        case 21: {
            uint64_t handle = 0, value = 0;
            script->getRegisterRefU(record, ip, handle, value);
            if (script->hasFault()) return;
            const uint32_t hash = hashAt(script, handle);
            if (event) event->setOnce(hash, value != 0);
            return;
        }
        case 26: {
            uint64_t hash = 0, state = 0;
            script->getRegisterRefU(record, ip, hash, state);
            if (script->hasFault() || !event) return;
            // Here the register holds the landmark's hash itself, so a script can pass a computed
            // one; command 25 hashes an inline name instead.
            event->setWMLandmark(static_cast<uint32_t>(hash), static_cast<uint8_t>(state));
            return;
        }
        case 27: {
            const uint64_t state = script->getRegisterU(record, ip);
            if (script->hasFault() || !event) return;
            cSpecLock lock;
            // Overwrites the state of landmarks that already have an entry. It adds none, so an
            // empty map stays empty.
            for (auto& [code, held] : event->mWMLandmarks) held = static_cast<uint8_t>(state);
            return;
        }
        case 28: {
            const uint64_t state = script->getRegisterU(record, ip);
            if (script->hasFault()) return;
            setBoth(record, event ? event->findWMLandmark(static_cast<uint8_t>(state)) : 0);
            return;
        }
        case 29:
            ip += 4;
            setResult(record, event ? event->mTravelPoints : 0);
            return;
        case 30: {
            ip += 4;
            const iSpecWorld& world = sSpec::getWorld();
            // Without a stage there is no stage name to report, so no ticket is notified.
            if (world.hasStage()) cTravel::notifyTickets(world.getStageNameHash(), 3);
            return;
        }
        default:
            // Commands 0 to 32 each have a case, so this is reached only if kLastCommand is raised
            // without adding one.
            script->undefinedCommand(ip);
            return;
    }
}
