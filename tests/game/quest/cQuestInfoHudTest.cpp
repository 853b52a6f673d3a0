/*
 * Checks the on-screen display of the current quest: its title and value lines, the box they
 * cover, and the fading when something else needs that space. openHud makes the widget groups,
 * refreshHud fills them, a frame places them and updateBounds measures the box, so the tests keep
 * to that order. isUnobstructed then compares the box with balloons, notices and other groups and
 * looks at the player's event state, and updateFade turns the answer into the alpha of the lines.
 * The notice source and the notice lists are static and shared between tests, so they are cleared
 * after each one.
 */
#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "character/sCharacter.h"
#include "character/tCharacter.h"
#include "flow/sAction.h"
#include "game/quest/QuestHudSupport.h"
#include "graphics/sTexture.h"
#include "hud/cNoticeList.h"
#include "hud/tHudFukidashi.h"
#include "quest/cQuestValue.h"
#include "quest/cResourceQuestTicket.h"
#include "widget/iHudCreator.h"
#include "widget/tHudFont.h"
#include "widget/tHudTexture.h"

namespace {

using yoha::test::QuestHudFixture;

class QuestInfoHudTest : public QuestHudFixture {
protected:
    void SetUp() override {
        QuestHudFixture::SetUp();
        mInfo = &mEvent->getQuestInfo();
        // The started quest has to be the shown one, as openHud works on the quest in mCurrent and
        // the helpers below add values to mQuest.
        mQuest = start("Q_Cove");
        ASSERT_NE(mQuest, nullptr);
        ASSERT_EQ(mInfo->mCurrent, mQuest->mId);
    }
    // The source may be a lambda holding a pointer to one of this test's widgets, so it is removed
    // before the base TearDown takes the fixture down.
    void TearDown() override {
        cQuestInfo::setNoticeSource(nullptr);
        cNoticeList::clearGameLists();
        QuestHudFixture::TearDown();
    }

    // The values are held by pointer, so the returned reference stays valid when later calls make
    // the vector grow. It would end with the value itself, as after a pop_back.
    cQuestValue<int>& addCount(const std::string& name, int current, int quota) {
        mQuest->mValues.push_back(std::make_unique<cQuestValue<int>>(*mQuest, name, current, quota));
        return static_cast<cQuestValue<int>&>(*mQuest->mValues.back());
    }
    // Gives null for a line that does not exist; font and boxTexture accept that null, so a
    // missing line shows up as a failed check in most places.
    Vx::cHudGroup* line(size_t i) const {
        return i < mInfo->mLineGroups.size() ? mFrameworkHud->findGroup(mInfo->mLineGroups[i]) : nullptr;
    }
    Vx::tHudFont* font(Vx::cHudGroup* group, const char* name) const {
        return group ? dynamic_cast<Vx::tHudFont*>(group->findHudByName(name)) : nullptr;
    }
    // All bits set stands for a missing checkbox, so it can be told from a texture that was found.
    uint32_t boxTexture(Vx::cHudGroup* group) const {
        auto* box = group ? dynamic_cast<Vx::tHudTexture*>(group->findHudByName("Checkbox")) : nullptr;
        return box ? box->mLayers[0].mIds[0] : 0xFFFFFFFFu;
    }
    // Opens, fills and measures the display, as the scripts do, with the widgets placed.
    void show() {
        // The frame has to come between filling and measuring, because updateBounds takes the
        // boxes of widgets that are already placed.
        mInfo->openHud();
        mInfo->refreshHud();
        frame();
        mInfo->updateBounds();
    }
    // A speech balloon in list 2's first group, with its top-left corner and size.
    Vx::tHudBase* balloon(float x, float y, float w, float h) {
        Vx::cHudCreatorGroup creator(Vx::hashString("Fukidashi"), mFrameworkHud->getGroups(2).front().get(),
                                     7);
        Vx::tHudBase* made = creator.create();
        EXPECT_NE(dynamic_cast<tHudFukidashi*>(made), nullptr);
        // The new balloon gets its own frame first, and only then is its box overwritten; the
        // other way round the frame would undo the pinned values.
        frame();
        pin(made, x, y, w, h);
        return made;
    }
    // A balloon places and sizes itself each frame: the box is set over what the frame made.
    static void pin(Vx::tHudBase* made, float x, float y, float w, float h) {
        // With the attachment flag cleared and the alignment at left top, x and y are the corner
        // itself. The matrix is rebuilt by hand because no frame runs between pinning and the
        // check that uses the box.
        made->mHudF &= ~Vx::tHudBase::HUDF_3DATTACH2D;
        made->mAlign = Vx::tHudBase::LT;
        made->mPos[0].setValue(x);
        made->mPos[1].setValue(y);
        made->mWidth = w;
        made->mHeight = h;
        made->calcLocalMatrix();
    }
    // A missing line gives -1, which cannot be mistaken for a line faded to 0.
    float lineAlpha() const { return line(0) ? line(0)->mAlphaMultiplier : -1.0f; }

    cQuestInfo* mInfo = nullptr;
    cQuest* mQuest = nullptr;
};

// No value has been added, yet one line must appear, with an unticked box and both texts empty.
TEST_F(QuestInfoHudTest, QuestWithoutValuesShowsOneEmptyLine) {
    show();
    ASSERT_NE(mInfo->mTitleGroup, -1);
    EXPECT_EQ(font(mFrameworkHud->findGroup(mInfo->mTitleGroup), "Title")->getText(), "Cove")
        << "the title is the row's name in the text language";
    ASSERT_EQ(mInfo->mLineGroups.size(), 1u);
    EXPECT_EQ(boxTexture(line(0)), static_cast<uint32_t>(mHud->getCheckBoxTexture(false)));
    EXPECT_EQ(font(line(0), "Text")->getText(), "");
    EXPECT_EQ(font(line(0), "Count")->getText(), "");
}

TEST_F(QuestInfoHudTest, LinesStepDownAndCompletedValuesAreTickedInGreen) {
    // One complete and two open values, of which only the first has a ticket row, so both the tick
    // and the missing text can be seen side by side.
    addCount("Item Wood", 3, 3);
    addCount("Other", 1, 4);
    addCount("Third", 0, 2);
    show();
    ASSERT_EQ(mInfo->mLineGroups.size(), 3u);
    // Lines are 32 apart: the three stand at top, top + 32 and top + 64. Start and end equal to
    // the current value mean that no movement is under way.
    const float top = line(0)->getHud(0)->mPos[1].mCurrent;
    for (size_t i = 0; i < 3; ++i) {
        const Vx::cEasing<float>& y = line(i)->getHud(0)->mPos[1];
        EXPECT_FLOAT_EQ(y.mCurrent, top + 32.0f * i) << i;
        EXPECT_FLOAT_EQ(y.mStart, y.mCurrent) << i;
        EXPECT_FLOAT_EQ(y.mEnd, y.mCurrent) << i;
    }
    const cResourceQuestTicket* ticket = mQuest->mpRow->findTicket(0, 0, "Item Wood");
    ASSERT_NE(ticket, nullptr);
    EXPECT_EQ(font(line(0), "Text")->getText(), ticket->buildText(*mQuest, false));
    EXPECT_EQ(font(line(0), "Count")->getText(), "3/3");
    EXPECT_EQ(font(line(1), "Count")->getText(), "1/4");
    EXPECT_EQ(font(line(1), "Text")->getText(), "") << "no ticket row for the value";
    const struct {
        size_t line;
        bool complete;
    } cases[] = {{0, true}, {1, false}, {2, false}};
    // A complete value colours both of its texts light green and an open one leaves them white.
    // All three colour entries are compared, so a change of only the first would be noticed.
    for (const auto& c : cases) {
        const uint32_t colour = c.complete ? 0xFF80FF80u : 0xFFFFFFFFu;
        EXPECT_EQ(boxTexture(line(c.line)), static_cast<uint32_t>(mHud->getCheckBoxTexture(c.complete)))
            << c.line;
        for (const char* name : {"Text", "Count"}) {
            for (size_t k = 0; k < 3; ++k)
                EXPECT_EQ(font(line(c.line), name)->mColor[k].mCurrent, Vx::Color(colour))
                    << c.line << name << k;
        }
    }
    // A value completing ticks its box at the next refresh.
    static_cast<cQuestValue<int>&>(*mQuest->mValues[1]).mCurrent = 4;
    mInfo->refreshHud();
    EXPECT_EQ(boxTexture(line(1)), static_cast<uint32_t>(mHud->getCheckBoxTexture(true)));
    EXPECT_EQ(font(line(1), "Count")->mColor[0].mCurrent, Vx::Color(0xFF80FF80u));
}

TEST_F(QuestInfoHudTest, BoundsCoverTitleAndEveryLineAndReopeningReplacesLines) {
    addCount("Item Wood", 0, 3);
    addCount("Other", 0, 4);
    show();
    // The limits start far outside on the wrong side, so the first widget replaces them both.
    Vx::Vec3 lo(1e30f, 1e30f, 1e30f), hi(-1e30f, -1e30f, -1e30f);
    const auto grow = [&](Vx::tHudBase* w) {
        // A fatal check inside the lambda leaves only the lambda; the test itself goes on with the
        // box collected so far.
        ASSERT_NE(w, nullptr);
        Vx::Vec3 a, b;
        w->calcBounds(&a, &b);
        lo = Vx::Vec3(std::min(lo.x, a.x), std::min(lo.y, a.y), std::min(lo.z, a.z));
        hi = Vx::Vec3(std::max(hi.x, b.x), std::max(hi.y, b.y), std::max(hi.z, b.z));
    };
    grow(font(mFrameworkHud->findGroup(mInfo->mTitleGroup), "Title"));
    for (size_t i = 0; i < 2; ++i) {
        grow(font(line(i), "Text"));
        grow(font(line(i), "Count"));
    }
    // The expected box is the union of the title and of the Text and Count of both lines, compared
    // without a tolerance. Only x and y are compared.
    EXPECT_EQ(mInfo->mBoxMin[0], lo.x);
    EXPECT_EQ(mInfo->mBoxMin[1], lo.y);
    EXPECT_EQ(mInfo->mBoxMax[0], hi.x);
    EXPECT_EQ(mInfo->mBoxMax[1], hi.y);
    EXPECT_GT(mInfo->mBoxMax[1], mInfo->mBoxMin[1] + 32.0f) << "the second line lies below the first";

    // Reopening kills the old lines; the title group is kept.
    const int32_t title = mInfo->mTitleGroup;
    const int32_t oldLine = mInfo->mLineGroups[0];
    // Removing one of the two values makes the line count change from 2 to 1, so lines that were
    // merely kept would be noticed.
    mQuest->mValues.pop_back();
    mInfo->openHud();
    EXPECT_EQ(mInfo->mTitleGroup, title);
    ASSERT_EQ(mInfo->mLineGroups.size(), 1u);
    EXPECT_NE(mInfo->mLineGroups[0], oldLine);

    mInfo->closeHud();
    // An index of -1 means that there is no title group, both after closing and after opening
    // without a quest.
    EXPECT_EQ(mInfo->mTitleGroup, -1);
    EXPECT_TRUE(mInfo->mLineGroups.empty());
    // Without a shown quest opening closes.
    mInfo->setQuest(nullptr);
    mInfo->openHud();
    EXPECT_EQ(mInfo->mTitleGroup, -1);
}

TEST_F(QuestInfoHudTest, FadesOutBehindBalloonsAndNoticesAndBackIn) {
    addCount("Item Wood", 0, 3);
    show();
    // Puts the display in the state of a finished fade in, so the first update leaves the alpha at
    // 1.
    mInfo->mShown = 1;
    mInfo->mFadeTime = cQuestInfo::kFadeFrames;
    mInfo->updateFade(1.0f);
    EXPECT_EQ(lineAlpha(), 1.0f);

    // A balloon just below the box does not cover it until its raised top reaches it.
    const float below = mInfo->mBoxMax[1] + 40.0f;
    Vx::tHudBase* speech = balloon(mInfo->mBoxMin[0], below, 50.0f, 20.0f);
    EXPECT_TRUE(mInfo->isUnobstructed());
    frame();
    pin(speech, mInfo->mBoxMin[0], mInfo->mBoxMax[1] + 32.0f, 50.0f, 20.0f);
    EXPECT_FALSE(mInfo->isUnobstructed()) << "the balloon's box is raised by 32";

    // The time starts again when the direction changes and reads 15 after fifteen steps of one
    // frame; the next update gives half alpha. Twenty more take it past the end, where it stays at
    // kFadeFrames.
    for (int f = 0; f < 15; ++f) mInfo->updateFade(1.0f);
    EXPECT_NEAR(mInfo->mFadeTime, 15.0f, 1e-4f);
    mInfo->updateFade(1.0f);
    EXPECT_NEAR(lineAlpha(), 0.5f, 1e-4f);
    for (int f = 0; f < 20; ++f) mInfo->updateFade(1.0f);
    EXPECT_EQ(lineAlpha(), 0.0f);
    EXPECT_EQ(mInfo->mFadeTime, cQuestInfo::kFadeFrames) << "capped";

    speech->kill();
    frame();
    // This first update only turns the direction, so the alpha is still 0 and thirty more are
    // needed to reach 1.
    mInfo->updateFade(1.0f);
    EXPECT_EQ(lineAlpha(), 0.0f) << "the fade in starts from 0";
    for (int f = 0; f < 30; ++f) mInfo->updateFade(1.0f);
    EXPECT_EQ(lineAlpha(), 1.0f);

    // A notice named by the game screen covers it too, and so does the script's hidden byte.
    Vx::tHudBase* title = font(mFrameworkHud->findGroup(mInfo->mTitleGroup), "Title");
    cQuestInfo::setNoticeSource([title] { return std::vector<uint32_t>{title->getId()}; });
    EXPECT_FALSE(mInfo->isUnobstructed());
    cQuestInfo::setNoticeSource([] { return std::vector<uint32_t>{12345678u}; });
    EXPECT_TRUE(mInfo->isUnobstructed()) << "an unknown notice covers nothing";
    // The source still names an unknown notice, which covers nothing, so the fade that follows can
    // only come from mHidden.
    mInfo->mHidden = 1;
    for (int f = 0; f < 40; ++f) mInfo->updateFade(1.0f);
    EXPECT_EQ(lineAlpha(), 0.0f) << "while hidden it is never shown";
}

TEST_F(QuestInfoHudTest, KohakuGainAndSoilworkHintCoverOnlyWhileShown) {
    addCount("Item Wood", 0, 3);
    show();
    for (const auto& [list, path, name] : {std::tuple{1u, cQuestInfo::kKohakuLayout, "KohakuGet"},
                                           std::tuple{2u, cQuestInfo::kSoilworkTitleLayout, "Hint"}}) {
        Vx::cHudGroup* group = mFrameworkHud->createGroup(list, path).get();
        ASSERT_NE(group, nullptr);
        Vx::tHudBase* cover = group->findHudByName(name);
        ASSERT_NE(cover, nullptr) << name;
        // Moves the widget's corner onto that of the display, so whether it covers depends only on
        // its group being shown.
        cover->mPos[0].setValue(mInfo->mBoxMin[0]);
        cover->mPos[1].setValue(mInfo->mBoxMin[1]);
        frame();
        EXPECT_FALSE(mInfo->isUnobstructed()) << name;
        group->mHidden = 1;
        EXPECT_TRUE(mInfo->isUnobstructed()) << name << " hidden";
        // Removes the group and lets a frame pass, so that the first cover is gone before the
        // second is tried.
        group->killAll();
        frame();
    }
}

// A player whose event query the test answers.
class EventPlayer : public tCharacter {
public:
    bool isPlayer() const override { return true; }
    bool isInEvent() const override { return mbInEvent; }
    bool mbInEvent = false;
};

// Does not override isInEvent, so the answer stays the one of tCharacter.
class PlainPlayer : public tCharacter {
public:
    bool isPlayer() const override { return true; }
};

// The display hides while the in-game process is in its event state (bit 0 of its scene
// word) and the player answers her event query, unless her action mode is 4.
TEST_F(QuestInfoHudTest, PlayerHeldByAnEventHidesTheDisplay) {
    addCount("Item Wood", 0, 3);
    show();
    // Declared before the manager, whose teams kill their members when it goes.
    EventPlayer player;
    PlainPlayer plain;
    auto characters = std::make_unique<sCharacter>();
    characters->getTeam(0).add(&player);
    ASSERT_EQ(characters->getPlayer(), &player);
    EXPECT_TRUE(mInfo->isUnobstructed()) << "no in-game process";
    player.mbInEvent = true;
    EXPECT_TRUE(mInfo->isUnobstructed()) << "no in-game process, player in an event";

    auto action = std::make_unique<sAction>();
    // Only the state flag, the player's answer and a mode other than 4 together hide the display;
    // the flags for blocks A and B do not. The upper four bits of the mode play no part: 0x54
    // counts as 4 and is shown, 0x40 counts as 0 and is hidden.
    const struct {
        uint32_t mSceneFlags;
        bool mInEvent;
        uint8_t mMode;
        bool mShown;
    } cases[] = {
        {0, false, 0, true},
        {cActionScene::FLAG_EVENT_BLOCK_STATE, false, 0, true},
        {0, true, 0, true},
        {cActionScene::FLAG_EVENT_BLOCK_A | cActionScene::FLAG_EVENT_BLOCK_B, true, 0, true},
        {cActionScene::FLAG_EVENT_BLOCK_STATE, true, 0, false},
        {cActionScene::FLAG_EVENT_BLOCK_STATE, true, 3, false},
        {cActionScene::FLAG_EVENT_BLOCK_STATE, true, 4, true},
        {cActionScene::FLAG_EVENT_BLOCK_STATE, true, 0x54, true},
        {cActionScene::FLAG_EVENT_BLOCK_STATE, true, 0x40, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "scene " << c.mSceneFlags << " in event " << c.mInEvent << " mode " << int(c.mMode));
        action->mScene.mSceneFlags = c.mSceneFlags;
        player.mbInEvent = c.mInEvent;
        player.mPlayerMode = c.mMode;
        EXPECT_EQ(mInfo->isUnobstructed(), c.mShown);
    }

    // Held, the display fades out like behind a balloon.
    action->mScene.mSceneFlags = cActionScene::FLAG_EVENT_BLOCK_STATE;
    player.mbInEvent = true;
    player.mPlayerMode = 0;
    for (int f = 0; f < 31; ++f) mInfo->updateFade(1.0f);
    EXPECT_EQ(lineAlpha(), 0.0f);
    // A player who is not active does not count, nor a kind that does not answer the query.
    player.setFlag(0, tCharacter::CHR_FLAG_NO_ACTIVE);
    EXPECT_TRUE(mInfo->isUnobstructed());
    characters->getTeam(0).add(&plain);
    // The first player is still in the team but inactive, so the lookup moves on to the second.
    ASSERT_EQ(characters->getPlayer(), &plain);
    EXPECT_TRUE(mInfo->isUnobstructed());
    action.reset();
    characters.reset();
}

// By default the first notice of each of the game screen's two lists covers the display;
// later notices do not, and a source the game screen installs replaces the lists.
TEST_F(QuestInfoHudTest, GameScreenNoticeListsCoverByTheirFirstNotice) {
    addCount("Item Wood", 0, 3);
    show();
    Vx::tHudBase* title = font(mFrameworkHud->findGroup(mInfo->mTitleGroup), "Title");
    ASSERT_NE(title, nullptr);
    // One notice lies on the display and the other has an id no widget has, so each check depends
    // only on which of them is at the front.
    const uint32_t covering = title->getId();
    const uint32_t elsewhere = 12345678u;
    cNoticeList& first = cNoticeList::getGameList(0);
    cNoticeList& second = cNoticeList::getGameList(1);
    EXPECT_TRUE(mInfo->isUnobstructed()) << "no notices";

    first.push(elsewhere);
    first.push(covering);
    EXPECT_TRUE(mInfo->isUnobstructed()) << "only the first notice is on screen";
    EXPECT_EQ(cNoticeList::getGameFronts(), std::vector<uint32_t>{elsewhere});
    EXPECT_TRUE(first.remove(elsewhere));
    EXPECT_FALSE(first.remove(elsewhere)) << "gone already";
    EXPECT_FALSE(mInfo->isUnobstructed()) << "the next notice moved up";

    // Emptying the first list leaves the second as the only one that can cover the display.
    first.clear();
    second.push(covering);
    EXPECT_FALSE(mInfo->isUnobstructed()) << "the second list";
    first.push(elsewhere);
    // The fronts come in list order, one from each list that has a notice.
    EXPECT_EQ(cNoticeList::getGameFronts(), (std::vector<uint32_t>{elsewhere, covering}));

    cQuestInfo::setNoticeSource([elsewhere] { return std::vector<uint32_t>{elsewhere}; });
    EXPECT_TRUE(mInfo->isUnobstructed()) << "an installed source replaces the lists";
    // A null source brings the lists back instead of leaving the display without notices; the
    // covering one is still at the front of the second list.
    cQuestInfo::setNoticeSource(nullptr);
    EXPECT_FALSE(mInfo->isUnobstructed()) << "back to the lists";
    cNoticeList::clearGameLists();
    // The references taken earlier are still used here, as clearing empties the lists and leaves
    // the list objects in place.
    EXPECT_EQ(first.size() + second.size(), 0u);
    EXPECT_TRUE(mInfo->isUnobstructed());
}

}  // namespace
