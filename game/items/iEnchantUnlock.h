#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "items/iDatabase.h"
#include "items/iEUV.h"
#include "items/iEnchantUnlockXpMessage.h"

class iItemDataEnchantDynamic;

// One unlock condition of an enchant level; its index is its position in the level's list
// (progress counters exist for positions 0-3 only). Conditions live once, in the level of
// the table definition; slots point at them.
class iEnchantUnlock {
public:
    enum KIND : uint8_t { KIND_XP = 0, KIND_MATERIAL = 1, KIND_KOHAKU = 2, KIND_SHOP = 3 };

    explicit iEnchantUnlock(uint8_t index) : mIndex(index) {}
    virtual ~iEnchantUnlock() = default;
    virtual uint8_t getKind() const = 0;
    // Same kind; experience and workshop conditions compare more.
    virtual bool isSame(const iEnchantUnlock& other) const { return getKind() == other.getKind(); }
    // Whether the condition is met for the slot that holds the progress.
    virtual bool isSatisfied(const iItemDataEnchantDynamic& slot) const = 0;
    // Pays the condition when its level is reached.
    virtual void consume() const {}
    // The "Hud/Icon/Leader.zktex" texture id unless the kind has its own.
    virtual uint32_t getIcon() const;
    virtual std::string getText() const = 0;
    virtual std::string getProgressText(const iItemDataEnchantDynamic& slot) const;

    // The condition of an "Enchant_Unlock" token ("Xp:EDName:Boar/30", "Item:M:Wood/3",
    // "Kohaku/500", "Shop:Kaji/2") at a position of its level; null, with a warning, for a
    // token of no known kind. Malformed tokens of a known kind give a condition with
    // defaults, and a warning.
    static std::unique_ptr<iEnchantUnlock> create(uint8_t index, const std::string& token);

    uint8_t mIndex = 0;
    // The message type an experience condition counts, read by the deliverer without a
    // virtual call for each of the many conditions a message passes; kNoMessage for the
    // other kinds and for an experience condition without a value.
    static constexpr uint8_t kNoMessage = 255;
    uint8_t mCountsMessage = kNoMessage;
};

// Experience: a counter of deeds of one kind reaching the required amount.
class cEnchantUnlockXp : public iEnchantUnlock {
public:
    cEnchantUnlockXp(uint8_t index, std::unique_ptr<iEUV> value, uint32_t required);
    uint8_t getKind() const override { return KIND_XP; }
    bool isSame(const iEnchantUnlock& other) const override;
    bool isSatisfied(const iItemDataEnchantDynamic& slot) const override;
    uint32_t getIcon() const override;
    std::string getText() const override;
    std::string getProgressText(const iItemDataEnchantDynamic& slot) const override;

    std::unique_ptr<iEUV> mpValue;  // null: nothing counts towards it
    uint32_t mRequired = 0;
};

// Materials handed in.
class cEnchantUnlockMaterial : public iEnchantUnlock {
public:
    cEnchantUnlockMaterial(uint8_t index, const cItemData& material)
        : iEnchantUnlock(index), mMaterial(material) {}
    uint8_t getKind() const override { return KIND_MATERIAL; }
    bool isSatisfied(const iItemDataEnchantDynamic& slot) const override;
    void consume() const override;
    uint32_t getIcon() const override;
    std::string getText() const override;
    std::string getProgressText(const iItemDataEnchantDynamic& slot) const override;

    cItemData mMaterial;
};

// Kohaku paid; a negative amount is a gain when paid and is never met (compared unsigned).
class cEnchantUnlockKohaku : public iEnchantUnlock {
public:
    cEnchantUnlockKohaku(uint8_t index, int32_t amount) : iEnchantUnlock(index), mAmount(amount) {}
    uint8_t getKind() const override { return KIND_KOHAKU; }
    bool isSatisfied(const iItemDataEnchantDynamic& slot) const override;
    void consume() const override;
    uint32_t getIcon() const override;
    std::string getText() const override;
    std::string getProgressText(const iItemDataEnchantDynamic& slot) const override;

    int32_t mAmount = 0;
};

// A workshop's play counter reaching a count.
class cEnchantUnlockShop : public iEnchantUnlock {
public:
    enum SHOP : uint8_t { SHOP_KAJI = 0, SHOP_HATAORI = 1, SHOP_TRADE = 2, SHOP_NONE = 255 };
    cEnchantUnlockShop(uint8_t index, uint8_t shop, uint16_t count)
        : iEnchantUnlock(index), mShop(shop), mCount(count) {}
    uint8_t getKind() const override { return KIND_SHOP; }
    bool isSame(const iEnchantUnlock& other) const override;
    bool isSatisfied(const iItemDataEnchantDynamic& slot) const override;
    std::string getText() const override;
    std::string getProgressText(const iItemDataEnchantDynamic& slot) const override;
    // The shop's counter of the play data; 0 for no shop or without a game state.
    uint32_t getCounter() const;

    uint8_t mShop = SHOP_KAJI;
    uint16_t mCount = 0;
};
