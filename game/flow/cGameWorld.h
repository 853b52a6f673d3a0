#pragma once
#include "state/iSpecWorld.h"

// The game flow's answers to the game state about the in-game process, read from the live
// iGame / sAction: there is one exactly while the in-game process lives. Messages go to its
// system line and message log. The root process installs it for its lifetime.
class cGameWorld : public iSpecWorld {
public:
    bool hasGameProcess() const override;
    float getGameDeltaTime() const override;
    float getGameClockTime() const override;
    bool isSideView() const override;
    bool hasActionProcess() const override;
    float getActionTimeScale() const override;
    float getLeftStickRotation() const override;
    uint32_t getActionFlags(uint8_t word) const override;
    bool suppressesSystemMessages() const override;
    void addSystemMessage(const std::string& text) override;
    void addSystemMessage(const std::string& text, int32_t colour) override;
    void addMsgLog(const std::string& text, uint32_t colour, uint32_t iconTexture, int32_t flags) override;
    bool hasMsgLog() const override;
    void addGetItem(const cDbItem* item, uint16_t count, bool gained) override;
    // The stage answers of the running sAction.
    uint32_t getStageNameHash() const override;
    // The stage of the world map's selected landmark at its shown floor; empty without one.
    std::string getWorldMapCursorStage() const override;
    float getStagePlayFrames() const override;
    bool isClockHeldByEvent() const override;
    void runEventScript(const std::string& path) override;
};
