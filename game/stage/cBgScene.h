#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "stage/cBgSceneParam.h"

class tBg;

// A weather state of a stage (rain 2, snow 3); the kinds come with their renderers.
class iBgWeather {
public:
    virtual ~iBgWeather() = default;
    virtual uint8_t getKind() const = 0;
    virtual void update() {}
};

// A stage's scene environment. So far what the stage task drives (the season, weather and
// home level it shows, and the weather list) and the applying half: the scene tables with
// their row picks, the script overrides laid over them, and the setters the script commands
// call.
class cBgScene {
public:
    // Refresh modes: 2 re-applies the tables on the next apply and becomes 0 there.
    enum REFRESH : uint8_t { REFRESH_NONE = 0, REFRESH_ALWAYS = 1, REFRESH_NEXT = 2 };
    // After this many stage frames the tables are re-applied only when something fed them.
    static constexpr uint32_t kFreeApplyFrames = 5;

    explicit cBgScene(tBg* stage) : mpStage(stage) {}
    virtual ~cBgScene();

    void start() { ++mStartCount; }
    void onSeasonChanged() { ++mSeasonChangeCount; }
    void update();

    // Wraps a loaded ".csvbs" table (found in the file manager, resource built) and appends it;
    // a file that is not loaded is logged and nothing is added (null).
    cBgSceneParam* addSceneParam(const std::string& path);
    // Picks and applies every table's rows, then the overrides (see the refresh rule).
    void applyParams();
    // The first table named exactly "Scene.csvbs", or null.
    cBgSceneParam* findMainParam() const;
    const std::vector<std::unique_ptr<cBgSceneParam>>& getSceneParams() const { return mSceneParams; }
    // Whether applyParams would re-apply the tables now.
    bool needsApply() const;

    // --- what the script commands set ---
    void setRefreshMode(uint8_t mode) { mRefreshMode = mode; }
    // The main table's override season, weather and time slot (a slot past Night clears it).
    void setOverrideTime(uint8_t season, uint8_t weather, uint8_t slot);
    // The main table fades to the named extra row over frames; the old "to" row becomes "from".
    void setExRow(const std::string& to, float frames);
    // The main table fades from one named extra row to another over frames.
    void setExRows(const std::string& from, const std::string& to, float frames);
    // An override by target and name (Vx::hashString of the word).
    template <class T>
    void setOverwrite(uint8_t target, const std::string& name, const T& value) {
        mOverwrite.set(target, Vx::hashString(name), value);
    }
    void clearOverwrites() { mOverwrite.clear(); }

    tBg* mpStage;
    cBgSceneParamOw mOverwrite;
    uint8_t mRefreshMode = REFRESH_NEXT;
    uint8_t mSeason = 0;
    uint8_t mWeather = 0;
    uint8_t mHomeLevel = 0;
    std::vector<std::unique_ptr<iBgWeather>> mWeathers;
    uint32_t mStartCount = 0;
    uint32_t mSeasonChangeCount = 0;
    uint32_t mUpdateCount = 0;
    uint32_t mApplyCount = 0;

private:
    std::vector<std::unique_ptr<cBgSceneParam>> mSceneParams;
};
