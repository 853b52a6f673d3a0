// Command group 49 on the preset character: the model by its database name, name-hash slots,
// animation tracks and layers, the draw fade, joint controls, accessories with their easings
// and stale handles, the face; and dolls with their parts.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "ModelScriptWorld.h"
#include "character/cChrAccessory.h"
#include "character/cChrDatabase.h"
#include "character/cChrDbModel.h"
#include "character/cChrFacial.h"
#include "character/tChrDoll.h"
#include "math/Quaternion.h"
#include "model/cAnimation.h"
#include "model/cModel.h"
#include "model/cModelTextureChange.h"
#include "particle/cModelColorFadeData.h"
#include "system/Hash.h"
#include "system/StringUtil.h"
#include "system/sTask.h"

namespace yoha::test {
namespace {

// Fixture for group 49 on one character, mPuppet, which has its model from the start. The tests
// run short scripts and check two things: the registers the commands leave behind and the state of
// the objects they reach. Objects go into the scripts as handles in registers, so a test can also
// pass in one that no longer exists.
class CharacterModelCommandTest : public ModelScriptWorld {
protected:
    void SetUp() override {
        ModelScriptWorld::SetUp();
        mPuppet = makePuppet();
        ASSERT_NE(mPuppet, nullptr);
    }
    // Runs the lines with the puppet in r10 and second in r11. Tests that need another object in
    // r10 call run() and fill the registers themselves.
    RUN_T on(const std::string& lines, const void* second = nullptr) {
        return run(lines, {{10, handle(mPuppet)}, {11, handle(second)}});
    }
    // The preset model again under the path the database names for the variant.
    std::string writeVariantModel(uint8_t variant) {
        // The record is edited in place through the const_cast, so from here on this database
        // names the new path as well. For variant 0 the file name is "Puppet00.zkmdl". The bytes
        // have to be written before the read that fetches them.
        const cChrDatabase& database = *mPuppet->mDatabase;
        auto* record = const_cast<cChrDbModel*>(database.mModel.get());
        record->mCategory = "NPC";
        record->mFolder = "Puppet";
        record->mName = "Puppet";
        const std::string path =
            database.makeModelPath(variant, Vx::formatString("%s%02d.zkmdl", database.mModel->mName.c_str(), variant));
        const std::vector<uint8_t> bytes = tools::writeModel(tools::characterModel());
        writeData(path, std::string(bytes.begin(), bytes.end()));
        mFile->read(path, sync());
        return path;
    }

    tCharacter* mPuppet = nullptr;
};

TEST_F(CharacterModelCommandTest, ModelFromTheDatabaseName) {
    // A second character is needed because mPuppet already has a model, and 49.0 leaves a loaded
    // one alone.
    tCharacter* bare = makePuppet(0, 0, false);
    const std::string path = writeVariantModel(0);
    run("49.0 r10", {{10, handle(bare)}});
    ASSERT_NE(bare->mModel, nullptr);
    // The expected path goes through cPath too, so that two full paths are compared.
    EXPECT_EQ(bare->mModel->getPathText(), Vx::cPath(path).getFullPath());
    const Vx::cModel* first = bare->mModel.get();
    run("49.0 r10", {{10, handle(bare)}});
    EXPECT_EQ(bare->mModel.get(), first) << "a loaded model stays";
    EXPECT_EQ(run("49.6 r10", {{10, handle(bare)}}).reg(3), handle(first));
    EXPECT_EQ(run("49.1 r10, \"Model/Nope.zkmdl\"", {{10, handle(bare)}}).reg(6), 0u);
}

TEST_F(CharacterModelCommandTest, NameHashSlotsZeroToTwo) {
    // 0x101 & 0xff is 1, the slot written just before; taken whole, 257 would be past the three
    // slots and read as 0.
    RUN_T r = on("49.4 r10, $1, \"Abc\"\n    49.3 r10, #0x101");
    EXPECT_EQ(r.reg(6), Vx::hashString("Abc")) << "the low 8 bits pick the slot";
    // Slot 3 is past the three: reading gives 0, writing changes nothing (and the arguments
    // are consumed).
    r = on("49.4 r10, $3, \"Def\"\n    49.3 r10, #3");
    // Reaching the end shows that the refused write still read its slot and its string; left
    // unread, they would be taken for the next command.
    EXPECT_TRUE(r.mbAtEnd);
    EXPECT_EQ(r.reg(6), 0u);
    // All the slots are checked, so a write that wrapped round to another slot would show as well.
    for (uint32_t slot : mPuppet->mAnmKeys) EXPECT_NE(slot, Vx::hashString("Def"));
}

TEST_F(CharacterModelCommandTest, TracksAndLayers) {
    Vx::cModel& model = *mPuppet->mModel;
    // Track 0 is the model's own animation and track n the parts animation n - 1. With three of
    // them, track 3 is index 2 and track 4 is the first one past the end.
    ASSERT_EQ(model.getPartsAnimationCount(), 3u);
    EXPECT_EQ(on("49.7 r10, #0").reg(6), handle(model.getAnimation()));
    EXPECT_EQ(on("49.7 r10, #3").reg(6), handle(&model.getPartsAnimation(2)->getCurrent()));
    EXPECT_EQ(on("49.7 r10, #4").reg(3), 0u) << "past the parts animations";
    // 49.12 gives the parts animation itself, where 49.7 gives the animation current in it. Track
    // 0 has no such object, so the answer is 0.
    EXPECT_EQ(on("49.12 r10, #0").reg(6), 0u);
    EXPECT_EQ(on("49.12 r10, #2").reg(6), handle(model.getPartsAnimation(1)));
    EXPECT_EQ(on("49.12 r10, #4").reg(3), 0u);

    on("49.11 r10, #6");
    EXPECT_EQ(model.getPartsAnimationCount(), 5u) << "n - 1 of them";
    // A smaller or negative number does not shrink the set: 2 would mean one parts animation, yet
    // the five stay.
    on("49.11 r10, #2\n    49.11 r10, #-5");
    EXPECT_EQ(model.getPartsAnimationCount(), 5u);

    // The key is a signed number that fills a 64-bit register, so the expected value is widened
    // through int64_t to carry its sign. An unknown name gives -1 with all 64 bits set. The lookup
    // ignores case: "anm_walk" finds "Anm_Walk".
    EXPECT_EQ(on("49.9 r10, \"anm_walk\"").reg(6), static_cast<uint64_t>(static_cast<int64_t>(key("Anm_Walk"))));
    EXPECT_EQ(on("49.9 r10, \"nope\"").reg(6), static_cast<uint64_t>(-1));
    Vx::cAnimation::PLAY_PARAM_T play;
    play.mId = mPuppet->findAnimationByName("anm_walk");
    ASSERT_TRUE(model.getAnimation()->play(play));
    // Only track 0 plays the walk, so another name on that track and the same name on track 1 both
    // give 0.
    EXPECT_EQ(on("49.10 r10, #0, \"anm_walk\"").reg(3), 1u);
    EXPECT_EQ(on("49.10 r10, #0, \"anm_idle\"").reg(3), 0u);
    EXPECT_EQ(on("49.10 r10, #1, \"anm_walk\"").reg(3), 0u);
}

TEST_F(CharacterModelCommandTest, DrawFadeAndPendingColourFade) {
    // 49.15 sets the value to 0.5 first, so the easing to 0.5 that follows has nowhere to go. The
    // later one to 1.0 does start.
    on("49.15 r10, #0.5\n    49.16 r10, $20, $0, $0.0, $0.5");
    EXPECT_FALSE(mPuppet->mAlpha.isActive()) << "an equal target stops it";
    EXPECT_EQ(mPuppet->mAlpha.mCurrent, 0.5f);
    EXPECT_EQ(on("49.14 r10").real(6), 0.5);
    on("49.16 r10, $20, $0, $0.0, $1.0");
    EXPECT_EQ(mPuppet->mAlpha.mMode, Vx::iEasing::Normal);
    EXPECT_EQ(mPuppet->mAlpha.mEnd, 1.0f);

    // Emptied first, so that the preset found afterwards must have been made by 49.18.
    mPuppet->mFadePreset.reset();
    const RUN_T r = on("49.18 r10");
    ASSERT_NE(mPuppet->mFadePreset, nullptr);
    EXPECT_EQ(r.reg(6), handle(mPuppet->mFadePreset.get()));
    EXPECT_EQ(mPuppet->mFadePreset->mBegin.mOutline.r, 1.0f) << "every colour starts at 1";
    EXPECT_EQ(mPuppet->mFadePreset->mEnd.mRim.g, 1.0f);
    EXPECT_EQ(on("49.18 r10").reg(6), r.reg(6)) << "kept while it exists";
    // 49.20 drops the preset and keeps its argument as the fade time.
    on("49.20 r10, #4.0");
    EXPECT_EQ(mPuppet->mFadePreset, nullptr);
    EXPECT_EQ(mPuppet->mFadeTime, 4.0f);

    // Only the low 8 bits count here too: 0x102 is stored as 2.
    on("49.22 r10, #0x102\n    49.23 r10, #1");
    EXPECT_EQ(mPuppet->mFootWear[1], 2);
    EXPECT_EQ(mPuppet->mFootWear[2], 1);
    EXPECT_EQ(on("49.21 r10").reg(6), 1u) << "the bare entry";
}

TEST_F(CharacterModelCommandTest, JointControls) {
    // The last command names an unknown joint. Had its 9s reached the head, the translation
    // checked below would not be 2.
    on("49.24 r10, $1.0, $2.0, $3.0, \"Head\"\n    49.25 r10, $0.0, $90.0, $0.0, \"Head\"\n"
       "    49.26 r10, $2.0, $1.0, $1.0, \"Head\"\n    49.24 r10, $9.0, $9.0, $9.0, \"Nope\"");
    const Vx::cModel::TRANSFORM_OFFSET_T* head = mPuppet->getJointInfo("Head");
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(head->mTrans.y, 2.0f);
    EXPECT_EQ(head->mScale.x, 2.0f);
    // The command takes degrees and fromEuler radians, hence the factor of pi / 180. For 90
    // degrees about y, both y and w come to about 0.707; mRot holds them at 1 and 3.
    const Vx::Quaternion q = Vx::Quaternion::fromEuler(Vx::Vec3(0.0f, 90.0f, 0.0f) * 0.017453292f);
    EXPECT_FLOAT_EQ(head->mRot[1], q.y);
    EXPECT_FLOAT_EQ(head->mRot[3], q.w);
}

TEST_F(CharacterModelCommandTest, AccessoriesAndTheirHandles) {
    RUN_T r = on("49.27 r10, $5");
    cChrAccessory* accessory = mPuppet->findAccessory(5);
    ASSERT_NE(accessory, nullptr);
    EXPECT_EQ(r.reg(3), handle(accessory));
    EXPECT_EQ(on("49.28 r10, #5").reg(6), handle(accessory)) << "found, not made again";

    // Easing A from a start equal to its end stays stopped there; B toward a target plays.
    run("49.45 r10, $1, $10, $0, $0.0, $1.0, $2.0, $3.0, $1.0, $2.0, $3.0\n"
        "    49.49 r10, $1, $10, $0, $0.0, $0.0, $90.0, $0.0\n    49.54 r10, $1, $10, $0, $0.0, $1.0, $0.0",
        {{10, handle(accessory)}});
    EXPECT_FALSE(accessory->mTranslation.isActive());
    EXPECT_EQ(accessory->mTranslation.mCurrent.z, 3.0f);
    EXPECT_TRUE(accessory->mRotation.isActive());
    EXPECT_EQ(accessory->mRotation.mEnd.y, 90.0f);
    EXPECT_TRUE(accessory->mColor.isActive());
    EXPECT_EQ(accessory->mColor.mStart, 1.0f);

    // An empty joint and a zero offset: the fixed point, no offset flag, no frozen matrix.
    accessory->setParentMatrix(&Vx::Matrix::identity);
    // The parent matrix set just above gives this attach something to drop, which the null check
    // below confirms.
    run("49.42 r10, r11, $0.0, $0.0, $0.0, \"\"", {{10, handle(accessory)}, {11, handle(mPuppet)}});
    EXPECT_FALSE(accessory->mAttachment.hasTarget());
    EXPECT_FALSE(accessory->mAttachment.hasOffset());
    EXPECT_EQ(accessory->mParentMatrix, nullptr);
    run("49.42 r10, r11, $0.0, $1.0, $0.0, \"Head\"", {{10, handle(accessory)}, {11, handle(mPuppet)}});
    EXPECT_NE(accessory->mAttachment.getJointMatrix(), nullptr);
    EXPECT_TRUE(accessory->mAttachment.hasOffset());

    run("49.40 r10, $0", {{10, handle(accessory)}});
    EXPECT_EQ(accessory->mbVisible, 0);
    EXPECT_EQ(run("49.39 r10", {{10, handle(accessory)}}).reg(3), 0u);

    // Deleted, the old handle reaches nothing and still moves past its arguments.
    const uint64_t old = handle(accessory);
    // From here on only the number in old is used; the accessory pointer must not be followed any
    // more.
    on("49.29 r10, $5");
    EXPECT_EQ(mPuppet->findAccessory(5), nullptr);
    // The commands differ in the number and kind of their arguments, strings included, so reaching
    // the end shows that each one skipped exactly its own.
    r = run("49.40 r10, $1\n    49.44 r10, $1.0, $1.0, $1.0\n    49.32 r10, $0.0, $0.0, $0.0, \"A.zkmdl\", \"Head\"\n"
            "    49.39 r10",
            {{10, old}});
    EXPECT_TRUE(r.mbAtEnd);
    EXPECT_EQ(r.reg(3), 0u);
    on("49.29 r10, $5");  // absent: nothing
}

TEST_F(CharacterModelCommandTest, FaceAndTextureChange) {
    mark();
    RUN_T r = on("49.62 r10, \"Nope\"");
    EXPECT_EQ(r.reg(6), 0u);
    EXPECT_EQ(r.reg(3), 0u);
    EXPECT_EQ(countInLog("cModelTextureChange: Material Not Found ("), 1u);
    // A material that is not found leaves no half-made texture change behind.
    EXPECT_EQ(mPuppet->mFacial->getTextureChange(), nullptr);
    r = on("49.62 r10, \"Mat_Eye\"");
    EXPECT_NE(r.reg(6), 0u);
    EXPECT_EQ(on("49.63 r10").reg(6), r.reg(6));

    cChrFacial& facial = *mPuppet->mFacial;
    on("49.69 r10, $0.0, $0.0, $0.5, $0.0, \"Mat_Eye\"");
    // This stops the test before the optional is dereferenced below.
    ASSERT_TRUE(facial.mFace.mWink.has_value());
    // A running easing from 0 to 1 gives 49.70 something to stop. It must leave both the current
    // value and the end at 0.5, so nothing moves on afterwards.
    facial.mFace.mWink->mEasing.play(Vx::iEasing::Normal, 8.0f, 0, 0.0f, 0.0f, 1.0f, false);
    on("49.70 r10, #0.5");
    EXPECT_EQ(facial.mFlags & 0x100u, 0x100u);
    EXPECT_FALSE(facial.mFace.mWink->mEasing.isActive());
    EXPECT_EQ(facial.mFace.mWink->mEasing.mCurrent, 0.5f);
    EXPECT_EQ(facial.mFace.mWink->mEasing.mEnd, 0.5f);

    // Several arguments carry extra high bits that must be cut: 0x107 becomes record 7 and 0x10050
    // becomes 0x50. The order of 49.60 and 49.61 matters: the first sets bits 6, the second clears
    // bit 2, and 4 is left.
    on("49.56 r10, $0x107, $11, $12\n    49.58 r10, #3\n    49.60 r10, #0x10006\n    49.61 r10, #2\n"
       "    49.64 r10, #9\n    49.68 r10, #30, #0x10050");
    EXPECT_EQ(facial.findRecord(7)->mFace, 11);
    EXPECT_EQ(facial.findRecord(7)->mTalk, 12);
    EXPECT_EQ(facial.mExpression, 3);
    EXPECT_EQ(facial.mFlags & 6u, 4u);
    EXPECT_EQ(facial.mFaceBlendIn, 9);
    EXPECT_EQ(facial.mBlinkInterval.mMin, 30);
    EXPECT_EQ(facial.mBlinkInterval.mMax, 0x50);
}

// Adds dolls, which are tasks of their own. The puppet is still needed, since writeVariantModel()
// edits the database reached through it.
class DollCommandTest : public CharacterModelCommandTest {
protected:
    tChrDoll* doll(const RUN_T& r) { return reinterpret_cast<tChrDoll*>(static_cast<uintptr_t>(r.reg(6))); }
};

TEST_F(DollCommandTest, CreateLoadAndPose) {
    const RUN_T first = run("49.72 $0");
    const RUN_T second = run("49.72 $0");
    tChrDoll* a = doll(first);
    tChrDoll* b = doll(second);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    EXPECT_EQ(first.reg(3), first.reg(6));
    EXPECT_EQ(a->isPausable(), first.mpScript->isPausable());
    // A new doll waits in the scheduler's queue until applyAdds(), so the list can be searched
    // only after this.
    mTasks->applyAdds();
    const auto& list = mTasks->getList(3);
    EXPECT_EQ(std::count(list.begin(), list.end(), a), 1);
    EXPECT_EQ(std::count(list.begin(), list.end(), b), 1);

    // An unknown name and an unknown animation change nothing.
    run("49.76 r10, $0, \"Nobody\"\n    49.77 r10, \"Anm_Walk\"", {{10, handle(a)}});
    EXPECT_EQ(a->getModel(), nullptr);
    // The file has to exist before 49.76 looks for the model.
    writeVariantModel(0);
    run("49.76 r10, $0, \"Puppet\"\n    49.77 r10, \"Anm_Nope\"", {{10, handle(a)}});
    ASSERT_NE(a->getModel(), nullptr);
    // An id of -1 means that no animation was started.
    EXPECT_EQ(a->getModel()->getAnimation()->mId, -1);
    run("49.77 r10, \"Anm_Walk\"", {{10, handle(a)}});
    EXPECT_EQ(a->getModel()->getAnimation()->mId, key("Anm_Walk"));

    // 0x11234 is cut to its low 16 bits, 0x1234.
    run("49.73 r10, #0\n    49.74 r10, #4\n    49.75 r10, #0x11234\n    49.78 r10\n"
        "    49.79 r10, $1.0, $2.0, $3.0\n    49.80 r10, $0.0, $90.0, $0.0\n    49.81 r10, $2.0, $2.0, $2.0",
        {{10, handle(a)}});
    EXPECT_FALSE(a->mbShown);
    EXPECT_EQ(a->mCameraMask, 4u);
    EXPECT_EQ(a->mPriority, 0x1234);
    EXPECT_TRUE(a->mbRefreshPending);
    EXPECT_EQ(a->mPosition.z, 3.0f);
    EXPECT_EQ(a->mAngles.y, 90.0f);
    EXPECT_EQ(a->mScale.x, 2.0f);
    EXPECT_EQ(run("49.82 r10", {{10, handle(a)}}).reg(6), handle(a->getModel().get()));
    EXPECT_EQ(run("49.82 r10", {{10, handle(b)}}).reg(3), 0u) << "not loaded";
}

TEST_F(DollCommandTest, PartsAttachToTheDollsModel) {
    tChrDoll* a = doll(run("49.72 $0"));
    writeVariantModel(0);
    run("49.76 r10, $0, \"Puppet\"", {{10, handle(a)}});
    ASSERT_NE(a->getModel(), nullptr);
    EXPECT_EQ(run("49.83 r10, #0", {{10, handle(a)}}).reg(6), 0u) << "no parts yet";
    tChrDoll::WEAPON_T part;
    part.mModel = Vx::cModel::createFromFile(modelPath());
    ASSERT_NE(part.mModel, nullptr);
    // The part is moved into the list, so it is reached through getParts() from here on. Handles
    // to it are taken only after this, as a growing vector may move its elements.
    a->getParts().push_back(std::move(part));
    // 4.1 copies the part from r6 to r11 because 49.84 then puts its own result in r6.
    const RUN_T r = run("49.83 r10, #0\n    4.1 r11, r6\n    49.84 r11", {{10, handle(a)}});
    EXPECT_EQ(r.reg(11), handle(&a->getParts()[0]));
    EXPECT_EQ(r.reg(6), handle(a->getParts()[0].mModel.get()));
    EXPECT_EQ(run("49.83 r10, #1", {{10, handle(a)}}).reg(6), 0u);

    mark();
    // An unknown joint is logged but does not cancel the attach: target, offset and rotation are
    // still set.
    run("49.85 r10, r11, $0.0, $3.0, $0.0, $0.0, $45.0, $0.0, \"Nope\"",
        {{10, handle(a)}, {11, handle(&a->getParts()[0])}});
    EXPECT_EQ(countInLog("chrDollAcs_setAttach: Transform not found (Nope)"), 1u);
    const Vx::cAttachmentRot& at = a->getParts()[0].mAttachment;
    EXPECT_EQ(at.getTargetMatrix(), &a->getModel()->mMatrix);
    EXPECT_EQ(at.getJointMatrix(), nullptr) << "the doll's model matrix alone";
    EXPECT_EQ(at.getOffset().y, 3.0f);
    EXPECT_EQ(at.mRotation.y, 45.0f);
    run("49.85 r10, r11, $0.0, $0.0, $0.0, $0.0, $0.0, $0.0, \"Head\"",
        {{10, handle(a)}, {11, handle(&a->getParts()[0])}});
    // The doll and the part use the same preset model, so only the address tells whose head joint
    // was taken.
    const Zarnik::JOINT_INSTANCE_T* head = a->getParts()[0].mModel->findJoint("Head");
    EXPECT_EQ(at.getJointMatrix(), reinterpret_cast<const Vx::Matrix*>(&head->world)) << "the part's own joint";
    EXPECT_FALSE(at.hasOffset());
}

TEST_F(DollCommandTest, AKilledDollIsNoLongerReached) {
    tChrDoll* a = doll(run("49.72 $0"));
    // The doll is brought into the scheduler first, so it is kill() alone that makes the commands
    // refuse it.
    mTasks->applyAdds();
    a->kill();
    const RUN_T r = run("49.73 r10, #0\n    49.79 r10, $1.0, $2.0, $3.0\n    49.82 r10", {{10, handle(a)}});
    EXPECT_TRUE(r.mbAtEnd);
    // The doll's own members can still be read here, and they hold their old values: 49.73 did not
    // hide it and 49.79 did not move it.
    EXPECT_TRUE(a->mbShown);
    EXPECT_EQ(a->mPosition.x, 0.0f);
    EXPECT_EQ(r.reg(6), 0u);
    // A doll never handed to the scheduler is not one either.
    tChrDoll loose;
    // This doll is a live object, so an intact pointer is not enough for the commands; the
    // scheduler has to know it.
    run("49.73 r10, #0", {{10, handle(&loose)}});
    EXPECT_TRUE(loose.mbShown);
}

}  // namespace
}  // namespace yoha::test
