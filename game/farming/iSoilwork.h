#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "system/Object.h"

class cSpecTanboSoil;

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
    virtual uint8_t getSkipPenaltyIndex() const { return 255; }

    // Posts the warning that the step's deadline is less than a day away, on the frame a new
    // day begins (in play, notices on, once the rice year's story has begun).
    void warnDeadline() const;
    // Replaces the first "~Character~" of a text with the name of the villager who helps in
    // the paddy.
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

// Runs after the step list when steps timed out in this frame: the type of the last step that
// timed out and the largest deadline index. Deadline 1 on raising seedlings gives the year's
// seedlings; deadline 2 closes the rice year.
void onSoilworkDeadline(uint8_t type, uint8_t index);
