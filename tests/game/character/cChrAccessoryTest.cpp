#include "character/cChrAccessory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "PresetCharacter.h"
#include "device/ModelImage.h"
#include "graphics/sShadow.h"
#include "model/cModel.h"

namespace yoha::test {
namespace {

class AccessoryTest : public PresetWorld {
protected:
    // The preset model again under another path, written now and loaded when asked; with
    // dynamic, its "Neck" is simulated.
    void writeProp(bool load, bool dynamic = false) {
        tools::MDL_LAYOUT_T layout;
        std::vector<uint8_t> bytes = tools::writeModel(tools::characterModel(), &layout);
        if (dynamic) {
            const uint64_t record =
                layout.joints + 2 * Zarnik::mdl::JOINT_SIZE + Zarnik::mdl::JOINT_DYNAMIC_BONE;
            int64_t offset = 0;
            std::memcpy(&offset, bytes.data() + record, sizeof(offset));
            const int32_t kind = 1;
            std::memcpy(bytes.data() + record + offset, &kind, sizeof(kind));
        }
        writeData(kProp, std::string(bytes.begin(), bytes.end()));
        if (load) {
            mFile->read(kProp, sync());
            mFile->waitIdle();
        }
    }
    size_t entries(uint8_t layer, const void* object) const {
        const Vx::cDrawList& list = mRenderer->getDrawList(layer);
        size_t count = 0;
        for (uint16_t i = 0; i < list.getCount(); ++i) count += list.getEntry(i).mpObject == object;
        return count;
    }
    void clearLists() {
        for (uint8_t layer = 0; layer < Vx::sRenderer::kLayerCount; ++layer)
            mRenderer->getDrawList(layer).clear();
    }
    static constexpr const char* kProp = "Model/Prop/Hat.zkmdl";
};

TEST_F(AccessoryTest, AModelOrderWaitsForItsFileAndLoadsWithItsOrders) {
    tCharacter* puppet = makePuppet();
    puppet->setFrameDelta(1.0f);
    cChrAccessory& hat = *puppet->getAccessory(7);
    int loads = 0;
    hat.mOnLoad = [&loads](cChrAccessory&) { ++loads; };
    hat.loadModelOrder(kProp, "Head", Vx::Vec3(0.0f, 5.0f, 0.0f));
    hat.addAnimationOrder(animationPath(tools::kPresetWalk), 4);
    hat.addAnimationOrder("Model/Prop/Gone.zkanm", 9);
    hat.mHideMeshes = {"Body_Cape", "NoMesh"};
    hat.mShowMeshes = {"Eye"};

    mark();
    hat.update();
    hat.update();
    EXPECT_EQ(hat.mModel, nullptr);
    EXPECT_EQ(countInLog("cChrAccessory: File not found (Puppet:7)"), 2u)
        << "every frame until the file is in";
    EXPECT_EQ(loads, 0);

    writeProp(true);
    mark();
    hat.update();
    ASSERT_NE(hat.mModel, nullptr);
    EXPECT_EQ(loads, 1);
    EXPECT_EQ(hat.mModel->mbColorSwitch, 0) << "the owner gives the colour";
    EXPECT_EQ(hat.mModel->mbFadeMarker, 0) << "and the opacity";
    EXPECT_NE(hat.mModel->findAnimationData(4), nullptr);
    EXPECT_EQ(countInLog("cChrAccessory::update: Animation File Not Found 9"), 1u);
    EXPECT_TRUE(hat.mAnimationOrders.empty());
    EXPECT_EQ(hat.mModel->findMaterial("Body_Cape")->mFlags & 1u, 1u);
    EXPECT_EQ(hat.mModel->findMaterial("Eye")->mFlags & 1u, 0u);
    EXPECT_EQ(countInLog("cChrAccessory: Mesh not found (Model/Prop/Hat.zkmdl:NoMesh)"), 1u);
    const Vx::Vec3 onHead = hat.computeMatrix().getTranslation();
    EXPECT_NEAR(onHead.y, puppet->getJointMatrix("Head").getTranslation().y + 5.0f, 1e-3f);

    mark();
    hat.update();
    EXPECT_EQ(loads, 1) << "taken once";
    hat.loadModelOrder("Model/Prop/Other.zkmdl", "Neck", Vx::Vec3());
    EXPECT_EQ(countInLog("cChrAccessory::loadModelOrder: Already model loaded"), 1u);
    EXPECT_EQ(hat.mJoint, "Head") << "a second order changes nothing";
    EXPECT_EQ(countInLog("Animation File Not Found"), 0u) << "animation orders consumed once";
}

TEST_F(AccessoryTest, AnOrderPlacedWhileFilesLoadWaitsForAnIdleFrame) {
    tCharacter* puppet = makePuppet();
    cChrAccessory& hat = *puppet->getAccessory(1);
    writeProp(false);
    hat.loadModelOrder(kProp, "Head", Vx::Vec3());
    // Asked for without waiting: the manager is busy until the read is done.
    mFile->read(kProp);
    if (!mFile->isIdle()) {
        mark();
        hat.update();
        // The read can end between the test above and the update; a manager still busy after
        // the update was busy all through it, so the order must still be waiting.
        if (!mFile->isIdle()) {
            EXPECT_EQ(hat.mModel, nullptr);
        }
        EXPECT_EQ(countInLog("File not found"), 0u) << "no lookup while files load";
    }
    // The order is taken on a frame that finds the manager idle; another read can start
    // between the wait and the update, so a few frames are allowed.
    for (int frame = 0; frame < 20 && !hat.mModel; ++frame) {
        mFile->waitIdle();
        hat.update();
    }
    EXPECT_NE(hat.mModel, nullptr);
}

TEST_F(AccessoryTest, PlacementMatrix) {
    tCharacter* puppet = makePuppet();
    puppet->setPosition(Vx::Vec3(100.0f, 0.0f, 0.0f));
    cChrAccessory& prop = *puppet->getAccessory(2);
    prop.mAttachment = puppet->createJointAttachment("-", Vx::Vec3());
    prop.mTranslation.setValue(Vx::Vec3(1.0f, 2.0f, 3.0f));

    Vx::Matrix m = prop.computeMatrix();
    EXPECT_EQ(m.r2.z, 1.0f);
    EXPECT_NEAR(m.getTranslation().x, 101.0f, 1e-4f) << "on the owner's matrix";
    prop.mScale.setValue(Vx::Vec3(1.0f, 1.0f, 1.0001f));
    EXPECT_FLOAT_EQ(prop.computeMatrix().r2.z, 1.0001f) << "any difference from 1 scales";
    prop.mScale.setValue(Vx::Vec3(2.0f, 1.0f, 1.0f));
    EXPECT_FLOAT_EQ(prop.computeMatrix().r0.x, 2.0f);
    EXPECT_NEAR(prop.computeMatrix().getTranslation().x, 101.0f, 1e-4f) << "the translation is not scaled";
    prop.mScale.setValue(Vx::Vec3(1.0f, 1.0f, 1.0f));

    prop.mbWorldSpace = 1;
    EXPECT_NEAR(prop.computeMatrix().getTranslation().x, 1.0f, 1e-4f) << "world space: no attachment";
    Vx::Matrix parent;
    parent.r3 = Vx::Vec4(0.0f, 50.0f, 0.0f, 1.0f);
    prop.setParentMatrix(&parent);
    parent.r3.y = 0.0f;
    EXPECT_NEAR(prop.computeMatrix().getTranslation().y, 52.0f, 1e-4f) << "the parent's copy";
    prop.mMatrixFunc = [](cChrAccessory&) {
        Vx::Matrix m;
        m.r3 = Vx::Vec4(0.0f, 0.0f, 1000.0f, 1.0f);
        return m;
    };
    m = prop.computeMatrix();
    EXPECT_NEAR(m.getTranslation().y, 52.0f, 1e-4f);
    EXPECT_NEAR(m.getTranslation().z, 1003.0f, 1e-4f) << "the callable in place of the attachment";
    prop.setParentMatrix(nullptr);
    EXPECT_EQ(prop.mParentMatrix, nullptr);
}

TEST_F(AccessoryTest, HidingResetsTheDynamicBonesAndShowingSwitchesThemOn) {
    tCharacter* puppet = makePuppet();
    puppet->setFrameDelta(1.0f);
    writeProp(true, true);
    cChrAccessory& hat = *puppet->getAccessory(1);
    hat.loadModelOrder(kProp, "Head", Vx::Vec3());
    hat.update();
    ASSERT_NE(hat.mModel, nullptr);
    Vx::cDynamicBoneManager* bones = hat.mModel->getDynamicBoneManager();
    ASSERT_NE(bones, nullptr);
    bones->mResetRequest = 0;
    hat.mTranslation.play(1, 10.0f, 0, 2.0f, Vx::Vec3(), Vx::Vec3(10.0f, 0.0f, 0.0f), false);

    hat.mbVisible = 0;
    hat.update();
    EXPECT_EQ(bones->mbEnable, 0);
    EXPECT_EQ(bones->mResetRequest, 1);
    const float held = hat.mTranslation.mTime;
    hat.update();
    EXPECT_EQ(hat.mTranslation.mTime, held) << "a hidden accessory stands still";

    bones->mResetRequest = 0;
    hat.mbVisible = 1;
    hat.update();
    EXPECT_EQ(bones->mbEnable, 1);
    EXPECT_EQ(bones->mResetRequest, 0);
    EXPECT_GT(hat.mTranslation.mTime, held);
}

TEST_F(AccessoryTest, DrawEntriesAndColour) {
    tCharacter* puppet = makePuppet();
    writeProp(true);
    cChrAccessory& hat = *puppet->getAccessory(1);
    hat.loadModelOrder(kProp, "Head", Vx::Vec3());
    hat.update();
    ASSERT_NE(hat.mModel, nullptr);
    hat.mColor.setValue(0.5f);
    puppet->mModel->mColorScale = Vx::Vec3(0.5f, 1.0f, 0.25f);

    struct CASE {
        const char* mName;
        bool mShadows;
        bool mShadowCast;
        bool mDrawTest;
        bool mVisible;
        size_t mLists[3];  // 2, 3, 9
    };
    const CASE cases[] = {
        {"all three", true, false, true, true, {1, 1, 1}},
        {"no shadows", false, false, true, true, {1, 1, 0}},
        {"ShadowCast", true, true, true, true, {1, 1, 0}},
        {"the draw test says no", true, false, false, true, {0, 0, 0}},
        {"hidden", true, false, true, false, {0, 0, 0}},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.mName);
        clearLists();
        hat.mbCastShadow = c.mShadows;
        hat.mbVisible = c.mVisible;
        if (c.mShadowCast) {
            puppet->setFlag(3, tCharacter::SWITCH_FLAG_SHADOW_CAST);
        } else {
            puppet->clearFlag(3, tCharacter::SWITCH_FLAG_SHADOW_CAST);
        }
        hat.mDrawTest = [&c](cChrAccessory&) { return c.mDrawTest; };
        hat.draw();
        EXPECT_EQ(entries(2, &hat), c.mLists[0]);
        EXPECT_EQ(entries(3, &hat), c.mLists[1]);
        EXPECT_EQ(entries(9, &hat), c.mLists[2]);
    }
    EXPECT_FLOAT_EQ(hat.mModel->mColorScale.x, 0.25f);
    EXPECT_FLOAT_EQ(hat.mModel->mColorScale.y, 0.5f);
    EXPECT_FLOAT_EQ(hat.mModel->mColorScale.z, 0.125f) << "the factor times the owner's";

    // A colour switch set again (by a hand other than the accessory's) is cleared by the next
    // draw, so the factor outlives the model's own update.
    clearLists();
    hat.mbVisible = 1;
    hat.mModel->mbColorSwitch = 1;
    hat.draw();
    EXPECT_EQ(hat.mModel->mbColorSwitch, 0);
    puppet->setFrameDelta(1.0f);
    hat.update();
    EXPECT_FLOAT_EQ(hat.mModel->mColorScale.z, 0.125f);
    clearLists();
}

}  // namespace
}  // namespace yoha::test
