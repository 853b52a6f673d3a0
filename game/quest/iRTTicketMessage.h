#pragma once
#include <cstdint>

// A message to the travel tickets of the current travel; the senders build them on the
// stack and hand them to cSpecEvent::dispatchMessage. The message of each kind is the
// nested cMessage of its ticket row class (quest/iRTTicket.h).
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
