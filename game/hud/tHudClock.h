#pragma once
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "math/Color.h"
#include "math/Vector.h"
#include "widget/tHudBase.h"
#include "widget/tHudTexture.h"

// The action HUD's clock face: the sky's colours by the sun angle (degrees: 0 sunrise, 90
// noon, 180 sunset, 270 midnight), stars at night, four drifting clouds, the season's name and
// colour, three markers for the thirds of the season and the weather icon. It fades out while
// a speech balloon covers it. Its parts are widgets of its group found by name at start.
class tHudClock : public Vx::tHudTexture {
public:
    struct KEYFRAME_T {
        uint16_t mAngle = 0;
        Vx::Color mColor;
    };
    struct CLOUD_T {
        Vx::tHudTexture* mpWidget = nullptr;
        bool mbMoving = false;
        float mDepth = 0.0f;  // 0 to 1: deeper is smaller and slower
        float mWait = 0.0f;
    };
    enum PART : uint8_t {
        PART_STAR = 0,
        PART_SKY,
        PART_CLOUD0,
        PART_CLOUD1,
        PART_CLOUD2,
        PART_CLOUD3,
        PART_SEASON,
        PART_DAY1,
        PART_DAY2,
        PART_DAY3,
        PART_COUNT
    };
    static constexpr const char* kPartNames[PART_COUNT] = {"Star",   "Sky",    "Cloud0", "Cloud1", "Cloud2",
                                                           "Cloud3", "Season", "Day1",   "Day2",   "Day3"};
    static constexpr uint32_t kCloudCount = 4;
    static constexpr float kCloudStagger = 150.0f;
    static constexpr float kFadeFrames = 30.0f;
    static constexpr uint32_t kFastFadeScene = 0x400000u;
    static constexpr float kMarkerScale = 0.8f;
    static constexpr float kOtherMarkerScale = 0.64f;
    static constexpr const char* kSeasonNames[4] = {"Spring", "Summer", "Autumn", "Winter"};
    static constexpr const char* kSeasonTextTable = "Text/Game.csvtxt";

    // The weather icon: one or three texture widgets made as children of the clock; they go
    // with the icon.
    class iWeather {
    public:
        enum KIND : uint8_t { KIND_SUN = 0, KIND_CLOUD = 1, KIND_RAIN = 2, KIND_SNOW = 3, KIND_COUNT = 4 };
        virtual ~iWeather();
        virtual uint8_t getKind() const = 0;
        const std::vector<Vx::tHudTexture*>& getWidgets() const { return mWidgets; }
        // Lets the widgets go without killing them (their group has them already).
        void forget() { mWidgets.clear(); }

    protected:
        // A "Texture" child of the clock placed where the icon sits; null when none could be
        // made.
        Vx::tHudTexture* addWidget(tHudClock& clock, const char* texture);
        std::vector<Vx::tHudTexture*> mWidgets;
    };
    class cWeatherSun;
    class cWeatherCloud;
    class cWeatherRain;
    class cWeatherSnow;
    // The icon of a weather code 0-3; null for other codes.
    static std::unique_ptr<iWeather> makeWeather(tHudClock& clock, uint8_t kind);

    tHudClock();
    ~tHudClock() override;
    const char* typeName() const override { return "Clock"; }

    void start() override;
    void updateA() override;
    void updateB() override;
    void kill() override;
    void collectChildren(std::vector<Vx::tHudBase*>& list) override;
    void writeJson(std::string& text, uint8_t depth, std::vector<INNER_HUD_T>& inner) override;
    void readJson(const picojson::object& object) override;

    // The colour of a keyframe table at an angle: smoothed between the last key at or below it
    // and the next, across 360 past the last key and, for a table starting above 0, below the
    // first one as well. White for an empty table.
    static Vx::Color sampleKeyframes(const std::vector<KEYFRAME_T>& keys, float angle);
    // The stars' opacity at a sun angle.
    static float starOpacity(float angle);
    static Vx::Color seasonColor(int32_t season);
    // A keyframe table's member: an array of one object of "angle": "r,g,b,a" lines.
    static void writeKeyframes(std::string& text, const char* name, const std::vector<KEYFRAME_T>& keys,
                               uint8_t depth);
    // Appends the first element's keys (sorted by angle afterwards); false when the member is
    // not an array whose first element is an object.
    static bool readKeyframes(std::vector<KEYFRAME_T>& keys, const picojson::value& member);

    // Start's part lookup, cloud records and default tables, without the refresh.
    void findParts();
    // The season text and colour and the day markers of the date; stores the date key.
    void refreshDate(uint16_t year, int32_t season, int32_t third);
    // One frame of the clouds with a random source in [a, b]; true when a cloud started a pass.
    bool updateClouds(float delta);
    // Deletes the icon unless it shows the code already; makes the code's icon.
    void updateWeather(uint8_t code);
    // The balloon fade of updateB with the answers it asks for given.
    void updateFade(bool visible, bool overBalloon, bool fastScene, float delta);

    std::vector<KEYFRAME_T> mSkyColorTop;
    std::vector<KEYFRAME_T> mSkyColorBottom;
    std::array<CLOUD_T, kCloudCount> mClouds{};
    std::array<Vx::tHudBase*, PART_COUNT> mParts{};
    std::unique_ptr<iWeather> mpWeather;
    int32_t mDateKey = -1;
    bool mbShown = true;
    float mFadeTimer = kFadeFrames;
    Vx::Vec3 mBoxMin{std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::quiet_NaN(),
                     std::numeric_limits<float>::quiet_NaN()};
    Vx::Vec3 mBoxMax{std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::quiet_NaN(),
                     std::numeric_limits<float>::quiet_NaN()};
};

// The clock's half-disc: the sky fan from the horizon colour (colour 1) to the zenith colour
// (colour 0), with the sun and the moon on it cut at its edge.
class tHudClockSky : public Vx::tHudBase {
public:
    struct BODY_T {
        const char* mTexture;
        float mRadius;
        Vx::Vec2 mUvCentre;
        Vx::Vec2 mUvExtent;
    };
    static constexpr BODY_T kSun = {"Hud/Action/Clock/Sun.zktex", 32.0f, {0.375f, 0.375f}, {0.75f, 0.75f}};
    static constexpr BODY_T kMoon = {
        "Hud/Action/Clock/Moon.zktex", 25.3f, {0.296875f, 0.296875f}, {0.59375f, 0.59375f}};
    static constexpr uint32_t kSkyVertices = 17;
    static constexpr uint32_t kBodyVertices = 9;

    struct POINT_T {
        Vx::Vec2 mPosition;
        Vx::Vec2 mUv;
    };

    ~tHudClockSky() override;
    const char* typeName() const override { return "ClockSky"; }
    void render() override;

    // The sky fan in the widget's frame: the centre, then 16 rim points; colour per vertex.
    static void buildSky(float w, float h, Vx::Color zenith, Vx::Color horizon, Vx::Vec2 points[kSkyVertices],
                         Vx::Color colors[kSkyVertices]);
    // Body j (0 sun, 1 moon) at a sun angle: its opacity before the widget's, and its fan
    // clipped to the half-disc of half sizes w and h.
    static float buildBody(uint32_t j, float angle, float w, float h, POINT_T points[kBodyVertices]);
};
