// Command group 52 (parts of particular stages) driven through assembled scripts: the class
// each command needs, the home music request, the distance music point, the flower-wave gauge,
// scores, arena objects, records and rewards, and a whole wave run by a script task through the
// frame loop on the flower stage.
#include <gtest/gtest.h>

#include <bit>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "file/cResourceCsvRandomReward.h"
#include "game/character/CharacterWorld.h"
#include "game/file/GameTableSupport.h"
#include "items/cSpecDb.h"
#include "items/iDatabase.h"
#include "script/ScriptCmdGroups.h"
#include "script/VxsAssembler.h"
#include "script/tScriptCmd.h"
#include "stage/WaveRecordWriter.h"
#include "stage/cBgObjectBox.h"
#include "stage/sBg.h"
#include "stage/tBgHome.h"
#include "stage/tBgHomeFumoto.h"
#include "stage/tBgHomeOut.h"
#include "stage/tBgMiyakoHanasaka.h"
#include "state/cSpecPlayData.h"
#include "state/sSpec.h"
#include "system/Hash.h"
#include "system/cRandomPool.h"

namespace yoha::test {
namespace {

using Flower = tBgMiyakoHanasaka;

constexpr uint64_t kUnset = 0x5A5A5A5Au;
const std::vector<std::string> kRewardHeader = {"Category", "Code", "Count", "Rarity", "Flag"};

tools::WaveMatchDesc matchDesc() {
    tools::WaveMatchDesc desc;
    desc.mMatchSeconds = 2;
    desc.mNightSeconds = 1;
    desc.mBonusRates = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f};
    desc.mBloomLoss = 0.25f;
    desc.mKinds = {{{10, 0.5f}, {200, 0.25f}, {300, 1.0f}}};
    for (auto& tier : desc.mTiers) {
        tier.mFlowerHalfWidth = 100.0f;
        tier.mFlowerHeight = 300.0f;
    }
    return desc;
}

// Script data lines: the bytes as 32-bit words.
std::string wordsOf(const std::vector<uint8_t>& bytes) {
    std::string text = ".word ";
    for (size_t i = 0; i < bytes.size(); i += 4) {
        uint32_t w = 0;
        std::memcpy(&w, bytes.data() + i, 4);
        char word[16];
        std::snprintf(word, sizeof(word), "0x%08X", w);
        text += (i ? ", " : "") + std::string(word);
    }
    return text + "\n";
}

class StageLocationScriptTest : public CharacterWorld {
protected:
    void SetUp() override {
        CharacterWorld::SetUp();
        writeData("Character/Enemy/Aburamushi.json",
                  R"({"Resource":[{"ArchivePath":"Character/Aburamushi/Common.arc"}]})");
        writeData("Resource/ResList_Character.json", R"({"-":["Character/Enemy/Aburamushi.json"]})");
        mCharacters->setupDatabase();
        mFile->addReadCallback(new cFileReadCbCsvRandomReward());
        mPool = std::make_unique<Vx::cRandomPool>(1, 12345);
        sSpec::setWorld(nullptr);
        mSpec = std::make_unique<sSpec>();
        mWood = mSpec->getDb()->registDatabase(makeDatabaseEntry(0, "Wood", 5));
        mBg = std::make_unique<sBg>();
    }
    void TearDown() override {
        mScripts.clear();
        mBg.reset();
        CharacterWorld::TearDown();
        mSpec.reset();
        mPool.reset();
    }

    // A stage of the class made current; the scheduler owns it.
    template <class T>
    T& current(uint8_t taskClass) {
        if (mBg) mBg->killTasks();
        auto database = std::make_unique<cBgDatabase>();
        database->mName = "Stage" + std::to_string(mDatabases.size());
        database->mTaskClass = taskClass;
        mDatabases.push_back(std::move(database));
        T* stage = new T(*mDatabases.back());
        mBg->addTask(stage);
        return *stage;
    }
    Flower& flower() {
        Flower& stage = current<Flower>(cBgDatabase::TASK_MIYAKO_HANASAKA);
        const std::vector<uint8_t> param = tools::writeWaveMatch(matchDesc());
        EXPECT_TRUE(stage.setParamRecord(param.data(), param.size()));
        return stage;
    }

    // "at: line / end: 0.0", registers given first, run once through the group's handler; the
    // instruction pointer must end behind the instruction.
    tScriptCmd& run(const std::string& line, std::vector<std::pair<uint32_t, uint64_t>> regs = {},
                    const std::string& data = {}) {
        const auto result = tools::assembleVxs(".script 1 8 64\nat: " + line + "\nend: 0.0\n" + data);
        EXPECT_TRUE(result.ok()) << result.errorText() << line;
        mScripts.push_back(std::make_unique<tScriptCmd>(result.mImage, "stage.vxs", nullptr));
        tScriptCmd& s = *mScripts.back();
        s.getRecord(1)[3] = kUnset;
        s.getRecord(1)[6] = kUnset;
        for (const auto& [n, v] : regs) s.getRecord(1)[n] = v;
        const uint8_t* ip = s.getImage() + result.mLabels.at("at");
        scriptCmd_stageLocation(&s, s.getRecord(1), ip, 52);
        EXPECT_EQ(ip ? ip - s.getImage() : -1, static_cast<ptrdiff_t>(result.mLabels.at("end"))) << line;
        return s;
    }
    static uint64_t reg(const tScriptCmd& s, uint32_t r) { return s.getRecord(1)[r]; }
    static double floatReg(const tScriptCmd& s) { return std::bit_cast<double>(s.getRecord(1)[6]); }
    void rewardTable(uint32_t milestone, const char* count) {
        char path[64];
        std::snprintf(path, sizeof(path), "Param/Game/Hanasaka/Reward%03u.csvrw", milestone);
        writeData(path, csvTable(kRewardHeader, {{"Item", "Wood", count, "a", "-"}}));
        ASSERT_GE(mFile->read(Vx::cPath(path), sync()), 0) << path;
    }
    // An enemy of the kind that the stage counts as destroyed.
    void hit(Flower& stage, uint8_t kind) {
        tCharacter* enemy = create(cChrCreateParamEnemy(1, "Aburamushi"));
        ASSERT_NE(enemy, nullptr);
        stage.setSpawnKind(enemy->getId(), kind);
        stage.onEnemyDestroyed(*enemy);
        enemy->kill();
    }
    cSpecPlayData& play() const { return *mSpec->getPlayData(); }

    std::unique_ptr<Vx::cRandomPool> mPool;
    std::unique_ptr<sSpec> mSpec;
    std::unique_ptr<sBg> mBg;
    std::vector<std::unique_ptr<cBgDatabase>> mDatabases;
    std::vector<std::unique_ptr<tScriptCmd>> mScripts;
    iDatabase* mWood = nullptr;
};

// Each command acts only on the class it needs: elsewhere (and without a stage) it moves past
// its arguments and gives 0; command 1 gives -1.
TEST_F(StageLocationScriptTest, CommandsOnAnotherClassOnlyConsumeTheirArguments) {
    struct CASE {
        const char* line;
        uint64_t r6;
        uint64_t r3;
    };
    const CASE cases[] = {
        {"52.1", static_cast<uint64_t>(-1), kUnset},
        {"52.2 #2", kUnset, kUnset},
        {"52.4 r11", 0, 0},
        {"52.6", 0, 0},
        {"52.8 $30, $0, $0.0, $1.0", kUnset, kUnset},
        {"52.11 $1.0, $2.0, $3.0, $100.0, $2.0", kUnset, kUnset},
        {"52.16 $0.0, $10.0, $5.0, $2.0", kUnset, kUnset},
        {"52.17 r11", kUnset, kUnset},
        {"52.19", 0, kUnset},
        {"52.20", kUnset, 0},
        {"52.21", 0, kUnset},
        {"52.22 #1", kUnset, kUnset},
        {"52.33 #5.0", kUnset, kUnset},
        {"52.34", 0, kUnset},
        {"52.35 #-5.0", kUnset, kUnset},
        {"52.38 r11", kUnset, kUnset},
        {"52.39 $0", kUnset, kUnset},
        {"52.40 $0, $1, $0", kUnset, kUnset},
        {"52.41", 0, kUnset},
        {"52.43 r11, $30, $10.0", kUnset, kUnset},
        {"52.46 #1", kUnset, kUnset},
        {"52.47 r11", kUnset, 0},
        {"52.48", kUnset, 0},
        {"52.49 $1", kUnset, kUnset},
        {"52.50", kUnset, kUnset},
    };
    for (const bool onPlainStage : {false, true}) {
        if (onPlainStage) current<tBg>(cBgDatabase::TASK_DUNGEON);
        for (const CASE& c : cases) {
            const tScriptCmd& s = run(c.line, {{11, 0x1000}});
            EXPECT_EQ(reg(s, 6), c.r6) << c.line << (onPlainStage ? " on a plain stage" : "");
            EXPECT_EQ(reg(s, 3), c.r3) << c.line << (onPlainStage ? " on a plain stage" : "");
        }
    }
    // A home stage is a home stage, but not the flower stage (nor is a subclass of it).
    current<tBgHome>(cBgDatabase::TASK_HOME);
    EXPECT_EQ(reg(run("52.0"), 3), 1u);
    EXPECT_EQ(reg(run("52.20"), 3), 0u);
    flower();
    EXPECT_EQ(reg(run("52.0"), 3), 0u);
    EXPECT_EQ(reg(run("52.20"), 3), 1u);
}

// 16 plants rows of three across behind each planter present (one row when the step does not
// advance); 17 plants a mark five lengths along the weapon joint's x axis, on the character's
// floor. Characters without the joints stand for them with their own matrix.
TEST_F(StageLocationScriptTest, SeedlingRowsAndMarksOnTheMountainFoot) {
    tBgHomeFumoto& foot = current<tBgHomeFumoto>(cBgDatabase::TASK_HOME_FUMOTO);
    tCharacter* planter = enemy("Aburamushi");
    ASSERT_NE(planter, nullptr);
    planter->mMatrix.r3 = Vx::Vec4(10.0f, 1.0f, 20.0f, 1.0f);
    run("52.16 $0.0, $2.0, $1.0, $1.0");
    EXPECT_TRUE(foot.getPlanted().empty()) << "no planter present";

    planter->mNameHash = Vx::hashString("Yohamon");
    struct CASE {
        const char* line;
        size_t planted;
    };
    const CASE cases[] = {
        {"52.16 $0.0, $2.0, $1.0, $2.0", 6},   // rows at 0 and 1
        {"52.16 $0.0, $2.5, $1.0, $2.0", 9},   // 0, 1, 2
        {"52.16 $0.0, $2.0, $0.0, $2.0", 3},   // a step of 0: one row
        {"52.16 $0.0, $2.0, $-1.0, $2.0", 3},  // a step going back: one row
        {"52.16 $2.0, $2.0, $0.0, $2.0", 0},   // nothing between from and to
        {"52.16 $3.0, $1.0, $1.0, $2.0", 0},
    };
    for (const CASE& c : cases) {
        const size_t before = foot.getPlanted().size();
        run(c.line);
        EXPECT_EQ(foot.getPlanted().size() - before, c.planted) << c.line;
    }
    // The first row: across the planter's x axis, `spacing` apart, centred on it.
    const std::vector<Vx::Matrix>& planted = foot.getPlanted();
    ASSERT_GE(planted.size(), 3u);
    EXPECT_FLOAT_EQ(planted[0].r3.x, 8.0f);
    EXPECT_FLOAT_EQ(planted[1].r3.x, 10.0f);
    EXPECT_FLOAT_EQ(planted[2].r3.x, 12.0f);
    EXPECT_FLOAT_EQ(planted[0].r3.z, 20.0f);
    EXPECT_FLOAT_EQ(planted[3].r3.z, 19.0f) << "the second row one step behind";

    const size_t before = foot.getPlanted().size();
    planter->mGroundHeight = -3.0f;
    run("52.17 r11", {{11, scriptCmd::addressOf(planter)}});
    ASSERT_EQ(foot.getPlanted().size(), before + 1);
    const Vx::Vec4 mark = foot.getPlanted().back().r3;
    EXPECT_FLOAT_EQ(mark.x, 15.0f);
    EXPECT_FLOAT_EQ(mark.y, -3.0f);
    EXPECT_FLOAT_EQ(mark.z, 20.0f);
    run("52.17 r11", {{11, 0x1000}});
    EXPECT_EQ(foot.getPlanted().size(), before + 1) << "not a live character";
}

TEST_F(StageLocationScriptTest, HomeMusicRequestAndDistanceMusicPoint) {
    auto& home = current<tBgHome>(cBgDatabase::TASK_HOME);
    run("52.3 #40");
    EXPECT_EQ(home.mMusicFade, 40);
    run("52.2 #2");
    EXPECT_EQ(reg(run("52.1"), 6), 2u);
    EXPECT_EQ(home.mMusicFade, 15);
    run("52.2 #0x101");
    EXPECT_EQ(reg(run("52.1"), 6), 1u) << "the low byte";

    auto& out = current<tBgHomeOut>(cBgDatabase::TASK_HOME_OUT);
    run("52.11 $1.0, $2.0, $3.0, $100.0, $2.0");
    run("52.11 $9.0, $9.0, $9.0, $50.0, $1.0");
    ASSERT_NE(out.getMusicPoint(), nullptr);
    EXPECT_EQ(out.getMusicPoint()->mPosition, Vx::Vec3(1.0f, 2.0f, 3.0f)) << "the first point stays";
    EXPECT_FLOAT_EQ(out.getMusicPoint()->mRadius, 100.0f);
    run("52.10");
    EXPECT_EQ(out.getMusicPoint(), nullptr);
    run("52.11 $9.0, $9.0, $9.0, $50.0, $1.0");
    ASSERT_NE(out.getMusicPoint(), nullptr);
    EXPECT_FLOAT_EQ(out.getMusicPoint()->mRadius, 50.0f);
    EXPECT_FLOAT_EQ(out.getMusicPoint()->mExponent, 1.0f);
}

TEST_F(StageLocationScriptTest, GaugeChanges) {
    struct CASE {
        float start;
        float multiplier;
        const char* change;
        float gauge;
        float multiplierAfter;
    };
    const CASE cases[] = {
        {90.0f, 3.0f, "52.35 #30.0", 100.0f, 3.0f},
        {90.0f, 2.0f, "52.35 #-200.0", 0.0f, 1.5f},
        {50.0f, 1.2f, "52.35 #-1.0", 49.0f, 1.0f},
    };
    for (const CASE& c : cases) {
        Flower& stage = flower();
        run("52.35 #" + std::to_string(c.start - 100.0f));
        stage.setMultiplier(c.multiplier);
        EXPECT_FLOAT_EQ(stage.getBloom(), c.start);
        run(c.change);
        EXPECT_FLOAT_EQ(static_cast<float>(floatReg(run("52.34"))), c.gauge) << c.change;
        EXPECT_FLOAT_EQ(stage.getMultiplier(), c.multiplierAfter) << c.change;
    }
}

TEST_F(StageLocationScriptTest, WaveFinishScoresAndCapsTheTotals) {
    Flower& stage = flower();
    run("52.28");
    run("52.30");
    hit(stage, 0);
    hit(stage, 0);
    EXPECT_EQ(stage.getWaveKills(0), 2);
    const uint32_t kills = stage.getTotalScore();
    run("52.31");
    // Full gauge: the fifth multiplier, doubled.
    EXPECT_EQ(stage.getWaveBonus(), static_cast<uint32_t>(2 * 10 * 3 * 0.5 * 2));
    EXPECT_EQ(stage.getTotalScore(), kills + stage.getWaveBonus());
    EXPECT_EQ(play().mHanasaka.mHanasaka_ReachWave, 1);

    stage.setMatchScore(99999990);
    run("52.30");
    hit(stage, 2);
    run("52.31");
    EXPECT_EQ(stage.getMatchScore(), 99999999u);
    run("52.37");
    EXPECT_EQ(play().mHanasaka.mHanasaka_HighScore, 99999999u);
}

TEST_F(StageLocationScriptTest, LevelObjectsAtLevelTwo) {
    Flower& stage = flower();
    const char* const names[] = {"Wall_L2", "Wall_L1u", "Wall_L2u", "Wall_L1", "Wall_L3", "Wall_L3u"};
    const bool shown[] = {true, true, true, false, false, false};
    for (const char* name : names) {
        auto object = std::make_unique<cBgObjectBox>();
        object->setName(name);
        stage.addObject(std::move(object));
    }
    run("52.22 #0");
    run("52.27 #2");
    EXPECT_EQ(reg(run("52.44"), 6), 2u);
    EXPECT_EQ(reg(run("52.26"), 6), 2u);
    run("52.45");
    for (size_t i = 0; i < std::size(names); ++i)
        EXPECT_EQ(!stage.getObjects()[i]->isForcedOff(), shown[i]) << names[i];
    run("52.22 #1");
    EXPECT_EQ(reg(run("52.44"), 6), 3u) << "level 3 outside the wave mode";
}

// Records come only from whole records inside the script's image.
TEST_F(StageLocationScriptTest, RecordsFromTheImageOnly) {
    Flower& stage = current<Flower>(cBgDatabase::TASK_MIYAKO_HANASAKA);
    tools::WaveRecordDesc wave;
    wave.mValue = 42;
    const std::string data = "param:\n" + wordsOf(tools::writeWaveMatch(matchDesc())) + "wave:\n" +
                             wordsOf(tools::writeWaveRecord(wave));
    mark();
    run("52.39 $0x7FFFFFF0", {}, data);
    run("52.40 $0, $0, $0x7FFFFFF0", {}, data);
    EXPECT_EQ(stage.getParamRecord(), nullptr);
    EXPECT_EQ(stage.getWaveRecord(), nullptr);
    EXPECT_EQ(floatReg(run("52.41")), 0.0);

    run("52.39 @param", {}, data);
    run("52.40 $0, $0, @wave", {}, data);
    run("52.40 $2, $0, @wave", {}, data);
    ASSERT_NE(stage.getParamRecord(), nullptr);
    EXPECT_EQ(stage.getParamRecord()->mKinds[0].mScore, 10u);
    EXPECT_EQ(floatReg(run("52.41")), 42.0);
    // The record at the image's last bytes would run past them.
    const auto result = tools::assembleVxs(".script 1 8 64\nat: 52.39 @tail\nend: 0.0\ntail:\n.word 1, 2\n");
    tScriptCmd s(result.mImage, "stage.vxs", nullptr);
    const uint8_t* ip = s.getImage() + result.mLabels.at("at");
    scriptCmd_stageLocation(&s, s.getRecord(1), ip, 52);
    EXPECT_EQ(stage.getParamRecord()->mKinds[0].mScore, 10u);
}

// Rewards from the wave after the start up to the one after the wave reached, every fifth.
TEST_F(StageLocationScriptTest, RewardsFromTheFixtureTables) {
    rewardTable(5, "3");
    rewardTable(10, "4");
    Flower& stage = flower();
    struct CASE {
        uint8_t start;
        uint8_t wave;
        bool given;
        uint32_t wood;
    };
    const CASE cases[] = {{0, 2, false, 0}, {0, 4, true, 3}, {4, 4, false, 3}, {3, 9, true, 10}};
    for (const CASE& c : cases) {
        stage.mRewardIndex = c.start;
        stage.mWaveNumber = c.wave;
        EXPECT_EQ(reg(run("52.48"), 3), c.given ? 1u : 0u) << int(c.start) << " " << int(c.wave);
        EXPECT_EQ(mSpec->getDb()->getItemCount(mWood), c.wood);
    }
    EXPECT_EQ(play().mHanasaka.mHanasaka_RewardWave, 10);
    run("52.29");
    EXPECT_EQ(play().mHanasaka.mRewarded, 0);
}

// A script task runs a wave on the flower stage through the frame loop: records, reset, set-up,
// hits, a gauge change, the finish and the rewards; the saved best wave and the inventory show
// it.
TEST_F(StageLocationScriptTest, ScriptedWaveThroughTheFrameLoop) {
    rewardTable(5, "2");
    Flower& stage = current<Flower>(cBgDatabase::TASK_MIYAKO_HANASAKA);
    tools::WaveRecordDesc wave;
    wave.mValue = 7;
    const std::string text = ".script 1 8 64\n"
                             "52.39 @param\n"
                             "52.40 $0, $3, @wave\n"
                             "52.22 #0\n"
                             "52.27 #4\n"
                             "52.28\n"
                             "52.30\n"
                             "1.2 #5\n"
                             "52.35 #-10.0\n"
                             "52.31\n"
                             "52.37\n"
                             "52.48\n"
                             "0.0\n"
                             "param:\n" +
                             wordsOf(tools::writeWaveMatch(matchDesc())) + "wave:\n" +
                             wordsOf(tools::writeWaveRecord(wave));
    const auto result = tools::assembleVxs(text);
    ASSERT_TRUE(result.ok()) << result.errorText();
    auto* script = new tScriptCmd(result.mImage, "wave.vxs", nullptr);
    ASSERT_TRUE(mTasks->add(script, 0));

    // New tasks join their lists at a phase start: the script runs in the first frame or two.
    for (int frame = 0; frame < 3 && !stage.getParamRecord(); ++frame) mTasks->updateFrame();
    ASSERT_NE(stage.getParamRecord(), nullptr);
    EXPECT_EQ(stage.getWaveValue(), 7u) << "level 3 record";
    // Hits while the script waits.
    hit(stage, 0);
    hit(stage, 1);
    for (int frame = 0; frame < 8; ++frame) mTasks->updateFrame();

    EXPECT_FLOAT_EQ(stage.getBloom(), 90.0f);
    // 1 × 10 × 3 + 1 × 200 × 3 at the fifth band (90 %), not doubled.
    EXPECT_EQ(stage.getWaveBonus(), static_cast<uint32_t>((30.0 + 600.0) * 0.5));
    EXPECT_EQ(play().mHanasaka.mHanasaka_ReachWave, 5);
    EXPECT_EQ(play().mHanasaka.mHanasaka_HighScore, stage.getMatchScore());
    EXPECT_EQ(mSpec->getDb()->getItemCount(mWood), 2u);
    EXPECT_EQ(play().mHanasaka.mHanasaka_RewardWave, 5);
}

}  // namespace
}  // namespace yoha::test
