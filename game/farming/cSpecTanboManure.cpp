/*
 * Turns kohaku and items into manure for the paddy, from choosing supplements to releasing
 * nutrients into the soil. Choices collect in the trial slots; applyTrialSupple takes them from
 * the player and moves them into SuppleItems, and buildParameters condenses those into
 * SuppleParameter. That result has to be rebuilt after the slots change, because isAged and
 * applyManuring read it and not the slots' effects. applyManuring copies it to ManuringParameter,
 * stamps ManuringBegin and empties the batch; update then feeds the soil frame by frame until the
 * sustain time runs out. A begin date with year 0 means that stage has not started.
 */
#include "farming/cSpecTanboManure.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "audio/cAudioChannel.h"
#include "farming/cSpecTanbo.h"
#include "farming/cSwPrmVarious.h"
#include "file/cResourceCsv.h"
#include "items/cDbItem.h"
#include "items/cFoodDatabase.h"
#include "items/cItemMainFood.h"
#include "items/cMaterialDatabase.h"
#include "items/cSpecDb.h"
#include "sound/sAudio.h"
#include "state/cSpecCharacter.h"
#include "state/cSpecDate.h"
#include "state/cSpecEvent.h"
#include "state/cSpecPlayData.h"
#include "state/iSpecWorld.h"
#include "state/sSpec.h"
#include "system/Hash.h"
#include "system/StringUtil.h"
#include "system/sAchieve.h"
#include "system/sLogger.h"

namespace {

constexpr uint8_t kCategoryMaterial = 0;
constexpr uint8_t kCategoryFood = 1;
constexpr uint8_t kCategoryEnchant = 5;
constexpr const char* kSoilworkText = "Text/Tanbo/Soilwork.csvtxt";
// A frame shorter than this many game hours releases no nutrients in update.
constexpr float kTinyHours = 0.00001f;

cSpecDb* currentDb() {
    const sSpec* spec = sSpec::get();
    return spec ? spec->getDb() : nullptr;
}

cSpecEvent* currentEvent() {
    const sSpec* spec = sSpec::get();
    return spec ? spec->getEvent() : nullptr;
}

bool flagOn(const char* name) {
    const cSpecEvent* event = currentEvent();
    return event && event->getFlagByName(name);
}

// Today's date and hour; year 0 without a calendar.
GAMEDATE_T now() {
    // The empty date matters to the callers: update and isManuring take year 0 as not started, so
    // a begin date stamped without a calendar stays inactive.
    const sSpec* spec = sSpec::get();
    const cSpecDate* date = spec ? spec->getDate() : nullptr;
    return date ? date->mDate : GAMEDATE_T{};
}

// The manure record of a material or food entry, null for any other.
const cManureParameter* manureOf(const iDatabase* entry) {
    if (!entry) return nullptr;
    // The category picks the type to try and the cast confirms it, so an entry whose class does
    // not match its category gives null instead of a bad pointer.
    if (entry->getCategory() == kCategoryMaterial) {
        if (const auto* material = dynamic_cast<const cMaterialDatabase*>(entry)) return &material->mManure;
    } else if (entry->getCategory() == kCategoryFood) {
        if (const auto* food = dynamic_cast<const cFoodDatabase*>(entry)) return &food->mManure;
    }
    return nullptr;
}

// The diminishing weight of n units of one item: the first counts whole, units 2-3 two
// thirds, 4-6 a half, 7-10 a third and every further one a quarter.
float countWeight(int32_t n) {
    // Each tier adds the units that fall between the previous tier's end and its own, times its
    // factor. For n = 5 that is 1 + 2 * 2/3 + 2 * 1/2 = 3.33. Zero or a negative n stops at the
    // first tier and weighs 0.
    static constexpr struct {
        int32_t mLast;
        float mFactor;
    } kTiers[] = {{1, 1.0f},
                  {3, 2.0f / 3.0f},
                  {6, 0.5f},
                  {10, 1.0f / 3.0f},
                  {std::numeric_limits<int32_t>::max(), 0.25f}};
    float w = 0.0f;
    int32_t first = 0;
    for (const auto& tier : kTiers) {
        if (n <= first) break;
        w += static_cast<float>(std::min(n, tier.mLast) - first) * tier.mFactor;
        first = tier.mLast;
    }
    return w;
}

// Half effect while the story has the village doubt the manure.
float storyFactor() {
    // All three conditions are needed for the halving. applyManuring sets the last flag when a
    // batch holding the UtsuroiZuro item is spread, which brings back the full effect.
    if (!flagOn("FreePlay") && flagOn("504_Iwakiri_Win") && !flagOn("606_UtsuroiHiryo")) return 0.5f;
    return 1.0f;
}

void postLine(const std::string& text) {
    iSpecWorld& world = sSpec::getWorld();
    if (world.hasMsgLog()) world.addMsgLog(text, cSpecTanboManure::kNoticeColour, 0, 0);
}

// The stack a trial slot names: among the granary stacks for food, else in the inventory.
cDbItem* findStack(const cSpecDb& db, const cSpecTanboManure::SUPPLE_SLOT_T& slot) {
    // Slots filled by restoreSupple have handle 0, as do cleared ones, so neither leads to a
    // stack.
    if (slot.mHandle == 0) return nullptr;
    if (slot.mCategory == kCategoryFood) return db.findGranaryByHandle(slot.mHandle);
    return db.findItemByHandle(slot.mHandle);
}

bool inUse(const cSpecTanboManure::SUPPLE_SLOT_T& slot) {
    // A code of 0 is what marks a slot as free; clearSlot relies on this, and so does every search
    // for a free slot.
    return slot.mCode != 0;
}

}  // namespace

// --- supplement sets ---

std::optional<cManureParameter> cSpecTanboManure::calcSuppleSlot(const SUPPLE_SLOT_T& slot,
                                                                 const SUPPLE_ITEMS_T* previous) {
    // Works out what one slot contributes. With previous given, units of the same item already in
    // that set use up the better tiers of countWeight, so the result is the gain from adding this
    // slot on top of them. The story factor scales the balance and the values, but not the
    // nutrient amount, the sustain or the cures.
    if (slot.mCode == 0) return std::nullopt;
    const cSpecDb* db = currentDb();
    const cManureParameter* item = manureOf(db ? db->getDatabase(slot.mCategory, slot.mCode) : nullptr);
    if (!item) return std::nullopt;

    const int32_t n = slot.mCount;
    int32_t d = 0;
    if (previous) {
        // Category and code together identify the item, and the first matching slot supplies the
        // count already added.
        for (const SUPPLE_SLOT_T& other : *previous) {
            if (other.mCategory == slot.mCategory && other.mCode == slot.mCode) {
                d = other.mCount;
                break;
            }
        }
    }
    const float s = storyFactor();
    const float total = countWeight(n + d) * s;
    const float before = countWeight(d) * s;

    cManureParameter out;
    out.mFlag = item->mFlag;
    for (uint8_t i = 0; i < cManureParameter::kBalanceCount; ++i) {
        // The balance grows in a straight line with the count, without the diminishing weight.
        // Adding 0.5 before the truncation rounds to nearest, and the cap at 100 keeps it a
        // percentage that fits the byte.
        const float v = static_cast<float>(item->mNutorientBalance[i]) * static_cast<float>(n) * s + 0.5f;
        out.mNutorientBalance[i] = static_cast<uint8_t>(std::min(100.0f, std::trunc(v)));
    }
    // Taken once per slot, whatever the count.
    out.mNutorient = item->mNutorient;
    for (uint8_t i = 0; i < cManureParameter::kValueCount; ++i) {
        const float v = static_cast<float>(item->mValue[i]);
        // Only the difference between the two weights counts. With a value of 12, one unit already
        // in and two being added, at full story factor: 12 * 2.333 - 12 * 1 = 16, where the two
        // units alone would have given 20.
        const float added = std::round(v * total - v * before);
        out.mValue[i] = static_cast<int8_t>(std::clamp(added, -100.0f, 100.0f));
    }
    out.mSustain = static_cast<int8_t>(std::clamp<int32_t>(item->mSustain * n, kMinSustain, kMaxSustain));
    for (uint8_t j = 0; j < cManureParameter::kCureCount; ++j)
        out.mCurePollutionLevel[j] =
            static_cast<uint8_t>(std::min<int32_t>(255, n * item->mCurePollutionLevel[j]));
    return out;
}

// Merges the kohaku and all slots into one parameter set. Slots that are free or whose item has no
// manure record are skipped. previous goes straight on to calcSuppleSlot, so passing it makes the
// result an increment rather than a total.
cManureParameter cSpecTanboManure::combineSupple(int32_t kohaku, const SUPPLE_ITEMS_T& items,
                                                 const SUPPLE_ITEMS_T* previous) {
    cManureParameter out;
    const sSpec* spec = sSpec::get();
    const cSpecTanbo* tanbo = spec ? spec->getTanbo() : nullptr;
    const float perKohaku =
        tanbo ? tanbo->getVarious().getFloat(Vx::hashStringConst("Manure_KohakuToNutorient")) : 0.0f;
    const double amount = static_cast<double>(kohaku) * static_cast<double>(perKohaku);
    // Kohaku only ever adds; a bad table or amount gives none rather than a wrapped number.
    out.mNutorient = amount > 0.0 ? static_cast<uint32_t>(std::min(amount, 4294967295.0)) : 0u;

    // Sums are kept in 32 bits and clamped once at the end, so gains and losses cancel first: 80 +
    // 50 - 40 gives 90, whereas clamping along the way would give 60.
    int32_t balance[cManureParameter::kBalanceCount] = {};
    int32_t values[cManureParameter::kValueCount] = {};
    int32_t sustain = 0;
    int32_t cures[cManureParameter::kCureCount] = {};
    for (const SUPPLE_SLOT_T& slot : items) {
        const std::optional<cManureParameter> c = calcSuppleSlot(slot, previous);
        if (!c) continue;
        out.mFlag |= c->mFlag;
        for (uint8_t i = 0; i < cManureParameter::kBalanceCount; ++i) balance[i] += c->mNutorientBalance[i];
        out.mNutorient += c->mNutorient;
        for (uint8_t i = 0; i < cManureParameter::kValueCount; ++i) values[i] += c->mValue[i];
        sustain += c->mSustain;
        for (uint8_t j = 0; j < cManureParameter::kCureCount; ++j) cures[j] += c->mCurePollutionLevel[j];
    }
    for (uint8_t i = 0; i < cManureParameter::kBalanceCount; ++i)
        out.mNutorientBalance[i] = static_cast<uint8_t>(std::min(100, balance[i]));
    for (uint8_t i = 0; i < cManureParameter::kValueCount; ++i)
        out.mValue[i] = static_cast<int8_t>(std::clamp(values[i], -100, 100));
    out.mSustain = static_cast<int8_t>(std::clamp(sustain, kMinSustain, kMaxSustain));
    for (uint8_t j = 0; j < cManureParameter::kCureCount; ++j)
        out.mCurePollutionLevel[j] = static_cast<uint8_t>(std::min(255, cures[j]));
    return out;
}

// Fills the slot from a stack without taking anything from it; the caller removes the units. For
// reserve food the stored days of the first count units are copied too, so that returnSupplements
// can restore their age. When the stack holds fewer units than count, StoreDays is shorter than
// mCount.
void cSpecTanboManure::setSuppleSlot(SUPPLE_SLOT_T& slot, const cDbItem& item, uint16_t count) {
    const iDatabase* entry = item.getDatabase();
    slot.mCategory = entry ? entry->getCategory() : 0;
    slot.mCode = entry ? entry->mCode : 0;
    slot.mHandle = item.getHandle();
    slot.mCount = count;
    slot.StoreDays.clear();
    if (const auto* food = dynamic_cast<const cReserveFood*>(&item)) {
        const size_t n = std::min<size_t>(count, food->mUnits.size());
        for (size_t i = 0; i < n; ++i) slot.StoreDays.push_back(food->mUnits[i].mStored);
    }
}

void cSpecTanboManure::clearSlot(SUPPLE_SLOT_T& slot) {
    slot.mCategory = 0;
    slot.mCode = 0;
    slot.mHandle = 0;
    slot.mCount = 0;
    slot.StoreDays.clear();
}

void cSpecTanboManure::clearSupple(int32_t& kohaku, SUPPLE_ITEMS_T& items) {
    kohaku = 0;
    for (SUPPLE_SLOT_T& slot : items) clearSlot(slot);
}

bool cSpecTanboManure::isSuppleEmpty(int32_t kohaku, const SUPPLE_ITEMS_T& items) {
    return kohaku == 0 && std::none_of(items.begin(), items.end(), inUse);
}

// Saved records keep their slot positions, so one without a database entry leaves a gap rather
// than shifting the others. Records past kSlotCount are dropped.
void cSpecTanboManure::restoreSupple(SUPPLE_ITEMS_T& items, const std::vector<SAVED_SLOT_T>& saved) {
    for (SUPPLE_SLOT_T& slot : items) clearSlot(slot);
    const int32_t today = now().getDayIndex();
    const size_t n = std::min<size_t>(saved.size(), kSlotCount);
    for (size_t i = 0; i < n; ++i) {
        const SAVED_SLOT_T& from = saved[i];
        if (!from.mpDatabase) continue;
        SUPPLE_SLOT_T& slot = items[i];
        slot.mCategory = from.mpDatabase->getCategory();
        slot.mCode = from.mpDatabase->mCode;
        slot.mCount = from.mCount;
        slot.StoreDays = from.StoreDays;
        // Food saved without dates counts as stored today, one entry per unit, so it can still be
        // handed back with an age.
        if (slot.mCategory == kCategoryFood && slot.StoreDays.empty())
            slot.StoreDays.assign(from.mCount, today);
    }
}

// The amount each nutrient receives over a whole manuring before the supplements add theirs: the
// paddy's capacity times a table rate. Difficulty 0 uses the easy rate; missing play data falls
// back to the normal one.
float cSpecTanboManure::getNutorientBase() {
    const sSpec* spec = sSpec::get();
    const cSpecTanbo* tanbo = spec ? spec->getTanbo() : nullptr;
    if (!tanbo) return 0.0f;
    const cSpecPlayData* play = spec->getPlayData();
    const bool easy = play && play->mSoilworkDiffic == 0;
    const uint32_t code =
        easy ? Vx::hashStringConst("Manure_NutorientBase_Easy") : Vx::hashStringConst("Manure_NutorientBase");
    return tanbo->getNutorientCapacity() * tanbo->getVarious().getFloat(code);
}

bool cSpecTanboManure::isAvailable() {
    const iSpecWorld& world = sSpec::getWorld();
    // Bit 0 of the action flags blocks manuring even when one of the story flags below would allow
    // it.
    if (world.hasActionProcess() && (world.getActionFlags(1) & 1u)) return false;
    return flagOn("FreePlay") || flagOn("Manure_Created") || flagOn("202_Manuring_Tutorial");
}

// The kohaku worth 3% of the nutrient capacity, used as one step of the amount. With a capacity of
// 1000 and 0.5 nutrients per kohaku it is 1000 / 0.5 * 0.03 = 60, and 60 kohaku do yield 30
// nutrients.
int32_t cSpecTanboManure::getKohakuStep() {
    const sSpec* spec = sSpec::get();
    const cSpecTanbo* tanbo = spec ? spec->getTanbo() : nullptr;
    if (!tanbo) return 1;
    // The tests below are written as negated comparisons so that a NaN from the table also ends up
    // at a step of 1.
    const float k = tanbo->getVarious().getFloat(Vx::hashStringConst("Manure_KohakuToNutorient"));
    // A missing or vanishing rate has no step to measure: one kohaku at a time.
    if (!(k >= 0.00001f)) return 1;
    const float step = tanbo->getNutorientCapacity() / k * 0.03f;
    if (!(step >= 1.0f)) return 1;
    // Above the largest integer float the step is capped rather than converted out of range.
    return step < 2147483520.0f ? static_cast<int32_t>(step) : 2147483520;
}

// Stores the totals of the supplements already added and returns what the trial would add to them.
// The trial is weighed against SuppleItems, so its units start at the tier where the added ones
// stop.
cManureParameter cSpecTanboManure::buildParameters() {
    SuppleParameter = combineSupple(mSuppleKohaku, SuppleItems, nullptr);
    return combineSupple(mTrialSuppleKohaku, TrialSuppleItems, &SuppleItems);
}

// --- making the manure ---

void cSpecTanboManure::startAging() {
    // Opens a new batch with empty slots, so supplements have to be added after this call.
    // SuppleParameter keeps its old content until buildParameters or reset replaces it, and
    // clearing the notice flag lets update announce this batch too.
    AgingBegin = now();
    mbNoticeComplete = false;
    mSuppleKohaku = 0;
    for (SUPPLE_SLOT_T& slot : SuppleItems) clearSlot(slot);
}

float cSpecTanboManure::getAgingHours() const {
    return AgingBegin.getElapsedHours();
}

bool cSpecTanboManure::isAged() const {
    // The acceleration flag of any added supplement makes the batch ready at once, whatever its
    // age, provided buildParameters has run since it was added.
    return getAgingHours() >= kAgingHours || (SuppleParameter.mFlag & cManureParameter::FLAG_AGING_ACCEL);
}

// Changes the trial amount of one stack by delta and returns whether the trial changed. The amount
// wraps around: with 5 owned, +1 from 5 gives 0 and frees the slot, while -1 on a stack not yet
// chosen selects all 5. A jump past either end lands on the opposite end and carries no remainder.
bool cSpecTanboManure::setTrialSupple(const cDbItem& stack, int32_t delta) {
    const int32_t owned = std::max(0, stack.getCount());
    const auto wrap = [owned](int64_t n) -> int32_t {
        if (n < 0) return owned;
        if (n > owned) return 0;
        return static_cast<int32_t>(n);
    };
    const uint32_t handle = stack.getHandle();
    for (SUPPLE_SLOT_T& slot : TrialSuppleItems) {
        if (!inUse(slot) || slot.mHandle != handle) continue;
        // Added in 64 bits so that a large delta cannot overflow before wrap tests it.
        const int32_t n = wrap(static_cast<int64_t>(slot.mCount) + delta);
        if (n == 0) {
            clearSlot(slot);
        } else {
            setSuppleSlot(slot, stack, static_cast<uint16_t>(std::min(n, 0xFFFF)));
        }
        mbChanged = true;
        return true;
    }

    const int32_t n = wrap(delta);
    if (n == 0) return false;
    const iDatabase* entry = stack.getDatabase();
    if (!entry) return false;
    // An item already among the added supplements needs no new slot there, since applyTrialSupple
    // merges it, so the capacity limit applies to new kinds alone.
    const bool held = std::any_of(SuppleItems.begin(), SuppleItems.end(), [entry](const SUPPLE_SLOT_T& slot) {
        return inUse(slot) && slot.mCategory == entry->getCategory() && slot.mCode == entry->mCode;
    });
    if (!held) {
        const auto kinds = std::count_if(SuppleItems.begin(), SuppleItems.end(), inUse) +
                           std::count_if(TrialSuppleItems.begin(), TrialSuppleItems.end(), inUse);
        if (kinds >= mSupplyCapacity) return false;
    }
    // Even within the capacity a free trial slot is needed; without one the choice is refused and
    // nothing changes.
    for (SUPPLE_SLOT_T& slot : TrialSuppleItems) {
        if (inUse(slot)) continue;
        setSuppleSlot(slot, stack, static_cast<uint16_t>(std::min(n, 0xFFFF)));
        mbChanged = true;
        return true;
    }
    return false;
}

// Moves the trial into the batch, taking the kohaku and items from the player. Each entry is
// handled on its own, so one that fails is dropped without stopping the rest. The trial is emptied
// at the end in every case, and SuppleParameter is left for buildParameters to refresh.
void cSpecTanboManure::applyTrialSupple() {
    cSpecDb* db = currentDb();
    if (mTrialSuppleKohaku != 0 && db) {
        // Only what the player owns is paid, and a negative trial pays nothing, so that
        // returning the manure never hands back kohaku that was not paid.
        const int32_t paid = std::clamp(mTrialSuppleKohaku, 0, db->getKohaku());
        if (paid > 0) {
            db->addKohaku(-paid, false);
            mSuppleKohaku = static_cast<int32_t>(std::min<int64_t>(static_cast<int64_t>(mSuppleKohaku) + paid,
                                                                   std::numeric_limits<int32_t>::max()));
        }
        mbChanged = true;
    }
    // Limits the search for a free slot below. Merging with a slot already in use is not limited
    // by it.
    const uint8_t capacity = std::min(mSupplyCapacity, kMaxSupplyCapacity);
    for (SUPPLE_SLOT_T& trial : TrialSuppleItems) {
        if (trial.mCount == 0 || !db) continue;
        const cDbItem* stack = findStack(*db, trial);
        if (!stack || !stack->getDatabase()) {
            VX_WARNING("cSpecTanboManure::applyTrialSupple: Item not found");
            continue;
        }
        const iDatabase* entry = stack->getDatabase();
        SUPPLE_SLOT_T* target = nullptr;
        for (SUPPLE_SLOT_T& slot : SuppleItems) {
            if (inUse(slot) && slot.mCode == entry->mCode) {
                target = &slot;
                break;
            }
        }
        // Runs only if no slot holds the item yet, and stops at the first free one.
        for (uint8_t i = 0; !target && i < capacity; ++i) {
            if (!inUse(SuppleItems[i])) target = &SuppleItems[i];
        }
        if (!target) continue;

        // The slot is read from the stack before the units leave it (the stack may go with
        // them), then credited with the units actually taken: a stack spent since the trial
        // was chosen must not turn into supplements the player never gave.
        const uint16_t before = inUse(*target) ? target->mCount : 0;
        SUPPLE_SLOT_T filled;
        setSuppleSlot(filled, *stack, static_cast<uint16_t>(std::min(before + trial.mCount, 0xFFFF)));
        int32_t taken = 0;
        if (entry->getCategory() == kCategoryFood) {
            // The index is looked up by entry at the moment of removal. If none is found, taken
            // stays 0 and the target slot is left untouched.
            const int32_t index = db->findGranaryIndex(entry);
            if (index >= 0) taken = db->removeGranaryItem(static_cast<uint32_t>(index), trial.mCount, false);
        } else {
            const int32_t index = db->findItemIndex(entry);
            if (index >= 0) taken = db->removeItem(index, trial.mCount, false);
        }
        if (taken <= 0) continue;
        // With 3 units in the slot, 4 chosen and only 2 left in the stack, taken is 2 and the slot
        // ends at 5. The stored days were copied for the full 7, so the next line cuts any
        // surplus.
        filled.mCount = static_cast<uint16_t>(std::min(before + taken, 0xFFFF));
        if (filled.StoreDays.size() > filled.mCount) filled.StoreDays.resize(filled.mCount);
        *target = std::move(filled);
        mbChanged = true;
    }
    mTrialSuppleKohaku = 0;
    for (SUPPLE_SLOT_T& slot : TrialSuppleItems) clearSlot(slot);
}

// Hands the batch back to the player and empties it. Reserve food gets its original storing days
// back, so passing through the manure does not make it fresh again.
void cSpecTanboManure::returnSupplements() {
    cSpecDb* db = currentDb();
    if (db) {
        // addKohaku keeps the total within 0..999,999,999 and sends a gain to the tickets.
        if (mSuppleKohaku != 0) db->addKohaku(mSuppleKohaku, false);
        const int32_t today = now().getDayIndex();
        for (const SUPPLE_SLOT_T& slot : SuppleItems) {
            if (slot.mCode == 0) continue;
            const iDatabase* entry = db->getDatabase(slot.mCategory, slot.mCode);
            if (!entry) continue;
            cSpecDb::ITEM_ADD_T request;
            request.mpDatabase = entry;
            request.mCount = slot.mCount;
            // The flags mark the units as returned goods, so they are not treated as a new find
            // and earn no tickets or unlock experience.
            request.mFlags = cSpecDb::ADD_NOT_NEW | cSpecDb::ADD_NOT_ALREADY | cSpecDb::ADD_NO_TICKET |
                             cSpecDb::ADD_NO_UNLOCK_XP;
            // For an item that is not reserve food the cast gives null, and there are no ages to
            // restore.
            auto* food = dynamic_cast<cReserveFood*>(db->addItem(request));
            if (!food) continue;
            std::vector<cReserveFood::UNIT_T>& units = food->mUnits;
            // The returned units are taken to be the last ones of the stack: with 7 units and 3
            // stored days, units 4 to 6 get the dates. A stack shorter than the list keeps the
            // dates it has.
            if (units.size() >= slot.StoreDays.size()) {
                const uint8_t storage = food->getStorageDays();
                const size_t first = units.size() - slot.StoreDays.size();
                for (size_t i = 0; i < slot.StoreDays.size(); ++i) {
                    cReserveFood::UNIT_T& unit = units[first + i];
                    unit.mStored = slot.StoreDays[i];
                    if (storage == cReserveFood::kNeverSpoils) {
                        unit.mDaysLeft = cReserveFood::kNeverSpoils;
                    } else {
                        // The remaining days are the storage time less the days since storing: 10
                        // days of storage, stored on day 100 and returned on day 104, leaves 6.
                        // Food past its time stops at 0 rather than wrapping the byte.
                        const int64_t left = static_cast<int64_t>(storage) - (int64_t{today} - unit.mStored);
                        unit.mDaysLeft = static_cast<uint8_t>(std::clamp<int64_t>(left, 0, 255));
                    }
                }
            }
            // The rewritten ages can break the order of the stack, so it is sorted again with the
            // units closest to spoiling first. Being stable, the sort keeps units of equal age in
            // their order.
            std::stable_sort(units.begin(), units.end(),
                             [](const cReserveFood::UNIT_T& a, const cReserveFood::UNIT_T& b) {
                                 return a.mDaysLeft < b.mDaysLeft;
                             });
        }
    }
    reset();
}

// Clears the batch but neither the trial nor the manuring members, which lets applyManuring call
// it right after the spread manure has taken effect.
void cSpecTanboManure::reset() {
    AgingBegin = GAMEDATE_T{};
    mSuppleKohaku = 0;
    for (SUPPLE_SLOT_T& slot : SuppleItems) clearSlot(slot);
    SuppleParameter = cManureParameter{};
}

// Spreads the batch if it is aged; otherwise it returns false and changes nothing. The order
// matters: the parameters are copied first because curePollution reads the copy, and reset comes
// last because the soil and event steps still read the slots.
bool cSpecTanboManure::applyManuring() {
    if (!isAged()) return false;
    const sSpec* spec = sSpec::get();
    cSpecTanbo* tanbo = spec ? spec->getTanbo() : nullptr;
    ManuringBegin = now();
    ManuringParameter = SuppleParameter;

    if (tanbo) {
        cSpecTanboSoil& soil = *tanbo->getSoil();
        // Values are hundredths here: an immunity of 0.8 and a value of 30 would make 1.1 and stop
        // at 1. The same result becomes the new starting level.
        const float v =
            std::min(1.0f, soil.mImmunity + SuppleParameter.mValue[cManureParameter::kImmunityValue] * 0.01f);
        soil.mImmunity = v;
        soil.mImmunityBegin = v;

        // Salt is measured from the slots themselves, as it has no field in the parameters. Twenty
        // units raise the soil's salt by the full 1.0, so 5 units add 0.25.
        static constexpr uint32_t kSalt = Vx::hashStringConst("Seasoning_Shio");
        const cSpecDb* db = spec->getDb();
        for (const SUPPLE_SLOT_T& slot : SuppleItems) {
            const iDatabase* entry =
                db && slot.mCode ? db->getDatabase(slot.mCategory, slot.mCode, true) : nullptr;
            if (entry && entry->mCode == kSalt)
                soil.mSalt = std::clamp(soil.mSalt + static_cast<float>(slot.mCount) / 20.0f, 0.0f, 1.0f);
        }
    }

    if (cSpecEvent* event = currentEvent()) {
        event->setFlagByName("Soilwork_ManuringFirst", true);
        if (!spec->getDate()->isDaytime()) event->setFlagByName("Soilwork_ManuringNight", true);
        const uint8_t step = tanbo ? tanbo->getCurrentSoilwork() : cSpecTanbo::kNoSoilwork;
        // Counts as base manure when spread with no step under way, from TYPE_HASAGAKE onward, or
        // while a TYPE_TAOKOSHI step is on record.
        const bool baseManure = step == iSoilwork::TYPE_NONE || step >= iSoilwork::TYPE_HASAGAKE ||
                                (tanbo && tanbo->getSoilwork(iSoilwork::TYPE_TAOKOSHI) != nullptr);
        if (baseManure) event->setFlagByName("Soilwork_ManuringMotogoe", true);

        static constexpr uint32_t kUtsuroi = Vx::hashStringConst("UtsuroiZuro");
        const bool utsuroi = std::any_of(SuppleItems.begin(), SuppleItems.end(),
                                         [](const SUPPLE_SLOT_T& slot) { return slot.mCode == kUtsuroi; });
        // Set once, and only after the dinner event; from then on storyFactor no longer halves the
        // effect.
        if (utsuroi && event->getFlagByName("606_Dinner") && event->getIntByName("606_UtsuroiHiryo") == 0)
            event->setFlagByName("606_UtsuroiHiryo", true);
    }

    curePollution();
    reset();
    return true;
}

// Lowers the heroine's pollution debuffs by the cure levels of the spread manure. A debuff's power
// stands for a level by its base-2 logarithm, rounded down, and each cure point takes off one
// level. Power 8 is level 3: a cure of 2 leaves power 2, a cure of 3 leaves power 1, and a cure of
// 4 removes the debuff.
void cSpecTanboManure::curePollution() const {
    const uint8_t* cure = ManuringParameter.mCurePollutionLevel;
    if (std::all_of(cure, cure + cManureParameter::kCureCount, [](uint8_t c) { return c == 0; })) return;
    const sSpec* spec = sSpec::get();
    cSpecCharacter* heroine = spec ? spec->getCharacter(0) : nullptr;
    if (!heroine) return;
    const cSpecDb* db = spec->getDb();
    for (uint8_t k = 0; k < cManureParameter::kCureCount; ++k) {
        const int32_t c = cure[k];
        if (c <= 0) continue;
        const uint32_t code =
            Vx::hashString(std::string("TanboPollution_") + cManureParameter::kPollutionNames[k]);
        auto& list = heroine->mPassiveEnchants;
        const auto it = std::find_if(list.begin(), list.end(),
                                     [code](const PASSIVE_ENCHANT_T& p) { return p.mEnchant.mCode == code; });
        if (it == list.end()) continue;
        const uint8_t level = it->mEnchant.mPower;
        // Power 0 has no logarithm and is treated as level 0, so any cure removes it.
        const int32_t e =
            level == 0 ? 0 : static_cast<int32_t>(std::floor(std::log2(static_cast<double>(level))));
        if (e - c >= 0) {
            it->mEnchant.mPower = static_cast<uint8_t>(std::min(255, 1 << (e - c)));
            continue;
        }
        // Erased before the notice is prepared, so a missing message log or name costs the message
        // and not the cure. The iterator is invalid from here on.
        list.erase(it);
        if (!sSpec::getWorld().hasMsgLog()) continue;
        const iDatabase* entry = db ? db->getDatabase(kCategoryEnchant, code, true) : nullptr;
        if (!entry) continue;
        std::string text = Vx::cResourceCsv::getResourceText(kSoilworkText, "Manure_Notice_CurePollution");
        Vx::replaceFirst(text, "~Debuff~", entry->getName());
        postLine(text);
    }
    // Called once after the whole loop, so the enchants are refreshed from the finished list.
    heroine->updatePassiveEnchants();
}

// --- the spread manure ---

int32_t cSpecTanboManure::getSustainHours() const {
    // update divides by this result, so the lower limit has to stay above zero.
    return std::clamp(ManuringParameter.mSustain + kSustainBase, kMinSustainHours, kMaxSustainHours);
}

bool cSpecTanboManure::isManuring() const {
    if (ManuringBegin.mYear == 0) return false;
    const sSpec* spec = sSpec::get();
    const cSpecDate* date = spec ? spec->getDate() : nullptr;
    if (!date) return false;
    // The final hour mark still counts as manuring, as the comparison includes it.
    return date->getGameHours() - ManuringBegin.getGameHours() <= static_cast<double>(getSustainHours());
}

// Runs once per frame in two independent parts: announcing a batch that has just finished aging,
// and releasing the spread manure into the soil. mbChanged is cleared first, so a change is
// visible only until the next update.
void cSpecTanboManure::update() {
    mbChanged = false;
    const sSpec* spec = sSpec::get();
    cSpecTanbo* tanbo = spec ? spec->getTanbo() : nullptr;
    if (!tanbo) return;

    // The notice flag keeps this to one announcement per batch. The year test is needed because
    // isAged does not check whether aging has begun.
    if (!mbNoticeComplete && AgingBegin.mYear != 0 && isAged()) {
        postLine(Vx::cResourceCsv::getResourceText(kSoilworkText, "Manure_Notice_Complete"));
        if (sAudio* audio = sAudio::get()) {
            if (Vx::cAudioChannel* channel = audio->play(0, kCompleteSound))
                channel->mFlags.fetch_or(Vx::cAudioChannel::FLAG_CENTER_FIXED);
        }
        // The achievement counts units over all slots, not kinds of item, and is tested only at
        // this moment of completion.
        uint32_t units = 0;
        for (const SUPPLE_SLOT_T& slot : SuppleItems) units += slot.mCount;
        if (units >= kSuperManureUnits) {
            if (Vx::sAchieve* achieve = Vx::sAchieve::get()) {
                Vx::cScopedLock lock(*achieve);
                if (Vx::iAchieveData* data = achieve->findData(Vx::hashStringConst("SuperManure")))
                    data->unlock();
            }
        }
        mbNoticeComplete = true;
    }

    if (ManuringBegin.mYear == 0) return;
    const cSpecDate& date = *spec->getDate();
    // The frame's advance is a fraction of a year, turned into hours here to match the sustain
    // time.
    double a = date.mFrameAdvance * GAMEDATE_T::kHoursPerYear;
    if (!(a >= kTinyHours)) return;
    const double d = getSustainHours();
    const double end = ManuringBegin.getGameHours() + d;
    const double hours = date.getGameHours();
    // Only the part of the frame inside the window releases, so the window's total stays
    // exact whatever the frames' lengths.
    if (end <= hours) a = std::min(a, end - (hours - a));
    // With the end at hour 100, the clock at 102 and a frame of 5 hours, the frame began at 97 and
    // releases 3 hours' worth. A frame that began after the end comes out at zero or less and
    // stops here, so ManuringBegin need not be cleared when the window closes.
    if (!(a > 0.0)) return;

    const double base = getNutorientBase();
    cSpecTanboSoil& soil = *tanbo->getSoil();
    for (uint8_t i = 0; i < cSpecTanboSoil::NUTORIENT_COUNT; ++i) {
        // r is the nutrient's total for the whole window: the base plus its percentage of the
        // supplements' amount. A base of 10, a balance of 40 and an amount of 200 make 90; over a
        // window of 48 hours, a 2-hour frame adds 90 * 2 / 48 = 3.75. The index is shared, so the
        // balance entries must follow the order of the soil's nutrients.
        const double r = base + ManuringParameter.mNutorientBalance[i] * 0.01 * ManuringParameter.mNutorient;
        const double next = soil.Nutorient[i] + r * a / d;
        // A NaN would pass through the clamp and stay in the soil for good, so such a frame keeps
        // the old value.
        soil.Nutorient[i] =
            std::isnan(next) ? soil.Nutorient[i] : std::clamp(next, 0.0, cSpecTanboSoil::kNutorientMax);
    }
}
