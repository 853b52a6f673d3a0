#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "stage/tBgDungeon.h"

class cEventObject;
class cNaturalResource;
class tCatchableObject;

// The heroine's home base and every stage of the home village: a dungeon stage that answers
// isHome, chooses the home music, keeps its season's music object, shows the catchable natural
// resources of its place and starts the collect report when villagers come back from
// gathering.
class tBgHome : public tBgDungeon {
public:
    static constexpr const char* kCollectReportScript = "Script/stage/Mura/CollectReport.vxs";
    // Frames between two collect checks.
    static constexpr float kCollectInterval = 60.0f;
    // From this time of day (of the 360-unit day) items gathered today are reported too.
    static constexpr float kCollectLateAngle = 165.0f;
    // Villagers 0 to kCollectVillagers - 1 report their gathering.
    static constexpr uint8_t kCollectVillagers = 5;
    static constexpr uint16_t kDefaultMusicFade = 15;
    // The music pool's day and night tracks of each season.
    static constexpr uint8_t kSeasonTracks[4][2] = {{1, 2}, {3, 4}, {5, 6}, {7, 8}};
    // Catchables run in the task list of field objects.
    static constexpr uint8_t kCatchableTaskList = 6;

    enum MUSIC_MODE : uint8_t { MUSIC_PLAY = 0, MUSIC_PAUSE = 1, MUSIC_FADE_OUT = 2 };

    explicit tBgHome(cBgDatabase& database);
    ~tBgHome() override;

    void updateA() override;
    void updateB() override;
    void kill() override;
    // The home's season object by the calendar's season (none outside 0-3), then the
    // catchables.
    void createSeason() override;
    bool isHome() const override { return true; }
    // Kills the catchables made before and makes one for every natural resource of this place.
    virtual void createCatchables();

    // The home music from the story flags: an index into the music pool, or 255 for the
    // seasonal music.
    static uint8_t selectHomeBgm();
    // Once a second of stage time (not while a report runs, the screen is covered, or the
    // in-game process is missing or holds stage events): starts the collect report when it is
    // due.
    void checkCollectReport();
    // Whether the report is due now: gathered items wait from another day or from late today,
    // or one of the first villagers is back from gathering.
    static bool isCollectReportDue();
    // Whether a natural resource belongs to this stage's place (its id or one of its two extra
    // ids).
    bool isOwnPlace(const cNaturalResource& resource) const;

    cEventObject* getCollectReport() const { return mpCollectReport.get(); }
    float getCollectTimer() const { return mCollectTimer; }
    // The catchables this stage made; the task scheduler owns them. Scripts may empty the list
    // without killing them.
    std::vector<tCatchableObject*>& getCatchables() { return mCatchables; }

    uint8_t mMusicMode = MUSIC_PLAY;
    uint16_t mMusicFade = kDefaultMusicFade;

protected:
    // Whether an in-game process exists and its clock stands still.
    static bool isClockStopped();
    // The home's part of the second update: dead catchables leave the list and the running
    // report advances, ending with its script.
    void updateHomeB();
    void killCatchables();
    // Queues a catchable with the task scheduler and lists it; without a scheduler it is
    // dropped.
    void addCatchable(std::unique_ptr<tCatchableObject> catchable);

private:
    std::unique_ptr<cEventObject> mpCollectReport;
    float mCollectTimer = 0.0f;
    std::vector<tCatchableObject*> mCatchables;
};
