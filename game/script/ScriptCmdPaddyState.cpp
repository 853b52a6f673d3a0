// Command group 28, second half: the paddy's simulated state. The growing rice and the stored
// crop, the soil's dryness and nutrients, the water and its stoppers, manure making with its
// trial selection, and the season's results. Selectors and nutrient indices out of range and
// item handles that name no inventory item consume their operands and change nothing.
#include <algorithm>
#include <cmath>
#include <mutex>
#include <string>

#include "farming/cSpecTanbo.h"
#include "farming/cSpecTanboIne.h"
#include "farming/cSpecTanboIneState.h"
#include "farming/cSpecTanboManure.h"
#include "farming/cSpecTanboResult.h"
#include "farming/cSpecTanboSoil.h"
#include "farming/cSpecTanboWater.h"
#include "hud/HudScreenPaddy.h"
#include "hud/HudScriptArgs.h"
#include "items/cDbItem.h"
#include "items/cSpecDb.h"
#include "script/ScriptCmdGroups.h"
#include "state/cSpecEvent.h"
#include "state/sSpec.h"
#include "system/Hash.h"
#include "widget/tHudMenu.h"

using Vx::tScript;
using namespace scriptCmd;

namespace {

// Gives null while there is no sSpec or it holds no paddy. Callers must test for that before
// locking, because the mutex belongs to the paddy itself.
cSpecTanbo* getPaddy() {
    sSpec* spec = sSpec::get();
    return spec ? spec->getTanbo() : nullptr;
}

// The crop a selector names: 0 the growing rice, 1 the stored crop; null otherwise.
cSpecTanboIne* cropOf(cSpecTanbo& paddy, int64_t selector) {
    if (selector == 0) return &paddy.getSoil()->getIneGrow();
    // Unlike the growing rice, which is a reference inside the soil, the stored crop can be
    // missing. A valid selector 1 may therefore still give null, so callers test the pointer and
    // not the selector.
    if (selector == 1) return paddy.StatusIne.get();
    return nullptr;
}

// An item handle while it is one of the inventory's stacks.
const cDbItem* inventoryItem(uint64_t handle) {
    const sSpec* spec = sSpec::get();
    const cSpecDb* db = spec ? spec->getDb() : nullptr;
    if (!db || handle == 0) return nullptr;
    for (const cDbItem* item : db->getItems()) {
        // The handle is only compared as a number and never dereferenced, so one whose item has
        // left the list finds no match instead of reaching into released memory.
        if (addressOf(item) == handle) return item;
    }
    return nullptr;
}

// The first damage state of the bad or sick groups whose onset reaches the threshold.
bool hasOutbreak(const cSpecTanboIneGrow& crop, double threshold) {
    for (uint8_t type = 0; type < cSpecTanboIneState::TYPE_COUNT; ++type) {
        const cSpecTanboIneState* state = crop.getState(type);
        // The threshold is inclusive: an onset of 0.5 meets a threshold of 0.5. A NaN threshold
        // fails every comparison, so it reports no outbreak.
        if (state->getGroup() != cSpecTanboIneState::GROUP_GOOD && state->mOnset >= threshold) return true;
    }
    return false;
}

bool slotHolds(const cSpecTanboManure::SUPPLE_ITEMS_T& slots, uint32_t code) {
    // A code in a slot whose count is 0 does not count as held.
    return std::any_of(slots.begin(), slots.end(),
                       [code](const auto& slot) { return slot.mCount != 0 && slot.mCode == code; });
}

// Only ever raises the flag, and does nothing when the state or its event object is missing.
void setEventFlag(const char* name) {
    sSpec* spec = sSpec::get();
    if (cSpecEvent* event = spec ? spec->getEvent() : nullptr) event->setFlagByName(name, true);
}

// Commands with one integer operand.
void integerCommand(tScript* script, uint64_t* record, const uint8_t*& ip, uint32_t command) {
    // The operand is decoded before the paddy is looked up, so the script moves past it even when
    // the command then has nothing to act on. After a fault no result is written.
    const int64_t a = script->getRegister(record, ip);
    if (script->hasFault()) return;
    cSpecTanbo* paddy = getPaddy();
    if (!paddy) {
        // Only these two commands of the group are reads. The others change state and leave the
        // result alone.
        if (command == 61 || command == 68) setResult(record, 0);
        return;
    }
    // Held until the function returns, so each case below reads or writes the paddy under the one
    // lock.
    std::lock_guard lock(paddy->getMutex());
    switch (command) {
        case 61: {
            const cSpecTanboIne* crop = cropOf(*paddy, a);
            // Covers both an unknown selector and an empty stored crop, which the script cannot
            // tell apart from a progress of 0.
            setFloat(record, crop ? crop->mProgress : 0.0);
            return;
        }
        case 68:
            // The operand indexes the nutrient array directly, and being signed it has to be
            // checked at both ends.
            if (a < 0 || a >= cSpecTanboSoil::NUTORIENT_COUNT) {
                setResult(record, 0);
                return;
            }
            {
                // A paddy without capacity has no ratio to give.
                const double capacity = paddy->getNutorientCapacity();
                // A stock of 30 with a capacity of 120 reads as 0.25.
                setFloat(record, capacity > 0.0 ? paddy->getSoil()->Nutorient[a] / capacity : 0.0);
            }
            return;
        case 99:
            paddy->getWater()->mbHold = a != 0;
            return;
        case 101:
            paddy->getWater()->mbStopperIn = a != 0;
            return;
        case 103:
            paddy->getWater()->mbStopperOut = a != 0;
            return;
        case 116: {
            cSpecTanboManure* manure = paddy->getManure();
            // Writing the trial amount goes together with setting mbChanged, as in command 114
            // where the whole trial selection is cleared.
            manure->mTrialSuppleKohaku = static_cast<int32_t>(a);
            manure->mbChanged = true;
            return;
        }
        case 126:
            // Only the low eight bits survive the cast: 257 arrives as 1.
            paddy->getResult()->skipTime(static_cast<uint8_t>(a));
            return;
        default:
            return;
    }
}

// Commands with one float operand.
void floatCommand(tScript* script, uint64_t* record, const uint8_t*& ip, uint32_t command) {
    const double a = script->getFloatOperand(record, ip);
    if (script->hasFault()) return;
    cSpecTanbo* paddy = getPaddy();
    if (!paddy) {
        if (command == 67) setFlag(record, 0);
        return;
    }
    std::lock_guard lock(paddy->getMutex());
    switch (command) {
        case 67:
            setFlag(record, hasOutbreak(paddy->getSoil()->getIneGrow(), a));
            return;
        case 71:
            paddy->getSoil()->mDry = static_cast<float>(a);
            return;
        case 98:
            paddy->getWater()->mVolume = static_cast<float>(a);
            return;
        default:
            return;
    }
}

// Commands with two operands.
void pairCommand(tScript* script, uint64_t* record, const uint8_t*& ip, uint32_t command) {
    // These two take a selector and a floating value, while the rest take two integers. The form
    // has to be chosen before anything is decoded, since decoding moves ip.
    if (command == 62 || command == 69) {
        int64_t selector = 0;
        double value = 0.0;
        script->getPointerOperand2(record, ip, selector, value);
        if (script->hasFault()) return;
        cSpecTanbo* paddy = getPaddy();
        if (!paddy) return;
        std::lock_guard lock(paddy->getMutex());
        if (command == 62) {
            if (cSpecTanboIne* crop = cropOf(*paddy, selector)) crop->mProgress = static_cast<float>(value);
            return;
        }
        if (selector < 0 || selector >= cSpecTanboSoil::NUTORIENT_COUNT) return;
        // The script gives a share of the capacity, the inverse of what command 68 reads: with a
        // capacity of 120, 0.25 becomes 30, subject to the limits applied below.
        const double stored = static_cast<double>(paddy->getNutorientCapacity()) * value;
        // NaN stores 0 like a value below the range.
        paddy->getSoil()->Nutorient[selector] =
            stored > cSpecTanboSoil::kNutorientMax ? cSpecTanboSoil::kNutorientMax : (stored > 0.0 ? stored : 0.0);
        return;
    }
    uint64_t a = 0, b = 0;
    script->getRegisterRefU(record, ip, a, b);
    if (script->hasFault()) return;
    // Not rejected here when null, because commands 63 and 112 work without the paddy. Only 118
    // needs it, and only 118 takes the lock.
    cSpecTanbo* paddy = getPaddy();
    switch (command) {
        case 63:
            if (Vx::cHudGroup* group = hudScript::findGroup(static_cast<int64_t>(a)))
                HudScreen::fillIneStatus(*group, static_cast<uint8_t>(b));
            return;
        case 112: {
            Vx::cHudGroup* group = hudScript::findGroup(static_cast<int64_t>(b));
            const cDbItem* item = inventoryItem(a);
            // Handle 0 is a legitimate request meaning no item, and passes a null database entry
            // on. A nonzero handle that is not in the inventory is refused, though the lookup
            // gives null for both.
            if (!group || (a != 0 && !item)) return;
            cSpecTanboManure::highlightNutrientNames(*group, item ? item->getDatabase() : nullptr);
            return;
        }
        case 118: {
            const cDbItem* item = inventoryItem(a);
            if (!paddy || !item) {
                setFlag(record, 0);
                return;
            }
            std::lock_guard lock(paddy->getMutex());
            // The count change is signed: a 32-bit operand's -1 steps down.
            const int32_t delta = static_cast<int32_t>(b);
            setFlag(record, paddy->getManure()->setTrialSupple(*item, delta));
            return;
        }
        default:
            return;
    }
}

}  // namespace

// Sorts commands by operand form, because each form moves ip differently. A command with operands
// must be listed in this first switch as well as in its helper. Left out here, it would count as
// having none, ip would move by only 4, and the script would continue in the middle of its
// operands.
void scriptCmd_paddyState(tScript* script, uint64_t* record, const uint8_t*& ip, uint32_t command) {
    switch (command) {
        case 61:
        case 68:
        case 99:
        case 101:
        case 103:
        case 116:
        case 126:
            integerCommand(script, record, ip, command);
            return;
        case 67:
        case 71:
        case 98:
            floatCommand(script, record, ip, command);
            return;
        case 62:
        case 63:
        case 69:
        case 112:
        case 118:
            pairCommand(script, record, ip, command);
            return;
        case 106: {
            const uint8_t* next = nullptr;
            // The string starts 4 bytes after ip, and next receives the position behind it. If no
            // name comes back, ip stays where it was and no result is written.
            const char* name = scriptCmd_inlineString(script, ip + 4, next);
            if (!name) return;
            ip = next;
            cSpecTanbo* paddy = getPaddy();
            if (!paddy) {
                setFlag(record, 0);
                return;
            }
            std::lock_guard lock(paddy->getMutex());
            // Slots identify items by code, so the name is hashed for the comparison. This looks
            // at SuppleItems, not at the TrialSuppleItems that commands 113 and 114 work on.
            setFlag(record, slotHolds(paddy->getManure()->SuppleItems, Vx::hashString(name)));
            return;
        }
        case 120: {
            const uint64_t handle = script->getRegisterU(record, ip);
            if (script->hasFault()) return;
            cSpecTanbo* paddy = getPaddy();
            Vx::tHudMenu* menu = hudScript::findMenu(handle);
            if (!paddy || !menu) return;
            std::lock_guard lock(paddy->getMutex());
            paddy->getManure()->showTrialCounts(*menu);
            return;
        }
        default:
            break;
    }

    // The rest take no operand.
    if (command < 61 || (command > 71 && command < 97) || command > 127) {
        // Numbers 72 to 96 lie between the two ranges handled here. The check comes before ip
        // moves, so the report gets the position of the command itself.
        script->undefinedCommand(ip);
        return;
    }
    // Moved before the paddy is looked up, so the script goes on to its next command in either
    // case.
    ip += 4;
    cSpecTanbo* paddy = getPaddy();
    // Each read must give the same kind of result here as in the switch below, and 108 gives the
    // -1 it also uses for aging that has not begun. Commands that only change state are named in
    // the last condition. A new one has to be added there, or it would write a 0 into the record.
    if (!paddy) {
        // Reads give 0 without a paddy, and changes do nothing.
        if (command == 100 || command == 102 || command == 107 || command == 110 || command == 111 ||
            command == 113)
            setFlag(record, 0);
        else if (command == 108)
            setFloat(record, -1.0);
        else if (command != 104 && command != 105 && command != 109 && command != 114 && command != 119 &&
                 command != 127)
            setResult(record, 0);
        return;
    }
    std::lock_guard lock(paddy->getMutex());
    cSpecTanboManure& manure = *paddy->getManure();
    const cSpecTanboIneGrow& rice = paddy->getSoil()->getIneGrow();
    const cSpecTanboResult& result = *paddy->getResult();
    switch (command) {
        case 64:
            setResult(record, rice.mPhase);
            return;
        case 65:
            setFloat(record, rice.mPhaseRate);
            return;
        case 66:
            setFloat(record, rice.mTotalTemperature);
            return;
        case 70:
            setFloat(record, paddy->getSoil()->mDry);
            return;
        case 97:
            setFloat(record, paddy->getWater()->mVolume);
            return;
        case 100:
            setFlag(record, paddy->getWater()->mbStopperIn);
            return;
        case 102:
            setFlag(record, paddy->getWater()->mbStopperOut);
            return;
        case 104:
            manure.reset();
            return;
        case 105:
            manure.returnSupplements();
            return;
        case 107:
            // A year of 0 marks a start date that has not been set.
            setFlag(record, manure.AgingBegin.mYear != 0);
            return;
        case 108:
            // The -1 keeps aging that has not begun apart from aging that has just begun, which is
            // near 0 hours.
            setFloat(record, manure.AgingBegin.mYear != 0 ? manure.getAgingHours() : -1.0);
            return;
        case 109:
            manure.startAging();
            return;
        case 110: {
            const bool aged = manure.isAged();
            setFlag(record, aged);
            // This read has a side effect: whenever it finds the manure aged it raises the event
            // flag, again on each repeated query.
            if (aged) setEventFlag("Manure_Created");
            return;
        }
        case 111:
            setFlag(record, manure.applyManuring());
            return;
        case 113:
            setFlag(record, cSpecTanboManure::isSuppleEmpty(manure.mTrialSuppleKohaku, manure.TrialSuppleItems));
            return;
        case 114:
            // Clears the trial amount and trial slots passed in. The separate SuppleItems are not
            // handed over.
            cSpecTanboManure::clearSupple(manure.mTrialSuppleKohaku, manure.TrialSuppleItems);
            manure.mbChanged = true;
            return;
        case 115:
            // Signed, because command 116 can store a negative amount.
            setSigned(record, manure.mTrialSuppleKohaku);
            return;
        case 117:
            setSigned(record, cSpecTanboManure::getKohakuStep());
            return;
        case 119:
            manure.applyTrialSupple();
            return;
        case 121:
            setFloat(record, result.mTaokoshi_PlowRate);
            return;
        case 122:
            setFloat(record, result.mSenbetsu_WeightRate);
            return;
        case 123:
            setFloat(record, result.mYoha_Interval);
            return;
        case 124:
            setResult(record, result.mDakkoku_Tool);
            return;
        case 125:
            setFloat(record, result.mMomisuri_SeimaiBuai);
            return;
        case 127:
            // Goes through the pointer because the reference named result is const and serves the
            // reads.
            paddy->getResult()->storeGrain();
            return;
        // Not reached with the present numbers: each command that passes the range check has a
        // case here or in the first switch.
        default:
            return;
    }
}
