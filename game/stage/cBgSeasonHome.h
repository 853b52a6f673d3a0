#pragma once
#include <cstdint>

#include "audio/cAudioSync.h"
#include "math/Vector.h"
#include "math/cRangeValue.h"
#include "stage/iBgSeason.h"

class tBgHome;

// The seasonal objects of the home village's stages.
//
// cBgSeasonHome is the home music of every home stage: a day and a night track of the season
// playing together and cross-fading at dusk and dawn, or a fixed story track, steered every
// frame by the owner's music mode (play, pause, stop). Indoors it also plays a four-channel
// ambience around the listener that changes between day and night. When a season hands over to
// the next, the old object's music fades out while the new one's fades in; older objects lose
// their music at once so that at most two play. Leaving for a stage that keeps the home music
// lets the tracks run on for the next stage's object to take over.
class cBgSeasonHome : public iBgSeason {
public:
    static constexpr uint8_t kNoSeason = 0xFF;
    static constexpr uint16_t kNoSound = 0xFFFF;
    // selectHomeBgm's answer for the seasonal day and night tracks.
    static constexpr uint8_t kSeasonalMusic = 255;
    static constexpr int32_t kMusicFadeFrames = 300;
    // The ambience fades in faster while the screen's colour fade hides the change.
    static constexpr int32_t kCoveredFadeFrames = 60;
    static constexpr uint32_t kAmbienceFlags = 13;
    static constexpr uint8_t kAmbienceChannels = 4;
    // Pool 0 ambience by season and day (0) or night (1).
    static constexpr uint16_t kAmbience[4][2] = {{932, 933}, {937, 938}, {926, 927}, {kNoSound, kNoSound}};
    struct AMBIENCE_POSITION_T {
        float mPan;        // -1 left .. 1 right
        float mFrontRear;  // -1 rear .. 1 front
    };
    static constexpr AMBIENCE_POSITION_T kAmbiencePositions[kAmbienceChannels] = {
        {-1.0f, 1.0f}, {1.0f, 1.0f}, {-1.0f, -1.0f}, {1.0f, -1.0f}};

    cBgSeasonHome(tBg* stage, uint8_t season, uint16_t dayTrack, uint16_t nightTrack);
    // Hands the music on when the next stage keeps the home music; otherwise the music set
    // stops what it still holds, and the base the ambience.
    ~cBgSeasonHome() override;

    uint8_t getSeason() const override { return mSeason; }
    // The base steps, then, running and from the owner's second frame, the music mode.
    void update() override;
    // Fades the ambience once, then every music channel, over kMusicFadeFrames.
    void leave() override;
    // Not while a music channel lives; otherwise the base rule.
    bool isFinished() const override;
    // Indoors: the ambience of the other half of the day fades out and this half's fades in.
    void onDayNightChanged() override;

    // The music modes.
    void playMusic();
    void pauseMusic();
    void stopMusic();
    void startMusic();

    tBgHome* getHome() const;
    // Whether a music channel of the set is still live.
    bool hasLiveMusic() const;

    uint8_t mSeason;
    Vx::cAudioSync mMusic;
    uint16_t mDayTrack;
    uint16_t mNightTrack;
};

// The village outdoors' season: the home music without a season number (the concrete seasons
// answer theirs), the twilight crows over the whole village and the fixed sounds each season
// places.
class iBgSeasonHomeOut : public cBgSeasonHome {
public:
    // The crows: interval, radius, height and pitch of the common emitter.
    static constexpr uint16_t kCrowSound = 922;

    iBgSeasonHomeOut(tBg* stage, uint16_t dayTrack, uint16_t nightTrack);

    // A looping ambient sound at a point, kept as a stage sound whose volume follows the day
    // (FLAG_DAY_BOUND) or the night (FLAG_NIGHT_BOUND); a sound that does not start is skipped.
    void playFixed(uint16_t sound, const Vx::Vec3& point, float distance, uint32_t dayNight,
                   const Vx::cRangeValue<float>& volume);
    // A cylinder emitter around the origin, added to the owner's emitters.
    void addCylinder(uint16_t sound, uint16_t intervalMin, uint16_t intervalMax, float radiusMin,
                     float radiusMax, float heightMin, float heightMax, float pitchMin, float pitchMax,
                     float maxDistance, int8_t season, int8_t time);
};

class cBgSeasonHomeOutSpring : public iBgSeasonHomeOut {
public:
    static constexpr const char* kFireflyEffect = "Effect/Common/Stage/Home/Hotaru.eft";
    static constexpr Vx::Vec3 kFireflyPoint{0.0f, 2020.0f, 0.0f};

    explicit cBgSeasonHomeOutSpring(tBg* stage);
    // The fireflies end at once.
    ~cBgSeasonHomeOutSpring() override;
    uint8_t getSeason() const override { return 0; }
    // The home's change, then the fireflies fade and, at night, come anew.
    void onDayNightChanged() override;

    uint32_t mFirefly = 0;
};

class cBgSeasonHomeOutSummer : public iBgSeasonHomeOut {
public:
    static constexpr Vx::Vec3 kCicadaPoints[8] = {{-1038.0f, 2366.0f, 1190.0f}, {-1359.0f, 2549.0f, 549.0f},
                                                  {1725.0f, 2183.0f, -1032.0f}, {1332.0f, 2395.0f, 275.0f},
                                                  {1345.0f, 2541.0f, 1755.0f},  {-914.0f, 2256.0f, -1018.0f},
                                                  {605.0f, 2128.0f, -1811.0f},  {686.0f, 1526.0f, 2102.0f}};
    static constexpr uint16_t kCicadaSounds[3] = {940, 941, 942};

    explicit cBgSeasonHomeOutSummer(tBg* stage);
    uint8_t getSeason() const override { return 1; }
};

class cBgSeasonHomeOutAutumn : public iBgSeasonHomeOut {
public:
    static constexpr uint8_t kGroundSoundCount = 16;
    static constexpr uint16_t kGroundSounds[4] = {924, 928, 929, 930};
    // The disc the ground sounds are scattered over, dropped from kGroundDropHeight.
    static constexpr float kGroundCentreX = 307.0f;
    static constexpr float kGroundCentreZ = 87.0f;
    static constexpr float kGroundRadius = 2045.0f;
    static constexpr float kGroundDropHeight = 2200.0f;

    explicit cBgSeasonHomeOutAutumn(tBg* stage);
    uint8_t getSeason() const override { return 2; }
};

class cBgSeasonHomeOutWinter : public iBgSeasonHomeOut {
public:
    explicit cBgSeasonHomeOutWinter(tBg* stage);
    uint8_t getSeason() const override { return 3; }
};
