/*
 * Checks what a paddy's harvest yields and what it changes afterwards. The fixture writes small
 * tables with round numbers, so the expected results can be worked out by hand, and loads the
 * achievements before the world is set up. The tests then write the crop's qualities, the hills,
 * the skip shares or the story flags directly into the objects, call one method of the paddy and
 * read the outcome from the paddy, the heroine, the skills or the achievements. The level table
 * and the achievements carry over from one call to the next, so cases reload or reset them before
 * relying on them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "FarmingFixture.h"
#include "farming/cSpecTanbo.h"
#include "framework/system/AchieveTestSupport.h"
#include "items/cEnchantDatabase.h"
#include "items/cMaterialDatabase.h"
#include "items/cSpecDb.h"
#include "items/iSkill.h"
#include "items/iSkillDatabase.h"
#include "quest/cTravel.h"
#include "quest/iRTTicket.h"
#include "quest/iTravelTicket.h"
#include "state/cSpecCharacter.h"
#include "state/cSpecEvent.h"
#include "state/cSpecPlayData.h"
#include "system/Hash.h"
#include "system/sAchieve.h"

namespace yoha::test {
namespace {

// A name whose key is the identifier of the achievement of the eating qualities' gain.
constexpr const char* kTasteAchievement = "IneTasteMbaaDEH";
// The assertion repeats the literal instead of using the constant, so the two strings must be
// changed together.
static_assert(Vx::hashStringConst("IneTasteMbaaDEH") == 0x4FB2F162u);

// A travel ticket worth some points, complete or not.
class PointsRow : public iRTTicket {
public:
    explicit PointsRow(uint8_t points) { mPoints = points; }
    uint8_t getKind() const override { return 0; }

protected:
    // Reads nothing, because the points come from the constructor and not from a table row.
    void read(const std::string&, const std::vector<std::string>&) override {}
};
class PointsTicket : public iTravelTicket {
public:
    PointsTicket(const iRTTicket& row, bool complete) : iTravelTicket(row) { mComplete = complete ? 1 : 0; }
    uint8_t getKind() const override { return 0; }
};

// The farming world with a level table whose row n stands for the mean quality 100 (n + 1)
// with the nutrient need n + 1, a harvest penalty of 0.5 and none written for threshing, and
// the quality achievements.
class SpecTanboHarvestTest : public FarmingFixture {
protected:
    // Replaces the writer of the various values with a fresh one, so a key not added here is
    // absent. The threshing cases of the harvest amount depend on such an absence.
    void editTables() override {
        mVarious = tools::cCsvTableWriter({"Code", "Type", "Values"});
        various("Diffic_Easy_XpRate", "float", "2");
        various("GetRice_Min_Default", "int", std::to_string(kRiceMinDefault));
        various("GetRice_Min_Yohauta", "int", std::to_string(kRiceMinYohauta));
        various("SkipPenalty_Syukaku", "float", "0.5");
        std::string levels;
        // 99 rows, from quality 100 with need 1 (n = 0) to quality 9900 with need 99 (n = 98). The
        // comma goes before every row but the first, which keeps the JSON valid.
        for (int n = 0; n < 99; ++n) {
            levels += std::string(n ? "," : "") + R"({"mParameter":)" + std::to_string(100 * (n + 1)) +
                      R"(,"mNutorient":)" + std::to_string(n + 1) + "}";
        }
        mLevelJson = R"({"LevelData":[)" + levels + "]}";
    }
    // The achievement table has to be in place before loadTables runs. It names just the five
    // achievements that these tests look up.
    void beforeSetUp() override {
        resident(Vx::sAchieve::kDataPath,
                 achieveDataTable({"IneYield,-,-,-", std::string(kTasteAchievement) + ",-,-,-",
                                   "IneAesthetic,-,-,-", "IneAroma,-,-,-", "IneLevel,-,-,-"}));
        mAchieve = std::make_unique<Vx::sAchieve>();
        mAchieve->loadTables();
    }
    // The level table is set up through a static call and so does not belong to this fixture's
    // paddy. Loading an empty one here keeps the rows of these tests from reaching later ones.
    void TearDown() override {
        FarmingFixture::TearDown();
        mAchieve.reset();
        writeData("Param/Game/XpTable.json", R"({"LevelData":[]})");
        cSpecTanbo::setupLevelTable();
    }

    cSpecTanboIneGrow& grow() { return tanbo().getSoil()->getIneGrow(); }
    // Clears the three story flags before setting the named ones, so a case never inherits a flag
    // from the case before it. A test that uses a further flag must add it to this list.
    void setFlags(const std::vector<std::string>& names) {
        for (const char* name : {"FreePlay", "203_Yohauta_End", "305_Kappa_TanboHelp"}) setFlag(name, false);
        for (const std::string& name : names) setFlag(name);
    }
    bool unlocked(const char* name) const { return findData(*mAchieve, name)->isUnlocked(); }

    // Builds a table entry, hands it over to the item database and adds a skill made from the
    // registered entry. The step also serves as the subcategory. The returned pointer is owned by
    // the database's skill list and dangles once that list is cleared.
    cSkillSoilwork* addSkill(const std::string& code, uint8_t step, uint8_t tool, int16_t learnXp,
                             std::vector<int32_t> ints = {}) {
        auto entry = std::make_unique<cSkillSoilworkDatabase>(code, mRow++);
        entry->mStepType = step;
        entry->mSubCategory = step;
        entry->mTool = tool;
        entry->mLearnXp = learnXp;
        entry->mIntValues = std::move(ints);
        // Taken before the move below, which leaves entry null. Tests use it to change the values
        // of an entry that is already registered.
        mLastEntry = entry.get();
        const iDatabase* registered = db().registDatabase(std::move(entry));
        db().mSkills.push_back(std::make_unique<cSkillSoilwork>(registered, db().newHandle()));
        return static_cast<cSkillSoilwork*>(db().mSkills.back().get());
    }

    std::unique_ptr<Vx::sAchieve> mAchieve;
    uint16_t mRow = 0;
    cSkillSoilworkDatabase* mLastEntry = nullptr;
};

// The expected counts fit five more paddies for each full ten points beyond 20: 25 points add
// nothing, 30 add 5 and 40 add 10. The story flags decide whether this extra counts at all and
// whether its limit of 15 applies. At 100 points without that limit, 1 + 40 = 41.
TEST_F(SpecTanboHarvestTest, PaddyCountByTravelPointsAndStory) {
    struct CASE_T {
        uint16_t mBase;
        uint16_t mPoints;
        std::vector<std::string> mFlags;
        uint16_t mExpected;
    };
    const std::vector<std::string> yohauta = {"203_Yohauta_End"};
    const CASE_T cases[] = {
        {1, 25, yohauta, 1},
        {1, 30, yohauta, 6},
        {1, 40, yohauta, 11},
        {1, 60, yohauta, 16},  // the extra 20 capped at 15
        {1, 20, yohauta, 1},
        {1, 0, yohauta, 1},
        {1, 60, {}, 1},                       // nothing before the Yohauta ends
        {1, 60, {"305_Kappa_TanboHelp"}, 1},  // the help alone does not count
        {1, 100, {"203_Yohauta_End", "305_Kappa_TanboHelp"}, 41},
        {1, 100, {"FreePlay"}, 41},
        {48, 60, yohauta, 50},
        {1, 250, {"FreePlay"}, 50},
        {60, 0, {}, 50},  // never above 50, whatever the base
    };
    for (const CASE_T& c : cases) {
        tanbo().mTanboCountBase = c.mBase;
        setFlags(c.mFlags);
        EXPECT_EQ(tanbo().getTanboCount(c.mPoints), c.mExpected)
            << "base " << c.mBase << ", points " << c.mPoints << ", flags " << c.mFlags.size();
    }

    // 65535 takes the points of the completed tickets of every travel.
    const PointsRow twenty(20), fifteen(15), five(5);
    auto travel = std::make_unique<cTravel>();
    auto stage = std::make_unique<cTravelStage>();
    stage->mTickets.push_back(std::make_unique<PointsTicket>(twenty, true));
    stage->mTickets.push_back(std::make_unique<PointsTicket>(fifteen, true));
    // Left out of the sum because it is not complete. With it the total would be 40 points and the
    // count 11 instead of 6, so the expectation below tells the two apart.
    stage->mTickets.push_back(std::make_unique<PointsTicket>(five, false));
    travel->addStage(std::move(stage));
    event().mTravels.push_back(std::move(travel));
    tanbo().mTanboCountBase = 1;
    setFlags(yohauta);
    EXPECT_EQ(tanbo().getTanboCount(cSpecTanbo::kCountNow), 6) << "35 points";
}

// The expected amounts fit a share that falls from 1 to the table's value as the skipped part goes
// from 0 to 1. Half of the harvest skipped with 0.5 leaves 0.75, so 50 becomes 37.5 and then 37. A
// missing value counts as 0, so half of the threshing skipped leaves 0.5, which gives 25.
TEST_F(SpecTanboHarvestTest, HarvestAmount) {
    struct CASE_T {
        const char* mLabel;
        uint16_t mHills;
        double mYield;
        float mSkipSyukaku, mSkipDakkoku;
        bool mbYohauta;
        uint32_t mExpected;
    };
    // The paddy count stays 1 (no travels): grain = hills x yield / 100000.
    const CASE_T cases[] = {
        {"no hills: the minimum", 0, 5000.0, 0.0f, 0.0f, false, kRiceMinDefault},
        {"no hills after the Yohauta: its minimum", 0, 5000.0, 0.0f, 0.0f, true, kRiceMinYohauta},
        {"plain", 1000, 5000.0, 0.0f, 0.0f, false, 50},
        {"integer part", 1001, 5000.0, 0.0f, 0.0f, false, 50},
        {"harvest skipped", 1000, 5000.0, 1.0f, 0.0f, false, 25},
        {"harvest half skipped", 1000, 5000.0, 0.5f, 0.0f, false, 37},
        {"threshing half skipped, its penalty missing (0)", 1000, 5000.0, 0.0f, 0.5f, false, 25},
        {"threshing skipped: nothing left, the minimum", 1000, 5000.0, 0.0f, 1.0f, false, kRiceMinDefault},
        {"above the minimum", 300, 5000.0, 0.0f, 0.0f, false, 15},
        {"below the minimum", 100, 5000.0, 0.0f, 0.0f, false, kRiceMinDefault},
        {"just below the cap", 19998, 5000.0, 0.0f, 0.0f, false, 999},
        {"1000 becomes 999", 20000, 5000.0, 0.0f, 0.0f, false, 999},
        {"far above", 60000, 9999.0, 0.0f, 0.0f, false, 999},
        {"negative yield (damaged save)", 1000, -5000.0, 0.0f, 0.0f, false, kRiceMinDefault},
        {"NaN yield (damaged save)", 1000, std::numeric_limits<double>::quiet_NaN(), 0.0f, 0.0f, false,
         kRiceMinDefault},
    };
    for (const CASE_T& c : cases) {
        SCOPED_TRACE(c.mLabel);
        plantHills(c.mHills);
        grow().Potential[cSpecTanboIne::QUALITY_YIELD] = c.mYield;
        cSpecTanboResult& result = *tanbo().getResult();
        // Drops the skip shares of the previous case before this case's own are written.
        result.reset();
        result.SkipPenalty[cSpecTanboResult::SKIP_YOHA] = 1.0f;  // planting's penalty is not the harvest's
        result.SkipPenalty[cSpecTanboResult::SKIP_SYUKAKU] = c.mSkipSyukaku;
        result.SkipPenalty[cSpecTanboResult::SKIP_DAKKOKU] = c.mSkipDakkoku;
        setFlags(c.mbYohauta ? std::vector<std::string>{"203_Yohauta_End"} : std::vector<std::string>{});
        EXPECT_EQ(tanbo().calcHarvestRice(), c.mExpected);
    }

    // The paddy count multiplies.
    plantHills(1000);
    // The last case left NaN here, so the yield has to be set again. One paddy then gives 1000 x
    // 5000 / 100000 = 50, and three give 150.
    grow().Potential[cSpecTanboIne::QUALITY_YIELD] = 5000.0;
    tanbo().getResult()->reset();
    tanbo().mTanboCountBase = 3;
    EXPECT_EQ(tanbo().calcHarvestRice(), 150u);
}

// A gain is the crop's quality less that of the base rice. Both start from 1000, so the numbers of
// a case are the gains themselves. The three eating qualities count by their mean: 1350 in one
// alone makes 450, while 449, 450 and 450 make 449.67 and fall short.
TEST_F(SpecTanboHarvestTest, QualityGainsUnlockTheirAchievements) {
    using Q = cSpecTanboIne::QUALITY;
    struct CASE_T {
        const char* mLabel;
        double mGains[cSpecTanboIne::QUALITY_COUNT];
        std::vector<std::string> mUnlocked;
    };
    const CASE_T cases[] = {
        {"yield 450", {450, 0, 0, 0, 0, 0}, {"IneYield"}},
        {"yield 449.9", {449.9, 0, 0, 0, 0, 0}, {}},
        {"eating qualities 450 each", {0, 450, 450, 450, 0, 0}, {kTasteAchievement}},
        {"eating qualities' mean 450", {0, 1350, 0, 0, 0, 0}, {kTasteAchievement}},
        {"eating qualities' mean below 450", {0, 449, 450, 450, 0, 0}, {}},
        {"appearance 450", {0, 0, 0, 0, 450, 0}, {"IneAesthetic"}},
        {"fragrance 450", {0, 0, 0, 0, 0, 450}, {"IneAroma"}},
        {"all 449", {449, 449, 449, 449, 449, 449}, {}},
        {"all", {500, 500, 500, 500, 500, 500}, {"IneYield", kTasteAchievement, "IneAesthetic", "IneAroma"}},
    };
    for (const CASE_T& c : cases) {
        SCOPED_TRACE(c.mLabel);
        // Loading the tables again locks the achievements that an earlier case unlocked.
        mAchieve->loadTables();
        // The base has to be set back for each case, because applying a harvest copies the crop's
        // qualities into it and the next gain would be measured from there.
        for (double& q : tanbo().StatusIne->Potential) q = 1000.0;
        for (uint8_t i = 0; i < Q::QUALITY_COUNT; ++i) grow().Potential[i] = 1000.0 + c.mGains[i];
        tanbo().applyHarvest();
        for (const char* name : {"IneYield", kTasteAchievement, "IneAesthetic", "IneAroma", "IneLevel"}) {
            // "IneLevel" is in no case's list and so must stay locked: the means here are at most
            // 1500, far below the 4900 it takes.
            const bool expected =
                std::find(c.mUnlocked.begin(), c.mUnlocked.end(), name) != c.mUnlocked.end();
            EXPECT_EQ(unlocked(name), expected) << name;
        }
    }
}

TEST_F(SpecTanboHarvestTest, CommittingTheHarvest) {
    cSpecTanboIneGrow& crop = grow();
    crop.mPhase = 8;
    crop.mProgress = 1.3f;
    crop.mOverrideProgress = -1.0f;
    const double qualities[] = {9999.0, 5000.0, 5000.0, 5000.0, 5000.0, 4400.0};  // mean 5733.17
    std::copy(std::begin(qualities), std::end(qualities), std::begin(crop.Potential));
    tanbo().applyHarvest();

    const cSpecTanboIne& base = *tanbo().StatusIne;
    for (uint8_t i = 0; i < cSpecTanboIne::QUALITY_COUNT; ++i)
        EXPECT_EQ(base.Potential[i], qualities[i]) << int(i);
    EXPECT_EQ(base.mProgress, 1.3f);
    // The heroine eats the new rice.
    const cSpecCharacter& heroine = *mSpec->getCharacter();
    EXPECT_EQ(heroine.mHpMax, 999u);
    // Compared with the base rice's own getters and not with fixed numbers, so this checks that
    // the values are handed on, not how they are computed.
    EXPECT_EQ(heroine.mParameters[0], base.getStrength());
    EXPECT_EQ(heroine.mParameters[2], base.getMagic());
    // Mean 5733.17 lies between the rows of 5700 and 5800: level 56.332, factor 57.332.
    EXPECT_NEAR(tanbo().mIneLevel, 56.332f, 1e-3f);
    EXPECT_NEAR(tanbo().mNeedNutorient, 57.332f, 1e-3f);
    // The growing crop starts over; it keeps its qualities until it is boosted anew.
    EXPECT_EQ(crop.mPhase, 0);
    EXPECT_EQ(crop.mOverrideProgress, -1.0f);
    EXPECT_EQ(crop.Potential[0], 9999.0);
    EXPECT_TRUE(unlocked("IneLevel")) << "level number 58";

    // Level number 49 (mean 4899) is short of "IneLevel"; 50 (mean 4900) reaches it.
    for (const auto& [mean, expected] : {std::pair{4899.0, false}, std::pair{4900.0, true}}) {
        // "IneLevel" was unlocked by the harvest above, so it must be locked again before each
        // mean is tried. Mean 4900 falls exactly on row 48, and the level number is the whole
        // level plus 2, which makes 50. Mean 4899 is still in row 47 and makes 49.
        mAchieve->loadTables();
        for (double& q : tanbo().StatusIne->Potential) q = mean;
        for (double& q : crop.Potential) q = mean;
        tanbo().applyHarvest();
        EXPECT_EQ(unlocked("IneLevel"), expected) << mean;
    }

    // An empty level table gives no level and no nutrient need.
    writeData("Param/Game/XpTable.json", R"({"LevelData":[]})");
    // Writing the file alone does not change the table in use. The paddy still holds the level and
    // need of the last harvest, so the zeros below show that they are overwritten and not just
    // left alone.
    cSpecTanbo::setupLevelTable();
    tanbo().applyHarvest();
    EXPECT_EQ(tanbo().mIneLevel, 0.0f);
    EXPECT_EQ(tanbo().mNeedNutorient, 0.0f);
}

TEST_F(SpecTanboHarvestTest, ExperienceStaysWithinItsRangeAndScales) {
    // Points into the paddy's own array, so it shows the new totals after each call.
    float* xp = tanbo().SoilworkXp;
    tanbo().addSoilworkXp(0, 100.0f);
    tanbo().addSoilworkXp(0, -30.0f);
    EXPECT_EQ(xp[0], 70.0f);
    tanbo().addSoilworkXp(0, -500.0f);
    EXPECT_EQ(xp[0], 0.0f);
    tanbo().addSoilworkXp(0, 20000.0f);
    EXPECT_EQ(xp[0], 9999.0f);
    tanbo().addSoilworkXp(0, 5.0f);
    EXPECT_EQ(xp[0], 9999.0f);
    tanbo().addSoilworkXp(0, std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(xp[0], 9999.0f) << "a NaN amount changes nothing";
    // Category 10 is one past the last valid index, 9.
    tanbo().addSoilworkXp(10, 50.0f);
    EXPECT_TRUE(std::all_of(xp + 1, xp + cSpecTanbo::kXpCount, [](float v) { return v == 0.0f; }))
        << "a category past the ten touches nothing";

    // The heroine's boost in percent.
    cEnchantDatabase boost("SoilworkXpPlus", 0);
    cSpecCharacter& heroine = *mSpec->getCharacter();
    heroine.mActiveEnchants.push_back({&boost, 50, 0});
    // 100 with a boost of 50 percent gives 150. Each step from here uses a category that still
    // stands at 0, so the total equals the amount just added.
    tanbo().addSoilworkXp(1, 100.0f);
    EXPECT_EQ(xp[1], 150.0f);
    // On the easy difficulty the rate of the table (2) follows.
    mSpec->getPlayData()->mSoilworkDiffic = 0;
    // The boost and the rate multiply: 100 x 1.5 x 2 = 300.
    tanbo().addSoilworkXp(2, 100.0f);
    EXPECT_EQ(xp[2], 300.0f);
    // The entry refers to a local object of this test, so it must not stay with the heroine.
    // Removing it also leaves the checks below without a boost.
    heroine.mActiveEnchants.clear();

    // A paddy whose table has no rate gives nothing on the easy difficulty.
    cSpecTanbo bare;
    bare.addSoilworkXp(3, 100.0f);
    EXPECT_EQ(bare.SoilworkXp[3], 0.0f);
    // Off the easy difficulty the rate is not applied, so the same paddy gains the full 100.
    mSpec->getPlayData()->mSoilworkDiffic = 1;
    bare.addSoilworkXp(3, 100.0f);
    EXPECT_EQ(bare.SoilworkXp[3], 100.0f);
}

TEST_F(SpecTanboHarvestTest, EachCategoryTeachesItsStepAndTool) {
    // Per category: a skill of its step and tool, one of its step with another tool.
    struct CASE_T {
        uint8_t mCategory;
        uint8_t mStep;
        uint8_t mTool;       // the skill's own tool
        uint8_t mOtherTool;  // a tool the category does (any tool) or does not teach
        bool mbOtherLearned;
    };
    // Categories 6 and 7 share step 9, and 8 and 9 share step 10, so there the tool decides which
    // category teaches a skill. The first six have a step to themselves and teach its skills
    // whatever the tool.
    const CASE_T cases[] = {
        {0, 1, 1, 2, true},    {1, 2, 2, 3, true},    {2, 4, 0, 5, true},  {3, 5, 0, 8, true},
        {4, 6, 0, 1, true},    {5, 7, 0, 1, true},    {6, 9, 6, 7, false}, {7, 9, 7, 6, false},
        {8, 10, 9, 10, false}, {9, 10, 10, 9, false},
    };
    for (const CASE_T& c : cases) {
        SCOPED_TRACE(int(c.mCategory));
        db().mSkills.clear();
        cSkillSoilwork* own = addSkill("Own" + std::to_string(c.mCategory), c.mStep, c.mTool, 100);
        cSkillSoilwork* other = addSkill("Other" + std::to_string(c.mCategory), c.mStep, c.mOtherTool, 100);
        // Needs no experience at all, so nothing but its different step can keep it from being
        // learned.
        cSkillSoilwork* otherStep =
            addSkill("Step" + std::to_string(c.mCategory), c.mStep == 1 ? 2 : 1, c.mTool, 0);
        tanbo().SoilworkXp[c.mCategory] = 0.0f;
        tanbo().addSoilworkXp(c.mCategory, 99.0f);
        EXPECT_FALSE(own->isLearned()) << "99 of 100";
        tanbo().addSoilworkXp(c.mCategory, 1.0f);
        EXPECT_TRUE(own->isLearned());
        EXPECT_EQ(other->isLearned(), c.mbOtherLearned);
        EXPECT_FALSE(otherStep->isLearned());
    }

    // A required experience of -1 is reached by any total, even 0.
    db().mSkills.clear();
    cSkillSoilwork* any = addSkill("Any", 1, 0, -1);
    tanbo().SoilworkXp[0] = 0.0f;
    // The loss is held at 0, and 0 is still above -1. Skills are therefore checked after a loss as
    // well as after a gain.
    tanbo().addSoilworkXp(0, -10.0f);
    EXPECT_TRUE(any->isLearned());
    EXPECT_TRUE(any->mbActive) << "a learned soilwork skill becomes its group's active one";
}

TEST_F(SpecTanboHarvestTest, SeedlingsOwnedAndCarried) {
    EXPECT_EQ(tanbo().countSeedlings(), 0u) << "none owned";
    cSpecDb::ITEM_ADD_T wood;
    wood.mpDatabase = db().getDatabase(0, "Wood");
    wood.mCount = 40;
    wood.mFlags = cSpecDb::ADD_NO_LOG;
    db().addItem(wood);
    EXPECT_EQ(tanbo().countSeedlings(), 0u) << "other items";
    giveSeedlings(30);
    EXPECT_EQ(tanbo().countSeedlings(), 30u);

    EXPECT_EQ(tanbo().getSeedlingLoad(), 8) << "no skill";
    // The skill is learned while its entry has no values yet; the loop below fills them in through
    // the entry.
    addSkill("Yoha_Ammo1", 4, 0, 0)->learn(false);
    cSkillSoilworkDatabase* ammo = mLastEntry;
    // The load is kept within 8 to 255. Cut to eight bits, 256 would become 0 and 300 would become
    // 44, so the last two cases tell a limit from a plain cut.
    for (const auto& [load, expected] : {std::pair{5, 8}, std::pair{8, 8}, std::pair{12, 12},
                                         std::pair{255, 255}, std::pair{256, 255}, std::pair{300, 255}}) {
        ammo->mIntValues = {load};
        EXPECT_EQ(tanbo().getSeedlingLoad(), expected) << load;
    }
}

}  // namespace
}  // namespace yoha::test
