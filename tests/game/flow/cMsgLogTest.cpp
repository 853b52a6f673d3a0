/*
 * Tests the two ways the game shows text messages: a log of up to eight rows, and one system line
 * that works through a queue. Messages go in through addMessage or addGetItem and wait until
 * update shows them; timers counted by later updates then retire them. The tests read the internal
 * lists as well as the widgets, which they look up in the HUD by the ids that the log and the line
 * keep. Both objects live in one sAction, whose scene flags can make them refuse messages.
 */
#include "flow/cMsgLog.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "flow/cMsgSystem.h"
#include "flow/sAction.h"
#include "game/hud/HudScreenSupport.h"
#include "items/cCookingDatabase.h"
#include "items/cEnchantDatabase.h"
#include "items/cItemMainFood.h"
#include "items/cMaterialDatabase.h"
#include "widget/tHudFont.h"

namespace {

using yoha::test::HudScreenFixture;

// Puts the same name in every slot of mName, so the expected texts do not depend on the language
// in use. The caller owns the entry and keeps it alive while items point at it.
template <class T>
std::unique_ptr<T> entry(const std::string& code, const std::string& name) {
    auto database = std::make_unique<T>(code, 0);
    for (std::string& text : database->mName) text = name;
    return database;
}

// The log and line of an in-game process over real HUD widgets and the text table.
class MessageFixture : public HudScreenFixture {
protected:
    // The HUD and the texts come first, because the system line already has its widget once
    // sAction is built: a test can read it with no further call.
    void SetUp() override {
        HudScreenFixture::SetUp();
        residentTexts(cMsgLog::kTextTable, mTexts);
        mAction = std::make_unique<sAction>();
    }
    void TearDown() override {
        mAction.reset();
        HudScreenFixture::TearDown();
    }
    cMsgLog& log() { return mAction->mMsgLog; }
    cMsgSystem& line() { return mAction->mMsgSystem; }
    Vx::tHudBase* widget(uint32_t id) const { return mFrameworkHud->findHudByHash(id); }
    Vx::tHudFont* font(uint32_t id) const { return dynamic_cast<Vx::tHudFont*>(widget(id)); }
    // Widgets of the HUD's list 1 that are not dying.
    size_t liveWidgets() const {
        size_t n = 0;
        for (const auto& group : mFrameworkHud->getGroups(1)) {
            for (const Vx::tHudBase* w : group->getWidgets())
                n += w->getState() < Vx::Task::STATE_DYING ? 1 : 0;
        }
        return n;
    }

    std::vector<std::pair<std::string, std::string>> mTexts = {
        {"GetItem", "Got ~ItemName~"}, {"LostItem", "Lost ~ItemName~"}, {"Enchant_ItemHeader", "Charm: "}};
    std::unique_ptr<sAction> mAction;
};

// Nine messages against eight rows leave one waiting without a line, and that sets mbHurry. Each
// row slides up by 32 into place: row 0 from 482 to 450, row 7 from 706 to 674.
TEST_F(MessageFixture, NineMessagesShowEightLinesAndHurry) {
    for (int i = 0; i < 9; ++i) ASSERT_NE(log().addMessage("Line " + std::to_string(i), -1, 0, 0), nullptr);
    EXPECT_EQ(log().mTimer, cMsgLog::kFirstTime);
    log().update(1.0f, false);
    ASSERT_EQ(log().mLines.size(), 8u);
    EXPECT_EQ(log().mMessages.size(), 9u);
    EXPECT_EQ(log().mMessages[8]->mpLine, nullptr);
    EXPECT_EQ(log().mbHurry, 1);
    for (int row = 0; row < 8; ++row) {
        SCOPED_TRACE(row);
        const cMsgLog::LINE_T& l = *log().mLines[row];
        for (uint32_t id : {l.mTextId, l.mIconId}) {
            Vx::tHudBase* w = widget(id);
            ASSERT_NE(w, nullptr);
            EXPECT_FLOAT_EQ(w->mPos[1].mStart, 450.0f + 32.0f * (row + 1));
            EXPECT_FLOAT_EQ(w->mPos[1].mEnd, 450.0f + 32.0f * row);
            EXPECT_EQ(w->mAlpha.mEnd, 1.0f);
        }
        EXPECT_EQ(widget(l.mTextId)->mPos[0].mCurrent, cMsgLog::kTextX);
        EXPECT_EQ(widget(l.mIconId)->mPos[0].mCurrent, cMsgLog::kIconX);
        EXPECT_EQ(font(l.mTextId)->getText(), "Line " + std::to_string(row));
    }

    // The first line leaves after 240, then one every 60 while hurried.
    const uint32_t topText = log().mLines[0]->mTextId;
    for (int i = 1; i < 240; ++i) log().update(1.0f, false);
    EXPECT_EQ(log().mMessages.size(), 8u);
    EXPECT_EQ(log().mLines.size(), 8u);
    EXPECT_EQ(log().mLeaving.size(), 1u);
    EXPECT_EQ(log().mTimer, cMsgLog::kHurryTime);
    EXPECT_EQ(font(log().mLines[7]->mTextId)->getText(), "Line 8");
    Vx::tHudBase* leaving = widget(topText);
    EXPECT_EQ(leaving->mAlpha.mEnd, 0.0f);
    EXPECT_NE(leaving->mHudF & Vx::tHudBase::HUDF_ALPHAEND, 0u);
    EXPECT_FLOAT_EQ(leaving->mPos[1].mEnd, 450.0f - 32.0f);
    // A paused frame keeps the timer.
    log().update(1.0f, true);
    EXPECT_EQ(log().mTimer, cMsgLog::kHurryTime);
}

// Two messages fit the eight rows, so nothing hurries: the first goes after 240 steps, the second
// after kLineTime more. With the log empty the timer is left at 0 and not started again.
TEST_F(MessageFixture, AnUnhurriedLineLeavesAfter120AndAnEmptyLogHoldsItsTimer) {
    log().addMessage("One", -1, 0, 0);
    log().addMessage("Two", -1, 0, 0);
    for (int i = 0; i < 240; ++i) log().update(1.0f, false);
    EXPECT_EQ(log().mbHurry, 0);
    EXPECT_EQ(log().mTimer, cMsgLog::kLineTime);
    for (int i = 0; i < 120; ++i) log().update(1.0f, false);
    EXPECT_TRUE(log().mMessages.empty());
    EXPECT_EQ(log().mTimer, 0.0f);
    // No message: the timer stays and nothing is deleted.
    for (int i = 0; i < 5; ++i) log().update(1.0f, false);
    EXPECT_EQ(log().mTimer, 0.0f);
    EXPECT_TRUE(log().mLines.empty());
}

// Messages merge when both the entry and the main food match. The two onigiri share one cooking
// entry but differ in main food, so they stay apart, which makes four messages in all: wood, charm
// and two onigiri.
TEST_F(MessageFixture, GotItemsMergeByEntryAndMainFood) {
    auto wood = entry<cMaterialDatabase>("Wood", "Wood");
    auto charm = entry<cEnchantDatabase>("Luck", "Luck");
    auto onigiri = entry<cCookingDatabase>("Onigiri", "~SourceMain~ Onigiri");
    auto koshi = entry<cMaterialDatabase>("Koshi", "Koshi");
    auto hinode = entry<cMaterialDatabase>("Hinode", "Hinode");
    cDbItem woodItem(wood.get(), 0);
    cDbItem charmItem(charm.get(), 0);
    cItemMainFood koshiOnigiri(onigiri.get(), 0);
    koshiOnigiri.mpMainFood = koshi.get();
    cItemMainFood hinodeOnigiri(onigiri.get(), 0);
    hinodeOnigiri.mpMainFood = hinode.get();

    cMsgLog::MESSAGE_T* first = log().addGetItem(woodItem, 1, true);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->mText, "Got Wood");
    // A message has no line until an update, and the check of the widget's text below needs one.
    log().update(1.0f, false);
    // Set to a value of its own so that the merge can be seen to write the timer. The counts add
    // up, 1 + 2 = 3, and the text is rewritten in the same message and its widget.
    log().mTimer = 10.0f;
    EXPECT_EQ(log().addGetItem(woodItem, 2, true), first);
    EXPECT_EQ(first->mText, "Got Wood (3)");
    EXPECT_EQ(font(first->mpLine->mTextId)->getText(), "Got Wood (3)");
    EXPECT_EQ(log().mTimer, cMsgLog::kMergedTime);

    EXPECT_EQ(log().addGetItem(charmItem, 1, false)->mText, "Lost Charm: Luck");
    EXPECT_EQ(log().addGetItem(koshiOnigiri, 1, true)->mText, "Got Koshi Onigiri");
    EXPECT_EQ(log().addGetItem(hinodeOnigiri, 2, true)->mText, "Got Hinode Onigiri (2)");
    EXPECT_EQ(log().addGetItem(koshiOnigiri, 1, true)->mText, "Got Koshi Onigiri (2)");
    EXPECT_EQ(log().mMessages.size(), 4u);

    // A later merge into a message that is not the oldest keeps the timer.
    log().mTimer = 10.0f;
    log().addGetItem(charmItem, 1, false);
    EXPECT_EQ(log().mTimer, 10.0f);
}

class BrokenTemplate : public MessageFixture {
protected:
    // The constructor runs before SetUp, so the template without ~ItemName~ is in place when the
    // texts are loaded.
    BrokenTemplate() { mTexts = {{"GetItem", "Got it"}}; }
};

TEST_F(BrokenTemplate, GivesAnEmptyTextAndALogLine) {
    auto wood = entry<cMaterialDatabase>("Wood", "Wood");
    mark();
    EXPECT_EQ(cMsgLog::cUserdataGetItemFood::createGetItemMessage(wood.get(), 1, nullptr, true), "");
    EXPECT_NE(logSinceMark().find(
                  "cSpecDb::createGetItemMessage: Text/Event/Common.csvtxt - GetItem ItemNameCode Not Found"),
              std::string::npos);
}

TEST_F(MessageFixture, RefusalsAndSayOnce) {
    // Only calls with FLAG_ONCE are held back by an earlier one: the same text without the flag
    // goes through, and clearOnce lets the flagged text be said again.
    EXPECT_NE(log().addMessage("Once", -1, 0, cMsgLog::FLAG_ONCE), nullptr);
    EXPECT_EQ(log().addMessage("Once", -1, 0, cMsgLog::FLAG_ONCE), nullptr);
    EXPECT_NE(log().addMessage("Once", -1, 0, 0), nullptr);
    log().clearOnce();
    EXPECT_NE(log().addMessage("Once", -1, 0, cMsgLog::FLAG_ONCE), nullptr);
    const size_t count = log().mMessages.size();

    auto wood = entry<cMaterialDatabase>("Wood", "Wood");
    cDbItem woodItem(wood.get(), 0);
    mFrameworkHud->mGlobalFlags = Vx::sHud::kGlobalHideTexts;
    EXPECT_EQ(log().addMessage("Hidden", -1, 0, 0), nullptr);
    EXPECT_EQ(log().addGetItem(woodItem, 1, true), nullptr);
    mFrameworkHud->mGlobalFlags = 0;
    mAction->mScene.mSceneFlags = cActionScene::FLAG_NO_MSG_LOG;
    EXPECT_EQ(log().addMessage("Refused", -1, 0, 0), nullptr);
    // A refused got-item line leaves nothing behind to merge into later.
    EXPECT_EQ(log().addGetItem(woodItem, 1, true), nullptr);
    mAction->mScene.mSceneFlags = 0;
    EXPECT_EQ(log().mMessages.size(), count);
    // No count in the text shows that the two refused calls were not added up: this is a new
    // message for 1 wood.
    EXPECT_EQ(log().addGetItem(woodItem, 1, true)->mText, "Got Wood");
}

TEST_F(MessageFixture, CloseKillsEveryWidgetOnce) {
    const size_t before = liveWidgets();
    for (int i = 0; i < 10; ++i) log().addMessage("Line", -1, 0, 0);
    log().update(1.0f, false);
    for (int i = 0; i < 240; ++i) log().update(1.0f, false);
    ASSERT_EQ(log().mLeaving.size(), 1u);
    // Eight shown lines and one leaving, each with a text and an icon: 9 * 2 = 18. The tenth
    // message still waits and has no widgets.
    EXPECT_EQ(liveWidgets(), before + 18);
    log().close();
    EXPECT_EQ(liveWidgets(), before);
    EXPECT_TRUE(log().mMessages.empty());
    EXPECT_TRUE(log().mLines.empty());
    EXPECT_TRUE(log().mLeaving.empty());
    EXPECT_TRUE(log().mOnce.empty());
    log().close();
    EXPECT_TRUE(log().isClosed());
    EXPECT_EQ(log().addMessage("Late", -1, 0, 0), nullptr);
}

// --- the system line -------------------------------------------------------------------

class SystemLine : public MessageFixture {
protected:
    Vx::tHudFont& lineWidget() {
        Vx::tHudFont* f = font(static_cast<uint32_t>(line().mWidgetId));
        EXPECT_NE(f, nullptr);
        return *f;
    }
    // Frames after the reveal until the shown text changes.
    int framesShown() {
        const std::string shown = lineWidget().getText();
        // Puts the whole text out at once, so that only the display time is counted and not the
        // reveal.
        lineWidget().mRevealPos = 1000.0f;
        for (int n = 1; n < 1000; ++n) {
            line().update(1.0f);
            if (lineWidget().getText() != shown) return n;
        }
        return -1;
    }
};

TEST_F(SystemLine, TheWidgetSitsAtTheBottomCentreUnseen) {
    Vx::tHudFont& w = lineWidget();
    EXPECT_FLOAT_EQ(w.mPos[0].mCurrent, 640.0f);
    EXPECT_FLOAT_EQ(w.mPos[1].mCurrent, 720.0f - 128.0f);
    EXPECT_EQ(w.mScrollSpd, cMsgSystem::kRevealSpeed);
    EXPECT_EQ(w.mAlpha.mCurrent, 0.0f);
}

TEST_F(SystemLine, MessagesStayByLengthInQueueOrderThenTheLineFades) {
    EXPECT_FLOAT_EQ(cMsgSystem::getDisplayTime(0), 180.0f);
    EXPECT_FLOAT_EQ(cMsgSystem::getDisplayTime(5), 180.0f);
    // The time eases from 180 at 5 characters to 360 at 30 and is flat outside that range. For 17,
    // t = (17 - 5) / 25 = 0.48, and 3 * t^2 - 2 * t^3 = 0.6912 - 0.221184 = 0.470016.
    EXPECT_FLOAT_EQ(cMsgSystem::getDisplayTime(17), 180.0f + 180.0f * 0.470016f);
    EXPECT_FLOAT_EQ(cMsgSystem::getDisplayTime(30), 360.0f);
    EXPECT_FLOAT_EQ(cMsgSystem::getDisplayTime(99), 360.0f);

    const std::string five = "abcde";
    const std::string seventeen(17, 'q');
    const std::string thirty(30, 'z');
    line().addMessage(five, -1);
    line().addMessage(seventeen, 0xFF00FF00);
    line().addMessage(thirty, -1);
    line().update(1.0f);
    EXPECT_EQ(lineWidget().getText(), five);
    EXPECT_EQ(lineWidget().mAlpha.mCurrent, 1.0f);
    // The time counts once the text is out; it is compared before it counts.
    EXPECT_EQ(framesShown(), 181);
    EXPECT_EQ(lineWidget().getText(), seventeen);
    EXPECT_EQ(lineWidget().mColor[0].mCurrent.value, 0xFF00FF00u);
    // 17 characters last about 264.6 frames. The count is 265 after 265 steps, so step 266 is the
    // first to find the time over.
    EXPECT_EQ(framesShown(), 266);
    EXPECT_EQ(lineWidget().getText(), thirty);
    lineWidget().mRevealPos = 1000.0f;
    // Nothing is queued behind this text, so framesShown would have no change to wait for: 360
    // counted frames plus the step that compares start the fade instead.
    for (int i = 0; i < 361; ++i) line().update(1.0f);
    Vx::cEasing<float>& alpha = lineWidget().mAlpha;
    EXPECT_EQ(alpha.mEnd, 0.0f);
    EXPECT_TRUE(alpha.isActive());
    EXPECT_EQ(alpha.mDuration, cMsgSystem::kFadeOutFrames);

    mAction->mScene.mSceneFlags = cActionScene::FLAG_NO_SYSTEM_MESSAGE;
    line().addMessage("dropped", -1);
    EXPECT_TRUE(line().mQueue.empty());
    mAction->mScene.mSceneFlags = 0;

    // Kept because close sets mWidgetId to 0, while the widget itself can still be found in the
    // HUD, dying.
    const uint32_t id = lineWidget().getId();
    line().close();
    EXPECT_GE(widget(id)->getState(), Vx::Task::STATE_DYING);
    EXPECT_EQ(line().mWidgetId, 0);
}

}  // namespace
