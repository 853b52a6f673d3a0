/*
 * Checks which quests a quest selector lists, in what order, and how the quest page shows the one
 * in the middle. The fixture makes quest tables, layouts and the HUD objects, and the tests add
 * running quests through the event object and finished ones straight into its list. Selectors come
 * from the factory and their entries are compared by address with the table rows. The page test
 * hands its selector to the game HUD, steps it through the merged pad state and calls the screen
 * command again to refill the page.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/quest/QuestTestSupport.h"
#include "file/GameReadCallbacks.h"
#include "hud/HudScreenCommands.h"
#include "input/iPadInterface.h"
#include "input/sPad.h"
#include "hud/cHudPlaneSelectors.h"
#include "hud/sHud.h"
#include "system/sTask.h"
#include "widget/cHudGroup.h"
#include "widget/sFont.h"
#include "widget/sHud.h"
#include "widget/tHudFont.h"
#include "widget/tHudMenu.h"
#include "widget/tHudTexture.h"

namespace yoha::test {
namespace {

// Reports a successful enumeration without adding a pad, so the merged pad state holds what a test
// writes into it.
class NoQuestPads : public Vx::iPadInterface {
public:
    void release() override {}
    bool enumerate() override { return true; }
};

// Quests of two owners, two of them running and one finished, with the game HUD that the
// quest selector and the quest page live in.
class QuestSelectorTest : public QuestFixture {
protected:
    void SetUp() override {
        QuestFixture::SetUp();
        mFile->addReadCallback(new cFileReadCbCsvTextEx());
        // Y_Song has a summary row and Y_Bell has none; the page test reads "Sing" back from it as
        // the comment.
        resident("Param/Game/Quest/Yohamon.csvq",
                 csvTable({"Key", "Japanese", "English"},
                          {{"Y_Bell", "Bell", "Bell"}, {"Y_Song", "Song", "Song"}, {"Y_Song_Summary", "Sing", "Sing"}}));
        loadScript("Script/quest/Yohamon/Y_Song.vxs", loopingScript(2));
        // Runs after the quest text is resident and before any lookup, since row() reads the
        // tables through mQuestTables.
        mEvent->setupQuestTables();
        mTasks = std::make_unique<Vx::sTask>(1);
        mFrameworkHud = std::make_unique<Vx::sHud>();
        mFont = std::make_unique<Vx::sFont>();
        mHud = std::make_unique<::sHud>();
        mPads = std::make_unique<Vx::sPad>(std::make_unique<NoQuestPads>());
        writeData(cHudPlaneSelectorQuest::kLayoutPath, R"({"Hud": [
            {"Class": "Texture", "mName": "Bg"}, {"Class": "Texture", "mName": "Icon"},
            {"Class": "Font", "mName": "Name"}]})");
        writeData("Param/Hud/Pause/QuestTop.json", R"({"Hud": [{"Class": "Texture", "mName": "Bg"}]})");
        mOwner = mFrameworkHud->createGroup(1, "Param/Hud/Pause/QuestTop.json").get();
    }
    void TearDown() override {
        // Released in the reverse of the order SetUp made them, and before the base fixture takes
        // down what they were built on.
        mPads.reset();
        mHud.reset();
        mFont.reset();
        mFrameworkHud.reset();
        mTasks.reset();
        QuestFixture::TearDown();
    }

    // Gives the table row itself, so a test can compare it by address with a selector's entries.
    const cResourceQuest* row(uint8_t owner, const std::string& key) {
        return mEvent->mQuestTables[owner]->findQuest(Vx::hashString(key));
    }
    // The filter is a quest owner, 0 or 1 here, and 255 takes the quests of both.
    std::unique_ptr<iHudPlaneSelector> make(uint8_t filter) {
        iHudPlaneSelector::CREATE_T record;
        record.mpOwner = mOwner;
        record.mListCode = iHudPlaneSelector::LIST_QUEST;
        record.mFilter = filter;
        record.mHalfWidth = 2;
        return iHudPlaneSelector::create(record);
    }

    std::unique_ptr<Vx::sTask> mTasks;
    std::unique_ptr<Vx::sHud> mFrameworkHud;
    std::unique_ptr<Vx::sFont> mFont;
    std::unique_ptr<::sHud> mHud;
    std::unique_ptr<Vx::sPad> mPads;
    Vx::cHudGroup* mOwner = nullptr;
};

TEST_F(QuestSelectorTest, FinishedQuestsFollowTheActiveOnesOfTheFilter) {
    // Q_Rice starts before Q_Cove but is expected after it below, so the list does not simply
    // follow the order of starting.
    start("Q_Rice", false);
    ASSERT_NE(mEvent->startQuest("Script/quest/Yohamon/Y_Song.vxs", true), nullptr);
    start("Q_Cove", false);
    mEvent->mCompleteQuests.push_back({1, Vx::hashString("Y_Bell")});

    auto side = make(1);
    EXPECT_EQ(side->getEntries(), (std::vector<const void*>{row(1, "Y_Song"), row(1, "Y_Bell")}))
        << "the finished quest comes after the active one although its number is smaller";
    // The active count marks where the finished quests begin: one active entry, then Y_Bell at
    // index 1.
    EXPECT_EQ(static_cast<cHudPlaneSelectorQuest&>(*side).getActiveCount(), 1);
    EXPECT_EQ(side->getCurrentIndex(), 0) << "the tracked quest";

    auto main = make(0);
    EXPECT_EQ(main->getEntries(), (std::vector<const void*>{row(0, "Q_Cove"), row(0, "Q_Rice")}));
    // Three running quests and one finished make four.
    EXPECT_EQ(make(255)->getEntries().size(), 4u);
}

// The quest page through a selector: the quest in the middle, its summary, the heading of the
// selector's filter and the finished mark.
TEST_F(QuestSelectorTest, TheQuestPageShowsTheSelectedQuest) {
    resident("Text/PauseMenu.csvtxt",
             csvTable({"Key", "Japanese", "English"}, {{"Quest_TitleSuffix_Complete", "(Done)", "(Done)"}}));
    ASSERT_NE(mEvent->startQuest("Script/quest/Yohamon/Y_Song.vxs", true), nullptr);
    mEvent->mCompleteQuests.push_back({1, Vx::hashString("Y_Bell")});
    writeData("Param/Hud/Pause/QuestInfo.json", R"({"Hud": [
        {"Class": "Texture", "mName": "Head"}, {"Class": "Texture", "mName": "Icon"},
        {"Class": "Font", "mName": "Name"}, {"Class": "Font", "mName": "Comment"},
        {"Class": "Menu", "mName": "Ticket"}, {"Class": "Menu", "mName": "TravelList"}]})");
    Vx::cHudGroup& page = *mFrameworkHud->createGroup(1, "Param/Hud/Pause/QuestInfo.json").get();
    auto made = make(1);
    // Kept because the HUD takes ownership on the next line; the page command finds the selector
    // by its id.
    iHudPlaneSelector* selector = made.get();
    mHud->addPlaneSelector(std::move(made));
    const auto text = [&page](const char* name) {
        return dynamic_cast<Vx::tHudFont*>(page.findHudByName(name))->getText();
    };
    const auto u = [&page](const char* name) {
        return dynamic_cast<Vx::tHudTexture*>(page.findHudByName(name))->mLayers[0].mTU.mCurrent;
    };

    EXPECT_EQ(sHud::callScreenCommand(page, selector->getId(), 0, 0), 0);
    EXPECT_EQ(text("Name"), "Song");
    EXPECT_EQ(text("Comment"), "Sing");
    EXPECT_FLOAT_EQ(u("Head"), 0.0f) << "a filtered selector";
    EXPECT_FLOAT_EQ(u("Icon"), 0.0f) << "the tracked quest";
    EXPECT_FLOAT_EQ(page.findHudByName("Ticket")->mScale[0].mCurrent, 1.0f);

    // Written straight into the merged state without a pad update, so it has to be cleared by hand
    // or a later update would step again.
    mPads->getMerged().mRepeat = iHudPlaneSelector::kRepeatNext;
    mHud->updatePlaneSelectors();
    mPads->getMerged().mRepeat = 0;
    // The page is filled by this call, so it must be repeated after the step from index 0 to 1.
    sHud::callScreenCommand(page, selector->getId(), 0, 0);
    EXPECT_EQ(text("Name"), "Bell (Done)");
    EXPECT_FLOAT_EQ(u("Icon"), 0.5f);
    EXPECT_FLOAT_EQ(page.findHudByName("Ticket")->mScale[0].mCurrent, 0.0f) << "a finished quest has no tickets";
}

}  // namespace
}  // namespace yoha::test
