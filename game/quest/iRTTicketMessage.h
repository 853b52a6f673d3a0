#pragma once
#include <cstdint>

class iDatabase;

// A message to the travel tickets of the current travel; the senders build them on the
// stack and hand them to cSpecEvent::dispatchMessage.
class iRTTicketMessage {
public:
    enum KIND : uint8_t {
        KIND_REACH = 0,
        KIND_ACTION = 1,
        KIND_ENEMY_DESTROY = 2,
        KIND_ENEMY_DAMAGE = 3,
        KIND_ENEMY_DEBUFF = 4,
        KIND_GET_ITEM = 5,
        KIND_GET_KOHAKU = 6,
        KIND_BG_GIMMICK = 7,
        KIND_MINE_POINT = 8,
        KIND_EVENT_FLAG = 9,
        KIND_PLAYER_ENCHANT = 10,
    };
    static constexpr uint8_t kKindCount = 11;

    explicit iRTTicketMessage(uint8_t kind) : mKind(kind) {}
    virtual ~iRTTicketMessage() = default;
    uint8_t getKind() const { return mKind; }

private:
    uint8_t mKind;
};

// The heroine's enchants were rebuilt.
class cRTTicketPlayerEnchant {
public:
    class cMessage : public iRTTicketMessage {
    public:
        cMessage() : iRTTicketMessage(KIND_PLAYER_ENCHANT) {}
    };
};

// Items were gained: the entry and the units asked for.
class cRTTicketGetItem {
public:
    class cMessage : public iRTTicketMessage {
    public:
        cMessage(const iDatabase* database, uint16_t count)
            : iRTTicketMessage(KIND_GET_ITEM), mpDatabase(database), mCount(count) {}
        const iDatabase* mpDatabase;
        uint16_t mCount;
    };
};

// Kohaku was gained: the amount asked for (not the change after the clamp).
class cRTTicketGetKohaku {
public:
    class cMessage : public iRTTicketMessage {
    public:
        explicit cMessage(int32_t amount) : iRTTicketMessage(KIND_GET_KOHAKU), mAmount(amount) {}
        int32_t mAmount;
    };
};
