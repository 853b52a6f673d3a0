/*
 * Feeds a character's input from a stub pad and from injected slots, then checks the words that
 * come out: buttons, stick, trigger, repeat, recent, rapid and strength. The fixture sets up a
 * running game, one active pad and a matching configuration record that assigns three buttons.
 * Most tests fill a slot or the pad, run one input frame through frame(), and read the results
 * from the character's input object. Slots 1 and 2 last a single frame, so a held button has to be
 * pressed again before each frame. The last test instead drives a joint's rotation through the
 * position update.
 */
#include "character/cChrInput.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "BarePlayer.h"
#include "CharacterWorld.h"
#include "PAD_CONFIG_T.h"
#include "character/tPlayer.h"
#include "device/Model.h"
#include "input/sPad.h"
#include "model/cModel.h"
#include "model/cModelWriter.h"
#include "sConfig.h"
#include "support/ModelFixtures.h"
#include "support/PadStubs.h"
#include "widget/sHud.h"

namespace yoha::test {
namespace {

constexpr float kNan = std::numeric_limits<float>::quiet_NaN();
// Raw pad bits: the directions and two buttons the fixture assigns.
constexpr uint32_t kPadRight = 1u << 18;
// Together with the masks around it, this gives the directions as raw pad bits; mapPadButtons
// turns right, left, up and down into command bits 0x1, 0x2, 0x4 and 0x8.
constexpr uint32_t kPadLeft = 1u << 17;
constexpr uint32_t kPadUp = 1u << 15;
constexpr uint32_t kPadDown = 1u << 16;
constexpr uint32_t kPadA = 1u << 1;
constexpr uint32_t kPadB = 1u << 2;
constexpr uint32_t kPadX = 1u << 3;

// The running game with a camera behind the plane, a pad of the configuration's kind
// (AttackW on pad bit 1, Jump on bit 2, Aburadama on bit 3) and a player.
class InputTest : public CharacterWorld {
protected:
    void SetUp() override {
        CharacterWorld::SetUp();
        // Input is blocked in a game state such as pushed, so the game must be running for the
        // unblocked cases to mean anything.
        mGame->setState(Vx::iProcess::STATE_RUNNING);
        addCamera(Vx::Vec3(0, 0, -500));
        mPads = std::make_unique<Vx::sPad>(std::make_unique<NoPads>());
        auto pad = std::make_unique<StubPad>();
        pad->setName("Test Pad");
        // The plain pointer is taken before the pad moves into the list. It lets tests set buttons
        // on a pad that mPads owns, and is valid until TearDown resets mPads.
        mPad = pad.get();
        mPads->getPads().push_back(std::move(pad));
        mPads->setActiveIndex(0);
        PAD_CONFIG_T record("Test Pad", 0);
        // The record carries the stub pad's own name hash, so that the two can be matched when the
        // pad's buttons are mapped.
        record.mNameHash = mPad->mNameHash;
        // All actions are cleared first, so the three assigned below are the only ones that a pad
        // button can trigger.
        std::fill(std::begin(record.mButtons), std::end(record.mButtons), 0u);
        record.mButtons[PAD_CONFIG_T::ACTION_ATTACK_W] = kPadA;
        record.mButtons[PAD_CONFIG_T::ACTION_JUMP] = kPadB;
        record.mButtons[PAD_CONFIG_T::ACTION_ABURADAMA] = kPadX;
        mConfig.mPads.push_back(record);
    }
    void TearDown() override {
        // The pads go before the base world is taken down; mPad must not be used after this line.
        mPads.reset();
        CharacterWorld::TearDown();
    }
    // Makes a character of the given type, puts it in team 0 and adds it to the tasks. The test
    // gives up ownership through release(), so the returned reference is borrowed.
    template <class T = tCharacter>
    T& make() {
        auto character = std::make_unique<T>();
        T& ref = *character;
        mCharacters->getTeam(0).add(character.release());
        mTasks->add(&ref, 2);
        return ref;
    }
    tPlayer& player() { return make<BarePlayer<tPlayer>>(); }
    // One frame of input: the frame time is set first, then the input is read, then updated. Press
    // slots or set pad buttons before the call and read the words after it.
    static void frame(tCharacter& character, float dt = 1.0f) {
        character.setFrameDelta(dt);
        character.mInput->readInput();
        character.mInput->update();
    }

    sConfig mConfig;
    std::unique_ptr<Vx::sPad> mPads;
    StubPad* mPad = nullptr;
};

TEST_F(InputTest, InjectionSlotsAndThePad) {
    tPlayer& heroine = player();
    cChrInput& input = *heroine.mInput;
    mPad->mButtons.mData = kPadA;
    mPad->mMain = Vx::Vec2(0.5f, 0.0f);
    frame(heroine);
    // The mask 0xFCF leaves out bits 4 and 5, which depend on the way the character faces, so the
    // check holds for either side.
    EXPECT_EQ(input.mButtons & 0xFCFu, 1u << 6) << "the pad, mapped";
    EXPECT_EQ(input.mStick, Vx::Vec2(0.5f, 0.0f));
    EXPECT_EQ(input.mSlot, -1);

    // Slot 0 stays active; refilled or not, it shuts the pad out.
    input.press(0, 0x200);
    frame(heroine);
    EXPECT_EQ(input.mButtons, 0x200u);
    EXPECT_EQ(input.mSlot, 0);
    frame(heroine);
    EXPECT_EQ(input.mButtons, 0u) << "slot 0 unfilled: nothing";
    EXPECT_EQ(input.mStick, Vx::Vec2());
    EXPECT_EQ(input.mSlot, 0);
    // Slot 0 has to be given up explicitly. Running further frames without filling it would keep
    // the pad shut out.
    input.clearSlot(0);
    frame(heroine);
    EXPECT_EQ(input.mButtons & 0xFCFu, 1u << 6) << "the pad again";

    // Slots 1 and 2 last one frame; a later slot wins.
    input.press(1, 0x80);
    frame(heroine);
    EXPECT_EQ(input.mButtons, 0x80u);
    EXPECT_EQ(input.mSlot, 1);
    // The pad is let go here so that the next frame shows the slot's own bit gone, with no pad
    // button mixed in.
    mPad->mButtons.mData = 0;
    frame(heroine);
    EXPECT_EQ(input.mButtons, 0u);
    EXPECT_EQ(input.mSlot, -1);
    // The slots are filled in the order 0, 2, 1 and slot 2 still wins, so the slot's number
    // decides and not the time of the call.
    input.press(0, 0x40);
    input.press(2, 0x100);
    input.press(1, 0x800);
    frame(heroine);
    EXPECT_EQ(input.mButtons, 0x100u);
    EXPECT_EQ(input.mSlot, 2);
    input.clearSlot(0);

    // A slot's stick: NaN follows its direction bits, numbers are taken as they are.
    tCharacter& other = make();
    // Right and up together give a stick of length 1, so both parts are the square root of 0.5,
    // and up is negative y.
    other.mInput->press(1, 0x1 | 0x4);
    frame(other);
    EXPECT_NEAR(other.mInput->mStick.x, std::sqrt(0.5f), 1e-6f);
    EXPECT_NEAR(other.mInput->mStick.y, -std::sqrt(0.5f), 1e-6f);
    other.mInput->press(1, 0x1);
    // The numbers are written after press(), which leaves the stick to follow the direction bits.
    // Once set they win: the stick is 0.25, 0.5 although the right bit is pressed.
    other.mInput->mSlots[1].mX = 0.25f;
    other.mInput->mSlots[1].mY = 0.5f;
    frame(other);
    EXPECT_EQ(other.mInput->mStick, Vx::Vec2(0.25f, 0.5f));
    EXPECT_EQ(other.mInput->mButtons, 0x1u) << "the slot's buttons of the frame before are gone";
    frame(other);
    EXPECT_EQ(other.mInput->mButtons, 0u) << "nothing lingers after a one-frame slot";
    EXPECT_EQ(other.mInput->mStick, Vx::Vec2());

    // Not enabled: nothing is gathered.
    other.mInput->setEnabled(false);
    // The slot is filled as usual, yet the buttons stay 0, because a disabled input does not
    // gather even an injected press.
    other.mInput->press(1, 0x40);
    frame(other);
    EXPECT_EQ(other.mInput->mButtons, 0u);
}

TEST_F(InputTest, PadBitsToCommandBits) {
    tCharacter& character = make();  // yaw -90
    const uint32_t right = cChrInput::mapPadButtons(kPadRight, &character);
    const uint32_t left = cChrInput::mapPadButtons(kPadLeft, &character);
    EXPECT_EQ(right & 0xFu, 0x1u);
    EXPECT_EQ(left & 0xFu, 0x2u);
    EXPECT_EQ(cChrInput::mapPadButtons(kPadUp | kPadDown, nullptr), 0xCu);
    // Right and left face opposite ways; turning the character swaps them.
    EXPECT_NE(right & 0x30u, 0u);
    // The two facing bits are 0x10 and 0x20, and XOR with 0x30 swaps one for the other, so left
    // must give the opposite of whatever right gave.
    EXPECT_EQ((left & 0x30u), (right & 0x30u) ^ 0x30u);
    character.mAngle.y = 90.0f;
    EXPECT_EQ(cChrInput::mapPadButtons(kPadRight, &character) & 0x30u, left & 0x30u);
    // Both together: no facing bit, a zero stick.
    const uint32_t both = cChrInput::mapPadButtons(kPadLeft | kPadRight, &character);
    // Both direction bits are kept, but opposite directions cancel for the facing bits and for the
    // vector built from them.
    EXPECT_EQ(both, 0x3u);
    EXPECT_EQ(cChrInput::directionToVector(both), Vx::Vec2());
    // Up alone is across the facing; no character, no facing bits.
    EXPECT_EQ(cChrInput::mapPadButtons(kPadUp, &character), 0x4u);
    EXPECT_EQ(cChrInput::mapPadButtons(kPadRight, nullptr), 0x1u);
    // The assignment masks give bits 6-11.
    EXPECT_EQ(cChrInput::mapPadButtons(kPadA | kPadB | kPadX | (1u << 9), nullptr), (1u << 6) | (1u << 9) | (1u << 11));
    mPads->setActiveIndex(-1);
    EXPECT_EQ(cChrInput::mapPadButtons(kPadA, nullptr), 0u) << "no active pad, no assignment";
}

TEST_F(InputTest, BlockingReasons) {
    Vx::sHud hud;
    enum Setup { NONE, CONTROL, LOADING, DEMO, DEMO_FREE, HUD_A, HUD_DIRECTIONS };
    // The injected word 0x251 is 0x200, 0x40, 0x10 and 0x1. Reason 1 strips all but the facing bit
    // 0x10; reason 2 removes just what the HUD has locked, so losing 0x40 leaves 0x211 and losing
    // 0x1 leaves 0x250. A bypassing slot keeps its whole word, though the reason is still
    // reported.
    const struct {
        Setup mSetup;
        bool mBypass;
        bool mObey;
        uint32_t mReason;
        uint32_t mButtons;  // from slot buttons 0x1 | 0x10 | 0x40 | 0x200
    } cases[] = {
        {NONE, false, true, 0, 0x251},
        {CONTROL, false, true, 1, 0x10},
        {CONTROL, true, true, 1, 0x251},
        {CONTROL, false, false, 0, 0x251},
        {LOADING, false, true, 1, 0x10},
        {DEMO, false, true, 1, 0x10},
        {DEMO_FREE, false, true, 0, 0x251},
        {HUD_A, false, true, 2, 0x211},
        {HUD_A, true, true, 2, 0x251},
        {HUD_DIRECTIONS, false, true, 2, 0x250},
    };
    for (const auto& c : cases) {
        // The sources of blocking are all written on every round, so nothing set up for one case
        // remains in the next.
        mGame->mScene.mSceneFlags = c.mSetup == CONTROL ? 0x80000u : 0u;
        mGame->setState(c.mSetup == LOADING ? Vx::iProcess::STATE_PUSHED : Vx::iProcess::STATE_RUNNING);
        // Demo flag 1 blocks. The value 5 adds bit 4 to it, which leaves the input free while the
        // demo runs.
        mGame->mDemo.mFlags = c.mSetup == DEMO ? 1u : c.mSetup == DEMO_FREE ? 5u : 0u;
        hud.mLockedButtons = c.mSetup == HUD_A ? kPadA : c.mSetup == HUD_DIRECTIONS ? kPadRight : 0u;
        tCharacter& character = make();
        character.mInput->setObeyBlocking(c.mObey);
        character.mInput->press(1, 0x251, c.mBypass);
        character.mInput->mSlots[1].mX = 0.5f;
        character.mInput->mSlots[1].mY = 0.0f;
        frame(character);
        SCOPED_TRACE(testing::Message() << "setup " << c.mSetup << " bypass " << c.mBypass << " obey " << c.mObey);
        EXPECT_EQ(character.mInput->getBlockReason(), c.mReason);
        EXPECT_EQ(character.mInput->isFree(), c.mReason == 0);
        EXPECT_EQ(character.mInput->mButtons, c.mButtons);
        // The stick survives just where the whole word does. A HUD lock on one button zeroes it
        // even though the direction bit 0x1 passes.
        EXPECT_EQ(character.mInput->mStick.x, c.mButtons == 0x251 ? 0.5f : 0.0f);
    }
}

TEST_F(InputTest, HoldRepeatRecentAndRapid) {
    tCharacter& character = make();
    cChrInput& input = *character.mInput;
    std::vector<int> repeats;
    for (int f = 1; f <= 22; ++f) {
        input.press(1, 0x40);
        frame(character);
        // The trigger is set on the first frame of the hold and not again, however often the slot
        // is refilled.
        EXPECT_EQ(input.mTrigger, f == 1 ? 0x40u : 0u) << f;
        if (f > 1 && (input.mRepeat & 0x40)) repeats.push_back(static_cast<int>(input.mHoldTime[6]));
    }
    // The repeat starts at a hold time of 17 and then comes every second frame. The first frame is
    // left out of the list, since it is the press itself.
    EXPECT_EQ(repeats, (std::vector<int>{17, 19, 21}));
    EXPECT_EQ(input.mHoldTime[6], 22.0f);
    frame(character);
    EXPECT_EQ(input.mRelease, 0x40u);
    EXPECT_EQ(input.mHoldTime[6], 0.0f);
    EXPECT_EQ(input.mReleaseTime[6], 1.0f);

    // A press stays in the recent word for 4 frames after it, released or not.
    for (const bool held : {false, true}) {
        tCharacter& c = make();
        std::vector<bool> recent;
        for (int f = 0; f < 6; ++f) {
            // One run presses once and the other on every frame. Both give the same result, so
            // holding does not renew the mark; the press's own frame is the first of the four.
            if (f == 0 || held) c.mInput->press(1, 0x80);
            frame(c);
            recent.push_back((c.mInput->mRecent & 0x80) != 0);
        }
        EXPECT_EQ(recent, (std::vector<bool>{true, true, true, true, false, false})) << held;
    }

    // The third press within 12 frames of the one before sets rapid; a 12-frame pause clears it.
    tCharacter& c = make();
    // Runs gap empty frames and then a press, so two presses lie gap + 1 frames apart: tap(11)
    // puts the third press 12 frames after the second, the widest distance that still counts.
    const auto tap = [&](int gap) {
        for (int f = 0; f < gap; ++f) frame(c);
        c.mInput->press(1, 0x200);
        frame(c);
    };
    tap(0);
    tap(5);
    EXPECT_EQ(c.mInput->mRapid, 0u);
    tap(11);
    EXPECT_EQ(c.mInput->mRapid, 0x200u);
    tap(3);
    EXPECT_EQ(c.mInput->mRapid, 0x200u);
    // Eleven empty frames leave rapid set, and the twelfth clears both it and the press count. The
    // next tap is then a first press again.
    for (int f = 0; f < 11; ++f) frame(c);
    EXPECT_EQ(c.mInput->mRapid, 0x200u);
    frame(c);
    EXPECT_EQ(c.mInput->mRapid, 0u);
    EXPECT_EQ(c.mInput->mPressCount[9], 0u);
    tap(0);
    EXPECT_EQ(c.mInput->mRapid, 0u) << "counting starts again";
}

TEST_F(InputTest, StrengthBySideViewOrFree3D) {
    tCharacter& character = make();
    // The values fit a straight ramp from 0.25 to 1: 0.625 gives (0.625 - 0.25) / 0.75 = 0.5, and
    // 0.2 falls below it and gives 0. In move mode 0 just the x part counts, unless the character
    // flies; otherwise the stick's whole length does, so 0.8, 0.6 gives 1.
    const struct {
        uint8_t mMoveMode;
        bool mFly;
        Vx::Vec2 mStick;
        float mStrength;
    } cases[] = {
        {0, false, {0.0f, -1.0f}, 0.0f},  {0, false, {0.625f, -1.0f}, 0.5f}, {1, false, {0.0f, -0.625f}, 0.5f},
        {1, false, {0.2f, 0.0f}, 0.0f},   {1, false, {0.8f, 0.6f}, 1.0f},    {0, true, {0.0f, -1.0f}, 1.0f},
    };
    for (const auto& c : cases) {
        mGame->mMoveMode = c.mMoveMode;
        if (c.mFly)
            character.setFlag(5, tCharacter::SUB_FLAG_FLY);
        else
            character.clearFlag(5, tCharacter::SUB_FLAG_FLY);
        // A press without buttons still fills the slot, so its stick is read. It is repeated for
        // each case because the slot lasts one frame.
        character.mInput->press(1, 0);
        character.mInput->mSlots[1].mX = c.mStick.x;
        character.mInput->mSlots[1].mY = c.mStick.y;
        frame(character);
        EXPECT_NEAR(character.mInput->mStrength, c.mStrength, 1e-6f) << c.mStick.x << "," << c.mStick.y;
    }
}

TEST_F(InputTest, SideInputFromPushingObjects) {
    tCharacter& character = make();
    mGame->mScene.mSceneFlags = 0x2;  // blocked: the push bypasses it
    const struct {
        uint8_t mKind;
        uint32_t mFlags;
        uint32_t mButtons;
    } cases[] = {{1, 1u << 14, 0x2}, {1, 1u << 15, 0x1}, {0, 1u << 14, 0x0}, {1, 1u << 13, 0x0}};
    for (const auto& c : cases) {
        character.mInput->injectSideInput(c.mKind, c.mFlags);
        frame(character);
        EXPECT_EQ(character.mInput->mButtons, c.mButtons) << int(c.mKind) << " " << c.mFlags;
    }
    // The push's buttons leave slot 2 with the frame: a later press there holds only its own.
    character.mInput->injectSideInput(1, 1u << 14);
    frame(character);
    // The scene still blocks input, so this press needs its bypass to come through at all. The
    // result 0x40, without the push's 0x2, shows that the slot was emptied.
    character.mInput->press(2, 0x40, true);
    frame(character);
    EXPECT_EQ(character.mInput->mButtons, 0x40u);
}

TEST_F(InputTest, JointRollLastsForItsAction) {
    tools::MDL_DESC_T desc;
    desc.joints.push_back(joint("Root"));
    desc.joints.push_back(joint("Neck", 0));
    const std::vector<uint8_t> image = tools::writeModel(desc);
    tCharacter& character = make();
    character.mModel =
        std::make_shared<Vx::cModel>(std::make_shared<Zarnik::CModelData>(image.data(), image.size()), nullptr);
    // The roll is asked for during action 5 and lives as long as that action does, so the action
    // must be set before getJointRoll.
    character.mAction = 5;
    cChrJointRoll* roll = character.getJointRoll("Neck");
    ASSERT_NE(roll, nullptr);
    EXPECT_EQ(roll->mAngleOffset.mParam, 2.0f);
    EXPECT_EQ(roll->mSpinSpeed.mParam, 2.0f);
    roll->mSpinSpeed.setValue(Vx::Vec3(0, 0, 45));  // degrees a frame
    roll->mAngleOffset.setValue(Vx::Vec3(0, 0, 45));
    character.setFrameDelta(1.0f);
    character.updatePosition();
    ASSERT_EQ(character.mJointRolls.size(), 1u);
    const int32_t neck = character.mModel->findJointIndex("Neck");
    // Searches the model's offsets afresh at each call and gives null when the neck has none, so
    // it can be used before and after the roll ends.
    const auto offset = [&]() -> const Vx::cModel::TRANSFORM_OFFSET_T* {
        for (const auto& o : character.mModel->getTransformOffsets())
            if (o.mId == neck) return &o;
        return nullptr;
    };
    ASSERT_NE(offset(), nullptr);
    // 45 spun plus 45 offset: a quarter turn about z.
    EXPECT_NEAR(offset()->mRot[2], std::sin(0.25f * 3.14159265f), 1e-5f);
    // The quaternion holds half the angle: 90 degrees about z gives the sine of 45 degrees in z
    // and its cosine in w, hence the 0.25 times pi.
    EXPECT_NEAR(offset()->mRot[3], std::cos(0.25f * 3.14159265f), 1e-5f);
    // The spin angle gathers just the spin, 45 degrees a frame times a frame time of 1. The fixed
    // offset is added when the joint is turned and does not build up.
    EXPECT_EQ(roll->mSpinAngle, Vx::Vec3(0, 0, 45));

    character.mAction = 6;
    character.updatePosition();
    // The change of action empties the list, so roll, obtained during action 5, must not be used
    // from here on.
    EXPECT_TRUE(character.mJointRolls.empty()) << "the first frame of the next action";
    EXPECT_EQ(offset(), nullptr) << "its rotation left the model";
    (void)kNan;
}

}  // namespace
}  // namespace yoha::test
