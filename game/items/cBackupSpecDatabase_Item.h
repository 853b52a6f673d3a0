#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include <picojson.h>

#include "items/cBackupSpecDatabase_Enchant.h"

// The save record of one inventory object, granary stack or skill. mCode is the entry's
// item code with the object's count as third part ("M:Wood:3"); every record writes its own
// members first, then mCode, then mHandle last.
class cBackupSpecDatabase_Item {
public:
    static constexpr uint32_t kNoHandle = 0xFFFFFFFFu;

    virtual ~cBackupSpecDatabase_Item() = default;
    virtual void writeJson(std::string& text, uint8_t indent) const;
    virtual void readJson(const picojson::object& object);

    std::string mCode;
    uint32_t mHandle = kNoHandle;

protected:
    void writeCode(std::string& text, uint8_t indent) const;
};

// Foods and dishes: the main food's code hash, 0 for none.
class cBackupSpecDatabase_Food : public cBackupSpecDatabase_Item {
public:
    void writeJson(std::string& text, uint8_t indent) const override;
    void readJson(const picojson::object& object) override;

    uint32_t mMainFoodDbHash = 0;
};

// A granary stack: the stored date index of each unit, in unit order ("StoreDays" "a,b,c").
class cBackupSpecDatabase_ReserveFood : public cBackupSpecDatabase_Food {
public:
    void writeJson(std::string& text, uint8_t indent) const override;
    void readJson(const picojson::object& object) override;

    std::vector<int32_t> mStoreDays;
};

// Armour: one slot record per slot up to the first slot without an enchantment. A save
// may hold more than the four slots; readers use records 0-3.
class cBackupSpecDatabase_Equip : public cBackupSpecDatabase_Item {
public:
    void writeJson(std::string& text, uint8_t indent) const override;
    void readJson(const picojson::object& object) override;

    std::vector<cBackupSpecDatabase_EnchantReceive> mEnchants;

protected:
    void writeEnchants(std::string& text, uint8_t indent) const;
};

class cBackupSpecDatabase_Weapon : public cBackupSpecDatabase_Equip {
public:
    void writeJson(std::string& text, uint8_t indent) const override;
    void readJson(const picojson::object& object) override;

    uint16_t mEnemyDestroy = 0;
};

// A shikon: its data, written as the named block "Enchant".
class cBackupSpecDatabase_Shikon : public cBackupSpecDatabase_Item {
public:
    void writeJson(std::string& text, uint8_t indent) const override;
    void readJson(const picojson::object& object) override;

    cBackupSpecDatabase_EnchantSend mEnchant;
};

// The base of the skill records: the level, 255 while not learned.
class cBackupSpecDatabase_Skill : public cBackupSpecDatabase_Item {
public:
    void readJson(const picojson::object& object) override;

    uint8_t mLevel = 255;
};

class cBackupSpecDatabase_SkillAttack : public cBackupSpecDatabase_Skill {
public:
    void writeJson(std::string& text, uint8_t indent) const override;
    void readJson(const picojson::object& object) override;

    uint8_t mSettingLevel = 0;
    uint32_t mXp = 0;
};

class cBackupSpecDatabase_SkillSoilwork : public cBackupSpecDatabase_Skill {
public:
    void writeJson(std::string& text, uint8_t indent) const override;
    void readJson(const picojson::object& object) override;

    uint8_t mbActive = 0;
};
