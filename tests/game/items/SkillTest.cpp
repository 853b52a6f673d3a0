#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "file/GameReadCallbacks.h"
#include "framework/system/AchieveTestSupport.h"
#include "game/file/GameTableSupport.h"
#include "game/state/SpecTestSupport.h"
#include "farming/cSpecTanbo.h"
#include "items/cSpecDb.h"
#include "items/iSkill.h"
#include "items/iSkillDatabase.h"
#include "sound/sAudio.h"
#include "state/cSpecCharacter.h"
#include "state/cSpecDate.h"
#include "state/cSpecEvent.h"
#include "system/Hash.h"
#include "system/sAchieve.h"

namespace yoha::test {
namespace {

constexpr uint32_t kGreen = 0xFF40FF40;

// A game state with the skill texts, the hint flags, a level table (the base crop of 150
// has rice level 0.5), the sound front end and the achievements.
class SkillTest : public SpecFixture {
protected:
    void SetUp() override {
        SpecFixture::SetUp();
        mFile->addReadCallback(new cFileReadCbCsvTextEx());
        const std::vector<std::string> header = {"Key", "Japanese", "English"};
        resident("Text/Game.csvtxt",
                 csvTable(header, {{"Skill_Learn", "~SkillKind~/~SkillName~", "~SkillKind~/~SkillName~"},
                                   {"Skill_LevelUp", "~Skill~ Lv~Level~", "~Skill~ Lv~Level~"}}));
        resident("Text/PauseMenu.csvtxt", csvTable(header, {{"Skill_Category_Standard", "Art", "Art"},
                                                            {"Skill_Category_Rizavodi", "Riz", "Riz"},
                                                            {"Skill_Category_Soilwork", "Farm", "Farm"}}));
        resident("Param/Game/EventFlag.csv", flagTable({"199_Sub_Yorune_Waza,bool,0,1,-",
                                                        "199_Sub_Yorune_Nougi,bool,0,1,-", "FreePlay,bool,0,1,-"}));
        writeData("Param/Game/XpTable.json",
                  R"({"LevelData":[{"mParameter":100,"mNutorient":1},{"mParameter":200,"mNutorient":2}]})");
        useXpTable(R"({"Skill_XpTable":[0,100,200,300,400,500,600,700,800,900,1000,1100,1200,1300,1400]})");
        resident(Vx::sAchieve::kDataPath, achieveDataTable({"SkillXpMaster,-,-,-"}));
        mAchieve = std::make_unique<Vx::sAchieve>();
        mAchieve->loadTables();
        makeSpec().setup();
        mWorld.mbGameProcess = true;
        day(true);
    }
    void TearDown() override {
        mAchieve.reset();
        SpecFixture::TearDown();
        writeData("Param/Game/XpTable.json", R"({"LevelData":[]})");
        cSpecTanbo::setupLevelTable();
    }

    void useXpTable(const std::string& json) {
        writeData(iSkill::kTablePath, json);
        iSkill::setupTables();
    }
    cSpecDb& db() { return *mSpec->getDb(); }
    cSpecEvent& event() { return *mSpec->getEvent(); }
    void day(bool isDay) { mSpec->getDate()->mSunDirection.y = isDay ? 1.0f : -1.0f; }

    cSkillAttack* addAttack(const std::string& code, std::array<uint16_t, 5> learn, uint16_t row = 0) {
        auto entry = std::make_unique<cSkillAttackDatabase>(code, row);
        for (uint8_t i = 0; i < 5; ++i) entry->mLearn[i] = learn[i];
        for (std::string& name : entry->mName) name = "N:" + code;
        const iDatabase* registered = db().registDatabase(std::move(entry));
        db().mSkills.push_back(std::make_unique<cSkillAttack>(registered, mNextHandle++));
        return static_cast<cSkillAttack*>(db().mSkills.back().get());
    }
    cSkillSoilwork* addSoilwork(const std::string& code, uint8_t subCategory, uint8_t group, uint16_t row,
                                std::vector<int32_t> ints = {}, std::vector<float> floats = {}, uint8_t flags = 0) {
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

    sAudio mAudio;
    std::unique_ptr<Vx::sAchieve> mAchieve;
    uint32_t mNextHandle = 100;
};

TEST_F(SkillTest, ExperienceScalingAndLevels) {
    const cEnchantDatabase* boost = static_cast<const cEnchantDatabase*>(
        db().registDatabase(std::make_unique<cEnchantDatabase>("SkillXpPlus", 0)));
    struct CASE_T {
        const char* mLabel;
        float mAmount;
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
        cSkillAttack* skill = addAttack(std::string("A_") + c.mLabel, {1, 1, 1, 1, 1});
        skill->learn(false);
        skill->mXp = c.mStartXp;
        skill->mLevel = cSkillAttack::levelForXp(c.mStartXp);
        day(!c.mbNight);
        mWorld.mStageNameHash = c.mStage ? Vx::hashString(c.mStage) : 0;
        mSpec->getCharacter()->mActiveEnchants.clear();
        if (c.mBoost) mSpec->getCharacter()->mActiveEnchants.push_back({boost, c.mBoost, 0});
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
        skill->mXp = 1390;
        skill->mLevel = 13;
    }
    follows->mSettingLevel = 13;
    stays->mSettingLevel = 12;

    follows->addXp(50);
    EXPECT_EQ(follows->mXp, 1400u);
    EXPECT_EQ(follows->mLevel, 14);
    EXPECT_EQ(follows->mSettingLevel, 14);
    ASSERT_EQ(mWorld.mMsgLog.size(), 1u);
    EXPECT_EQ(mWorld.mMsgLog[0].mText, "N:Follows Lv15");
    EXPECT_EQ(mWorld.mMsgLog[0].mColour, kGreen);
    EXPECT_EQ(mAudio.mPlayed, (std::vector<sAudio::PLAY_T>{{0, 872}}));
    EXPECT_TRUE(masterUnlocked());

    // Without the in-game process: no line, the sound still plays.
    mWorld.mbGameProcess = false;
    stays->addXp(50);
    EXPECT_EQ(stays->mLevel, 14);
    EXPECT_EQ(stays->mSettingLevel, 12) << "the setting level follows only from one below";
    EXPECT_EQ(mWorld.mMsgLog.size(), 1u);
    EXPECT_EQ(mAudio.mPlayed.size(), 2u);

    // No change of level, no announcement.
    follows->addXp(10);
    EXPECT_EQ(mAudio.mPlayed.size(), 2u);
}

TEST_F(SkillTest, AShortExperienceTableKeepsSkillsAtTheFirstLevel) {
    useXpTable(R"({"Skill_XpTable":[0,10,20]})");
    cSkillAttack* skill = addAttack("Short", {1, 1, 1, 1, 1});
    skill->learn(false);
    skill->addXp(500);
    EXPECT_EQ(skill->mXp, 0u) << "the missing last threshold is 0";
    EXPECT_EQ(skill->mLevel, 0);
    EXPECT_TRUE(mAudio.mPlayed.empty());
    EXPECT_EQ(cSkillAttack::levelForXp(15), 1);
}

TEST_F(SkillTest, OtherTablesDefaultsAndWrongTypes) {
    useXpTable("{}");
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

    useXpTable(R"([1,2,3])");
    EXPECT_EQ(tables.mXpTable[1], 0u);
    useXpTable(R"({"Skill_XpTable":[0,-5,1e12]})");
    EXPECT_EQ(tables.mXpTable[1], 0u);
    EXPECT_EQ(tables.mXpTable[2], 0u);
}

TEST_F(SkillTest, LearningAnnouncesAndRaisesTheHintFlag) {
    struct CASE_T {
        const char* mLabel;
        bool mbMessage, mbProcess, mbFreePlay, mbFix, mbKnown;
        bool mbLine, mbFlag;
    };
    const CASE_T cases[] = {
        {"with message", true, true, false, false, false, true, true},
        {"without message", false, true, false, false, false, false, true},
        {"without the in-game process", true, false, false, false, false, false, true},
        {"known from the start", true, true, false, false, true, false, false},
        {"free play", true, true, true, false, false, true, false},
        {"event flags fixed", true, true, false, true, false, true, false},
    };
    uint16_t row = 0;
    for (const CASE_T& c : cases) {
        SCOPED_TRACE(c.mLabel);
        mWorld.mMsgLog.clear();
        mAudio.mPlayed.clear();
        event().setFlagByName("FreePlay", c.mbFreePlay);
        event().setFlagByName("199_Sub_Yorune_Waza", false);
        if (c.mbFix) mSpec->setFlags(sSpec::FLAG_EVENT_FLAG_FIX);
        mWorld.mbGameProcess = c.mbProcess;
        const uint16_t threshold = c.mbKnown ? 0 : 1;
        cSkillAttack* skill = addAttack(std::string("L_") + c.mLabel, {threshold, 0, 0, 0, 0}, row++);
        skill->learn(c.mbMessage);
        mSpec->clearFlags(sSpec::FLAG_EVENT_FLAG_FIX);
        EXPECT_EQ(skill->mLevel, 0);
        EXPECT_EQ(mWorld.mMsgLog.size(), c.mbLine ? 1u : 0u);
        EXPECT_EQ(mAudio.mPlayed.size(), c.mbLine ? 1u : 0u);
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
    for (cSkillAttack* skill : {attack, known}) skill->resetLearned();
    EXPECT_EQ(attack->mLevel, -1);
    EXPECT_EQ(attack->mXp, 0u);
    EXPECT_EQ(attack->mSettingLevel, 0);
    EXPECT_EQ(known->mLevel, 0);
}

}  // namespace
}  // namespace yoha::test
