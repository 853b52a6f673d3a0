// The flower-wave screens over a flower-wave stage that the frame loop runs: its spawned
// enemies are killed through their own destroyed callbacks and the waves scored by the stage,
// then the screens show what the stage counted.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "character/cChrPlatoon.h"
#include "file/GameReadCallbacks.h"
#include "game/character/CharacterWorld.h"
#include "game/file/GameTableSupport.h"
#include "game/stage/StageTestSupport.h"
#include "hud/sHud.h"
#include "stage/WaveRecordWriter.h"
#include "stage/sBg.h"
#include "stage/tBg.h"
#include "stage/tBgMiyakoHanasaka.h"
#include "state/sSpec.h"
#include "system/cRandomPool.h"
#include "widget/cHudGroup.h"
#include "widget/sFont.h"
#include "widget/sHud.h"
#include "widget/tHudFont.h"

namespace yoha::test {
namespace {

using Stage = tBgMiyakoHanasaka;
using Kills = std::array<uint32_t, Stage::kKindCount>;

// The enemy's bodies name the kill widgets; the fourth has no kill count of its own.
const char* const kBodies[] = {"Kabuto", "Kuwagata", "Tento", "Semi"};

// Fixture that runs a flower-wave stage inside the task loop. SetUp writes one enemy, the event
// texts and the stage's binary records, then gives the stage to mBg. Tests lay out font widgets
// with layout(), play waves with playWave(), and read back what the screen handlers wrote. A
// widget still reading "laid" was not touched by a handler.
class FlowerWaveScreenTest : public CharacterWorld {
protected:
    void SetUp() override {
        CharacterWorld::SetUp();
        mFile->addReadCallback(new cFileReadCbCsvTextEx());
        // The bodies are listed in kBodies order, so a body's index here matches the index of its
        // name in killWidgets(). The comma goes in front of each entry but the first, because the
        // string is empty only then.
        std::string bodies;
        for (const char* body : kBodies)
            bodies += std::string(bodies.empty() ? "" : ",") + R"({"mName":")" + body + "\"}";
        writeData(
            "Character/Enemy/Aburamushi.json",
            R"({"Body":[)" + bodies + R"(],"Resource":[{"ArchivePath":"Character/Aburamushi/Common.arc"}]})");
        writeData("Resource/ResList_Character.json", R"({"-":["Character/Enemy/Aburamushi.json"]})");
        // Both JSON files have to be in place by now: the resource list names the enemy file, and
        // the enemy file carries the bodies.
        mCharacters->setupDatabase();
        mPool = std::make_unique<Vx::cRandomPool>(1, 12345);
        sSpec::setWorld(nullptr);
        mSpec = std::make_unique<sSpec>();
        mFrameworkHud = std::make_unique<Vx::sHud>();
        mFont = std::make_unique<Vx::sFont>();
        mHud = std::make_unique<::sHud>();
        mBg = std::make_unique<sBg>();

        // The Japanese and English columns hold the same text, so the expected strings do not
        // depend on the language in use.
        const std::vector<std::vector<std::string>> texts = {
            {"Wave", "Wave ~Wave~", "Wave ~Wave~"},
            {"FinalResult_Wave", "~WaveStart~ to ~WaveEnd~", "~WaveStart~ to ~WaveEnd~"}};
        writeData("Text/Event/Miyako/Hanasaka.csvtxt", csvTable({"Key", "Japanese", "English"}, texts));
        ASSERT_GE(mFile->read(Vx::cPath("Text/Event/Miyako/Hanasaka.csvtxt"), sync()), 0);

        mStageDatabase = makeStageDatabase("Miyako_Hanasaka");
        // The stage is built on the database by reference, so mStageDatabase has to outlive it;
        // TearDown resets the database after the tasks are killed.
        mStage = new Stage(*mStageDatabase);
        tools::WaveMatchDesc match;
        match.mMatchSeconds = 60;
        match.mNightSeconds = 10;
        match.mBonusRates = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f};
        match.mDecayPerFrame = 0.01f;
        match.mDecayBegin = 60.0f;
        match.mDecayFull = 120.0f;
        match.mKinds = {{{100, 0.5f}, {200, 0.25f}, {300, 1.0f}}};
        const std::vector<uint8_t> param = tools::writeWaveMatch(match);
        ASSERT_TRUE(mStage->setParamRecord(param.data(), param.size()));
        tools::WaveRecordDesc wave;
        // Each spawn slot gets the same entry and the night repeats the day, so the kills a test
        // asks for do not depend on which slot comes up.
        for (auto& spawn : wave.mDay) spawn = {2, 0.5f};
        wave.mNight = wave.mDay;
        const std::vector<uint8_t> record = tools::writeWaveRecord(wave);
        // The same record fills tiers 0 to 3, so a wave plays alike whichever of them the stage
        // reads.
        for (uint8_t tier = 0; tier < 4; ++tier)
            ASSERT_TRUE(mStage->setWaveRecord(0, tier, record.data(), record.size()));
        // The stage manager hands it to the scheduler, which owns it from then on.
        mBg->addTask(mStage);
    }
    void TearDown() override {
        // The order matters. The stages are killed while the HUD, the characters and the databases
        // still exist; the HUD objects go before the base world, and the databases go after the
        // scheduler whose stages were built on them. mStage is not cleared and must not be used
        // after this line.
        mBg->killTasks();
        mHud.reset();
        mFont.reset();
        mFrameworkHud.reset();
        CharacterWorld::TearDown();
        mBg.reset();
        mOtherDatabase.reset();
        mStageDatabase.reset();
        mSpec.reset();
        mPool.reset();
    }

    // A layout of font widgets, each reading "laid" until a handler writes it.
    Vx::cHudGroup& layout(const std::string& path, const std::vector<std::string>& fonts) {
        std::string json = R"({"Hud": [)";
        for (size_t i = 0; i < fonts.size(); ++i)
            json += std::string(i ? "," : "") + R"({"Class": "Font", "mName": ")" + fonts[i] + "\"}";
        writeData(path, json + "]}");
        Vx::cHudGroup& group = *mFrameworkHud->createGroup(1, path.c_str()).get();
        // Going through font() also checks that each requested widget was really built as a font.
        for (const std::string& name : fonts) font(group, name).setText("laid");
        return group;
    }
    static Vx::tHudFont& font(Vx::cHudGroup& group, const std::string& name) {
        // The cast gives null for a widget of another class, so the failure message carries the
        // name that was looked up.
        auto* found = dynamic_cast<Vx::tHudFont*>(group.findHudByName(name));
        EXPECT_NE(found, nullptr) << name;
        return *found;
    }
    static std::string text(Vx::cHudGroup& group, const std::string& name) {
        return font(group, name).getText();
    }
    static std::vector<std::string> killWidgets() {
        // Entries 0 to 2 line up with the stage's kinds and can be indexed by kind; entry 3 is the
        // body without a kill count.
        std::vector<std::string> names;
        for (const char* body : kBodies) names.push_back(std::string("EnemyDestroyValue_") + body);
        return names;
    }

    // One wave through the frame loop: the stage spawns, and each frame the test kills live
    // members of the kinds still owed, as a defeat does (the destroyed callback, then the
    // kill); the bloom then falls by the loss and the wave ends.
    void playWave(uint8_t number, Kills kills, float bloomLoss) {
        // Wave numbers count from zero, so 3 is the wave that the screens call the fourth.
        mStage->mWaveNumber = number;
        mStage->beginWave();
        // The test sets the state by hand, to 2 for the frames below and to 3 just before
        // finishWave().
        mStage->mState = 2;
        // The loop stops as soon as nothing is owed. The limit of 900 frames keeps a stage that
        // spawns too little from hanging the test; the assertion after the loop then reports it.
        // kills is a copy, so counting it down leaves the caller's numbers intact.
        for (int frame = 0; frame < 900 && kills != Kills{}; ++frame) {
            mTasks->updateFrame();
            const cChrPlatoon* platoon = mCharacters->findPlatoon(mStage->getPlatoonId());
            ASSERT_NE(platoon, nullptr);
            // The ids are copied first, so the loop does not depend on the platoon's list staying
            // unchanged while members are killed.
            for (const uint32_t id : std::vector<uint32_t>(platoon->getMembers())) {
                tCharacter* member = mCharacters->findCharacter(id);
                // An id can lack a character or name one that is not live, such as an enemy killed
                // in an earlier frame. Counting it again would pay off a kill that never happened.
                if (!member || member->getState() != Vx::Task::STATE_LIVE) continue;
                // This is a reference, so the decrement below reaches the array that the loop
                // condition tests.
                uint32_t& owed = kills[mStage->getSpawnKind(*member)];
                if (owed == 0) continue;
                member->runUpdateCallbacks(0);
                member->kill();
                --owed;
            }
        }
        ASSERT_EQ(kills, Kills{}) << "the stage spawned too few enemies";
        // The loss comes before finishWave(), so the wave is closed with the lowered bloom.
        mStage->addBloom(-bloomLoss);
        mStage->mState = 3;
        mStage->finishWave();
    }

    std::unique_ptr<Vx::cRandomPool> mPool;
    std::unique_ptr<sSpec> mSpec;
    std::unique_ptr<Vx::sHud> mFrameworkHud;
    std::unique_ptr<Vx::sFont> mFont;
    std::unique_ptr<::sHud> mHud;
    std::unique_ptr<sBg> mBg;
    std::unique_ptr<cBgDatabase> mStageDatabase;
    // Filled only by the test that needs a stage under a second name.
    std::unique_ptr<cBgDatabase> mOtherDatabase;
    // Not owned: the scheduler holds the stage, and the pointer dangles once killTasks() has run.
    Stage* mStage = nullptr;
};

// Plays two waves in a row and checks the result page after each one, then the final page for the
// run. It keeps its own sums in run and earlierWaves, so the pages are compared with figures
// counted outside the stage.
TEST_F(FlowerWaveScreenTest, ResultScreensShowWhatTheRunningStageCounted) {
    std::vector<std::string> resultFonts = killWidgets();
    for (const char* name : {"LifeValue", "BonusScoreValue", "WaveScoreValue", "TotalScoreValue"})
        resultFonts.push_back(name);
    Vx::cHudGroup& head = layout("Param/Hud/Hanasaka/WaveHead.json", {"Title"});
    Vx::cHudGroup& result = layout("Param/Hud/Hanasaka/Result.json", resultFonts);

    mStage->mRewardIndex = 3;  // the run starts at the fourth wave
    mStage->beginMatch();
    mStage->resetRunCounters();
    // The bloom carries over from wave to wave and its fraction is cut off: 100 - 42.5 = 57.5
    // shows as "57%", then 57.5 - 20 = 37.5 shows as "37%". Rounding would give 58 and 38.
    const struct {
        Kills mKills;
        float mBloomLoss;
        const char* mLife;
    } waves[] = {{{2, 1, 0}, 42.5f, "57%"}, {{1, 0, 2}, 20.0f, "37%"}};
    Kills run{};
    uint32_t earlierWaves = 0;
    for (uint8_t w = 0; w < 2; ++w) {
        SCOPED_TRACE(int(w));
        const uint8_t number = static_cast<uint8_t>(3 + w);
        mStage->mWaveNumber = number;
        // The title is filled before the wave is played, from the wave number alone; index 3 reads
        // as wave 4.
        sHud::callScreenCommand(head, 0, 0, 0);
        EXPECT_EQ(text(head, "Title"), "Wave " + sHud::makeKansuuji(number + 1));

        // A fatal assertion inside playWave() only returns from that helper. The wrapper stops the
        // test as well, so the checks below never run on a half-played wave.
        ASSERT_NO_FATAL_FAILURE(playWave(number, waves[w].mKills, waves[w].mBloomLoss));
        EXPECT_EQ(sHud::callScreenCommand(result, 0, 0, 0), 0);
        for (size_t k = 0; k < Stage::kKindCount; ++k) {
            // The page shows this wave's kills, not the run's. A kind without kills reads "0",
            // which is different from being left as "laid".
            EXPECT_EQ(text(result, killWidgets()[k]), std::to_string(waves[w].mKills[k])) << k;
            run[k] += waves[w].mKills[k];
        }
        EXPECT_EQ(text(result, killWidgets()[3]), "laid") << "no fourth kind of kill";
        EXPECT_EQ(text(result, "LifeValue"), waves[w].mLife);
        // A bonus of zero would make the comparison of the text and the score check below prove
        // little.
        EXPECT_NE(mStage->getWaveBonus(), 0u);
        EXPECT_EQ(text(result, "BonusScoreValue"), std::to_string(mStage->getWaveBonus()));
        // This wave's score beside the run's: the run's is the earlier waves' plus this one.
        const uint32_t waveScore = std::stoul(text(result, "WaveScoreValue"));
        // After the second wave the stage's total still equals that wave's score alone, which is
        // why the test adds up the run's score itself.
        EXPECT_EQ(waveScore, mStage->getTotalScore());
        EXPECT_GT(waveScore, mStage->getWaveBonus()) << "the kills' points and the bonus";
        EXPECT_EQ(std::stoul(text(result, "TotalScoreValue")), earlierWaves + waveScore);
        earlierWaves += waveScore;
    }

    Vx::cHudGroup& finalResult = layout("Param/Hud/Hanasaka/ResultFinal.json", [] {
        std::vector<std::string> fonts = killWidgets();
        fonts.push_back("Wave");
        fonts.push_back("TotalScoreValue");
        return fonts;
    }());
    EXPECT_EQ(sHud::callScreenCommand(finalResult, 0, 0, 0), 0);
    // The run covers indices 3 and 4, shown as waves 4 to 5.
    EXPECT_EQ(text(finalResult, "Wave"), sHud::makeKansuuji(4) + " to " + sHud::makeKansuuji(5));
    // The final page adds the waves up: {2, 1, 0} and {1, 0, 2} give 3, 1 and 2.
    for (size_t k = 0; k < Stage::kKindCount; ++k)
        EXPECT_EQ(text(finalResult, killWidgets()[k]), std::to_string(run[k]))
            << "the whole run's, kind " << k;
    EXPECT_EQ(text(finalResult, killWidgets()[3]), "laid");
    EXPECT_EQ(text(finalResult, "TotalScoreValue"), std::to_string(earlierWaves));
}

// Only the stage of the flower-wave name that is a flower-wave stage counts: another stage
// under that name, or a flower-wave stage under another name, leaves the results as laid.
TEST_F(FlowerWaveScreenTest, OtherStagesLeaveTheResultsAlone) {
    mOtherDatabase = makeStageDatabase("Miyako_Hanasaka_Other");
    const struct {
        const char* mWhat;
        bool mbWaveStage;
    } cases[] = {{"a plain stage under the flower-wave name", false},
                 {"a flower-wave stage under another name", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mWhat);
        // The stage from SetUp has to go first, so that the one added below is the only stage the
        // handlers can find. This leaves mStage dangling, and the rest of this test does not use
        // it.
        mBg->killTasks();
        if (c.mbWaveStage)
            mBg->addTask(new Stage(*mOtherDatabase));
        else
            mBg->addTask(new tBg(*mStageDatabase));
        // The layouts are built anew for each case, so each starts with its widgets reading
        // "laid".
        Vx::cHudGroup& head = layout("Param/Hud/Hanasaka/WaveHead.json", {"Title"});
        Vx::cHudGroup& result =
            layout("Param/Hud/Hanasaka/Result.json", {killWidgets()[0], "TotalScoreValue"});
        Vx::cHudGroup& finalResult =
            layout("Param/Hud/Hanasaka/ResultFinal.json", {"Wave", "TotalScoreValue"});
        sHud::callScreenCommand(head, 0, 0, 0);
        sHud::callScreenCommand(result, 0, 0, 0);
        sHud::callScreenCommand(finalResult, 0, 0, 0);
        // The title is the exception: it is still written, with a question mark in place of the
        // number.
        EXPECT_EQ(text(head, "Title"), "Wave ?");
        EXPECT_EQ(text(result, killWidgets()[0]), "laid");
        EXPECT_EQ(text(result, "TotalScoreValue"), "laid");
        EXPECT_EQ(text(finalResult, "Wave"), "laid");
        EXPECT_EQ(text(finalResult, "TotalScoreValue"), "laid");
    }
}

}  // namespace
}  // namespace yoha::test
