#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// A reference to a quantity of a database entry without pointing at it: the entry is found
// through cSpecDb::getDatabase (category, code hash).
struct cItemData {
    uint8_t mCategory = 255;  // 0-8; 255 an unknown letter
    uint32_t mCode = 0;       // hashString of the code
    uint8_t mCount = 0;
};

// One item or skill the game knows, read from one row of its category's table. The
// inventory owns the entries for the whole run; they are read-only after set-up, so readers
// take no lock.
class iDatabase {
public:
    static constexpr uint8_t kLanguageCount = 6;
    static constexpr uint8_t kUnknownSubCategory = 255;

    iDatabase(std::string code, uint16_t row);
    virtual ~iDatabase();
    iDatabase(const iDatabase&) = delete;
    iDatabase& operator=(const iDatabase&) = delete;

    // The category index 0-8.
    virtual uint8_t getCategory() const = 0;
    // One inventory object holds a count (materials, foods, dishes, key items).
    virtual bool isStackable() const { return false; }
    virtual bool isPlantCollection() const { return false; }
    virtual bool isMining() const { return false; }

    // The order of items: category × 2^24 + sub-category × 2^16 + row number.
    uint32_t getDisplayKey() const {
        return (static_cast<uint32_t>(getCategory()) << 24) + (static_cast<uint32_t>(mSubCategory) << 16) +
               mRow;
    }
    // The contents a container entry hands out; on a key item, the entries it stands for.
    uint8_t getContainerCount() const { return mContainerCount; }
    const cItemData* getContainer() const { return mpContainer.get(); }
    void setContainer(const cItemData* lines, uint8_t count);

    uint16_t mRow = 0;
    uint32_t mCode = 0;
    std::string mCodeText;
    uint8_t mSubCategory = 0;
    uint16_t mPrice = 0;
    uint8_t mRespawn = 3;
    const iDatabase* mpSource = nullptr;
    std::string mIconName;
    uint32_t mIconTexture = 0;
    std::string mName[kLanguageCount];
    std::string mComment[kLanguageCount];

private:
    uint8_t mContainerCount = 0;
    std::unique_ptr<cItemData[]> mpContainer;
};

// The entry classes of the nine categories. Their own columns come with the database
// tables; so far they only know their category.
template <uint8_t Category, bool Stackable>
class cDatabaseOf : public iDatabase {
public:
    using iDatabase::iDatabase;
    uint8_t getCategory() const override { return Category; }
    bool isStackable() const override { return Stackable; }
};

class cMaterialDatabase : public cDatabaseOf<0, true> {
    using cDatabaseOf::cDatabaseOf;
};
class cFoodDatabase : public cDatabaseOf<1, true> {
    using cDatabaseOf::cDatabaseOf;
};
class cCookingDatabase : public cDatabaseOf<2, true> {
    using cDatabaseOf::cDatabaseOf;
};
class cWeaponDatabase : public cDatabaseOf<3, false> {
    using cDatabaseOf::cDatabaseOf;
};
class cArmorDatabase : public cDatabaseOf<4, false> {
    using cDatabaseOf::cDatabaseOf;
};
class cEnchantDatabase : public cDatabaseOf<5, false> {
public:
    using cDatabaseOf::cDatabaseOf;
    enum FLAG : uint8_t {
        FLAG_OWN_SLOT = 1u << 0,        // applies to the equipment slot it comes from
        FLAG_INDEXED_VALUES = 1u << 1,  // its value rows carry an immediate value
    };
    // The level values by power index; the enchant table fills them.
    std::vector<int32_t> mLevelValues;
    uint8_t mEnchantFlags = 0;
};
class cKeyItemDatabase : public cDatabaseOf<6, true> {
    using cDatabaseOf::cDatabaseOf;
};
class cSkillAttackDatabase : public cDatabaseOf<7, false> {
    using cDatabaseOf::cDatabaseOf;
};
class cSkillSoilworkDatabase : public cDatabaseOf<8, false> {
    using cDatabaseOf::cDatabaseOf;
};

// An entry of the category's class with the code and row number; null for a category above 8.
std::unique_ptr<iDatabase> makeDatabaseEntry(uint8_t category, const std::string& code, uint16_t row);
