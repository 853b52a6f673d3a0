/*
 * Turns table rows into weapon and armour entries and reports whether an entry can be crafted from
 * what the player holds. The shared constructor runs first and settles parameters, enchant slots,
 * materials and the asset name; the weapon and armour constructors then build their file paths
 * from that name. A record without a row ends each constructor at its first check, so the fields
 * keep their defaults. Loaded file handles are given back when the entry is destroyed. The
 * crafting check reads the inventory, granary and event flags anew on each call and caches
 * nothing.
 */
#include "items/iEquipDatabase.h"

#include <chrono>
#include <thread>

#include "file/sFile.h"
#include "items/DatabaseCells.h"
#include "items/cSpecDb.h"
#include "state/cSpecEvent.h"
#include "state/sSpec.h"
#include "system/Hash.h"
#include "system/StringUtil.h"
#include "system/sLogger.h"

const char* const iEquipDatabase::kParameterNames[kParameterCount] = {"Strength", "Vital", "Magic", "Eat",
                                                                      "Luck"};
const char* const cWeaponDatabase::kAttributeNames[5] = {"Slash", "Strike", "Stab", "Magic", "None"};
const char* const cWeaponDatabase::kHitEffectNames[2] = {"Strike", "Slash"};
// Kept in the order of the FLAG bits: Oni is bit 0 and Plus is bit 1.
const char* const cWeaponDatabase::kFlagNames[2] = {"Oni", "Plus"};
// The constructor turns a cell into a position in this list and the position back into a folder
// name. Body must stay first, because position 0 selects the texture branch.
const char* const cArmorDatabase::kSubCategoryNames[3] = {"Body", "Head", "Face"};
const char* const cArmorDatabase::kTextureMapNames[3] = {"Diffuse", "FrsRgh", "Specular"};

namespace {

// Entry i fills mParameters[i], so this list must keep the order of kParameterNames.
constexpr uint32_t kParameterColumns[iEquipDatabase::kParameterCount] = {
    Vx::hashStringConst("Strength"), Vx::hashStringConst("Vital"), Vx::hashStringConst("Magic"),
    Vx::hashStringConst("Eat"), Vx::hashStringConst("Luck")};

}  // namespace

iEquipDatabase::iEquipDatabase(const CREATE_T& record) : iDatabase(record) {
    if (!record.hasRow()) return;
    for (uint8_t i = 0; i < kParameterCount; ++i) {
        mParameters[i] = dbcell::number<int16_t>(record.cell(kParameterColumns[i]));
    }

    std::vector<ENCHANT_DEF_T> definitions = cItemDataEnchantDb::readDefinitions(*this, record, 5);
    // mSlots holds four definitions, so a surplus is cut before the loop below indexes it: five
    // definitions log 5/4 and the fifth is dropped.
    if (definitions.size() > kSlotCount) {
        VX_WARNING("iEquipDatabase: Enchant count over. (%s, %zu/%d)", mCodeText.c_str(), definitions.size(),
                   kSlotCount);
        definitions.resize(kSlotCount);
    }
    // The result of set() sorts each slot into free or fixed, so the two counts add up to the
    // number of definitions kept; slots beyond that count as neither.
    for (size_t i = 0; i < definitions.size(); ++i) {
        if (mSlots[i].set(definitions[i])) {
            ++mFreeSlotCount;
        } else {
            ++mFixedSlotCount;
        }
    }

    const std::string& appear = record.cell(Vx::hashStringConst("Appear"));
    if (!dbcell::isNone(appear)) mAppear = dbcell::number<uint16_t>(appear);

    const std::string& materials = record.cell(Vx::hashStringConst("Material"));
    if (!dbcell::isNone(materials)) {
        for (const std::string& line : dbcell::listOf(materials)) {
            // An EX line is a crafting condition, not a material: "EX:Saiken" sets the bit that
            // checkMaterials tests. Unknown EX lines are logged and also skipped, so they are not
            // parsed as items.
            if (line.compare(0, 3, "EX:") == 0) {
                if (line.compare(3, std::string::npos, "Saiken") == 0) {
                    mExFlags |= EX_FLAG_SAIKEN;
                } else {
                    VX_WARNING("iEquipDatabase: Material ExFlag Unknown (%s:%s)", mCodeText.c_str(),
                               line.c_str());
                }
                continue;
            }
            cItemData material;
            material.analyze(line);
            mMaterials.push_back(material);
        }
    }

    mAssetName = record.cell(Vx::hashStringConst("Asset"));
    // The placeholder must be filled in before the hash is taken and before the derived
    // constructors use the name. With the code "Foo", a cell "~Code" gives "Foo".
    Vx::replaceFirst(mAssetName, "~Code", mCodeText);
    mAssetHash = Vx::hashString(mAssetName);
}

// The wait in releaseFiles can block the thread that destroys the entry.
iEquipDatabase::~iEquipDatabase() {
    releaseFiles();
}

void iEquipDatabase::releaseFiles() {
    if (mLoadedFiles.empty()) return;
    Vx::sFile* file = Vx::sFile::get();
    // Without a file system the handles stay in the list instead of being forgotten unreleased.
    if (!file) return;
    while (!file->isIdle()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::erase_if(mLoadedFiles, [file](int32_t handle) { return file->release(handle); });
}

cWeaponDatabase::cWeaponDatabase(const CREATE_T& record) : iEquipDatabase(record) {
    if (!record.hasRow()) return;
    mAttack = dbcell::number<uint16_t>(record.cell(Vx::hashStringConst("Attack")));
    const std::string& attribute = record.cell(Vx::hashStringConst("AttackAttribute"));
    mAttackAttribute = dbcell::nameIndex(attribute, kAttributeNames);
    // 255 means the name is not in the list. Falling back to 0 (Slash) keeps the field a valid
    // index into kAttributeNames.
    if (mAttackAttribute == 255) {
        VX_WARNING("cWeaponDatabase: Unknown Attack Attribute (%s : %s)", mCodeText.c_str(),
                   attribute.c_str());
        mAttackAttribute = 0;
    }
    const std::string& hit = record.cell(Vx::hashStringConst("HitEffect"));
    mHitEffect = dbcell::nameIndex(hit, kHitEffectNames);
    if (mHitEffect == 255) {
        VX_WARNING("cWeaponDatabase: Unknown Hit Effect (%s : %s)", mCodeText.c_str(), hit.c_str());
        mHitEffect = 0;
    }
    // "Foo_1H" gives mTwoHanded 0 and "Foo" gives 1, and the sub-category takes the same number.
    // The size test comes first because the subtraction would wrap for a code shorter than three
    // characters.
    const bool oneHanded = mCodeText.size() >= 3 && mCodeText.compare(mCodeText.size() - 3, 3, "_1H") == 0;
    mTwoHanded = oneHanded ? 0 : 1;
    mSubCategory = mTwoHanded;
    mFlags =
        static_cast<uint8_t>(dbcell::bitsUnlessNone(record.cell(Vx::hashStringConst("Flag")), kFlagNames));

    mModelPath = Vx::formatString("Model/Object/Weapon/%s/%s.zkmdl", mAssetName.c_str(), mAssetName.c_str());
    mArchivePaths.push_back(Vx::formatString("Weapon_%s.arc", mAssetName.c_str()));
}

cArmorDatabase::cArmorDatabase(const CREATE_T& record) : iEquipDatabase(record) {
    if (!record.hasRow()) return;
    const std::string& sub = record.cell(Vx::hashStringConst("SubCategory"));
    mSubCategory = dbcell::nameIndex(sub, kSubCategoryNames);
    if (mSubCategory == 255) {
        // Without a sub-category name there is no folder for the files.
        VX_WARNING("cArmorDatabase: Unknown SubCategory (%s : %s)", mCodeText.c_str(), sub.c_str());
        // mSubCategory stays 255 here, and no model, texture or archive path is set.
        return;
    }
    const char* subName = kSubCategoryNames[mSubCategory];
    const std::string base =
        Vx::formatString("Model/Object/Armor/%s/%s/%s", subName, mAssetName.c_str(), mAssetName.c_str());
    // Body armour leaves mModelPath empty and gets two variants of three maps, six paths in all.
    // Asset "Foo" runs from "Model/Object/Armor/Body/Foo/Foo0_Diffuse.zktex" to
    // "Foo1_Specular.zktex" in the same folder.
    if (mSubCategory == 0) {
        mpBodyTextures = std::make_unique<BODY_TEXTURES_T>();
        for (uint8_t j = 0; j < kVariantCount; ++j) {
            for (uint8_t k = 0; k < 3; ++k) {
                mpBodyTextures->mPaths[j][k] =
                    Vx::formatString("%s%d_%s.zktex", base.c_str(), j, kTextureMapNames[k]);
            }
        }
    } else {
        mModelPath = base + ".zkmdl";
    }
    mArchivePaths.push_back(Vx::formatString("Armor_%s_%s.arc", subName, mAssetName.c_str()));
}

uint8_t iEquipDatabase::checkMaterials(std::vector<cItemData>* owned) const {
    if (owned) owned->clear();
    if (mMaterials.empty()) return MATERIAL_NOT_CRAFTABLE;
    sSpec* spec = sSpec::get();
    const cSpecDb* db = spec ? spec->getDb() : nullptr;
    if (!db) return MATERIAL_NOT_CRAFTABLE;
    uint8_t result = MATERIAL_ALL_SEEN;
    for (const cItemData& line : mMaterials) {
        const iDatabase* entry = db->getDatabase(line.mCategory, line.mCode);
        const int32_t index = db->findItemIndex(entry);
        const cDbItem* item = index >= 0 ? db->getItem(static_cast<size_t>(index)) : nullptr;
        // Inventory and granary units are added together. With 2 in the inventory and 3 in the
        // granary, a line asking for 4 is met, while one asking for 6 sets MATERIAL_SHORT and
        // still goes to the owned list.
        int64_t count = item ? item->getCount() : 0;
        const int32_t stack = db->findGranaryIndex(entry);
        if (stack >= 0) count += db->getGranary()[static_cast<size_t>(stack)]->getCount();
        if (count > 0) {
            if (count < line.mCount) result |= MATERIAL_SHORT;
            if (item && item->getOwner()) result |= MATERIAL_WORN;
            if (owned) owned->push_back(line);
        } else {
            result |= MATERIAL_SHORT;
            // One material with no units that was not obtained before clears the bit for the whole
            // result; after that the lookup is skipped.
            if ((result & MATERIAL_ALL_SEEN) && !db->isAlreadyItem(entry)) result &= ~MATERIAL_ALL_SEEN;
        }
    }
    if (db->isOwned(this)) result |= MATERIAL_OWNED;
    // Weapons and armour wait for different event flags. Either "FreePlay" or the matching flag
    // lifts the condition.
    if (mExFlags & EX_FLAG_SAIKEN) {
        const cSpecEvent* event = spec->getEvent();
        const char* workshop =
            getCategory() == 3 ? "699_Sub_Duvad_KajiGoyaSaiken_End" : "699_Sub_Dud_HataoriSaiken_End";
        if (!event->getFlagByName("FreePlay") && !event->getFlagByName(workshop))
            result |= MATERIAL_NOT_CRAFTABLE;
    }
    return result;
}
