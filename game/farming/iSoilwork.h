#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "system/Object.h"

class cSpecTanboSoil;
class tYoruneFarm;

// A step's save record. The threshing step alone fills the bundle count.
struct SOILWORK_RECORD_T {
    uint8_t mSoilwork = 255;  // the step type
    uint8_t mTool = 0;        // 255 on reading: keep the step's tool
    float mBeginTime = 0.0f;
    uint16_t mDakkoku_IneCount = 0;
};

// One step of the rice year (tilling, planting, harvest ...). The paddy keeps the live steps
// in a list, runs them every frame and deletes each once it reports itself finished, after
// evaluating it. Three season deadlines close the steps the player leaves undone.
class iSoilwork : public Vx::Object {
public:
    enum TYPE : uint8_t {
        TYPE_NONE,
        TYPE_TAOKOSHI,
        TYPE_SENBETSU,
        TYPE_IKUBYO,
        TYPE_YOHA,
        TYPE_IKUSEI,
        TYPE_SYUKAKU,
        TYPE_HASAGAKE,
        TYPE_HASAHOSHI,
        TYPE_DAKKOKU,
        TYPE_MOMISURI,
        TYPE_COUNT,
    };
    static const char* const kTypeNames[TYPE_COUNT];
    // The tools 0-11 a step may be worked with.
    static constexpr uint8_t kToolCount = 12;
    static const char* const kToolNames[kToolCount];
    static constexpr uint8_t kNoDeadline = 255;
    static constexpr uint8_t kDeadlineCount = 3;
    // State: 0 created, 2 under way, 3 or more finished.
    static constexpr uint8_t kStateCreated = 0;
    static constexpr uint8_t kStateRunning = 2;
    static constexpr uint8_t kStateFinished = 3;
    static constexpr uint8_t kNoSkipPenalty = 255;
    static constexpr uint8_t kKeepTool = 255;
    // Below this a begin hour counts as not begun.
    static constexpr float kNoBeginTime = 0.00001f;

    explicit iSoilwork(cSpecTanboSoil* soil) : mpSoil(soil) {}
    ~iSoilwork() override = default;
    iSoilwork(const iSoilwork&) = delete;
    iSoilwork& operator=(const iSoilwork&) = delete;

    // The step of a type 0-10 with its fields at their start values, initialized once;
    // null for any other type. The creation hook, when set, is asked first (a null answer
    // falls back to the built-in steps).
    static iSoilwork* create(uint8_t type, cSpecTanboSoil* soil);
    using CREATE_HOOK = std::function<iSoilwork*(uint8_t type, cSpecTanboSoil* soil)>;
    static void setCreateHook(CREATE_HOOK hook);

    virtual uint8_t getType() const = 0;
    virtual void initialize() {}
    // The shared test: closed by its deadline (marked timed out), else state 3 or more.
    virtual bool isFinished();
    // Turns the work done into the crop's gains and the result, and queues the next step.
    virtual void evaluate() {}
    // Called for a finished step once a step has timed out in the same frame.
    virtual void onDeadline() {}
    // The shared update: a created step is under way.
    virtual void update();
    virtual void resetFlag() {}
    virtual bool isPlayerStep() const { return false; }
    virtual float getWorkHours() const { return 0.0f; }
    // 0-2 selects a season deadline, kNoDeadline none.
    virtual uint8_t getDeadlineIndex() const { return kNoDeadline; }
    virtual float getProgress() const { return 0.0f; }
    // Type, tool and begin hour into the record (the other fields are left alone).
    virtual void writeBackup(SOILWORK_RECORD_T& record) const;
    // The tool unless the record's is kKeepTool, and the begin hour; a begin hour that is no
    // number or lies outside the calendar (0 to the end of year GAMEDATE_T::kMaxYear) reads
    // as not begun, with a warning.
    virtual void readBackup(const SOILWORK_RECORD_T& record);
    // The step's name, begin time, state and tool through the debug print.
    virtual void debugPrint() const;
    // Which skip fraction of the season result the step fills (0 planting, 1 harvest,
    // 2 threshing), kNoSkipPenalty none.
    virtual uint8_t getSkipPenaltyIndex() const { return kNoSkipPenalty; }

    bool hasBegun() const { return mBeginTime >= kNoBeginTime; }
    // Records the work time: when begin hour + work hours lies ahead of the clock, the step is
    // the season result's pending step, and the clock moves on at once when the result allows
    // it for this type. Every evaluation but the waiting step's calls it first.
    void recordFinish();
    // Sets the begin hour once: the current game hour, or during a fast-forward its start
    // plus the hours already skipped.
    void markBeginTime();
    // Stores 1 - progress as the season result's skip fraction of the step; returns the
    // progress.
    float recordSkipPenalty();

    // Posts the warning that the step's deadline is less than a day away, on the frame a new
    // day begins (in play, notices on, once the rice year's story has begun).
    void warnDeadline() const;
    // Replaces the first "~Character~" of a text with the name of the villager who helps in
    // the paddy: the first of Yohamon, Dorad (by story flag), Duvad, Dudavi, Dud and Diveriv
    // who is free and not on an errand; Zuro when none is.
    static void insertHelperName(std::string& text);

    uint8_t mState = kStateCreated;
    uint8_t mTool = 0;
    cSpecTanboSoil* mpSoil = nullptr;  // not owned
    float mBeginTime = 0.0f;           // game hours; below 0.00001: not begun
    uint8_t mbTimeOut = 0;

protected:
    // The deadline's game hour when this step has one that is switched on, else a negative value.
    float getDeadline() const;
};

// The base of the steps the heroine works at a fixed spot with her own timing (seed selection,
// threshing, hulling): how long she has stood at her spot, and how long she has been unsettled.
class iSoilworkPlayer : public iSoilwork {
public:
    // Below this time at her spot (frames) she counts as unsettled.
    static constexpr float kSettleTime = 90.0f;

    using iSoilwork::iSoilwork;

    // The shared update, then, while the farming heroine is in a normal state: the time at
    // her spot and the unsettled time follow her, and her spot is remembered.
    void update() override;
    bool isPlayerStep() const override { return true; }
    // She stands at the spot remembered last frame.
    virtual bool isAtSpot(const tYoruneFarm& heroine) const;

    uint8_t mSpot = 0;
    float mSpotTime = 0.0f;
    float mUnsettledTime = 0.0f;
};

// Runs after the step list when steps timed out in this frame: the type of the last step that
// timed out and the largest deadline index. Deadline 1 on raising seedlings gives the year's
// seedlings; deadline 2 closes the rice year.
void onSoilworkDeadline(uint8_t type, uint8_t index);
