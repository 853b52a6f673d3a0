/*
 * Tests how a character finds joints by name and what it falls back to when the model or the joint
 * is missing. The fixture prepares a puppet with a model, posed away from the origin, while bare
 * characters without a model take the fallback paths. Lookups that fail give the character's world
 * matrix or null and leave no record behind. Joint records, joint rolls and accessories are
 * created on first request and then shared by later calls, so the tests compare pointers and
 * container sizes.
 */
#include <gtest/gtest.h>

#include <string>

#include "PresetCharacter.h"
#include "character/cChrAccessory.h"
#include "model/cModel.h"
#include "support/ModelFixtures.h"

namespace yoha::test {
namespace {

// Compares element by element with a tolerance, since matrices reached by different routes may
// differ by rounding.
bool sameMatrix(const Vx::Matrix& a, const Vx::Matrix& b) {
    // Walks all 16 floats from the first row's x, which relies on the four rows lying one after
    // the other in memory.
    const float* x = &a.r0.x;
    const float* y = &b.r0.x;
    for (int i = 0; i < 16; ++i) {
        if (std::fabs(x[i] - y[i]) > 1e-4f) return false;
    }
    return true;
}

// Adds to the preset world a second model and a puppet that has already been posed.
class CharacterJointTest : public PresetWorld {
protected:
    void SetUp() override {
        PresetWorld::SetUp();
        // A model whose joint name begins with "s".
        tools::MDL_DESC_T desc = meshModel({});
        desc.joints.push_back(joint("sHand", 0));
        const std::vector<uint8_t> bytes = tools::writeModel(desc);
        // The model is written as a file and then read synchronously, so loadModel() finds it
        // loaded when a test asks for it.
        writeData("Model/SJoint.zkmdl", std::string(bytes.begin(), bytes.end()));
        mFile->read("Model/SJoint.zkmdl", sync());
    }
    // A puppet posed once, away from the origin.
    tCharacter* posed() {
        // The position and frame delta come first, because the update computes the joint matrices
        // from them. Away from the origin, a joint matrix that ignored the character's position
        // would be noticed.
        tCharacter* puppet = makePuppet();
        puppet->setPosition(Vx::Vec3(100.0f, 0.0f, -50.0f));
        puppet->setFrameDelta(1.0f);
        puppet->updateModel(true);
        return puppet;
    }
};

TEST_F(CharacterJointTest, JointMatricesAndTests) {
    tCharacter* puppet = posed();
    tCharacter* bare = makePuppet(0, 0, false);
    bare->setPosition(Vx::Vec3(5.0f, 6.0f, 7.0f));
    tCharacter* sModel = makePuppet(0, 0, false);
    ASSERT_TRUE(sModel->loadModel("Model/SJoint.zkmdl"));
    // Makes sure the model really contains the joint. The false answer expected from hasJoint()
    // below is then due to the name's lower-case first letter and not to a missing joint.
    ASSERT_GE(sModel->mModel->findJointIndex("sHand"), 0);

    struct CASE {
        const char* mName;
        tCharacter* mpCharacter;
        const char* mJoint;
        bool mHas;
    };
    // A lower-case "s" at the start makes a name count as no joint even when the model has it,
    // while "Sword" is looked up normally.
    const CASE cases[] = {
        {"a joint", puppet, "Head", true},
        {"a capital S is a name", puppet, "Sword", true},
        {"a name the model lacks", puppet, "Tail", false},
        {"\"-\"", puppet, "-", false},
        {"an \"s\" name the model has", sModel, "sHand", false},
        {"no model", bare, "Head", false},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.mName);
        const tCharacter& character = *c.mpCharacter;
        EXPECT_EQ(character.hasJoint(c.mJoint), c.mHas);
        // Whenever hasJoint() is false, the joint matrix must be the character's own world matrix,
        // so callers still get a usable place.
        const Vx::Matrix expected = c.mHas ? character.mModel->getJointMatrix(c.mJoint) : character.mMatrix;
        EXPECT_TRUE(sameMatrix(character.getJointMatrix(c.mJoint), expected));
    }
    const Vx::Vec3 head = puppet->getJointMatrix("Head").getTranslation();
    EXPECT_NEAR(head.x, 100.0f, 1e-3f);
    EXPECT_NEAR(head.y, 165.0f, 1e-3f) << "hip 90, neck 60, head 15";
}

TEST_F(CharacterJointTest, AttachmentsFollowTheJointOrTheWorldMatrix) {
    tCharacter* puppet = posed();
    tCharacter* bare = makePuppet(0, 0, false);
    struct CASE {
        const char* mName;
        tCharacter* mpCharacter;
        const char* mJoint;
        Vx::Vec3 mOffset;
        bool mOnJoint;
        bool mHasOffset;
    };
    // The two offsets bracket the limit: 0.01 counts as an offset and 0.001 does not, though the
    // small value is still stored unchanged.
    const CASE cases[] = {
        {"on a joint", puppet, "R_Hand", {0.0f, 0.0f, 0.01f}, true, true},
        {"a tiny offset counts as none", puppet, "R_Hand", {0.0f, 0.0f, 0.001f}, true, false},
        {"a missing joint", puppet, "Tail", {0.0f, 0.0f, 0.01f}, false, true},
        {"no model", bare, "R_Hand", {0.0f, 0.0f, 0.01f}, false, true},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.mName);
        const Vx::cAttachment attachment = c.mpCharacter->createJointAttachment(c.mJoint, c.mOffset);
        EXPECT_EQ(attachment.getJointMatrix() != nullptr, c.mOnJoint);
        EXPECT_EQ(attachment.hasOffset(), c.mHasOffset);
        EXPECT_EQ(attachment.getOffset().z, c.mOffset.z) << "kept as given";
        // The remaining checks concern only attachments that fell back to the world matrix.
        if (c.mOnJoint) continue;
        // The attachment points at the character's live matrix and holds no copy, so it follows
        // the later setPosition() without being created again.
        EXPECT_EQ(attachment.getTargetMatrix(), &c.mpCharacter->mMatrix);
        c.mpCharacter->setPosition(Vx::Vec3(1.0f, 2.0f, 3.0f));
        EXPECT_NEAR(attachment.getPosition().x, 1.0f, 1e-4f) << "moves with the character";
    }
    // With a zero offset the attachment's matrix must be the joint's matrix itself.
    const Vx::cAttachment hand = puppet->createJointAttachment("R_Hand", Vx::Vec3());
    EXPECT_TRUE(sameMatrix(hand.getMatrix(), puppet->mModel->getJointMatrix("R_Hand")));
}

TEST_F(CharacterJointTest, JointInfoAndRolls) {
    tCharacter* puppet = posed();
    tCharacter* bare = makePuppet(0, 0, false);
    Vx::cModel& model = *puppet->mModel;
    // The starting count against which each later call is measured, as only the first request for
    // a joint may add a record.
    const size_t offsets = model.getTransformOffsets().size();

    // The first request creates a neutral record with scale 1 and a rotation whose fourth
    // component is 1, so adding it does not alter the pose.
    Vx::cModel::TRANSFORM_OFFSET_T* info = puppet->getJointInfo("R_Hand");
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->mId, model.findJointIndex("R_Hand"));
    EXPECT_EQ(info->mRot[3], 1.0f);
    EXPECT_EQ(info->mScale.x, 1.0f);
    EXPECT_EQ(model.getTransformOffsets().size(), offsets + 1);
    // Written through the pointer and read back by a second lookup, which shows that both refer to
    // the same record.
    info->mScale.y = 2.0f;
    EXPECT_EQ(puppet->getJointInfo("R_Hand")->mScale.y, 2.0f) << "the existing record";
    EXPECT_EQ(model.getTransformOffsets().size(), offsets + 1);
    // A missing joint has index -1. It must give null without adding a record, or the model's
    // update would report an invalid id.
    EXPECT_EQ(puppet->getJointInfo("Tail"), nullptr) << "no record of joint -1";
    EXPECT_EQ(bare->getJointInfo("Head"), nullptr);
    EXPECT_EQ(model.getTransformOffsets().size(), offsets + 1);

    // Set before the roll is created, because a new roll takes over the action current at that
    // moment.
    puppet->mAction = 77;
    cChrJointRoll* roll = puppet->getJointRoll("Neck");
    ASSERT_NE(roll, nullptr);
    EXPECT_EQ(roll->mpOwner, puppet);
    EXPECT_EQ(roll->mAction, 77);
    EXPECT_EQ(roll->mJoint, model.findJointIndex("Neck"));
    EXPECT_EQ(puppet->getJointRoll("Neck"), roll);
    EXPECT_EQ(puppet->getJointRoll("Tail"), nullptr);
    EXPECT_EQ(bare->getJointRoll("Neck"), nullptr);
    // A second roll, so that the removal below can show that it takes out only the one named.
    puppet->getJointRoll("Head");
    EXPECT_EQ(puppet->mJointRolls.size(), 2u);
    // Removing a roll for an unknown joint must leave the list as it was.
    puppet->removeJointRoll("Tail");
    EXPECT_EQ(puppet->mJointRolls.size(), 2u);
    puppet->removeJointRoll("Neck");
    ASSERT_EQ(puppet->mJointRolls.size(), 1u);
    EXPECT_EQ(puppet->mJointRolls[0]->mJoint, model.findJointIndex("Head"));
    // Without a model there is no joint to look up; the call only has to return normally.
    bare->removeJointRoll("Neck");

    // The model's update takes the records (none of joint -1 to report).
    mark();
    puppet->updateModel(true);
    EXPECT_EQ(countInLog("TransformOffset Invalid Id"), 0u);
}

TEST_F(CharacterJointTest, WorldMatrixAndCentre) {
    tCharacter* bare = makePuppet(0, 0, false);
    bare->setPosition(Vx::Vec3(5.0f, 6.0f, 7.0f));
    bare->updateMatrix();
    EXPECT_EQ(bare->mCenter.x, 5.0f) << "no base: the centre is the position";
    EXPECT_EQ(bare->mCenter.z, 7.0f);
    EXPECT_EQ(bare->mMatrix.getTranslation().y, 6.0f);

    tCharacter* puppet = posed();
    // Without a base joint the world matrix equals that of joint "Y".
    puppet->updateMatrix();
    EXPECT_TRUE(sameMatrix(puppet->mMatrix, puppet->mModel->getJointMatrix("Y")));
    // With a base joint, the offset is applied in that joint's space: the head at 165 plus 10
    // gives 175, for both the centre and the world matrix.
    puppet->mBaseJoint = "Head";
    puppet->mBaseOffset = Vx::Vec3(0.0f, 10.0f, 0.0f);
    puppet->updateMatrix();
    const Vx::Vec3 expected =
        Vx::Vec3::transform(Vx::Vec3(0.0f, 10.0f, 0.0f), puppet->mModel->getJointMatrix("Head"));
    EXPECT_NEAR(puppet->mCenter.y, expected.y, 1e-3f);
    EXPECT_NEAR(puppet->mCenter.y, 175.0f, 1e-3f);
    EXPECT_NEAR(puppet->mMatrix.getTranslation().y, 175.0f, 1e-3f);
    // The offset still applies in the fallback: the character stands at height 0, so the centre is
    // at 0 plus 10.
    puppet->mBaseJoint = "Tail";
    puppet->updateMatrix();
    EXPECT_NEAR(puppet->mCenter.y, 10.0f, 1e-3f) << "a base joint the model lacks: the world matrix";
}

TEST_F(CharacterJointTest, AccessoriesBySlot) {
    tCharacter* puppet = makePuppet();
    // getAccessory() creates the slot's accessory on first use and returns the same one
    // afterwards, whereas findAccessory() only looks and gives null for an unused slot.
    cChrAccessory* hat = puppet->getAccessory(3);
    EXPECT_EQ(puppet->getAccessory(3), hat);
    EXPECT_EQ(puppet->findAccessory(3), hat);
    cChrAccessory* tool = puppet->getAccessory(1);
    EXPECT_EQ(puppet->findAccessory(2), nullptr);
    // Slot 2 was never filled, so nothing is removed. The number names a slot and is not a
    // position in the list.
    puppet->removeAccessory(2);
    EXPECT_EQ(puppet->mAccessories.size(), 2u);
    // The list owns its accessories, so hat must not be used after this. The tool keeps its
    // address although its place in the list may change.
    puppet->removeAccessory(3);
    ASSERT_EQ(puppet->mAccessories.size(), 1u);
    EXPECT_EQ(puppet->mAccessories[0].get(), tool);
}

}  // namespace
}  // namespace yoha::test
