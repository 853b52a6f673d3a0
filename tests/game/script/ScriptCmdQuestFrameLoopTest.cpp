// A quest of command group 21 through the frame loop: an event script starts it and counts,
// the quest's own script makes its counter, and the quest-info display follows the quest up
// to its next stage.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "flow/sAction.h"
#include "game/quest/QuestTestSupport.h"
#include "quest/cQuestValue.h"
#include "system/sTask.h"

namespace yoha::test {
namespace {

class QuestFrameLoopTest : public QuestFixture {
protected:
    void SetUp() override {
        QuestFixture::SetUp();
        mWorld.mbGameProcess = true;
        mTasks = std::make_unique<Vx::sTask>(1);
        mTasks->setSingleTask(true);
        mGame = std::make_unique<sAction>();
    }
    void TearDown() override {
        mTasks.reset();
        mGame.reset();
        QuestFixture::TearDown();
    }
    std::vector<std::vector<std::string>> mainRows() const override {
        std::vector<std::vector<std::string>> rows = QuestFixture::mainRows();
        rows.push_back({"Q_Count", "J-Count", "Count"});
        return rows;
    }
    void frame() {
        mGame->update();
        mTasks->updateFrame();
    }
    std::vector<uint8_t> notices() {
        std::vector<uint8_t> kinds;
        for (const QUEST_INFO_EVENT_T& event : takeEvents()) kinds.push_back(event.mKind);
        return kinds;
    }

    std::unique_ptr<Vx::sTask> mTasks;
    std::unique_ptr<sAction> mGame;
};

TEST_F(QuestFrameLoopTest, ACountedQuestIsShownAndMovesToItsNextStageAtItsQuota) {
    // The quest makes its counter once it is listed, then waits for its next stage.
    loadScript(path("Q_Count"),
               ".script 1 8 16\n"
               "    1.0 n16=1\n"
               "    21.0 \"Q_Count\"\n"
               "    4.1 r10, r6\n"
               "    21.11 r10, #0, #3, \"Kills\"\n"
               "stage: 1.0 n16=1\n"
               "    21.3 r10\n"
               "    4.2 r6, #1\n"
               "    2.2 @stage\n"
               "    63.1 b2=1\n"
               "    21.7 r10\n"
               "    63.1 b2=2\n"
               "idle: 1.0 n16=1\n    2.0 @idle\n");
    // The event starts the quest and adds a kill every other frame, three times.
    const auto event = tools::assembleVxs(
        ".script 1 8 16\n"
        "    21.1 \"Script/quest/Main/Q_Count.vxs\"\n"
        "    4.1 r10, r6\n"
        "    4.1 r12, #3\n"
        "    1.0 n16=2\n"
        "kill: 21.9 r10, \"Kills\"\n"
        "    4.1 r11, r6\n"
        "    21.30 r11, #1\n"
        "    1.0 n16=2\n"
        "    4.5 r12\n"
        "    2.2 @kill\n"
        "idle: 1.0 n16=1\n    2.0 @idle\n");
    ASSERT_TRUE(event.ok()) << event.errorText();
    ASSERT_TRUE(mTasks->add(new tScriptCmd(event.mImage, "event.vxs", nullptr), 0));

    for (int i = 0; i < 3 && mEvent->getQuests().empty(); ++i) frame();
    ASSERT_EQ(mEvent->getQuests().size(), 1u);
    cQuest* quest = mEvent->getQuests().front().get();
    EXPECT_EQ(mEvent->getQuestInfo().getQuest(), quest) << "the started quest is shown";
    EXPECT_EQ(notices(), (std::vector<uint8_t>{cQuestInfo::KIND_SHOWN, cQuestInfo::KIND_START}));

    // The counter climbs to its quota; the display hears of each change and of the quota.
    int frames = 0;
    while (quest->mStage == 0 && frames++ < 40) {
        frame();
        if (quest->mStage == 0 && !quest->mValues.empty()) {
            const auto* kills = dynamic_cast<const cQuestValue<int>*>(quest->mValues.front().get());
            ASSERT_NE(kills, nullptr);
            EXPECT_EQ(kills->mQuota, 3);
            EXPECT_LE(kills->mCurrent, 3);
        }
    }
    EXPECT_EQ(quest->mStage, 1) << "advanced at the quota";
    EXPECT_TRUE(quest->mValues.empty()) << "a new stage starts without values";
    EXPECT_EQ(notices(), (std::vector<uint8_t>{cQuestInfo::KIND_VALUE_CHANGED, cQuestInfo::KIND_VALUE_CHANGED,
                                               cQuestInfo::KIND_VALUE_CHANGED, cQuestInfo::KIND_VALUE_COMPLETE,
                                               cQuestInfo::KIND_STAGE}));
    for (int i = 0; i < 3; ++i) frame();
    EXPECT_EQ(scriptTrace(), (std::vector<std::string>{"1:1", "2:0"})) << "the quest's script saw stage 1";
    EXPECT_EQ(mEvent->getQuestInfo().getQuest(), quest) << "still shown";
    ASSERT_EQ(mEvent->getQuests().size(), 1u);
}

}  // namespace
}  // namespace yoha::test
