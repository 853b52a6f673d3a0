#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class tBg;

// A weather state of a stage (rain 2, snow 3); the kinds come with their renderers.
class iBgWeather {
public:
    virtual ~iBgWeather() = default;
    virtual uint8_t getKind() const = 0;
    virtual void update() {}
};

// A stage's scene environment. So far what the stage task drives: the scene tables it was
// given (their paths kept), the season, weather and home level it shows, and the weather
// list. Picking rows and pushing them into lights, fog and filters come with the scene tables.
class cBgScene {
public:
    explicit cBgScene(tBg* stage) : mpStage(stage) {}
    virtual ~cBgScene() = default;

    void start() { ++mStartCount; }
    void onSeasonChanged() { ++mSeasonChangeCount; }
    void update();
    // Keeps the table's path; the table is read with the scene tables.
    void addSceneParam(const std::string& path) { mSceneParams.push_back(path); }
    const std::vector<std::string>& getSceneParams() const { return mSceneParams; }

    tBg* mpStage;
    uint8_t mSeason = 0;
    uint8_t mWeather = 0;
    uint8_t mHomeLevel = 0;
    std::vector<std::unique_ptr<iBgWeather>> mWeathers;
    uint32_t mStartCount = 0;
    uint32_t mSeasonChangeCount = 0;
    uint32_t mUpdateCount = 0;

private:
    std::vector<std::string> mSceneParams;
};
