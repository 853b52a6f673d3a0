/*
 * Drives a stage by hand through its start, its three update steps, its drawing and its end,
 * without the game loop. Small subclasses note when they are called, so the tests can check order
 * and counts as well as results. The stage takes its time, its pause and its hidden state from the
 * timer, the scheduler and the game process when these exist, and creating one inside a test
 * changes what the next call does. The stages refer to a database that has to outlive them, which
 * the fixture or the test holds.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "audio/cAudioChannel.h"
#include "audio/sAudio.h"
#include "character/tCharacter.h"
#include "event/cEvComAttack.h"
#include "flow/sAction.h"
#include "framework/file/FileTestSupport.h"
#include "game/stage/StageTestSupport.h"
#include "graphics/cDepthOfField.h"
#include "graphics/cRadialBlur.h"
#include "graphics/cToneMap.h"
#include "graphics/sRenderer.h"
#include "stage/tBg.h"
#include "stage/tBgWorldMap.h"
#include "system/sTask.h"
#include "system/sTimer.h"

namespace yoha::test {
namespace {

// A stage that notes the order of its start's steps.
class TracedStage : public tBg {
public:
    using tBg::tBg;
    // Records the scene's counters at the moment the weather is made, so the text itself proves
    // that the scene had already started and set its season.
    void createWeather() override {
        mTrace.push_back("weather after " + std::to_string(getScene()->mStartCount) + " start, " +
                         std::to_string(getScene()->mSeasonChangeCount) + " season");
    }
    std::vector<std::string> mTrace;
};

// Keeps a reference to the caller's trace, not a copy, so the trace must exist for as long as
// start may still be called.
class TracedComponent : public iBgComponent {
public:
    explicit TracedComponent(std::vector<std::string>& trace) : mTrace(trace) {}
    uint8_t getType() const override { return 9; }
    void start() override { mTrace.push_back("component"); }
    void update() override { ++mUpdates; }
    std::vector<std::string>& mTrace;
    int mUpdates = 0;
};

// The counter is atomic because objects may be updated by jobs on other threads.
class CountingObject : public iBgObject {
public:
    void update() override { mUpdates.fetch_add(1); }
    std::atomic<int> mUpdates{0};
};

// Writes its number into a shared list when it is resolved, which makes the order of the queue
// visible.
class RecordingAttack : public cEvComAttack {
public:
    RecordingAttack(std::vector<int>& order, int id) : cEvComAttack(nullptr), mOrder(order), mId(id) {}
    void hitPass() override { mOrder.push_back(mId); }
    std::vector<int>& mOrder;
    int mId;
};

// A channel with a serial, listed with the engine by the test.
class ListedChannel : public Vx::cAudioChannel {
public:
    // The serial is what a stage sound uses to find its channel. The playing state keeps the
    // channel from counting as ended, and 0.5 is a volume that none of the sounds' ranges ends on.
    explicit ListedChannel(int32_t serial) {
        mSerial = serial;
        mChannelState = CH_PLAYING;
        mVolume.setValue(0.5f);
    }
};

class tBgFrameTest : public FileFixture {
protected:
    tBgFrameTest() : FileFixture(1) {}
    void SetUp() override {
        FileFixture::SetUp();
        mTimer = std::make_unique<Vx::sTimer>(Vx::sTimer::stoppedClock());
        mDatabase = makeStageDatabase("Field");
    }
    // The database and the timer go before the base fixture, the reverse of the set-up.
    void TearDown() override {
        mDatabase.reset();
        mTimer.reset();
        FileFixture::TearDown();
    }
    std::unique_ptr<Vx::sTimer> mTimer;
    std::unique_ptr<cBgDatabase> mDatabase;
};

TEST_F(tBgFrameTest, StartRunsSceneWeatherThenComponents) {
    TracedStage stage(*mDatabase);
    stage.addComponent(std::make_unique<TracedComponent>(stage.mTrace));
    stage.start();
    EXPECT_EQ(stage.mTrace, (std::vector<std::string>{"weather after 1 start, 1 season", "component"}));
}

TEST_F(tBgFrameTest, GameClockGovernsTimeAndTheLaterSteps) {
    Vx::sTask tasks(1);
    tasks.setTimeScale(0.5f);
    tBg stage(*mDatabase);
    auto* component = new TracedComponent(*new std::vector<std::string>());
    // The component needs a trace that this test never reads. It was made on the heap, and the
    // pointer takes ownership of it through the component's own reference.
    std::unique_ptr<std::vector<std::string>> trace(&component->mTrace);
    stage.addComponent(std::unique_ptr<iBgComponent>(component));
    std::vector<int> resolved;
    RecordingAttack a(resolved, 1), b(resolved, 2);

    // No game process: the timer's frame x the scheduler's scale.
    EXPECT_FLOAT_EQ(stage.getDeltaTime(), 0.5f);
    stage.updateA();
    EXPECT_EQ(stage.getFrameCount(), 1u);
    EXPECT_FLOAT_EQ(stage.getElapsedTime(), 0.5f);

    sAction game;
    game.mTime.mStopTime = 40.0f;  // slow motion: 0.1
    game.mTime.mSpeed.setValue(2.0f);
    game.mTime.mHitStopScale = 0.5f;  // not part of the stage's delta
    // 0.5 x 0.1 x 2 is 0.1, which takes the elapsed time from 0.5 to the 0.6 expected below. Had
    // the hit stop counted, the delta would be only 0.05.
    EXPECT_FLOAT_EQ(stage.getDeltaTime(), 0.5f * 0.1f * 2.0f);
    stage.updateA();
    EXPECT_EQ(stage.getFrameCount(), 2u);
    EXPECT_FLOAT_EQ(stage.getElapsedTime(), 0.6f);

    // The clock stands still: updateA stops after its sounds, updateB does nothing.
    game.mTime.mStopTime = 10.0f;
    EXPECT_TRUE(game.mTime.isStopped());
    // Queued while the clock stands still, to show that the attack waits in the queue instead of
    // being resolved or lost.
    stage.queueAttack(&a);
    stage.updateA();
    stage.updateB();
    EXPECT_EQ(stage.getFrameCount(), 2u);
    EXPECT_EQ(component->mUpdates, 0);
    EXPECT_EQ(stage.getAttackQueueSize(), 1u);
    stage.updateC();
    EXPECT_FALSE(stage.getStageState() & tBg::STATE_FIRST_FRAME) << "cleared even while stopped";

    // A negative stop time lets the clock run again. One updateB then resolves both the attack
    // left from the stop and the new one, oldest first, and empties the queue.
    game.mTime.mStopTime = -1.0f;
    stage.queueAttack(&b);
    stage.updateB();
    EXPECT_EQ(component->mUpdates, 1);
    EXPECT_EQ(resolved, (std::vector<int>{1, 2})) << "queue order";
    EXPECT_EQ(stage.getAttackQueueSize(), 0u);
}

TEST_F(tBgFrameTest, StageSoundsFadeByDayAndGoWithTheirChannel) {
    ListedChannel day(11), night(12), plain(13);  // outlive the engine, which kills its channels
    Vx::sAudio audio;
    for (ListedChannel* channel : {&day, &night, &plain}) audio.getChannels().push_back(channel);
    tBg stage(*mDatabase);
    // With a day-bound sound the volume goes to the top of its range by day, here 0.8, and with a
    // night-bound one to the bottom, 0.3. Serial 99 belongs to no channel, so that sound is gone
    // after the first update.
    stage.addSound(
        std::make_unique<cBgSound>(11, cBgSound::FLAG_DAY_BOUND, Vx::cRangeValue<float>(0.2f, 0.8f)));
    stage.addSound(
        std::make_unique<cBgSound>(12, cBgSound::FLAG_NIGHT_BOUND, Vx::cRangeValue<float>(0.3f, 1.5f)));
    stage.addSound(std::make_unique<cBgSound>(13, 0, Vx::cRangeValue<float>(0.9f, 0.9f)));
    stage.addSound(
        std::make_unique<cBgSound>(99, cBgSound::FLAG_DAY_BOUND, Vx::cRangeValue<float>(1.0f, 1.0f)));
    // Set again once the sounds are added, so the fades start from 0.5 whatever adding a sound did
    // to its channel.
    for (ListedChannel* channel : {&day, &night, &plain}) channel->mVolume.setValue(0.5f);
    stage.updateA();  // no calendar: day
    EXPECT_EQ(stage.getSounds().size(), 3u) << "a sound without a channel is dropped";
    EXPECT_FLOAT_EQ(day.mVolume.mEnd, 0.8f);
    // The fade begins at the current volume and not at an end of the range, so there is no audible
    // jump.
    EXPECT_FLOAT_EQ(day.mVolume.mStart, 0.5f);
    EXPECT_FLOAT_EQ(night.mVolume.mEnd, 0.3f) << "night-bound by day: the minimum";
    EXPECT_FLOAT_EQ(plain.mVolume.mEnd, 0.5f) << "no switch flags: left alone";

    // An ended channel takes its sound with it at the next update. The others keep their order, so
    // the night sound moves to the front.
    day.mChannelState = Vx::cAudioChannel::CH_ENDED;
    stage.updateA();
    ASSERT_EQ(stage.getSounds().size(), 2u);
    EXPECT_EQ(stage.getSounds()[0]->mChannel, 12);
}

TEST_F(tBgFrameTest, EveryObjectUpdatesOnceWithMoreObjectsThanJobSlots) {
    Vx::sTask tasks(4);
    tBg stage(*mDatabase);
    // With 100 objects more than there are job slots, one job per object can't be queued at once,
    // so the stage has to share the work out without skipping or repeating an object.
    const size_t count = Vx::sTask::kJobCount + 100;
    // The stage owns the objects; these plain pointers only read the counters and are valid while
    // it lives.
    std::vector<CountingObject*> objects;
    for (size_t i = 0; i < count; ++i) {
        auto object = std::make_unique<CountingObject>();
        objects.push_back(object.get());
        stage.addObject(std::move(object));
    }
    stage.updateB();
    int wrong = 0;
    // The counters are read right after updateB, so it must not return before the last object is
    // done. Each object updated zero times or more than once adds 1.
    for (const CountingObject* object : objects) wrong += object->mUpdates.load() != 1;
    EXPECT_EQ(wrong, 0);
}

TEST_F(tBgFrameTest, DrawAddsTheEightEntriesUnlessHidden) {
    Vx::sRenderer renderer;
    tBg stage(*mDatabase);
    stage.mCameraIndex = 33;
    auto counts = [&renderer] {
        return std::vector<int>{renderer.getDrawList(2).getCount(), renderer.getDrawList(3).getCount(),
                                renderer.getDrawList(9).getCount()};
    };
    stage.draw();
    EXPECT_EQ(counts(), (std::vector<int>{3, 4, 1}));
    std::vector<uint32_t> keys;
    for (uint16_t i = 0; i < renderer.getDrawList(3).getCount(); ++i) {
        const Vx::cDrawList::ENTRY_T& entry = renderer.getDrawList(3).getEntry(i);
        EXPECT_EQ(entry.mCameraMask, 2u) << "camera 33 wraps to bit 1";
        // Dividing by 2048 drops the lowest 11 bits, so only the upper part of the key is
        // compared.
        keys.push_back(entry.mKey / 2048);
    }
    EXPECT_EQ(keys, (std::vector<uint32_t>{4215, 4214, 4151, 4175}));
    for (uint8_t list : {2, 3, 9}) renderer.getDrawList(list).clear();

    stage.setHidden(true);
    stage.draw();
    EXPECT_EQ(counts(), (std::vector<int>{0, 0, 0}));
    // Shown again first, so that the scene flag alone keeps the second draw from adding entries.
    stage.setHidden(false);
    sAction game;
    game.mScene.mSceneFlags = sAction::SCENE_STAGE_HIDDEN;
    stage.draw();
    EXPECT_EQ(counts(), (std::vector<int>{0, 0, 0}));
}

TEST_F(tBgFrameTest, KillSwitchesTheStageFiltersOff) {
    Vx::sRenderer renderer;
    Vx::cDepthOfField depth;
    Vx::cGodRay godRay;
    Vx::cToneMap toneMap;
    for (Vx::iFilter* filter : std::initializer_list<Vx::iFilter*>{&depth, &godRay, &toneMap}) {
        filter->regist();
        filter->setEnabled(true);
    }
    // The exposures are given values that differ from the expected ones, and the tone map starts
    // disabled, so each check below proves a change made by kill. The tone map is the exception
    // among the three: it is switched on, with an exposure of 0.
    godRay.mToneExposure = 2.0f;
    toneMap.setEnabled(false);
    toneMap.mExposure = 3.0f;
    tBg stage(*mDatabase);
    stage.addObject(std::make_unique<iBgObject>("Rock"));
    // The registration holds a plain pointer to an object the stage owns. Both lists have to be
    // emptied together, or the registration would point to a deleted object.
    stage.registerObject(0, stage.getObjects()[0].get());
    stage.kill();
    EXPECT_EQ(stage.getState(), Vx::Task::STATE_DYING);
    EXPECT_FALSE(depth.isEnabled());
    EXPECT_FALSE(godRay.isEnabled());
    // NaN is unequal even to itself, so a comparison by value could never succeed here.
    EXPECT_TRUE(std::isnan(godRay.mToneExposure));
    EXPECT_TRUE(toneMap.isEnabled());
    EXPECT_FLOAT_EQ(toneMap.mExposure, 0.0f);
    EXPECT_TRUE(stage.getObjects().empty());
    EXPECT_TRUE(stage.getRegistration(0).empty());
    EXPECT_EQ(stage.getArea(), nullptr);
    // The filters are declared after the renderer and so are destroyed before it. Taking them out
    // first keeps the renderer from holding pointers to dead filters.
    for (Vx::iFilter* filter : std::initializer_list<Vx::iFilter*>{&depth, &godRay, &toneMap})
        renderer.removeFilter(filter);
}

TEST_F(tBgFrameTest, CallbacksOutsideTheListAreRefused) {
    tBg stage(*mDatabase);
    int calls = 0;
    void* seen = nullptr;
    stage.getCallbacks().push_back([&](void* arguments) {
        ++calls;
        seen = arguments;
    });
    // An empty function in slot 1. Calling it would throw, so it is refused just like index 2,
    // which is past the end, and -1.
    stage.getCallbacks().push_back({});
    int record[2] = {0, 7};
    EXPECT_TRUE(stage.callCallback(0, record));
    EXPECT_EQ(seen, record);
    mark();
    for (int n : {1, 2, -1}) EXPECT_FALSE(stage.callCallback(n, record)) << n;
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(contains(logSinceMark(), "tBg::callCallback: No callback 1 (Field)"));
}

TEST_F(tBgFrameTest, NoShoesByStageFlagObjectOrPlace) {
    struct Case {
        const char* stage;
        uint32_t flags;
        bool touchesNoShoes;
        float x;
        float banquet;
        bool noShoes;
    };
    // The places are tried in pairs on both sides of their limit: -329 against -330 in HomeIma, -9
    // against -10 in HomeHataori. In Miyako_Utage the banquet value decides instead of the
    // position, and 5 is already enough.
    const Case cases[] = {
        {"Field", 0, false, 0, 0, false},       {"Field", cBgDatabase::FLAG_NO_SHOES, false, 0, 0, true},
        {"Field", 0, true, 0, 0, true},         {"HomeIma", 0, false, -329, 0, true},
        {"HomeIma", 0, false, -330, 0, false},  {"HomeImaOnly", 0, false, 0, 0, true},
        {"HomeHataori", 0, false, -9, 0, true}, {"HomeHataori", 0, false, -10, 0, false},
        {"Miyako_Utage", 0, false, 0, 5, true}, {"Miyako_Utage", 0, false, 0, 4.9f, false},
    };
    iBgObject mat("Mat");
    mat.mAttribute = iBgObject::ATTR_NO_SHOES;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.stage << " x " << c.x);
        const auto database = makeStageDatabase(c.stage);
        database->mStageFlags = c.flags;
        const tBg stage(*database);
        tCharacter heroine;
        heroine.setPosition(Vx::Vec3(c.x, 0, 0));
        heroine.mBanquetValue = c.banquet;
        // Put into the second slot, so the search has to go on past the first.
        if (c.touchesNoShoes) heroine.mpTouchedBgObjects[1] = &mat;
        EXPECT_EQ(stage.isNoShoes(heroine), c.noShoes);
    }
    // A home room found by its home-base hash.
    const auto room = makeStageDatabase("HomeIma_Night");
    // The stage's name is not one of the home rooms in the table above, so only this hash can lead
    // to the HomeIma rule.
    room->mHomeBaseHash = Vx::hashString("HomeIma");
    tCharacter heroine;
    EXPECT_TRUE(tBg(*room).isNoShoes(heroine));
}

// An occluder that hides the points whose x is in its half.
class HalfOccluder : public iBgObject {
public:
    explicit HalfOccluder(bool left) : mbLeft(left) {}
    bool hasOccluder() const override { return true; }
    // Only ever sets entries to true and leaves the others alone, so the marks of several
    // occluders add up in the same array.
    void markOccluded(const Vx::Vec3 (&points)[8], bool (&hidden)[8]) const override {
        for (int i = 0; i < 8; ++i) {
            if ((points[i].x < 0) == mbLeft) hidden[i] = true;
        }
    }
    bool mbLeft;
};

TEST_F(tBgFrameTest, OccludersHideOnlyTogether) {
    tBg stage(*mDatabase);
    HalfOccluder left(true), right(false);
    // Four corners at x = -1 and four at x = 1, so each half occluder covers exactly four of the
    // eight.
    const Vx::Vec3 box[8] = {{-1, 0, 0}, {1, 0, 0}, {-1, 1, 0}, {1, 1, 0},
                             {-1, 0, 1}, {1, 0, 1}, {-1, 1, 1}, {1, 1, 1}};
    EXPECT_FALSE(stage.isHiddenByOccluders(box)) << "no occluders";
    stage.registerObject(tBg::kRegistrationOccluder, &left);
    EXPECT_FALSE(stage.isHiddenByOccluders(box)) << "half the points";
    stage.registerObject(tBg::kRegistrationOccluder, &right);
    // The left one hides the even corners and the right one the odd ones. Neither hides the box by
    // itself, but together no corner is left.
    EXPECT_TRUE(stage.isHiddenByOccluders(box));
    // The right occluder stays registered and is passed over because of its state, which leaves
    // its four corners visible again.
    right.setState(iBgObject::STATE_FORCED_OFF);
    EXPECT_FALSE(stage.isHiddenByOccluders(box)) << "an inactive occluder hides nothing";
}

// The angle has no sign, so left and right both give 90, and it ends at 180 straight down. The
// vector need not have length 1: (1, 1) gives 45 although it is about 1.41 long.
TEST(tBgWorldMapTest, AngleFromUp) {
    struct Case {
        float x, y, degrees;
    };
    for (const Case& c : {Case{0, 1, 0}, Case{1, 0, 90}, Case{-1, 0, 90}, Case{0, -1, 180}, Case{1, 1, 45},
                          Case{-1, -1, 135}}) {
        EXPECT_NEAR(bgAngleFromUp(Vx::Vec2(c.x, c.y)), c.degrees, 0.001f) << c.x << "," << c.y;
    }
}

}  // namespace
}  // namespace yoha::test
