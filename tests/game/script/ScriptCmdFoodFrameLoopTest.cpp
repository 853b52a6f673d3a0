// A dinner script of command group 29 run as a task through the frame loop, with the six
// diners standing as characters: menus, the dinner scene, the table talk and the meal.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ScriptCmdTestSupport.h"
#include "character/CharacterFileWriter.h"
#include "character/cChrSpeak.h"
#include "character/iChrCreateParam.h"
#include "character/sCharacter.h"
#include "character/tCharacter.h"
#include "character/tChrPostProcess.h"
#include "character/tChrPreProcess.h"
#include "flow/sAction.h"
#include "game/village/FoodTestSupport.h"
#include "state/cSpecDate.h"
#include "state/cSpecEvent.h"
#include "system/sTask.h"
#include "village/cDinner.h"
#include "village/cSpecFood.h"
#include "game/character/ChrProcessTasks.h"

namespace yoha::test {
namespace {

// Runs a whole dinner script as a task, so that its commands, waits and the characters' own
// processing interleave as they do across frames. The fixture builds the task system, the game
// action and one standing character per diner, and frame() advances them together. While the
// script runs, its tagged instructions call a hook that samples the table, the speech and the
// clock at moments the test could not reach between frames. After the run, the test compares these
// samples with the food state that the meal leaves behind.
class DinnerFrameLoopTest : public FoodFixture {
protected:
    // Registration is needed once for the suite, before any test runs a script task.
    static void SetUpTestSuite() { registerScriptCommands(); }
    void SetUp() override {
        FoodFixture::SetUp();
        resident("Param/Game/EventFlag.csv", flagTable({"FreePlay,bool,0,1,-"}));
        mSpec->getEvent()->setup();
        // The trace outlives a single test, and the frame loop stops as soon as it is not empty,
        // so old entries would end it at once.
        scriptTrace().clear();
        mTasks = std::make_unique<Vx::sTask>(1);
        mTasks->setSingleTask(true);
        mGame = std::make_unique<sAction>();

        // The diners' records: the heroine as the player record, the family as villagers.
        std::vector<std::string> list;
        // Index 0 is filed under PC and the others under NPC. The records and their list must be
        // written before setupDatabase() is called.
        for (uint8_t d = 0; d < nDinner::kDinerCount; ++d) {
            const std::string name = nDinner::kDinerNames[d];
            const std::string path = std::string("Character/") + (d == 0 ? "PC/" : "NPC/") + name + ".json";
            writeData(path, R"({"Resource":[{"ArchivePath":"Character/)" + name + R"(/Common.arc"}]})");
            list.push_back(path);
        }
        writeData("Resource/ResList_Character.json", tools::writeCharacterList(list));
        mCharacters = std::make_unique<sCharacter>();
        mCharacters->setupDatabase();
        startCharacterProcesses(*mTasks, *mCharacters);
        for (uint8_t d = 0; d < nDinner::kDinerCount; ++d) {
            cChrCreateParamPlayer param(nDinner::kDinerNames[d]);
            param.mCtrl = iChrCreateParam::CTRL_PLAIN;
            // Diners stand 100 units apart along x, so index 3 is at 300.
            param.mPos = Vx::Vec3(100.0f * d, 0.0f, 0.0f);
            tCharacter* diner = mCharacters->createCharacterInstance(param);
            ASSERT_NE(diner, nullptr) << int(d);
            // The order matches kDinerNames, so the hook can use one index for the diner, the
            // recorded voice and the expected line.
            mDiners.push_back(diner);
        }
    }
    void TearDown() override {
        // The hook captures locals of the test body by reference, and these are gone by now, so it
        // must be cleared before anything else is taken down.
        scriptHook() = nullptr;
        mCharacters.reset();
        mTasks.reset();
        mGame.reset();
        FoodFixture::TearDown();
    }
    void frame() {
        mGame->update();
        mTasks->updateFrame();
    }

    std::unique_ptr<Vx::sTask> mTasks;
    std::unique_ptr<sAction> mGame;
    std::unique_ptr<sCharacter> mCharacters;
    std::vector<tCharacter*> mDiners;
};

TEST_F(DinnerFrameLoopTest, MenusSceneTalkAndMealLeaveTheBuffsAndTheDinnerHour) {
    cSpecFood& food = *mSpec->getFood();
    cSpecDate& date = *mSpec->getDate();
    date.mDate.mTime = 19.0f;
    date.mLimitTime = -1.0f;
    // The last dinner is put a full day back, so the hour written by the meal cannot be mistaken
    // for the old one.
    food.mLastDinnerHour = static_cast<float>(date.getGameHours()) - 24.0f;
    food.mBuff.clear();
    food.mHungry = 0.2f;

    // The script sets two menus, opens the scene, waits, eats and clears up. Tag 1 is placed after
    // the talk is dealt, tag 2 just before the meal, and the trace entry just after it. The
    // closing loop keeps the task alive while the test looks at the results.
    const auto result = tools::assembleVxs(
        ".script 1 4 16\n"
        "    29.4\n"
        "    29.12 #0, \"Staple_Shiromeshi\", \"Grain_Koshihikari\"\n"
        "    29.12 #1, \"Soup_Miso\", \"\"\n"
        "    29.30\n"
        "    29.31\n"
        "    63.3 b2=1\n"
        "    1.0 n16=3\n"
        "    29.7\n"
        "    63.3 b2=2\n"
        "    29.3\n"
        "    63.1 b2=2\n"
        "    29.29\n"
        "idle: 1.0 n16=1\n    2.0 @idle\n");
    ASSERT_TRUE(result.ok()) << result.errorText();
    // What the table looked like when the talk had been dealt.
    size_t dishes = 0;
    // A voice of -1 means the diner said nothing; eatenAt uses the same convention for a meal that
    // was never reached.
    std::vector<int16_t> voices(nDinner::kDinerCount, -1);
    double eatenAt = -1.0;
    scriptHook() = [&](Vx::tScript*, uint8_t tag) {
        if (tag == 2) eatenAt = date.getGameHours();
        if (tag != 1 || !food.mpDinner) return;
        dishes = food.countMenus(true);
        for (uint8_t d = 0; d < nDinner::kDinerCount; ++d) {
            const cChrSpeak& speak = *mDiners[d]->mSpeak;
            const size_t n = speak.getDataCount();
            // The latest speech entry is the one that counts, and a diner with none keeps -1.
            if (n) voices[d] = speak.getData(n - 1)->mVoice;
        }
    };
    ASSERT_TRUE(mTasks->add(new tScriptCmd(result.mImage, "dinner.vxs", nullptr), 0));

    // The limit of 12 frames leaves room for the script's waits, and makes a stuck script fail the
    // trace check below instead of looping forever.
    for (int i = 0; i < 12 && scriptTrace().empty(); ++i) frame();
    EXPECT_EQ(dishes, 2u) << "two menus were set before the scene";
    size_t talkers = 0;
    for (uint8_t d = 0; d < nDinner::kDinerCount; ++d) {
        if (voices[d] < 0) continue;
        ++talkers;
        EXPECT_EQ(voices[d], cDinner::kTableTalkLines[d]) << int(d);
    }
    // Silent diners are skipped above, so without this minimum the loop would pass with nobody
    // talking.
    EXPECT_GE(talkers, 2u) << "the table talk went to the diners";

    ASSERT_EQ(scriptTrace(), (std::vector<std::string>{"2:1"})) << "right after the meal";
    // The scene is cleared by an instruction behind the trace entry, so the script gets further
    // frames to reach it.
    for (int i = 0; i < 2; ++i) frame();
    EXPECT_EQ(food.mpDinner, nullptr) << "the scene was cleared";
    EXPECT_EQ(food.mHungry, 1.0f);
    // Fails if the hook never saw tag 2, before its starting value is used as an hour.
    ASSERT_GE(eatenAt, 0.0);
    EXPECT_EQ(food.mLastDinnerHour, static_cast<float>(eatenAt)) << "the hour of the meal";
    // Rice of Koshihikari with its grain, and miso soup.
    EXPECT_EQ(food.mBuff.mValueAdds[1], 4) << "Wp of the soup";
    EXPECT_EQ(food.mBuff.mValueAdds[2], 7) << "Strength of the grain";
    // The sources in item order: the food before the dishes.
    ASSERT_EQ(food.mBuff.mSources.size(), 3u);
    EXPECT_EQ(food.mBuff.mSources[0]->mCodeText, "Grain_Koshihikari");
    EXPECT_EQ(food.mBuff.mSources[1]->mCodeText, "Staple_Shiromeshi");
    EXPECT_EQ(food.mBuff.mSources[2]->mCodeText, "Soup_Miso");
    ASSERT_EQ(food.mBuff.getEnchants().size(), 1u);
}

}  // namespace
}  // namespace yoha::test
