#pragma once
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

// Pairs a thrower with the character it throws and hands both their throw actions. Hits, the
// cloth's hold and species code queue requests from any thread during the frame; the
// post-process pass pairs them, in order, and empties the queue.
class cChrThrowManager {
public:
    // One throw: who throws whom, both actions (-1 none) and the flag words of the attack
    // that made it.
    struct THROW_REQUEST_T {
        // ThrowF: the thrown character may be dead.
        static constexpr uint32_t THROW_F_ALLOW_DEAD = 1u << 9;
        uint32_t mThrowerId = 0;
        uint32_t mThrownId = 0;
        int16_t mThrowerAction = -1;
        int16_t mThrownAction = -1;
        uint32_t AttackF = 0;
        uint32_t AttributeF = 0;
        uint32_t ThrowF = 0;
        // Called when the throw is accepted; may be empty.
        std::function<void(const THROW_REQUEST_T&)> mCallback;
        uint32_t mUserValue = 0;
    };

    virtual ~cChrThrowManager() = default;
    // Once a frame from the post-process pass (main thread).
    virtual void update();
    // Any thread.
    void request(const THROW_REQUEST_T& request) {
        std::lock_guard lock(mMutex);
        mRequests.push_back(request);
    }

    // Read by tests and the pass between frames; appends go through request.
    std::vector<THROW_REQUEST_T> mRequests;

private:
    std::mutex mMutex;
};
