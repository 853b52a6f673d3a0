/*
 * Drives the village's soil-work and manuring cursors, the drying racks, the water gates and the
 * barn's work objects against a stubbed farming state. A shared fixture loads text tables, event
 * flags, a HUD with an idle cursor script and one heroine; each test then sets open steps,
 * nutrients, manure age or flags and reads back what the stage objects derive from them. The first
 * two tests call refreshTarget on fresh cursors row by row, the third follows update into the HUD
 * script it starts, moves and kills, and the last runs whole stages through the scheduler. A
 * target of 255 means there is nothing to point at.
 */
#include "stage/iBHO_GuideCursor.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "character/sCharacter.h"
#include "character/tYoruneFarm.h"
#include "farming/cSoilworkDakkoku.h"
#include "farming/cSpecTanbo.h"
#include "farming/cSpecTanboManure.h"
#include "farming/cSpecTanboSoil.h"
#include "farming/cSwPrmVarious.h"
#include "farming/iSoilwork.h"
#include "file/GameReadCallbacks.h"
#include "game/character/BarePlayer.h"
#include "game/hud/HudTestSupport.h"
#include "game/stage/VillageFixture.h"
#include "hud/sHud.h"
#include "hud/tScriptCmdHud.h"
#include "script/tScript.h"
#include "stage/cBgHasa.h"
#include "stage/tBgHomeNaya.h"
#include "state/cSpecEvent.h"
#include "state/iEventFlag.h"
#include "support/TempDir.h"
#include "system/sLogger.h"
#include "widget/sFont.h"

namespace yoha::test {
namespace {

// A farming step with nothing behind it: the cursors and racks only ask which steps are open.
class GuideStubStep : public iSoilwork {
public:
    GuideStubStep(uint8_t type, cSpecTanboSoil* soil) : iSoilwork(soil), mType(type) {}
    uint8_t getType() const override { return mType; }
    uint8_t mType;
};

// The village with the game HUD running an idle guide-cursor script, the cursor texts (each its
// code in brackets), the event flags the manuring cursor reads and a farming heroine.
class GuideCursorVillageTest : public VillageFixture {
protected:
    // GoogleTest calls this once before the suite's first test, so the command registration is
    // shared by the tests while SetUp rebuilds the rest for each one.
    static void SetUpTestSuite() { tScriptCmd::registerCommands(); }
    void SetUp() override {
        VillageFixture::SetUp();
        // The hook returns null for TYPE_DAKKOKU, so that type gets no stub; the other types
        // become a GuideStubStep that reports the type it was asked for.
        iSoilwork::setCreateHook([](uint8_t type, cSpecTanboSoil* soil) -> iSoilwork* {
            return type == iSoilwork::TYPE_DAKKOKU ? nullptr : new GuideStubStep(type, soil);
        });
        registerGameReadCallbacks(*mFile);
        residentCodes(cBHO_GuideCursor_Soilwork::kPlaceText,
                      {"Place_Tanbo", "Place_Hasa", "Place_Naya", "Place_Suisha"});
        // The manuring hints and the soil-work step names go into one table, because both cursors'
        // texts are checked against codes loaded under kStepText.
        std::vector<std::string> steps = {"ManuringHint_Dip", "ManuringHint_Throw", "ManuringHint_Exec"};
        for (const char* name : iSoilwork::kTypeNames) steps.push_back(std::string("Soilwork_") + name);
        residentCodes(cBHO_GuideCursor_Soilwork::kStepText, steps);
        // The flags must exist before a test runs, since setFlag looks them up by name hash and
        // fails when one is absent. They start at 0, and the manuring test sets them again for
        // each row.
        setFlags(
            {"FreePlay,bool,0,1,-", "202_Manuring_Tutorial,bool,0,1,-", "Soilwork_ManuringFirst,bool,0,1,-"});
        // A nutrient capacity of 4000 (a need of 1), so the soil's ratio is its nutrients / 4000.
        resident(cSwPrmVarious::kPath, "Code,Type,Value\rSoil_Nutorient_Capacity,float,4000\r");
        // The table has to be resident before load() reads it. With a need of 1, nutrients of 1000
        // give 1000 / 4000 = 0.25, the limit the manuring rows test from both sides.
        paddy().getVarious().load();
        paddy().mNeedNutorient = 1.0f;

        mFont = std::make_unique<Vx::sFont>();
        mGameHud = std::make_unique<::sHud>();
        // The order matters: the script image is written and read in first, then the object list
        // that names it is written, and only then does setup() run on that list.
        const std::vector<uint8_t> image = idleScriptImage();
        writeData(::sHud::kGuideCursorScript, std::string(image.begin(), image.end()));
        ASSERT_GE(mFile->read(Vx::cPath(::sHud::kGuideCursorScript), sync()), 0);
        writeData(::sHud::kObjectListPath,
                  std::string("{\"HudScript\":[\"") + ::sHud::kGuideCursorScript + "\"]}");
        mGameHud->setup();

        mCharacters = std::make_unique<sCharacter>();
        mHeroine = std::make_unique<BarePlayer<tYoruneFarm>>();
        mHeroine->mNameHash = Vx::hashString("Yorune");
        mHeroine->mPlayerMode = 1;
        // The team receives a raw pointer while mHeroine keeps ownership, so the heroine has to
        // outlive mCharacters.
        mCharacters->getTeam(0).add(mHeroine.get());
    }
    void TearDown() override {
        // The scheduler test releases mHome, which leaves it null here, and a stage that is
        // already dying must not be killed again.
        if (mHome && mHome->getState() < Vx::Task::STATE_DYING) mHome->kill();
        // The team goes before the heroine it points to, and the HUD before the font that was
        // created ahead of it.
        mCharacters.reset();
        mHeroine.reset();
        mGameHud.reset();
        mFont.reset();
        // The hook is static and would otherwise stay installed for whatever test runs next in the
        // same process.
        iSoilwork::setCreateHook(nullptr);
        VillageFixture::TearDown();
    }

    // Both language columns hold the same bracketed code, so the expected text doesn't depend on
    // the language in use. Place_Naya, for example, becomes the row
    // "Place_Naya,[Place_Naya],[Place_Naya]".
    void residentCodes(const std::string& path, const std::vector<std::string>& codes) {
        std::string table = "Name,Japanese,English\r";
        for (const std::string& code : codes) table += code + ",[" + code + "],[" + code + "]\r";
        resident(path, table);
    }
    cSpecTanbo& paddy() const { return *mSpec->getTanbo(); }
    // A failed ASSERT returns from this helper only; the calling test is marked as failed but
    // keeps running.
    void setFlag(const char* name, bool on) {
        iEventFlag* flag = mSpec->getEvent()->findEventFlag(Vx::hashString(name));
        ASSERT_NE(flag, nullptr) << name;
        flag->setFromText(on ? "1" : "0");
    }
    // Replaces the whole set of steps rather than adding to it, so an empty list closes them all.
    // It leaves mCurrentSoilwork alone; a test that needs the current step sets it separately.
    void openSteps(const std::vector<uint8_t>& types) {
        paddy().clearSoilworks();
        for (uint8_t type : types) {
            iSoilwork* step = paddy().addSoilwork(type);
            ASSERT_NE(step, nullptr);
            step->mState = iSoilwork::kStateRunning;
        }
    }
    // Giving every nutrient the same value makes the ratio simply each / 4000, with no single
    // nutrient standing out.
    void setNutrients(float each) {
        for (double& nutrient : paddy().getSoil()->Nutorient) nutrient = each;
    }
    // Returns null when the HUD has no running script with this id, because the callback is then
    // not called. The pointer is borrowed from the HUD.
    tScriptCmdHud* findCursorScript(uint32_t id) const {
        tScriptCmdHud* found = nullptr;
        mGameHud->withRunningScript(static_cast<int32_t>(id),
                                    [&](tScriptCmdHud& script) { found = &script; });
        return found;
    }

    std::unique_ptr<Vx::sFont> mFont;
    std::unique_ptr<::sHud> mGameHud;
    std::unique_ptr<sCharacter> mCharacters;
    std::unique_ptr<BarePlayer<tYoruneFarm>> mHeroine;
};

// The soil-work cursor's target and place over the open steps, and its text.
TEST_F(GuideCursorVillageTest, SoilworkCursorFollowsTheOpenSteps) {
    // mTarget is the expected step type and mPlace an index into kPlaces. mText is null in the
    // rows without a target, where text and position are not compared.
    struct CASE_T {
        std::vector<uint8_t> mSteps;
        float mGrowth;
        uint8_t mTool;
        uint8_t mTarget;
        uint8_t mPlace;
        const char* mText;
    };
    // With steps 1 and 2 both open, 2 wins. An open step 3 gives no target at growth 0.124 but
    // points at step 4 from 0.125, and at 0.124 an open step 6 is still found beside it. For step
    // 10 the tool picks the place: 11 leads to Place_Suisha, 9 to Place_Naya.
    const CASE_T cases[] = {
        {{}, 0.0f, 0, 255, 0, nullptr},
        {{1, 2}, 0.0f, 0, 2, 2, "[Place_Naya] ([Soilwork_Senbetsu])"},
        {{1}, 0.0f, 0, 1, 0, "[Place_Tanbo] ([Soilwork_Taokoshi])"},
        {{3}, 0.124f, 0, 255, 0, nullptr},
        {{3}, 0.125f, 0, 4, 2, "[Place_Naya] ([Soilwork_Yoha])"},
        {{3, 6}, 0.124f, 0, 6, 0, "[Place_Tanbo] ([Soilwork_Syukaku])"},
        {{5}, 0.0f, 0, 255, 0, nullptr},
        {{8}, 0.0f, 0, 8, 1, "[Place_Hasa] ([Soilwork_Hasahoshi])"},
        {{10}, 0.0f, 11, 10, 3, "[Place_Suisha] ([Soilwork_Momisuri])"},
        {{10}, 0.0f, 9, 10, 2, "[Place_Naya] ([Soilwork_Momisuri])"},
    };
    for (const CASE_T& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "steps " << c.mSteps.size() << " growth " << c.mGrowth << " tool " << int(c.mTool));
        openSteps(c.mSteps);
        // Only the rows that open step 10 have a hulling step, so the tool value is ignored in the
        // others.
        if (iSoilwork* hulling = paddy().getSoilwork(iSoilwork::TYPE_MOMISURI)) hulling->mTool = c.mTool;
        paddy().getSoil()->getIneGrow().mProgress = c.mGrowth;
        // A fresh cursor for each row starts at 255, so the first refreshTarget returns true
        // exactly when the row has a target. The second call sees the same state and must return
        // false.
        cBHO_GuideCursor_Soilwork cursor;
        EXPECT_EQ(cursor.refreshTarget(nullptr), c.mTarget != 255) << "a new cursor has no target";
        EXPECT_EQ(cursor.mTarget, c.mTarget);
        EXPECT_EQ(cursor.mPositionIndex, c.mPlace);
        EXPECT_EQ(cursor.isHidden(), c.mTarget == 255);
        if (c.mText) {
            EXPECT_EQ(cursor.getText(), c.mText);
            EXPECT_EQ(cursor.getPosition(), cBHO_GuideCursor_Soilwork::kPlaces[c.mPlace]);
        }
        EXPECT_FALSE(cursor.refreshTarget(nullptr)) << "unchanged";
    }
}

// The manuring cursor: allowed by free play or the tutorial, needed until the first manuring
// or enough nutrients, spreading an aged manure first, then the heroine's bucket.
TEST_F(GuideCursorVillageTest, ManuringCursorRules) {
    // mAllow names the one flag to switch on, or is null for neither. mForm and mCarry are copied
    // to the heroine's mPlayerMode and mCarryManure.
    struct CASE_T {
        const char* mName;
        const char* mAllow;
        bool mFirstDone;
        float mNutrients;
        float mAgedHours;  // below 0: no manure aging
        bool mAccelerated;
        bool mNoticed;
        uint8_t mForm;
        uint8_t mCarry;
        uint8_t mTarget;
        uint8_t mPlace;
    };
    // Manure aged 6 hours gives target 2 whatever the bucket holds, 5.5 hours does not, and
    // acceleration makes 1 hour enough. The "first done" and "nutrients 0.25" rows also have 6
    // hours of aging, so their 255 proves that those rules come before the aged manure. "noticed"
    // differs from "dip" only in its notice flag.
    const CASE_T cases[] = {
        {"not allowed", nullptr, false, 0, -1, false, false, 1, 0, 255, 0},
        {"dip", "FreePlay", false, 0, -1, false, false, 1, 0, 0, 0},
        {"throw", "202_Manuring_Tutorial", false, 0, -1, false, false, 3, 1, 1, 1},
        {"other form", "FreePlay", false, 0, -1, false, false, 2, 0, 255, 0},
        {"first done", "FreePlay", true, 0, 6, false, false, 1, 0, 255, 0},
        {"nutrients 0.2499", "FreePlay", false, 999.6f, -1, false, false, 1, 0, 0, 0},
        {"nutrients 0.25", "FreePlay", false, 1000.0f, 6, false, false, 1, 0, 255, 0},
        {"aged", "FreePlay", false, 0, 6, false, false, 2, 0, 2, 1},
        {"aging", "FreePlay", false, 0, 5.5f, false, false, 1, 1, 1, 1},
        {"accelerated", "FreePlay", false, 0, 1, true, false, 1, 0, 2, 1},
        {"noticed", "FreePlay", false, 0, -1, false, true, 1, 0, 255, 0},
    };
    cSpecTanboManure& manure = *paddy().getManure();
    // A reference to the fixture's clock. Aging is measured against this date, so AgingBegin has
    // to be set back from it.
    GAMEDATE_T& now = mDate->mDate;
    now.set(2, 1, 1, 12.0f);
    for (const CASE_T& c : cases) {
        SCOPED_TRACE(c.mName);
        // A null mAllow short-circuits before strcmp and turns both flags off; otherwise exactly
        // one of them is on.
        for (const char* flag : {"FreePlay", "202_Manuring_Tutorial"})
            setFlag(flag, c.mAllow && !strcmp(flag, c.mAllow));
        setFlag("Soilwork_ManuringFirst", c.mFirstDone);
        setNutrients(c.mNutrients);
        // The manure object is shared by all rows, so the begin date is first cleared to its unset
        // value, for which getAgingHours gives -1.
        manure.AgingBegin = GAMEDATE_T{};
        if (c.mAgedHours >= 0) {
            manure.AgingBegin = now;
            manure.AgingBegin.addHours(-c.mAgedHours);
            EXPECT_FLOAT_EQ(manure.getAgingHours(), c.mAgedHours);
        } else {
            EXPECT_EQ(manure.getAgingHours(), -1.0f) << "never set";
        }
        manure.SuppleParameter.mFlag = c.mAccelerated ? cManureParameter::FLAG_AGING_ACCEL : 0;
        manure.mbNoticeComplete = c.mNoticed;
        mHeroine->mPlayerMode = c.mForm;
        mHeroine->mCarryManure = c.mCarry;
        cBHO_GuideCursor_Manuring cursor;
        cursor.refreshTarget(nullptr);
        EXPECT_EQ(cursor.mTarget, c.mTarget);
        EXPECT_EQ(cursor.mPositionIndex, c.mPlace);
        // Only targets 0 to 2 index kTargetCodes; 255 would read past its end.
        if (c.mTarget <= 2) {
            EXPECT_EQ(cursor.getText(),
                      std::string("[") + cBHO_GuideCursor_Manuring::kTargetCodes[c.mTarget] + "]");
            EXPECT_EQ(cursor.getPosition(), cBHO_GuideCursor_Manuring::kPlaces[c.mPlace]);
        }
    }
}

// The cursor starts its script at the first visible target, moves it with one message per
// change and none while unchanged, and kills it when hidden; nothing runs without the in-game
// process.
TEST_F(GuideCursorVillageTest, ScriptProtocol) {
    cBHO_GuideCursor_Soilwork cursor;
    openSteps({});
    cursor.update(nullptr);
    EXPECT_EQ(cursor.mHudScript, 0u);
    EXPECT_EQ(mGameHud->getRunningCount(), 0u);

    // Without the in-game process the cursor does nothing.
    mAction.reset();
    openSteps({iSoilwork::TYPE_SENBETSU});
    cursor.update(nullptr);
    EXPECT_EQ(cursor.mHudScript, 0u);
    EXPECT_EQ(cursor.mTarget, 255);
    mAction = std::make_unique<sAction>();

    openSteps({iSoilwork::TYPE_SENBETSU});
    cursor.update(nullptr);
    ASSERT_NE(cursor.mHudScript, 0u);
    tScriptCmdHud* script = findCursorScript(cursor.mHudScript);
    ASSERT_NE(script, nullptr);
    EXPECT_EQ(script->getScriptPath(), ::sHud::kGuideCursorScript);
    EXPECT_EQ(script->getGroupKey(), 2);
    // Senbetsu maps to place 2 in the first test's table, and the new script gets that place as
    // three float arguments, with no message needed to put it there.
    EXPECT_EQ(script->getFloatArguments(), (std::vector<float>{-900.0f, 2245.0f, 0.0f}));
    EXPECT_TRUE(script->getIntArguments().empty());
    uint64_t* control = script->getRecord(0);
    // Clearing the parameter slot lets the next checks tell a new message from an old value: it
    // stays 0 after an unchanged update and becomes 3 once the target moves.
    control[Vx::tScript::SREG_MESSAGE_PARAM] = 0;

    cursor.update(nullptr);
    EXPECT_EQ(control[Vx::tScript::SREG_MESSAGE_PARAM], 0u) << "unchanged: nothing sent";
    EXPECT_EQ(mGameHud->getRunningCount(), 1u);

    openSteps({iSoilwork::TYPE_HASAHOSHI});
    cursor.update(nullptr);
    EXPECT_EQ(findCursorScript(cursor.mHudScript), script) << "the same script is moved";
    EXPECT_EQ(control[Vx::tScript::SREG_MESSAGE_PARAM], 3u);
    EXPECT_EQ(control[Vx::tScript::SREG_MESSAGE_ID], cursor.mHudScript);
    EXPECT_EQ(mGameHud->getRunningCount(), 1u);

    openSteps({});
    cursor.update(nullptr);
    EXPECT_EQ(cursor.mHudScript, 0u);
    EXPECT_EQ(mGameHud->getRunningCount(), 0u);
    // The killed script has left the running count, but it is still read through the old pointer,
    // so this check relies on the HUD not having discarded the object yet.
    EXPECT_GE(script->getState(), Vx::Task::STATE_DYING);

    // A script that went by itself: hiding keeps the id; showing again starts a new one.
    openSteps({iSoilwork::TYPE_TAOKOSHI});
    cursor.update(nullptr);
    // The script is killed behind the cursor's back, so mHudScript stays nonzero with nothing
    // running under it. A nonzero id alone therefore doesn't prove that a script is alive.
    const uint32_t first = cursor.mHudScript;
    ASSERT_TRUE(mGameHud->killScript(static_cast<int32_t>(first)));
    openSteps({});
    cursor.update(nullptr);
    EXPECT_EQ(cursor.mHudScript, first);
    openSteps({iSoilwork::TYPE_TAOKOSHI});
    cursor.update(nullptr);
    EXPECT_NE(cursor.mHudScript, first);
    EXPECT_EQ(mGameHud->getRunningCount(), 1u);
}

// A rack takes two bundles, each teaching the hanging skill 50; a third is refused and the
// heroine keeps hers. A rack past the paddy's ten counts is empty, refuses and is reported once
// at load.
TEST_F(GuideCursorVillageTest, RacksTakeTwoBundles) {
    TempDir logs;
    // The logger has to exist before the village loads, because the rack message is written during
    // loading, and it is destroyed before its file is read.
    auto logger = std::make_unique<Vx::sLogger>((logs / "Hasa").string().c_str());
    tBgHomeOut& village = loadFullVillage(11);
    logger.reset();
    const std::string log = TempDir::read(logs / "Hasa.log");
    // The first rack 10 message must also be the last rack message of any kind, which means
    // exactly one was logged. Both searches return npos on an empty log and would compare equal,
    // so the next check is needed as well.
    EXPECT_EQ(log.find("cBgHasa: rack 10 has no count"), log.rfind("cBgHasa: rack"));
    EXPECT_NE(log.find("cBgHasa: rack 10 has no count"), std::string::npos);

    ASSERT_EQ(village.getRacks().size(), 11u);
    cBgHasa& rack = village.editRacks()[3];
    // The experience is compared with this starting value: two bundles at 50 each add 100, and the
    // refused third adds nothing.
    const float xp = paddy().SoilworkXp[cBgHasa::kXpCategory];
    EXPECT_EQ(rack.getBundleCount(), 0);
    EXPECT_TRUE(rack.hang());
    EXPECT_EQ(rack.getBundleCount(), 1);
    EXPECT_TRUE(rack.hang());
    EXPECT_EQ(paddy().getSoil()->HasaInataba[3], 2);
    EXPECT_FLOAT_EQ(paddy().SoilworkXp[cBgHasa::kXpCategory], xp + 100.0f);
    EXPECT_FALSE(rack.hang());
    EXPECT_EQ(paddy().getSoil()->HasaInataba[3], 2);
    EXPECT_FLOAT_EQ(paddy().SoilworkXp[cBgHasa::kXpCategory], xp + 100.0f);

    // Eleven racks have indices 0 to 10 while the paddy keeps ten counts, so index 10 is the first
    // without one. It reports the full capacity instead of reading a count.
    cBgHasa& extra = village.editRacks()[10];
    EXPECT_FALSE(extra.hang());
    EXPECT_EQ(extra.getBundleCount(), cBgHasa::kBundleCapacity) << "shown as full to the heroine's search";
    for (uint8_t count : paddy().getSoil()->HasaInataba) EXPECT_LE(count, 2);
}

// A village and a barn through the scheduler's frames while the farming year moves from step 1
// to 10: the cursor, the racks, the gates and the barn's work objects follow the step; killing
// both stages leaves no HUD script or running-water sound behind.
TEST_F(GuideCursorVillageTest, VillageAndBarnFollowTheFarmingYear) {
    Vx::sTask& tasks = *Vx::sTask::get();
    mGameEffect->addResource(Vx::hashString(cBgToi::kSplashEffect),
                             makeEffect({{Vx::EFT_KIND_RING, 0, 2, 30000, 2}}));
    tBgHomeOut& village = loadFullVillage(2);
    residentMeshModel(kPlainModel, {"Rock"});
    std::vector<tools::StageJson> objects;
    // One object is made for each kWorkObjects row, under that row's name, so the barn can find
    // all its work objects; they share one plain model because only their visibility is checked.
    for (const auto& row : tBgHomeNaya::kWorkObjects) objects.push_back(modelObject(row.mName, 0));
    writeData("Param/Bg/Barn/ResourceList.json", tools::writeStageResourceList({kPlainModel}));
    writeData("Param/Bg/Barn/BgObject.json",
              tools::writeStageJson(tools::StageJson::object(
                  {{"Info", tools::StageJson::object({{"Models", tools::StageJson::texts({kPlainModel})}})},
                   {"BgObject", tools::StageJson::list(objects)}})));
    tools::StageDefineDesc desc;
    desc.mMain = {{"TaskClass", "HomeNaya"}, {"Stage", "Home"}};
    std::unique_ptr<tBg> barnTask(tBg::createByClass(addStage("Barn", "Barn", desc)));
    auto* barn = dynamic_cast<tBgHomeNaya*>(barnTask.get());
    ASSERT_NE(barn, nullptr);
    ASSERT_TRUE(barn->initialize());

    // The scheduler gets raw pointers while mHome and barnTask still own the stages; ownership is
    // given up only after the kill below.
    ASSERT_TRUE(tasks.add(mHome.get(), tBg::kTaskList));
    ASSERT_TRUE(tasks.add(barnTask.get(), tBg::kTaskList));
    // The scheduler starts both stages on their first frame.
    mHeroine->mPlayerMode = 1;
    mSpec->getTanbo()->getWater()->mVolume = 0.5f;
    mSpec->getTanbo()->getWater()->mbStopperIn = false;

    // Indexed by step, so entry 0 is never read. Steps 3 and 5 have no target, and there the
    // cursor must also have no script.
    const uint8_t cursorTargets[11] = {255, 1, 2, 255, 4, 255, 6, 7, 8, 9, 10};
    for (uint8_t step = 1; step <= 10; ++step) {
        SCOPED_TRACE(int(step));
        openSteps({step});
        // openSteps only fills the list of running steps, so the current step is set here to keep
        // both views of the farming year in agreement.
        paddy().mCurrentSoilwork = step;
        // The inflow gate closes from step 6 on.
        mSpec->getTanbo()->getWater()->mbStopperIn = step >= 6;
        // The checks below compare end states such as the exact gate height, 2100 open or 2050
        // closed, so the stages get 40 frames to settle after each change of step.
        for (int frame = 0; frame < 40; ++frame) {
            tasks.updateFrame();
            mSounds->engine->update();
            mSounds->forgetRecent();
        }
        EXPECT_EQ(village.getSoilworkCursor()->mTarget, cursorTargets[step]);
        EXPECT_EQ(village.getSoilworkCursor()->mHudScript != 0, cursorTargets[step] != 255);
        // The racks may be visible only during steps 7 and 8; in the other eight steps each one
        // must be forced off.
        for (const cBgHasa& rack : village.getRacks())
            EXPECT_EQ(rack.mpObject->isForcedOff(), step != 7 && step != 8);
        const cBgToi& in = *village.getGates()[0];
        EXPECT_EQ(in.mpGate->mPosition.y, step >= 6 ? 2050.0f : 2100.0f);
        EXPECT_EQ(in.mSplashEffect != 0, step < 6);
        const auto shown = [&](size_t slot) {
            return !barn->getWorkObject(slot)->hasState(iBgObject::STATE_FORCED_OFF |
                                                        iBgObject::STATE_HIDDEN);
        };
        EXPECT_EQ(shown(0), step == 2) << "seed bale";
        EXPECT_EQ(shown(4), step == 9) << "harvested rice";
        EXPECT_EQ(shown(6), step == 10) << "threshed rice";
    }
    EXPECT_GE(mGameHud->getRunningCount(), 2u) << "both cursors run";

    village.kill();
    barn->kill();
    // Releasing the pointers prevents a second delete by their owners, and the null mHome makes
    // TearDown skip its own kill.
    mHome.release();  // the scheduler owns the killed stages now
    barnTask.release();
    // Killing only starts the shutdown. These frames let the scheduler finish the stages, the
    // sound engine catch up and the HUD drop its ended scripts before the leftovers are counted.
    for (int frame = 0; frame < 3; ++frame) {
        tasks.updateFrame();
        mSounds->engine->update();
        mGameHud->dropEndedTasks();
    }
    EXPECT_EQ(mGameHud->getRunningCount(), 0u);
    EXPECT_EQ(countPlaying(cBgToi::kSoundRunning), 0u) << "the gates' one-shot sounds end by themselves";
    EXPECT_FALSE(mGodRay->isEnabled());
}

}  // namespace
}  // namespace yoha::test
