// A cut-scene-style script of command groups 49 and 36 run as a task through the frame loop:
// it poses a doll whose parts model comes from the heroine's equipment, plays a character's
// animation once to its end, and fades the character's colour set in and out.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "PresetCharacter.h"
#include "character/cChrDatabase.h"
#include "character/cChrDbModel.h"
#include "character/tChrDoll.h"
#include "game/script/ScriptCmdTestSupport.h"
#include "items/cDbItem.h"
#include "items/iEquipDatabase.h"
#include "model/cAnimation.h"
#include "model/cModel.h"
#include "script/VxsAssembler.h"
#include "state/cSpecCharacter.h"
#include "state/sSpec.h"
#include "system/Hash.h"
#include "system/StringUtil.h"

namespace yoha::test {
namespace {

class ModelFrameLoopTest : public PresetWorld {
protected:
    static void SetUpTestSuite() { registerScriptCommands(); }
    void SetUp() override {
        PresetWorld::SetUp();
        scriptTrace().clear();
        mSpec = std::make_unique<sSpec>();
        mPuppet = makePuppet();
        ASSERT_NE(mPuppet, nullptr);
        mPuppet->setFrameDelta(1.0f);
        // The doll's model: the preset model under the path the database names for variant 0.
        const cChrDatabase& database = *mPuppet->mDatabase;
        auto* record = const_cast<cChrDbModel*>(database.mModel.get());
        record->mCategory = "NPC";
        record->mFolder = "Puppet";
        record->mName = "Puppet";
        const std::string path = database.makeModelPath(0, "Puppet00.zkmdl");
        const std::vector<uint8_t> bytes = tools::writeModel(tools::characterModel());
        writeData(path, std::string(bytes.begin(), bytes.end()));
        mFile->read(path, sync());
        // The heroine's right hand holds a sword whose model is the preset model again.
        mSword.mModelPath = modelPath();
        mSpec->getCharacter()->mEquipment[1] = &mSwordItem;
    }
    void TearDown() override {
        scriptHook() = nullptr;
        mSpec->getCharacter()->mEquipment[1] = nullptr;
        PresetWorld::TearDown();
        mSpec.reset();
    }
    void frame() {
        mGame->update();
        mTasks->updateFrame();
    }

    std::unique_ptr<sSpec> mSpec;
    tCharacter* mPuppet = nullptr;
    cWeaponDatabase mSword{"Sword_2H", 1};
    cDbItem mSwordItem{&mSword, 1};
};

TEST_F(ModelFrameLoopTest, ADollWithAPartAnAnimationToItsEndAndAColourFadeInAndOut) {
    const auto scene = tools::assembleVxs(
        ".script 1 8 16\n"
        "    41.10 \"Puppet\"\n"
        "    4.1 r10, r6\n"
        // The doll at (100, 0, 50) turned by 90 degrees, its parts from the equipment.
        "    49.72 $0\n"
        "    4.1 r20, r6\n"
        "    49.76 r20, $0, \"Puppet\"\n"
        "    49.79 r20, $100.0, $0.0, $50.0\n"
        "    49.80 r20, $0.0, $90.0, $0.0\n"
        "    49.78 r20\n"
        "    1.0 n16=2\n"
        "    49.83 r20, #0\n"
        "    4.1 r21, r6\n"
        "    49.85 r20, r21, $0.0, $3.0, $0.0, $0.0, $45.0, $0.0, \"Head\"\n"
        "    1.0 n16=2\n"
        "    63.3 b2=1\n"
        // The puppet's walk once, waited for to its end.
        "    49.7 r10, #0\n"
        "    4.1 r22, r6\n"
        "    36.19 r22, #0, #0.0, \"Anm_Walk\"\n"
        "    36.33 r22\n"
        "    63.3 b2=2\n"
        // A colour set faded in over 20 frames, then back to the materials' own over 10.
        "    49.18 r10\n"
        "    4.1 r23, r6\n"
        "    36.45 r23, $0.2, $0.4, $0.6, $1.0, $0.0, $0.0, $0.0, $1.0, $0.5, $0.0, $0.0, $1.0\n"
        "    36.47 r23, $20\n"
        "    1.0 n16=10\n"
        "    63.3 b2=3\n"
        "    1.0 n16=15\n"
        "    63.3 b2=4\n"
        "    49.20 r10, #10.0\n"
        "    1.0 n16=15\n"
        "    63.3 b2=5\n"
        "idle: 1.0 n16=1\n    2.0 @idle\n");
    ASSERT_TRUE(scene.ok()) << scene.errorText();

    Vx::cModel& model = *mPuppet->mModel;
    ASSERT_FALSE(model.mMaterials.empty());
    const float own[4] = {model.mMaterials[0].mColor[0], model.mMaterials[0].mColor[1],
                          model.mMaterials[0].mColor[2], model.mMaterials[0].mColor[3]};
    struct SEEN_T {
        int mTag;
        int mFrame;
        float mColor[4];
    };
    std::vector<SEEN_T> seen;
    int frames = 0;
    scriptHook() = [&](Vx::tScript*, uint8_t tag) {
        SEEN_T s{tag, frames, {}};
        for (int i = 0; i < 4; ++i) s.mColor[i] = model.mMaterials[0].mColor[i];
        seen.push_back(s);
    };
    auto* task = new tScriptCmd(scene.mImage, "scene.vxs", nullptr);
    ASSERT_TRUE(mTasks->add(task, 0));

    // Up to the doll's posing.
    while (seen.empty() && frames < 20) {
        frame();
        ++frames;
    }
    ASSERT_EQ(seen.size(), 1u);
    tChrDoll* doll = reinterpret_cast<tChrDoll*>(static_cast<uintptr_t>(task->getRecord(1)[20]));
    ASSERT_TRUE(tChrDoll::isLiveDoll(doll));
    ASSERT_NE(doll->getModel(), nullptr);
    ASSERT_EQ(doll->getParts().size(), 1u) << "the sword of the right hand";
    const tChrDoll::WEAPON_T& part = doll->getParts()[0];
    EXPECT_EQ(task->getRecord(1)[21], reinterpret_cast<uintptr_t>(&part));
    EXPECT_EQ(part.mAttachment.getTargetMatrix(), &doll->getModel()->mMatrix);
    ASSERT_NE(part.mAttachment.getJointMatrix(), nullptr) << "bound to the part's own head joint";
    // Head at 165 above the part model's origin, 3 more along the joint's y; the doll turned
    // about y leaves that on the doll's vertical, at its place; the hand's scale 0.8.
    const Vx::Matrix& m = part.mModel->getMatrix();
    EXPECT_NEAR(m.r3.x, 100.0f, 1e-3f);
    EXPECT_NEAR(m.r3.y, 168.0f, 1e-3f);
    EXPECT_NEAR(m.r3.z, 50.0f, 1e-3f);
    const Vx::Matrix& dollMatrix = doll->getModel()->mMatrix;
    for (const auto& [row, dollRow] : {std::pair{m.r0, dollMatrix.r0}, std::pair{m.r1, dollMatrix.r1},
                                       std::pair{m.r2, dollMatrix.r2}}) {
        EXPECT_NEAR(row.x, 0.8f * dollRow.x, 1e-4f);
        EXPECT_NEAR(row.y, 0.8f * dollRow.y, 1e-4f);
        EXPECT_NEAR(row.z, 0.8f * dollRow.z, 1e-4f);
    }
    EXPECT_NEAR(dollMatrix.r0.z, -1.0f, 1e-4f) << "the doll is turned by 90 degrees";

    // The walk plays once to its end.
    const Vx::cAnimation& walk = *model.getAnimation();
    while (seen.size() < 2 && frames < 200) {
        frame();
        ++frames;
    }
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(walk.mId, static_cast<int32_t>(Vx::hashString("Anm_Walk")));
    EXPECT_FLOAT_EQ(walk.mFrame, walk.getLength()) << "held on its end frame";
    EXPECT_GE(seen[1].mFrame - seen[0].mFrame, 55) << "the 60-frame walk ran out first";

    while (seen.size() < 5 && frames < 300) {
        frame();
        ++frames;
    }
    ASSERT_EQ(seen.size(), 5u);
    const float target[4] = {0.2f, 0.4f, 0.6f, 1.0f};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        // Halfway in, between its own colour and the set; then the set; then its own again.
        EXPECT_LT(std::fabs(seen[2].mColor[i] - target[i]), std::fabs(own[i] - target[i]));
        EXPECT_NE(seen[2].mColor[i], target[i]);
        EXPECT_FLOAT_EQ(seen[3].mColor[i], target[i]);
        EXPECT_FLOAT_EQ(seen[4].mColor[i], own[i]);
    }
    EXPECT_FLOAT_EQ(model.mMaterials[0].mParam.mVectors[1][0], 0.0f) << "no rim left";
}

}  // namespace
}  // namespace yoha::test
