// The guide cursor (its state, its spawn through the game HUD) and the input-wait icon.
#include "hud/cHudGuideCursor.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "HudTestSupport.h"
#include "character/tPlayer.h"
#include "flow/sAction.h"
#include "game/character/CharacterWorld.h"
#include "game/script/ScriptCmdTestSupport.h"
#include "hud/sHud.h"
#include "hud/tHudInputWaitIcon.h"
#include "hud/tScriptCmdHud.h"
#include "system/Hash.h"
#include "system/sConfig.h"
#include "widget/cHudGroup.h"
#include "widget/iHudCreator.h"
#include "widget/tHudFont.h"

namespace yoha::test {
namespace {

// The cursor script as the game has it: opens its layout and makes the cursor object in its
// first step, then idles.
constexpr const char* kCursorScript = R"(.script 1 0 4
    58.49 "Param/Hud/GameMain/GuideCursor.json"   ; hudGroup_openGroup
    58.84 r6                                       ; hudGroup_createCursor
idle: 58.99
)";

class GuideCursorTest : public GameHudFixture {
protected:
    // The scripts assembled in these tests run numbered commands such as 58.49 and 58.84, so the
    // commands are registered once, before the first test of the suite.
    static void SetUpTestSuite() { registerScriptCommands(); }

    void TearDown() override {
        // The action goes before the base fixture is torn down. Left to the member's destructor,
        // it would outlive everything that GameHudFixture::TearDown() takes apart.
        mAction.reset();
        GameHudFixture::TearDown();
    }

    // The cursor layout (a "Text" widget reading "Laid") and, when asked, the cursor script.
    void setUpCursor(bool withScript) {
        // The layout file is made from a live group: a widget is built in list 5, the group is
        // written out as text, and the list is cleared. After that only the written data can
        // supply a "Text" widget, so a test that finds one knows it came from loading the layout.
        Vx::cHudGroup& source = *mFrameworkHud->createGroup(5).get();
        auto* text = new Vx::tHudFont;
        text->setName("Text");
        text->setText("Laid");
        text->mpGroup = &source;
        source.addWidget(text);
        mTasks->add(text, 7);
        writeData(::sHud::kGuideCursorLayout, source.buildLayoutText());
        mFrameworkHud->clearList(5);
        if (withScript) {
            loadScript(::sHud::kGuideCursorScript, assembleScript(kCursorScript));
            setUpScripts({::sHud::kGuideCursorScript});
        } else {
            // An unrelated script is set up instead, so the script system has content but a lookup
            // of the cursor script fails.
            loadScript("Script/hud/Other.vxs", idleScriptImage());
            setUpScripts({"Script/hud/Other.vxs"});
        }
    }

    // Null stands for "not in game". The cursor is never handed this object, so its mere existence
    // is what a test switches on and off.
    std::unique_ptr<sAction> mAction;
};

TEST_F(GuideCursorTest, StateTakesTheLargerOfTheGameAndTheCallback) {
    struct CASE_T {
        bool mInGame;
        uint32_t mMode;
        std::optional<uint8_t> mAnswer;
        uint8_t mState;
    };
    // The mode is masked, not just tested for non-zero: 0x11 gives 1 but 0x10 gives 0. The
    // callback's answer is not clamped, so 255 comes through whole, and without a game it alone
    // decides the state.
    const CASE_T cases[] = {
        {false, 0, std::nullopt, 0},
        {false, 0, 2, 2},
        {true, 0, 0, 0},
        {true, 1, 0, 1},
        {true, 1, 2, 2},
        {true, 0x11, std::nullopt, 1},
        {true, 0x10, std::nullopt, 0},
        {true, 1, 255, 255},
    };
    for (const CASE_T& c : cases) {
        SCOPED_TRACE(testing::Message() << "in game " << c.mInGame << " mode " << c.mMode);
        // The old action must be gone before the next is made, because assigning from make_unique
        // would construct the new one while the old still lived.
        mAction.reset();
        if (c.mInGame) {
            mAction = std::make_unique<sAction>();
            mAction->mDemo.mFlags = c.mMode;
        }
        cHudGuideCursor cursor(7);
        int asked = 0;
        if (c.mAnswer) {
            cursor.setCallback([&, answer = *c.mAnswer](cHudGuideCursor& self) {
                ++asked;
                EXPECT_EQ(self.getGroupId(), 7);
                return answer;
            });
        }
        EXPECT_FALSE(cursor.wasAsked());
        EXPECT_EQ(cursor.getState(), c.mState);
        // Asking for the state is what sets this, whether or not a callback is there; the cases
        // with no answer check that too.
        EXPECT_TRUE(cursor.wasAsked());
        EXPECT_EQ(asked, c.mAnswer ? 1 : 0);
    }
}

// The state over a live heroine made by the character manager: her work act (the soilwork
// step scripts set on her) holds the cursor back while it is not 0, in either of her forms;
// a heroine who is not the active player does not count.
class GuideCursorPlayerTest : public CharacterWorld {};

TEST_F(GuideCursorPlayerTest, TheActivePlayersWorkActHoldsTheCursor) {
    cHudGuideCursor cursor(7);
    EXPECT_EQ(cursor.getState(), 0) << "no player";
    tPlayer* previous = nullptr;
    for (const uint8_t form : {0, 1}) {  // the hunting form, then the farming form
        SCOPED_TRACE(int(form));
        // The heroine of the earlier form still exists, so she is flagged inactive to let
        // getPlayer() return the new one.
        if (previous) previous->setFlag(0, tCharacter::CHR_FLAG_NO_ACTIVE);
        auto* heroine = dynamic_cast<tPlayer*>(player("Yorune", 0, 0, form));
        ASSERT_NE(heroine, nullptr);
        ASSERT_EQ(mCharacters->getPlayer(), heroine);
        // Any non-zero act counts as 1, not as its own value: act 8 gives 1. The larger value then
        // wins, so act 3 with answer 0 gives 1, and with answer 2 gives 2.
        const struct {
            uint8_t mAct;
            std::optional<uint8_t> mAnswer;
            uint8_t mState;
        } cases[] = {
            {0, std::nullopt, 0}, {2, std::nullopt, 1}, {8, std::nullopt, 1}, {3, 0, 1}, {3, 2, 2}, {0, 2, 2},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << "act " << int(c.mAct));
            heroine->mAct = c.mAct;
            if (c.mAnswer)
                cursor.setCallback([answer = *c.mAnswer](cHudGuideCursor&) { return answer; });
            else
                cursor.setCallback({});
            EXPECT_EQ(cursor.getState(), c.mState);
        }
        // With the callback removed, only the work act can raise the state, so the 0 below must
        // come from the inactive flag and the 1 after it from clearing that flag.
        heroine->mAct = 5;
        cursor.setCallback({});
        heroine->setFlag(0, tCharacter::CHR_FLAG_NO_ACTIVE);
        EXPECT_EQ(cursor.getState(), 0) << "not the active player";
        heroine->clearFlag(0, tCharacter::CHR_FLAG_NO_ACTIVE);
        EXPECT_EQ(cursor.getState(), 1);
        previous = heroine;
    }
}

TEST_F(GuideCursorTest, SpawnOpensTheGroupAndMovesTheCallbackIn) {
    setUpCursor(true);
    // The shared count tells how many callbacks are alive: one for this variable, plus one for
    // each lambda holding a copy.
    auto owner = std::make_shared<int>(2);
    Vx::cHudGroup* group = nullptr;
    tScriptCmdHud* script = mHud->spawnGuideCursor(
        Vx::Vec3(1, 2, 3), [owner](cHudGuideCursor&) -> uint8_t { return static_cast<uint8_t>(*owner); },
        group);
    ASSERT_NE(script, nullptr);
    EXPECT_EQ(script->getFloatArguments(), (std::vector<float>{1, 2, 3}));
    EXPECT_EQ(script->getGroupKey(), ::sHud::kGuideCursorGroupKey);
    // The group is filled in by the spawn call itself, with no HUD update in between.
    ASSERT_NE(group, nullptr) << "the script's first step ran";
    EXPECT_EQ(group->mPathHash, Vx::hashString(::sHud::kGuideCursorLayout));
    cHudGuideCursor* cursor = cHudGuideCursor::fromGroup(*group);
    ASSERT_NE(cursor, nullptr);
    EXPECT_TRUE(cursor->hasCallback());
    // One count is the local variable and one the cursor's callback. A copy left behind anywhere
    // along the way would make it 3.
    EXPECT_EQ(owner.use_count(), 2) << "moved, not copied";
    EXPECT_EQ(cursor->getState(), 2);

    // The cursor goes with its group, and the callback with it.
    mHud->killGroup(::sHud::kGuideCursorGroupKey);
    EXPECT_EQ(owner.use_count(), 1);
}

TEST_F(GuideCursorTest, WithoutTheScriptNoGroupAndTheCallbackIsDropped) {
    setUpCursor(false);
    auto owner = std::make_shared<int>(1);
    // A non-null dummy address, never dereferenced, proves that a failed spawn writes null to the
    // output instead of leaving it untouched.
    Vx::cHudGroup* group = reinterpret_cast<Vx::cHudGroup*>(uintptr_t{16});
    EXPECT_EQ(mHud->spawnGuideCursor(
                  Vx::Vec3(), [owner](cHudGuideCursor&) -> uint8_t { return 0; }, group),
              nullptr);
    EXPECT_EQ(group, nullptr);
    EXPECT_EQ(owner.use_count(), 1);
    EXPECT_TRUE(contains(log(), "Script not found"));
}

TEST_F(GuideCursorTest, AnEmptyCodeLeavesTheTextAsLaidOut) {
    setUpCursor(true);
    // This call returns only the script, so the group is looked up through it by the hash of the
    // layout path.
    tScriptCmdHud* script = mHud->createGuideCursor(Vx::Vec3(), {}, "Text/Guide.csvtxt", "");
    ASSERT_NE(script, nullptr);
    Vx::cHudGroup* group = script->findOpenedGroup(Vx::hashString(::sHud::kGuideCursorLayout));
    ASSERT_NE(group, nullptr);
    auto* text = dynamic_cast<Vx::tHudFont*>(group->findHudByName("Text"));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->getText(), "Laid");
    ASSERT_NE(cHudGuideCursor::fromGroup(*group), nullptr);
    EXPECT_FALSE(cHudGuideCursor::fromGroup(*group)->hasCallback());
}

// Command 97 starts the cursor script at its inline position.
TEST_F(GuideCursorTest, TheShowGuideCommandStartsTheCursor) {
    setUpCursor(true);
    auto image = assembleScript(R"(.script 1 0 4
    58.97 $4.0, $5.0, $6.0, "", "Guide"   ; hudGroup_showGuide
end: 58.99
)");
    tScriptCmdHud caller(image, "Caller.vxs", 1, nullptr);
    caller.updateA();
    tScriptCmdHud* cursor = mHud->findScript("GuideCursor.vxs");
    ASSERT_NE(cursor, nullptr);
    EXPECT_EQ(cursor->getFloatArguments(), (std::vector<float>{4, 5, 6}));
    // The resume address lies in the last four bytes of the caller's own image, beyond the show
    // command, so the caller went on without waiting for the cursor.
    EXPECT_EQ(caller.getThreadRecord(1)[Vx::tScript::REG_RESUME],
              static_cast<uint64_t>(reinterpret_cast<uintptr_t>(caller.getImage() + image.size() - 4)));
}

class InputWaitIconTest : public GameHudFixture {
protected:
    // The icon is made through the creator chain by the hash of its type name, as a layout would
    // get it. The result is null if no creator answers or the widget is of another type, so
    // callers check it first.
    tHudInputWaitIcon* make() {
        Vx::cHudCreatorGroup creator(Vx::hashString("InputWaitIcon"), nullptr, 7);
        Vx::tHudBase* widget = creator.create();
        return dynamic_cast<tHudInputWaitIcon*>(widget);
    }
};

TEST_F(InputWaitIconTest, ShowingStartsThePulseOnceAndHidingWaitsForTheUpdate) {
    tHudInputWaitIcon* icon = make();
    ASSERT_NE(icon, nullptr) << "the game HUD's creator makes it";
    EXPECT_STREQ(icon->typeName(), "InputWaitIcon");
    EXPECT_EQ(icon->mMode, 0);
    // With a delta of 1, each update advances the animations by one frame.
    icon->setFrameDelta(1.0f);
    icon->updateA();
    EXPECT_TRUE(icon->mHudF & Vx::tHudBase::HUDF_HIDE);

    icon->mMode = 1;
    icon->updateA();
    EXPECT_FALSE(icon->mHudF & Vx::tHudBase::HUDF_HIDE);
    const Vx::cEasing<float>& alpha = icon->mAlpha;
    EXPECT_EQ(alpha.mMode, Vx::iEasing::Loop);
    EXPECT_EQ(alpha.mDuration, 60.0f);
    EXPECT_EQ(alpha.mStart, 0.25f);
    EXPECT_EQ(alpha.mEnd, 1.0f);
    EXPECT_EQ(alpha.mKind, 0);
    // Only the first two axes pulse, shrinking from 1.0 to 0.8; the third is left inactive.
    for (size_t axis : {0u, 1u}) {
        const Vx::cEasing<float>& scale = icon->mScale[axis];
        EXPECT_EQ(scale.mMode, Vx::iEasing::Loop);
        EXPECT_EQ(scale.mStart, 1.0f);
        EXPECT_EQ(scale.mEnd, 0.8f);
        EXPECT_EQ(scale.mKind, Vx::iEasing::Parabolic);
    }
    EXPECT_FALSE(icon->mScale[2].isActive());
    // The widget's own update moves the pulse; mode 1 again restarts nothing.
    for (int frame = 0; frame < 5; ++frame) icon->updateA();
    // Five more updates bring the time to about 5, and the bound of 4 leaves some slack. This is
    // far below the duration of 60, so the loop cannot have wrapped.
    EXPECT_GT(icon->mAlpha.mTime, 4.0f);
    const float time = icon->mAlpha.mTime;
    icon->mMode = 1;
    icon->updateA();
    // A restart would have put the time back near 0, below the saved value.
    EXPECT_GT(icon->mAlpha.mTime, time);

    icon->mMode = 0;
    EXPECT_FALSE(icon->mHudF & Vx::tHudBase::HUDF_HIDE) << "until the next update";
    icon->updateA();
    EXPECT_TRUE(icon->mHudF & Vx::tHudBase::HUDF_HIDE);
}

TEST_F(InputWaitIconTest, TheTextScrollsFasterInTheTextLanguagesThatAskForIt) {
    Vx::sConfig config;
    tHudInputWaitIcon* icon = make();
    ASSERT_NE(icon, nullptr);
    icon->setFrameDelta(1.0f);
    icon->mScrollSpd = 2.0f;
    // The same speed of 2 gives a step of 3 in languages 1 and 5, and stays 2 in languages 0 and
    // 2.
    for (const auto& [language, step] : {std::pair{0, 2.0f}, {1, 3.0f}, {5, 3.0f}, {2, 2.0f}}) {
        config.mLanguage = static_cast<uint8_t>(language);
        // The position adds up over updates, so it starts from 0 for each language to make the
        // result equal to a single step.
        icon->mRevealPos = 0.0f;
        icon->updateA();
        EXPECT_EQ(icon->mRevealPos, step) << "language " << language;
    }
}

}  // namespace
}  // namespace yoha::test
