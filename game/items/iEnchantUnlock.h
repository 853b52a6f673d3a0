#pragma once
#include <cstdint>
#include <vector>

class iItemDataEnchantDynamic;

// A deed that counts towards unlocking an enchant level, sent to the wearer of the
// equipment (cSpecCharacter::sendEnchantUnlockXp).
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

// A defeated enemy dropped an item (or tried to).
class cEUXpMsg_ItemDrop : public iEnchantUnlockXpMessage {
public:
    uint8_t getType() const override { return TYPE_ITEM_DROP; }
};

// Items were gained: the item that holds them and the units gained.
class cDbItem;
class cEUXpMsg_ItemGet : public iEnchantUnlockXpMessage {
public:
    cEUXpMsg_ItemGet(const cDbItem* item, uint16_t count) : mpItem(item), mCount(count) {}
    uint8_t getType() const override { return TYPE_ITEM_GET; }
    const cDbItem* mpItem;
    uint16_t mCount;
};

// One unlock condition of an enchant level; its index is its position in the level's list
// (progress counters exist for positions 0-3 only).
class iEnchantUnlock {
public:
    enum KIND : uint8_t { KIND_XP = 0, KIND_MATERIAL = 1, KIND_KOHAKU = 2, KIND_SHOP = 3 };

    explicit iEnchantUnlock(uint8_t index) : mIndex(index) {}
    virtual ~iEnchantUnlock() = default;
    virtual uint8_t getKind() const = 0;

    uint8_t mIndex = 0;
};

// An experience condition. What counts towards it comes with the unlock value kinds;
// until then every message it is handed is recorded and counts one.
class cEnchantUnlockXp : public iEnchantUnlock {
public:
    using iEnchantUnlock::iEnchantUnlock;
    uint8_t getKind() const override { return KIND_XP; }
    // Adds to the slot's progress counter at this condition's index (below 4).
    void apply(iItemDataEnchantDynamic& slot, const iEnchantUnlockXpMessage& message);

    std::vector<uint8_t> mReceived;  // the types of the messages handed to it, in order
};

// The other kinds only matter to the level raise, which comes later.
class cEnchantUnlockKohaku : public iEnchantUnlock {
public:
    using iEnchantUnlock::iEnchantUnlock;
    uint8_t getKind() const override { return KIND_KOHAKU; }
};
