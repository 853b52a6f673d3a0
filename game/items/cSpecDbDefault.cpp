// The contents of a new game from "Param/Game/DefaultItem.json".
#include <algorithm>
#include <cstdlib>

#include "file/cJsonUtil.h"
#include "file/sFile.h"
#include "items/cSkillAttack.h"
#include "items/cSpecDb.h"
#include "items/iEquipDatabase.h"
#include "state/cSpecCharacter.h"
#include "state/sSpec.h"
#include "system/Hash.h"
#include "system/JsonGetters.h"
#include "system/StringUtil.h"
#include "system/sLogger.h"
#include "village/cSpecFood.h"

namespace {

constexpr const char* kDefaultItemPath = "Param/Game/DefaultItem.json";
// The index in this table is the slot number passed to setSkillSlot(), so "AN" is slot 0 and "ALR"
// slot 1. Reordering the names would move the starting skills.
constexpr const char* kSkillSlotNames[cSpecCharacter::kSkillSlotCount] = {"AN", "ALR", "AU", "AD",
                                                                          "HF", "HB",  "HU", "HD"};

// The strings of an optional array member; a member or element of another kind is logged
// and skipped.
std::vector<std::string> stringList(const picojson::object& object, const char* name, const char* path) {
    std::vector<std::string> texts;
    const picojson::value* member = Vx::jsonFind(object, name);
    // A missing member is allowed and gives an empty list without a warning.
    if (!member) return texts;
    if (!member->is<picojson::array>()) {
        VX_WARNING("cSpecDb::initializeDefaultInventory: \"%s\" is not an array (%s)", name, path);
        return texts;
    }
    for (const picojson::value& element : member->get<picojson::array>()) {
        if (!element.is<std::string>()) {
            VX_WARNING("cSpecDb::initializeDefaultInventory: \"%s\" holds a value that is not a string (%s)",
                       name, path);
            continue;
        }
        texts.push_back(element.get<std::string>());
    }
    return texts;
}

}  // namespace

// Without the resource an empty object is passed on, so that the equipment and dinner steps still
// run. That object has no "Basic" member, which is not warned about a second time.
void cSpecDb::initializeDefaultInventory() {
    const Vx::cJsonUtil held(kDefaultItemPath);
    Vx::cResourceJson* json = held.getJson();
    if (!json) {
        VX_WARNING("cSpecDb::initializeDefaultInventory: Resource Not Found %s", kDefaultItemPath);
        initializeDefaultInventory(picojson::value(picojson::object()), kDefaultItemPath);
    } else {
        initializeDefaultInventory(json->getRoot(), kDefaultItemPath);
    }
}

// Works in stages that depend on one another: items are added first, then skills are learned, then
// the heroine is equipped from the inventory, and last the first dinner is set. A faulty root or
// "Basic" skips the first two stages only.
void cSpecDb::initializeDefaultInventory(const picojson::value& root, const char* path) {
    static constexpr const char* kWho = "cSpecDb::initializeDefaultInventory";
    const picojson::object* basic = nullptr;
    if (!root.is<picojson::object>()) {
        VX_WARNING("%s: the root is not an object (%s)", kWho, path);
    } else if (const picojson::value* list = Vx::jsonFind(root.get<picojson::object>(), "Basic")) {
        if (!list->is<picojson::array>() || list->get<picojson::array>().empty() ||
            !list->get<picojson::array>().front().is<picojson::object>()) {
            VX_WARNING("%s: \"Basic\" is not an array beginning with an object (%s)", kWho, path);
        } else {
            // Just the first element of the array is read; later ones have no effect.
            basic = &list->get<picojson::array>().front().get<picojson::object>();
        }
    }

    sSpec* spec = sSpec::get();
    cSpecCharacter* heroine = spec ? spec->getCharacter(0) : nullptr;
    if (basic) {
        for (const std::string& text : stringList(*basic, "Items", path)) {
            const std::vector<std::string> parts = Vx::splitString(text, ':');
            // The form is name, code and count, all three required. The first piece is compared
            // with the full names in kCategoryNames, unlike the save block, which uses a single
            // letter.
            if (parts.size() != 3) {
                VX_WARNING("%s: Item Code correct:%s", kWho, text.c_str());
                continue;
            }
            // kCategoryCount is one past the last valid index and so serves as "not found" after
            // the loop.
            uint8_t category = kCategoryCount;
            for (uint8_t i = 0; i < kCategoryCount; ++i) {
                if (parts[0] == kCategoryNames[i]) category = i;
            }
            if (category == kCategoryCount) {
                VX_WARNING("%s: Unknown Item Category:%s", kWho, parts[0].c_str());
                continue;
            }
            const iDatabase* entry = getDatabase(category, parts[1]);
            if (!entry) {
                VX_WARNING("%s: Item Database not found:%s,%s", kWho, parts[0].c_str(), parts[1].c_str());
                continue;
            }
            ITEM_ADD_T request;
            request.mpDatabase = entry;
            // Text that is no number is read as 0, and a negative count is raised to 0; addItem()
            // then adds nothing. 70000 is cut to 65535 instead of wrapping in the cast.
            request.mCount = static_cast<uint16_t>(
                std::clamp<long long>(std::strtoll(parts[2].c_str(), nullptr, 10), 0, 0xFFFF));
            // Starting items are not marked as new, but they do enter the "already" list. As
            // ADD_NO_GRANARY is absent, food goes to the granary when the current stage is home
            // and the inventory has no stack of it.
            request.mFlags = ADD_NO_LOG | ADD_NOT_NEW;
            addItem(request);
        }
        for (const std::string& text : stringList(*basic, "Skills", path)) {
            const std::vector<std::string> parts = Vx::splitString(text, ':');
            if (parts.size() != 2) {
                VX_WARNING("%s: Skill Code correct:%s", kWho, text.c_str());
                continue;
            }
            uint8_t slot = cSpecCharacter::kSkillSlotCount;
            for (uint8_t i = 0; i < cSpecCharacter::kSkillSlotCount; ++i) {
                if (parts[0] == kSkillSlotNames[i]) slot = i;
            }
            if (slot == cSpecCharacter::kSkillSlotCount) {
                VX_WARNING("%s: Unknown Skill Slot:%s", kWho, parts[0].c_str());
                continue;
            }
            // The text is slot and code, as in "AN:code". The skill object must already exist in
            // category 7; it is marked as learned even when there is no heroine to put it on.
            auto* skill = dynamic_cast<cSkillAttack*>(findSkill(7, Vx::hashString(parts[1])));
            if (!skill) {
                VX_WARNING("%s: Skill not found:%s", kWho, parts[1].c_str());
                continue;
            }
            skill->learn(false);
            if (heroine) heroine->setSkillSlot(slot, skill);
        }
    }

    if (heroine) {
        // A copy of the list, so that the loop does not depend on what equipItem() may do to
        // mItems.
        const std::vector<cDbItem*> items = mItems;
        for (cDbItem* item : items) {
            const iDatabase* entry = item->getDatabase();
            uint8_t slot = cSpecCharacter::kEquipSlotCount;
            if (const auto* weapon = dynamic_cast<const cWeaponDatabase*>(entry)) {
                // One-handed weapons go to slot 0, two-handed ones to slot 1, and category 4 with
                // subcategory 0 to slot 2. Other items keep the "no slot" value and are passed
                // over.
                slot = weapon->mTwoHanded ? 1 : 0;
            } else if (entry->getCategory() == 4 && entry->mSubCategory == 0) {
                slot = 2;
            }
            // The first fitting item in inventory order wins, as a filled slot is not replaced.
            if (slot < cSpecCharacter::kEquipSlotCount && !heroine->mEquipment[slot]) {
                heroine->equipItem(slot, item, true);
            }
        }
    }

    if (cSpecFood* food = spec ? spec->getFood() : nullptr) {
        food->clearMenus();
        // The menu has to be set before eatDinner(). The hour is written after it so that -1 is
        // what remains, whatever the dinner itself stored there.
        food->setMenu(0x80, "Staple_Preserve");
        food->eatDinner();
        food->mLastDinnerHour = -1.0f;
    }
}
