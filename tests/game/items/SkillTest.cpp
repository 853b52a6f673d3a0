/*
 * Checks how skills gain experience and levels, how they are learned, and how groups of farming
 * skills share one active member. The fixture builds a complete game state with small tables, and
 * each test adds its own skills straight to the item database. Calls on a skill or on the database
 * are then judged by the skill's level and points, the message log, the sounds played, the event
 * flags and the achievement. Expected numbers follow from two tables set in SetUp: experience
 * thresholds 100 points apart and a crop level table that puts the base crop halfway to its next
 * level. A skill that is not learned has level -1, the first learned level is 0, and messages show
 * the level plus one.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "farming/cSpecTanbo.h"
#include "file/GameReadCallbacks.h"
#include "framework/audio/AudioTestSupport.h"
#include "framework/system/AchieveTestSupport.h"
#include "game/file/GameTableSupport.h"
#include "game/state/SpecTestSupport.h"
#include "items/cSpecDb.h"
#include "items/iSkill.h"
#include "items/iSkillDatabase.h"
#include "sound/sAudio.h"
#include "state/cSpecCharacter.h"
#include "state/cSpecDate.h"
#include "state/cSpecEvent.h"
#include "system/Hash.h"
#include "system/sAchieve.h"
#include "system/sTask.h"

namespace yoha::test {
namespace {

// The colour expected of both the learning lines and the level-up lines in the message log.
constexpr uint32_t kGreen = 0xFF40FF40;

// A game state with the skill texts, the hint flags, a level table (the base crop of 150
// has rice level 0.5), the sound engine on the null output with the front end's pool 0 up to
// the skill sound, and the achievements.
class SkillTest : public SpecFixture {
protected:
    void SetUp() override {
        SpecFixture::SetUp();
        // The task system and the sound engine come before sAudio, and TearDown drops them in the
        // reverse order.
        mTasks = std::make_unique<Vx::sTask>(1);
        mEngine = std::make_unique<Vx::sAudio>(
            Vx::nAudio::SETTING_T{100, 1, 0, 8},
            std::make_unique<Vx::cAudioXA2>(std::make_unique<platform::NullAudioOutput>(2)));
        mAudio = std::make_unique<sAudio>();
        // The bound is inclusive, so that the entry kSound exists when the decoder is set on it
        // below.
        for (uint16_t id = 0; id <= iSkill::kSound; ++id)
            mAudio->getPool(0).addEntry(std::make_unique<Vx::cAudioDatabase>());
        mAudio->getPool(0).setDecoder(iSkill::kSound, std::make_unique<PcmDecoder>(1, 4800));
        mFile->addReadCallback(new cFileReadCbCsvTextEx());
        const std::vector<std::string> header = {"Key", "Japanese", "English"};
        // The patterns use placeholders and the names are short, which keeps expected lines
        // readable: an attack skill with the code X is announced as "Art/N:X".
        resident("Text/Game.csvtxt",
                 csvTable(header, {{"Skill_Learn", "~SkillKind~/~SkillName~", "~SkillKind~/~SkillName~"},
                                   {"Skill_LevelUp", "~Skill~ Lv~Level~", "~Skill~ Lv~Level~"}}));
        resident("Text/PauseMenu.csvtxt", csvTable(header, {{"Skill_Category_Standard", "Art", "Art"},
                                                            {"Skill_Category_Rizavodi", "Riz", "Riz"},
                                                            {"Skill_Category_Soilwork", "Farm", "Farm"}}));
        resident("Param/Game/EventFlag.csv",
                 flagTable({"199_Sub_Yorune_Waza,bool,0,1,-", "199_Sub_Yorune_Nougi,bool,0,1,-",
                            "FreePlay,bool,0,1,-"}));
        // The base crop's 150 lies midway between 100 and 200, and (150 - 100) / (200 - 100) gives
        // the rice level of 0.5.
        writeData("Param/Game/XpTable.json",
                  R"({"LevelData":[{"mParameter":100,"mNutorient":1},{"mParameter":200,"mNutorient":2}]})");
        // Fifteen thresholds 100 apart, so the level is the points divided by 100 and rounded
        // down, up to 14 at 1400 points.
        useXpTable(R"({"Skill_XpTable":[0,100,200,300,400,500,600,700,800,900,1000,1100,1200,1300,1400]})");
        resident(Vx::sAchieve::kDataPath, achieveDataTable({"SkillXpMaster,-,-,-"}));
        mAchieve = std::make_unique<Vx::sAchieve>();
        mAchieve->loadTables();
        makeSpec().setup();
        // Message lines are written only while this is set; tests that want silence switch it off.
        mWorld.mbActionProcess = true;
        // Experience gained at night is scaled up, so the tests start by day.
        day(true);
    }
    void TearDown() override {
        mAchieve.reset();
        mAudio.reset();
        mEngine.reset();
        mTasks.reset();
        SpecFixture::TearDown();
        // The level table is static and would outlive this fixture. Loading an empty one keeps
        // these levels out of tests that run later.
        writeData("Param/Game/XpTable.json", R"({"LevelData":[]})");
        cSpecTanbo::setupLevelTable();
    }

    void useXpTable(const std::string& json) {
        writeData(iSkill::kTablePath, json);
        // Writing the file changes nothing by itself; the tables take the new values when they are
        // set up again.
        iSkill::setupTables();
    }
    cSpecDb& db() { return *mSpec->getDb(); }
    cSpecEvent& event() { return *mSpec->getEvent(); }
    // The sign of the sun direction's y decides between day and night, so the clock need not be
    // moved.
    void day(bool isDay) { mSpec->getDate()->mSunDirection.y = isDay ? 1.0f : -1.0f; }

    // Registers a database entry and adds an unlearned skill that refers to it. The five learn
    // values are thresholds for the rice parameters, and a skill whose thresholds are all 0 counts
    // as known from the start. The database owns the skill, and the returned pointer stays valid
    // while more skills are added, because the list holds pointers.
    cSkillAttack* addAttack(const std::string& code, std::array<uint16_t, 5> learn, uint16_t row = 0) {
        auto entry = std::make_unique<cSkillAttackDatabase>(code, row);
        for (uint8_t i = 0; i < 5; ++i) entry->mLearn[i] = learn[i];
        for (std::string& name : entry->mName) name = "N:" + code;
        // The entry is moved away here, so the skill has to be built from the returned pointer.
        const iDatabase* registered = db().registDatabase(std::move(entry));
        db().mSkills.push_back(std::make_unique<cSkillAttack>(registered, mNextHandle++));
        return static_cast<cSkillAttack*>(db().mSkills.back().get());
    }
    // Skills with the same sub-category and group form one group, ordered by row, while group 255
    // means a skill that stands alone. The int and float lists are indexed by column and may
    // differ in length between members.
    cSkillSoilwork* addSoilwork(const std::string& code, uint8_t subCategory, uint8_t group, uint16_t row,
                                std::vector<int32_t> ints = {}, std::vector<float> floats = {},
                                uint8_t flags = 0) {
        auto entry = std::make_unique<cSkillSoilworkDatabase>(code, row);
        entry->mSubCategory = subCategory;
        entry->mGroup = group;
        entry->mFlags = flags;
        entry->mIntValues = std::move(ints);
        entry->mFloatValues = std::move(floats);
        for (std::string& name : entry->mName) name = "N:" + code;
        const iDatabase* registered = db().registDatabase(std::move(entry));
        db().mSkills.push_back(std::make_unique<cSkillSoilwork>(registered, mNextHandle++));
        return static_cast<cSkillSoilwork*>(db().mSkills.back().get());
    }
    bool masterUnlocked() const { return findData(*mAchieve, "SkillXpMaster")->isUnlocked(); }
    // The sounds of the front end's pool 0 played so far.
    std::vector<uint16_t> played() const {
        std::vector<uint16_t> ids;
        for (const Vx::cAudioChannel* channel : mEngine->getChannels()) {
            // Other pools can use the same sound ids, so a channel counts only if it plays from
            // pool 0.
            if (channel->getPool() == &mAudio->getPool(0)) ids.push_back(channel->getSoundId());
        }
        return ids;
    }

    std::unique_ptr<Vx::sTask> mTasks;
    std::unique_ptr<Vx::sAudio> mEngine;
    std::unique_ptr<sAudio> mAudio;
    std::unique_ptr<Vx::sAchieve> mAchieve;
    // Counted up for each skill added, so that no two of them share a handle.
    uint32_t mNextHandle = 100;
};

TEST_F(SkillTest, ExperienceScalingAndLevels) {
    const cEnchantDatabase* boost = static_cast<const cEnchantDatabase*>(
        db().registDatabase(std::make_unique<cEnchantDatabase>("SkillXpPlus", 0)));
    struct CASE_T {
        const char* mLabel;
        float mAmount;
        // Empty means that the points come from no enemy, and then no scaling by enemy level takes
        // place.
        std::optional<int32_t> mEnemy;
        bool mbNight;
        const char* mStage;
        int32_t mBoost;
        uint32_t mStartXp;
        uint32_t mXp;
        int8_t mLevel;
    };
    // The rice level is 0.5, so an enemy of level 15 is the rice's match.
    const CASE_T cases[] = {
        {"matching enemy", 40, 15, false, nullptr, 0, 0, 40, 0},
        {"20 below", 40, -5, false, nullptr, 0, 0, 10, 0},
        {"10 below", 40, 5, false, nullptr, 0, 0, 25, 0},
        {"20 above", 40, 35, false, nullptr, 0, 0, 80, 0},
        {"30 above, capped", 40, 45, false, nullptr, 0, 0, 80, 0},
        {"no enemy", 40, std::nullopt, false, nullptr, 0, 0, 40, 0},
        {"night", 20, std::nullopt, true, nullptr, 0, 0, 26, 0},
        {"HomeDojo", 100, std::nullopt, false, "HomeDojo", 0, 0, 5, 0},
        {"Miyako_Hanasaka", 100, std::nullopt, false, "Miyako_Hanasaka", 0, 0, 10, 0},
        {"SkillXpPlus 50", 100, std::nullopt, false, nullptr, 50, 0, 150, 1},
        {"scaled below 1 still adds 1", 2, std::nullopt, false, "HomeDojo", 0, 0, 1, 0},
        {"zero adds nothing", 0, std::nullopt, false, nullptr, 0, 7, 7, 0},
        {"never below 0", -50, std::nullopt, false, nullptr, 0, 30, 0, 0},
        {"capped at the last threshold", 5000, std::nullopt, false, nullptr, 0, 0, 1400, 14},
        {"levels from the thresholds", 60, std::nullopt, false, nullptr, 0, 150, 210, 2},
        {"exactly on a threshold", 50, std::nullopt, false, nullptr, 0, 250, 300, 3},
    };
    for (const CASE_T& c : cases) {
        SCOPED_TRACE(c.mLabel);
        // A new skill with its own code for each case, so points and levels do not carry over.
        cSkillAttack* skill = addAttack(std::string("A_") + c.mLabel, {1, 1, 1, 1, 1});
        skill->learn(false);
        skill->mXp = c.mStartXp;
        // Setting the points directly leaves the level behind, so it is derived here from the same
        // thresholds.
        skill->mLevel = cSkillAttack::levelForXp(c.mStartXp);
        day(!c.mbNight);
        mWorld.mStageNameHash = c.mStage ? Vx::hashString(c.mStage) : 0;
        // All cases share one character, so an enchant from an earlier case has to go first.
        mSpec->getCharacter()->mActiveEnchants.clear();
        if (c.mBoost) mSpec->getCharacter()->mActiveEnchants.push_back({boost, c.mBoost, 0});
        // The amount is scaled before it is added. Against the matching level 15, an enemy 10
        // below gives 40 * 0.625 = 25, one 20 below 40 * 0.25 = 10, and one 20 above 40 * 2 = 80,
        // which is also the cap. HomeDojo leaves a twentieth, so 2 points would become 0.1 and are
        // raised to 1. The enchant's 50 adds half: 100 becomes 150.
        skill->addXp(c.mAmount, c.mEnemy);
        // 1.3 is not exact in floats: the night case may truncate to one below.
        if (c.mbNight) {
            EXPECT_NEAR(skill->mXp, c.mXp, 1);
        } else {
            EXPECT_EQ(skill->mXp, c.mXp);
        }
        EXPECT_EQ(skill->mLevel, c.mLevel);
    }
}

TEST_F(SkillTest, LevelUpAnnouncesAndTheLastLevelUnlocksTheAchievement) {
    cSkillAttack* follows = addAttack("Follows", {1, 1, 1, 1, 1});
    cSkillAttack* stays = addAttack("Stays", {1, 1, 1, 1, 1});
    for (cSkillAttack* skill : {follows, stays}) {
        skill->learn(false);
        // Ten points short of the last threshold: adding 50 would give 1440, which is capped at
        // 1400 and reaches level 14.
        skill->mXp = 1390;
        skill->mLevel = 13;
    }
    // Equal to the level, so this setting moves up along with it; the other skill's 12 is one
    // behind and stays where the player put it.
    follows->mSettingLevel = 13;
    stays->mSettingLevel = 12;

    // Without the in-game process: no line, the sound still plays.
    mWorld.mbActionProcess = false;
    stays->addXp(50);
    EXPECT_EQ(stays->mLevel, 14);
    EXPECT_EQ(stays->mSettingLevel, 12) << "the setting level follows only from one below";
    EXPECT_TRUE(mWorld.mMsgLog.empty());
    EXPECT_EQ(played(), std::vector<uint16_t>{872});
    EXPECT_TRUE(masterUnlocked());

    mWorld.mbActionProcess = true;
    follows->addXp(50);
    EXPECT_EQ(follows->mXp, 1400u);
    EXPECT_EQ(follows->mLevel, 14);
    EXPECT_EQ(follows->mSettingLevel, 14);
    ASSERT_EQ(mWorld.mMsgLog.size(), 1u);
    // Levels count from 0 and the text counts from 1, so level 14 reads Lv15.
    EXPECT_EQ(mWorld.mMsgLog[0].mText, "N:Follows Lv15");
    EXPECT_EQ(mWorld.mMsgLog[0].mColour, kGreen);

    // No change of level, no announcement.
    follows->addXp(10);
    EXPECT_EQ(mWorld.mMsgLog.size(), 1u);
}

TEST_F(SkillTest, MasteringNeedsTheLastLevel) {
    cSkillAttack* skill = addAttack("Almost", {1, 1, 1, 1, 1});
    skill->learn(false);
    skill->mXp = 1250;
    skill->mLevel = 12;
    // 1250 + 100 = 1350 reaches level 13 but not the 1400 of the last level, so the level-up is
    // announced and the achievement stays locked.
    skill->addXp(100);
    EXPECT_EQ(skill->mLevel, 13);
    EXPECT_EQ(mWorld.mMsgLog.size(), 1u);
    EXPECT_FALSE(masterUnlocked());
}

TEST_F(SkillTest, AShortExperienceTableKeepsSkillsAtTheFirstLevel) {
    useXpTable(R"({"Skill_XpTable":[0,10,20]})");
    cSkillAttack* skill = addAttack("Short", {1, 1, 1, 1, 1});
    skill->learn(false);
    // Points are capped at the fifteenth threshold. With three values in the file that one is 0,
    // so the 500 points shrink to 0 and no level is gained.
    skill->addXp(500);
    EXPECT_EQ(skill->mXp, 0u) << "the missing last threshold is 0";
    EXPECT_EQ(skill->mLevel, 0);
    EXPECT_TRUE(played().empty());
    // The search has to stop at the first threshold above the points, here 20. Going on to the
    // zeros behind it would take 15 points for the last level.
    EXPECT_EQ(cSkillAttack::levelForXp(15), 1);
}

TEST_F(SkillTest, OtherTablesDefaultsAndWrongTypes) {
    useXpTable("{}");
    // The reference stays good across reloads, because setupTables refills the same object; every
    // check below reads the newest values.
    const iSkill::TABLES_T& tables = iSkill::getTables();
    EXPECT_EQ(tables.mXpTable[3], 0u);
    EXPECT_EQ(tables.mStyleRankThreshold[0], 0.0f);
    EXPECT_EQ(tables.mStyleBoost[4], 1.0f);

    useXpTable(R"({"Skill_XpTable":[0,10.9,"20",30,40,50,60,70,80,90,100,110,120,130,140,150,160],)"
               R"("Skill_StyleRankThreshold":{"a":1},"Skill_StyleBoost":[1.5,null,2.5]})");
    EXPECT_EQ(tables.mXpTable[1], 10u) << "truncated";
    EXPECT_EQ(tables.mXpTable[2], 0u) << "a text keeps the default";
    EXPECT_EQ(tables.mXpTable[3], 30u) << "the rest is read";
    EXPECT_EQ(tables.mXpTable[14], 140u) << "elements past the fifteenth are ignored";
    EXPECT_EQ(tables.mStyleRankThreshold[0], 0.0f);
    EXPECT_EQ(tables.mStyleBoost[0], 1.5f);
    EXPECT_EQ(tables.mStyleBoost[1], 1.0f);
    EXPECT_EQ(tables.mStyleBoost[2], 2.5f);

    // A file whose top level is no object loads as if it were empty, so the 10 from the previous
    // load is gone.
    useXpTable(R"([1,2,3])");
    EXPECT_EQ(tables.mXpTable[1], 0u);
    // A negative number and one too large for 32 bits both leave the default of 0.
    useXpTable(R"({"Skill_XpTable":[0,-5,1e12]})");
    EXPECT_EQ(tables.mXpTable[1], 0u);
    EXPECT_EQ(tables.mXpTable[2], 0u);
}

TEST_F(SkillTest, LearningAnnouncesAndRaisesTheHintFlag) {
    struct CASE_T {
        const char* mLabel;
        // The first five are the conditions of the case; the two on the next line are the results,
        // a message line and a raised hint flag.
        bool mbMessage, mbProcess, mbFreePlay, mbFix, mbKnown;
        bool mbLine, mbFlag;
    };
    // The silent cases first: the engine plays a sound once while it still plays.
    const CASE_T cases[] = {
        {"without message", false, true, false, false, false, false, true},
        {"without the in-game process", true, false, false, false, false, false, true},
        {"known from the start", true, true, false, false, true, false, false},
        {"with message", true, true, false, false, false, true, true},
        {"free play", true, true, true, false, false, true, false},
        {"event flags fixed", true, true, false, true, false, true, false},
    };
    uint16_t row = 0;
    for (const CASE_T& c : cases) {
        SCOPED_TRACE(c.mLabel);
        mWorld.mMsgLog.clear();
        event().setFlagByName("FreePlay", c.mbFreePlay);
        // An earlier case may have raised the flag, so it is lowered before each one.
        event().setFlagByName("199_Sub_Yorune_Waza", false);
        // Set after the two flag writes above, since fixed event flags would refuse those as well,
        // and cleared again right after learn().
        if (c.mbFix) mSpec->setFlags(sSpec::FLAG_EVENT_FLAG_FIX);
        mWorld.mbActionProcess = c.mbProcess;
        // One nonzero threshold is enough to make a skill that has to be learned; with five zeros
        // it is known already, and learn() neither announces it nor raises the flag.
        const uint16_t threshold = c.mbKnown ? 0 : 1;
        cSkillAttack* skill = addAttack(std::string("L_") + c.mLabel, {threshold, 0, 0, 0, 0}, row++);
        skill->learn(c.mbMessage);
        mSpec->clearFlags(sSpec::FLAG_EVENT_FLAG_FIX);
        EXPECT_EQ(skill->mLevel, 0);
        EXPECT_EQ(mWorld.mMsgLog.size(), c.mbLine ? 1u : 0u);
        // For learning, the sound goes with the line. That differs from a level-up, which is heard
        // even when no line is written.
        EXPECT_EQ(played().empty(), !c.mbLine);
        if (c.mbLine && !mWorld.mMsgLog.empty()) {
            EXPECT_EQ(mWorld.mMsgLog[0].mText, std::string("Art/N:L_") + c.mLabel);
            EXPECT_EQ(mWorld.mMsgLog[0].mColour, kGreen);
        }
        EXPECT_EQ(event().getFlagByName("199_Sub_Yorune_Waza"), c.mbFlag);
    }
}

TEST_F(SkillTest, SoilworkLearningActivatesAndResetGoesBack) {
    cSkillSoilwork* a = addSoilwork("Yoha_A", 4, 3, 1);
    cSkillSoilwork* b = addSoilwork("Yoha_B", 4, 3, 2);
    // Learned first and therefore active, so that learning the other member has something to
    // switch off.
    b->learn(false);
    a->learn(true);
    EXPECT_TRUE(a->mbActive);
    EXPECT_FALSE(b->mbActive) << "the group has one active skill";
    ASSERT_EQ(mWorld.mMsgLog.size(), 1u);
    EXPECT_EQ(mWorld.mMsgLog[0].mText, "Farm/N:Yoha_A");
    EXPECT_TRUE(event().getFlagByName("199_Sub_Yorune_Nougi"));
    EXPECT_FALSE(event().getFlagByName("199_Sub_Yorune_Waza"));

    a->resetLearned();
    EXPECT_EQ(a->mLevel, -1);
    EXPECT_FALSE(a->mbActive);
    cSkillAttack* attack = addAttack("Reset", {5, 0, 0, 0, 0});
    cSkillAttack* known = addAttack("Known", {0, 0, 0, 0, 0});
    attack->learn(false);
    attack->mXp = 300;
    attack->mSettingLevel = 2;
    // A reset goes back to the starting state, which depends on the thresholds: the skill with a 5
    // returns to -1 and loses its points and setting level, while the one with five zeros stays at
    // level 0.
    for (cSkillAttack* skill : {attack, known}) skill->resetLearned();
    EXPECT_EQ(attack->mLevel, -1);
    EXPECT_EQ(attack->mXp, 0u);
    EXPECT_EQ(attack->mSettingLevel, 0);
    EXPECT_EQ(known->mLevel, 0);
}

// The base crop (150 each) gives Strength, Vital, Magic and Luck 15 and Eat 100.
TEST_F(SkillTest, RiceTeachesAttackSkillsWhoseThresholdsItMeets) {
    // The fourth threshold is the one compared with Eat, which is why it is 100 here and the
    // others are 15.
    cSkillAttack* exact = addAttack("Exact", {15, 15, 15, 100, 15}, 1);
    cSkillAttack* short1 = addAttack("Short", {15, 15, 15, 101, 15}, 2);
    // Misses by its first threshold alone, so raising a single quality of the growing crop is
    // enough to teach it later.
    cSkillAttack* strong = addAttack("Strong", {500, 15, 15, 100, 15}, 3);
    cSkillSoilwork* soilwork = addSoilwork("Yoha_S", 4, 255, 4);
    db().learnSkillsByRice(false);
    EXPECT_EQ(exact->mLevel, 0) << "thresholds equal to the parameters teach";
    EXPECT_EQ(short1->mLevel, -1);
    EXPECT_EQ(strong->mLevel, -1);
    EXPECT_EQ(soilwork->mLevel, -1) << "the rice teaches attack skills only";
    EXPECT_TRUE(mWorld.mMsgLog.empty());

    // Once the growing crop grows, its qualities count instead of the base crop's.
    cSpecTanboIneGrow& grow = mSpec->getTanbo()->getSoil()->getIneGrow();
    // Far above the base crop's 150, which gave 15, so the first parameter can now reach the 500
    // that Strong asks for.
    grow.Potential[cSpecTanboIne::QUALITY_TASTE] = 5000.0;
    db().learnSkillsByRice(false);
    EXPECT_EQ(strong->mLevel, -1) << "phase 0: the base crop";
    // From phase 1 on the growing crop is the one measured.
    grow.mPhase = 1;
    db().learnSkillsByRice(true);
    EXPECT_EQ(strong->mLevel, 0);
    EXPECT_EQ(short1->mLevel, -1);
    // Exact still meets its thresholds, but it was learned in the first call and is not announced
    // again.
    ASSERT_EQ(mWorld.mMsgLog.size(), 1u);
    EXPECT_EQ(mWorld.mMsgLog[0].mText, "Art/N:Strong");
}

TEST_F(SkillTest, NearSkillsByShortfall) {
    // The shortfall is the sum of what is missing in each parameter, with 15 in four of them and
    // 100 in the fourth: here 10 + 15 = 25, which still counts as near. The next skill misses by
    // 10 + 20 = 30 and is left out.
    const iDatabase* near25 = addAttack("Near25", {25, 15, 15, 100, 30}, 7)->getDatabase();
    addAttack("Far30", {25, 15, 15, 100, 35}, 1);
    const iDatabase* met = addAttack("Met", {1, 1, 1, 99, 1}, 3)->getDatabase();
    const iDatabase* near5a = addAttack("Near5a", {20, 15, 15, 100, 15}, 5)->getDatabase();
    const iDatabase* near5b = addAttack("Near5b", {15, 15, 15, 100, 20}, 2)->getDatabase();
    // Short by a single point, but already learned and therefore not listed.
    addAttack("Learned", {16, 15, 15, 100, 15}, 4)->learn(false);

    // An entry without a skill, used to see whether the list was replaced or left alone.
    const iDatabase* sentinel = db().registDatabase(std::make_unique<cSkillAttackDatabase>("Sentinel", 9));
    std::vector<const iDatabase*> list = {sentinel};
    EXPECT_FALSE(db().collectNearSkills(&list)) << "no growing crop";
    EXPECT_FALSE(db().collectNearSkills(nullptr));
    EXPECT_EQ(list, std::vector<const iDatabase*>{sentinel});
    db().learnSkillsByRice(false);
    EXPECT_EQ(static_cast<const iSkill*>(db().findSkill(7, met->mCode))->mLevel, 0)
        << "while learning uses the base crop";

    mSpec->getTanbo()->getSoil()->getIneGrow().mPhase = 3;
    // A null list is allowed and just asks whether anything is near.
    EXPECT_TRUE(db().collectNearSkills(nullptr));
    ASSERT_TRUE(db().collectNearSkills(&list));
    // The sentinel is gone, so the list is replaced. The largest shortfall comes first, and the
    // two with a shortfall of 5 are ordered by row, 2 before 5.
    EXPECT_EQ(list, (std::vector<const iDatabase*>{near25, near5b, near5a}));

    // Nothing near: false, the list as it was.
    for (const auto& skill : db().mSkills) static_cast<iSkill*>(skill.get())->learn(false);
    list = {sentinel};
    EXPECT_FALSE(db().collectNearSkills(&list));
    EXPECT_FALSE(db().collectNearSkills(nullptr));
    EXPECT_EQ(list, std::vector<const iDatabase*>{sentinel});
}

TEST_F(SkillTest, SoilworkGroupsAndTheirParameters) {
    cSkillSoilwork* a = addSoilwork("Yoha_A", 4, 3, 1, {5, -3}, {0.5f});
    // Added before the skill of row 2 on purpose, so that the group check below shows ordering by
    // row and not by insertion.
    cSkillSoilwork* c = addSoilwork("Yoha_C", 4, 3, 3, {7, 2}, {}, cSkillSoilworkDatabase::FLAG_PASSIVE);
    cSkillSoilwork* b = addSoilwork("Yoha_B", 4, 3, 2, {9}, {1.5f});
    cSkillSoilwork* other = addSoilwork("Ikusei_D", 5, 3, 4, {100});
    cSkillSoilwork* alone = addSoilwork("Yoha_E", 4, 255, 5, {50});
    const uint32_t codeA = a->getDatabase()->mCode;
    auto code = [](const cSkillSoilwork* skill) { return skill->getDatabase()->mCode; };

    EXPECT_EQ(db().collectSoilworkSkillGroup(codeA), (std::vector<cSkillSoilwork*>{a, b, c}));
    EXPECT_EQ(db().collectSoilworkSkillGroup(code(alone)), std::vector<cSkillSoilwork*>{alone});
    EXPECT_TRUE(db().collectSoilworkSkillGroup(Vx::hashString("Nothing")).empty());
    EXPECT_EQ(db().getSoilworkSkillParamInt(codeA, 0), 0) << "nothing learned";

    // Set directly, which skips the switching within the group and gives two active skills in
    // different sub-categories.
    b->mbActive = true;
    other->mbActive = true;
    db().setSoilworkSkillActive(codeA, true);
    EXPECT_TRUE(a->mbActive);
    EXPECT_FALSE(b->mbActive);
    EXPECT_TRUE(other->mbActive) << "another sub-category";
    // Being switched on is not enough: the skill's level is still -1.
    EXPECT_FALSE(db().isSoilworkSkillActive(codeA)) << "not learned";
    db().setSoilworkSkillActive(code(alone), true);
    EXPECT_TRUE(a->mbActive) << "group 255 stands alone";

    a->mLevel = 0;
    b->mLevel = 0;
    EXPECT_TRUE(db().isSoilworkSkillActive(codeA));
    EXPECT_FALSE(db().isSoilworkSkillActive(code(b)));
    EXPECT_FALSE(db().isSoilworkSkillActive(code(c))) << "a passive skill not learned";
    // The parameter is the largest value among learned members that are active or passive. The 9
    // of the inactive skill is skipped, which leaves 5.
    EXPECT_EQ(db().getSoilworkSkillParamInt(codeA, 0), 5) << "the inactive member does not count";
    // The search starts at 0, so the -3 in this column cannot lower the result.
    EXPECT_EQ(db().getSoilworkSkillParamInt(codeA, 1), 0) << "negatives never win";
    c->mLevel = 0;
    EXPECT_TRUE(db().isSoilworkSkillActive(code(c)));
    // The passive skill now counts without being switched on: column 0 gives max(5, 7) = 7 and
    // column 1 max(-3, 2) = 2. Columns 2 and 255 lie past both lists and give 0.
    const std::pair<uint8_t, int32_t> ints[] = {{0, 7}, {1, 2}, {2, 0}, {255, 0}};
    for (const auto& [column, value] : ints)
        EXPECT_EQ(db().getSoilworkSkillParamInt(code(b), column), value) << int(column);
    EXPECT_FLOAT_EQ(db().getSoilworkSkillParamFloat(codeA, 0), 0.5f);
    EXPECT_FLOAT_EQ(db().getSoilworkSkillParamFloat(codeA, 1), 0.0f) << "a column past every list";
    // Moves the active place within the group, so the values now come from this skill and the
    // passive one: 1.5 for the float and max(9, 7) = 9 for the integer.
    db().setSoilworkSkillActive(code(b), true);
    EXPECT_FLOAT_EQ(db().getSoilworkSkillParamFloat(codeA, 0), 1.5f);
    EXPECT_EQ(db().getSoilworkSkillParamInt(codeA, 0), 9);
    db().setSoilworkSkillActive(code(b), false);
    EXPECT_FALSE(a->mbActive) << "turning off touches no other member";
    EXPECT_EQ(db().getSoilworkSkillParamInt(Vx::hashString("Nothing"), 0), 0);
    EXPECT_EQ(db().getSoilworkSkillParamFloat(Vx::hashString("Nothing"), 0), 0.0f);
}

TEST_F(SkillTest, SunriseTeachesWhatTheBaseCropAllows) {
    // Every threshold lies below the base crop's 15 and 100; the next skill fails on its first
    // one, 200.
    cSkillAttack* taught = addAttack("Taught", {10, 10, 10, 99, 10}, 1);
    cSkillAttack* later = addAttack("Later", {200, 10, 10, 99, 10}, 2);
    cSpecDate* date = mSpec->getDate();
    // The clock stands still while this flag is set, and sunrise would never come.
    date->mFlags &= ~cSpecDate::FLAG_STOP;
    date->mDayLength = 0.01f;  // two thirds of an hour a frame
    // Starts at 4:30. Four frames of 40 minutes reach about 7:10, which is enough to pass sunrise.
    date->mDate.set(1, 0, 0, 4.5f);
    bool sunrise = false;
    // Stops in the frame that reports sunrise, and the limit of four frames turns a missing
    // sunrise into a failure instead of an endless loop.
    for (int frame = 0; frame < 4 && !sunrise; ++frame) {
        mSpec->update();
        sunrise = date->mFlags & cSpecDate::FLAG_SUNRISE;
    }
    ASSERT_TRUE(sunrise);
    EXPECT_EQ(taught->mLevel, 0);
    EXPECT_EQ(later->mLevel, -1);
    // The update itself teaches the skill, with its message and sound; the test never calls
    // learnSkillsByRice.
    ASSERT_EQ(mWorld.mMsgLog.size(), 1u);
    EXPECT_EQ(mWorld.mMsgLog[0].mText, "Art/N:Taught");
    EXPECT_EQ(mWorld.mMsgLog[0].mColour, kGreen);
    EXPECT_EQ(played(), std::vector<uint16_t>{872});
}

}  // namespace
}  // namespace yoha::test
