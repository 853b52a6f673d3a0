// The paddy work layouts' per-frame handlers over small layouts, a paddy and a farming
// heroine made by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "HudScreenSupport.h"
#include "character/tYoruneFarm.h"
#include "farming/cSoilworkSenbetsu.h"
#include "farming/cSpecTanbo.h"
#include "farming/cSpecTanboManure.h"
#include "farming/cSpecTanboSoil.h"
#include "farming/cSwPrmVarious.h"
#include "farming/tTanemomiSenbetsu.h"
#include "game/character/BarePlayer.h"
#include "game/script/ScriptCmdTestSupport.h"
#include "game/stage/StageTestSupport.h"
#include "hud/HudSetupScreens.h"
#include "hud/sHud.h"
#include "hud/tScriptCmdHud.h"
#include "script/VxsAssembler.h"
#include "stage/cBgHasa.h"
#include "stage/iBgObject.h"
#include "stage/sBg.h"
#include "stage/tBgHomeOut.h"
#include "stage/tTanbo.h"
#include "state/cSpecDate.h"
#include "system/Hash.h"
#include "widget/iHudGauge.h"
#include "widget/iParam.h"
#include "widget/tHudFont.h"
#include "widget/tHudRadarChart.h"

namespace yoha::test {
namespace {

// The resident text table that SetUp fills; the bracketed strings the tests expect on widgets come
// out of it.
constexpr const char* kSoilwork = "Text/Tanbo/Soilwork.csvtxt";

// Each test opens a layout by name, puts values into the paddy, the soil and the heroine, then
// reads the widgets and parameters back. sHud::setupScreen already makes one pass of the handler,
// so expectations hold right after it; each later frame() makes another pass over the same state.
// Stage and heroine are optional: without showVillage() there is no stage, and without heroine()
// nobody is in team 0.
class SoilworkSetupTest : public HudScreenFixture {
protected:
    void SetUp() override {
        HudScreenFixture::SetUp();
        std::vector<std::pair<std::string, std::string>> texts;
        // Each code is given itself in brackets as its text, so a widget showing
        // "[Hasagake_Guide_Get]" proves that the handler looked the code up and did not print it
        // raw.
        for (const char* code :
             {"TaneSenbetsu_GaugeName_Doro", "TaneSenbetsu_GaugeName_Shio", "Hasagake_Guide_Get",
              "Hasagake_Guide_Put", "Taokoshi_Result_Manuring_On", "Taokoshi_Result_Manuring_Off",
              "Yoha_Result_Interval_Close2", "Yoha_Result_Interval_Close", "Yoha_Result_Interval_Standard",
              "Yoha_Result_Interval_Wide", "Yoha_Result_Interval_Wide2", "Momisuri_SeimaiBuai_Momi",
              "Momisuri_SeimaiBuai_Buzuki5", "Momisuri_SeimaiBuai_Hakumai"})
            texts.emplace_back(code, std::string("[") + code + "]");
        residentTexts(kSoilwork, texts);
        // A capacity of 4000 (a need of 1): the soil's ratios are its nutrients / 4000.
        resident(cSwPrmVarious::kPath, "Code,Type,Value\rSoil_Nutorient_Capacity,float,4000\r");
        // Must follow the registration of the table above, or the capacity of 4000 would not be
        // there to load.
        tanbo().getVarious().load();
        tanbo().mNeedNutorient = 1.0f;
        // The paddy's origin, at x 1000 and z 2000. Expected world points in the tests are local
        // offsets added to it: a hill at local x 100 must show its guide at 1100.
        mPaddy.mWorld.r3 = Vx::Vec4(1000.0f, 0.0f, 2000.0f, 1.0f);
    }
    // The stage tasks are killed before the sBg that ran them goes away, and the heroine leaves
    // the team while she still exists, since the fixture owns her and the team would otherwise
    // keep a pointer to her. The base fixture comes last because mCharacters is still needed here.
    void TearDown() override {
        if (mBg) mBg->killTasks();
        mBg.reset();
        mCharacters->getTeam(0).remove(mHeroine.get());
        HudScreenFixture::TearDown();
    }

    cSpecTanbo& tanbo() const { return *mSpec->getTanbo(); }
    cSpecTanboSoil& soil() const { return *tanbo().getSoil(); }
    // The heroine in her farming form in team 0; no farming form with mode 0.
    tYoruneFarm& heroine(uint8_t mode = 1) {
        // Calling this again returns the same object with a new mode, so a test can switch her
        // between walking and farming while her position, paddy and targets stay as they were.
        mHeroine->mNameHash = Vx::hashString("Yorune");
        mHeroine->mPlayerMode = mode;
        mHeroine->setFlag(2, tCharacter::STATE_FLAG_DEFAULT);
        // She joins the team on the first call only; without the flag, a second call to change her
        // mode would add the same pointer twice.
        if (!mbAdded) mCharacters->getTeam(0).add(mHeroine.get());
        mbAdded = true;
        return *mHeroine;
    }
    // One pass of the opened layouts' handlers. It runs no script tasks; the script test at the
    // end has its own frame for that.
    void frame() { mFrameworkHud->update(); }
    // Wraps the widget list in a "Hud" array and loads it under the Soilwork folder, so a test
    // gives the layout's name and only those widgets it wants the handler to find.
    Vx::cHudGroup& open(const std::string& layout, const std::string& widgets) {
        Vx::cHudGroup* group =
            loadLayout("Param/Hud/Soilwork/" + layout + ".json", "{\"Hud\": [" + widgets + "]}");
        EXPECT_NE(group, nullptr);
        return *group;
    }
    // The widget's name goes into the failure message, because many tests look up several widgets
    // in a row.
    static Vx::tHudBase& widget(const Vx::cHudGroup& group, const char* name) {
        Vx::tHudBase* found = group.findHudByName(name);
        EXPECT_NE(found, nullptr) << name;
        return *found;
    }
    // Reads the widget's own hide bit only. A window hidden as a whole through mHidden, or a
    // widget faded by alpha, still counts as shown here.
    static bool shown(const Vx::cHudGroup& group, const char* name) {
        return (widget(group, name).mHudF & Vx::tHudBase::HUDF_HIDE) == 0;
    }
    // The cast is to a reference, so a widget of another class throws std::bad_cast and fails the
    // test instead of giving an empty text.
    static std::string text(const Vx::cHudGroup& group, const char* name) {
        return dynamic_cast<Vx::tHudFont&>(widget(group, name)).getText();
    }
    static float gauge(const Vx::cHudGroup& group, const char* name) {
        return dynamic_cast<Vx::iHudGauge&>(widget(group, name)).mValue.mNow;
    }
    // The point held by the widget's attachment, which for the guides is compared with world
    // coordinates.
    static Vx::Vec3 placed(const Vx::cHudGroup& group, const char* name) {
        return widget(group, name).mAttachment.getPosition();
    }
    // The parameter must be an int one, as the static cast does not check it. at() throws when the
    // handler has not made parameter i, so this also tests that it exists.
    static int32_t param(const Vx::cHudGroup& group, size_t i) {
        return static_cast<const Vx::cParam<int>&>(*group.mParams.at(i)).mValue;
    }
    // Stands in for the script that normally hands a completion screen its numbers: p0 is the work
    // step, p1 the bits of the values to reveal. Missing parameters are added and existing ones
    // are overwritten, so it can be called again in mid-test.
    static void setParams(Vx::cHudGroup& group, int32_t p0, int32_t p1) {
        while (group.mParams.size() < 2) group.mParams.push_back(std::make_unique<Vx::cParam<int>>());
        static_cast<Vx::cParam<int>&>(*group.mParams[0]).mValue = p0;
        static_cast<Vx::cParam<int>&>(*group.mParams[1]).mValue = p1;
    }

    // The village outdoor stage as the current stage, its paddy at the point, unloaded. The
    // task scheduler owns it.
    tBgHomeOut& showVillage(const Vx::Vec3& paddyAt) {
        // Made on first use, so tests that never call this run with no current stage.
        if (!mBg) mBg = std::make_unique<sBg>();
        auto* stage = new tBgHomeOut(*mVillageDatabase);
        // This is the stage's own paddy, a different object from mPaddy; tests place the two apart
        // to see which one a handler measures to.
        stage->getTanbo()->mWorld.r3 = Vx::Vec4(paddyAt.x, paddyAt.y, paddyAt.z, 1.0f);
        mBg->addTask(stage);
        return *stage;
    }

    // The paddy a test gives the heroine through mPaddy. It belongs to no stage.
    tTanbo mPaddy{tTanbo::KIND_PADDY};
    std::unique_ptr<BarePlayer<tYoruneFarm>> mHeroine = std::make_unique<BarePlayer<tYoruneFarm>>();
    bool mbAdded = false;
    std::unique_ptr<sBg> mBg;
    // Kept in the fixture because the stage built from it lives on after showVillage returns.
    std::unique_ptr<cBgDatabase> mVillageDatabase = makeStageDatabase("Home");
};

// --- the soil status window

TEST_F(SoilworkSetupTest, TheSoilWindowTellsWhetherThePlayerStandsNearThePaddy) {
    // A bare root widget is enough here, since the answer is parameter 0 of the group and not
    // something drawn.
    Vx::cHudGroup& group = open("StatusSoil", R"({"Class": "Base", "mName": "Root"})");
    tYoruneFarm& farm = heroine();
    farm.mPaddy = &mPaddy;
    // Near means a horizontal distance below 300 from the paddy's origin: 1299 - 1000 = 299 gives
    // 1, while 1300 - 1000 = 300 gives 0. The last two rows check the same edge along z, with 2000
    // - 1701 = 299 and 2000 - 1700 = 300.
    const struct {
        Vx::Vec3 mAt;
        int32_t mNear;
    } cases[] = {
        {{1299.0f, 0.0f, 2000.0f}, 1},
        {{1300.0f, 0.0f, 2000.0f}, 0},
        {{1000.0f, 900.0f, 1701.0f}, 1},  // height is not counted
        {{1000.0f, 0.0f, 1700.0f}, 0},
    };
    sHud::setupScreen(group);
    for (const auto& c : cases) {
        farm.setPosition(c.mAt);
        frame();
        EXPECT_EQ(param(group, 0), c.mNear) << c.mAt.x << "," << c.mAt.y << "," << c.mAt.z;
    }
    farm.mPaddy = nullptr;  // out of the paddy, with no stage paddy either
    // The very centre of the paddy, where she would count as near if the old pointer were still
    // used.
    farm.setPosition({1000.0f, 0.0f, 2000.0f});
    frame();
    EXPECT_EQ(param(group, 0), 0);
    // After several passes there is still one parameter: the handler makes P0 once and then writes
    // to it again.
    EXPECT_EQ(group.mParams.size(), 1u);
}

// Out of her farming form the window measures to the paddy of the village stage, not to the
// paddy she last worked; in it, only to hers, even while she stands on the stage's.
TEST_F(SoilworkSetupTest, OutOfHerFarmingFormTheSoilWindowMeasuresToTheStagePaddy) {
    Vx::cHudGroup& group = open("StatusSoil", R"({"Class": "Base", "mName": "Root"})");
    tYoruneFarm& walker = heroine(0);
    walker.mPaddy = &mPaddy;  // at (1000, 2000)
    // She already stands where the stage's paddy will be, so P0 can turn to 1 only through the
    // stage shown below.
    walker.setPosition({-500.0f, 0.0f, 800.0f});
    sHud::setupScreen(group);
    EXPECT_EQ(param(group, 0), 0) << "no stage";

    // The paddy is raised to y 50 while she walks at y 0 or 900, so a distance that included
    // height would give other answers in the table.
    tBgHomeOut& village = showVillage({-500.0f, 50.0f, 800.0f});
    // The edge is again 300: from x -500 to -201 is 299 and near, to -200 is 300 and not near.
    const struct {
        Vx::Vec3 mAt;
        int32_t mNear;
    } cases[] = {
        {{-500.0f, 0.0f, 800.0f}, 1},  {{-201.0f, 0.0f, 800.0f}, 1},
        {{-200.0f, 0.0f, 800.0f}, 0},  {{-500.0f, 900.0f, 1099.0f}, 1},  // height is not counted
        {{1000.0f, 0.0f, 2000.0f}, 0},  // her own paddy does not count out of her farming form
    };
    for (const auto& c : cases) {
        walker.setPosition(c.mAt);
        frame();
        EXPECT_EQ(param(group, 0), c.mNear) << c.mAt.x << "," << c.mAt.y << "," << c.mAt.z;
    }

    // Same heroine, now farming. Her mPaddy is still the one at (1000, 2000), 1500 units away in
    // x, so standing on the stage's paddy gives 0.
    tYoruneFarm& farm = heroine(1);
    farm.setPosition({-500.0f, 0.0f, 800.0f});
    frame();
    EXPECT_EQ(param(group, 0), 0) << "in her farming form the stage's paddy does not count";
    farm.mPaddy = nullptr;
    frame();
    EXPECT_EQ(param(group, 0), 0) << "nor when she has no paddy";

    // A stage going away shows no paddy.
    heroine(0).setPosition({-500.0f, 0.0f, 800.0f});
    // P0 must be seen at 1 first, otherwise the 0 after the kill would prove nothing.
    frame();
    ASSERT_EQ(param(group, 0), 1);
    // The handler has to look for the stage anew on each pass; holding on to the paddy found
    // before would leave P0 at 1.
    village.kill();
    frame();
    EXPECT_EQ(param(group, 0), 0);
}

TEST_F(SoilworkSetupTest, TheSoilWindowHidesForToolsInHandAndFollowsTheNutrients) {
    Vx::cHudGroup& group = open("StatusSoil", R"({"Class": "RadarChart", "mName": "Chart", "mSegment": 3},
        {"Class": "Base", "mName": "GuideDetail"})");
    tYoruneFarm& farm = heroine();
    // With a capacity of 4000 and a need of 1, the amounts 1000, 2000 and 4000 become the chart
    // values 0.25, 0.5 and 1.
    soil().Nutorient[0] = 1000.0;
    soil().Nutorient[1] = 2000.0;
    soil().Nutorient[2] = 4000.0;
    sHud::setupScreen(group);
    const auto& chart = dynamic_cast<const Vx::tHudRadarChart&>(widget(group, "Chart"));
    EXPECT_FLOAT_EQ(chart.mGraphLength, 1.0f);
    // An assert, not an expectation, because the next lines index into the values.
    ASSERT_GE(chart.getGraph(0).mValues.size(), 3u);
    EXPECT_FLOAT_EQ(chart.getGraph(0).mValues[0].mValue, 0.25f);
    EXPECT_FLOAT_EQ(chart.getGraph(0).mValues[1].mValue, 0.5f);
    EXPECT_FLOAT_EQ(chart.getGraph(0).mValues[2].mValue, 1.0f);

    // With act 0, 4 or 9 the window stays; with the other values up to 9 the whole group is hidden
    // through mHidden, not widget by widget.
    for (uint8_t tool = 0; tool <= 9; ++tool) {
        farm.mAct = tool;
        frame();
        const bool hidden = tool != 0 && tool != 4 && tool != 9;
        EXPECT_EQ(group.mHidden, hidden ? 1 : 0) << int(tool);
    }
    // The loop left her act at 9, one of the values that keep the window open, so only mNearCenter
    // changes from here on.
    farm.mNearCenter = 0;
    frame();
    EXPECT_FALSE(shown(group, "GuideDetail"));
    farm.mNearCenter = 1;
    frame();
    EXPECT_TRUE(shown(group, "GuideDetail"));
    // Not the farming heroine: no detail guide.
    heroine(0);
    // mNearCenter is still 1, so it is her mode alone that hides the guide now.
    frame();
    EXPECT_FALSE(shown(group, "GuideDetail"));
}

// The window keeps its chart between frames: a "Chart" of another class is skipped, and a
// chart given the name later is filled on the next frame.
TEST_F(SoilworkSetupTest, TheSoilWindowFindsItsChartAgainWhenTheNamesChange) {
    // The widget named "Chart" is a plain Base and the real radar chart has another name, so a
    // search by name alone would pick the wrong class.
    Vx::cHudGroup& group = open("StatusSoil", R"({"Class": "Base", "mName": "Chart"},
        {"Class": "RadarChart", "mName": "Spare", "mSegment": 3})");
    soil().Nutorient[0] = 1000.0;
    auto& chart = dynamic_cast<Vx::tHudRadarChart&>(widget(group, "Spare"));
    ASSERT_GE(chart.getGraph(0).mValues.size(), 3u);
    sHud::setupScreen(group);
    frame();
    // Had the chart been filled, this would be 1000 / 4000 = 0.25.
    EXPECT_EQ(chart.getGraph(0).mValues[0].mValue, 0.0f) << "not named Chart";

    // The plain widget gives up the name before the chart takes it, so there are never two widgets
    // called "Chart".
    widget(group, "Chart").setName("Plain");
    chart.setName("Chart");
    frame();
    EXPECT_FLOAT_EQ(chart.getGraph(0).mValues[0].mValue, 0.25f);
    soil().Nutorient[0] = 2000.0;
    frame();
    EXPECT_FLOAT_EQ(chart.getGraph(0).mValues[0].mValue, 0.5f);
    chart.setName("Spare");
    // A chart still being filled would go to 4000 / 4000 = 1; it keeps 0.5, which shows that the
    // name is checked again even for a chart found earlier.
    soil().Nutorient[0] = 4000.0;
    frame();
    EXPECT_FLOAT_EQ(chart.getGraph(0).mValues[0].mValue, 0.5f) << "renamed away";
}

TEST_F(SoilworkSetupTest, TheManureGuideBlinksOnceTheManureHasAged) {
    Vx::cHudGroup& group = open("StatusSoil", R"({"Class": "Texture", "mName": "GuideManuring"})");
    cSpecTanboManure& manure = *tanbo().getManure();
    // Noon is the fixed "now" of this test. Aging begun at 6.5 has lasted 5.5 hours, and aging
    // begun at 6.0 has lasted 6, which is just enough to show the guide.
    mSpec->getDate()->mDate.set(3, 1, 1, 12.0f);
    sHud::setupScreen(group);
    EXPECT_FALSE(shown(group, "GuideManuring")) << "no manure";
    manure.AgingBegin.set(3, 1, 1, 6.5f);
    frame();
    EXPECT_FALSE(shown(group, "GuideManuring")) << "5.5 hours";

    manure.AgingBegin.set(3, 1, 1, 6.0f);
    frame();
    ASSERT_TRUE(shown(group, "GuideManuring")) << "6 hours";
    // A reference to the live easing, so the checks after later frames see what the handler did to
    // it in the meantime.
    const Vx::cEasing<Vx::Color>& blink = widget(group, "GuideManuring").mColor[0];
    EXPECT_EQ(blink.mMode, Vx::iEasing::Loop);
    EXPECT_EQ(blink.mStart, Vx::Color(0xFF403800u));
    EXPECT_EQ(blink.mEnd, Vx::Color(0x40806000u));
    EXPECT_FLOAT_EQ(blink.mDuration, 40.0f);
    auto& running = widget(group, "GuideManuring").mColor[0];
    // Values that a fresh start would overwrite: a handler starting the blink on every pass would
    // put the time back and the colour would never get past its beginning.
    running.mTime = 5.0f;
    running.mCurrent = Vx::Color(0xFF000000u);
    frame();
    EXPECT_FLOAT_EQ(blink.mTime, 5.0f) << "a running blink is not started again";
    EXPECT_EQ(blink.mCurrent, Vx::Color(0xFF000000u));

    // An accelerating supplement counts as aged at once.
    manure.AgingBegin = GAMEDATE_T();
    frame();
    EXPECT_FALSE(shown(group, "GuideManuring"));
    // The date is still the empty one, so the flag alone brings the guide back, with no six hours
    // to wait.
    manure.SuppleParameter.mFlag = cManureParameter::FLAG_AGING_ACCEL;
    frame();
    EXPECT_TRUE(shown(group, "GuideManuring"));
}

// --- the rice status guide

TEST_F(SoilworkSetupTest, TheRiceGuideStandsOnTheHillSheWorksOn) {
    Vx::cHudGroup& group = open("StatusIne", R"({"Class": "Texture", "mName": "Guide"})");
    sHud::setupScreen(group);
    EXPECT_FALSE(shown(group, "Guide")) << "no farming heroine";

    // The hill's matrix is local to the paddy. Its translation of (100, 200) on top of the paddy's
    // (1000, 2000) gives the guide's place, (1100, 2200).
    cSpecTanboInakabu hill(0.0f, 0.0f, 0.0f);
    hill.mMatrix = Vx::Matrix::identity;
    hill.mMatrix.r3 = Vx::Vec4(100.0f, 0.0f, 200.0f, 1.0f);
    // The list takes a copy, so the matrix has to be complete before this line. The hill gets
    // index 0, which mTargetHill names below.
    soil().Inakabus.push_back(hill);
    tYoruneFarm& farm = heroine();
    farm.mPaddy = &mPaddy;
    farm.mTargetHill = 0;
    frame();
    ASSERT_TRUE(shown(group, "Guide"));
    const Vx::Vec3 at = placed(group, "Guide");
    EXPECT_FLOAT_EQ(at.x, 1100.0f);
    EXPECT_FLOAT_EQ(at.z, 2200.0f);

    // From here each condition is broken by itself and restored before the next, so a hidden guide
    // has just one possible cause.
    farm.setFlag(1, tCharacter::ACT_FLAG_FLOAT);
    frame();
    EXPECT_FALSE(shown(group, "Guide")) << "floating";
    farm.clearFlag(1, tCharacter::ACT_FLAG_FLOAT);
    farm.clearFlag(2, tCharacter::STATE_FLAG_DEFAULT);
    frame();
    EXPECT_FALSE(shown(group, "Guide")) << "held by another state";
    farm.setFlag(2, tCharacter::STATE_FLAG_DEFAULT);
    farm.mTargetHill = -1;
    frame();
    EXPECT_FALSE(shown(group, "Guide")) << "no target";
}

// --- the seed selection guides

class SenbetsuGuideTest : public SoilworkSetupTest {
protected:
    // The tub work step is added to an emptied list and pointed at the fixture's own task, so
    // tests can set pour and stir values directly in mTask and have the handler read them through
    // the step.
    void SetUp() override {
        SoilworkSetupTest::SetUp();
        mGroup = &open("Senbetsu_Guide", R"({"Class": "Font", "mName": "GuideStir"},
            {"Class": "Texture", "mName": "GuideTip"},
            {"Class": "GaugeRect", "mName": "TsuboRemain"},
            {"Class": "Font", "mName": "TsuboRemainName"})");
        tanbo().clearSoilworks();
        mStep = dynamic_cast<cSoilworkSenbetsu*>(tanbo().addSoilwork(iSoilwork::TYPE_SENBETSU));
        ASSERT_NE(mStep, nullptr);
        mStep->mpTask = &mTask;
    }
    void TearDown() override {
        // The step must let go of mTask before it is cleared away, as the task is a member of the
        // fixture and not the step's to end.
        mStep->mpTask = nullptr;
        tanbo().clearSoilworks();
        SoilworkSetupTest::TearDown();
    }
    Vx::cHudGroup* mGroup = nullptr;
    // Belongs to the paddy's work list and is valid until clearSoilworks().
    cSoilworkSenbetsu* mStep = nullptr;
    tTanemomiSenbetsu mTask{Vx::Matrix::identity};
};

TEST_F(SenbetsuGuideTest, GuidesArePlacedOnceInHerFrameAndTheStickFollowsThePad) {
    auto& stir = dynamic_cast<Vx::tHudFont&>(widget(*mGroup, "GuideStir"));
    stir.setText("~RStick~ Stir");
    // The active pad decides which stick the text names: with pad 2 the handler turns ~RStick~
    // into ~LStick~, and with pad 0 it turns it back, leaving the rest of the text alone.
    activatePad(2);
    sHud::setupScreen(*mGroup);
    EXPECT_EQ(Vx::Vec3::lengthSq(placed(*mGroup, "GuideTip")), 0.0f) << "placed only with her";
    EXPECT_EQ(stir.getText(), "~LStick~ Stir");

    tYoruneFarm& farm = heroine();
    // The tip's offset from her is (22, 88, -33): from (100, 10, 200) that gives (122, 98, 167).
    farm.setPosition({100.0f, 10.0f, 200.0f});
    frame();
    const Vx::Vec3 tip = placed(*mGroup, "GuideTip");
    EXPECT_FLOAT_EQ(tip.x, 122.0f);
    EXPECT_FLOAT_EQ(tip.y, 98.0f);
    EXPECT_FLOAT_EQ(tip.z, 167.0f);
    // A guide that followed her would now be at x 522. Only the stick text may still change after
    // the first placing.
    farm.setPosition({500.0f, 0.0f, 500.0f});
    activatePad(0);
    frame();
    EXPECT_FLOAT_EQ(placed(*mGroup, "GuideTip").x, 122.0f) << "the guide stays where it was put";
    EXPECT_EQ(stir.getText(), "~RStick~ Stir");
}

TEST_F(SenbetsuGuideTest, ThePotGaugeAndThePhaseResults) {
    tYoruneFarm& farm = heroine();
    // Phase 2 is the pouring phase: the pot gauge shows mPourable, its name depends on the tool,
    // and P0 takes the phase number once the pouring has stopped.
    farm.mSoilPhase[0] = 2;
    mTask.mPourable = 0.75f;
    mTask.mPourRate = 0.5f;
    mStep->mTool = cSoilworkSenbetsu::kToolDoroTsubo;
    sHud::setupScreen(*mGroup);
    EXPECT_TRUE(shown(*mGroup, "TsuboRemain"));
    EXPECT_TRUE(shown(*mGroup, "TsuboRemainName"));
    EXPECT_FLOAT_EQ(gauge(*mGroup, "TsuboRemain"), 0.75f);
    EXPECT_EQ(text(*mGroup, "TsuboRemainName"), "[TaneSenbetsu_GaugeName_Doro]");
    EXPECT_EQ(param(*mGroup, 0), 0) << "still pouring";

    mStep->mTool = cSoilworkSenbetsu::kToolShioTsubo;
    // With the pour rate at 0 the result may come out, so P0 goes from 0 to 2.
    mTask.mPourRate = 0.0f;
    frame();
    EXPECT_EQ(text(*mGroup, "TsuboRemainName"), "[TaneSenbetsu_GaugeName_Shio]");
    EXPECT_EQ(param(*mGroup, 0), 2);

    // Stirring: the result waits for a still tub; P0 keeps its last value meanwhile.
    farm.mSoilPhase[0] = 1;
    mTask.mStirSpeed = 0.5f;
    frame();
    EXPECT_FALSE(shown(*mGroup, "TsuboRemain"));
    EXPECT_FALSE(shown(*mGroup, "TsuboRemainName"));
    EXPECT_EQ(param(*mGroup, 0), 2);
    // A very small speed counts as still, whichever way the tub turns; P0 now takes phase 1.
    mTask.mStirSpeed = -0.005f;
    frame();
    EXPECT_EQ(param(*mGroup, 0), 1);
}

// --- the tilling, weeding and hanging guides

TEST_F(SoilworkSetupTest, TheTillingGuidesFollowHerAndTheStoneSheTargets) {
    Vx::cHudGroup& group = open("Taokoshi_Guide", R"({"Class": "Texture", "mName": "GuideSwing"},
        {"Class": "Texture", "mName": "GuideRemove"})");
    // Starts hidden and at alpha 0.25 so that the test can tell a fade from the present alpha from
    // one that always begins at 0.
    widget(group, "GuideSwing").mHudF |= Vx::tHudBase::HUDF_HIDE;
    widget(group, "GuideSwing").mAlpha.setValue(0.25f);
    sHud::setupScreen(group);
    EXPECT_FALSE(shown(group, "GuideSwing"));
    EXPECT_FALSE(widget(group, "GuideSwing").mAttachment.hasTarget());

    tYoruneFarm& farm = heroine();
    farm.mSoilPhase[0] = 0;
    frame();
    Vx::tHudBase& swing = widget(group, "GuideSwing");
    ASSERT_TRUE(shown(group, "GuideSwing"));
    // The guide is tied to the address of her matrix, so it moves with her without being placed
    // again.
    EXPECT_EQ(swing.mAttachment.getTargetMatrix(), &farm.mMatrix);
    EXPECT_EQ(swing.mAlpha.mMode, Vx::iEasing::Normal);
    EXPECT_FLOAT_EQ(swing.mAlpha.mStart, 0.25f);
    EXPECT_FLOAT_EQ(swing.mAlpha.mEnd, 1.0f);
    EXPECT_FLOAT_EQ(swing.mAlpha.mDuration, 60.0f);
    // The swing guide belongs to phase 0 only and goes away as soon as she leaves it.
    farm.mSoilPhase[0] = 1;
    frame();
    EXPECT_FALSE(shown(group, "GuideSwing"));

    soil().Stones.resize(2);
    // Stone positions are in thousandths of the world's scale: 0.25 becomes 250 units, so the
    // guide stands at x 1250, and -0.125 puts it at z 2000 - 125 = 1875.
    soil().Stones[1].mX = 0.25f;
    soil().Stones[1].mZ = -0.125f;
    farm.mPaddy = &mPaddy;
    // With two stones, index 1 is the last valid one, 2 is past the end and -1 means no target.
    // The last row has a good index but a flag that blocks the guide.
    const struct {
        int16_t mStone;
        uint32_t mBlock;
        bool mbShown;
    } cases[] = {
        {1, 0, true}, {2, 0, false}, {-1, 0, false}, {1, tYoruneFarm::USER_FLAG_STONE_REMOVE, false}};
    for (const auto& c : cases) {
        farm.mTargetStone = c.mStone;
        // The whole flag word is cleared so that a block from one row does not carry over into the
        // next.
        farm.clearFlag(7, ~0u);
        farm.setFlag(7, c.mBlock);
        frame();
        EXPECT_EQ(shown(group, "GuideRemove"), c.mbShown) << c.mStone << " " << c.mBlock;
    }
    farm.mTargetStone = 1;
    farm.clearFlag(7, ~0u);
    frame();
    EXPECT_FLOAT_EQ(placed(group, "GuideRemove").x, 1250.0f);
    EXPECT_FLOAT_EQ(placed(group, "GuideRemove").z, 1875.0f);
}

TEST_F(SoilworkSetupTest, WeedingAndHangingGuides) {
    Vx::cHudGroup& weeding = open("Jyosou_Guide", R"({"Class": "Texture", "mName": "GuideOut"})");
    Vx::cHudGroup& hanging = open("Hasagake_Guide", R"({"Class": "Font", "mName": "Guide"})");
    // Both layouts stay open together, so each frame() below runs both handlers and the two guides
    // must not disturb each other.
    sHud::setupScreen(weeding);
    sHud::setupScreen(hanging);
    // Unlike the rice guide, which is hidden when there is no farming heroine, these two keep
    // whatever state the layout gave them.
    EXPECT_TRUE(shown(weeding, "GuideOut")) << "left alone without her";
    EXPECT_TRUE(shown(hanging, "Guide"));

    tYoruneFarm& farm = heroine();
    farm.mPaddy = &mPaddy;
    auto* weed = dynamic_cast<cSpecTanboLiveWeed*>(soil().getLive(iSpecTanboLive::KIND_KONAGI));
    ASSERT_NE(weed, nullptr);
    // Weeds use the same scale as stones: 0.1 and 0.2 are 100 and 200 units from the paddy's
    // origin, so the guide goes to (1100, 2200).
    weed->Plants.assign(1, cSpecTanboLiveWeed::PLANT_T{0.1f, 0.2f, 0.0f, 1.0f});
    farm.mTargetWeedKind = iSpecTanboLive::KIND_KONAGI;
    farm.mTargetWeed = 0;
    frame();
    ASSERT_TRUE(shown(weeding, "GuideOut"));
    EXPECT_FLOAT_EQ(placed(weeding, "GuideOut").x, 1100.0f);
    EXPECT_FLOAT_EQ(placed(weeding, "GuideOut").z, 2200.0f);
    farm.setFlag(7, tYoruneFarm::USER_FLAG_JYOSOU);
    frame();
    EXPECT_FALSE(shown(weeding, "GuideOut"));

    EXPECT_FALSE(shown(hanging, "Guide")) << "no bundle targeted";
    soil().Inatabas.resize(1);
    // Bundles, unlike stones and weeds, are held in plain units: 30 and -40 give 1030 and 1960.
    soil().Inatabas[0].mPosition.setValue(Vx::Vec3(30.0f, 0.0f, -40.0f));
    farm.mTargetSheaf = 0;
    frame();
    ASSERT_TRUE(shown(hanging, "Guide"));
    EXPECT_EQ(text(hanging, "Guide"), "[Hasagake_Guide_Get]");
    EXPECT_FLOAT_EQ(placed(hanging, "Guide").x, 1030.0f);
    EXPECT_FLOAT_EQ(placed(hanging, "Guide").z, 1960.0f);
    // Carrying, with no rack targeted (and no village stage): hidden.
    farm.setFlag(7, tYoruneFarm::USER_FLAG_HASAGAKE_CARRY);
    // The bundle is still targeted, but while she carries one the guide looks only for a rack, and
    // without a stage there is none to find.
    farm.mTargetRack = 0;
    frame();
    EXPECT_FALSE(shown(hanging, "Guide"));
}

// Carrying a bundle, the guide stands 70 units above the rack she targets on the village
// stage, with the text to hang it; no rack or no such rack hides it, and putting the bundle
// down brings back the guide to the bundle in the field.
TEST_F(SoilworkSetupTest, CarryingABundleTheGuideStandsOverTheTargetedRack) {
    Vx::cHudGroup& hanging = open("Hasagake_Guide", R"({"Class": "Font", "mName": "Guide"})");
    tBgHomeOut& village = showVillage({1000.0f, 0.0f, 2000.0f});
    // The racks on the stage point to these local objects, which is why the list is emptied before
    // the test returns.
    iBgObject first("Hasa0");
    iBgObject second("Hasa1");
    first.mPosition = Vx::Vec3(100.0f, 5.0f, 100.0f);
    second.mPosition = Vx::Vec3(300.0f, 20.0f, -40.0f);
    village.editRacks().emplace_back(0, &first);
    village.editRacks().emplace_back(1, &second);
    soil().Inatabas.resize(1);
    soil().Inatabas[0].mPosition.setValue(Vx::Vec3(30.0f, 0.0f, -40.0f));

    tYoruneFarm& farm = heroine();
    farm.mPaddy = &mPaddy;
    farm.mTargetSheaf = 0;
    farm.setFlag(7, tYoruneFarm::USER_FLAG_HASAGAKE_CARRY);
    // The guide goes to the second rack: y 20 + 70 = 90, with x and z unchanged. Rack positions
    // are already in world units, so the paddy's origin is not added.
    farm.mTargetRack = 1;
    sHud::setupScreen(hanging);
    ASSERT_TRUE(shown(hanging, "Guide"));
    EXPECT_EQ(text(hanging, "Guide"), "[Hasagake_Guide_Put]");
    const Vx::Vec3 at = placed(hanging, "Guide");
    EXPECT_FLOAT_EQ(at.x, 300.0f);
    EXPECT_FLOAT_EQ(at.y, 90.0f);
    EXPECT_FLOAT_EQ(at.z, -40.0f);
    EXPECT_TRUE(widget(hanging, "Guide").mAttachment.hasOffset()) << "a fixed world point";

    // The text is set again each frame it shows.
    dynamic_cast<Vx::tHudFont&>(widget(hanging, "Guide")).setText("?");
    farm.mTargetRack = 0;
    frame();
    EXPECT_EQ(text(hanging, "Guide"), "[Hasagake_Guide_Put]");
    // Now the first rack, at y 5 + 70 = 75.
    EXPECT_FLOAT_EQ(placed(hanging, "Guide").y, 75.0f);

    // -1 is no target, and 2 is one past the last of the two racks.
    for (const int16_t rack : {int16_t{-1}, int16_t{2}}) {
        farm.mTargetRack = rack;
        frame();
        EXPECT_FALSE(shown(hanging, "Guide")) << "rack " << rack;
    }

    farm.clearFlag(7, tYoruneFarm::USER_FLAG_HASAGAKE_CARRY);
    // mTargetSheaf stayed at 0 all along, so clearing the carry flag is enough to bring back the
    // field guide at x 1030.
    frame();
    ASSERT_TRUE(shown(hanging, "Guide"));
    EXPECT_EQ(text(hanging, "Guide"), "[Hasagake_Guide_Get]");
    EXPECT_FLOAT_EQ(placed(hanging, "Guide").x, 1030.0f);
    village.editRacks().clear();  // the rack objects go with this scope
}

// --- the harvest comparison chart

TEST_F(SoilworkSetupTest, HarvestLabelsFollowTheGrowingGraphs) {
    Vx::cHudGroup& group =
        open("Result_Main", R"({"Class": "RadarChart", "mName": "IneGraph", "mSegment": 6})");
    auto& chart = dynamic_cast<Vx::tHudRadarChart&>(widget(group, "IneGraph"));
    // The old status is 500 throughout and the new one differs in two places. A rise is written
    // with its difference, 520(+20), while a fall to 480 is not shown: label 1 keeps the old 500.
    for (double& p : tanbo().StatusIne->Potential) p = 500.0;
    cSpecTanboIneGrow& growing = soil().getIneGrow();
    for (double& p : growing.Potential) p = 500.0;
    growing.Potential[1] = 480.0;
    growing.Potential[2] = 520.0;
    // The labels are multiplied by the graphs' scales, so these are set to full size before the
    // first pass to make the plain numbers readable.
    chart.getGraph(0).mScale.setValue(1.0f);
    chart.getGraph(1).mScale.setValue(1.0f);
    sHud::setupScreen(group);
    auto label = [&](size_t i) { return chart.getSecondLabel(i)->getText(); };
    EXPECT_EQ(label(0), "500");
    EXPECT_EQ(label(1), "500");
    EXPECT_EQ(label(2), "520(+20)");
    EXPECT_FLOAT_EQ(chart.getGraph(1).mValues[2].mValue, 520.0f);
    // Half grown: both halves, the difference too.
    chart.getGraph(0).mScale.setValue(0.5f);
    // At half size 520 becomes 260 and the difference 20 becomes 10, while label 1 shows half of
    // 500. The graph values themselves are not scaled.
    chart.getGraph(1).mScale.setValue(0.5f);
    frame();
    EXPECT_EQ(label(2), "260(+10)");
    EXPECT_EQ(label(1), "250");
}

// --- the completion screens

TEST_F(SoilworkSetupTest, TillingCompletionRevealsEachValueOnceItsBitIsSet) {
    Vx::cHudGroup& group = open("Complete_Taokoshi", R"({"Class": "GaugeRect", "mName": "PlowGauge"},
        {"Class": "Font", "mName": "PlowValue"}, {"Class": "Font", "mName": "StoneValue"},
        {"Class": "Font", "mName": "ManuringValue"})");
    // The result holds the final numbers; the screen starts below them and counts up to them once
    // they are revealed.
    tanbo().getResult()->mTaokoshi_PlowRate = 0.8f;
    tanbo().getResult()->mTaokoshi_StoneErase = 10;
    // 0x101 has 1 in its low byte, the tilling step. The reveal value 1 is the lowest bit, which
    // stands for the plough rate; the stones have the next bit, 2.
    setParams(group, 0x101, 1);  // only the low byte names the step
    sHud::setupScreen(group);
    // Long enough for a count to reach its end, so the checks after it see final values.
    for (int i = 0; i < 70; ++i) frame();
    EXPECT_EQ(text(group, "PlowValue"), "80%");
    EXPECT_FLOAT_EQ(gauge(group, "PlowGauge"), 0.8f);
    // The stones' bit is not set yet, so the count stays at 0, but the total is already shown.
    EXPECT_EQ(text(group, "StoneValue"), "0/10");
    EXPECT_EQ(text(group, "ManuringValue"), "[Taokoshi_Result_Manuring_Off]");

    setParams(group, 1, 2);
    frame();
    // Taken one frame after the bit was set, to catch the count before it can reach the total.
    const std::string counting = text(group, "StoneValue");
    for (int i = 0; i < 70; ++i) frame();
    EXPECT_NE(counting, "10/10") << "the stones count up";
    EXPECT_EQ(text(group, "StoneValue"), "10/10");
    EXPECT_EQ(text(group, "PlowValue"), "80%") << "a revealed value stays when its bit is cleared";

    // Both bits at once on a new screen.
    Vx::cHudGroup& both = open("Complete_Taokoshi", R"({"Class": "Font", "mName": "StoneValue"},
        {"Class": "Font", "mName": "PlowValue"})");
    // 3 sets both bits, 1 and 2. The parameters go in before setupScreen because that call makes
    // the first pass.
    setParams(both, 1, 3);
    sHud::setupScreen(both);
    for (int i = 0; i < 70; ++i) frame();
    EXPECT_EQ(text(both, "PlowValue"), "80%");
    EXPECT_EQ(text(both, "StoneValue"), "10/10");
}

TEST_F(SoilworkSetupTest, PlantingAndHullingCompletionTexts) {
    Vx::cHudGroup& planting = open("Complete_Yoha", R"({"Class": "Font", "mName": "IntervalValue"})");
    // No reveal bits are set, and yet the interval text appears: it does not wait for one.
    setParams(planting, 4, 0);
    sHud::setupScreen(planting);
    // The bounds are not mirrored: -0.5 is still Close and only -0.51 becomes Close2, while +0.5
    // is already Wide2.
    const struct {
        float mDeviation;
        const char* mText;
    } intervals[] = {{0.15f, "[Yoha_Result_Interval_Wide]"},
                     {-0.5f, "[Yoha_Result_Interval_Close]"},
                     {-0.51f, "[Yoha_Result_Interval_Close2]"},
                     {0.0f, "[Yoha_Result_Interval_Standard]"},
                     {0.5f, "[Yoha_Result_Interval_Wide2]"}};
    for (const auto& c : intervals) {
        // Changed while the screen is open, so the text must be chosen again on each pass.
        tanbo().getResult()->mYoha_Interval = c.mDeviation;
        frame();
        EXPECT_EQ(text(planting, "IntervalValue"), c.mText) << c.mDeviation;
    }

    Vx::cHudGroup& hulling = open("Complete_Momisuri", R"({"Class": "GaugeRect", "mName": "SeimaiBuaiGauge"},
        {"Class": "Font", "mName": "SeimaiBuaiValue"})");
    // Grade 11 is the full gauge, 1.0, and carries the last of the three names.
    tanbo().getResult()->mMomisuri_SeimaiBuai = 11;
    setParams(hulling, 10, 1);
    sHud::setupScreen(hulling);
    std::vector<std::string> seen;
    for (int i = 0; i < 70; ++i) {
        frame();
        // Stores a text only when it differs from the one before, so the list holds the steps of
        // the climb and not one entry per frame.
        if (seen.empty() || seen.back() != text(hulling, "SeimaiBuaiValue"))
            seen.push_back(text(hulling, "SeimaiBuaiValue"));
    }
    EXPECT_EQ(seen.back(), "[Momisuri_SeimaiBuai_Hakumai]");
    EXPECT_FLOAT_EQ(gauge(hulling, "SeimaiBuaiGauge"), 1.0f);
    EXPECT_GT(seen.size(), 2u) << "the grade climbs through the names";
}

TEST_F(SoilworkSetupTest, ACompletionScreenWithoutItsParametersRevealsNothing) {
    Vx::cHudGroup& group = open("Complete_Taokoshi", R"({"Class": "Font", "mName": "PlowValue"})");
    tanbo().getResult()->mTaokoshi_PlowRate = 0.8f;
    // A mark that must survive: any reveal would replace it with a percentage.
    dynamic_cast<Vx::tHudFont&>(widget(group, "PlowValue")).setText("-");
    sHud::setupScreen(group);
    frame();
    EXPECT_EQ(text(group, "PlowValue"), "-");
    EXPECT_TRUE(group.mParams.empty()) << "the handler never makes them";
}

// A completion script run as a HUD script task in the frame loop's order (HUD manager, the
// game HUD's lists, the tasks) opens the soil window and the tilling completion screen, gives
// the screen its step and, some frames later, reveals the plough rate and the stones together.
// The two values count up to 80% and 10/10 over the following frames, while the soil window's
// P0 follows her walk into and out of 300 units of the paddy, frame by frame.
TEST_F(SoilworkSetupTest, ATillingCompletionScriptCountsUpWhileTheSoilWindowFollowsHer) {
    // The script below calls the HUD commands, so they are registered before it is loaded and run.
    registerScriptCommands();
    // The script opens its layouts itself by path, so they are written as data files here and not
    // loaded through open().
    writeData("Param/Hud/Soilwork/StatusSoil.json", R"({"Hud": [{"Class": "Base", "mName": "Root"}]})");
    writeData(
        "Param/Hud/Soilwork/Complete_Taokoshi.json",
        R"({"Hud": [{"Class": "GaugeRect", "mName": "PlowGauge"}, {"Class": "Font", "mName": "PlowValue"},
                          {"Class": "Font", "mName": "StoneValue"}]})");
    constexpr const char* kScript = "Script/hud/Soilwork/Complete.vxs";
    // The script keeps the two groups in r9 and r10 and counts r11 down from 5 to hold back the
    // reveal for some frames. The idle loop at the end keeps the task alive, so its opened groups
    // can still be found while the test watches them.
    const auto assembled = tools::assembleVxs(R"(.script 1 0 16
    58.49 "Param/Hud/Soilwork/StatusSoil.json"          ; hudGroup_openGroup
    4.1 r9, r6
    58.57 r9                                             ; hudGroup_setupScreen
    58.49 "Param/Hud/Soilwork/Complete_Taokoshi.json"
    4.1 r10, r6
    58.60 r10, #0, #1                                    ; hudGroup_setParamInt: the tilling step
    58.60 r10, #1, #0                                    ; nothing revealed yet
    58.57 r10
    4.1 r11, #5
wait: 1.0 n16=1
    4.5 r11
    2.2 @wait
    58.60 r10, #1, #3                                    ; plough rate and stones
idle: 1.0 n16=1
    2.0 @idle
)");
    ASSERT_TRUE(assembled.ok()) << assembled.errorText();
    loadScript(kScript, assembled.mImage);
    setUpScripts({kScript});

    tanbo().getResult()->mTaokoshi_PlowRate = 0.8f;
    tanbo().getResult()->mTaokoshi_StoneErase = 10;
    tYoruneFarm& farm = heroine();
    farm.mPaddy = &mPaddy;  // the paddy at (1000, 2000)

    tScriptCmdHud* script = mHud->spawnInternal(Vx::hashString(kScript), nullptr, 1, false);
    ASSERT_NE(script, nullptr);
    // Hides the fixture's frame() for the rest of this test. The handlers run before the script
    // task, so a parameter the script sets in one frame is first seen by the handler's regular
    // pass in the next.
    const auto frame = [&] {
        mFrameworkHud->update();
        mHud->dropEndedTasks();
        mHud->updatePlaneSelectors();
        mTasks->updateFrame();
    };
    // She walks along x from 600 to 1500 and back, 20 units a frame, over the window's edge at
    // 1300 (300 from the paddy, not near) both ways.
    std::vector<float> ploughs;
    std::vector<std::string> stones;
    // Hides the fixture's soil() from here on; both groups are looked up through the script.
    Vx::cHudGroup* soil = nullptr;
    Vx::cHudGroup* complete = nullptr;
    for (int f = 0; f < 90; ++f) {
        // x peaks at 1500 on frame 45. It is exactly 1300 on frames 35 and 55, and the near edge
        // at 700 is met too, on frames 5 and 85.
        const float x = 600.0f + 20.0f * static_cast<float>(f <= 45 ? f : 90 - f);
        // She is moved before the frame runs, so P0 has to match her position in the same frame,
        // without lag.
        farm.setPosition({x, 0.0f, 2000.0f});
        frame();
        soil = script->findOpenedGroup(Vx::hashString("Param/Hud/Soilwork/StatusSoil.json"));
        complete = script->findOpenedGroup(Vx::hashString("Param/Hud/Soilwork/Complete_Taokoshi.json"));
        ASSERT_TRUE(soil && complete) << "opened on the script's first frame";
        const float dx = x - 1000.0f;
        // Worked out here from the raw distance: at x 1280 it is 280 and gives 1, at 1300 it is
        // 300 and gives 0.
        EXPECT_EQ(param(*soil, 0), dx * dx < 300.0f * 300.0f ? 1 : 0) << "frame " << f << " at x " << x;
        ploughs.push_back(gauge(*complete, "PlowGauge"));
        stones.push_back(text(*complete, "StoneValue"));
    }
    EXPECT_EQ(ploughs.front(), 0.0f) << "nothing revealed before the script's bits";
    EXPECT_EQ(stones.front(), "0/10");
    // The gauge may rest but must not fall back, which a count started over on a later pass would
    // cause.
    for (size_t i = 1; i < ploughs.size(); ++i) EXPECT_GE(ploughs[i], ploughs[i - 1]) << "frame " << i;
    // At least four frames must show a rate strictly between 0 and 0.8, so a jump straight to the
    // end fails.
    EXPECT_GT(std::count_if(ploughs.begin(), ploughs.end(), [](float v) { return v > 0.0f && v < 0.8f; }), 3)
        << "the rate climbs over several frames";
    EXPECT_GT(std::count_if(stones.begin(), stones.end(),
                            [](const std::string& t) { return t != "0/10" && t != "10/10"; }),
              3)
        << "the stones count through the values between";
    EXPECT_FLOAT_EQ(ploughs.back(), 0.8f);
    EXPECT_EQ(text(*complete, "PlowValue"), "80%");
    EXPECT_EQ(stones.back(), "10/10");

    // The idle loop never ends by itself, so the script has to be killed. The frames after it let
    // the HUD drop the ended task while updates go on; neither group pointer is used past this
    // point.
    ASSERT_TRUE(mHud->killScript(script->getTaskId()));
    for (int f = 0; f < 3; ++f) frame();
}

}  // namespace
}  // namespace yoha::test
