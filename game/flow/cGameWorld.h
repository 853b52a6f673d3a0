#pragma once
#include "state/iSpecWorld.h"

// The game flow's answers to the game state about the in-game process, read from the live
// iGame / sAction: there is one exactly while the in-game process lives. The message, message
// log and event clock answers keep their defaults until those parts of the process exist.
// The root process installs it for its lifetime.
class cGameWorld : public iSpecWorld {
public:
    bool hasGameProcess() const override;
    float getGameDeltaTime() const override;
    float getGameClockTime() const override;
    bool isSideView() const override;
    bool hasActionProcess() const override;
    float getActionTimeScale() const override;
    // The stage answers of the running sAction.
    uint32_t getStageNameHash() const override;
    float getStagePlayFrames() const override;
    bool isClockHeldByEvent() const override;
    void runEventScript(const std::string& path) override;
};
