// Quests moved by their values: the script's owner object, values made inside creation,
// stage changes by completed values, and a quest played from its table to completion with
// a save taken half-way.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "QuestTestSupport.h"
#include "quest/cQuestRequire.h"
#include "quest/cQuestValue.h"
#include "script/tScriptCmd.h"
#include "state/cBackupSpecEvent.h"

namespace {

using yoha::test::scriptHook;

// The quest whose script runs the hook.
cQuest* questOf(Vx::tScript* script) {
    tScriptCmd* task = tScriptCmd::findOwner(script);
    return task ? dynamic_cast<cQuest*>(task->getOwnerObject()) : nullptr;
}

class QuestProgressTest : public yoha::test::QuestFixture {
protected:
    void SetUp() override {
        QuestFixture::SetUp();
        mWorld.mbGameProcess = true;
    }
    std::vector<uint8_t> queuedKinds() {
        std::vector<uint8_t> kinds;
        for (const QUEST_INFO_EVENT_T& event : takeEvents()) kinds.push_back(event.mKind);
        return kinds;
    }
};

TEST_F(QuestProgressTest, TheQuestOwnsItsScriptAndMakesItsFirstValuesInCreation) {
    std::vector<cQuest*> owners;
    scriptHook() = [&](Vx::tScript* script, uint8_t) {
        cQuest* quest = questOf(script);
        owners.push_back(quest);
        if (quest && quest->mValues.empty())
            quest->mValues.push_back(std::make_unique<cQuestValue<bool>>(*quest, "Go", 0, 1));
    };
    cQuest* quest = start("Q_Cove");
    ASSERT_NE(quest, nullptr);
    EXPECT_EQ(owners, std::vector<cQuest*>{quest});
    ASSERT_EQ(quest->mValues.size(), 1u) << "made by the first step, inside creation";
    mEvent->update();
    EXPECT_EQ(owners, (std::vector<cQuest*>{quest, quest}));
    EXPECT_EQ(quest->mValues.size(), 1u);
}

TEST_F(QuestProgressTest, CompletedValuesMoveTheStage) {
    cQuest* cove = start("Q_Cove", true);
    cQuest* rice = start("Q_Rice", false);
    ASSERT_TRUE(cove && rice);
    mEvent->getQuestInfo().setQuest(cove);
    mEvent->update();
    takeEvents();

    // No values: the stage stays.
    for (int frame = 0; frame < 3; ++frame) mEvent->update();
    EXPECT_EQ(cove->mStage, 0);

    // Not all complete: it stays; an event value completing in this frame's read moves it.
    cove->mValues.push_back(std::make_unique<cQuestValue<int>>(*cove, "Done", 2, 2));
    cove->mValues.push_back(std::make_unique<cQuestValueEventFlag>(*cove, "Lamp", Vx::hashString("Lamp")));
    mEvent->update();
    EXPECT_EQ(cove->mStage, 0);
    EXPECT_EQ(cove->mValues.size(), 2u);
    mEvent->setFlagByName("Lamp", true);
    mEvent->update();
    EXPECT_EQ(cove->mStage, 1);
    EXPECT_TRUE(cove->mValues.empty()) << "the new stage starts without values";
    mEvent->update();
    EXPECT_EQ(queuedKinds(), (std::vector<uint8_t>{cQuestInfo::KIND_VALUE_CHANGED,
                                                   cQuestInfo::KIND_VALUE_COMPLETE, cQuestInfo::KIND_STAGE}));

    // A quest that is not shown changes stage without a notice.
    rice->mValues.push_back(std::make_unique<cQuestValue<bool>>(*rice, "Zero", 0, 0));
    mEvent->update();
    mEvent->update();
    EXPECT_EQ(rice->mStage, 1);
    EXPECT_TRUE(queuedKinds().empty());

    // An advance request wins over completed values only by coming first: one stage a frame.
    cove->mValues.push_back(std::make_unique<cQuestValue<bool>>(*cove, "Zero", 0, 0));
    cove->mAdvanceRequested = 1;
    mEvent->update();
    EXPECT_EQ(cove->mStage, 2);
    cove->mValues.push_back(std::make_unique<cQuestValue<bool>>(*cove, "Zero", 0, 0));
    cove->mRequestedStage = 2;  // the current stage: nothing changes, the values stay
    mEvent->update();
    EXPECT_EQ(cove->mStage, 2);
    EXPECT_EQ(cove->mValues.size(), 1u);
    takeEvents();

    // Completing in the frame of a stage change: the change and its notice come first.
    cove->mRequestedStage = 6;
    cove->mCompleteRequested = 1;
    mEvent->update();
    mEvent->update();
    EXPECT_EQ(queuedKinds(), (std::vector<uint8_t>{cQuestInfo::KIND_STAGE, cQuestInfo::KIND_COMPLETE,
                                                   cQuestInfo::KIND_HIDDEN, cQuestInfo::KIND_SHOWN}));
    ASSERT_EQ(mEvent->getQuests().size(), 1u);
    EXPECT_EQ(mEvent->getCompleteQuests().size(), 1u);
}

// The script of Q_Cove as the quest commands would play it: stage 0 asks for two pieces of
// wood and shows them as a value; stage 1 waits for the lamp; stage 2 hands the wood in and
// completes. It starts working at its first frame of play.
class QuestPlayTest : public QuestProgressTest {
protected:
    void SetUp() override {
        QuestProgressTest::SetUp();
        scriptHook() = [this](Vx::tScript* script, uint8_t) { play(questOf(script)); };
    }
    void play(cQuest* quest) {
        if (!quest || !mEvent->findQuestById(quest->mId)) return;
        switch (quest->mStage) {
            case 0:
                if (quest->findRequire(0) == nullptr) {
                    const iDatabase* wood = mDb->getDatabase(0, Vx::hashString("Wood"));
                    quest->getRequire(0).mDatas.push_back(std::make_unique<cQuestRequireDataItem>(*wood, 2));
                }
                if (quest->mValues.empty()) {
                    for (const auto& data : quest->getRequire(0).mDatas)
                        if (auto value = data->createValue(*quest))
                            quest->mValues.push_back(std::move(value));
                } else {
                    for (const auto& data : quest->getRequire(0).mDatas) data->syncValue(quest->mValues);
                }
                break;
            case 1:
                if (quest->mValues.empty())
                    quest->mValues.push_back(
                        std::make_unique<cQuestValueEventFlag>(*quest, "Lamp", Vx::hashString("Lamp")));
                break;
            default:
                quest->getRequire(0).consume();
                quest->mCompleteRequested = 1;
                break;
        }
    }
    void pickUp(const char* code, uint16_t count) {
        cSpecDb::ITEM_ADD_T request;
        request.mpDatabase = mDb->getDatabase(0, Vx::hashString(code));
        request.mCount = count;
        mDb->addItem(request);
    }
};

TEST_F(QuestPlayTest, AQuestRunsFromItsTableToCompletion) {
    cQuest* cove = start("Q_Cove");
    ASSERT_NE(cove, nullptr);
    EXPECT_TRUE(cove->mValues.empty()) << "nothing before its first frame";
    mEvent->update();
    ASSERT_EQ(cove->mValues.size(), 1u);
    EXPECT_EQ(cove->mValues[0]->getName(), "Item Wood");
    EXPECT_EQ(cove->mValues[0]->makeProgressText(), "0/2");
    const cResourceQuestTicket* ticket = cove->mpRow->findTicket(cove->mStage, cove->mSubStage, "Item Wood");
    ASSERT_NE(ticket, nullptr);
    EXPECT_EQ(ticket->buildText(*cove, false), "J J-Wood");

    pickUp("Wood", 1);
    mEvent->update();
    EXPECT_EQ(cove->mValues[0]->makeProgressText(), "1/2");
    pickUp("Wood", 1);
    mEvent->update();  // the script sees 2/2
    mEvent->update();  // the complete value moves the stage
    EXPECT_EQ(cove->mStage, 1);
    ASSERT_EQ(cove->mValues.size(), 1u);
    EXPECT_EQ(cove->mValues[0]->getType(), iQuestValue::TYPE_EVENT_FLAG);

    // A save half-way: stage and values come back in a new game state.
    cBackupSpecEvent saved;
    saved.captureFrom(*mEvent);
    std::string text;
    saved.writeJson(text, 1);
    mSpec.reset();
    makeSpec().setup();
    mEvent = mSpec->getEvent();
    mDb = mSpec->getDb();
    entry(0, "Wood");
    cBackupSpecEvent read;
    const std::string body = "{" + text.substr(0, text.rfind(',')) + "}";
    cBackupSpecEvent* blocks[] = {&read};
    iBackupData::fromBody(blocks, "test", body.data(), body.size());
    read.applyTo(*mEvent);
    ASSERT_EQ(mEvent->getQuests().size(), 1u);
    cove = mEvent->getQuests()[0].get();
    EXPECT_EQ(cove->mStage, 1);
    ASSERT_EQ(cove->mValues.size(), 1u);
    EXPECT_EQ(cove->mValues[0]->getName(), "Lamp");
    EXPECT_FALSE(cove->mValues[0]->isComplete());
    EXPECT_EQ(mEvent->getQuestInfo().mCurrent, cove->mId);

    // The lamp is lit: the quest moves on, hands in and completes.
    mEvent->update();
    EXPECT_EQ(cove->mStage, 1);
    mEvent->setFlagByName("Lamp", true);
    mEvent->update();
    EXPECT_TRUE(mEvent->getQuests().empty());
    ASSERT_EQ(mEvent->getCompleteQuests().size(), 1u);
    EXPECT_EQ(mEvent->getCompleteQuests()[0], (cSpecEvent::COMPLETE_QUEST_T{0, Vx::hashString("Q_Cove")}));
}

TEST_F(QuestPlayTest, HandingInTakesTheItems) {
    cQuest* cove = start("Q_Cove");
    ASSERT_NE(cove, nullptr);
    pickUp("Wood", 5);
    mEvent->update();
    mEvent->update();
    ASSERT_EQ(cove->mStage, 1);
    mEvent->setFlagByName("Lamp", true);
    mEvent->update();
    EXPECT_TRUE(mEvent->getQuests().empty());
    EXPECT_EQ(mDb->getItemCount(mWood), 3u);
}

}  // namespace
