#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "items/cItemDataEnchantDb.h"
#include "items/iDatabase.h"

// The common part of weapons and armour: parameters, four enchant slot definitions, the
// crafting materials, and the model and archive files that are loaded while a piece is worn.
class iEquipDatabase : public iDatabase {
public:
    static constexpr uint8_t kParameterCount = 5;  // Strength, Vital, Magic, Eat, Luck
    static constexpr uint8_t kSlotCount = 4;
    static const char* const kParameterNames[kParameterCount];
    enum EX_FLAG : uint8_t {
        EX_FLAG_SAIKEN = 1u << 0,  // needs the rebuilt workshop
    };

    explicit iEquipDatabase(const CREATE_T& record);
    iEquipDatabase(std::string code, uint16_t row) : iDatabase(std::move(code), row) {}
    // Releases the loaded files first.
    ~iEquipDatabase() override;

    // Waits (1 ms between tests) until no file is loading, then releases every loaded file
    // handle and drops each whose release went through; the others stay for a later call.
    void releaseFiles();

    enum MATERIAL_BIT : uint8_t {
        MATERIAL_NOT_CRAFTABLE = 1u << 0,  // no materials, or the workshop is missing
        MATERIAL_SHORT = 1u << 1,          // some material short
        MATERIAL_WORN = 1u << 2,           // an owned material is being worn
        MATERIAL_ALL_SEEN = 1u << 3,       // every missing material was obtained before
        MATERIAL_OWNED = 1u << 4,          // the equipment itself is owned
    };
    // What stands between the player and crafting this entry (MATERIAL_BIT); the lines of
    // the materials owned go to the list when one is given (it is emptied first).
    uint8_t checkMaterials(std::vector<cItemData>* owned = nullptr) const;

    int16_t mParameters[kParameterCount] = {};
    cItemDataEnchantDbEquip mSlots[kSlotCount];
    uint8_t mFixedSlotCount = 0;
    uint8_t mFreeSlotCount = 0;
    uint8_t mExFlags = 0;
    std::vector<cItemData> mMaterials;
    const iDatabase* mpCraftedInto = nullptr;  // the entry whose materials list this one
    uint16_t mAppear = 0xFFFF;
    std::string mAssetName;
    uint32_t mAssetHash = 0;
    std::string mModelPath;
    std::vector<std::string> mArchivePaths;
    std::vector<int32_t> mLoadedFiles;
};

// A weapon (category 3): one- or two-handed by its code's "_1H" ending.
class cWeaponDatabase : public iEquipDatabase {
public:
    enum FLAG : uint8_t {
        FLAG_ONI = 1u << 0,
        FLAG_PLUS = 1u << 1,
    };
    static const char* const kAttributeNames[5];
    static const char* const kHitEffectNames[2];
    static const char* const kFlagNames[2];

    explicit cWeaponDatabase(const CREATE_T& record);
    cWeaponDatabase(std::string code, uint16_t row) : iEquipDatabase(std::move(code), row) {}

    uint8_t getCategory() const override { return 3; }

    uint8_t mFlags = 0;
    uint16_t mAttack = 0;
    uint8_t mAttackAttribute = 0;
    uint8_t mTwoHanded = 0;
    uint8_t mHitEffect = 0;
};

// A piece of armour (category 4): body armour comes as textures over the heroine's model,
// head and face pieces as models of their own.
class cArmorDatabase : public iEquipDatabase {
public:
    static const char* const kSubCategoryNames[3];
    static const char* const kTextureMapNames[3];
    static constexpr uint8_t kVariantCount = 2;

    explicit cArmorDatabase(const CREATE_T& record);
    cArmorDatabase(std::string code, uint16_t row) : iEquipDatabase(std::move(code), row) {}

    uint8_t getCategory() const override { return 4; }

    // Body armour's textures [variant][Diffuse, FrsRgh, Specular]; null for other pieces.
    struct BODY_TEXTURES_T {
        std::string mPaths[kVariantCount][3];
    };
    std::unique_ptr<BODY_TEXTURES_T> mpBodyTextures;
};
