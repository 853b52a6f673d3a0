#pragma once
#include <cstdint>

// A resource read that a stage queues while it loads and releases when it goes. Items are
// compared so that one read is not queued twice.
class iResourceStack {
public:
    static constexpr uint8_t TYPE_CHARACTER = 1;

    iResourceStack() = default;
    virtual ~iResourceStack() = default;
    iResourceStack(const iResourceStack&) = delete;
    iResourceStack& operator=(const iResourceStack&) = delete;

    virtual bool equals(const iResourceStack& other) const = 0;
    virtual uint8_t getType() const = 0;
    // A query that every item answers with false so far; its use comes with the stages.
    virtual bool isPending() const { return false; }
    // Marks the item read; true.
    virtual bool read(uint8_t sync);
    // Marks the item not read.
    virtual void release();

    bool isRead() const { return mbRead; }

protected:
    bool mbRead = false;
};

// The resources of one character kind in one colour variant.
class cResourceStackCharacter : public iResourceStack {
public:
    cResourceStackCharacter(uint32_t nameHash, uint8_t variant) : mNameHash(nameHash), mVariant(variant) {}
    // Releases what was read.
    ~cResourceStackCharacter() override;

    // Same type, name hash and variant.
    bool equals(const iResourceStack& other) const override;
    uint8_t getType() const override { return TYPE_CHARACTER; }
    // False when already read. Otherwise asks the character manager for the variant with
    // the sync byte as the requests' sync option; a failed request is logged, and the item
    // counts as read either way, so that a release frees what the manager did register.
    bool read(uint8_t sync) override;
    // When read: the character manager frees the variant.
    void release() override;

    uint32_t getNameHash() const { return mNameHash; }
    uint8_t getVariant() const { return mVariant; }

private:
    uint32_t mNameHash;
    uint8_t mVariant;
};
