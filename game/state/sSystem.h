#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_set>

#include "system/Singleton.h"

class cSystemData;

// The installation's own state, kept across play-throughs in the system file: the demos the
// player has already seen, and the system file's blocks as read at start-up (the
// achievement block is applied from them once the common resources are loaded). Used on
// the main thread only.
class sSystem : public Vx::Singleton, public Vx::GlobalInstance<sSystem> {
public:
    sSystem();
    ~sSystem() override;

    // The key of a demo: hashString of "<stage>:<demo>" on the current stage, of the demo
    // name alone with no stage, so a demo has a key of its own on every stage.
    static uint32_t makeDemoKey(const std::string& demoName);

    std::unordered_set<uint32_t>& getSeenDemos() { return mSeenDemos; }
    const std::unordered_set<uint32_t>& getSeenDemos() const { return mSeenDemos; }

    // Start-up: when the save manager read the system file without error, parses its body,
    // keeps the blocks and applies the kind-0 ones (the seen demos). Otherwise nothing.
    void loadSystemData();
    // The blocks read at start-up, or null when the file was not read.
    cSystemData* getSystemData() const { return mpSystemData.get(); }
    bool hasSystemData() const { return mpSystemData != nullptr; }

private:
    std::unordered_set<uint32_t> mSeenDemos;
    std::unique_ptr<cSystemData> mpSystemData;
};
