#pragma once
#include <cstdint>
#include <memory>
#include <string>

class iEnchantUnlock;
class iEnchantUnlockXpMessage;
class iItemDataEnchantDynamic;

// What an experience condition counts: a kind of deed with its parameters. Its apply adds
// the deed's worth to the slot's progress counter at the condition's position.
class iEUV {
public:
    enum MODE : uint8_t {
        MODE_ED_NAME = 0,
        MODE_ED_GENUS = 1,
        MODE_ITEM_GET = 2,
        MODE_ITEM_DROP = 3,
        MODE_MINING = 4,
        MODE_PLANT_COLLECTION = 5,
        MODE_SKILL_ATTACK = 6,
        MODE_EAT_MENU = 7,
    };
    static constexpr uint8_t kGenusCount = 5;
    static const char* const kGenusNames[kGenusCount];

    // Conditions own their value and delete it through this base.
    virtual ~iEUV() = default;
    virtual uint8_t getMode() const = 0;
    // The "Hud/Icon/Leader.zktex" texture id unless the value has an icon of its own.
    virtual uint32_t getIcon() const;
    virtual std::string getText() const = 0;
    // Called by the deliverer only for positions 0-3.
    virtual void apply(const iEnchantUnlock& condition, iItemDataEnchantDynamic& slot,
                       const iEnchantUnlockXpMessage& message) const = 0;
    // Same mode; the values with parameters compare them too.
    virtual bool isSame(const iEUV& other) const { return getMode() == other.getMode(); }
    virtual bool isDifferent(const iEUV& other) const { return !isSame(other); }

    // The value of the mode text of an Xp token ("EDName:Boar", "ItemGet:F:Grain_Rice", ...),
    // matched by prefix; null when no mode matches.
    static std::unique_ptr<iEUV> create(const std::string& mode);

protected:
    static void add(const iEnchantUnlock& condition, iItemDataEnchantDynamic& slot, uint32_t amount);
};

class cEUV_EnemyDestroy_Name : public iEUV {
public:
    explicit cEUV_EnemyDestroy_Name(uint32_t nameHash) : mNameHash(nameHash) {}
    uint8_t getMode() const override { return MODE_ED_NAME; }
    std::string getText() const override;
    void apply(const iEnchantUnlock& condition, iItemDataEnchantDynamic& slot,
               const iEnchantUnlockXpMessage& message) const override;
    bool isSame(const iEUV& other) const override;
    uint32_t mNameHash;  // 0: any enemy
};

class cEUV_EnemyDestroy_Genus : public iEUV {
public:
    explicit cEUV_EnemyDestroy_Genus(uint8_t genus) : mGenus(genus) {}
    uint8_t getMode() const override { return MODE_ED_GENUS; }
    std::string getText() const override;
    void apply(const iEnchantUnlock& condition, iItemDataEnchantDynamic& slot,
               const iEnchantUnlockXpMessage& message) const override;
    bool isSame(const iEUV& other) const override;
    uint8_t mGenus;  // index into kGenusNames, a bit of the record's genus bits
};

class cEUV_ItemGet : public iEUV {
public:
    cEUV_ItemGet(uint8_t category, uint32_t code) : mCategory(category), mCode(code) {}
    uint8_t getMode() const override { return MODE_ITEM_GET; }
    uint32_t getIcon() const override;
    std::string getText() const override;
    void apply(const iEnchantUnlock& condition, iItemDataEnchantDynamic& slot,
               const iEnchantUnlockXpMessage& message) const override;
    bool isSame(const iEUV& other) const override;
    uint8_t mCategory;
    uint32_t mCode;
};

class cEUV_ItemDrop : public iEUV {
public:
    uint8_t getMode() const override { return MODE_ITEM_DROP; }
    std::string getText() const override;
    void apply(const iEnchantUnlock& condition, iItemDataEnchantDynamic& slot,
               const iEnchantUnlockXpMessage& message) const override;
};

class cEUV_Mining : public iEUV {
public:
    uint8_t getMode() const override { return MODE_MINING; }
    std::string getText() const override;
    void apply(const iEnchantUnlock& condition, iItemDataEnchantDynamic& slot,
               const iEnchantUnlockXpMessage& message) const override;
};

class cEUV_PlantCollection : public iEUV {
public:
    uint8_t getMode() const override { return MODE_PLANT_COLLECTION; }
    std::string getText() const override;
    void apply(const iEnchantUnlock& condition, iItemDataEnchantDynamic& slot,
               const iEnchantUnlockXpMessage& message) const override;
};

class cEUV_SkillAttack : public iEUV {
public:
    cEUV_SkillAttack(uint8_t subType, uint32_t code) : mSubType(subType), mCode(code) {}
    uint8_t getMode() const override { return MODE_SKILL_ATTACK; }
    std::string getText() const override;
    void apply(const iEnchantUnlock& condition, iItemDataEnchantDynamic& slot,
               const iEnchantUnlockXpMessage& message) const override;
    bool isSame(const iEUV& other) const override;
    uint8_t mSubType;  // 0 hit, 1 finisher
    uint32_t mCode;
};

class cEUV_EatMenu : public iEUV {
public:
    uint8_t getMode() const override { return MODE_EAT_MENU; }
    std::string getText() const override;
    void apply(const iEnchantUnlock& condition, iItemDataEnchantDynamic& slot,
               const iEnchantUnlockXpMessage& message) const override;
};
