#pragma once
#include <cstdint>

class cChrDatabase;
class cDbItem;

// A deed that counts towards unlocking an enchant level, sent to the wearer of the
// equipment (cSpecCharacter::sendEnchantUnlockXp). The payload pointers are only read while
// the message is delivered.
class iEnchantUnlockXpMessage {
public:
    enum TYPE : uint8_t {
        TYPE_ENEMY_DESTROY = 0,
        TYPE_ITEM_GET = 1,
        TYPE_ITEM_DROP = 2,
        TYPE_MATERIAL_SOURCE = 3,
        TYPE_SKILL_ATTACK = 4,
        TYPE_EAT_MENU = 5,
    };
    virtual ~iEnchantUnlockXpMessage() = default;
    virtual uint8_t getType() const = 0;
};

// An enemy was defeated: its character record and its colour variant (the low four bits
// select the variant's extra genus bits).
class cEUXpMsg_EnemyDestroy : public iEnchantUnlockXpMessage {
public:
    cEUXpMsg_EnemyDestroy(const cChrDatabase* database, uint8_t color)
        : mpDatabase(database), mColor(color) {}
    uint8_t getType() const override { return TYPE_ENEMY_DESTROY; }
    const cChrDatabase* mpDatabase;
    uint8_t mColor;
};

// Items were gained: the item that holds them and the units gained.
class cEUXpMsg_ItemGet : public iEnchantUnlockXpMessage {
public:
    cEUXpMsg_ItemGet(const cDbItem* item, uint32_t count) : mpItem(item), mCount(count) {}
    uint8_t getType() const override { return TYPE_ITEM_GET; }
    const cDbItem* mpItem;
    uint32_t mCount;
};

// A defeated enemy dropped an item (or tried to).
class cEUXpMsg_ItemDrop : public iEnchantUnlockXpMessage {
public:
    uint8_t getType() const override { return TYPE_ITEM_DROP; }
};

// An item was gathered from a source on the stage (mining, plants).
class cEUXpMsg_MaterialSource : public iEnchantUnlockXpMessage {
public:
    explicit cEUXpMsg_MaterialSource(const cDbItem* item) : mpItem(item) {}
    uint8_t getType() const override { return TYPE_MATERIAL_SOURCE; }
    const cDbItem* mpItem;
};

// An attack skill hit (sub type 0) or finished an enemy (1).
class cEUXpMsg_SkillAttack : public iEnchantUnlockXpMessage {
public:
    cEUXpMsg_SkillAttack(uint8_t subType, const cDbItem* skill) : mSubType(subType), mpSkill(skill) {}
    uint8_t getType() const override { return TYPE_SKILL_ATTACK; }
    uint8_t mSubType;
    const cDbItem* mpSkill;
};

// Meals were eaten.
class cEUXpMsg_EatMenu : public iEnchantUnlockXpMessage {
public:
    explicit cEUXpMsg_EatMenu(uint32_t count) : mCount(count) {}
    uint8_t getType() const override { return TYPE_EAT_MENU; }
    uint32_t mCount;
};
