#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "math/cEasing.h"
#include "stage/cBgSceneParam.h"
#include "stage/iBgSeason.h"

class tBg;
class tVignette;

namespace Vx {
class Task;
class cTexture;
class cToneMap;
class cColorGradient;
class sRenderer;
}  // namespace Vx

// A weather state of a stage (rain 2, snow 3): it owns the weather's renderer task, fades it in
// while the calendar keeps its weather and out once it changes, and owns the weather's sounds and
// effect groups. The scene updates the states each frame and deletes finished ones on the next.
class iBgWeather {
public:
    enum STATE : uint8_t { STATE_NEW = 0, STATE_RUNNING = 1, STATE_LEAVING = 2, STATE_FINISHED = 3 };
    static constexpr int32_t kFadeFrames = 300;

    struct SOUND_T {
        int16_t mIndex = -1;
        int32_t mKey = 0;
    };

    // The renderer is the task manager's when it took it (renderer task list of the stage),
    // else the state's own; either way the state ends it.
    iBgWeather(tBg* stage, Vx::Task* renderer);
    // Kills the renderer, ends the effect groups and stops the sounds at once (handing them to
    // the next stage when it keeps the ambience).
    virtual ~iBgWeather();
    iBgWeather(const iBgWeather&) = delete;
    iBgWeather& operator=(const iBgWeather&) = delete;

    virtual uint8_t getKind() const = 0;
    // Starts a new state, leaves when the weather is another, drops ended groups and sounds.
    virtual void update();
    virtual bool checkFinished();
    // From leaving on: the sounds stop at once.
    virtual void cut();
    // Once: the effect groups and sounds fade out.
    virtual void leave();
    virtual bool isFinished() const;
    virtual void start();

    // Hands the live channels to the next stage when it keeps the ambience; otherwise frames
    // above 0 fade them out (a paused one plays again, its loop ends), 0 stops them.
    void stopSounds(int32_t frames);
    // Live groups of the ids fade out, detached from their owners first when asked.
    static void fadeOutEffectGroups(const std::vector<uint32_t>& ids, bool detach);
    // The weather a stage shows: its scene's script override when that is a kind (0-2), else 0
    // on a TimeDisable stage, else the calendar's.
    static uint8_t currentWeather(const tBg* stage);

    Vx::Task* getRenderer() const { return mpRenderer; }

    tBg* mpStage;
    uint8_t mState = STATE_NEW;
    std::vector<uint32_t> mEffectGroups;
    std::vector<SOUND_T> mSounds;

protected:
    // The renderer's intensity moves one 300th of the step per frame, up while the state runs.
    float stepIntensity(float intensity) const;

private:
    Vx::Task* mpRenderer;
    bool mbOwnsRenderer;
};

// A stage's scene environment: the scene tables with their row picks and the script overrides
// (applied each frame), the light and fog groups it makes at start, the colour grading with its
// per-season tables, the darkness vignette, the ambient loops and the stage's audio level, the
// weather states, the seasonal scenery and the seasonal texture sets. It runs on the stage
// task's thread (its first update); the stage's audio list is guarded by the stage mutex
// because emitters and event effects add to it from their own jobs.
class cBgScene {
public:
    // Refresh modes: 2 re-applies the tables on the next apply and becomes 0 there.
    enum REFRESH : uint8_t { REFRESH_NONE = 0, REFRESH_ALWAYS = 1, REFRESH_NEXT = 2 };
    // After this many stage frames the tables are re-applied only when something fed them.
    static constexpr uint32_t kFreeApplyFrames = 5;
    static constexpr uint8_t kNone = 0xFF;
    // The tone map's exposure entry the vignette darkens through.
    static constexpr uint32_t kToneMapKey = 0x3785CC41u;
    static constexpr uint8_t kSetRingSize = 2;
    static constexpr float kLutFadeFrames = 300.0f;
    static constexpr float kCoverFrames = 30.0f;
    static constexpr float kAmbientRiseFrames = 60.0f;
    static constexpr uint8_t kVignetteTaskList = 11;
    // Ambient sound indices of pool 0 by EnvSound group (-1: none), slot 0 then slot 1.
    static constexpr int16_t kEnvSounds[4][2] = {{-1, -1}, {903, 900}, {897, -1}, {898, -1}};
    static constexpr uint8_t kWindGroup = 1;
    // Vignette strength and tone offset of modes 0 (day), 1 (lit night) and 2 (dark night).
    static constexpr float kVignetteStrength[3] = {0.0f, 0.2f, 1.0f};
    static constexpr float kVignetteTone[3] = {0.0f, 0.0f, -1.0f};
    // The stage task's state bit that lets a seasonal set switch without the cover transition.
    static constexpr uint16_t kStateNoCover = 1u << 11;

    struct AMBIENT_SLOT_T {
        enum : uint8_t { FLAG_CARRIED = 0x01 };
        uint8_t mFlags = 0;
        int32_t mKey = 0;
        int16_t mSound = -1;
    };
    struct SEASON_SET_T {
        uint8_t mIndex = kNone;
        uint8_t mLevel = 0;
    };

    explicit cBgScene(tBg* stage);
    virtual ~cBgScene();
    cBgScene(const cBgScene&) = delete;
    cBgScene& operator=(const cBgScene&) = delete;

    // Stage start: sun angle, fresh light and fog groups, environment cube, colour grading,
    // vignette, ambient loops, the "Filter" object.
    void start();
    // One frame (the stage task skips it while the game clock stands still).
    void update();
    // The stage's seasonal scenery, the season's grading table, the seasonal texture set.
    void onSeasonChanged();
    // The "Filter" object of the stage's BgObject.json into the tone map, bloom, shadows and
    // depth of field. A file without an object "Filter" is logged and changes nothing.
    void readFilter();
    // Lists the channel's key with the stage's sounds (stage gain, once each); any thread.
    void addAudioChannel(int32_t key);
    // A stage change is pending to a stage of the same non-zero ambient group.
    bool keepsEnvSound() const;

    // The seasonal texture set of the season: held back while the in-game process defers
    // reloads; a set already shown is kept; else the older ring entry is released and the set
    // is loaded into it, to be applied once loaded.
    void requestSeasonSet(uint8_t season);
    void releaseSeasonSet(uint8_t entry);
    // Switches the stage models to the loaded set's textures once the stage has run two frames,
    // behind the cover transition.
    void applySeasonSet();
    // The texture tag of a set: the season's name after the level and "-" (level 0: the name).
    static std::string makeSeasonTag(uint8_t index, uint8_t level);
    // The second screen transition (the captured picture) dissolves over frames.
    static void startCoverTransition(float frames);

    // Volumes of the light (slot 0) and strong (slot 1) wind loops for a wind vector's length.
    static void calcWindMix(float windLength, float& light, float& strong);
    // The dark-night easing by the distance to the nearest lit model: whether it applies, and
    // its strength and tone offset.
    static bool calcNearLight(float distance, float& strength, float& tone);

    // --- the scene tables ---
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
    // Sets the stage audio volume at once (frames below 1) or eases it.
    void setStageVolume(float volume, float frames);

    tBg* getStage() const { return mpStage; }
    tVignette* getVignette() const { return mpVignette; }
    std::vector<int32_t> getAudioKeys() const;
    const Vx::cTexture* getEnvCube() const { return mpEnvCube; }

    tBg* mpStage;
    cBgSceneParamOw mOverwrite;
    uint8_t mRefreshMode = REFRESH_NEXT;
    AMBIENT_SLOT_T mAmbient[2];
    Vx::cEasing<float> mStageVolume;
    float mAmbientScale = 1.0f;
    // A script's weather kind: 0-2 force that kind, anything else follows the calendar.
    uint8_t mWeatherOverride = kNone;
    // The season and weather the scene last saw (0xFF before the first).
    uint8_t mSeason = kNone;
    uint8_t mWeather = kNone;
    uint8_t mHomeLevel = 0;
    std::vector<std::unique_ptr<iBgSeason>> mSeasons;
    SEASON_SET_T mSets[kSetRingSize];
    uint8_t mSetHead = 0;
    bool mbReloadPending = false;
    bool mbApplyPending = false;
    std::vector<std::unique_ptr<iBgWeather>> mWeathers;
    Vx::cEasing<float> mLutBlend;
    uint8_t mForcedVignette = kNone;
    uint8_t mVignetteMode = 0;
    uint8_t mVignettePrevious = 0;
    uint16_t mVignetteFrames = 1;
    float mVignetteElapsed = 0.0f;
    // What the last vignette step wrote (strength and tone offset).
    float mVignetteStrength = 0.0f;
    float mVignetteTone = 0.0f;
    uint32_t mStartCount = 0;
    uint32_t mSeasonChangeCount = 0;
    uint32_t mUpdateCount = 0;
    uint32_t mApplyCount = 0;

private:
    // The renderer's filters the scene writes each frame, found again when the renderer
    // changes.
    void findFilters();
    void startAmbient();
    void updateAmbient();
    void updateStageGain(float dt);
    void updateVignette(float dt);
    // The target mode by day and night and the player's light (a forced mode wins).
    uint8_t pickVignetteMode() const;
    // The path of the stage's resource of a name index (cBgDatabase::kResourceIndexNames), or
    // empty.
    std::string resourcePath(uint8_t index) const;

    std::vector<std::unique_ptr<cBgSceneParam>> mSceneParams;
    std::vector<int32_t> mAudioKeys;
    const Vx::cTexture* mpEnvCube = nullptr;
    tVignette* mpVignette = nullptr;
    bool mbOwnsVignette = false;
    Vx::sRenderer* mpRenderer = nullptr;
    uint32_t mFilterGeneration = 0;
    Vx::cColorGradient* mpGradient = nullptr;
    Vx::cToneMap* mpToneMap = nullptr;
};
