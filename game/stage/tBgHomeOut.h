#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "math/Quaternion.h"
#include "math/cEasing.h"
#include "stage/cBgHasa.h"
#include "stage/cBgShikonManager.h"
#include "stage/cBgToi.h"
#include "stage/iBHO_GuideCursor.h"
#include "stage/tBgHome.h"
#include "stage/tSoil.h"
#include "stage/tTanbo.h"
#include "stage/tWaterFlat.h"

class cBgModel;
class cBgObjectModel;
class cEventObject;
namespace Zarnik {
struct JOINT_INSTANCE_T;
}

// The village outdoor stage, where the farming half of the game is played. It shows the paddy
// as the game state has it: the rice, the soil and the flat water at the field origin, the
// paddy's event scripts, the drying racks, the water gates with the water information label,
// the water wheel, the light stand's lamp, the winter insects and a music point that fades
// with the heroine's distance.
//
// The rice, soil and water tasks are held by the stage until start queues them in the stage's
// task list; from then on the scheduler owns them and the stage keeps pointers until kill.
class tBgHomeOut : public tBgHome {
public:
    static constexpr Vx::Vec3 kFieldOrigin{0.0f, 2024.0f, 0.0f};
    static constexpr float kSoilDepth = 12.0f;
    static constexpr float kWaterEmpty = 2019.0f;
    static constexpr float kWaterRange = 50.0f;
    static constexpr float kShallowVolume = 0.05f;
    static constexpr float kMinVolume = 0.00001f;
    static constexpr float kPaddyEventRaise = 20.0f;
    static constexpr Vx::Vec3 kPaddyEventSize{500.0f, 250.0f, 500.0f};
    static constexpr const char* kPaddyScripts[3] = {
        "Script/process/Tanbo/Tanbo.vxs", "Script/process/Tanbo/Ine.vxs", "Script/process/Tanbo/Soil.vxs"};
    static constexpr uint8_t kPeriodCount = 8;
    static constexpr uint8_t kWeatherColumns = 3;
    static constexpr const char* kPeriodNames[kPeriodCount] = {"Dawn",    "Sunrise", "Morning", "Afternoon",
                                                               "SunsetY", "SunsetR", "Dusk",    "Night"};
    static constexpr const char* kColumnNames[kWeatherColumns] = {"Sun", "Clo", "Bla"};
    static constexpr const char* kEnvSphereFormat = "Model/Bg/Mura/Soto/Mura_EnvS/%s_%s_EnvSphere.zktex";
    static constexpr const char* kAlgaTextures[4] = {
        "Model/Bg/Mura/Tanbo/TA_Water/TA_Water_Alga_Diffuse.zktex",
        "Model/Bg/Mura/Tanbo/TA_Water/TA_Water_Alga_Normal.zktex",
        "Model/Bg/Mura/Tanbo/TA_Water/TA_Water_Alga_Roughness.zktex",
        "Model/Bg/Mura/Tanbo/TA_Water/TA_Water_Alga_Mask.zktex"};
    // Soilwork steps in which the racks hang (7) and dry (8) the rice.
    static constexpr uint8_t kStepHanging = 7;
    static constexpr uint8_t kStepDrying = 8;
    static constexpr const char* kRackMeshNames[4] = {"Ine_Set_A", "Himo_A", "Ine_Set_B", "Himo_B"};
    // The water information label.
    static constexpr const char* kWaterInfoSkill = "Ikusei_WaterInfo";
    static constexpr uint8_t kSoilworkSkillCategory = 8;
    static constexpr uint32_t kLabelHudFlags = 0x1000 | 0x4000;
    static constexpr uint16_t kLabelPriority = 4129;
    static constexpr uint8_t kLabelAlign = 3;
    static constexpr uint32_t kLabelColorTo = 0xFF90BCFFu;
    static constexpr float kLabelColorFrames = 40.0f;
    static constexpr Vx::Vec3 kLabelPositions[2] = {{430.0f, 2050.0f, 300.0f}, {-430.0f, 2050.0f, -300.0f}};
    static constexpr const char* kSwingNames[5] = {"Cold", "Cool", "Normal", "Warm", "Hot"};
    static constexpr float kLampGround = 1700.0f;
    // The water wheel.
    static constexpr const char* kWheelJoint = "Suisya";
    static constexpr const char* kWheelSplash = "Effect/Common/Stage/Home/SuishaSplash.eft";
    static constexpr Vx::Vec3 kWheelSplashPoint{215.0f, -26.0f, 131.0f};
    static constexpr float kWheelTurnsPerSecond = 0.06f;
    struct WHEEL_SOUND_T {
        uint16_t mSound;
        Vx::Vec3 mPoint;
        float mDistance;
        uint8_t mMode;
    };
    static constexpr WHEEL_SOUND_T kWheelSounds[2] = {{974, {215.0f, -26.0f, 131.0f}, 800.0f, 2},
                                                      {973, {215.0f, 108.0f, 0.0f}, 650.0f, 2}};
    static constexpr int32_t kWheelSoundFade = 30;
    // The distance music is entry 41 of the music pool.
    static constexpr uint16_t kDistanceMusic = 41;
    static constexpr const char* kHamushiEffect = "Effect/Common/Stage/Home/Hamushi.eft";
    // Catchables: plums sit on the plum trees, raised; the kind 0x0E5C9899 is not shown here.
    static constexpr uint32_t kKindUme = 0x48C2FE79u;
    static constexpr uint32_t kKindHidden = 0x0E5C9899u;
    static constexpr float kPlumRaise = 100.0f;
    static constexpr const char* kPlumModel = "Tree_Ume.zkmdl";
    // The animals.
    static constexpr uint32_t kKindKamo = 0x45BBB0D2u;
    static constexpr uint32_t kKindUshi = 0x874DD999u;
    static constexpr uint32_t kKindInu = 0xE35E4855u;
    static constexpr uint8_t kDucksKept = 10;
    static constexpr const char* kDuckPenName = "KamoSaku";
    static constexpr const char* kDuckDoorName = "AigamoDoor";
    static constexpr Vx::Vec3 kDuckPenFallback{0.0f, 2020.0f, 0.0f};
    static constexpr float kDuckPenRadiusMin = 30.0f;
    static constexpr float kDuckPenRadiusMax = 80.0f;
    static constexpr float kDuckPaddyRadiusMin = 50.0f;
    static constexpr float kDuckPaddyRadiusMax = 400.0f;
    static constexpr float kDuckPaddyHeight = 2020.0f;
    static constexpr float kDoorClosedHeight = 1877.0f;
    static constexpr float kDoorRise = 9.0f;
    static constexpr float kDoorTilt = -90.0f;
    static constexpr uint8_t kGrowingStep = 5;
    struct DOOR_PROMPT_T {
        const char* mTable;
        const char* mCode;
    };
    static constexpr DOOR_PROMPT_T kDoorPrompts[3] = {{"Text/Event/Common.csvtxt", "InRangeAction_Look"},
                                                      {"Text/Tanbo/Tanbo.csvtxt", "AigamoDoor_Open"},
                                                      {"Text/Tanbo/Tanbo.csvtxt", "AigamoDoor_Close"}};
    static constexpr Vx::Vec3 kOxPosition{-279.0f, 1876.0f, -1697.0f};
    static constexpr float kOxRotation = 180.0f;
    static constexpr int16_t kOxNightAction = 242;
    static constexpr const char* kWelcomeFrom = "WorldMap";
    static constexpr const char* kWelcomeLocator = "WelcomeDogLocator";
    static constexpr const char* kEntranceLocator = "Entrance";
    static constexpr float kWelcomeFrames = 180.0f;
    static constexpr float kWelcomeDistance = 500.0f;

    // The water's values for a paddy water volume and green-algae amount.
    struct WATER_VALUES_T {
        float mHeight;
        float mShallow;
        float mAlgae;
        bool mbVisible;
    };
    struct MUSIC_POINT_T {
        Vx::Vec3 mPosition;
        float mRadius;
        float mExponent;
    };
    struct WATER_WHEEL_T {
        iBgObject* mpObject = nullptr;
        cBgModel* mpModel = nullptr;
        int32_t mJoint = -1;
        Vx::Quaternion mRest;
        uint32_t mSplash = 0;
        std::array<int32_t, 2> mChannels{};
    };

    explicit tBgHomeOut(cBgDatabase& database);
    ~tBgHomeOut() override;

    bool load() override;
    void start() override;
    void updateA() override;
    void updateB() override;
    void draw() override;
    void kill() override;
    void createSeason() override;
    void placeAnimals() override;
    bool isHomeOut() const override { return true; }
    void createCatchables() override;

    // The stage as the village outdoor stage: live (state below 2) and answering isHomeOut;
    // null otherwise.
    static tBgHomeOut* asHomeOut(tBg* task);

    // --- what scripts call ---
    cEventObject* getPaddyEvent() const { return mpPaddyEvents[0].get(); }
    cEventObject* getPaddyEventAt(size_t i) const {
        return i < mpPaddyEvents.size() ? mpPaddyEvents[i].get() : nullptr;
    }
    // A point exists already: it stays as it is.
    void setMusicPoint(float x, float y, float z, float radius, float exponent);
    // The music keeps its last volume.
    void clearMusicPoint() { mpMusicPoint.reset(); }
    // --- the village animals and the duck door (tBgHomeOutAnimals.cpp) ---
    // Poses the door from the door bit, then, in the game with the livestock shed open and the
    // ducks renewed, makes ducks until kDucksKept live ones stand at the pen or in the paddy.
    void spawnDucks();
    // Moves the ox to its place, or makes it there, with the action of the time of day; false
    // outside the game or while the ox is not open.
    bool spawnOx();
    // Coming from the world map, just arrived near the entrance: the dog of the day waits at the
    // welcome point.
    void welcomeDog();
    // Snaps the door to the door bit and ends every live duck of the first team.
    void resetAigamoDoor();
    // Eases the door toward the target (0 closed, 1 open) over the frames; the first update
    // moves it.
    void moveAigamoDoor(float target, int32_t frames, uint8_t curve = 0, float param = 0.0f);
    // The pen's door height and tilt from the door value; nothing without the pen.
    void applyAigamoDoor();
    // Frame steps: the door's prompt by the paddy's step and the door bit, the door's easing,
    // and the ox's action when day and night change.
    void updateDoorPrompt();
    void updateDoorMotion(float dt);
    void updateOxAtDayNight();
    // The door state a prompt row stands for: 0 look, 1 open, 2 close.
    static uint8_t selectDoorState(uint8_t paddyStep, bool doorOpen);

    // --- parts of the frame ---
    // The "Water" block of the stage definition, and "WaterHigh" over it at quality 1.
    void readWaterSettings();
    void updateRacks();
    void updateWaterInfoLabel(uint8_t activeGate);
    void updateLightStand();
    void updateWaterWheel();
    void stopWaterWheelSplash();
    void updateDistanceMusic();
    void updateWater();

    // --- rules, for the tests and the benchmark ---
    static WATER_VALUES_T calcWater(float volume, float algae);
    // The environment-sphere column of a weather (0 fine, 1 cloudy, 2 rain and 3 snow share).
    static uint8_t weatherColumn(uint8_t weather);
    // The swing band of a water temperature's difference from the climate's: 0 Cold .. 4 Hot.
    static uint8_t swingBand(float difference);
    // The distance music's volume; a radius below 1e-5 gives 0.
    static float calcDistanceMusicVolume(float distance, float radius, float exponent);
    // The label's text from the "WaterInfo" format, the volume and the temperature's texts.
    static std::string makeWaterInfoText(std::string format, float volume, const std::string& temperature,
                                         const std::string& swing);
    // One table for every village: environment-sphere texture ids by period and column, and
    // the rack meshes (set A rice, set A rope, set B rice, set B rope; -1 when missing).
    static const std::array<std::array<uint32_t, kWeatherColumns>, kPeriodCount>& getEnvSpheres();
    static const std::array<int32_t, 4>& getRackMeshes();

    tTanbo* getTanbo() const { return mpTanbo; }
    tSoil* getSoil() const { return mpSoil; }
    tWaterFlat* getWater() const { return mpWater; }
    const std::vector<cBgHasa>& getRacks() const { return mRacks; }
    std::vector<cBgHasa>& editRacks() { return mRacks; }
    iBHO_GuideCursor* getSoilworkCursor() const { return mpSoilworkCursor.get(); }
    iBHO_GuideCursor* getManuringCursor() const { return mpManuringCursor.get(); }
    const std::vector<std::unique_ptr<cBgToi>>& getGates() const { return mGates; }
    iBgObject* getLightStand() const { return mpLightStand; }
    iBgObject* getDuckPen() const { return mpDuckPen; }
    const WATER_WHEEL_T& getWaterWheel() const { return mWheel; }
    const MUSIC_POINT_T* getMusicPoint() const { return mpMusicPoint.get(); }
    uint32_t getWaterInfoLabel() const { return mWaterInfoLabel; }
    uint8_t getLastPeriod() const { return mLastPeriod; }
    uint8_t getReflectionWeather() const { return mReflectionWeather; }
    uint8_t getPrevReflectionWeather() const { return mPrevReflectionWeather; }
    bool hasResumeHook() const { return mResumeHook != kNoHook; }
    cBgShikonManager* getShikonManager() const { return mpShikon.get(); }

    uint8_t mDoorState = 0;
    Vx::cEasing<float> mDoorEasing;
    // The prompt text of the door's current state, as the in-range action shows it.
    std::string mDoorPrompt;

    // How often the villager state asked for new ducks and a door reset.
    uint32_t mSpawnDucksCount = 0;
    uint32_t mResetAigamoDoorCount = 0;

private:
    static constexpr size_t kNoHook = static_cast<size_t>(-1);

    void killWaterInfoLabel();
    void updateWinterInsects(uint8_t lastSeason, uint8_t season);

    std::array<std::unique_ptr<cEventObject>, 3> mpPaddyEvents;
    iBgObject* mpLightStand = nullptr;
    iBgObject* mpDuckPen = nullptr;
    // Held until start queues them; the pointers stay until kill.
    std::unique_ptr<tTanbo> mpTanboHeld;
    std::unique_ptr<tSoil> mpSoilHeld;
    std::unique_ptr<tWaterFlat> mpWaterHeld;
    tTanbo* mpTanbo = nullptr;
    tSoil* mpSoil = nullptr;
    tWaterFlat* mpWater = nullptr;
    uint8_t mLastPeriod = 0xFF;
    uint8_t mReflectionWeather = 0;
    uint8_t mPrevReflectionWeather = 0;
    uint32_t mWaterInfoLabel = 0;
    std::vector<cBgHasa> mRacks;
    std::vector<std::unique_ptr<cBgToi>> mGates;
    WATER_WHEEL_T mWheel;
    std::unique_ptr<cBgShikonManager> mpShikon;
    std::unique_ptr<cBHO_GuideCursor_Soilwork> mpSoilworkCursor;
    std::unique_ptr<cBHO_GuideCursor_Manuring> mpManuringCursor;
    std::unique_ptr<MUSIC_POINT_T> mpMusicPoint;
    // The entry this stage added to the in-game process's resume callbacks.
    size_t mResumeHook = kNoHook;
    // The season the last createSeason saw (0xFF before the first).
    uint8_t mSeenSeason = 0xFF;
    // The program-wide rack mesh table was filled from this village's racks.
    bool mbRackMeshesFound = false;
};
