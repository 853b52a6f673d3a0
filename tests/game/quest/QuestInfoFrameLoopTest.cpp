// The quest-info display headless through the frame loop: a display script starts a quest and
// follows it on the display each frame, as the game's HUD script does, while an event script
// counts the quest's kills. The display shows the title and the counter's line, ticks the box
// when the counter reaches its quota, and fades out behind a speech balloon placed over it.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "file/cResourceCsvText.h"
#include "flow/sAction.h"
#include "game/quest/QuestHudSupport.h"
#include "hud/tHudFukidashi.h"
#include "quest/cQuestValue.h"
#include "quest/cResourceQuestTicket.h"
#include "widget/iHudCreator.h"
#include "widget/tHudTexture.h"

namespace yoha::test {
namespace {

class QuestInfoFrameLoopTest : public QuestHudFixture {
protected:
    void SetUp() override {
        QuestHudFixture::SetUp();
        mWorld.mbGameProcess = true;
        mTasks->setSingleTask(true);
        mGame = std::make_unique<sAction>();
        mInfo = &mEvent->getQuestInfo();
    }
    void TearDown() override {
        mGame.reset();
        QuestHudFixture::TearDown();
    }
    std::vector<std::vector<std::string>> mainRows() const override {
        std::vector<std::vector<std::string>> rows = QuestFixture::mainRows();
        rows.push_back({"Q_Count", "J-Count", "Count"});
        rows.push_back({"Q_Count-0a-Kills", "J-Defeat them", "Defeat them"});
        return rows;
    }
    // The game's frame, then the tasks: the scripts, the quests' scripts and the widgets. A
    // balloon sizes itself in its task, so the test's box is put back over it after each frame.
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            mGame->update();
            mTasks->updateFrame();
            if (mBalloon) pinBalloon();
        }
    }
    void pinBalloon() {
        mBalloon->mHudF &= ~Vx::tHudBase::HUDF_3DATTACH2D;
        mBalloon->mAlign = Vx::tHudBase::LT;
        mBalloon->mPos[0].setValue(mInfo->mBoxMin[0]);
        mBalloon->mPos[1].setValue(mInfo->mBoxMin[1]);
        mBalloon->mWidth = 40.0f;
        mBalloon->mHeight = 20.0f;
        mBalloon->calcLocalMatrix();
    }
    Vx::cHudGroup* group(int32_t id) const { return id > 0 ? mFrameworkHud->findGroup(id) : nullptr; }
    Vx::cHudGroup* line() const {
        return mInfo->mLineGroups.empty() ? nullptr : group(mInfo->mLineGroups[0]);
    }
    std::string text(Vx::cHudGroup* in, const char* name) const {
        auto* font = in ? dynamic_cast<Vx::tHudFont*>(in->findHudByName(name)) : nullptr;
        return font ? font->getText() : "<none>";
    }
    uint32_t colour(Vx::cHudGroup* in, const char* name) const {
        Vx::tHudBase* widget = in ? in->findHudByName(name) : nullptr;
        return widget ? widget->mColor[0].mCurrent.value : 0;
    }
    uint32_t box() const {
        auto* box = line() ? dynamic_cast<Vx::tHudTexture*>(line()->findHudByName("Checkbox")) : nullptr;
        return box ? box->mLayers[0].mIds[0] : 0xFFFFFFFFu;
    }
    float alpha() const { return line() ? line()->mAlphaMultiplier : -1.0f; }

    std::unique_ptr<sAction> mGame;
    cQuestInfo* mInfo = nullptr;
    Vx::tHudBase* mBalloon = nullptr;
};

TEST_F(QuestInfoFrameLoopTest, AFollowedQuestIsShownTickedAndFadesBehindABalloon) {
    // The quest makes a counter of two kills and one of three herbs once it is listed, then
    // idles; the herbs keep it at its stage once the kills are done.
    loadScript(path("Q_Count"),
               ".script 1 8 16\n"
               "    1.0 n16=1\n"
               "    21.0 \"Q_Count\"\n"
               "    4.1 r10, r6\n"
               "    21.11 r10, #0, #2, \"Kills\"\n"
               "    21.11 r10, #0, #3, \"Herbs\"\n"
               "idle: 1.0 n16=1\n    2.0 @idle\n");
    // The display script: start and show the quest, open the display, then refresh and
    // measure it every frame.
    const auto display = tools::assembleVxs(
        ".script 1 8 16\n"
        "    21.1 \"Script/quest/Main/Q_Count.vxs\"\n"
        "    1.0 n16=3\n"
        "    21.48\n"
        "show: 21.49\n"
        "    21.50\n"
        "    1.0 n16=1\n"
        "    2.0 @show\n");
    // The event: a kill every 40 frames, twice.
    const auto kills = tools::assembleVxs(
        ".script 1 8 16\n"
        "    1.0 n16=40\n"
        "    21.0 \"Q_Count\"\n"
        "    4.1 r10, r6\n"
        "    4.1 r12, #2\n"
        "kill: 21.9 r10, \"Kills\"\n"
        "    4.1 r11, r6\n"
        "    21.30 r11, #1\n"
        "    1.0 n16=40\n"
        "    4.5 r12\n"
        "    2.2 @kill\n"
        "idle: 1.0 n16=1\n    2.0 @idle\n");
    ASSERT_TRUE(display.ok()) << display.errorText();
    ASSERT_TRUE(kills.ok()) << kills.errorText();
    ASSERT_TRUE(mTasks->add(new tScriptCmd(display.mImage, "display.vxs", nullptr), 0));
    ASSERT_TRUE(mTasks->add(new tScriptCmd(kills.mImage, "kills.vxs", nullptr), 0));

    for (int i = 0; i < 10 && mInfo->mLineGroups.empty(); ++i) frames(1);
    frames(1);
    ASSERT_EQ(mEvent->getQuests().size(), 1u);
    const cQuest* quest = mEvent->getQuests().front().get();
    ASSERT_EQ(mInfo->getQuest(), quest) << "followed";
    ASSERT_EQ(quest->mValues.size(), 2u);
    const auto* counter = dynamic_cast<const cQuestValue<int>*>(quest->mValues.front().get());
    ASSERT_NE(counter, nullptr);
    ASSERT_EQ(counter->mCurrent, 0);

    // The title and the open lines, the kills' with its requirement and progress.
    EXPECT_EQ(text(group(mInfo->mTitleGroup), "Title"),
              quest->mpRow->mNames[Vx::cResourceCsvText::getVariantLanguage()]);
    ASSERT_EQ(mInfo->mLineGroups.size(), 2u);
    const cResourceQuestTicket* ticket = quest->mpRow->findTicket(0, 0, "Kills");
    ASSERT_NE(ticket, nullptr);
    EXPECT_EQ(text(line(), "Text"), ticket->buildText(*quest, false));
    EXPECT_EQ(text(line(), "Count"), "0/2");
    EXPECT_EQ(box(), static_cast<uint32_t>(mHud->getCheckBoxTexture(false)));
    EXPECT_EQ(colour(line(), "Text"), cQuestInfo::kOpenColour);
    EXPECT_GT(mInfo->mBoxMax[0], mInfo->mBoxMin[0]) << "measured";

    // The kills come in; the box is ticked and the texts turn green the frame after the quota.
    for (int i = 0; i < 120 && !counter->isComplete(); ++i) {
        frames(1);
        if (!counter->isComplete()) EXPECT_EQ(box(), static_cast<uint32_t>(mHud->getCheckBoxTexture(false)));
    }
    ASSERT_TRUE(counter->isComplete());
    frames(1);
    EXPECT_EQ(text(line(), "Count"), "2/2");
    EXPECT_EQ(box(), static_cast<uint32_t>(mHud->getCheckBoxTexture(true)));
    EXPECT_EQ(colour(line(), "Text"), cQuestInfo::kCompleteColour);
    EXPECT_EQ(colour(line(), "Count"), cQuestInfo::kCompleteColour);
    EXPECT_EQ(alpha(), 1.0f) << "faded in long ago";
    EXPECT_EQ(quest->mStage, 0) << "the herbs are still wanted";

    // A balloon over it: out over 30 frames, and back in over 30 once it goes.
    Vx::cHudCreatorGroup creator(Vx::hashString("Fukidashi"), mFrameworkHud->getGroups(2).front().get(), 7);
    mBalloon = creator.create();
    ASSERT_NE(dynamic_cast<tHudFukidashi*>(mBalloon), nullptr);
    frames(1);
    frames(15);
    EXPECT_GT(alpha(), 0.0f);
    EXPECT_LT(alpha(), 1.0f);
    frames(16);
    EXPECT_EQ(alpha(), 0.0f);
    mBalloon->kill();
    mBalloon = nullptr;
    frames(2);
    EXPECT_LT(alpha(), 1.0f);
    frames(30);
    EXPECT_EQ(alpha(), 1.0f);
}

}  // namespace
}  // namespace yoha::test
