// The movement steps that follow the input: the pad direction, a screen angle, the input move
// and turning about a joint, driven through the input component's injection slot.
#include <gtest/gtest.h>

#include <cmath>

#include "CharacterWorld.h"
#include "character/cChrInput.h"
#include "character/cChrVelocity.h"
#include "device/Model.h"
#include "model/cModel.h"
#include "model/cModelWriter.h"
#include "support/ModelFixtures.h"

namespace yoha::test {
namespace {

// Walk 10, run 11, sprint 12.
class SpeedCharacter : public tCharacter {
public:
    // Every index gives a different speed and anything past 2 gives 0, so a speed read from a
    // velocity tells which index was asked for.
    float getMoveSpeed(uint8_t index) const override { return index < 3 ? 10.0f + index : 0.0f; }
};

// Drives characters through the input component and reads the resulting direction and angle
// velocities, with a camera in place because the steering is relative to the screen.
class InputMoveTest : public CharacterWorld {
protected:
    void SetUp() override {
        CharacterWorld::SetUp();
        mGame->setState(Vx::iProcess::STATE_RUNNING);
        addCamera(Vx::Vec3(0, 0, -500));
    }
    // The unique_ptr gives up the character to team 1, and the task list gets the same object. The
    // returned reference is only for use while the world keeps it.
    SpeedCharacter& make() {
        auto character = std::make_unique<SpeedCharacter>();
        SpeedCharacter& ref = *character;
        mCharacters->getTeam(1).add(character.release());
        mTasks->add(&ref, 2);
        return ref;
    }
    // The buttons (and stick, when given) through slot 1 for one frame of input.
    static void input(tCharacter& character, uint32_t buttons, float x = NAN, float y = NAN) {
        // Buttons and stick must be in the slot before readInput() gathers them, and update() then
        // works on what was gathered. NaN stands for no stick given, and the buttons alone then
        // set the direction.
        character.mInput->press(1, buttons);
        character.mInput->mSlots[1].mX = x;
        character.mInput->mSlots[1].mY = y;
        character.setFrameDelta(1.0f);
        character.mInput->readInput();
        character.mInput->update();
    }
    // The cast is unchecked, so it relies on velocity 4 being the direction velocity.
    static cChrVelocityDirection& direction(tCharacter& character) {
        return static_cast<cChrVelocityDirection&>(*character.getVelocity(4));
    }
    static void expectNear(const Vx::Vec3& a, const Vx::Vec3& b, const char* what) {
        EXPECT_NEAR(a.x, b.x, 1e-5f) << what;
        EXPECT_NEAR(a.y, b.y, 1e-5f) << what;
        EXPECT_NEAR(a.z, b.z, 1e-5f) << what;
    }
};

TEST_F(InputMoveTest, PadDirectionFollowsTheStick) {
    SpeedCharacter& character = make();
    // The expected axes are taken from the camera rather than written as world axes, so the test
    // does not depend on which side the camera stands.
    const Vx::Vec3 right = cChrInput::screenToWorld(Vx::Vec2(1, 0));
    const Vx::Vec3 up = cChrInput::screenToWorld(Vx::Vec2(0, 1));
    // Guards the comparisons below: with a zero vector, left and right would be equal and prove
    // nothing.
    ASSERT_NEAR(Vx::Vec3::length(right), 1.0f, 1e-5f);
    // Side view: along the stick, never into the depth.
    input(character, 0x1);
    direction(character).setupPadDirection(character, character.mInput->mButtons);
    expectNear(direction(character).mDirection, right, "right");
    input(character, 0x2);
    direction(character).setupPadDirection(character, character.mInput->mButtons);
    expectNear(direction(character).mDirection, right * -1.0f, "left");
    input(character, 0x4);
    direction(character).setupPadDirection(character, character.mInput->mButtons);
    expectNear(direction(character).mDirection, up, "up, the stick's y turned upward");
    // The stick's y is negative upward, so (0.6, -0.8) becomes 0.6 right plus 0.8 up. The right
    // button is pressed as well, yet the result follows the stick.
    input(character, 0x1, 0.6f, -0.8f);
    direction(character).setupPadDirection(character, character.mInput->mButtons);
    expectNear(direction(character).mDirection, Vx::Vec3::normalize(right * 0.6f + up * 0.8f), "the slot's stick");
    // No direction bit: no direction; blocked input gives none either.
    input(character, 0x40);
    direction(character).setupPadDirection(character, character.mInput->mButtons);
    expectNear(direction(character).mDirection, Vx::Vec3(), "a button only");
    // Set last, because the flag stays on for the rest of the test. The same right button that
    // gave a direction above must now give none.
    mGame->mScene.mSceneFlags = 0x2;
    input(character, 0x1);
    direction(character).setupPadDirection(character, character.mInput->mButtons);
    expectNear(direction(character).mDirection, Vx::Vec3(), "held by the game");
}

TEST_F(InputMoveTest, ScreenAngle) {
    SpeedCharacter& character = make();
    const Vx::Vec3 right = cChrInput::screenToWorld(Vx::Vec2(1, 0));
    const Vx::Vec3 up = cChrInput::screenToWorld(Vx::Vec2(0, 1));
    cChrVelocityDirection& d = direction(character);
    // The angle runs clockwise from the top of the screen, so 90 is right and 180 is down.
    d.setupScreenAngle(character, 0.0f);
    expectNear(d.mDirection, up, "0: the screen's up");
    d.setupScreenAngle(character, 90.0f);
    expectNear(d.mDirection, right, "90: its right");
    d.setupScreenAngle(character, 180.0f);
    expectNear(d.mDirection, up * -1.0f, "180: down");
    // The direction still holds the downward vector from the call before, so a zero afterwards
    // shows that it is cleared and not merely left alone.
    mCamera.reset();
    d.setupScreenAngle(character, 90.0f);
    expectNear(d.mDirection, Vx::Vec3(), "no camera");
}

TEST_F(InputMoveTest, InputMoveFacesTheStickOnTheSideView) {
    // On the side view only left and right move the character. Up alone (0x4) leaves the speed at
    // 0, while up with left (0x6) behaves like left alone and turns to 90.
    const struct {
        uint8_t mMoveMode;
        uint32_t mButtons;
        float mYaw;     // after; the start is -90
        float mSpeed;   // of the angle velocity, run speed when moving
    } cases[] = {
        {0, 0x2, 90.0f, 11.0f},  {0, 0x1, -90.0f, 11.0f}, {0, 0x4, -90.0f, 0.0f},
        {0, 0x0, -90.0f, 0.0f},  {0, 0x6, 90.0f, 11.0f},
    };
    for (const auto& c : cases) {
        mGame->mMoveMode = c.mMoveMode;
        // A new character for each row, so the yaw and speeds of one case cannot carry over into
        // the next.
        SpeedCharacter& character = make();
        input(character, c.mButtons);
        // Index 1 selects the run speed, hence the 11 in the table.
        character.startInputMove(1);
        const auto& angle = static_cast<const cChrVelocityAngle&>(*character.getVelocity(3));
        EXPECT_EQ(character.mAngle.y, c.mYaw) << c.mButtons;
        EXPECT_EQ(angle.mSpeed, c.mSpeed) << c.mButtons;
        // The angle is only compared when there is a speed, since a standing character has no
        // direction of travel to check.
        if (c.mSpeed > 0.0f) {
            EXPECT_EQ(angle.mAngle, c.mYaw) << c.mButtons;
        }
        // Gravity is set whether or not the input moved the character.
        EXPECT_EQ(character.getVelocity(1)->mAcceleration, -0.98f) << "gravity on a walker";
    }
    // On a free stage up alone moves too.
    mGame->mMoveMode = 1;
    // The same up button that gave no speed on the side view now walks, and index 0 gives 10.
    SpeedCharacter& free = make();
    input(free, 0x4);
    free.startInputMove(0);
    EXPECT_EQ(static_cast<const cChrVelocityAngle&>(*free.getVelocity(3)).mSpeed, 10.0f);
}

TEST_F(InputMoveTest, TurningAboutAJointKeepsItInPlace) {
    // The hand is a child of the root, 30 along x, so turning the body would swing it away unless
    // the position makes up for it.
    tools::MDL_DESC_T desc;
    desc.joints.push_back(joint("Root"));
    tools::MDL_JOINT_T hand = joint("Hand", 0);
    hand.translation = {30.0f, 0.0f, 0.0f};
    desc.joints.push_back(hand);
    // The bytes stay in scope until the end of the test, so the model data built from them cannot
    // be left with a dangling pointer.
    const std::vector<uint8_t> image = tools::writeModel(desc);
    SpeedCharacter& character = make();
    character.mModel =
        std::make_shared<Vx::cModel>(std::make_shared<Zarnik::CModelData>(image.data(), image.size()), nullptr);
    character.setPosition(Vx::Vec3(100, 0, 0));
    // The joint matrices are brought up to date with the new position before they are read.
    character.updateModel(true);
    const Vx::Vec3 before = character.getJointMatrix("Hand").getTranslation();
    const Vx::Vec3 root = character.getJointMatrix("Root").getTranslation();
    // If hand and root coincided, any turn would keep the hand in place and the test would show
    // nothing.
    ASSERT_GT(Vx::Vec3::length(before - root), 1.0f) << "the hand is off the root";
    // To hold the hand still, the body has to shift by the difference between the hand's offset
    // before and after the turn.
    character.setAnglesAroundJoint(Vx::Vec3(0.0f, 90.0f, 0.0f), "Hand");
    EXPECT_EQ(character.mAngle, Vx::Vec3(0.0f, 90.0f, 0.0f));
    // The angles and position have changed, so the model is updated again before the hand is
    // compared.
    character.updateModel(true);
    expectNear(character.getJointMatrix("Hand").getTranslation(), before, "the hand stays");
    EXPECT_GT(Vx::Vec3::length(character.getPosition() - Vx::Vec3(100, 0, 0)), 1.0f) << "the body moved round it";
}

}  // namespace
}  // namespace yoha::test
