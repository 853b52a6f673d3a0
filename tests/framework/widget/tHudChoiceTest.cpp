/*
 * Checks a question box whose answers are picked with the pad or the mouse, from popping in to
 * shrinking away. Choices come from the fixture and their frames are run by hand: press() sets the
 * key masks, updateA() and updateC() move the cursor, lay out the children and advance the scale,
 * and played() returns the sounds. The tests then read the choice's fields and child widgets.
 * Answering is one way: it stores a result, shuts off the input and starts the shrink, and the end
 * of the shrink kills the choice.
 */
#include "widget/tHudChoice.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HudMsgBoxSupport.h"
#include "debug/cDebugMenuRoot.h"
#include "widget/tHudFont.h"
#include "widget/tHudTexture.h"

namespace {

using Vx::tHudBase;
using Vx::tHudChoice;
using Vx::tHudFont;

// Up and down are passed in the repeat mask, decide and cancel in the pressed mask; frame() takes
// the two in that order.
constexpr uint32_t kUp = tHudChoice::kUp;
constexpr uint32_t kDown = tHudChoice::kDown;
constexpr uint32_t kDecide = tHudChoice::kDecide;
constexpr uint32_t kCancel = tHudChoice::kCancel;

class HudChoiceTest : public yoha::test::HudMsgBoxFixture {
protected:
    void SetUp() override {
        HudMsgBoxFixture::SetUp();
        // Selection preset 0 blinks between two colours every 20 frames.
        auto select = std::make_unique<Vx::cHudPresetSelect>();
        select->mTextureId = 0x1234u;
        select->mColorAnm = 20;
        select->mColor[0] = Vx::Color(0xFFFF0000u);
        select->mColor[1] = Vx::Color(0xFF0000FFu);
        // The preset has to be in the list before a choice is set up, as the highlight gets its
        // texture and blink from it.
        mHud->mPresets.push_back(std::move(select));
    }

    // A set-up choice with a question and answers "A0", "A1", ...
    tHudChoice* makeChoice(int answers, const char* question = "Q") {
        // The order is setup() first, then the question, then the answers, whose indexes follow
        // the order they are added in.
        tHudChoice* choice = make<tHudChoice>("Choice");
        choice->setup();
        choice->setText(question);
        for (int i = 0; i < answers; ++i) choice->addAnswer()->setText("A" + std::to_string(i));
        return choice;
    }
    // One frame of the choice under these masks; returns the sounds it played.
    std::vector<uint16_t> frame(tHudChoice& choice, uint32_t repeat = 0, uint32_t pressed = 0) {
        press(repeat, pressed);
        choice.updateA();
        choice.updateC();
        return played();
    }
    // Needs a live choice, as the highlight is null once the choice has been killed.
    static bool highlightShown(const tHudChoice& choice) {
        return !(choice.getHighlight()->mState & tHudChoice::kHighlightHidden);
    }
};

TEST_F(HudChoiceTest, ItPopsInAtTheCentreOfA16By9Screen) {
    // setup() has not run yet, so the centre of the 1280 x 720 layout and the elastic pop-in are
    // there from the start.
    tHudChoice* choice = make<tHudChoice>("Choice");
    EXPECT_FLOAT_EQ(choice->mPos[0].mCurrent, 640.0f);
    EXPECT_FLOAT_EQ(choice->mPos[1].mCurrent, 360.0f);
    EXPECT_FLOAT_EQ(choice->mPos[2].mCurrent, 0.0f);
    for (int axis = 0; axis < 2; ++axis) {
        const auto& scale = choice->mScale[axis];
        EXPECT_EQ(scale.mCurrent, 0.0f);
        EXPECT_EQ(scale.mMode, Vx::iEasing::Normal);
        EXPECT_EQ(scale.mKind, Vx::iEasing::Elastic);
        EXPECT_EQ(scale.mDuration, 40.0f);
    }
    choice->setup();
    // An easing of 40 frames is still active after 40 updates and settles in the next one, which
    // is why other tests run 41 frames to reach a full-size box.
    for (int i = 0; i < 40; ++i) frame(*choice);
    EXPECT_TRUE(choice->mScale[0].isActive());
    frame(*choice);
    EXPECT_FALSE(choice->mScale[0].isActive());
    EXPECT_EQ(choice->mScale[0].mCurrent, 1.0f);
    EXPECT_EQ(choice->mScale[1].mCurrent, 1.0f);
    EXPECT_EQ(choice->getState(), Vx::Task::STATE_NEW) << "popping in ends nothing";
}

TEST_F(HudChoiceTest, ChildrenTakeTheirPlacesAndLooks) {
    tHudChoice* choice = make<tHudChoice>("Choice");
    // Set before setup() so that the children's priorities follow from it: the text and the
    // answers get 500 - 2, the highlight 500 - 1.
    choice->DrawPriority = 500;
    choice->setup();
    tHudFont* text = choice->getTextWidget();
    Vx::tHudTexture* highlight = choice->getHighlight();
    ASSERT_NE(text, nullptr);
    ASSERT_NE(highlight, nullptr);
    EXPECT_EQ(text->mAttachPlace, tHudBase::CT);
    EXPECT_EQ(text->mAlign, tHudBase::CT);
    EXPECT_EQ(text->DrawPriority, 498);
    // With no answers yet the highlight hangs on the question text; a later frame moves it to the
    // answer under the cursor.
    EXPECT_EQ(highlight->getParent(), text);
    EXPECT_EQ(highlight->DrawPriority, 499);
    EXPECT_EQ(highlight->mWidth, 256.0f);
    EXPECT_EQ(highlight->mHeight, 32.0f);
    EXPECT_TRUE(highlight->mState & tHudBase::STATE_GENERATED);
    EXPECT_EQ(highlight->mLayers[Vx::tHudTexture::LAYER_BASE].mIds[0], 0x1234u);
    const auto& blink = highlight->mColor[0];
    EXPECT_EQ(blink.mMode, Vx::iEasing::Loop);
    EXPECT_EQ(blink.mDuration, 20.0f);
    EXPECT_EQ(blink.mStart.value, 0xFFFF0000u);
    EXPECT_EQ(blink.mEnd.value, 0xFF0000FFu);

    tHudFont* answer = choice->addAnswer();
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer->getParent(), choice);
    EXPECT_EQ(answer->mAttachPlace, tHudBase::CT);
    EXPECT_EQ(answer->mAlign, tHudBase::CT);
    EXPECT_EQ(answer->DrawPriority, 498);
    EXPECT_EQ(answer->mColor[0].mCurrent.value, 0xFF112233u);
    EXPECT_EQ(answer->mOutlineColor.mCurrent.value, 0xFF445566u);
    ASSERT_EQ(choice->getAnswerCount(), 1u);
    EXPECT_EQ(choice->getAnswer(0)->mSound, tHudChoice::kSoundDecide);
    EXPECT_EQ(choice->getAnswer(0)->mValue, 0);
    std::vector<tHudBase*> children;
    choice->collectChildren(children);
    EXPECT_EQ(children, (std::vector<tHudBase*>{text, answer, highlight}));
}

TEST_F(HudChoiceTest, UpAndDownWrapAroundTheAnswers) {
    struct Case {
        const char* what;
        int answers;
        uint8_t from;
        uint32_t repeat;
        uint8_t want;
    };
    // Up subtracts one and wraps from 0, so 7 becomes 6 although the list has 3 answers. Down adds
    // one and goes to 0 when that is past the end, so 7 becomes 8 and then 0. With both keys, up
    // takes 1 to 0 and down brings it back to 1, which counts as no move and plays no sound.
    const Case cases[] = {
        {"up from the first wraps to the last", 3, 0, kUp, 2},
        {"down from the last wraps to the first", 3, 2, kDown, 0},
        {"down", 3, 0, kDown, 1},
        {"up, then down, in one frame", 3, 1, kUp | kDown, 1},
        {"up from a cursor past the list", 3, 7, kUp, 6},
        {"down from a cursor past the list", 3, 7, kDown, 0},
        {"one answer has no cursor", 1, 0, kDown, 0},
    };
    for (const Case& c : cases) {
        tHudChoice* choice = makeChoice(c.answers);
        choice->mCursor = c.from;
        // A frame without keys comes first, so the change, the sound and the blink checked below
        // come from the key alone.
        frame(*choice);
        // The blink has run a while, so a restart shows.
        choice->getHighlight()->mColor[0].mTime = 5.0f;
        const std::vector<uint16_t> sounds = frame(*choice, c.repeat);
        EXPECT_EQ(choice->mCursor, c.want) << c.what;
        const bool moved = c.want != c.from;
        EXPECT_EQ(choice->isChanged(), moved) << c.what;
        EXPECT_EQ(sounds, moved ? std::vector<uint16_t>{mCursorSound} : std::vector<uint16_t>{}) << c.what;
        EXPECT_EQ(choice->getHighlight()->mColor[0].mTime == 0.0f, moved) << c.what;
        EXPECT_EQ(choice->getResult(), tHudChoice::RESULT_OPEN) << c.what;
        choice->kill();
    }
}

TEST_F(HudChoiceTest, DecideAndCancelEndItWithAResultAndASound) {
    struct Case {
        const char* what;
        int answers;
        uint8_t cursor;
        int16_t sound;  // of the answer under the cursor
        bool cancelDisabled;
        uint32_t pressed;
        uint8_t result;
        int want;  // 0 decide, 1 cancel, 2 the answer's own, -1 none
    };
    // Cancel is looked at before decide and drops out when disabled, so both keys together then
    // decide. The results are 0 open, 1 decided and 2 cancelled. Deciding plays the sound set on
    // the answer, which is how a decided answer can play the cancel sound.
    const Case cases[] = {
        {"decide", 3, 1, tHudChoice::kSoundDecide, false, kDecide, 1, 0},
        {"cancel", 3, 1, tHudChoice::kSoundDecide, false, kCancel, 2, 1},
        {"both: cancel wins", 3, 1, tHudChoice::kSoundDecide, false, kDecide | kCancel, 2, 1},
        {"both, cancel disabled", 3, 1, tHudChoice::kSoundDecide, true, kDecide | kCancel, 1, 0},
        {"cancel disabled", 3, 1, tHudChoice::kSoundDecide, true, kCancel, 0, -1},
        {"an answer with the cancel sound", 3, 1, tHudChoice::kSoundCancel, false, kDecide, 1, 1},
        {"an answer with its own sound", 3, 1, 0, false, kDecide, 1, 2},
        {"one answer decides", 1, 0, tHudChoice::kSoundDecide, false, kDecide, 1, 0},
        {"one answer cancels", 1, 0, tHudChoice::kSoundDecide, false, kCancel, 2, 1},
        {"no answer ignores decide", 0, 0, 0, false, kDecide, 0, -1},
        {"no answer ignores cancel", 0, 0, 0, false, kCancel, 0, -1},
        {"a cursor past the list decides", 3, 9, tHudChoice::kSoundCancel, false, kDecide, 1, 0},
    };
    for (const Case& c : cases) {
        tHudChoice* choice = makeChoice(c.answers);
        choice->mCursor = c.cursor;
        choice->mCancelDisabled = c.cancelDisabled ? 1 : 0;
        if (c.answers > 0) {
            const int16_t sound = c.sound == 0 ? static_cast<int16_t>(mOwnSound) : c.sound;
            // For the cursor at 9 the sound goes to answer 0. That case still expects the decide
            // sound, so a cursor past the list does not borrow the first answer's sound.
            EXPECT_TRUE(choice->setAnswerSound(c.cursor < c.answers ? c.cursor : 0, sound)) << c.what;
        }
        // The press comes in the choice's first frame, so input does not wait for the pop-in to
        // finish.
        const std::vector<uint16_t> sounds = frame(*choice, 0, c.pressed);
        EXPECT_EQ(choice->getResult(), c.result) << c.what;
        const uint16_t ids[] = {mDecideSound, mCancelSound, mOwnSound};
        EXPECT_EQ(sounds, c.want < 0 ? std::vector<uint16_t>{} : std::vector<uint16_t>{ids[c.want]})
            << c.what;
        EXPECT_EQ(choice->mCursor, c.cursor) << c.what;
        if (c.result != 0) {
            // The result holds: later presses change nothing.
            EXPECT_TRUE(frame(*choice, kUp, kDecide | kCancel).empty()) << c.what;
            EXPECT_EQ(choice->getResult(), c.result) << c.what;
            EXPECT_EQ(choice->mCursor, c.cursor) << c.what;
        }
        choice->kill();
    }
}

TEST_F(HudChoiceTest, ClosingShrinksItAwayAndStopsTheInput) {
    tHudChoice* choice = makeChoice(2);
    // The box has to be at full size first, since the shrink starts from the current scale and a
    // run from 1 to 0 is checked below.
    for (int i = 0; i < 41; ++i) frame(*choice);
    ASSERT_EQ(choice->mScale[0].mCurrent, 1.0f);
    mHud->mLockRequest = 0;
    frame(*choice);
    EXPECT_EQ(mHud->mLockRequest, 1) << "input taken while open";

    frame(*choice, 0, kDecide);
    // The flag goes with the shrink: the end of the pop-in leaves the choice alive, while the end
    // of the shrink kills it.
    EXPECT_TRUE(choice->mHudF & tHudBase::HUDF_SCALEEND);
    for (int axis = 0; axis < 2; ++axis) {
        const auto& scale = choice->mScale[axis];
        EXPECT_EQ(scale.mMode, Vx::iEasing::Normal);
        EXPECT_EQ(scale.mKind, Vx::iEasing::Back);
        EXPECT_EQ(scale.mDuration, 24.0f);
        EXPECT_EQ(scale.mStart, 1.0f);
        EXPECT_EQ(scale.mEnd, 0.0f);
    }
    mHud->mLockRequest = 0;
    // The shrink's 24 frames, then the frame that shows its end kills the choice.
    for (int i = 0; i < 24; ++i) {
        EXPECT_TRUE(frame(*choice, kDown, kCancel).empty());
        ASSERT_EQ(choice->getState(), Vx::Task::STATE_NEW) << i;
    }
    EXPECT_EQ(mHud->mLockRequest, 0) << "no input once answered";
    EXPECT_EQ(choice->mCursor, 0);
    EXPECT_EQ(choice->getResult(), tHudChoice::RESULT_DECIDED);
    // This is the 25th frame after the answer: 24 for the easing and one that reaches 0.
    frame(*choice);
    EXPECT_EQ(choice->mScale[0].mCurrent, 0.0f);
    EXPECT_GE(choice->getState(), Vx::Task::STATE_DYING);

    // Answered before it popped in at all: a scale of 0 stops at once and the choice goes.
    tHudChoice* early = makeChoice(2);
    frame(*early, 0, kCancel);
    EXPECT_EQ(early->getResult(), tHudChoice::RESULT_CANCELLED);
    EXPECT_GE(early->getState(), Vx::Task::STATE_DYING);
}

TEST_F(HudChoiceTest, AnOpenDebugMenuTakesTheInput) {
    tHudChoice* choice = makeChoice(3);
    EXPECT_TRUE(choice->isMouseTarget());
    Vx::cDebugMenuRoot tree;
    mDebugMenu->setCurrentTree(&tree);
    mHud->mLockRequest = 0;
    EXPECT_TRUE(frame(*choice, kDown, kDecide).empty());
    EXPECT_EQ(choice->mCursor, 0);
    EXPECT_EQ(choice->getResult(), tHudChoice::RESULT_OPEN);
    EXPECT_EQ(mHud->mLockRequest, 0);
    EXPECT_FALSE(choice->isMouseTarget());
    // The menu was given the address of a local tree, so it is taken out again before the test
    // ends. This also hands the input back to the choice.
    mDebugMenu->setCurrentTree(nullptr);
    choice->mHudF |= tHudBase::HUDF_MOUSEOVER_DISABLE;
    EXPECT_FALSE(choice->isMouseTarget());
    choice->mHudF &= ~tHudBase::HUDF_MOUSEOVER_DISABLE;
    frame(*choice, 0, kCancel);
    EXPECT_FALSE(choice->isMouseTarget()) << "answered";
}

TEST_F(HudChoiceTest, AnswersStackBelowTheTextUnderTheHighlight) {
    tHudChoice* choice = makeChoice(3);
    // Long enough to pass the highlight's 256, so that this answer sets the width of the box.
    const std::string wide(32, 'A');
    tHudFont* answers[3] = {};
    for (int i = 0; i < 3; ++i) answers[i] = choice->getAnswer(i)->mpWidget;
    answers[1]->setText(wide);
    // This offset makes the first answer's row 28 + 4 high.
    answers[0]->mCenterOffset.y = 4.0f;
    frame(*choice);
    tHudFont* text = choice->getTextWidget();
    const float top = kOut + kMarginY;
    EXPECT_FLOAT_EQ(text->mPos[1].mCurrent, top);
    // Text 28, gap 16; the first answer's centre offset pulls the list up by half of it.
    const float y0 = top + 28.0f + 16.0f - 2.0f;
    // The answers start at top + 42, top + 90 and top + 134: rows of 32 and 28 with gaps of 16
    // between them.
    EXPECT_FLOAT_EQ(answers[0]->mPos[1].mCurrent, y0);
    EXPECT_FLOAT_EQ(answers[1]->mPos[1].mCurrent, y0 + 28.0f + 4.0f + 16.0f);
    EXPECT_FLOAT_EQ(answers[2]->mPos[1].mCurrent, y0 + 28.0f + 4.0f + 16.0f + 28.0f + 16.0f);
    // The box around the text (as wide as the highlight), a gap, then the answers.
    const float boxHeight = 2 * kOut + 28.0f + 2 * kMarginY;
    EXPECT_FLOAT_EQ(choice->mHeight, boxHeight + 16.0f + (28.0f + 4.0f + 16.0f) + (28.0f + 16.0f) + 28.0f);
    EXPECT_FLOAT_EQ(choice->mWidth, 2 * kOut + answers[1]->mWidth + 2 * kMarginX);
    ASSERT_GT(answers[1]->mWidth, 256.0f);

    Vx::tHudTexture* highlight = choice->getHighlight();
    EXPECT_EQ(highlight->getParent(), answers[0]);
    // This is half of the centre offset of 4; the second answer has no offset, so its highlight
    // sits at 0.
    EXPECT_FLOAT_EQ(highlight->mPos[1].mCurrent, 2.0f);
    EXPECT_TRUE(highlightShown(*choice));
    frame(*choice, kDown);
    EXPECT_EQ(highlight->getParent(), answers[1]);
    EXPECT_FLOAT_EQ(highlight->mPos[1].mCurrent, 0.0f);
    // A cursor the caller put past the list hides the highlight.
    choice->mCursor = 3;
    frame(*choice);
    EXPECT_FALSE(highlightShown(*choice));

    // A narrow choice is as wide as its highlight; without a question the answers start at
    // the top.
    tHudChoice* bare = makeChoice(1, "");
    // An empty question takes up neither its line nor the gap below it, so the answer stands where
    // the text would.
    frame(*bare);
    EXPECT_FLOAT_EQ(bare->mWidth, 2 * kOut + 256.0f + 2 * kMarginX);
    EXPECT_FLOAT_EQ(bare->getAnswer(0)->mpWidget->mPos[1].mCurrent, top);
    tHudChoice* none = makeChoice(0);
    frame(*none);
    EXPECT_FALSE(highlightShown(*none));
}

TEST_F(HudChoiceTest, AnAnswerSoundPastTheListIsRefused) {
    tHudChoice* choice = makeChoice(3);
    mark();
    // With three answers, 3 is the first bad index; the message gives it against the last good
    // one, 2.
    EXPECT_FALSE(choice->setAnswerSound(3, 5));
    EXPECT_FALSE(choice->setAnswerSound(-1, 5));
    EXPECT_TRUE(yoha::test::contains(logSinceMark(), "hudChoice_setSound: Answer index overflow 3/2"))
        << logSinceMark();
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(choice->getAnswer(i)->mSound, tHudChoice::kSoundDecide);
}

TEST_F(HudChoiceTest, TheMouseOverAnAnswerMovesTheCursor) {
    tHudChoice* choice = makeChoice(3);
    frame(*choice);
    mHud->mMouseOver = 1;
    mHud->mMouseOverId[0] = choice->getAnswer(2)->mpWidget->getId();
    EXPECT_EQ(frame(*choice), std::vector<uint16_t>{mCursorSound});
    EXPECT_EQ(choice->mCursor, 2);
    // The hover wins over the pad in the same frame.
    frame(*choice, kUp);
    EXPECT_EQ(choice->mCursor, 2);
    // The question is not an answer, so hovering it leaves the cursor to the pad and up takes 2 to
    // 1.
    mHud->mMouseOverId[0] = choice->getTextWidget()->getId();
    frame(*choice, kUp);
    EXPECT_EQ(choice->mCursor, 1);
}

TEST_F(HudChoiceTest, TheMouseFindsAnAnswerAcrossTheWholeBox) {
    tHudChoice* choice = makeChoice(3);
    for (int i = 0; i < 41; ++i) frame(*choice);
    for (size_t i = 0; i < 3; ++i) {
        // The answers are widgets of their own that frame() does not update. The hit test needs
        // their places on screen, so they are run after the choice has laid them out.
        choice->getAnswer(i)->mpWidget->updateA();
        choice->getAnswer(i)->mpWidget->updateC();
    }
    // 200 high around 360: the second answer's row is 368-396; the box reaches x = 786 while
    // the short answer's own text ends near the middle.
    ASSERT_FLOAT_EQ(choice->mHeight, 200.0f);
    // The height is 20 + 28 + 16 + 44 + 44 + 28 + 20, and a width of 292 around 640 spans 494 to
    // 786.
    ASSERT_FLOAT_EQ(choice->mWidth, 292.0f);
    struct Case {
        Vx::Vec2 cursor;
        int want;  // answer index, -1 none
    };
    // The rows are 324-352, 368-396 and 412-440. So x = 500 is just inside the left edge of the
    // first row, y = 300 is level with the question, and x = 800 is past the right edge.
    const Case cases[] = {{{780.0f, 382.0f}, 1},
                          {{500.0f, 340.0f}, 0},
                          {{700.0f, 420.0f}, 2},
                          {{780.0f, 300.0f}, -1},
                          {{800.0f, 382.0f}, -1}};
    for (const Case& c : cases) {
        tHudBase::HIT_QUERY_T query;
        query.mpCursor = &c.cursor;
        const bool hit = choice->hitTest(query);
        EXPECT_EQ(hit, c.want >= 0) << c.cursor.x << "," << c.cursor.y;
        EXPECT_EQ(query.mpBest, c.want >= 0 ? choice->getAnswer(c.want)->mpWidget : nullptr)
            << c.cursor.x << "," << c.cursor.y;
    }
    // The editor's query tests the box itself.
    tHudBase::HIT_QUERY_T any;
    const Vx::Vec2 inside(640.0f, 300.0f);
    // The point is level with the question, where the plain query above finds no answer; with this
    // flag the box itself is the hit.
    any.mbAny = true;
    any.mpCursor = &inside;
    EXPECT_TRUE(choice->hitTest(any));
    EXPECT_EQ(any.mpBest, choice);
}

TEST_F(HudChoiceTest, KillTakesEveryChildWithIt) {
    tHudChoice* choice = makeChoice(2);
    std::vector<tHudBase*> children;
    // Collected before the kill, since the choice lets go of its children then. The question, two
    // answers and the highlight make four.
    choice->collectChildren(children);
    ASSERT_EQ(children.size(), 4u);
    choice->kill();
    // Killing marks the widgets but does not free them at once, so these pointers can still be
    // read.
    for (tHudBase* child : children) EXPECT_GE(child->getState(), Vx::Task::STATE_DYING);
    EXPECT_EQ(choice->getAnswerCount(), 0u);
    EXPECT_EQ(choice->getHighlight(), nullptr);
}

}  // namespace
