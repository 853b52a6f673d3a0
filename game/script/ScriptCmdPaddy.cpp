// Command group 28: the paddy's soilwork steps and their tools, the seed-selection basin and the
// heroine's farm work. Scripts hand back addresses of steps, basins, characters, widgets and their
// reset record; each is compared with what lives now before it is followed, so a handle kept across
// a reset of the paddy, a killed character or another script's record does nothing (a result or
// flag the command would give is 0).
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <mutex>
#include <string>

#include "character/sCharacter.h"
#include "character/tCharacter.h"
#include "character/tYoruneFarm.h"
#include "farming/cDakkokuAshibumi.h"
#include "farming/cSoilworkDakkoku.h"
#include "farming/cSoilworkIkusei.h"
#include "farming/cSoilworkMomisuri.h"
#include "farming/cSoilworkSenbetsu.h"
#include "farming/cSoilworkSyukaku.h"
#include "farming/cSoilworkTaokoshi.h"
#include "farming/cSoilworkYoha.h"
#include "farming/cSpecTanbo.h"
#include "farming/cSpecTanboManure.h"
#include "farming/cSpecTanboSoil.h"
#include "farming/tTanemomiSenbetsu.h"
#include "items/cSpecDb.h"
#include "math/ScalarMath.h"
#include "script/ScriptCmdGroups.h"
#include "script/iVirtualValue.h"
#include "script/tScriptCmd.h"
#include "state/cSpecDate.h"
#include "state/sSpec.h"
#include "system/Hash.h"
#include "widget/cHudGroup.h"
#include "widget/sHud.h"
#include "widget/tHudFont.h"
#include "widget/tHudMsgBox.h"

using Vx::tScript;
using namespace scriptCmd;

namespace {

// Fetched anew for each use and never kept, so a command works on the paddy that exists at that
// moment. Null while there is no sSpec.
cSpecTanbo* getPaddy() {
    sSpec* spec = sSpec::get();
    return spec ? spec->getTanbo() : nullptr;
}

// The paddy's first live step of a type as the class that type is built as; null when it has
// none (or a stand-in of another class takes the type's place).
template <class STEP>
STEP* findStep(uint8_t type) {
    // A result other than null also proves that the paddy exists. Several commands below rely on
    // this and use the paddy without testing it again.
    cSpecTanbo* paddy = getPaddy();
    return paddy ? dynamic_cast<STEP*>(paddy->getSoilwork(type)) : nullptr;
}

// A step handle while it is one of the paddy's live steps (of the class asked for).
template <class STEP = iSoilwork>
STEP* liveStep(uint64_t handle) {
    cSpecTanbo* paddy = getPaddy();
    // The address is checked before the cast, and the order matters: dynamic_cast reads the
    // object's type information, which must not happen on a pointer to a step that is gone.
    if (!paddy || !paddy->isLiveSoilwork(pointerOf<const void>(handle))) return nullptr;
    return dynamic_cast<STEP*>(pointerOf<iSoilwork>(handle));
}

// A basin handle while it is the live seed-selection step's basin.
tTanemomiSenbetsu* liveBasin(uint64_t handle) {
    // The handle is only compared, and the pointer returned is the step's own. A handle of 0 never
    // matches, because a step without a basin is turned away first.
    const auto* step = findStep<cSoilworkSenbetsu>(iSoilwork::TYPE_SENBETSU);
    if (!step || !step->mpTask || addressOf(step->mpTask) != handle) return nullptr;
    return step->mpTask;
}

// The handle travels as a plain address until the character list confirms it; only then is it
// given the type tCharacter.
tCharacter* liveCharacter(uint64_t handle) {
    const sCharacter* characters = sCharacter::get();
    if (!characters || !characters->isLiveCharacter(pointerOf<const void>(handle))) return nullptr;
    return pointerOf<tCharacter>(handle);
}

// Null both for a handle that is not live and for a live character of another class, so callers
// need a single test.
tYoruneFarm* liveFarmHeroine(uint64_t handle) {
    tCharacter* character = liveCharacter(handle);
    return character ? dynamic_cast<tYoruneFarm*>(character) : nullptr;
}

// The script's own reset record, made on first use; null for a script that keeps no values.
cVV_SoilworkReset* makeReset(tScript* script) {
    auto* owner = dynamic_cast<tScriptCmd*>(script);
    // The static_cast relies on the type constant passed here: the value made for
    // TYPE_SOILWORK_RESET has to be a cVV_SoilworkReset.
    return owner ? static_cast<cVV_SoilworkReset*>(
                       owner->createVirtualValue(iVirtualValue::TYPE_SOILWORK_RESET))
                 : nullptr;
}

// The record a handle names when it is this script's own.
SOILWORK_RESET_T* liveReset(tScript* script, uint64_t handle) {
    auto* owner = dynamic_cast<tScriptCmd*>(script);
    if (!owner || handle == 0) return nullptr;
    for (const auto& value : owner->getVirtualValues()) {
        // Slots can be empty, and the type is checked before the cast. The pointer returned leads
        // into the value the script owns, so it is good only as long as that value is.
        if (value && value->getType() == iVirtualValue::TYPE_SOILWORK_RESET &&
            addressOf(value.get()) == handle)
            return &static_cast<cVV_SoilworkReset*>(value.get())->mReset;
    }
    return nullptr;
}

// A widget handle while the widget is in one of the HUD's groups.
Vx::tHudBase* liveWidget(uint64_t handle) {
    const Vx::sHud* hud = Vx::sHud::get();
    if (!hud || handle == 0) return nullptr;
    // The HUD is locked first and each group's widget mutex inside it. Code that takes both must
    // keep this order, or two threads can block each other.
    Vx::cScopedLock lock(hud);
    for (uint32_t list = 0; list < Vx::sHud::kListCount; ++list) {
        for (const auto& group : hud->getGroups(list)) {
            std::lock_guard widgets(group->getWidgetMutex());
            for (Vx::tHudBase* widget : group->getWidgets()) {
                // Only addresses are compared, so a stale handle is never read through.
                if (addressOf(widget) == handle) return widget;
            }
        }
    }
    return nullptr;
}

// The text a widget shows: a text widget itself, a message box's text, else the first text
// widget of its group hanging from it; null when it has none.
Vx::tHudFont* textChildOf(Vx::tHudBase* widget) {
    // The order of the tests decides which text wins. A message box names its own text widget, so
    // the search through the group is left for widgets of other classes.
    if (auto* font = dynamic_cast<Vx::tHudFont*>(widget)) return font;
    if (auto* box = dynamic_cast<Vx::tHudMsgBox*>(widget)) return box->getTextWidget();
    Vx::cHudGroup* group = widget->mpGroup;
    if (!group) return nullptr;
    std::lock_guard widgets(group->getWidgetMutex());
    for (Vx::tHudBase* child : group->getWidgets()) {
        // Only direct children count; a text widget hanging deeper is passed over. With several
        // children the first in the group's list is used.
        if (child->getParent() != widget) continue;
        if (auto* font = dynamic_cast<Vx::tHudFont*>(child)) return font;
    }
    return nullptr;
}

// Planting pattern size: what the first learned, usable planting technique plants at once.
uint32_t plantingPatternSize(const cSoilworkYoha& planting) {
    // The "no technique" value must be sorted out before the table below is indexed with it.
    // Scattering has no fixed size and takes what is in the hand, of which the low 8 bits are
    // kept.
    const uint8_t technique = cSoilworkYoha::findTechnique();
    if (technique == cSoilworkYoha::kNoTechnique) return 1;
    if (technique == cSoilworkYoha::TECH_SCATTER) return planting.mNaeHand & 0xFFu;
    const uint32_t need = cSoilworkYoha::kTechniques[technique].mNeed;
    // All or nothing: for a technique that needs 4, a hand of 4 or more gives 4, while a hand of 3
    // falls back to planting 1.
    return planting.mNaeHand >= need ? need : 1;
}

// Fills the heroine's hand up to a load from the inventory's seedlings. A hand already above the
// load (the load shrank) takes nothing and gives nothing back.
void fillHand(cSpecTanbo& paddy, cSoilworkYoha& planting) {
    const uint32_t held = paddy.countSeedlings();
    const uint32_t load = paddy.getSeedlingLoad();
    // Also guards the unsigned subtraction below, which would wrap to a huge number if the hand
    // held more than the load.
    if (planting.mNaeHand >= load) return;
    // The smaller of what the inventory has and what still fits. With a load of 20 and 15 in hand,
    // 50 held gives 5, and 3 held gives 3.
    const uint32_t take = std::min(held, load - planting.mNaeHand);
    if (take == 0) return;
    planting.mNaeHand += take;
    sSpec* spec = sSpec::get();
    cSpecDb* db = spec ? spec->getDb() : nullptr;
    const iDatabase* entry = db ? db->getDatabase(0, Vx::hashStringConst("Nae"), true) : nullptr;
    const int32_t index = db ? db->findItemIndex(entry) : -1;
    // A negative index means that no item was found, or that there is no database to look in, and
    // nothing is removed then.
    if (index >= 0) db->removeItem(index, static_cast<int32_t>(take), false);
}

// The paddy set back to the start of the record's step: the calendar, the soil as the steps
// before leave it, and the step.
void resetToStep(cSpecTanbo& paddy, const SOILWORK_RESET_T& record) {
    // The record is only translated here: its pattern becomes the plant mode and its count the
    // forced count. setSoilwork() then acts on the whole request at once.
    cSpecTanbo::SOILWORK_REQUEST_T request;
    request.mFlags = record.mFlags;
    request.mSoilwork = record.mStepType;
    request.mPlantMode = record.mPattern;
    request.mForcedCount = record.mCount;
    paddy.setSoilwork(request);
}

// The six parameter words of the treadle, as a block of the script image: words 1, 2, 3 and 5
// are angles in degrees.
void setTreadleParameters(cDakkokuAshibumi& treadle, const uint8_t* block) {
    uint32_t words[6];
    // Copied rather than read in place, because a block at any offset in the script image need not
    // be aligned for 32-bit access. The caller has already checked that all 24 bytes lie in the
    // image.
    std::memcpy(words, block, sizeof(words));
    // The word is the bit pattern of a float in degrees, so 180.0 becomes about 3.1416. Word index
    // 3 is a float taken unchanged, and index 5 is a signed integer, not a float.
    const auto radians = [](uint32_t word) { return std::bit_cast<float>(word) * Vx::kDegToRad; };
    treadle.mAcceleration = radians(words[0]);
    treadle.mDeceleration = radians(words[1]);
    treadle.mMaxSpeed = radians(words[2]);
    treadle.mFramesPerUnit = std::bit_cast<float>(words[3]);
    treadle.mMinSpeed = radians(words[4]);
    treadle.mCount = std::bit_cast<int32_t>(words[5]);
}

// Null when the threshing step is not live; otherwise the step's thresher is passed on as it is.
// Callers test the result, since commands 50 and 51 create and destroy the thresher while the step
// goes on.
cDakkokuAshibumi* findTreadle() {
    const auto* threshing = findStep<cSoilworkDakkoku>(iSoilwork::TYPE_DAKKOKU);
    return threshing ? threshing->getThresher() : nullptr;
}

// Commands on a step handle: 18-25 and 27.
void stepCommand(tScript* script, uint64_t* record, const uint8_t*& ip, uint32_t command) {
    // The two setters carry a second operand, so they are split off before the single handle of
    // the other commands is read.
    if (command == 19 || command == 21) {
        uint64_t handle = 0, value = 0;
        script->getRegisterRefU(record, ip, handle, value);
        if (script->hasFault()) return;
        iSoilwork* step = liveStep(handle);
        // By now the operands have been read and ip has moved on, so a dead handle just ends the
        // command and the script continues with the next one.
        if (!step) return;
        // State and tool are bytes and the value is cut to fit: 257 is stored as 1.
        if (command == 19) step->mState = static_cast<uint8_t>(value);
        if (command == 21) step->mTool = static_cast<uint8_t>(value);
        return;
    }
    const uint64_t handle = script->getRegisterU(record, ip);
    if (script->hasFault()) return;
    iSoilwork* step = liveStep(handle);
    switch (command) {
        case 18:
            setResult(record, step ? step->mState : 0);
            return;
        case 20:
            setResult(record, step ? step->mTool : 0);
            return;
        case 22:
            setFloat(record, step ? step->getProgress() : 0.0);
            return;
        case 23: {
            const uint8_t type = step ? step->getType() : 0;
            // Only these three step types are asked for an unsettled time. The cast still decides,
            // because an object of another class can stand in for a type; a null step takes type 0
            // and stays null through the cast.
            const bool player = type == iSoilwork::TYPE_SENBETSU || type == iSoilwork::TYPE_DAKKOKU ||
                                type == iSoilwork::TYPE_MOMISURI;
            const auto* spot = player ? dynamic_cast<iSoilworkPlayer*>(step) : nullptr;
            setFloat(record, spot ? spot->mUnsettledTime : 0.0);
            return;
        }
        case 24:
            // Commands 24 and 25 only act on the step and write no result, so the script's
            // registers keep what they held.
            if (step) step->markBeginTime();
            return;
        case 25:
            if (step) step->recordSkipPenalty();
            return;
        case 27: {
            // The cast gives null for a null step and for one that is not a tilling step, so both
            // report 0.0.
            const auto* tilling = dynamic_cast<cSoilworkTaokoshi*>(step);
            setFloat(record, tilling ? tilling->getPlowRate() : 0.0);
            return;
        }
        default:
            return;
    }
}

// Commands on the seed-selection basin: 29-36.
void basinCommand(tScript* script, uint64_t* record, const uint8_t*& ip, uint32_t command) {
    // 30 and 35 have operands of their own and 29 takes the handle of a step, not of a basin.
    // These are dealt with first so that the rest can share one basin lookup.
    if (command == 30) {
        int64_t handle = 0;
        double degrees = 0.0;
        script->getPointerOperand2(record, ip, handle, degrees);
        if (script->hasFault()) return;
        // The script gives degrees and the basin keeps radians: 90 is stored as about 1.5708.
        if (tTanemomiSenbetsu* basin = liveBasin(static_cast<uint64_t>(handle)))
            basin->mStirAngle = static_cast<float>(degrees) * Vx::kDegToRad;
        return;
    }
    if (command == 35) {
        uint64_t handle = 0, character = 0;
        script->getRegisterRefU(record, ip, handle, character);
        if (script->hasFault()) return;
        uint32_t words[3];
        if (!inlineWords(script, ip, words, 3)) return;
        // The three words are stepped over before the handles are judged, so ip is right for the
        // next command even if one of them is dead.
        ip += 12;
        tTanemomiSenbetsu* basin = liveBasin(handle);
        const tCharacter* chr = liveCharacter(character);
        if (!basin || !chr) return;
        // The offset is given in the character's own axes. transformNormal turns it without the
        // matrix's translation, and the position is added separately; a full transform here would
        // count the position twice.
        const Vx::Vec3 at = chr->getPosition() + Vx::Vec3::transformNormal(vec3Of(words), chr->mMatrix);
        // Only the translation row is replaced, so the basin keeps its orientation.
        basin->mWorld.r3 = {at.x, at.y, at.z, 1.0f};
        return;
    }
    const uint64_t handle = script->getRegisterU(record, ip);
    if (script->hasFault()) return;
    if (command == 29) {
        // The class is part of the lookup, so the handle of a live step of another kind gives 0 as
        // well.
        const auto* step = liveStep<cSoilworkSenbetsu>(handle);
        setBoth(record, step ? addressOf(step->mpTask) : 0);
        return;
    }
    const tTanemomiSenbetsu* basin = liveBasin(handle);
    if (!basin) {
        // One zero serves all the remaining commands: the bits of integer 0 are also those of 0.0,
        // so the ones that return a float read correctly too.
        setResult(record, 0);
        return;
    }
    switch (command) {
        case 31:
            setFloat(record, basin->mStirSpeed);
            return;
        case 32:
            setResult(record, basin->getSelectedCount());
            return;
        case 33:
            setFloat(record, basin->mDensity);
            return;
        case 34:
            // Maps a density of 1.0 to 1.3 onto 0 to 1: 1.15 gives 0.5, and 1.45 is held at 1.
            setFloat(record, std::clamp((basin->mDensity - 1.0f) / 0.3f, 0.0f, 1.0f));
            return;
        case 36: {
            // Plain water cannot be made denser: no headroom at all.
            const float span = basin->getMaxDensity() - 1.0f;
            // The share of the range above plain water that is still unused. With a maximum of 1.2
            // and a target of 1.05 it is 1 - 0.05 / 0.2 = 0.75; at the maximum it is 0. Without
            // the span test, a maximum of 1.0 would divide by zero.
            const float left = span > 0.0f ? 1.0f - (basin->mTargetDensity - 1.0f) / span : 0.0f;
            setFloat(record, std::clamp(left, 0.0f, 1.0f));
            return;
        }
        default:
            return;
    }
}

// Commands that take the farm heroine: 83 and 90-93.
void heroineCommand(tScript* script, uint64_t* record, const uint8_t*& ip, uint32_t command) {
    // All these commands take one handle. The queries set the flag to false for a dead handle, and
    // the two actions, 91 and 93, do nothing.
    const uint64_t handle = script->getRegisterU(record, ip);
    if (script->hasFault()) return;
    tYoruneFarm* heroine = liveFarmHeroine(handle);
    switch (command) {
        case 83:
            setFlag(record, heroine && !heroine->mSickleHits.empty());
            return;
        case 90:
            // A bundle index of 0 or more names a bundle in the soil's list. The flag is true when
            // the heroine has such an index but isCarryingBundle() is still false.
            setFlag(record, heroine && !heroine->isCarryingBundle() && heroine->mCarriedBundle >= 0);
            return;
        case 91: {
            cSpecTanbo* paddy = getPaddy();
            if (!heroine || !paddy || heroine->mCarriedBundle < 0) return;
            // The bundle list must not change while the renderer walks it on another thread, so
            // the lock is taken before the list is looked at and held through the erase.
            std::lock_guard lock(paddy->getMutex());
            auto& bundles = paddy->getSoil()->Inatabas;
            const auto i = static_cast<size_t>(heroine->mCarriedBundle);
            // The index is checked against the list as it is now, which may have shrunk since the
            // index was set. Erasing moves later bundles down by one: after removing 2, the former
            // 3 is 2.
            if (i < bundles.size()) bundles.erase(bundles.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
        case 92:
            // Needs both a bundle being carried and a rack chosen; a negative rack index stands
            // for none.
            setFlag(record, heroine && heroine->isCarryingBundle() && heroine->mTargetRack >= 0);
            return;
        case 93:
            if (heroine) heroine->releaseRack();
            return;
        default:
            return;
    }
}

// Command 72: one tilling stroke at an offset placed by a joint of the character.
void tillingStroke(tScript* script, uint64_t* record, const uint8_t*& ip) {
    const uint64_t handle = script->getRegisterU(record, ip);
    if (script->hasFault()) return;
    uint32_t words[6];
    if (!inlineWords(script, ip, words, 6)) return;
    // The joint name follows the six words directly in the script image. It has variable length,
    // so the end of the command is known only once the string has been skipped, with the end of
    // the image as the limit.
    const uint8_t* joint = ip + 24;
    const uint8_t* next = scriptArg_skipString(joint, script->getImage() + script->getImageSize());
    if (!next) {
        // When the string cannot be skipped there is no next command to go to, so the script is
        // put in the fault state and ip is cleared.
        script->setFault();
        ip = nullptr;
        return;
    }
    ip = next;
    tCharacter* character = liveCharacter(handle);
    auto* tilling = findStep<cSoilworkTaokoshi>(iSoilwork::TYPE_TAOKOSHI);
    if (!character || !tilling) return;
    const Vx::Matrix place = character->getJointMatrix(reinterpret_cast<const char*>(joint));
    // Here the full transform is wanted, including the joint's translation, because the offset is
    // measured from the joint itself. Words 0 to 2 are that offset, and words 3 to 5 go to till()
    // as floats.
    const Vx::Vec3 point = Vx::Vec3::transform(vec3Of(words), place);
    // Not tested for null: the tilling step was found through the paddy just above.
    cSpecTanbo* paddy = getPaddy();
    std::lock_guard lock(paddy->getMutex());
    tilling->till(character, point, std::bit_cast<float>(words[3]), std::bit_cast<float>(words[4]),
                  std::bit_cast<float>(words[5]));
}

// Commands of the soil as a whole, under the paddy's lock (the field renderer reads the hills
// and bundles on job threads under it).
void soilCommand(cSpecTanbo& paddy, uint32_t command) {
    // Held for the whole command, so the renderer sees the field either before or after the change
    // and never a half-cleared list. The caller has checked that the paddy exists.
    std::lock_guard lock(paddy.getMutex());
    cSpecTanboSoil& soil = *paddy.getSoil();
    switch (command) {
        case 73:
            soil.completeTilling();
            return;
        case 74:
            soil.clearRiceHills();
            return;
        case 77:
            soil.collectStones();
            return;
        case 80:
            soil.clearWeeds();
            return;
        case 85:
            soil.harvestAll();
            return;
        case 87: {
            // This command has no operands, so mode and forced count are fixed here. Command 88
            // fills the same request from the script, with a forced count of 0 and a number to
            // keep.
            cSpecTanboSoil::PLANT_REQUEST_T request;
            request.mMode = 0;
            request.mForcedCount = 500;
            soil.plantRemaining(request);
            return;
        }
        case 89:
            soil.resetBundles();
            return;
        case 94:
            soil.hangBundles();
            return;
        default:
            return;
    }
}

uint32_t countWeedPlants(const cSpecTanboSoil& soil) {
    uint32_t count = 0;
    for (uint8_t kind = iSpecTanboLive::kFirstWeed; kind < iSpecTanboLive::KIND_COUNT; ++kind) {
        // A kind that has no object, or one of another class, casts to null and adds nothing, so
        // the loop needs no further test.
        if (const auto* weed = dynamic_cast<const cSpecTanboLiveWeed*>(soil.getLive(kind)))
            count += static_cast<uint32_t>(weed->Plants.size());
    }
    return count;
}

}  // namespace

void scriptCmd_paddy(tScript* script, uint64_t* record, const uint8_t*& ip, uint8_t) {
    const uint32_t command = ip[1];
    if (command >= 128) {
        script->undefinedCommand(ip);
        return;
    }
    // These numbers belong to another handler, which gets ip still at the start of the command.
    // They must leave before either switch, since the second one moves ip.
    if ((command >= 61 && command <= 71) || command >= 97) {
        scriptCmd_paddyState(script, record, ip, command);
        return;
    }
    // May be null, and nothing returns early for that here: each case must still read its operands
    // so that ip moves on, and then report 0 or do nothing.
    cSpecTanbo* paddy = getPaddy();
    switch (command) {
        case 0: {
            // Word 0 is the command itself, so the type is word 1, and the step of 8 covers both.
            // The address returned is the handle that commands 1 to 4 and 6 expect.
            const uint32_t type = script->readInlineWord(ip, 1);
            if (script->hasFault()) return;
            ip += 8;
            cVV_SoilworkReset* reset = makeReset(script);
            if (reset) reset->mReset.mStepType = static_cast<uint8_t>(type);
            setBoth(record, addressOf(reset));
            return;
        }
        case 1:
        case 2:
        case 3: {
            uint64_t handle = 0, mask = 0;
            script->getRegisterRefU(record, ip, handle, mask);
            if (script->hasFault()) return;
            SOILWORK_RESET_T* reset = liveReset(script, handle);
            // One common bit is enough: flags 6 with mask 2 is true. Commands 2 and 3 set or clear
            // the mask's bits, so clearing 2 from 6 leaves 4. The stored flags are a byte, so
            // higher mask bits have no effect.
            if (command == 1) setFlag(record, reset && (reset->mFlags & mask) != 0);
            if (reset && command == 2) reset->mFlags = static_cast<uint8_t>(reset->mFlags | mask);
            if (reset && command == 3) reset->mFlags = static_cast<uint8_t>(reset->mFlags & ~mask);
            return;
        }
        case 4: {
            uint64_t handle = 0, pattern = 0;
            script->getRegisterRefU(record, ip, handle, pattern);
            if (script->hasFault()) return;
            // The third operand lies behind the first two, so it can be read only after that pair
            // has been read without a fault. The pattern is kept as a byte and the count as 16
            // bits.
            const uint64_t count = script->getRegisterU(record, ip);
            if (script->hasFault()) return;
            if (SOILWORK_RESET_T* reset = liveReset(script, handle)) {
                reset->mPattern = static_cast<uint8_t>(pattern);
                reset->mCount = static_cast<uint16_t>(count);
            }
            return;
        }
        case 5:
        case 9:
        case 10:
        case 17:
        case 39:
        case 45:
        case 48: {
            const int64_t a = script->getRegister(record, ip);
            // The paddy is tested after the operand has been read, never before; otherwise ip
            // would stay in the middle of the command.
            if (script->hasFault() || !paddy) return;
            if (command == 5) paddy->reset(a != 0);
            if (command == 9) paddy->requestSoilwork(static_cast<uint8_t>(a));
            if (command == 10)
                paddy->mTanboCountBase = std::max(paddy->mTanboCountBase, static_cast<uint16_t>(a));
            if (command == 17) paddy->mbNoticeMute = a != 0;
            if (command == 39) {
                // 39, 45 and 48 write into one particular step, so they have no effect unless that
                // step is live.
                if (auto* planting = findStep<cSoilworkYoha>(iSoilwork::TYPE_YOHA))
                    planting->mNaeHand = static_cast<uint32_t>(a);
            }
            if (command == 45) {
                if (auto* growing = findStep<cSoilworkIkusei>(iSoilwork::TYPE_IKUSEI))
                    growing->mbScriptFlag = a != 0;
            }
            if (command == 48) {
                if (auto* threshing = findStep<cSoilworkDakkoku>(iSoilwork::TYPE_DAKKOKU))
                    threshing->mIneCount = static_cast<uint16_t>(a);
            }
            return;
        }
        case 6: {
            const uint64_t handle = script->getRegisterU(record, ip);
            if (script->hasFault()) return;
            const SOILWORK_RESET_T* reset = liveReset(script, handle);
            // Applies what commands 0 to 4 collected in the record. Until this point those
            // commands have changed only the record and not the paddy.
            if (reset && paddy) resetToStep(*paddy, *reset);
            return;
        }
        case 8: {
            const int64_t type = script->getRegister(record, ip);
            if (script->hasFault()) return;
            // The range is tested on the full 64-bit value before it is narrowed. Otherwise 256
            // would turn into 0 and return the step of type 0.
            iSoilwork* step = paddy && type >= 0 && type < iSoilwork::TYPE_COUNT
                                  ? paddy->getSoilwork(static_cast<uint8_t>(type))
                                  : nullptr;
            setBoth(record, addressOf(step));
            return;
        }
        case 18:
        case 19:
        case 20:
        case 21:
        case 22:
        case 23:
        case 24:
        case 25:
        case 27:
            stepCommand(script, record, ip, command);
            return;
        case 26:
        case 60: {
            const uint64_t handle = script->getRegisterU(record, ip);
            if (script->hasFault()) return;
            Vx::tHudBase* widget = liveWidget(handle);
            if (!widget) return;
            if (command == 26) {
                Vx::tHudFont* font = textChildOf(widget);
                if (!font) return;
                // Works on a copy: the helper's name is put into the string, and the finished text
                // is then set on the widget.
                std::string text = font->getText();
                iSoilwork::insertHelperName(text);
                font->setText(text);
                return;
            }
            // Unlike command 26, the handle must be the text widget itself; its children are not
            // searched.
            auto* font = dynamic_cast<Vx::tHudFont*>(widget);
            const auto* hulling = findStep<cSoilworkMomisuri>(iSoilwork::TYPE_MOMISURI);
            if (font && hulling) font->setText(hulling->makePolishText());
            return;
        }
        case 28: {
            uint32_t words[3];
            // The three coordinates start 4 bytes in, after the command word, which makes 16 bytes
            // to step over in all.
            if (!inlineWords(script, ip + 4, words, 3)) return;
            ip += 16;
            setResult(record, addressOf(tTanemomiSenbetsu::create(vec3Of(words))));
            return;
        }
        case 29:
        case 30:
        case 31:
        case 32:
        case 33:
        case 34:
        case 35:
        case 36:
            basinCommand(script, record, ip, command);
            return;
        case 52: {
            const uint32_t offset = script->readInlineWord(ip, 1);
            if (script->hasFault()) return;
            ip += 8;
            cDakkokuAshibumi* treadle = findTreadle();
            if (!treadle) return;
            const uint64_t block = script->getRecords()[tScript::SREG_IMAGE] + offset;
            // The offset comes from the script, so all 24 bytes must lie in the image before any
            // is read. A block outside it leaves the treadle as it was.
            if (!script->isInImage(block, 24)) return;
            setTreadleParameters(*treadle, pointerOf<const uint8_t>(block));
            return;
        }
        case 54: {
            uint64_t heroine = 0, thresher = 0;
            script->getRegisterRefU(record, ip, heroine, thresher);
            if (script->hasFault()) return;
            cDakkokuAshibumi* treadle = findTreadle();
            tYoruneFarm* farm = liveFarmHeroine(heroine);
            // The machine the treadle animates is a stage object; a character stands for it here
            // only as the sign that the machine is there.
            if (treadle && farm && liveCharacter(thresher)) treadle->update(farm, nullptr);
            return;
        }
        case 55: {
            const double progress = script->getFloatOperand(record, ip);
            if (script->hasFault()) return;
            cDakkokuAshibumi* treadle = findTreadle();
            // The script gets back what addProgress() returns, or 0.0 when there is no treadle.
            setFloat(record, treadle ? treadle->addProgress(static_cast<float>(progress)) : 0.0);
            return;
        }
        case 49: {
            const int64_t n = script->getRegister(record, ip);
            if (script->hasFault()) return;
            auto* threshing = findStep<cSoilworkDakkoku>(iSoilwork::TYPE_DAKKOKU);
            // Clamped before it is narrowed: 3000000000 becomes 2147483647, where a plain cast
            // would give -1294967296 and take bundles away instead of adding them.
            const int32_t change = static_cast<int32_t>(std::clamp<int64_t>(n, INT32_MIN, INT32_MAX));
            setSigned(record, threshing ? threshing->addBundles(change) : 0);
            return;
        }
        case 72:
            tillingStroke(script, record, ip);
            return;
        case 83:
        case 90:
        case 91:
        case 92:
        case 93:
            heroineCommand(script, record, ip, command);
            return;
        case 88: {
            uint64_t pattern = 0, reserve = 0;
            script->getRegisterRefU(record, ip, pattern, reserve);
            if (script->hasFault() || !paddy) return;
            cSpecTanboSoil::PLANT_REQUEST_T request;
            request.mMode = static_cast<uint8_t>(pattern);
            request.mForcedCount = 0;
            request.mKeep = static_cast<uint16_t>(reserve);
            // Taken only for the planting itself, once all operands are read and the request is
            // complete.
            std::lock_guard lock(paddy->getMutex());
            paddy->getSoil()->plantRemaining(request);
            return;
        }
        case 95: {
            const int64_t kind = script->getRegister(record, ip);
            if (script->hasFault()) return;
            // As in command 8, the kind is tested at full width, so a negative or large number
            // gives 0 and cannot wrap round to a valid kind.
            const iSpecTanboLive* live = paddy && kind >= 0 && kind < iSpecTanboLive::KIND_COUNT
                                             ? paddy->getSoil()->getLive(static_cast<uint8_t>(kind))
                                             : nullptr;
            setBoth(record, addressOf(live));
            return;
        }
        default:
            break;
    }

    // The rest take no operand.
    ip += 4;
    switch (command) {
        case 7:
            setResult(record, paddy ? paddy->getCurrentSoilwork() : 0);
            return;
        case 11:
            setResult(record, paddy ? paddy->mNaeSourceCount : 0);
            return;
        case 12:
            setResult(record, paddy ? paddy->countSeedlings() : 0);
            return;
        case 13:
            setResult(record, paddy ? paddy->mHarvestCount : 0);
            return;
        case 14:
            if (paddy) paddy->setHarvestCount(static_cast<uint16_t>(paddy->mHarvestCount + 1));
            return;
        case 15:
            setResult(record, paddy ? paddy->calcHarvestRice() : 0);
            return;
        case 16:
            if (paddy) paddy->applyHarvest();
            return;
        case 37: {
            const sSpec* spec = sSpec::get();
            const float hour = spec ? spec->getDate()->mDate.mTime : 0.0f;
            // From 4:00 up to but not including 13:00. Without an sSpec the hour stays 0, so the
            // flag is false.
            setFlag(record, hour >= 4.0f && hour < 13.0f);
            return;
        }
        case 38: {
            const auto* planting = findStep<cSoilworkYoha>(iSoilwork::TYPE_YOHA);
            setResult(record, planting ? planting->mNaeHand : 0);
            return;
        }
        case 40:
            setResult(record, paddy ? paddy->getSeedlingLoad() : 0);
            return;
        case 41:
            // The paddy is used without a test because the planting step could be found only
            // through it.
            if (auto* planting = findStep<cSoilworkYoha>(iSoilwork::TYPE_YOHA)) fillHand(*paddy, *planting);
            return;
        case 42: {
            const auto* planting = findStep<cSoilworkYoha>(iSoilwork::TYPE_YOHA);
            // Seedlings in the inventory plus those in the hand: 30 and 12 give 42. Widened to 64
            // bits before the addition so that the sum cannot wrap.
            setResult(record,
                      paddy ? uint64_t{paddy->countSeedlings()} + (planting ? planting->mNaeHand : 0) : 0);
            return;
        }
        case 43: {
            const auto* planting = findStep<cSoilworkYoha>(iSoilwork::TYPE_YOHA);
            // Without a planting step the answer is 1 and not 0, the same size a single planting
            // has.
            setResult(record, planting ? plantingPatternSize(*planting) : 1);
            return;
        }
        case 44: {
            const auto* growing = findStep<cSoilworkIkusei>(iSoilwork::TYPE_IKUSEI);
            setFlag(record, growing && growing->mbScriptFlag);
            return;
        }
        case 46: {
            const auto* growing = findStep<cSoilworkIkusei>(iSoilwork::TYPE_IKUSEI);
            // NaN means that no distance is known. It is replaced by a very large number, because
            // any "greater than" or "less than" test on NaN is false, while 1000000 simply reads
            // as far away.
            const bool known = growing && !std::isnan(growing->mNearestDuck);
            setFloat(record, known ? growing->mNearestDuck : 1000000.0);
            return;
        }
        case 47: {
            const auto* threshing = findStep<cSoilworkDakkoku>(iSoilwork::TYPE_DAKKOKU);
            setResult(record, threshing ? threshing->mIneCount : 0);
            return;
        }
        case 50:
        case 51:
            // The thresher belongs to the threshing step, so it can be created or destroyed only
            // while that step is live.
            if (auto* threshing = findStep<cSoilworkDakkoku>(iSoilwork::TYPE_DAKKOKU)) {
                if (command == 50) threshing->createThresher();
                if (command == 51) threshing->destroyThresher();
            }
            return;
        case 53: {
            const cDakkokuAshibumi* treadle = findTreadle();
            setSigned(record, treadle ? treadle->mCount : 0);
            return;
        }
        case 56: {
            const cDakkokuAshibumi* treadle = findTreadle();
            setFloat(record, treadle ? treadle->getSpeedRate() : 0.0);
            return;
        }
        case 57: {
            const auto* hulling = findStep<cSoilworkMomisuri>(iSoilwork::TYPE_MOMISURI);
            setFloat(record, hulling ? hulling->getPolish() : 0.0);
            return;
        }
        case 58:
            if (auto* hulling = findStep<cSoilworkMomisuri>(iSoilwork::TYPE_MOMISURI))
                paddy->addSeimaiBuai(*hulling);
            return;
        case 59:
            if (auto* hulling = findStep<cSoilworkMomisuri>(iSoilwork::TYPE_MOMISURI))
                hulling->startWaterWheel();
            return;
        case 73:
        case 74:
        case 77:
        case 80:
        case 85:
        case 87:
        case 89:
        case 94:
            if (paddy) soilCommand(*paddy, command);
            return;
        case 75: {
            const auto* tilling = findStep<cSoilworkTaokoshi>(iSoilwork::TYPE_TAOKOSHI);
            // The target is an index, so 0 is a valid stone and only a negative value means none.
            setFlag(record, tilling && tilling->getTargetStone() >= 0);
            return;
        }
        case 76:
            if (auto* tilling = findStep<cSoilworkTaokoshi>(iSoilwork::TYPE_TAOKOSHI))
                tilling->takeTargetStone();
            return;
        case 78: {
            // The heroine is looked up here and not passed as a handle, so a missing one has to be
            // tested for; the flag is then false.
            const tYoruneFarm* heroine = tYoruneFarm::findFarmHeroine();
            setFlag(record, heroine && heroine->getWorkCell() != nullptr);
            return;
        }
        case 79:
            if (auto* growing = findStep<cSoilworkIkusei>(iSoilwork::TYPE_IKUSEI)) growing->pullWeed();
            return;
        case 81:
            setResult(record, paddy ? countWeedPlants(*paddy->getSoil()) : 0);
            return;
        case 82:
            setResult(record, paddy ? paddy->getSoil()->getStandingHillCount() : 0);
            return;
        case 84:
            if (auto* harvest = findStep<cSoilworkSyukaku>(iSoilwork::TYPE_SYUKAKU)) {
                // Cutting changes the hills that the renderer reads, so it runs under the paddy's
                // lock like the commands in soilCommand().
                std::lock_guard lock(paddy->getMutex());
                harvest->cut();
            }
            return;
        case 86: {
            auto* planting = findStep<cSoilworkYoha>(iSoilwork::TYPE_YOHA);
            if (!planting) {
                // Written even when there is no planting step, so the script does not take the
                // result of an earlier command for this one.
                setResult(record, 0);
                return;
            }
            // The lock lasts to the end of the block, so plant() finishes its changes to the field
            // before the renderer can read them.
            std::lock_guard lock(paddy->getMutex());
            setResult(record, planting->plant());
            return;
        }
        case 96:
            setFlag(record, cSpecTanboManure::isAvailable());
            return;
        default:
            return;
    }
}
