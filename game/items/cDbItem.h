#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class iDatabase;
class cSpecCharacter;
class cSpecDb;
class iEquip;
class cBackupSpecDatabase_Item;

// One object of the inventory: the entry it is an instance of, its handle and, for
// stackable entries, how many units it holds; and the character that wears it.
class cDbItem {
public:
    static constexpr uint32_t kNoHandle = 0xFFFFFFFFu;
    static constexpr int32_t kMaxCount = 999;

    // The handle is stored as it is; the factory (create) also runs set on it, so that the
    // subclasses fill what follows from the handle.
    cDbItem(const iDatabase* database, uint32_t handle, int32_t count = 1);
    // A worn item leaves its owner's slot first (the owner's unequip callback runs and the
    // owner's enchants are rebuilt), so no slot keeps a pointer to a deleted item.
    virtual ~cDbItem();
    cDbItem(const cDbItem&) = delete;
    cDbItem& operator=(const cDbItem&) = delete;

    // The object of the entry's category with the handle set (count 1, no owner); null for
    // a null entry.
    static std::unique_ptr<cDbItem> create(const iDatabase* database, uint32_t handle);

    const iDatabase* getDatabase() const { return mpDatabase; }
    // The entry's item order key (ITEM_ORDER_KEY), kept for the inventory's searches.
    uint32_t getOrderKey() const { return mOrderKey; }
    uint32_t getHandle() const { return mHandle; }
    int32_t getCount() const { return mCount; }

    virtual void set(uint32_t handle) { mHandle = handle; }
    // The object as equipment, or null; cheaper than a dynamic_cast on paths walked for
    // every message.
    virtual iEquip* asEquip() { return nullptr; }
    // Attach to and detach from the character that wears the item.
    virtual void setOwner(cSpecCharacter* owner) {
        clear();
        mpOwner = owner;
    }
    virtual void clear() { mpOwner = nullptr; }
    // Counts of 1000 and more are stored as 999; no lower bound. Returns the stored count.
    virtual int32_t setCount(int32_t count) {
        mCount = count < 1000 ? count : kMaxCount;
        return mCount;
    }
    cSpecCharacter* getOwner() const { return mpOwner; }

    // The object's save record: its code with the count, its handle and what its kind adds.
    virtual std::unique_ptr<cBackupSpecDatabase_Item> createBackupRecord() const;
    // Takes what the kind adds back from its save record (nothing here). db is the inventory
    // being restored: entries are looked up there, and equipment notes its handle in the
    // enchant slot repair list.
    virtual void readBackup(const cBackupSpecDatabase_Item& record, cSpecDb& db);

    // Texts the item carries for other parts of the game; nothing here reads them.
    std::vector<std::string> mTexts;

protected:
    // For subclasses whose destructors release the owner while they are still themselves.
    void releaseOwner();

private:
    const iDatabase* mpDatabase;
    uint32_t mOrderKey;
    uint32_t mHandle;
    int32_t mCount;
    cSpecCharacter* mpOwner = nullptr;
};
