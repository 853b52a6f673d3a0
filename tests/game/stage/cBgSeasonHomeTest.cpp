/*
 * Checks the objects that give a home or village stage its music, ambience, emitters and fireflies
 * for one season. Some tests build a season object directly and look at what its constructor or
 * startMusic did; others put it in the scene's list and let updateA drive it, or let the calendar
 * create it. Results are read from the sound engine's channels, found through the keys the objects
 * keep. A key can outlive its channel, so lookups may give null. The final test joins these parts
 * and runs the village from spring into summer and on to its end.
 */
#include "stage/cBgSeasonHome.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "audio/cAudioChannel.h"
#include "collision/cCollisionGridWriter.h"
#include "collision/cResourceCollisionGrid.h"
#include "effect/cEftGroup.h"
#include "game/stage/StageTestSupport.h"
#include "game/stage/VillageFixture.h"
#include "graphics/cColorFade.h"
#include "stage/cBgSound.h"
#include "stage/iBgSoundEmitter.h"
#include "stage/tBgHome.h"
#include "state/cSpecEvent.h"
#include "system/cRandomPool.h"
#include "system/sTask.h"

namespace yoha::test {
namespace {

// The hours passed to setHour, noon for the day's tracks and sounds and midnight for the night's.
constexpr float kDayHour = 12.0f;
constexpr float kNightHour = 0.0f;
// A channel started silent sits just above 0.
constexpr float kSilent = 0.001f;

// A flat floor at height y over x and z in [-size, size], as a grid file the collision writer
// makes and the program's reader reads back.
std::unique_ptr<Vx::cResourceCollisionGrid> makeFloorGrid(float y, float size) {
    // Four corners and two triangles, 0 1 2 and 0 2 3, which share the diagonal and so cover the
    // square without a gap. A size of 1000 gives a floor from -1000 to 1000 on both axes.
    const std::string lo = std::to_string(-size);
    const std::string hi = std::to_string(size);
    const std::string h = std::to_string(y);
    const std::string text = "v " + lo + " " + h + " " + lo + "\nv " + lo + " " + h + " " + hi + "\nv " + hi +
                             " " + h + " " + hi + "\nv " + hi + " " + h + " " + lo + "\nt 0 1 2\nt 0 2 3\n";
    const std::vector<tools::CollisionOwnerDesc> owners = tools::parseCollisionText(text);
    const auto header = tools::headerAround(owners, 250.0f, 0);
    const std::unique_ptr<Vx::cResourceCollisionGrid> built = tools::buildCollisionGrid(header, owners);
    const std::vector<uint8_t> bytes = tools::writeCollisionGrid(*built);
    return std::make_unique<Vx::cResourceCollisionGrid>(bytes.data(), bytes.size(),
                                                        "CollisionFieldStatic.col");
}

// Home stages built from their database alone, with the story flags that choose the home
// music (free play: the seasonal tracks) and the calendar by the hour.
class SeasonHomeTest : public VillageFixture {
protected:
    // Free play is switched on and the hour set to noon, so a test that changes neither gets the
    // seasonal tracks by day. The firefly effect is registered under the name the spring object
    // asks for, as it could not be shown otherwise.
    void SetUp() override {
        VillageFixture::SetUp();
        mRandom = std::make_unique<Vx::cRandomPool>(1, 777u);
        mGameEffect->addResource(Vx::hashString(cBgSeasonHomeOutSpring::kFireflyEffect),
                                 makeEffect({{Vx::EFT_KIND_RING, 0, 2, 30000, 2}}));
        setFlags({"FreePlay,bool,0,1,-", "205_Dinner,bool,0,1,-"});
        setFreePlay(true);
        setHour(kDayHour);
    }
    // The homes go first, while the sound engine and the calendar of the base fixture still exist,
    // because the season objects in their scenes stop sounds and effects when they are destroyed.
    void TearDown() override {
        mHomes.clear();
        mRandom.reset();
        VillageFixture::TearDown();
    }

    void setFreePlay(bool on) { mSpec->getEvent()->setFlagByName("FreePlay", on); }
    // The hour alone does not move the sun. updateSun has to follow before the next stage update
    // for day or night to change.
    void setHour(float hour) {
        mDate->mDate.mTime = hour;
        mDate->updateSun();
    }
    tBgHome& makeHomeStage(bool indoor = false) {
        // Each home gets a database of its own, Room0, Room1 and so on. They are held by pointer,
        // so the reference given to the stage stays valid when the vector grows.
        mDatabases.push_back(makeStageDatabase("Room" + std::to_string(mDatabases.size())));
        // The flag is set before the stage is built from the database.
        if (indoor) mDatabases.back()->mStageFlags |= cBgDatabase::FLAG_INDOOR;
        mHomes.push_back(std::make_unique<tBgHome>(*mDatabases.back()));
        return *mHomes.back();
    }
    cBgSeasonHome& addSeason(tBgHome& home, uint8_t season) {
        // Puts a season in the scene without waiting for the calendar. The two tracks come from
        // the season's table row, the day track first and the night track second.
        auto object = std::make_unique<cBgSeasonHome>(&home, season, tBgHome::kSeasonTracks[season][0],
                                                      tBgHome::kSeasonTracks[season][1]);
        // The reference stays good after the move below because the object itself does not move.
        // From then on the scene owns it and clearing the scene's list ends it.
        cBgSeasonHome& added = *object;
        home.getScene()->mSeasons.push_back(std::move(object));
        return added;
    }
    Vx::cAudioChannel* channel(int32_t key) const { return mSounds->engine->findChannel(key); }
    // Gives one entry per key, with null for a channel that has already gone, so positions still
    // match day and night track. Callers check for null before use.
    std::vector<Vx::cAudioChannel*> music(const cBgSeasonHome& season) const {
        std::vector<Vx::cAudioChannel*> channels;
        for (const int32_t key : season.mMusic.getSerials()) channels.push_back(channel(key));
        return channels;
    }
    // The live channels of the stage's season objects' ambience that play the sound.
    std::vector<Vx::cAudioChannel*> ambience(const iBgSeason& season, uint16_t sound) const {
        std::vector<Vx::cAudioChannel*> channels;
        for (const int32_t key : season.mSoundIds) {
            Vx::cAudioChannel* live = channel(key);
            if (live && live->getSoundId() == sound) channels.push_back(live);
        }
        return channels;
    }
    // Counts over the whole engine and not over one season's keys, so it also finds a story track
    // or a track started twice. Music is told from other sounds by its pool, number 1.
    size_t countLiveMusic() const {
        size_t n = 0;
        for (const Vx::cAudioChannel* live : mSounds->engine->getChannels()) {
            if (live->isLiveChannel() && live->getPool() == &mSounds->front->getPool(1)) ++n;
        }
        return n;
    }

    std::unique_ptr<Vx::cRandomPool> mRandom;
    // Declared before the homes so that it is destroyed after them, since each stage was built
    // from a database held here.
    std::vector<std::unique_ptr<cBgDatabase>> mDatabases;
    std::vector<std::unique_ptr<tBgHome>> mHomes;
};

// The night flag is reported on the first frame, the music waits for the second; pause and play
// fade over the stage's music fade and play keeps the track of the time of day.
TEST_F(SeasonHomeTest, SeasonalMusicStartsOnTheSecondFrameAndFollowsTheMusicMode) {
    tBgHome& home = makeHomeStage();
    // Only one frame is run here, because the object reports day or night on its first and starts
    // no music before its second.
    home.updateA();
    // The scene's first update meets the calendar's season and has the stage make its object.
    ASSERT_EQ(home.getScene()->mSeasons.size(), 1u);
    auto* made = dynamic_cast<cBgSeasonHome*>(home.getScene()->mSeasons[0].get());
    ASSERT_NE(made, nullptr);
    cBgSeasonHome& spring = *made;
    EXPECT_EQ(spring.mState, iBgSeason::STATE_RUNNING);
    EXPECT_EQ(spring.mNight, 0) << "the day was reported";
    EXPECT_EQ(countLiveMusic(), 0u);

    // Both tracks start together on this frame. The night track runs along almost silent, so a
    // later change of track is a fade and not a new start.
    home.updateA();
    std::vector<Vx::cAudioChannel*> tracks = music(spring);
    ASSERT_EQ(tracks.size(), 2u);
    ASSERT_NE(tracks[0], nullptr);
    ASSERT_NE(tracks[1], nullptr);
    EXPECT_EQ(tracks[0]->getSoundId(), 1);
    EXPECT_EQ(tracks[1]->getSoundId(), 2);
    EXPECT_EQ(tracks[0]->mVolume.mCurrent, 1.0f) << "alone: the day track at once";
    EXPECT_LT(tracks[1]->mVolume.mCurrent, kSilent);

    home.mMusicMode = tBgHome::MUSIC_PAUSE;
    // The fade length is in frames: 15 makes the pause rate -1/15 a frame, and play turns it to
    // +1/15.
    home.mMusicFade = 15;
    home.updateA();
    for (const Vx::cAudioChannel* track : tracks) {
        EXPECT_TRUE(track->mFlags.load() & Vx::cAudioChannel::FLAG_PAUSE_FADE);
        EXPECT_FLOAT_EQ(track->mPauseRate, -1.0f / 15.0f);
    }
    home.mMusicMode = tBgHome::MUSIC_PLAY;
    home.updateA();
    for (const Vx::cAudioChannel* track : tracks) {
        EXPECT_FALSE(track->mFlags.load() & Vx::cAudioChannel::FLAG_PAUSE_FADE);
        EXPECT_FLOAT_EQ(track->mPauseRate, 1.0f / 15.0f);
    }
    EXPECT_EQ(spring.mMusic.getSelectedTrack(), 0);
    // The same channel pointers in the same order prove that the paused tracks went on.
    EXPECT_EQ(music(spring), tracks) << "resumed, not restarted";

    // Nightfall crosses the two tracks over 300 frames. This frame just sets the targets, 1 for
    // the night track and 0 for the day track, so end values are checked and not current ones.
    setHour(kNightHour);
    home.updateA();
    EXPECT_EQ(spring.mMusic.getSelectedTrack(), 1);
    EXPECT_EQ(tracks[1]->mVolume.mEnd, 1.0f);
    EXPECT_EQ(tracks[1]->mVolume.mDuration, 300.0f);
    EXPECT_EQ(tracks[0]->mVolume.mEnd, 0.0f);

    // The object forgets its keys at once, while the channel itself still fades out at -1/15 a
    // frame. The channel pointer kept by the test is what makes that visible.
    home.mMusicMode = tBgHome::MUSIC_FADE_OUT;
    home.updateA();
    EXPECT_TRUE(spring.mMusic.getSerials().empty());
    EXPECT_FLOAT_EQ(tracks[0]->mStopRate.load(), -1.0f / 15.0f);
}

// A story track: stop with fade 0 ends it at once; one that pause held stays paused in play.
TEST_F(SeasonHomeTest, FixedTrackStopsAtOnceAndStaysPausedInPlay) {
    // Without free play a fixed track from the music pool is chosen in place of the season's pair.
    setFreePlay(false);  // before the dinner: music entry 0
    ASSERT_EQ(tBgHome::selectHomeBgm(), 0);
    tBgHome& home = makeHomeStage();
    cBgSeasonHome& spring = addSeason(home, 0);
    home.updateA();
    home.updateA();
    Vx::cAudioChannel* story = mSounds->engine->findChannelBySound(mSounds->front->getPool(1).getEntry(0));
    ASSERT_NE(story, nullptr);
    // The fixed track is not listed among the season's own serials, so the test finds it through
    // its pool entry.
    EXPECT_TRUE(spring.mMusic.getSerials().empty());

    home.mMusicMode = tBgHome::MUSIC_PAUSE;
    home.updateA();
    EXPECT_TRUE(story->mFlags.load() & Vx::cAudioChannel::FLAG_PAUSE_FADE);
    // Play treats this track unlike the seasonal pair, which it does resume. The live count of 1
    // shows that it did not start a second copy either.
    home.mMusicMode = tBgHome::MUSIC_PLAY;
    home.updateA();
    EXPECT_TRUE(story->mFlags.load() & Vx::cAudioChannel::FLAG_PAUSE_FADE) << "left paused";
    EXPECT_EQ(countLiveMusic(), 1u) << "and not started twice";

    home.mMusicMode = tBgHome::MUSIC_FADE_OUT;
    // With a fade of 0 the channel is already dead after this one update.
    home.mMusicFade = 0;
    home.updateA();
    EXPECT_FALSE(story->isLiveChannel());
}

// A newer season starts its tracks silent and fades its first in; only the newest two objects
// keep music; leaving fades it out and the object finishes once its channels have ended.
TEST_F(SeasonHomeTest, OnlyTheNewestTwoSeasonsKeepMusic) {
    tBgHome& home = makeHomeStage();
    cBgSeasonHome& spring = addSeason(home, 0);
    // The music is started directly and no stage frame runs in this test, so the volumes checked
    // are those that startMusic itself set.
    spring.startMusic();
    ASSERT_EQ(music(spring).size(), 2u);
    const std::vector<Vx::cAudioChannel*> springTracks = music(spring);

    // Added while spring is still in the list, so summer is not alone. Its day track therefore
    // rises from silence over 300 frames and does not start at full volume as a lone season's
    // would.
    cBgSeasonHome& summer = addSeason(home, 1);
    summer.startMusic();
    const std::vector<Vx::cAudioChannel*> summerTracks = music(summer);
    ASSERT_EQ(summerTracks.size(), 2u);
    EXPECT_EQ(summerTracks[0]->getSoundId(), 3);
    EXPECT_LT(summerTracks[0]->mVolume.mStart, kSilent) << "silent at first";
    EXPECT_EQ(summerTracks[0]->mVolume.mEnd, 1.0f);
    EXPECT_EQ(summerTracks[0]->mVolume.mDuration, 300.0f);
    EXPECT_LT(summerTracks[1]->mVolume.mCurrent, kSilent);
    EXPECT_TRUE(springTracks[0]->isLiveChannel()) << "two objects keep their music";

    // The third object pushes the oldest one out. Spring's tracks are ended at once, without a
    // fade, while summer's play on.
    cBgSeasonHome& autumn = addSeason(home, 2);
    autumn.startMusic();
    EXPECT_TRUE(spring.mMusic.getSerials().empty());
    EXPECT_FALSE(springTracks[0]->isLiveChannel());
    EXPECT_FALSE(springTracks[1]->isLiveChannel());
    EXPECT_TRUE(summerTracks[0]->isLiveChannel());

    summer.leave();
    EXPECT_FLOAT_EQ(summerTracks[0]->mStopRate.load(), -1.0f / 300.0f);
    EXPECT_FALSE(summer.isFinished()) << "while its music still plays";
    // Ends the tracks by hand in place of running the 300 frames of the fade. The object reports
    // itself finished once none of them is live.
    for (Vx::cAudioChannel* track : summerTracks) track->kill();
    EXPECT_TRUE(summer.isFinished());
}

// At the stage's end the music runs on into a stage whose music keeps the home's, and stops
// for any other.
TEST_F(SeasonHomeTest, MusicRunsOnOnlyIntoAStageThatKeepsTheHomeMusic) {
    // An mBgm of -3 marks a stage that keeps the home's music, while 4 is a track of its own. The
    // third name in the cases has no database entry at all and counts as not keeping it.
    auto keeps = makeStageDatabase("Ima");
    keeps->mBgm = -3;
    mBg->addDatabase(std::move(keeps));
    auto other = makeStageDatabase("Mori");
    other->mBgm = 4;
    mBg->addDatabase(std::move(other));
    const struct {
        const char* mNext;
        bool mbRunsOn;
    } cases[] = {{"Ima", true}, {"Mori", false}, {"Nowhere", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mNext);
        // The name of the next stage must be in the request before the season object is destroyed,
        // because its destructor reads it to decide between running on and stopping.
        mAction->mStage.mRequest.mBgName = c.mNext;
        mSounds->forgetRecent();
        tBgHome& home = makeHomeStage();
        auto spring = std::make_unique<cBgSeasonHome>(&home, 0, 1, 2);
        spring->startMusic();
        // The keys are copied out, as the object that holds them is gone when the channels are
        // looked up.
        const std::vector<int32_t> keys = spring->mMusic.getSerials();
        ASSERT_EQ(keys.size(), 2u);
        spring.reset();
        for (const int32_t key : keys) EXPECT_EQ(channel(key) != nullptr, c.mbRunsOn);
        // Tracks that ran on have lost the object that would end them, so they are stopped here
        // and cannot disturb the next case.
        for (const int32_t key : keys) mSounds->engine->stop(key, 0);
    }
    mAction->mStage.mRequest.mBgName.clear();
}

// Indoors: four ambience channels around the listener, the day's sound giving way to the
// night's; none in winter and none outdoors.
TEST_F(SeasonHomeTest, IndoorAmbienceChangesWithTheDay) {
    tBgHome& room = makeHomeStage(true);
    cBgSeasonHome& spring = addSeason(room, 0);
    room.updateA();
    std::vector<Vx::cAudioChannel*> day = ambience(spring, 932);
    ASSERT_EQ(day.size(), 4u);
    // Together the two arrays give the four pairings of -1 and 1, which puts one channel in each
    // corner around the listener.
    const float pans[4] = {-1.0f, 1.0f, -1.0f, 1.0f};
    const float balances[4] = {1.0f, 1.0f, -1.0f, -1.0f};
    // The channels must also be in the scene's own list, which is how the stage's gain reaches
    // them.
    const std::vector<int32_t> keys = room.getScene()->getAudioKeys();
    for (size_t i = 0; i < day.size(); ++i) {
        EXPECT_EQ(day[i]->mPan.mCurrent, pans[i]);
        EXPECT_EQ(day[i]->mBalance.mCurrent, balances[i]);
        EXPECT_EQ(day[i]->mVolume.mStart, 0.0f);
        EXPECT_EQ(day[i]->mVolume.mEnd, 1.0f);
        EXPECT_EQ(day[i]->mVolume.mDuration, 300.0f);
        EXPECT_NE(std::find(keys.begin(), keys.end(), day[i]->getSerial()), keys.end());
    }

    // Dusk under the colour fade: the night's sound comes in quicker.
    mRenderer->getColorFade()->startToColor(30, 0, 0, 0);
    setHour(kNightHour);
    room.updateA();
    for (const Vx::cAudioChannel* live : day) EXPECT_FLOAT_EQ(live->mStopRate.load(), -1.0f / 300.0f);
    const std::vector<Vx::cAudioChannel*> night = ambience(spring, 933);
    ASSERT_EQ(night.size(), 4u);
    EXPECT_EQ(night[0]->mVolume.mDuration, 60.0f);

    tBgHome& cold = makeHomeStage(true);
    cBgSeasonHome& winter = addSeason(cold, 3);
    // The calendar is moved to winter as well, so that it agrees with the season object put into
    // the scene.
    mDate->mDate.mMonth = 3;
    cold.updateA();
    EXPECT_TRUE(winter.mSoundIds.empty());
    tBgHome& yard = makeHomeStage(false);
    cBgSeasonHome& outdoors = addSeason(yard, 3);
    yard.updateA();
    EXPECT_TRUE(outdoors.mSoundIds.empty());
}

// The village seasons: each season's fixed sounds with their day or night records and
// volumes, and the emitters it adds with the common crows.
TEST_F(SeasonHomeTest, VillageSeasonsPlaceTheirSoundsAndEmitters) {
    // One group of sounds that share flags and a volume range. Any id in the set counts towards
    // the total, so summer's 8 may be split among its three ids in any way.
    struct FIXED_T {
        std::set<uint16_t> mSounds;
        size_t mCount;
        uint32_t mFlags;
        float mMin, mMax;
    };
    struct EMITTER_T {
        uint32_t mSound;
        int8_t mSeason;
        int8_t mTime;
    };
    struct Case {
        uint8_t mSeason;
        std::vector<FIXED_T> mFixed;
        std::vector<EMITTER_T> mEmitters;
    };
    // The fixed sounds come to 5 in spring, 8 in summer, 3 in autumn and none in winter. Sound
    // 922, the crows, leads each emitter list with season -1, as it is common to the four seasons.
    const Case cases[] = {
        {0,
         {{{931}, 2, cBgSound::FLAG_DAY_BOUND, 0.0f, 0.8f},
          {{934}, 3, cBgSound::FLAG_NIGHT_BOUND, 0.1f, 0.8f}},
         {{922, -1, 8}, {923, 0, 6}, {936, 0, 6}, {935, 0, 6}}},
        {1,
         {{{940, 941, 942}, 8, cBgSound::FLAG_DAY_BOUND, 0.0f, 0.8f}},
         {{922, -1, 8}, {923, 1, 6}, {939, 1, -1}}},
        {2, {{{925}, 3, cBgSound::FLAG_DAY_BOUND, 0.0f, 0.9f}}, {{922, -1, 8}}},
        {3, {}, {{922, -1, 8}, {943, 3, 7}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("season " + std::to_string(c.mSeason));
        mDate->mDate.mMonth = static_cast<int8_t>(c.mSeason);
        tBgHome& village = makeHomeStage();
        // The object is built here and not put into the scene. What is checked is the work of its
        // constructor, with no update run in between.
        std::unique_ptr<iBgSeasonHomeOut> season;
        switch (c.mSeason) {
            case 0:
                season = std::make_unique<cBgSeasonHomeOutSpring>(&village);
                break;
            case 1:
                season = std::make_unique<cBgSeasonHomeOutSummer>(&village);
                break;
            case 2:
                season = std::make_unique<cBgSeasonHomeOutAutumn>(&village);
                break;
            default:
                season = std::make_unique<cBgSeasonHomeOutWinter>(&village);
                break;
        }
        EXPECT_EQ(season->getSeason(), c.mSeason);
        size_t expected = 0;
        // Each group is counted over the whole list of sounds. The total is compared afterwards,
        // so a sound that belongs to no group would also fail the test.
        for (const FIXED_T& fixed : c.mFixed) {
            size_t found = 0;
            for (const std::unique_ptr<cBgSound>& sound : village.getSounds()) {
                const Vx::cAudioChannel* live = channel(sound->mChannel);
                ASSERT_NE(live, nullptr);
                if (!fixed.mSounds.count(live->getSoundId())) continue;
                ++found;
                EXPECT_EQ(sound->mFlags, fixed.mFlags);
                EXPECT_EQ(sound->mVolume.mMin, fixed.mMin);
                EXPECT_EQ(sound->mVolume.mMax, fixed.mMax);
                ASSERT_NE(live->getEmitter(), nullptr) << "placed in 3D";
            }
            EXPECT_EQ(found, fixed.mCount);
            expected += fixed.mCount;
        }
        EXPECT_EQ(village.getSounds().size(), expected);
        // Three lists must agree: the stage's sounds, the season's ids, which it needs for fading
        // them, and the scene's keys.
        EXPECT_EQ(season->mSoundIds.size(), expected) << "the season fades them when it leaves";
        EXPECT_EQ(village.getScene()->getAudioKeys().size(), expected);
        ASSERT_EQ(village.getEmitters().size(), c.mEmitters.size());
        // Emitters are compared by position, so the order in which a season adds them matters
        // here, the common one first.
        for (size_t i = 0; i < c.mEmitters.size(); ++i) {
            const iBgSoundEmitter& emitter = *village.getEmitters()[i];
            EXPECT_EQ(emitter.mSound, c.mEmitters[i].mSound);
            EXPECT_EQ(emitter.mSeason, c.mEmitters[i].mSeason);
            EXPECT_EQ(emitter.mTime, c.mEmitters[i].mTime);
        }
        season.reset();
    }
}

// Spring's fireflies come at night at their point, fade at dawn and end with the object.
TEST_F(SeasonHomeTest, SpringFirefliesShowAtNight) {
    tBgHome& village = makeHomeStage();
    auto owned = std::make_unique<cBgSeasonHomeOutSpring>(&village);
    cBgSeasonHomeOutSpring& spring = *owned;
    // The scene needs to hold the object, since its fireflies appear and fade in the updates the
    // scene passes on to it.
    village.getScene()->mSeasons.push_back(std::move(owned));
    village.updateA();
    EXPECT_EQ(spring.mFirefly, 0u) << "none by day";

    setHour(kNightHour);
    village.updateA();
    ASSERT_NE(spring.mFirefly, 0u);
    // A handle of 0 means no fireflies. The group is looked up by handle, as the object keeps no
    // pointer to it.
    const uint32_t first = spring.mFirefly;
    Vx::cEftGroup* group = mEffects->findGroup(first);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->getAttachment().getPosition(), cBgSeasonHomeOutSpring::kFireflyPoint);

    setHour(kDayHour);
    village.updateA();
    EXPECT_EQ(spring.mFirefly, 0u) << "faded and forgotten at dawn";

    // A second night starts a new group, so that one is alive when the object is destroyed below.
    setHour(kNightHour);
    village.updateA();
    const uint32_t second = spring.mFirefly;
    Vx::cEftGroup* again = mEffects->findGroup(second);
    ASSERT_NE(again, nullptr);
    // Clearing the list destroys the season object, so the reference spring must not be used after
    // this line.
    village.getScene()->mSeasons.clear();
    EXPECT_TRUE(again->isKilled()) << "killed with the object";
}

// Autumn's ground sounds lie where the ray down from the drop height meets the ground, and
// nowhere else.
TEST_F(SeasonHomeTest, AutumnGroundSoundsOnlyWhereTheGroundIs) {
    mDate->mDate.mMonth = 2;
    tBgHome& village = makeHomeStage();
    village.setStaticGrid(nullptr);
    // The floor ends 1000 units from the centre, closer in than the farthest drop points, so some
    // rays hit and others miss.
    std::unique_ptr<Vx::cResourceCollisionGrid> ground = makeFloorGrid(2000.0f, 1000.0f);
    village.setStaticGrid(ground.get());
    {
        // The constructor casts the rays, so the grid must be set before it. The block ends the
        // object while the ground still exists.
        cBgSeasonHomeOutAutumn autumn(&village);
        size_t groundSounds = 0;
        for (const std::unique_ptr<cBgSound>& sound : village.getSounds()) {
            const Vx::cAudioChannel* live = channel(sound->mChannel);
            ASSERT_NE(live, nullptr);
            // These are the day sounds, which are placed without looking for ground, so they are
            // left out of the count.
            if (live->getSoundId() == 925) continue;
            ++groundSounds;
            EXPECT_TRUE(std::set<uint16_t>({924, 928, 929, 930}).count(live->getSoundId()));
            EXPECT_EQ(sound->mFlags, cBgSound::FLAG_NIGHT_BOUND);
            EXPECT_EQ(sound->mVolume.mMin, 0.5f);
            const Vx::Vec3 p = live->getEmitter()->mAttachment.getPosition();
            // The height must be the floor's 2000, which shows that the sound lies at the hit
            // point and not at the height of the drop.
            EXPECT_NEAR(p.y, 2000.0f, 0.01f);
            EXPECT_LE(std::abs(p.x), 1000.0f);
            EXPECT_LE(std::abs(p.z), 1000.0f);
        }
        EXPECT_GT(groundSounds, 0u);
        EXPECT_LT(groundSounds, 16u) << "the disc reaches past the ground";
    }
    // The village lives until TearDown but the grid ends with this test, so the pointer is taken
    // back first.
    village.setStaticGrid(nullptr);
}

// The village on the calendar's own clock through the frame loop: spring's last night runs into
// summer, the music and ambience pass from spring's object to summer's, and once the village
// ends for a stage with music of its own nothing is left playing on the null output.
TEST_F(SeasonHomeTest, VillageSpringIntoSummerThroughTheFrameLoop) {
    auto other = makeStageDatabase("Mori");
    other->mBgm = 4;
    other->mEnvSound = 0;  // nor does it keep the village's surroundings
    mBg->addDatabase(std::move(other));
    // Days count from 0, so kDaysPerSeason - 1 is the last day of month 0. At 23.9 a tenth of an
    // hour is left before summer.
    mDate->mDate.set(1, 0, GAMEDATE_T::kDaysPerSeason - 1, 23.9f);
    mDate->mDayLength = 1.0f;                // a few dozen frames to midnight
    mDate->mFlags &= ~cSpecDate::FLAG_STOP;  // the clock runs, as in play
    mDate->updateSun();

    tBgHomeOut& village = loadFullVillage(1);
    Vx::sTask& tasks = *Vx::sTask::get();
    ASSERT_TRUE(tasks.add(mHome.get(), tBg::kTaskList));  // the scheduler starts it
    // One frame in a fixed order, with the sound engine last so that it works on what the stage
    // asked for in the same frame.
    const auto frame = [&] {
        mAction->update();
        tasks.updateFrame();
        mSounds->engine->update();
    };
    const auto liveKeys = [&](const std::vector<int32_t>& keys) {
        size_t n = 0;
        for (const int32_t key : keys) {
            const Vx::cAudioChannel* live = channel(key);
            if (live && live->isLiveChannel()) ++n;
        }
        return n;
    };
    cBgScene& scene = *village.getScene();
    // Three frames are enough for the calendar's season object to be made and for its music, which
    // waits for the second frame, to be playing.
    for (int i = 0; i < 3; ++i) frame();
    ASSERT_EQ(scene.mSeasons.size(), 1u);
    auto* spring = dynamic_cast<cBgSeasonHomeOutSpring*>(scene.mSeasons[0].get());
    ASSERT_NE(spring, nullptr);
    // Copies and not references, because the spring object is destroyed during the test and its
    // keys are still needed afterwards.
    const std::vector<int32_t> springMusic = spring->mMusic.getSerials();
    const std::vector<int32_t> springAmbience = spring->mSoundIds;
    ASSERT_EQ(liveKeys(springMusic), 2u);
    ASSERT_FALSE(springAmbience.empty());

    // The limit makes a clock that does not run fail at the check below instead of looping for
    // ever.
    for (int i = 0; i < 2000 && mDate->mDate.mMonth == 0; ++i) frame();
    ASSERT_EQ(mDate->mDate.mMonth, 1) << "the clock ran into summer";
    // Summer's object needs these frames to be made and to start its music, which like spring's
    // waits for a second frame.
    frame();
    frame();
    ASSERT_EQ(scene.mSeasons.size(), 2u) << "spring fades while summer starts";
    EXPECT_EQ(spring->mState, iBgSeason::STATE_LEAVING);
    auto* summer = dynamic_cast<cBgSeasonHomeOutSummer*>(scene.mSeasons[1].get());
    ASSERT_NE(summer, nullptr);
    const std::vector<int32_t> summerMusic = summer->mMusic.getSerials();
    ASSERT_EQ(liveKeys(summerMusic), 2u);
    EXPECT_FALSE(summer->mSoundIds.empty()) << "summer's ambience plays";

    // Spring leaves the list when its last channel has ended, which takes at least its 300-frame
    // music fade. After this loop the pointer spring is dangling and only the copied keys are
    // used.
    for (int i = 0; i < 1000 && scene.mSeasons.size() > 1; ++i) frame();
    ASSERT_EQ(scene.mSeasons.size(), 1u) << "spring finished once its sounds had faded";
    EXPECT_EQ(scene.mSeasons[0].get(), summer);
    EXPECT_EQ(liveKeys(springMusic) + liveKeys(springAmbience), 0u);
    EXPECT_EQ(liveKeys(summerMusic), 2u);
    for (const int32_t key : summerMusic) {
        const Vx::cAudioChannel* track = channel(key);
        if (track && track->getSoundId() == summer->mNightTrack) {
            EXPECT_FLOAT_EQ(track->mVolume.mCurrent, 1.0f) << "summer's night track faded in";
        }
    }

    // Set before the kill, since the season reads the next stage's name when it ends. Mori has its
    // own music and no shared surroundings, so neither music nor ambience may run on.
    mAction->mStage.mRequest.mBgName = "Mori";
    village.kill();
    mHome.release();  // the scheduler owns the killed stage now
    // 400 frames leave room for fades of 300 frames to end before the channels are counted.
    for (int i = 0; i < 400; ++i) {
        tasks.updateFrame();
        mSounds->engine->update();
    }
    size_t playing = 0;
    for (const Vx::cAudioChannel* live : mSounds->engine->getChannels()) {
        if (live->isLiveChannel()) {
            ++playing;
            // Names the pool and sound of each channel still live, so a failure tells which sound
            // was left behind and not just how many.
            ADD_FAILURE() << "still playing: pool "
                          << (live->getPool() == &mSounds->front->getPool(1) ? 1 : 0) << " sound "
                          << live->getSoundId();
        }
    }
    EXPECT_EQ(playing, 0u);
    mAction->mStage.mRequest.mBgName.clear();
}

}  // namespace
}  // namespace yoha::test
