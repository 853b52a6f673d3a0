#pragma once
#include <cstdint>
#include <functional>
#include <vector>

// Pairs a thrower with the character it throws and hands both their throw actions. Hits and
// counters queue their requests here during the hit pass; the pairing comes with the throw
// code, and until then the update drops what the frame queued.
class cChrThrowManager {
public:
    // One throw: who throws whom, both actions (-1 none) and the flag words of the attack
    // that made it.
    struct THROW_REQUEST_T {
        uint32_t mThrowerId = 0;
        uint32_t mThrownId = 0;
        int16_t mThrowerAction = -1;
        int16_t mThrownAction = -1;
        uint32_t AttackF = 0;
        uint32_t AttributeF = 0;
        uint32_t ThrowF = 0;
        // Bit 9: a dead target is accepted.
        uint32_t mFlags = 0;
        // Run when the throw begins, with the record.
        std::function<void(const THROW_REQUEST_T&)> mCallback;
        // Kept for the requester (the cloth's takedown class).
        uint32_t mValue = 0;
    };

    virtual ~cChrThrowManager() = default;
    virtual void update() { mRequests.clear(); }
    void request(const THROW_REQUEST_T& request) { mRequests.push_back(request); }

    std::vector<THROW_REQUEST_T> mRequests;
};
