/*
 * Builds the item and skill entries from nine tables, one map per category, and answers lookups by
 * code hash or code text. Set-up finds or loads the tables, drops the skills and entries of an
 * earlier run, then fills the categories in index order, completing each one's requirements,
 * sub-category lists or crafting links before the next. Skill objects come last, since each is
 * made from a finished entry. The maps own the entries while lists and skills only refer to them,
 * so skills are deleted before the maps are emptied.
 */
#include "items/cSpecDb.h"

#include <algorithm>
#include <chrono>

#include "file/cFileContents.h"
#include "file/cPath.h"
#include "file/sFile.h"
#include "items/cNeedFoodstuffList.h"
#include "items/iEquipDatabase.h"
#include "state/sSpec.h"
#include "system/Hash.h"
#include "system/sLogger.h"

// Indexed by category number, in step with kTablePaths: index 7 is "SkillAttack" here and the
// attack table there.
const char* const cSpecDb::kCategoryNames[kCategoryCount] = {
    "Item", "Food", "Cooking", "Weapon", "Armor", "Enchant", "KeyItem", "SkillAttack", "SkillSoilwork"};
const char* const cSpecDb::kTablePaths[kCategoryCount] = {
    "Param/Item/Material.csv", "Param/Item/Food.csv",    "Param/Item/Cooking.csv",
    "Param/Item/Weapon.csv",   "Param/Item/Armor.csv",   "Param/Item/Enchant.csv",
    "Param/Item/KeyItem.csv",  "Param/Skill/Attack.csv", "Param/Skill/Soilwork.csv"};

cSpecDb::~cSpecDb() {
    // Objects refer to entries: they go first.
    deleteItems();
    deleteSkills();
    clearGranary();
    clearDatabases();
}

void cSpecDb::deleteSkills() {
    // One at a time from the back, so that a skill leaving its wearer's slots finds only
    // live objects here.
    while (!mSkills.empty()) {
        // Taken out of the vector before it is destroyed, so code run by its destructor cannot
        // meet it in mSkills.
        std::unique_ptr<cDbItem> skill = std::move(mSkills.back());
        mSkills.pop_back();
        skill.reset();
    }
}

// Makes one object per entry, all of category 7 before those of category 8.
void cSpecDb::createSkills() {
    deleteSkills();
    for (uint8_t category = 7; category <= 8; ++category) {
        std::vector<const iDatabase*> entries;
        entries.reserve(mDatabases[category].size());
        for (const auto& [hash, entry] : mDatabases[category]) entries.push_back(entry.get());
        // Handles follow the item order, so a set-up gives the same handles every run.
        std::sort(entries.begin(), entries.end(), [](const iDatabase* a, const iDatabase* b) {
            // Equal order keys fall back to the code hash, which is unique within a category's
            // map, so the result does not depend on the map's iteration order.
            return a->getOrderKey() != b->getOrderKey() ? a->getOrderKey() < b->getOrderKey()
                                                        : a->mCode < b->mCode;
        });
        for (const iDatabase* entry : entries) mSkills.push_back(cDbItem::create(entry, newHandle()));
    }
}

// The lists go first because they point into the maps, and the replaced entries last because a
// generated entry in a map may still point to its source among them.
void cSpecDb::clearDatabases() {
    for (auto& list : mFoodLists) list.clear();
    for (auto& list : mCookingLists) list.clear();
    for (DatabaseMap& map : mDatabases) map.clear();
    mReplaced.clear();
}

void cSpecDb::setup() {
    const auto start = std::chrono::steady_clock::now();
    // The skills' experience must not move while their entries and tables are rebuilt.
    std::lock_guard skillLock(iSkill::getDataMutex());
    iSkill::setupTables();
    Vx::sFile* file = Vx::sFile::get();
    const Vx::cResourceCsv* tables[kCategoryCount] = {};
    // A handle stays -1 unless this function read the table itself, so resident tables are never
    // released below.
    int32_t handles[kCategoryCount];
    for (uint8_t category = 0; category < kCategoryCount; ++category) {
        handles[category] = -1;
        if (!file) continue;
        const char* path = kTablePaths[category];
        // The common resources leave the tables resident; without them the set-up reads each
        // table itself and lets it go afterwards.
        if (const Vx::cFileContents* entry = file->find(path)) {
            tables[category] = entry->getResource<Vx::cResourceCsv>();
            continue;
        }
        Vx::sFile::READ_PARAM_T param;
        param.mSync = 1;
        handles[category] = file->read(Vx::cPath(path), param);
        if (const Vx::cFileContents* loaded =
                handles[category] != -1 ? file->findByHandle(handles[category]) : nullptr) {
            tables[category] = loaded->getResource<Vx::cResourceCsv>();
        }
    }
    // The tables belong to the loaded files, so the handles are released only after the build has
    // read them.
    setup(tables);
    for (int32_t handle : handles) {
        if (handle != -1) file->release(handle);
    }
    // The clock started before the lock was taken, so the logged time includes any wait for it.
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    VX_LOG("Database setup ... %.4f sec", seconds);
}

// The category order matters: dishes (2) are analysed when the foods (1) they may name are already
// registered. A missing table only logs a warning; the steps after it still run, on an empty map.
void cSpecDb::setup(const Vx::cResourceCsv* const (&tables)[kCategoryCount]) {
    deleteSkills();
    clearDatabases();
    for (uint8_t category = 0; category < kCategoryCount; ++category) {
        if (tables[category]) {
            createDatabases(category, *tables[category]);
        } else {
            VX_WARNING("cSpecDb::setup: Database create failed. %s", kTablePaths[category]);
        }
        if (category == 1 || category == 2) {
            // Runs after the whole table is in, so a requirement can name a food from a later row.
            // Passing this makes the lookups use the maps being filled instead of the game state's
            // database.
            cNeedFoodstuffList::analyzePending(this);
            rebuildLists(category);
        } else if (category == 3 || category == 4) {
            linkCraftedInto(category);
        }
    }
    createSkills();
}

void cSpecDb::createDatabases(uint8_t category, const Vx::cResourceCsv& table) {
    if (category >= kCategoryCount) return;
    const int32_t codeColumn = table.findColumn(Vx::hashStringConst("Code"));
    const auto& rows = table.getRows();
    std::vector<iDatabase::CREATE_T> templates;
    for (size_t i = 0; i < rows.size(); ++i) {
        iDatabase::CREATE_T record;
        record.mCategory = category;
        record.mCode = rows[i].getCell(codeColumn);
        record.mpTable = &table;
        record.mpRow = &rows[i];
        // The row index is kept in 16 bits, so a table must stay within 65,536 rows.
        record.mRow = static_cast<uint16_t>(i);
        // A '*' in the code marks a template, held back until every plain row is registered
        // because its expansion works from the category's map.
        if (record.mCode.find('*') != std::string::npos) {
            templates.push_back(std::move(record));
            continue;
        }
        registDatabase(iDatabase::create(record));
    }
    for (const iDatabase::CREATE_T& record : templates) {
        // Each template's entries are registered before the next template expands, so a later
        // template also sees what earlier ones generated.
        for (std::unique_ptr<iDatabase>& entry :
             iDatabase::createAutoGenerate(record, mDatabases[category])) {
            registDatabase(std::move(entry));
        }
    }
}

void cSpecDb::rebuildLists(uint8_t category) {
    std::vector<const iDatabase*>* lists = category == 1 ? mFoodLists : mCookingLists;
    const uint8_t count = category == 1 ? kFoodListCount : kCookingListCount;
    for (uint8_t i = 0; i < count; ++i) lists[i].clear();
    for (const auto& [hash, entry] : mDatabases[category]) {
        // An entry whose sub-category has no list stays reachable by code only: food sub-category
        // 10 goes into the last list, 11 into none.
        if (entry->mSubCategory < count) lists[entry->mSubCategory].push_back(entry.get());
    }
    for (uint8_t i = 0; i < count; ++i) {
        std::sort(lists[i].begin(), lists[i].end(), [](const iDatabase* a, const iDatabase* b) {
            return a->getOrderKey() != b->getOrderKey() ? a->getOrderKey() < b->getOrderKey()
                                                        : a->mCode < b->mCode;
        });
    }
}

const std::vector<const iDatabase*>& cSpecDb::getFoodList(uint8_t subCategory) const {
    // A shared empty list gives the returned reference something lasting to refer to when the
    // sub-category is out of range.
    static const std::vector<const iDatabase*> none;
    return subCategory < kFoodListCount ? mFoodLists[subCategory] : none;
}

const std::vector<const iDatabase*>& cSpecDb::getCookingList(uint8_t subCategory) const {
    static const std::vector<const iDatabase*> none;
    return subCategory < kCookingListCount ? mCookingLists[subCategory] : none;
}

// Turns the material lists around: if weapon B lists weapon A as a material, A's mpCraftedInto
// becomes B. Materials of another category are ignored. The first pass must finish before the
// second, since the entry using a material may come after it in the map.
void cSpecDb::linkCraftedInto(uint8_t category) {
    // Which entry lists each code among its materials; the first found in map order wins.
    std::unordered_map<uint32_t, const iDatabase*> craftedInto;
    for (const auto& [hash, entry] : mDatabases[category]) {
        const auto* equip = dynamic_cast<const iEquipDatabase*>(entry.get());
        if (!equip) continue;
        for (const cItemData& material : equip->mMaterials) {
            if (material.mCategory == category) craftedInto.emplace(material.mCode, entry.get());
        }
    }
    for (const auto& [hash, entry] : mDatabases[category]) {
        auto* equip = dynamic_cast<iEquipDatabase*>(entry.get());
        if (!equip) continue;
        const auto it = craftedInto.find(equip->mCode);
        // Null is written too, so an entry that is no one's material ends up without a link.
        equip->mpCraftedInto = it != craftedInto.end() ? it->second : nullptr;
    }
}

iDatabase* cSpecDb::getDatabase(uint8_t category, uint32_t code, bool quiet) const {
    if (category >= kCategoryCount) return nullptr;
    const auto it = mDatabases[category].find(code);
    if (it != mDatabases[category].end()) return it->second.get();
    if (!quiet) {
        VX_WARNING("cSpecDb::getDatabase: Failed Category:%d(%s) Hash:0x%x", category,
                   kCategoryNames[category], code);
    }
    return nullptr;
}

iDatabase* cSpecDb::getDatabase(uint8_t category, const std::string& code) const {
    if (category >= kCategoryCount) return nullptr;
    // The text is hashed to the key the map uses, so both overloads find the same entry.
    const auto it = mDatabases[category].find(Vx::hashString(code));
    if (it != mDatabases[category].end()) return it->second.get();
    VX_WARNING("cSpecDb::getDatabase: Failed Category:%d(%s) Code:%s", category, kCategoryNames[category],
               code.c_str());
    return nullptr;
}

// Takes ownership in every case: an entry with a category out of range is destroyed and null
// returned.
iDatabase* cSpecDb::registDatabase(std::unique_ptr<iDatabase> entry) {
    if (!entry) return nullptr;
    const uint8_t category = entry->getCategory();
    if (category >= kCategoryCount) return nullptr;
    std::unique_ptr<iDatabase>& slot = mDatabases[category][entry->mCode];
    // The old entry is moved out before the assignment below, which would otherwise delete it.
    if (slot) mReplaced.push_back(std::move(slot));
    slot = std::move(entry);
    return slot.get();
}

cDbItem* cSpecDb::findSkill(uint8_t category, uint32_t code) const {
    for (const auto& skill : mSkills) {
        const iDatabase* entry = skill ? skill->getDatabase() : nullptr;
        // Both skill categories share one vector, so the code hash alone would not tell an attack
        // skill from a soilwork one.
        if (entry && entry->getCategory() == category && entry->mCode == code) return skill.get();
    }
    return nullptr;
}
