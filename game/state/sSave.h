#pragma once
#include "file/sSaveWindows.h"

// The game's save manager: what the game saves, under which names, and when. So far it
// reads the configuration file at start-up; the system file and the game slots come with
// the save blocks.
class sSave : public Vx::sSaveWindows {
public:
    sSave();
    ~sSave() override = default;

    // The game's save manager, or null.
    static sSave* get();

    // Registers the system file and queues its read.
    void readSystemData();
    // Reads "YohaConfig.json" from the working folder into the configuration when the file
    // exists; a configuration that was not read takes the platform's game language.
    void loadConfigAndSystemData();
    // Queues the system file for writing after the delay in frames.
    void saveSystemData(bool show, uint32_t delayFrames);
    // Once a frame: due requests are queued and the saving indicator is driven.
    void update() {}
};
