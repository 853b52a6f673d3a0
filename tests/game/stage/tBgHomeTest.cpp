/*
 * Exercises the home stage inside a village world: which music number the story flags select, when
 * the report on gathered items starts, what holds its timer at 0, and which season object and
 * catchables are made. Apart from the music test, the tests load the stage through home(), write
 * straight into the shared spec, date, action and renderer state, and step the stage by hand
 * instead of running a frame loop. One call of checkCollectReport adds one to the timer, and the
 * sixtieth call decides.
 */
#include "stage/tBgHome.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "combat/tCatchableObject.h"
#include "event/cEvComScript.h"
#include "event/cEventObject.h"
#include "file/cResourceCsvNaturalResource.h"
#include "flow/cStage.h"
#include "game/stage/VillageFixture.h"
#include "graphics/cColorFade.h"
#include "items/cSpecDb.h"
#include "stage/cBgSeasonHome.h"
#include "state/cNaturalResource.h"
#include "state/cSpecEvent.h"
#include "village/cNpcWorkCollect.h"
#include "village/cSpecNpc.h"

namespace yoha::test {
namespace {

class tBgHomeTest : public VillageFixture {
protected:
    // The cast is unchecked, so it holds only as long as the stage loaded under "Home" is built as
    // a tBgHome.
    tBgHome& home() { return static_cast<tBgHome&>(loadHome("Home")); }

    // A natural resource of the kind at the stage of the name.
    void addResource(const std::string& kind, const std::string& stage, uint8_t number = 0,
                     const Vx::Vec3& position = Vx::Vec3(1, 2, 3)) {
        auto row = std::make_unique<cRCNR_Data>();
        row->mName = kind;
        row->mNameHash = Vx::hashString(kind);
        auto zone = std::make_unique<cNaturalResource::_ZONE_DATA_T>();
        zone->mBgName = stage;
        zone->mBgNameHash = Vx::hashString(stage);
        // The resource is built from raw pointers, so this has to come before the two moves below,
        // which leave row and zone null. The first argument is taken before the row is stored: the
        // first resource gets 1, the second 2.
        mSpec->getEvent()->getNaturalResources().push_back(std::make_unique<cNaturalResource>(
            static_cast<uint32_t>(mRows.size() + 1), row.get(), zone.get(), number, position));
        mRows.push_back(std::move(row));
        mZones.push_back(std::move(zone));
    }
    // Runs the collect check n times.
    void check(tBgHome& stage, int n) {
        for (int i = 0; i < n; ++i) stage.checkCollectReport();
    }

    // These keep the rows and zones alive to the end of the test. The vectors hold owning
    // pointers, so their growth does not move the objects whose addresses were handed out.
    std::vector<std::unique_ptr<cRCNR_Data>> mRows;
    std::vector<std::unique_ptr<cNaturalResource::_ZONE_DATA_T>> mZones;
};

TEST_F(tBgHomeTest, HomeMusicFollowsTheStoryFlags) {
    setFlags({"FreePlay,bool,0,1,-", "205_Dinner,bool,0,1,-", "801_MatsuriReady,bool,0,1,-",
              "802_LastEntrance,bool,0,1,-"});
    struct CASE_T {
        bool mFreePlay, mDinner, mReady, mLast;
        uint8_t mMusic;
    };
    // Neighbouring rows differ in one flag to show which one wins. FreePlay turns 0 into 255, and
    // from the row that gives 37, setting mLast or clearing mReady gives 255 as well.
    const CASE_T cases[] = {
        {true, false, true, false, 255}, {false, false, true, false, 0},   {false, true, true, false, 37},
        {false, true, true, true, 255},  {false, true, false, false, 255},
    };
    cSpecEvent& events = *mSpec->getEvent();
    for (const CASE_T& c : cases) {
        events.setFlagByName("FreePlay", c.mFreePlay);
        events.setFlagByName("205_Dinner", c.mDinner);
        events.setFlagByName("801_MatsuriReady", c.mReady);
        events.setFlagByName("802_LastEntrance", c.mLast);
        EXPECT_EQ(tBgHome::selectHomeBgm(), c.mMusic) << c.mFreePlay << c.mDinner << c.mReady << c.mLast;
    }
}

// The check runs once 60 frames have gathered; it starts the report when gathered items are
// stamped another day or it is late today, or when one of villagers 0-4 is back from gathering.
TEST_F(tBgHomeTest, CollectReportStartsWhenDue) {
    tBgHome& stage = home();
    cSpecDb& db = *mSpec->getDb();
    cSpecDate& date = *mDate;
    cSpecNpc& npc = *mSpec->getNpc();
    struct CASE_T {
        const char* mWhat;
        int32_t mStampOffset;  // days before today; -1 no items
        float mAngle;
        int8_t mVillager;  // -1 none
        uint8_t mWorkState;
        bool mbAbsent;
        bool mbDue;
    };
    // The rows stand on both sides of each limit: an angle of 164.9 is not late but 165.0 is, and
    // villager 4 counts while villager 5 does not.
    const CASE_T cases[] = {
        {"stamped yesterday", 1, 0.0f, -1, 0, false, true},
        {"stamped today, early", 0, 164.9f, -1, 0, false, false},
        {"stamped today, late", 0, 165.0f, -1, 0, false, true},
        {"villager 4 ready", -1, 0.0f, 4, 1, false, true},
        {"villager 5 ready", -1, 0.0f, 5, 1, false, false},
        {"villager 0 still out", -1, 0.0f, 0, 0, false, false},
        {"villager 2 ready but away", -1, 0.0f, 2, 1, true, false},
    };
    for (const CASE_T& c : cases) {
        SCOPED_TRACE(c.mWhat);
        db.mCollectingItems.clear();
        if (c.mStampOffset >= 0) {
            db.mCollectingItems.resize(1);
            db.mCollectingDay = date.getDayIndex() - c.mStampOffset;
        }
        date.mSunAngle = c.mAngle;
        // The villagers are shared by all cases, so each one is cleared first. Villager 4 left
        // ready from one row would make the next row due as well.
        for (cSpecNpcPeople& villager : npc.mPeoples) {
            villager.mpWork.reset();
            villager.mNpcF = 0;
        }
        if (c.mVillager >= 0) {
            cSpecNpcPeople& villager = npc.mPeoples[c.mVillager];
            villager.mpWork = std::make_unique<cNpcWorkCollect>(c.mVillager, 0, "Mountain");
            villager.mpWork->mState = c.mWorkState;
            villager.mNpcF = c.mbAbsent ? 1u : 0u;
        }
        EXPECT_EQ(tBgHome::isCollectReportDue(), c.mbDue);
        check(stage, 59);
        EXPECT_EQ(stage.getCollectReport(), nullptr) << "not before 60 frames";
        EXPECT_FLOAT_EQ(stage.getCollectTimer(), 59.0f);
        check(stage, 1);
        // The sixtieth call puts the timer back to 0 even when nothing is due, so every case
        // starts its own count of 59 from 0.
        EXPECT_FLOAT_EQ(stage.getCollectTimer(), 0.0f);
        ASSERT_EQ(stage.getCollectReport() != nullptr, c.mbDue);
        if (!c.mbDue) continue;
        const cEvComScript* script = stage.getCollectReport()->mScript;
        ASSERT_NE(script, nullptr);
        EXPECT_EQ(script->mPath, tBgHome::kCollectReportScript);
        EXPECT_TRUE(script->mFlags & cEvComScript::FLAG_START_REQUEST);

        // A running report holds the timer at 0 and is not replaced.
        const cEventObject* report = stage.getCollectReport();
        check(stage, 120);
        EXPECT_EQ(stage.getCollectReport(), report);
        EXPECT_FLOAT_EQ(stage.getCollectTimer(), 0.0f);
        // Its script cannot start here (no such file), so the report ends at the next update.
        stage.updateB();
        // The next case needs this: with a report left over, the timer would stay at 0 and its
        // first 59 calls would already find a report.
        EXPECT_EQ(stage.getCollectReport(), nullptr);
    }
}

// A covered screen, a missing in-game process and held stage events keep the timer at 0.
TEST_F(tBgHomeTest, CollectTimerWaitsWhileStageEventsCannotRun) {
    tBgHome& stage = home();
    // Items stamped yesterday keep the report due for the whole test, so only a hold can explain a
    // timer that stays at 0.
    mSpec->getDb()->mCollectingItems.resize(1);
    mSpec->getDb()->mCollectingDay = mDate->getDayIndex() - 1;
    mAction.reset();
    check(stage, 70);
    EXPECT_FLOAT_EQ(stage.getCollectTimer(), 0.0f) << "no in-game process";
    EXPECT_EQ(stage.getCollectReport(), nullptr);
    mAction = std::make_unique<sAction>();
    Vx::cColorFade& fade = *mRenderer->getColorFade();
    fade.startToColor(0, 0, 0, 0);
    ASSERT_TRUE(fade.isCovered());
    check(stage, 200);
    EXPECT_FLOAT_EQ(stage.getCollectTimer(), 0.0f);
    EXPECT_EQ(stage.getCollectReport(), nullptr);
    fade.start(0, 0, 0, 0);
    ASSERT_FALSE(fade.isCovered());

    // Each hold is set alone and cleared before the next. The 70 calls are more than the 60
    // needed, so a hold that failed would let the report start.
    mAction->mScene.mSceneFlags |= cStage::SCENE_MOVING;
    check(stage, 70);
    EXPECT_FLOAT_EQ(stage.getCollectTimer(), 0.0f);
    mAction->mScene.mSceneFlags = 0;
    mAction->mDemo.mFlags |= 1u;
    check(stage, 70);
    EXPECT_FLOAT_EQ(stage.getCollectTimer(), 0.0f);
    mAction->mDemo.mFlags = 0;

    // Exactly 60 calls are enough to prove that the holds kept no partial count and left no delay
    // behind.
    check(stage, 60);
    EXPECT_NE(stage.getCollectReport(), nullptr) << "a second after the hold lifts";
    stage.kill();
    EXPECT_EQ(stage.getCollectReport(), nullptr);
}

// Seasons 0-3 make the home's season object with its two tracks; any other value makes none
// but still remakes the catchables of this place.
TEST_F(tBgHomeTest, SeasonObjectsAndCatchables) {
    tBgHome& stage = home();
    // Of the three resources the stage must take the first and the third. The third has its own
    // position, so that it can be told from one placed at the default (1, 2, 3).
    addResource("Kabutomushi", "Field");
    addResource("Kuwagata", "Elsewhere");
    addResource("Semi", "Field_Repair", 0, Vx::Vec3(4, 5, 6));
    std::vector<std::unique_ptr<iBgSeason>>& seasons = stage.getScene()->mSeasons;
    for (int8_t season = 0; season < 6; ++season) {
        SCOPED_TRACE(static_cast<int>(season));
        seasons.clear();
        // This is a copy on purpose: createSeason replaces the stage's list, and the old pointers
        // are needed below to see that their objects were told to end.
        const std::vector<tCatchableObject*> before = stage.getCatchables();
        mDate->mDate.mMonth = season;
        stage.createSeason();
        if (season < 4) {
            ASSERT_EQ(seasons.size(), 1u);
            const auto* object = dynamic_cast<const cBgSeasonHome*>(seasons[0].get());
            ASSERT_NE(object, nullptr);
            EXPECT_EQ(object->getSeason(), season);
            // Each season has a pair of tracks counted from 1: season 0 uses 1 and 2, season 3
            // uses 7 and 8.
            EXPECT_EQ(object->mDayTrack, 2 * season + 1);
            EXPECT_EQ(object->mNightTrack, 2 * season + 2);
        } else {
            EXPECT_TRUE(seasons.empty());
        }
        const std::vector<tCatchableObject*>& now = stage.getCatchables();
        // The count stays at 2 in every round, which shows that the catchables are replaced and
        // not added to those of the season before.
        ASSERT_EQ(now.size(), 2u) << "this stage and its repaired form";
        EXPECT_EQ(now[0]->mKind, Vx::hashString("Kabutomushi"));
        EXPECT_EQ(now[1]->mPosition, Vx::Vec3(4, 5, 6));
        for (tCatchableObject* old : before) EXPECT_EQ(old->getState(), Vx::Task::STATE_DYING);
    }
    // Dead ones leave the list in the second update.
    stage.getCatchables()[0]->kill();
    stage.updateB();
    EXPECT_EQ(stage.getCatchables().size(), 1u);
    stage.kill();
    EXPECT_TRUE(stage.getCatchables().empty());
}

}  // namespace
}  // namespace yoha::test
