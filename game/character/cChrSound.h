#pragma once
#include <cstdint>
#include <mutex>
#include <vector>

// The loop sounds a character keeps playing, under the component's own lock. The sound
// rules come with the sound code; until then the loops are the channel serials recorded.
class cChrSound {
public:
    void update() {}
    // Stops every loop sound and drops it.
    void stopLoops() {
        std::lock_guard lock(mMutex);
        mStoppedLoops += static_cast<uint32_t>(mLoops.size());
        mLoops.clear();
    }
    void addLoop(int32_t serial) {
        std::lock_guard lock(mMutex);
        mLoops.push_back(serial);
    }

    std::mutex mMutex;
    std::vector<int32_t> mLoops;
    uint32_t mStoppedLoops = 0;
};
