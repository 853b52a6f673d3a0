/*
 * Carries the food state between the running game and the save. captureFrom and applyTo copy
 * between a cSpecFood and this block, while writeJson and readJson move the block to and from
 * JSON. Ingredients are stored as positions in the granary instead of stack handles, so the
 * granary must already hold the saved stacks in the saved order when the block is applied. A buff
 * read from JSON stays unparsed until getBuff is called, and mbBuffRead tells which of the two
 * forms is current.
 */
#include "village/cBackupSpecFood.h"

#include <algorithm>
#include <cmath>

#include "items/cSpecDb.h"
#include "state/cBackupJsonReader.h"
#include "state/cSpecLock.h"
#include "state/sSpec.h"
#include "system/JsonGetters.h"
#include "system/JsonWriter.h"
#include "system/StringUtil.h"
#include "system/sLogger.h"
#include "village/cSpecFood.h"

namespace {

const cBackupJsonReader kJson{"cBackupSpecFood::readJson"};

cSpecDb* specDb() {
    sSpec* spec = sSpec::get();
    return spec ? spec->getDb() : nullptr;
}

// A whole number in 0..2^32-1 written as a JSON number, or as text with base detection.
bool wholeU32(const picojson::value& value, uint32_t& out) {
    if (value.is<double>()) {
        const double number = value.get<double>();
        // The range test has to come before the cast, because converting a double outside the
        // target's range is undefined. 3.0 passes, 3.5 fails the floor test and 4294967296 is too
        // large.
        if (!std::isfinite(number) || std::floor(number) != number || number < 0.0 || number > 4294967295.0)
            return false;
        out = static_cast<uint32_t>(number);
        return true;
    }
    if (!value.is<std::string>()) return false;
    const std::string& text = value.get<std::string>();
    const char* end = nullptr;
    const int64_t number = Vx::parseIntBase0<int64_t>(text.c_str(), &end);
    // The parse must end exactly at the end of the text, so "12a" is refused although it starts
    // with a number. Empty text is refused as well.
    if (text.empty() || end != text.c_str() + text.size() || number < 0 || number > 0xFFFFFFFFll)
        return false;
    out = static_cast<uint32_t>(number);
    return true;
}

// The granary index of the stack with the handle, or kNoIndex.
uint32_t granaryIndex(const cSpecDb& db, uint32_t handle) {
    // Handles are matched one by one. The position found has a meaning only for a granary with the
    // same order of stacks.
    const auto& granary = db.getGranary();
    for (size_t i = 0; i < granary.size(); ++i) {
        if (granary[i]->getHandle() == handle) return static_cast<uint32_t>(i);
    }
    return cBackupSpecFood::kNoIndex;
}

void readMenu(const picojson::object& from, cBackupSpecFood::MENU_T& to) {
    kJson.getString(to.mDatabaseCode, from, "mDatabaseCode");
    kJson.getString(to.mFoodMainCode, from, "mFoodMainCode");
    kJson.readObjects(
        from, "UseFoods", to.mUseFoods, [](const picojson::object& use, cBackupSpecFood::FOOD_USE_T& record) {
            // A use without this member keeps its default of kNoIndex, which applyTo later skips.
            if (const picojson::value* index = Vx::jsonFind(use, "mIndex")) {
                if (!wholeU32(*index, record.mIndex)) {
                    VX_ERROR("cBackupSpecFood::readJson: Bad index (%s)", index->to_str().c_str());
                    record.mIndex = cBackupSpecFood::kNoIndex;
                }
            }
            kJson.getNarrow(record.mUseCount, use, "mUseCount");
        });
}

}  // namespace

cBackupSpecFood::cBackupSpecFood() {
    // The defaults are taken from a freshly built cSpecFood, so they are defined in one place
    // only.
    const cSpecFood spec;
    captureFrom(spec);
}

void cBackupSpecFood::captureFrom(const cSpecFood& spec) {
    mHungry = spec.mHungry;
    mLastDinnerHour = spec.mLastDinnerHour;
    mBuff = spec.mBuff;
    // The captured buff now counts. If the flag stayed set, getBuff would go on returning the buff
    // from an earlier readJson.
    mbBuffRead = false;
    mBuffJson.clear();
    const cSpecDb* db = specDb();
    cSpecLock lock;
    for (uint8_t i = 0; i < kMenuCount; ++i) {
        const cFoodMenu& menu = spec.mMenus[i];
        MENU_T& record = mMenus[i];
        record.mDatabaseCode = menu.mpDatabase ? menu.mpDatabase->mCodeText : std::string();
        record.mFoodMainCode = menu.mpMainFood ? menu.mpMainFood->mCodeText : std::string();
        record.mUseFoods.clear();
        for (const cFoodStuffUse& use : menu.mUses) {
            // A stack that is no longer in the granary is still recorded, with kNoIndex, and so is
            // every use when there is no database. applyTo leaves such uses out.
            const uint32_t index = db ? granaryIndex(*db, use.mhStack) : kNoIndex;
            // The count is capped before narrowing: 300 units are saved as 255, where a plain cast
            // would leave 44.
            record.mUseFoods.push_back({index, static_cast<uint8_t>(std::min<uint16_t>(use.mCount, 0xFF))});
        }
    }
    mEatCookings.assign(spec.mEatCookings.begin(), spec.mEatCookings.end());
}

void cBackupSpecFood::applyTo(cSpecFood& spec) const {
    spec.mHungry = mHungry;
    spec.mLastDinnerHour = mLastDinnerHour;
    spec.mBuff = getBuff();
    const cSpecDb* db = specDb();
    cSpecLock lock;
    for (uint8_t i = 0; i < kMenuCount; ++i) {
        const MENU_T& record = mMenus[i];
        cFoodMenu& menu = spec.mMenus[i];
        // The lookups log codes they do not know.
        menu.mpDatabase =
            db && !record.mDatabaseCode.empty() ? db->getDatabase(2, record.mDatabaseCode) : nullptr;
        // The dish above is looked up with 2 and the main food with 1. An empty code gives null
        // without a lookup, so it logs nothing.
        menu.mpMainFood =
            db && !record.mFoodMainCode.empty() ? db->getDatabase(1, record.mFoodMainCode) : nullptr;
        // A restored menu is rebuilt whatever the menu lock says.
        menu.mUses.clear();
        // Without a database the loop still visits each menu, leaving it with null codes and no
        // uses.
        if (!db) continue;
        const auto& granary = db->getGranary();
        for (const FOOD_USE_T& use : record.mUseFoods) {
            // An index equal to the stack count is already outside: with 7 stacks, 0 to 6 are
            // valid. kNoIndex fails the same test.
            if (use.mIndex >= granary.size() || !granary[use.mIndex]) continue;
            const cReserveFood& stack = *granary[use.mIndex];
            // The handle comes from the stack now at that position, since handles are not saved.
            menu.mUses.emplace_back(stack.getHandle(), stack.getDatabase(), use.mUseCount);
        }
    }
    // The 8 is a minimum number of buckets, not of elements. A code that appears twice in the
    // saved list ends up in the set once.
    spec.mEatCookings = std::unordered_set<uint32_t>(8);
    spec.mEatCookings.insert(mEatCookings.begin(), mEatCookings.end());
}

// The stored JSON is parsed afresh on each call and the result is not kept, so the sources are
// looked up in the databases as they are at that moment.
cFoodBuff cBackupSpecFood::getBuff() const {
    if (!mbBuffRead) return mBuff;
    cFoodBuff buff;
    buff.readJson(mBuffJson);
    return buff;
}

void cBackupSpecFood::capture() {
    withSpecPart(
        "cBackupSpecFood::capture", [](sSpec& spec) { return spec.getFood(); },
        [this](auto& part) { captureFrom(part); });
}

void cBackupSpecFood::apply() {
    withSpecPart(
        "cBackupSpecFood::apply", [](sSpec& spec) { return spec.getFood(); },
        [this](auto& part) { applyTo(part); });
}

void cBackupSpecFood::writeJson(std::string& text, uint8_t indent) {
    Vx::cJsonWriteScope scope(text, kName, indent);
    const uint8_t depth = indent + 1;
    {
        // The inner block makes this scope end, and so close its JSON, before the menus are
        // written.
        Vx::cJsonWriteScope buff(text, "Buff", depth);
        getBuff().writeJson(text, static_cast<uint8_t>(depth + 1));
    }
    cBackupJsonReader::writeObjects(text, "Menus", mMenus, depth, [&text](const MENU_T& menu, uint8_t at) {
        cBackupJsonReader::writeObjects(text, "UseFoods", menu.mUseFoods, at,
                                        [&text](const FOOD_USE_T& use, uint8_t field) {
                                            // kNoIndex is written as 4294967295, which readJson
                                            // accepts as a whole number and applyTo then skips.
                                            Vx::jsonWriteU32(text, "mIndex", use.mIndex, field, ",");
                                            Vx::jsonWriteU8(text, "mUseCount", use.mUseCount, field, "");
                                        });
        Vx::jsonWriteString(text, "mDatabaseCode", menu.mDatabaseCode, at, ",");
        Vx::jsonWriteString(text, "mFoodMainCode", menu.mFoodMainCode, at, "");
    });
    Vx::jsonWriteU32Array(text, "EatCookings", mEatCookings, depth, ",");
    Vx::jsonWriteFloat(text, "mHungry", mHungry, depth, ",");
    // The last member of an object passes an empty separator. A member added after it needs a
    // comma here.
    Vx::jsonWriteFloat(text, "mLastDinnerHour", mLastDinnerHour, depth, "");
}

void cBackupSpecFood::readJson(const picojson::object& root) {
    const picojson::object* found = findObject(root, kName, {"Buff", "Menus", "EatCookings"});
    if (!found) return;
    const picojson::object& object = *found;

    if (const picojson::value* buff = Vx::jsonFind(object, "Buff")) {
        // Only the first element of the array is used, and it must be an object. In any other case
        // the buff held so far stays in force.
        if (buff->is<picojson::array>() && !buff->get<picojson::array>().empty() &&
            buff->get<picojson::array>().front().is<picojson::object>()) {
            mBuff.clear();
            // The object is copied, so the block does not depend on the parsed document staying
            // alive until getBuff runs.
            mBuffJson = buff->get<picojson::array>().front().get<picojson::object>();
            mbBuffRead = true;
        } else {
            VX_ERROR("cBackupSpecFood::readJson: Json type error : Buff is not an array of one object");
        }
    }

    bool keep = false;
    if (const picojson::array* menus = kJson.listMember(object, "Menus", keep)) {
        // Once a list is present all five menus are emptied, so a shorter list does not leave old
        // menus behind. Without a list the current ones stay.
        mMenus = {};
        for (size_t k = 0; k < menus->size(); ++k) {
            if (k >= kMenuCount) {
                VX_WARNING("cBackupSpecFood::readJson: Menus past the fifth are ignored (%zu)",
                           menus->size());
                break;
            }
            if (!(*menus)[k].is<picojson::object>()) {
                VX_ERROR("cBackupSpecFood::readJson: Json type error : Menus[%zu] is not an object", k);
                // The position in the list is the menu's slot, so a skipped element leaves its own
                // slot empty and later ones do not move up.
                continue;
            }
            readMenu((*menus)[k].get<picojson::object>(), mMenus[k]);
        }
    }

    if (const picojson::array* eaten = kJson.listMember(object, "EatCookings", keep)) {
        mEatCookings.clear();
        for (size_t i = 0; i < eaten->size(); ++i) {
            const picojson::value& element = (*eaten)[i];
            uint32_t code = 0;
            // wholeU32 would also accept numbers written as text, so the type is tested first to
            // admit JSON numbers only.
            if (!element.is<double>() || !wholeU32(element, code)) {
                VX_ERROR(
                    "cBackupSpecFood::readJson: Json type error : EatCookings[%zu] is not a whole 32-bit "
                    "number",
                    i);
                continue;
            }
            mEatCookings.push_back(code);
        }
    }

    // Hunger is a share of a full stomach and the hour a point of game time: a value that is
    // no number would reach the HUD and the hunger step.
    float hungry = mHungry;
    kJson.getFloat(hungry, object, "mHungry");
    if (std::isfinite(hungry)) {
        // The finite test must come first, because clamp returns a NaN unchanged. 1.5 becomes 1.0
        // and -0.2 becomes 0; a value that is not finite leaves the old hunger in place.
        mHungry = std::clamp(hungry, 0.0f, 1.0f);
    } else {
        VX_ERROR("cBackupSpecFood::readJson: mHungry is not a number");
    }
    float hour = mLastDinnerHour;
    kJson.getFloat(hour, object, "mLastDinnerHour");
    if (std::isfinite(hour)) {
        // The hour has no range limit: any finite value is taken, negative ones included.
        mLastDinnerHour = hour;
    } else {
        VX_ERROR("cBackupSpecFood::readJson: mLastDinnerHour is not a number");
    }
}
