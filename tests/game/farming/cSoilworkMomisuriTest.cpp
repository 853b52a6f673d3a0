/*
 * Drives a real hulling step through its life and checks the polish, a grade up to 11 that hand
 * tools raise stroke by stroke and the water wheel draws from the clock. The cases set tool and
 * polish on the step, act through tanbo, the step's own calls or a whole frame, then read back
 * polish, experience, log, crop qualities and the year's result. Tools 9, 10 and 11 are the
 * pestle, the treadle mortar and the water wheel. Skills, experience, date and crop outlast a loop
 * round, so the loops reset what the next case depends on.
 */
#include "farming/cSoilworkMomisuri.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "HarvestFixture.h"
#include "graphics/sPrint.h"

namespace yoha::test {
namespace {

using Lines = std::vector<std::string>;

// Hulling with the heroine (hulling) as player. The stroke lists: the pestle 2 strokes to
// brown rice and 4 a grade after, the treadle mortar half as many, the water wheel one each.
class SoilworkMomisuriTest : public HarvestFixture {
protected:
    // Cracked grains by the hour of work: none far from 14 o'clock, 1 at 14.
    void editTables() override {
        HarvestFixture::editTables();
        mState.addCells({"Douwaremai_Add_DayTime", "0", "1"});
    }
    void SetUp() override {
        HarvestFixture::SetUp();
        mHeroine.mAct = 8;
        mStep = &step<cSoilworkMomisuri>(iSoilwork::TYPE_MOMISURI);
    }
    void stroke(int times = 1) {
        for (int i = 0; i < times; ++i) tanbo().addSeimaiBuai(*mStep);
    }
    // The hulling's own gains show in yield and viscose alone: its style spreads the others
    // (and keeps every quality at least the base crop's, which is 0 in these cases).
    void expectHullingGains(const WEIGHTS_T& weights, const std::string& what) {
        expectGains(weights, what, {0, 3});
    }
    // Style raises qualities to the base crop's level; with a base above 0 that floor would hide
    // the weights being measured.
    void clearBase() {
        for (double& quality : tanbo().StatusIne->Potential) quality = 0.0;
    }

    cSoilworkMomisuri* mStep = nullptr;
};

TEST_F(SoilworkMomisuriTest, StrokesPolishByTheToolsListAndTheSkill) {
    const struct {
        const char* mName;
        uint8_t mTool;
        const char* mSkill;  // its power 0.5
        float mPolish;       // before
        float mAfter;
        // The stroke's share of 11 grades, times 1000, taken before the cap: from 10.9 the polish
        // gains just 0.1, yet the stroke of 0.25 earns its full 22.7.
        float mXp;  // of the tool's category
    } cases[] = {
        {"pestle, first grade", 9, nullptr, 0.0f, 0.5f, 0.5f / 11 * 1000},
        {"pestle, fourth grade", 9, nullptr, 3.5f, 3.75f, 0.25f / 11 * 1000},
        {"pestle, last grade", 9, nullptr, 10.5f, 10.625f, 0.125f / 11 * 1000},
        {"pestle with power", 9, "Momisuri_Kineusu_Power1", 3.0f, 3.375f, 0.375f / 11 * 1000},
        {"treadle mortar", 10, nullptr, 1.0f, 1.5f, 0.5f / 11 * 1000},
        {"treadle mortar with power", 10, "Momisuri_Karausu_Power1", 5.0f, 5.75f, 0.75f / 11 * 1000},
        {"the other tool's skill", 10, "Momisuri_Kineusu_Power1", 5.0f, 5.5f, 0.5f / 11 * 1000},
        {"water wheel", 11, "Momisuri_Karausu_Power1", 2.0f, 3.0f, 0.0f},
        {"never past 11", 10, nullptr, 10.9f, 11.0f, 0.25f / 11 * 1000},
        {"at 11 the last grade's list", 9, nullptr, 11.0f, 11.0f, 0.125f / 11 * 1000},
        {"a polish below 0 strokes as grade 0", 9, nullptr, -1.0f, -0.5f, 0.5f / 11 * 1000},
    };
    for (const auto& c : cases) {
        db().mSkills.clear();
        if (c.mSkill) learnSkill(c.mSkill, {0.5f});
        std::fill(std::begin(tanbo().SoilworkXp), std::end(tanbo().SoilworkXp), 0.0f);
        mStep->mTool = c.mTool;
        mStep->mPolish = c.mPolish;
        stroke();
        EXPECT_FLOAT_EQ(mStep->mPolish, c.mAfter) << c.mName;
        // The water wheel falls into the treadle mortar's category here but expects 0, so this
        // check and the one on the other category together prove that the wheel trains neither.
        const uint8_t category = c.mTool == 9 ? 8 : 9;
        EXPECT_NEAR(xp(category), c.mXp, 1e-3f) << c.mName;
        EXPECT_FLOAT_EQ(xp(c.mTool == 9 ? 9 : 8), 0.0f) << c.mName;
    }
}

TEST_F(SoilworkMomisuriTest, AStrokeWithAnotherToolOrWithoutItsListChangesNothing) {
    mStep->mTool = 8;
    mStep->mPolish = 2.0f;
    mark();
    stroke();
    EXPECT_FLOAT_EQ(mStep->mPolish, 2.0f);
    EXPECT_NE(logSinceMark().find("cSpecTanbo::addSeimaiBuai: Invalid Tool 8"), std::string::npos);
    for (uint8_t tool : {uint8_t{0}, uint8_t{12}, uint8_t{255}}) {
        mStep->mTool = tool;
        stroke();
        EXPECT_FLOAT_EQ(mStep->mPolish, 2.0f) << int(tool);
    }
    EXPECT_FLOAT_EQ(xp(8) + xp(9), 0.0f);
}

// Lists that would be read past their end or divide by zero count as missing.
class SoilworkMomisuriListTest : public SoilworkMomisuriTest {
protected:
    // The pestle's list ends after grade 2, the treadle mortar's starts with a 0 and the wheel's
    // has a negative second element. The base call has to stay last, or its valid rows would win.
    void editTables() override {
        // The first row of a code wins: these come before the fixture's lists.
        various("Work_Momisuri_SeimaiBuai_KineUsu", "int", "2 4 4");
        various("Work_Momisuri_SeimaiBuai_KaraUsu", "int", "0 2 2 2 2 2 2 2 2 2 4");
        various("Work_Momisuri_SeimaiBuai_Suisha", "float", "1 -1 1 1 1 1 1 1 1 1 1");
        SoilworkMomisuriTest::editTables();
    }
};

// A negative element blocks just the grade that reads it: the wheel fails at 1.5 but moves from
// 2.0 to 3.0. A 0 in the first element spoils the whole list, so the treadle mortar fails at grade
// 4 although its element there is 2.
TEST_F(SoilworkMomisuriListTest, BrokenListsAreLoggedAndChangeNothing) {
    const struct {
        uint8_t mTool;
        float mPolish;
        float mAfter;
        const char* mKey;  // logged, or null
    } cases[] = {
        {9, 1.0f, 1.25f, nullptr},
        {9, 3.0f, 3.0f, "Work_Momisuri_SeimaiBuai_KineUsu"},   // element 3 missing
        {10, 4.0f, 4.0f, "Work_Momisuri_SeimaiBuai_KaraUsu"},  // element 0 is 0
        {11, 1.5f, 1.5f, "Work_Momisuri_SeimaiBuai_Suisha"},   // element 1 below 0
        {11, 2.0f, 3.0f, nullptr},
    };
    for (const auto& c : cases) {
        mStep->mTool = c.mTool;
        mStep->mPolish = c.mPolish;
        mark();
        stroke();
        EXPECT_FLOAT_EQ(mStep->mPolish, c.mAfter) << c.mKey;
        // Without a key the search text is the bare prefix, so for a good stroke any missing-data
        // message of this function fails the case.
        const std::string line =
            std::string("cSpecTanbo::addSeimaiBuai: Data not found (") + (c.mKey ? c.mKey : "");
        EXPECT_EQ(logSinceMark().find(line) != std::string::npos, c.mKey != nullptr) << c.mKey;
    }
}

// isFinished does more than answer: when it sees full polish with the pestle it also unlocks the
// achievement. Switching the tool at polish 11 and asking again is therefore enough, with no
// further stroke.
TEST_F(SoilworkMomisuriTest, WhitePolishEndsTheStepAndOnlyThePestleEarnsTheAchievement) {
    mStep->mTool = 10;
    mStep->mPolish = 10.9f;
    EXPECT_FALSE(mStep->isFinished());
    stroke();
    EXPECT_TRUE(mStep->isFinished());
    EXPECT_FALSE(unlocked("KineusuHakumai"));
    mStep->mTool = 9;
    EXPECT_TRUE(mStep->isFinished());
    EXPECT_TRUE(unlocked("KineusuHakumai"));
}

// For the wheel getPolish ignores mPolish and spreads 11 grades over 12 hours from the start: 6
// hours give 6 / 12 x 11 = 5.5, and from 12 hours on it stays at 11. Before the start it gives 0,
// not the 4.0 stored in the step.
TEST_F(SoilworkMomisuriTest, TheWaterWheelPolishesWithTheClock) {
    mStep->mTool = 11;
    mStep->mPolish = 4.0f;
    setDate(3, 3, 0, 6.0f);
    EXPECT_FLOAT_EQ(mStep->getPolish(), 0.0f) << "not started";
    EXPECT_FLOAT_EQ(mStep->getWorkHours(), 0.0f);
    mStep->startWaterWheel();
    const double start = date().getGameHours();
    EXPECT_FLOAT_EQ(tanbo().mSuishaBeginTime, static_cast<float>(start));
    for (const auto& [hours, polish] :
         std::vector<std::pair<float, float>>{{0.0f, 0.0f}, {6.0f, 5.5f}, {12.0f, 11.0f}, {30.0f, 11.0f}}) {
        setDate(3, 3, 0, 6.0f + hours);
        EXPECT_NEAR(mStep->getPolish(), polish, 1e-4f) << hours;
    }
    // The strokes' polish does not finish the wheel's step; the scripts or the deadline do.
    EXPECT_FALSE(mStep->isFinished());
    mStep->mTool = 9;
    EXPECT_FLOAT_EQ(mStep->getPolish(), 4.0f);
    EXPECT_FLOAT_EQ(mStep->getWorkHours(), 8.0f);
}

// Momisuri_Hakumai is 0 at grade 1, 0.5 at 6 and 1 at 11, and Momisuri_Genmai is the rest up to 1.
// Momisuri_NotBuzukimai is 1 at both ends and 0 halfway. The cold weighs 0 at a temperature of 10,
// 0.75 at 7 and 1 at 6 and at 2. Day or night follows the middle of the work: begun at 15 it is
// 19, so night, and exactly 18 is night already.
TEST_F(SoilworkMomisuriTest, TheEvaluationWeighsTheGradeTheColdAndTheTimeOfDay) {
    const struct {
        const char* mName;
        uint8_t mTool;
        float mPolish;
        float mBegin;      // hour of day of the begin hour, year 3
        float mClockHour;  // now (water wheel)
        float mTemperature;
        WEIGHTS_T mWeights;
    } cases[] = {
        {"brown rice by day",
         9,
         1.0f,
         6.0f,
         20.0f,
         10.0f,
         {{"Momisuri_Hakumai", 0.0},
          {"Momisuri_Genmai", 1.0},
          {"Momisuri_NotBuzukimai", 1.0},
          {"Momisuri_Temperature", 0.0},
          {"Momisuri_Day", 1.0}}},
        {"half polished at night",
         10,
         6.0f,
         15.0f,
         20.0f,
         7.0f,
         {{"Momisuri_Hakumai", 0.5},
          {"Momisuri_Genmai", 0.5},
          {"Momisuri_NotBuzukimai", 0.0},
          {"Momisuri_Temperature", 0.75},
          {"Momisuri_Night", 1.0}}},
        {"white, middle at 18",
         9,
         11.0f,
         14.0f,
         20.0f,
         2.0f,
         {{"Momisuri_Hakumai", 1.0},
          {"Momisuri_NotBuzukimai", 1.0},
          {"Momisuri_Temperature", 1.0},
          {"Momisuri_Night", 1.0}}},
        {"water wheel, middle at 14",
         11,
         0.0f,
         8.0f,
         20.0f,
         6.0f,
         {{"Momisuri_Hakumai", 1.0},
          {"Momisuri_NotBuzukimai", 1.0},
          {"Momisuri_Temperature", 1.0},
          {"Momisuri_Day", 1.0}}},
    };
    const double day = hoursOf(3, 3, 0);
    for (const auto& c : cases) {
        // Fetched afresh in each round, since the frame below evaluates the finished step and
        // removes it.
        auto& hulling = step<cSoilworkMomisuri>(iSoilwork::TYPE_MOMISURI);
        hulling.mTool = c.mTool;
        hulling.mPolish = c.mPolish;
        hulling.mBeginTime = static_cast<float>(day + c.mBegin);
        setDate(3, 3, 0, c.mClockHour);
        tanbo().mSuishaBeginTime = static_cast<float>(day + 6.0);  // the wheel has run 14 hours
        date().mTemperature = c.mTemperature;
        clearQualities();
        clearBase();
        hulling.mState = iSoilwork::kStateFinished;
        frame();
        expectHullingGains(c.mWeights, c.mName);
        // The wheel's middle lies between the step's own begin and now, (8 + 20) / 2 = 14; taking
        // the wheel's start at 6 would give 13. Hand tools ignore the clock and add 4 hours.
        const float middle = c.mTool == 11 ? static_cast<float>(day) + (c.mBegin + c.mClockHour) * 0.5f
                                           : static_cast<float>(day) + c.mBegin + 4.0f;
        EXPECT_FLOAT_EQ(result().mMomisuri_Time, middle) << c.mName;
        EXPECT_EQ(result().mMomisuri_SeimaiBuai, static_cast<uint8_t>(c.mTool == 11 ? 11 : c.mPolish))
            << c.mName;
        EXPECT_EQ(tanbo().getSoilwork(iSoilwork::TYPE_MOMISURI), nullptr) << c.mName;
        EXPECT_NE(tanbo().getSoilwork(iSoilwork::TYPE_NONE), nullptr) << c.mName << ": the year is over";
    }
}

TEST_F(SoilworkMomisuriTest, TheEvaluationAddsCrackedGrainsAndSpreadsTheGainsByStyle) {
    cSpecTanboIneGrow& crop = soil().getIneGrow();
    const double base = tanbo().StatusIne->Potential[cSpecTanboIne::QUALITY_TASTE];
    for (const auto& [begin, onset] : std::vector<std::pair<float, double>>{{10.0f, 1.0}, {2.0f, 0.0}}) {
        auto& hulling = step<cSoilworkMomisuri>(iSoilwork::TYPE_MOMISURI);
        crop.States[8].mOnset = 0.0;
        // With the time at 0, the onset of 1 in the first case requires that evaluate stores the
        // new middle before it reads the hour for the cracked grains.
        result().mMomisuri_Time = 0.0f;
        hulling.mTool = 9;
        hulling.mPolish = 1.0f;
        hulling.mBeginTime = static_cast<float>(hoursOf(3, 3, 0, begin));
        for (double& quality : crop.Potential) quality = base - 1000.0;
        hulling.evaluate();
        // Style keeps no quality below the base crop's.
        for (double quality : crop.Potential) EXPECT_GE(quality, base) << begin;
        // The hulling hour's share of cracked grains, read after the hour was written: the
        // middle at 14 o'clock adds the row's whole value, at 6 nothing.
        EXPECT_DOUBLE_EQ(crop.States[8].mOnset, onset) << begin;
        EXPECT_FLOAT_EQ(result().mMomisuri_Time, static_cast<float>(hoursOf(3, 3, 0, begin + 4.0f))) << begin;
    }
}

// Storing cuts off the fraction, so 7.9 becomes grade 7, and the middle is the begin plus 4 hours.
// A second call overwrites the first result.
TEST_F(SoilworkMomisuriTest, ADeadlineStoresTheGradeAndTheMiddle) {
    mStep->mTool = 10;
    mStep->mPolish = 7.9f;
    mStep->mBeginTime = 100.0f;
    mStep->onDeadline();
    EXPECT_EQ(result().mMomisuri_SeimaiBuai, 7);
    EXPECT_FLOAT_EQ(result().mMomisuri_Time, 104.0f);
    mStep->mPolish = 11.0f;
    mStep->onDeadline();
    EXPECT_EQ(result().mMomisuri_SeimaiBuai, 11);
}

TEST_F(SoilworkMomisuriTest, ThePolishTextAndTheDebugLine) {
    Vx::sPrint print;
    const auto lines = [&print] {
        Lines texts;
        for (const auto& command : print.getCommands()) texts.push_back(command.mText);
        print.endFrame();
        return texts;
    };
    mStep->mTool = 9;
    // The whole grade picks the name: 1.99 is still grade 1, and from grade 2 to 10 the number is
    // the grade minus one, so 10.5 gives Buzuki9.
    for (const auto& [polish, name] : std::vector<std::pair<float, std::string>>{
             {0.0f, "Momi"}, {1.99f, "Genmai"}, {2.0f, "Buzuki1"}, {10.5f, "Buzuki9"}, {11.0f, "Hakumai"}}) {
        mStep->mPolish = polish;
        EXPECT_EQ(mStep->makePolishText(), "Momisuri_SeimaiBuai : " + name) << polish;
        mStep->debugPrint();
        const Lines printed = lines();
        ASSERT_FALSE(printed.empty());
        char expected[64];
        std::snprintf(expected, sizeof expected, "Buai    : %0.2f %s\n", polish, name.c_str());
        EXPECT_EQ(printed.back(), expected);
        EXPECT_EQ(printed.front(), "[Soilwork - Momisuri]\n");
    }
}

}  // namespace
}  // namespace yoha::test
