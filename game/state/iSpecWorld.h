#pragma once
#include <cstdint>
#include <string>

#include "math/cRangeValue.h"

class cDbItem;
class iEventFlag;

// What the game state asks of the world around it: the in-game and action processes,
// the current stage, the renderer's fade, the HUD and the achievement statistics. The
// game flow installs its own answers once those subsystems run (sSpec::setWorld); until
// then, and in a title-less run, the defaults stand: no process, no stage, nothing
// shown. Every call comes from the main thread.
class iSpecWorld {
public:
    virtual ~iSpecWorld() = default;

    // --- the in-game process ---
    virtual bool hasGameProcess() const { return false; }
    // The scaled frame delta of the in-game process's game clock, in base frames.
    virtual float getGameDeltaTime() const { return 1.0f; }
    // How long the in-game process's game clock has run, in base frames; 0 without one.
    virtual float getGameClockTime() const { return 0.0f; }
    // The left stick's rotation amount as the in-game process's input reads it (its
    // smoothed turn); 0 without one.
    virtual float getLeftStickRotation() const { return 0.0f; }
    // Starts an event script file (".vxs") on the in-game stage; nothing without one.
    virtual void runEventScript(const std::string& path) { (void)path; }
    // Its view-mode byte is 0 (side view).
    virtual bool isSideView() const { return false; }
    virtual bool suppressesSystemMessages() const { return false; }
    virtual void addSystemMessage(const std::string& text) { (void)text; }
    // The same in a colour (ARGB, -1 white).
    virtual void addSystemMessage(const std::string& text, int32_t colour) {
        (void)colour;
        addSystemMessage(text);
    }
    // A line of the in-game process's message log (cMsgLog::addMessage): text, colour
    // (ARGB), icon texture id (0: the default icon) and the message flags (bit 0: once per
    // area).
    virtual void addMsgLog(const std::string& text, uint32_t colour, uint32_t iconTexture, int32_t value) {
        (void)text;
        (void)colour;
        (void)iconTexture;
        (void)value;
    }

    // Whether the in-game process's message log exists.
    virtual bool hasMsgLog() const { return false; }
    // A got-item (gained) or lost-item line of the message log (cMsgLog::addGetItem): the
    // item's icon, name and the count.
    virtual void addGetItem(const cDbItem* item, uint16_t count, bool gained) {
        (void)item;
        (void)count;
        (void)gained;
    }
    // --- the action process ---
    virtual bool hasActionProcess() const { return false; }
    // A flag word of the action process (0: the first); 0 without one. Word 0 bit 10 keeps
    // the crop's daily report away.
    virtual uint32_t getActionFlags(uint8_t word) const {
        (void)word;
        return 0;
    }
    // A system event runs, or its two lowest event bits are exactly 1: an event scene
    // holds the clock.
    virtual bool isClockHeldByEvent() const { return false; }
    virtual float getActionTimeScale() const { return 1.0f; }

    // --- the current stage ---
    // The stage manager's first live stage task.
    virtual bool hasStage() const;
    // The name hash of the in-game stage (cStage), 0 when there is none.
    virtual uint32_t getStageNameHash() const { return 0; }
    // The current stage's flags TimeDisable and AlwaysNight (no stage: false).
    virtual bool isStageTimeDisabled() const;
    virtual bool isStageAlwaysNight() const;
    // On an always-night stage: the first day-light source whose state test answers
    // false exists and shines (|light amount| >= 1e-5).
    virtual bool hasStageDayLight() const;
    // The current stage's wind direction range in degrees, or null without a stage.
    virtual const Vx::cRangeValue<float>* getStageWindDirection() const;
    // The current stage's wind rate, 0 without a stage.
    virtual float getStageWindStrength() const;
    // The running stage's play time in frames (travel tickets with a time limit).
    virtual float getStagePlayFrames() const { return 0.0f; }
    // Whether the stage database knows a stage name hash (an empty database: every name).
    virtual bool isKnownStage(uint32_t stageHash) const;
    // The cursor stage name of the world-map screen; empty while there is no such screen.
    virtual std::string getWorldMapCursorStage() const { return {}; }
    // The event-flag hook of the first live stage task.
    virtual void onStageEventFlag(iEventFlag& flag, uint32_t hash) {
        (void)flag;
        (void)hash;
    }

    // --- renderer, HUD, player, achievements ---
    virtual bool isColorFadeShowing() const { return false; }
    // The morning weather report: message kind 3 to the running "WeatherReport.vxs"
    // HUD script, or the script started.
    virtual void showWeatherReport() {}
    // The growing crop's daily report: message kind 3 to the running "IneDailyReport.vxs"
    // HUD script, or "Script/hud/Soilwork/IneDailyReport.vxs" started.
    virtual void showIneDailyReport() {}
    // The widget of that name in a HUD group takes a colour (ARGB, its first colour) and, when
    // it is a text widget and text is not null, the text; a missing group or widget is
    // skipped.
    virtual void setHudText(int32_t groupId, const char* name, const char* text, uint32_t color);
    // The player character's daily byte is cleared at a new day.
    virtual void clearPlayerDailyByte() {}
    // An achievement statistic offered a value (clamped, never lowered unless it may
    // go down): the achievement manager's setStatInt.
    virtual void offerStatistic(const char* name, int32_t value);
};

// The game process's frame time under its hit stop (the world's game delta while a game
// process runs), else the timer's frame time; 1 without a timer. The paddy's water and
// bundles step by it.
float hitStop_getTimeScale();
