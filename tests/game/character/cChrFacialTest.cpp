/*
 * Drives a character's face through its per-frame update and checks what it leaves on the
 * animation layers, the eye material and the neck and head joints. The fixture registers small
 * facial animations, makes a puppet and starts it with a frame time of 1, so one update is one
 * game frame and expected values can be counted by hand. Tests set character flags or a held slot,
 * call update, then read layer 2 for the face and layer 3 for the mouth. Expression, blink timer
 * and wink pass carry over between updates, so the order of steps inside a test matters.
 */
#include "character/cChrFacial.h"

#include <gtest/gtest.h>

#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "ChrSoundWorld.h"
#include "character/cChrSpeak.h"
#include "character/tCharacter.h"
#include "model/cAnimation.h"
#include "system/Hash.h"

namespace yoha::test {
namespace {

using C = tCharacter;

// A held head pose of 30 animation frames (60 game frames).
tools::ANM_DESC_T face() {
    tools::ANM_DESC_T a;
    a.frameRate = 30.0f;
    a.frameCount = 30;
    tools::ANM_TRACK_T t;
    t.name = "Head:r";
    t.kind = 0;
    t.floats = 4;
    // One key of four floats, the identity rotation in x, y, z, w order, so the head stays at rest
    // for the whole length.
    t.keys = {0.0f, 0.0f, 0.0f, 1.0f};
    a.tracks.push_back(t);
    return a;
}

// The hash is cast to a signed value because the animation ids and record fields it is compared
// with are signed.
int32_t id(const char* name) {
    return static_cast<int32_t>(Vx::hashString(name));
}

// Holds one puppet and a borrowed pointer to its face. The pointer is fetched once and stays in
// use after a test swaps the puppet's model, because the face belongs to the character and not to
// the model.
class ChrFacialTest : public ChrSoundWorld {
protected:
    // The animations are queued in the constructor because gtest runs it before SetUp, where the
    // base world is built and the puppet is made.
    ChrFacialTest() {
        for (const char* name : {"Anm_Facial_Base", "Anm_Facial_Base_Talk", "Anm_Facial_Ikari",
                                 "Anm_Facial_Down", "Anm_Facial_Nothing"})
            mExtraAnimations.emplace_back(name, face());
    }
    void SetUp() override {
        ChrSoundWorld::SetUp();
        mPuppet = makePuppet();
        // A fatal failure here leaves SetUp and gtest then skips the test body, so no test runs
        // with a null puppet.
        ASSERT_NE(mPuppet, nullptr);
        mPuppet->setFrameDelta(1.0f);
        mFacial = mPuppet->getFacial();
    }
    // Looks the layer up again at each call, so after a model change it gives the layer of the
    // puppet's present model. The result is dereferenced unchecked: ask for an index only while
    // the model has that layer.
    Vx::cPartsAnimation& layer(uint8_t index) { return *mPuppet->findAnimationLayer(index); }
    // Frames of update until the blink count moves, at most limit.
    int framesToBlink(int limit) {
        // The count is compared with its value on entry, so the helper can be called repeatedly in
        // one test. It returns 1 when the very first update blinks and -1 when limit updates pass
        // without a blink.
        const uint32_t before = mFacial->mFace.mBlinkCount;
        for (int i = 1; i <= limit; ++i) {
            mFacial->update(*mPuppet);
            if (mFacial->mFace.mBlinkCount != before) return i;
        }
        return -1;
    }

    tCharacter* mPuppet = nullptr;
    cChrFacial* mFacial = nullptr;
};

TEST_F(ChrFacialTest, RegistrationFillsTheSlotsAndDeadFallsBackToDown) {
    const auto* base = mFacial->findRecord(0);
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(base->mFace, id("Anm_Facial_Base"));
    EXPECT_EQ(base->mTalk, id("Anm_Facial_Base_Talk"));
    ASSERT_NE(mFacial->findRecord(2), nullptr);
    // Slot 2 gets a talk animation from the preset and no face, which shows that a record may be
    // half filled, with 0 standing for the empty half.
    EXPECT_EQ(mFacial->findRecord(2)->mTalk, id(tools::kPresetFacial));
    EXPECT_EQ(mFacial->findRecord(2)->mFace, 0);
    ASSERT_NE(mFacial->findRecord(cChrFacial::SLOT_DEAD), nullptr);
    EXPECT_EQ(mFacial->findRecord(cChrFacial::SLOT_DEAD)->mFace, id("Anm_Facial_Down"));
    // Base and Base_Talk share one record and Nothing adds none, so the names give Base, Ikari and
    // Down; Warai comes from the preset and Dead from the fallback, which makes five.
    EXPECT_EQ(mFacial->mExpressions.size(), 5u) << "Base, Warai, Ikari, Down and Dead";
    EXPECT_TRUE(mPuppet->mModel->getAnimationTable().contains(id("Anm_Facial_Nothing")))
        << "registered though it names no slot";
}

TEST_F(ChrFacialTest, ExpressionFollowsTheStateUnlessHeld) {
    struct CASE_T {
        uint32_t mChrFlag;
        uint32_t mActFlag;
        uint8_t mExpression;
    };
    // The rows fix the precedence when several flags are set: dead beats down, down beats damage,
    // damage beats attack, and no flag at all gives the base face.
    const CASE_T cases[] = {
        {0, 0, cChrFacial::SLOT_BASE},
        {0, C::ACT_FLAG_ATTACK, cChrFacial::SLOT_IKARI},
        {0, C::ACT_FLAG_DAMAGE | C::ACT_FLAG_ATTACK, cChrFacial::SLOT_DAMAGE},
        {0, C::ACT_FLAG_DOWN | C::ACT_FLAG_DAMAGE, cChrFacial::SLOT_DOWN},
        {C::CHR_FLAG_DEAD, C::ACT_FLAG_DOWN, cChrFacial::SLOT_DEAD},
    };
    for (const CASE_T& c : cases) {
        // The rows share one puppet, so the flags of the row before are cleared first; otherwise a
        // leftover flag of higher rank would decide the next row.
        mPuppet->clearFlag(0, C::CHR_FLAG_DEAD);
        mPuppet->clearFlag(1, C::ACT_FLAG_ATTACK | C::ACT_FLAG_DAMAGE | C::ACT_FLAG_DOWN);
        mPuppet->setFlag(0, c.mChrFlag);
        mPuppet->setFlag(1, c.mActFlag);
        EXPECT_EQ(mFacial->chooseExpression(*mPuppet), c.mExpression) << c.mChrFlag << " " << c.mActFlag;
    }
    // Held by the script: "Base" first, then whatever the script sets, whatever the state.
    mFacial->mFlags |= cChrFacial::FLAG_HELD;
    // The dead and down flags of the last row are still set here, so getting the base slot shows
    // that holding overrides the state.
    EXPECT_EQ(mFacial->chooseExpression(*mPuppet), cChrFacial::SLOT_BASE);
    mFacial->mExpression = 2;
    EXPECT_EQ(mFacial->chooseExpression(*mPuppet), 2);
    mFacial->mFlags &= ~cChrFacial::FLAG_HELD;
    // Nothing was reset while the face was held, so releasing it falls straight back to the
    // state's own choice, which is still dead.
    EXPECT_EQ(mFacial->chooseExpression(*mPuppet), cChrFacial::SLOT_DEAD) << "released";
    mPuppet->mAction = cChrFacial::kHeldAction;
    EXPECT_EQ(mFacial->chooseExpression(*mPuppet), cChrFacial::SLOT_BASE) << "the held action starts over";
}

TEST_F(ChrFacialTest, NewExpressionsJumpToTheirTailAndBlinksReplayThem) {
    // Blinking is off because the blink timer starts at 0: the first update would otherwise blink
    // and replay the face from frame 0, hiding the jump to the tail.
    mFacial->mFlags |= cChrFacial::FLAG_NO_BLINK;
    mFacial->update(*mPuppet);
    Vx::cAnimation& face = layer(2).getCurrent();
    EXPECT_EQ(face.mId, id("Anm_Facial_Base"));
    // A newly chosen face starts 6 frames before its end, so its final pose is reached almost at
    // once instead of playing the whole animation.
    EXPECT_FLOAT_EQ(face.mFrame, face.getLength() - 6.0f);

    mPuppet->setFlag(1, C::ACT_FLAG_ATTACK);
    mFacial->update(*mPuppet);
    EXPECT_EQ(layer(2).getCurrent().mId, id("Anm_Facial_Ikari"));
    EXPECT_FLOAT_EQ(layer(2).getCurrent().mFrame, layer(2).getCurrent().getLength() - 6.0f);

    // "Damage" has no record: both layers stay as they are.
    mPuppet->setFlag(1, C::ACT_FLAG_DAMAGE);
    mFacial->update(*mPuppet);
    EXPECT_EQ(layer(2).getCurrent().mId, id("Anm_Facial_Ikari"));

    // A blink without a UV wink replays the face from its start.
    mPuppet->clearFlag(1, C::ACT_FLAG_DAMAGE | C::ACT_FLAG_ATTACK);
    // This update takes the face back to Base first. The blink that follows then happens with no
    // change of expression, so a frame of 0 can come only from the replay and not from a new face
    // starting.
    mFacial->update(*mPuppet);
    mFacial->mFlags &= ~cChrFacial::FLAG_NO_BLINK;
    // With a frame time of 1, a timer of 1 runs out in the next update, so the blink comes there
    // without waiting for a drawn interval.
    mFacial->mFace.mBlinkTimer = 1.0f;
    mFacial->update(*mPuppet);
    EXPECT_EQ(layer(2).getCurrent().mId, id("Anm_Facial_Base"));
    EXPECT_FLOAT_EQ(layer(2).getCurrent().mFrame, 0.0f);
}

// The twelve named slots and a slot past them that a script fills behave alike.
TEST_F(ChrFacialTest, ExpressionTableKeepsNamedAndScriptSlots) {
    cChrFacial::cExpressionTable table;
    // Asking through find makes no record, for a named slot or for a later one; the index operator
    // does. The size check at the end depends on that difference.
    EXPECT_EQ(table.find(3), nullptr);
    EXPECT_EQ(table.find(40), nullptr);
    table[3].mFace = 7;
    table[40].mTalk = 9;
    // A slot asked for by index for the first time comes back with both ids 0. The record is
    // copied, so the checks below do not depend on where the table keeps it.
    const cChrFacial::RECORD_T made = table[41];
    EXPECT_EQ(made.mFace, 0);
    EXPECT_EQ(made.mTalk, 0);
    table[3];
    table[40];
    ASSERT_NE(table.find(3), nullptr);
    EXPECT_EQ(table.find(3)->mFace, 7) << "asking again keeps the record";
    ASSERT_NE(table.find(40), nullptr);
    EXPECT_EQ(table.find(40)->mTalk, 9);
    EXPECT_EQ(table.find(4), nullptr);
    // The three are 3, 40 and 41. Looking for slot 4 added nothing, and indexing 3 and 40 a second
    // time made no second record.
    EXPECT_EQ(table.size(), 3u);

    // A face the script holds on such a slot plays its record.
    mFacial->mExpressions[40] = {id("Anm_Facial_Ikari"), 0};
    // FLAG_HELD_INIT is set along with FLAG_HELD so that the hold counts as already begun. With
    // FLAG_HELD alone the first choice would go back to the base slot and slot 40 would not be
    // played.
    mFacial->mFlags |= cChrFacial::FLAG_HELD | cChrFacial::FLAG_HELD_INIT | cChrFacial::FLAG_NO_BLINK;
    mFacial->mExpression = 40;
    mFacial->update(*mPuppet);
    EXPECT_EQ(layer(2).getCurrent().mId, id("Anm_Facial_Ikari"));
}

// The face keeps the layers it found; a new model, a model that gains its layers later and no
// model at all each send it looking again.
TEST_F(ChrFacialTest, TheFaceFindsTheLayersOfEachNewModel) {
    mFacial->mFlags |= cChrFacial::FLAG_NO_BLINK;
    mFacial->update(*mPuppet);
    // This reference keeps the first model alive after the puppet lets go of it, so its layers can
    // still be read below to show that later updates leave them alone.
    const std::shared_ptr<Vx::cModel> old = mPuppet->mModel;
    ASSERT_EQ(layer(2).getCurrent().mId, id("Anm_Facial_Base"));

    ASSERT_TRUE(mPuppet->loadModel(modelPath()));
    // The animations are registered again because they belong to the model's own table; the new
    // model must know the Ikari face before it can play it.
    mPuppet->registAnimationDataFromDatabase();
    ASSERT_NE(mPuppet->mModel, old);
    mPuppet->setFlag(1, C::ACT_FLAG_ATTACK);
    mFacial->update(*mPuppet);
    EXPECT_EQ(layer(2).getCurrent().mId, id("Anm_Facial_Ikari")) << "on the new model";
    // The face layer that the puppet calls 2 is parts animation 1 on the model, so this reads the
    // same layer as layer(2) did before the swap.
    EXPECT_EQ(old->getPartsAnimation(1)->getCurrent().mId, id("Anm_Facial_Base")) << "the old one is left";

    // A model without layers yet: nothing plays until it has them.
    std::shared_ptr<Vx::cModel> bare = Vx::cModel::createFromFile(modelPath());
    ASSERT_NE(bare, nullptr);
    mPuppet->mModel = bare;
    mPuppet->registAnimationDataFromDatabase();
    mPuppet->clearFlag(1, C::ACT_FLAG_ATTACK);
    // The expression changes to Base while the model has no layers, so the face must get through
    // an update that finds nothing to play on.
    mFacial->update(*mPuppet);
    // Three parts animations are needed for the puppet's layers 2 and 3 to exist, since its layer
    // 2 is the model's parts animation 1. The flag set next changes the expression, which gives
    // the new layer something to start.
    for (int i = 0; i < 3; ++i) bare->addPartsAnimation();
    mPuppet->setFlag(1, C::ACT_FLAG_ATTACK);
    mFacial->update(*mPuppet);
    EXPECT_EQ(layer(2).getCurrent().mId, id("Anm_Facial_Ikari")) << "the layer added later";

    // No model: the layers of the dropped one are not touched.
    bare.reset();
    // The test's reference went just before, and the puppet's goes here. The next update must
    // therefore not use layer pointers remembered from that model.
    mPuppet->mModel.reset();
    mPuppet->clearFlag(1, C::ACT_FLAG_ATTACK);
    mFacial->update(*mPuppet);
    // The choice of face goes on without a model: the current id still moves from Ikari to Base,
    // though there is no layer to play it.
    EXPECT_EQ(mFacial->mFace.mCurrent, id("Anm_Facial_Base"));
}

// The face keeps the eye material's scroll with the layers: a new model gets the wink, the
// old one keeps where it was.
TEST_F(ChrFacialTest, TheWinkSlidesTheEyeOfEachNewModel) {
    mFacial->setupUvWink(*mPuppet, "Mat_Eye",
                         Vx::cRangeValue<Vx::Vec2>(Vx::Vec2(0.0f, 0.0f), Vx::Vec2(0.5f, 0.25f)));
    ASSERT_TRUE(mFacial->mFace.mWink.has_value());
    // The material is kept as an index, not a pointer, so the same number finds the eye on the old
    // and the new model.
    const size_t eye = static_cast<size_t>(mFacial->mFace.mWink->mMaterial);
    for (int i = 0; i < 3; ++i) mFacial->update(*mPuppet);  // the blink, then two frames of the pass
    const std::shared_ptr<Vx::cModel> old = mPuppet->mModel;
    const float oldU = old->mMaterials[eye].mScroll[0];
    // The blink's frame and the one after it leave the eye at 0; the third update is the first
    // step of the 8-frame pass, where the progress is 1/8 and the slide 0.5 * 2 * 0.125 = 0.125.
    EXPECT_NEAR(oldU, 0.125f, 1e-4f);

    ASSERT_TRUE(mPuppet->loadModel(modelPath()));
    mPuppet->registAnimationDataFromDatabase();
    ASSERT_NE(mPuppet->mModel, old);
    mFacial->update(*mPuppet);
    // The pass is not restarted by the swap: the fourth update is its second step, 2/8, and puts
    // the new model's eye at 0.25.
    EXPECT_NEAR(mPuppet->mModel->mMaterials[eye].mScroll[0], 0.25f, 1e-4f) << "on the new model";
    EXPECT_EQ(old->mMaterials[eye].mScroll[0], oldU) << "the old one is left";
}

TEST_F(ChrFacialTest, BlinksComeWithinTheIntervalAndStopWhenTurnedOff) {
    ASSERT_EQ(framesToBlink(1), 1) << "the timer starts at 0";
    for (int i = 0; i < 6; ++i) {
        // The limit of 300 lies above the longest interval, so a missing blink returns -1 and
        // fails the lower bound instead of passing unnoticed.
        const int gap = framesToBlink(300);
        EXPECT_GE(gap, 90);
        EXPECT_LE(gap, 240);
    }
    for (uint32_t bit : {1u << 7, 1u << 8}) {
        mFacial->mFlags |= bit;
        // 300 frames are more than the 240 that a drawn interval may last, so silence over that
        // span shows that the flag holds the blink back.
        EXPECT_EQ(framesToBlink(300), -1) << bit;
        mFacial->mFlags &= ~bit;
    }
}

TEST_F(ChrFacialTest, UvWinkSlidesTheEyeToItsMaximumAndBack) {
    mFacial->setupUvWink(*mPuppet, "Mat_Eye",
                         Vx::cRangeValue<Vx::Vec2>(Vx::Vec2(0.0f, 0.0f), Vx::Vec2(0.5f, 0.25f)));
    ASSERT_TRUE(mFacial->mFace.mWink.has_value());
    const auto& eye = mPuppet->mModel->mMaterials[static_cast<size_t>(mFacial->mFace.mWink->mMaterial)];
    mFacial->update(*mPuppet);  // blinks at once
    const int32_t playing = layer(2).getCurrent().mId;
    // The face's place is noted just after the blink. Without a wink the blink would have replayed
    // the face from frame 0; with one, the eye moves and the layer is left alone.
    const float frame = layer(2).getCurrent().mFrame;
    // The easing starts moving on the frame after the blink, then runs its 8 frames.
    const float expectedU[] = {0.0f, 0.0f, 0.125f, 0.25f, 0.375f, 0.5f, 0.375f, 0.25f, 0.125f, 0.0f};
    for (size_t i = 0; i < std::size(expectedU); ++i) {
        EXPECT_NEAR(eye.mScroll[0], expectedU[i], 1e-4f) << i;
        EXPECT_NEAR(eye.mScroll[1], expectedU[i] * 0.5f, 1e-4f) << i;
        mFacial->update(*mPuppet);
    }
    EXPECT_EQ(layer(2).getCurrent().mId, playing);
    EXPECT_FLOAT_EQ(layer(2).getCurrent().mFrame, frame) << "the face did not restart";

    mark();
    // An unknown material name logs one message and returns without replacing the wink that was
    // set up before.
    mFacial->setupUvWink(*mPuppet, "Mat_Gone", Vx::cRangeValue<Vx::Vec2>());
    EXPECT_EQ(countInLog("cChrFacial::setupUvWink: Material Not Found Mat_Gone"), 1u);
    EXPECT_TRUE(mFacial->mFace.mWink.has_value()) << "the earlier wink stays";
}

// Every later blink, drawn from the interval on a frame that changes nothing else, closes the
// eye again as the first does, with the face layer left playing.
TEST_F(ChrFacialTest, EachBlinkOfAUvWinkSlidesTheEyeAndDrawsTheNextInterval) {
    // Equal ends leave one possible draw, so a blink comes after exactly 12 updates and the table
    // below can cover a full interval.
    mFacial->mBlinkInterval = Vx::cRangeValue<uint16_t>(12, 12);
    mFacial->setupUvWink(*mPuppet, "Mat_Eye",
                         Vx::cRangeValue<Vx::Vec2>(Vx::Vec2(0.0f, 0.0f), Vx::Vec2(0.5f, 0.25f)));
    ASSERT_TRUE(mFacial->mFace.mWink.has_value());
    const auto& eye = mPuppet->mModel->mMaterials[static_cast<size_t>(mFacial->mFace.mWink->mMaterial)];
    mFacial->update(*mPuppet);  // the first blink
    const int32_t playing = layer(2).getCurrent().mId;
    const float frame = layer(2).getCurrent().mFrame;
    // From a blink: shut over the pass's first half, open again, then still until the next.
    const float expectedU[] = {0.0f,   0.0f,  0.125f, 0.25f, 0.375f, 0.5f,
                               0.375f, 0.25f, 0.125f, 0.0f,  0.0f,   0.0f};
    for (uint32_t blink = 2; blink <= 4; ++blink) {
        SCOPED_TRACE(testing::Message() << "blink " << blink);
        // Index 0 is the blink's own frame, already run, so 11 updates cover the rest and the
        // twelfth, after this loop, must be the next blink.
        for (size_t i = 1; i < std::size(expectedU); ++i) {
            mFacial->update(*mPuppet);
            EXPECT_EQ(mFacial->mFace.mBlinkCount, blink - 1) << i;
            EXPECT_NEAR(eye.mScroll[0], expectedU[i], 1e-4f) << i;
            EXPECT_NEAR(eye.mScroll[1], expectedU[i] * 0.5f, 1e-4f) << i;
        }
        mFacial->update(*mPuppet);
        EXPECT_EQ(mFacial->mFace.mBlinkCount, blink);
        EXPECT_FLOAT_EQ(mFacial->mFace.mBlinkTimer, 12.0f) << "the next interval";
        EXPECT_TRUE(mFacial->mFace.mWink->mEasing.isActive()) << "a new pass";
        EXPECT_NEAR(eye.mScroll[0], expectedU[0], 1e-4f);
    }
    EXPECT_EQ(layer(2).getCurrent().mId, playing);
    EXPECT_FLOAT_EQ(layer(2).getCurrent().mFrame, frame) << "the face did not restart";
}

// The wink's own pass is stepped in place, for any length and frame time (a pass too short to
// run shows its start); a pass of any other curve or mode that a script starts on the wink's
// easing runs as the easing runs it.
TEST_F(ChrFacialTest, AWinkPassOfAnyCurveSlidesTheEyeAsItsEasingRuns) {
    struct CASE_T {
        uint8_t mMode;
        uint8_t mKind;
        float mDuration = 8.0f;
        float mDelta = 1.0f;
    };
    // The lengths and frame times are chosen so that steps do not land evenly on the end: 2.5 into
    // 8 gives 2.5, 5, 7.5 and then overshoots. Zero lengths, with and without a frame time, cover
    // a pass that has nothing to run.
    const CASE_T cases[] = {
        {Vx::iEasing::Normal, Vx::iEasing::Linear},
        {Vx::iEasing::Normal, Vx::iEasing::Linear, 5.5f, 0.75f},
        {Vx::iEasing::Normal, Vx::iEasing::Linear, 8.0f, 2.5f},
        {Vx::iEasing::Normal, Vx::iEasing::Linear, 0.0f, 1.0f},
        {Vx::iEasing::Normal, Vx::iEasing::Linear, 0.0f, 0.0f},
        {Vx::iEasing::Normal, Vx::iEasing::Add},
        {Vx::iEasing::Normal, Vx::iEasing::Sub},
        {Vx::iEasing::Repeat, Vx::iEasing::Linear},
        {Vx::iEasing::Loop, Vx::iEasing::Linear},
    };
    // A blink would start a pass of its own on the same easing and overwrite the one that the case
    // has started.
    mFacial->mFlags |= cChrFacial::FLAG_NO_BLINK;
    mFacial->setupUvWink(*mPuppet, "Mat_Eye",
                         Vx::cRangeValue<Vx::Vec2>(Vx::Vec2(0.0f, 0.0f), Vx::Vec2(0.5f, 0.25f)));
    ASSERT_TRUE(mFacial->mFace.mWink.has_value());
    const auto& eye = mPuppet->mModel->mMaterials[static_cast<size_t>(mFacial->mFace.mWink->mMaterial)];
    mFacial->update(*mPuppet);
    for (const CASE_T& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << int(c.mMode) << " kind " << int(c.mKind) << " length "
                                        << c.mDuration << " delta " << c.mDelta);
        mPuppet->setFrameDelta(c.mDelta);
        // A separate easing is played with the same arguments and stepped by the same frame time,
        // and serves as the reference for the value and for when the pass ends.
        Vx::cEasing<float> expected;
        expected.play(c.mMode, c.mDuration, c.mKind, 2.0f, 0.0f, 1.0f, true);
        mFacial->mFace.mWink->mEasing.play(c.mMode, c.mDuration, c.mKind, 2.0f, 0.0f, 1.0f, true);
        // 20 frames carry the 8-frame passes at a frame time of 1 well beyond their length, so
        // Repeat and Loop are also compared after they come round.
        for (int frame = 0; frame < 20; ++frame) {
            mFacial->update(*mPuppet);
            expected.update(c.mDelta);
            const float v = expected.mCurrent;
            // Folds progress from 0 to 1 into a slide out and back: 0.25 gives 0.5, 0.5 gives 1,
            // and 0.75 gives 0.5 again.
            const float t = v < 0.5f ? 2.0f * v : 1.0f - 2.0f * (v - 0.5f);
            EXPECT_FLOAT_EQ(eye.mScroll[0], 0.5f * t) << frame;
            EXPECT_FLOAT_EQ(eye.mScroll[1], 0.25f * t) << frame;
            EXPECT_FLOAT_EQ(mFacial->mFace.mWink->mEasing.mCurrent, v) << frame;
            EXPECT_EQ(mFacial->mFace.mWink->mEasing.isActive(), expected.isActive()) << frame;
        }
    }
}

TEST_F(ChrFacialTest, MouthMovesWhileSpeakingAndFadesInOverTheBlendIn) {
    mFacial->mFlags |= cChrFacial::FLAG_NO_BLINK;
    mFacial->update(*mPuppet);
    EXPECT_FALSE(layer(3).getCurrent().hasAnimation()) << "silent";

    mPuppet->getSpeak()->addData(std::make_unique<cChrSpeak::cDataFukidashi>("Hi"));
    // Queued speech counts as talking after the speak object has been updated, so this must come
    // before the face is asked.
    mPuppet->getSpeak()->update();
    ASSERT_TRUE(mFacial->isTalking(*mPuppet));
    mFacial->update(*mPuppet);
    EXPECT_EQ(layer(3).getCurrent().mId, id("Anm_Facial_Base_Talk"));
    EXPECT_TRUE(layer(3).getCurrent().mbLoop);
    // The mouth animation starts at weight 0, and the first pass of the loop still reads 0. From
    // there the weight grows by 1/6 a frame, reaching 5/6 at the sixth.
    EXPECT_EQ(layer(3).mWeight, 0.0f);
    for (int i = 1; i <= 6; ++i) {
        mFacial->update(*mPuppet);
        EXPECT_NEAR(layer(3).mWeight, static_cast<float>(i - 1) / 6.0f, 1e-5f) << i;
    }
    mFacial->mTalkBlendIn = 0;
    mFacial->update(*mPuppet);
    EXPECT_EQ(layer(3).mWeight, 0.0f) << "a blend-in of 0 keeps the mouth shut";

    // The speech is still there; the flag alone ends the mouth's animation, which fades over 15
    // frames instead of being cut.
    mFacial->mFlags |= cChrFacial::FLAG_NO_TALK;
    mFacial->update(*mPuppet);
    EXPECT_FALSE(layer(3).getCurrent().hasAnimation()) << "faded out";
    EXPECT_EQ(layer(3).mFadeDuration, 15.0f);
}

TEST_F(ChrFacialTest, NeckAndHeadHooksKeepTheFaceAdditive) {
    // The first update installs both hooks on the model, so it has to run before they can be
    // called by hand below.
    mFacial->update(*mPuppet);
    EXPECT_TRUE(mFacial->mFlags & cChrFacial::FLAG_NECK_HEAD);
    ASSERT_EQ(mFacial->mNeckHead.size(), 2u);
    Vx::cModel& model = *mPuppet->mModel;
    ASSERT_TRUE(model.mPartHook);
    ASSERT_TRUE(model.mAfterAnimationHook);
    // The body turned the head; the face layer turns it again: both turns remain.
    const int32_t head = mFacial->mNeckHead[1].mJoint;
    // Elements 4 to 7 of the joint's local transform are its rotation as a quaternion in x, y, z,
    // w order.
    float* local = model.getJoint(static_cast<uint32_t>(head)).local;
    ASSERT_NE(local, nullptr);
    const float s = 0.70710678f;
    local[4] = 0.0f, local[5] = s, local[6] = 0.0f, local[7] = s;  // 90 degrees about y
    // Called where the body's animation is done and the face layers have yet to run: it puts the
    // joint back to rest, and what it took away returns in the second hook.
    model.mPartHook(model);
    EXPECT_FLOAT_EQ(local[7], 1.0f) << "the face layers start from rest";
    local[4] = s, local[5] = 0.0f, local[6] = 0.0f, local[7] = s;  // the face: 90 degrees about x
    model.mAfterAnimationHook(model);
    // (x 90) (y 90) = (s, 0, 0, s)(0, s, 0, s)
    EXPECT_NEAR(local[4], 0.5f, 1e-5f);
    EXPECT_NEAR(local[5], 0.5f, 1e-5f);
    // The sign of z shows the order of the product. Face times body gives s * s = 0.5, while body
    // times face would give -0.5, with the other three the same.
    EXPECT_NEAR(local[6], 0.5f, 1e-5f);
    EXPECT_NEAR(local[7], 0.5f, 1e-5f);
}

}  // namespace
}  // namespace yoha::test
