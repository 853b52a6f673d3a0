// Command group 36 on the preset character's model: attachments on joints, the opacity easing,
// playing with blends, the animation waits and tests, the layer switch, transform offsets and
// colour fades; handles of deleted models.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "ModelScriptWorld.h"
#include "graphics/cColorFade.h"
#include "graphics/sRenderer.h"
#include "math/Quaternion.h"
#include "model/cAnimation.h"
#include "model/cModel.h"
#include "particle/cModelColorFade.h"
#include "particle/cModelColorFadeData.h"
#include "script/iVirtualValue.h"
#include "support/ModelFixtures.h"

namespace yoha::test {
namespace {

// Gives each test a puppet with a loaded model, and helpers that run script lines with register 10
// set to the handle of the model or of its animation player.
class ModelCommandTest : public ModelScriptWorld {
protected:
    void SetUp() override {
        ModelScriptWorld::SetUp();
        mPuppet = makePuppet();
        // A fatal failure during set-up keeps the test body from running, which is why model() can
        // dereference the pointers without checking them again.
        ASSERT_NE(mPuppet, nullptr);
        ASSERT_NE(mPuppet->mModel, nullptr);
    }
    Vx::cModel& model() { return *mPuppet->mModel; }
    Vx::cAnimation& player() { return *model().getAnimation(); }
    RUN_T onModel(const std::string& lines) { return run(lines, {{10, handle(&model())}}); }
    RUN_T onPlayer(const std::string& lines) { return run(lines, {{10, handle(&player())}}); }

    // A model of 65 materials "M0" to "M64", as a new instance.
    std::shared_ptr<Vx::cModel> manyMaterials() {
        // The count is one more than a 64-bit mask can hold, so M63 uses the last bit and M64 is
        // the first index that does not fit. The default materials are cleared first to make the
        // number in each name equal its index.
        tools::MDL_DESC_T desc = meshModel({});
        desc.materials.clear();
        for (int i = 0; i < 65; ++i) {
            tools::MDL_MATERIAL_T material;
            material.name = "M" + std::to_string(i);
            desc.materials.push_back(material);
        }
        const std::vector<uint8_t> bytes = tools::writeModel(desc);
        writeData("Model/Many.zkmdl", std::string(bytes.begin(), bytes.end()));
        // The file must be written and read in before the model can be created from it. The result
        // may be null, so the caller checks it.
        mFile->read("Model/Many.zkmdl", sync());
        return Vx::cModel::createFromFile("Model/Many.zkmdl");
    }

    tCharacter* mPuppet = nullptr;
};

TEST_F(ModelCommandTest, AttachmentsOnJoints) {
    // Command 2 binds the task's attachment to the joint; a joint the model lacks afterwards
    // leaves it on the model's world matrix alone, with the earlier joint dropped.
    RUN_T r = onModel("36.2 r10, $0.0, $2.0, $0.0, \"Head\"\n    4.1 r20, r6\n"
                      "    36.2 r10, $0.0, $0.0, $0.0, \"Nope\"");
    ASSERT_TRUE(r.mbAtEnd);
    // Register 20 holds the result of the first call, saved before the second call overwrote
    // register 6. Script registers carry objects as integers, hence the cast back to a pointer.
    auto* value = reinterpret_cast<cVV_Attachment*>(static_cast<uintptr_t>(r.reg(20)));
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(r.reg(6), r.reg(20)) << "one attachment per task";
    EXPECT_EQ(r.reg(3), r.reg(6));
    EXPECT_EQ(value->mAttachment.getTargetMatrix(), &model().mMatrix);
    EXPECT_EQ(value->mAttachment.getJointMatrix(), nullptr);
    // The offset of 2 in y from the first call is gone as well: the second call replaces the whole
    // binding, including the offset, even though its joint was not found.
    EXPECT_FALSE(value->mAttachment.hasOffset());

    // Command 1 with a missing joint leaves the attachment as command 2 made it.
    r = onModel("36.2 r10, $0.0, $2.0, $0.0, \"Head\"\n    4.1 r11, r6\n"
                "    36.1 r11, r10, $5.0, $0.0, $0.0, \"Nope\"");
    value = reinterpret_cast<cVV_Attachment*>(static_cast<uintptr_t>(r.reg(11)));
    // Kept so that the next case can tell a new binding from the old one. Here the joint is still
    // the head and the offset still y = 2, not the x = 5 of the refused call.
    const Vx::Matrix* head = value->mAttachment.getJointMatrix();
    EXPECT_NE(head, nullptr);
    EXPECT_EQ(value->mAttachment.getOffset().y, 2.0f);
    // With the joint it is bound anew.
    r = onModel("36.2 r10, $0.0, $0.0, $0.0, \"Head\"\n    4.1 r11, r6\n"
                "    36.1 r11, r10, $5.0, $0.0, $0.0, \"Neck\"");
    value = reinterpret_cast<cVV_Attachment*>(static_cast<uintptr_t>(r.reg(11)));
    EXPECT_NE(value->mAttachment.getJointMatrix(), nullptr);
    EXPECT_NE(value->mAttachment.getJointMatrix(), head);
    EXPECT_EQ(value->mAttachment.getOffset().x, 5.0f);
    EXPECT_TRUE(value->mAttachment.hasOffset());
}

// Compares the target with the present opacity before starting. An equal target stops a running
// easing, and a different one starts from the current value.
TEST_F(ModelCommandTest, OpacityEasesOnlyTowardAnotherValue) {
    onModel("36.11 r10, $1, $30, $0, $0.0, $0.25");
    ASSERT_TRUE(model().mAlpha.isActive());
    // The first easing is still active at this point. Command 10 sets the opacity to 0.5, and the
    // request toward 0.5 then has no distance to cover.
    onModel("36.10 r10, #0.5\n    36.11 r10, $1, $30, $0, $0.0, $0.5");
    EXPECT_FALSE(model().mAlpha.isActive()) << "toward the current value the easing stops";
    EXPECT_EQ(model().mAlpha.mCurrent, 0.5f);
    // From 0.5 toward 1.0 there is a distance again, so the easing runs over 30 frames and starts
    // at the current 0.5.
    onModel("36.11 r10, $1, $30, $0, $0.0, $1.0");
    EXPECT_TRUE(model().mAlpha.isActive());
    EXPECT_EQ(model().mAlpha.mDuration, 30.0f);
    EXPECT_EQ(model().mAlpha.mStart, 0.5f);
    EXPECT_EQ(model().mAlpha.mEnd, 1.0f);
}

TEST_F(ModelCommandTest, PlayingKeepsTheCurrentAnimationAndBlends) {
    onPlayer("36.19 r10, #1, #0.0, \"Anm_Walk\"");
    EXPECT_EQ(player().mId, key("Anm_Walk"));
    EXPECT_EQ(player().mBlendDuration, 0.0f) << "nothing played before";
    // The frame is moved off 0 by hand, because the next command asks for the same animation at
    // frame 0 and a restart would otherwise not be visible.
    player().mFrame = 10.0f;
    run("36.18 r10, r11, #1, #0.0", {{10, handle(&player())}, {11, static_cast<uint32_t>(key("Anm_Walk"))}});
    EXPECT_EQ(player().mFrame, 10.0f) << "the current animation is not restarted";

    // A change from one animation to another blends over 6 frames, and the capture flag is set
    // along with it.
    onPlayer("36.19 r10, #1, #0.0, \"Anm_Idle\"");
    EXPECT_EQ(player().mId, key("Anm_Idle"));
    EXPECT_EQ(player().mBlendDuration, 6.0f);
    EXPECT_EQ(player().mbCapture, 1);

    Vx::cColorFade* fade = mRenderer->getColorFade();
    ASSERT_NE(fade, nullptr);
    // A duration of 0 covers the screen at once, which the assertion confirms before the blend
    // rules are tested behind it.
    fade->startToColor(0, 0, 0, 0);
    ASSERT_TRUE(fade->isCovered());
    onPlayer("36.19 r10, #1, #0.0, \"Anm_Walk\"");
    EXPECT_EQ(player().mBlendDuration, 0.0f) << "no blend behind a covered screen";
    // An explicit blend request is dropped too while the screen is covered. The same request is
    // accepted after the fade has been started the other way.
    onPlayer("36.21 r10, #10.0");
    EXPECT_EQ(player().mBlendDuration, 0.0f);
    fade->start(0, 0, 0, 0);
    onPlayer("36.21 r10, #10.0");
    EXPECT_EQ(player().mBlendRemaining, 10.0f);
    EXPECT_EQ(player().mbCapture, 1);

    // A player that never played takes no blend.
    tCharacter* other = makePuppet();
    // A second puppet is needed because the first one's player has already played, and that state
    // would let the blend through.
    Vx::cAnimation& fresh = *other->mModel->getAnimation();
    run("36.21 r10, #10.0", {{10, handle(&fresh)}});
    EXPECT_EQ(fresh.mbCapture, 0);
    EXPECT_EQ(fresh.mBlendRemaining, 0.0f);

    // Stop, id, time, name tests.
    EXPECT_EQ(onPlayer("36.29 r10").reg(6), static_cast<uint32_t>(key("Anm_Walk")));
    EXPECT_EQ(onPlayer("36.30 r10, \"Anm_Walk\"").reg(3), 1u);
    EXPECT_EQ(onPlayer("36.30 r10, \"Anm_Idle\"").reg(3), 0u);
    // 12.5 can be represented exactly as a float, so the value read back as a double may be
    // compared without a tolerance.
    onPlayer("36.24 r10, #12.5");
    EXPECT_EQ(onPlayer("36.23 r10").real(6), 12.5);
    // 22 keeps the low byte and the float for the script.
    onPlayer("36.22 r10, #0x1FE, #2.25");
    EXPECT_EQ(player().mScriptByte, 0xFE);
    EXPECT_EQ(player().mScriptFloat, 2.25f);
    // Stopping moves the current id to mPrevId and leaves -1 behind. The name test looks at the
    // current id alone, so it answers 0 for the animation just stopped.
    onPlayer("36.17 r10");
    EXPECT_EQ(player().mId, -1);
    EXPECT_EQ(player().mPrevId, key("Anm_Walk"));
    EXPECT_EQ(onPlayer("36.30 r10, \"Anm_Walk\"").reg(3), 0u) << "no current animation";
}

// The point tested is A minus B when playing forward and A plus B when playing backward. With 30
// and 5 the forward point is 25, so frame 10 is before it and 26 past it. With 10 and 5 the
// backward point is 15, so frame 40 is before it and 14 past it. A point beyond the end counts as
// reached once the animation has run out, or a wait for it would never finish.
TEST_F(ModelCommandTest, TimeTestForwardBackwardAndRunOut) {
    struct CASE {
        const char* mName;
        float mSpeed;
        float mFrame;
        bool mRunOut;
        float mA;
        float mB;
        bool mBefore;
    };
    // The walk is 60 game frames long.
    const CASE cases[] = {
        {"forward, short of it", 1.0f, 10.0f, false, 30.0f, 5.0f, true},
        {"forward, past it", 1.0f, 26.0f, false, 30.0f, 5.0f, false},
        {"forward, beyond the end while running", 1.0f, 59.0f, false, 70.0f, 0.0f, true},
        {"forward, beyond the end once run out", 1.0f, 60.0f, true, 70.0f, 0.0f, false},
        {"backward, short of it", -1.0f, 40.0f, false, 10.0f, 5.0f, true},
        {"backward, past it", -1.0f, 14.0f, false, 10.0f, 5.0f, false},
        {"backward, at the start while running", -1.0f, 20.0f, false, 5.0f, 5.0f, true},
        {"backward, at the start once run out", -1.0f, 0.0f, true, 5.0f, 5.0f, false},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.mName);
        Vx::cAnimation::PLAY_PARAM_T play;
        play.mId = key("Anm_Walk");
        play.mbLoop = 0;
        ASSERT_TRUE(player().play(play));
        // Speed, frame and playing flag are written after play(), since starting the animation
        // sets up its own state and would overwrite values given earlier.
        player().setSpeed(c.mSpeed);
        player().mFrame = c.mFrame;
        player().mbPlaying = c.mRunOut ? 0 : 1;
        const std::string ab = " r10, #" + std::to_string(c.mA) + ", #" + std::to_string(c.mB);
        EXPECT_EQ(onPlayer("36.34" + ab).reg(3), c.mBefore ? 1u : 0u);
        // Both commands run on the same player state, as nothing advances the player between them,
        // so the wait and the test have to agree in every row.
        EXPECT_EQ(onPlayer("36.32" + ab).mbWaiting, c.mBefore) << "the wait holds while the test does";
    }
}

TEST_F(ModelCommandTest, RunWaitsEndWhenALoopWraps) {
    onPlayer("36.19 r10, #1, #0.0, \"Anm_Walk\"");
    // 59.5 + 0.25 = 59.75 stays inside the 60 frames, so the wait holds. The next step of 1 passes
    // 60 and sets the looped flag, and the step after that clears it, so the wait holds again.
    player().mFrame = 59.5f;
    player().update(0.25f);
    EXPECT_TRUE(onPlayer("36.33 r10").mbWaiting);
    EXPECT_EQ(onPlayer("36.35 r10").reg(3), 1u);
    player().update(1.0f);
    ASSERT_EQ(player().mbLooped, 1);
    EXPECT_TRUE(onPlayer("36.33 r10").mbAtEnd) << "goes on in the frame it wraps";
    EXPECT_EQ(onPlayer("36.35 r10").reg(3), 0u);
    player().update(1.0f);
    EXPECT_TRUE(onPlayer("36.33 r10").mbWaiting);

    // Once: until the end; paused, the frame stays.
    onPlayer("36.19 r10, #0, #58.0, \"Anm_Idle\"");
    onPlayer("36.25 r10, #1");
    player().update(5.0f);
    EXPECT_EQ(player().mFrame, 58.0f);
    onPlayer("36.25 r10, #0");
    EXPECT_TRUE(onPlayer("36.33 r10").mbWaiting);
    player().update(5.0f);
    EXPECT_TRUE(onPlayer("36.33 r10").mbAtEnd);
}

TEST_F(ModelCommandTest, SpeedEasings) {
    // Command 27 is given both ends of the easing, so the current speed jumps to the start value
    // of 0.5 at once. Command 28 is given the target alone and begins at the speed already set.
    onPlayer("36.27 r10, $20, $0, $0.0, $0.5, $2.0");
    EXPECT_TRUE(player().mSpeed.isActive());
    EXPECT_EQ(player().mSpeed.mMode, Vx::iEasing::Normal);
    EXPECT_EQ(player().mSpeed.mCurrent, 0.5f);
    EXPECT_EQ(player().mSpeed.mEnd, 2.0f);
    onPlayer("36.26 r10, #1.5\n    36.28 r10, $20, $0, $0.0, $1.5");
    EXPECT_FALSE(player().mSpeed.isActive()) << "already at the target";
    EXPECT_EQ(player().mSpeed.mCurrent, 1.5f);
    // Equal start and end values leave no easing to run, but the speed must still become 3.
    onPlayer("36.27 r10, $20, $0, $0.0, $3.0, $3.0");
    EXPECT_FALSE(player().mSpeed.isActive());
    EXPECT_EQ(player().mSpeed.mCurrent, 3.0f);
}

// A layer has more than one player slot. Switching stops the active slot, makes another one
// current and restarts the fade, so the old pose can be blended out.
TEST_F(ModelCommandTest, LayerSwitchBlendsOutTheActiveSlot) {
    Vx::cPartsAnimation& layer = *model().getPartsAnimation(0);
    Vx::cAnimation::PLAY_PARAM_T play;
    play.mId = key("Anm_Idle");
    ASSERT_TRUE(layer.getCurrent().play(play));
    // The slot index is saved before the switch, since afterwards mCurrent names the other slot
    // and the one left behind could not be found through it.
    const uint8_t before = layer.mCurrent;
    run("36.36 r10\n    36.37 r10, #0.5", {{10, handle(&layer)}});
    EXPECT_NE(layer.mCurrent, before);
    const Vx::cAnimation& left = layer.mPlayers[before];
    EXPECT_EQ(left.mId, -1);
    EXPECT_EQ(left.mPrevId, key("Anm_Idle"));
    EXPECT_EQ(left.mbPlaying, 0);
    EXPECT_EQ(layer.mFadeDuration, 6.0f);
    EXPECT_EQ(layer.mFadeElapsed, 0.0f);
    EXPECT_EQ(layer.mWeight, 0.5f);
    // Nothing has been played in the new slot, so a second switch has nothing to blend out and
    // must keep the index as it is.
    const uint8_t now = layer.mCurrent;
    run("36.36 r10", {{10, handle(&layer)}});
    EXPECT_EQ(layer.mCurrent, now) << "an empty active slot stays";
}

TEST_F(ModelCommandTest, TransformOffsets) {
    mark();
    RUN_T r = onModel("36.39 r10, \"Head\"\n    4.1 r20, r6\n    36.39 r10, \"Head\"");
    EXPECT_EQ(r.reg(6), r.reg(20)) << "the same record twice";
    const auto& offsets = model().getTransformOffsets();
    const int32_t head = model().findJointIndex("Head");
    // Equal results in the registers do not rule out a duplicate entry, so the list itself is
    // counted for this joint.
    size_t count = 0;
    for (const auto& o : offsets) count += o.mId == head ? 1u : 0u;
    EXPECT_EQ(count, 1u);

    EXPECT_EQ(onModel("36.39 r10, \"Nope\"").reg(6), 0u);
    EXPECT_EQ(countInLog("modelTsr_create : Transform not found. (Nope)"), 1u);

    r = onModel("36.39 r10, \"Head\"");
    // The third argument fills the registers from 12 on. Each command gets a run of its own
    // because each needs other values there.
    run("36.41 r10, r12", {{10, r.reg(6)}}, {0.0, 90.0, 45.0});
    run("36.40 r10, r12", {{10, r.reg(6)}}, {1.0, 2.0, 3.0});
    run("36.42 r10, r12", {{10, r.reg(6)}}, {2.0, 2.0, 0.5});
    const auto* offset = reinterpret_cast<const Vx::cModel::TRANSFORM_OFFSET_T*>(static_cast<uintptr_t>(r.reg(6)));
    // The script gives angles in degrees while fromEuler takes radians, so the factor is pi / 180.
    // The stored rotation is a quaternion, compared component by component.
    const Vx::Quaternion q = Vx::Quaternion::fromEuler(Vx::Vec3(0.0f, 90.0f, 45.0f) * 0.017453292f);
    EXPECT_FLOAT_EQ(offset->mRot[0], q.x);
    EXPECT_FLOAT_EQ(offset->mRot[1], q.y);
    EXPECT_FLOAT_EQ(offset->mRot[2], q.z);
    EXPECT_FLOAT_EQ(offset->mRot[3], q.w);
    EXPECT_EQ(offset->mTrans.z, 3.0f);
    EXPECT_EQ(offset->mScale.z, 0.5f);
    onModel("36.38 r10, \"Head\"");
    // Command 38 removes the record, so the pointer taken earlier is not read again. The list is
    // searched for the joint's index instead.
    for (const auto& o : model().getTransformOffsets()) EXPECT_NE(o.mId, head);
}

// Joint names are looked up per model: a name another model also has, at another index,
// names that model's own joint.
TEST_F(ModelCommandTest, TransformOffsetsFollowEachModelsJoints) {
    tools::MDL_DESC_T desc = meshModel({});
    // Chest comes before Head, which gives Head another index here than in the puppet's model. The
    // assertion on the two indices below guards this, since equal indices would make the test
    // prove nothing.
    desc.joints = {joint("Root"), joint("Spine", 0), joint("Neck", 1), joint("Chest", 1), joint("Head", 2)};
    const std::vector<uint8_t> bytes = tools::writeModel(desc);
    writeData("Model/Other.zkmdl", std::string(bytes.begin(), bytes.end()));
    mFile->read("Model/Other.zkmdl", sync());
    std::shared_ptr<Vx::cModel> other = Vx::cModel::createFromFile("Model/Other.zkmdl");
    ASSERT_NE(other, nullptr);
    const int32_t ownHead = model().findJointIndex("Head");
    const int32_t otherHead = other->findJointIndex("Head");
    ASSERT_GE(otherHead, 0);
    ASSERT_NE(ownHead, otherHead);

    const auto offsetOf = [](uint64_t handle) {
        return reinterpret_cast<const Vx::cModel::TRANSFORM_OFFSET_T*>(static_cast<uintptr_t>(handle));
    };
    const uint64_t own = onModel("36.39 r10, \"Head\"").reg(6);
    const uint64_t theirs = run("36.39 r10, \"Head\"", {{10, handle(other.get())}}).reg(6);
    ASSERT_NE(own, 0u);
    ASSERT_NE(theirs, 0u);
    EXPECT_EQ(offsetOf(own)->mId, ownHead);
    EXPECT_EQ(offsetOf(theirs)->mId, otherHead);
    // The own model is asked again after the other one, so an index remembered by name alone would
    // return the wrong joint here.
    EXPECT_EQ(onModel("36.39 r10, \"Head\"").reg(6), own);
    // The other model and its data gone, the own model's answer stays its own.
    other.reset();
    EXPECT_EQ(onModel("36.39 r10, \"Head\"").reg(6), own);
}

TEST_F(ModelCommandTest, ColourFadesAndPresets) {
    std::shared_ptr<Vx::cModel> many = manyMaterials();
    ASSERT_NE(many, nullptr);
    cModelColorFade& fade = *mPuppet->mColorFade;
    mPuppet->mFadePreset = std::make_unique<cModelColorFadeData>();
    cModelColorFadeData& data = *mPuppet->mFadePreset;
    mark();

    // Defaults from a model of another material count: not set up.
    run("36.43 r10, r11", {{10, handle(&fade)}, {11, handle(many.get())}});
    EXPECT_EQ(countInLog("cModelColorFade::resetDefaultMaterial: Not setup"), 1u);
    // The colour is changed first so that the value copied is distinct. Taking the defaults has to
    // write it to both the base and the current material colour.
    model().mMaterials[0].mColor[0] = 0.25f;
    run("36.43 r10, r11", {{10, handle(&fade)}, {11, handle(&model())}});
    EXPECT_EQ(fade.mMaterials[0].mBase.r, 0.25f);
    EXPECT_EQ(fade.mMaterials[0].mMaterial.r, 0.25f);

    // The twelve values are three colours of four components each. The third value, 0.3, is
    // therefore the b of the first colour.
    run("36.45 r10, $0.1, $0.2, $0.3, $0.4, $0.0, $0.0, $0.0, $1.0, $1.0, $1.0, $1.0, $1.0\n"
        "    36.47 r10, $30\n    36.48 r10, $12",
        {{10, handle(&data)}});
    EXPECT_EQ(data.mBegin.mMaterial.b, 0.3f);
    EXPECT_EQ(data.mBegin.mRim.a, 1.0f);
    EXPECT_EQ(data.mFadeTime, 30.0f);
    EXPECT_EQ(data.mLoopTime, 12.0f);

    run("36.44 r10, r11", {{10, handle(&fade)}, {11, handle(&data)}});
    EXPECT_EQ(fade.mpData, &data);
    EXPECT_EQ(fade.mbActive, 1);
    // The time is moved on by hand: applying a preset that is already running must keep the 5, and
    // a restart would lose it.
    fade.mTime = 5.0f;
    run("36.44 r10, r11", {{10, handle(&fade)}, {11, handle(&data)}});
    EXPECT_EQ(fade.mTime, 5.0f) << "the same preset does not restart";

    // The material filter: index 63 is the last bit; 64 is logged and ignored.
    const auto filter = [&](const char* name) {
        run(std::string("36.49 r10, r11, \"") + name + "\"", {{10, handle(&data)}, {11, handle(many.get())}});
    };
    filter("M63");
    filter("M2");
    // M63 sets bit 63 and M2 sets bit 2, which is 4, so filters add up. The constant has to be 64
    // bits wide before it is shifted.
    EXPECT_EQ(data.mMaterialMask, (uint64_t{1} << 63) | 4u);
    // Shifting a 64-bit value by 64 is undefined in C++, so index 64 has to be refused before the
    // shift. An unknown name leaves the mask alone too, and does not add to the count of this
    // message.
    filter("M64");
    filter("Nope");
    EXPECT_EQ(data.mMaterialMask, (uint64_t{1} << 63) | 4u);
    EXPECT_EQ(countInLog("cModelColorFadeData::appendMaterialFilter: Material index over 64. \""), 1u);
    EXPECT_EQ(countInLog("Many.zkmdl\" : \"M64\" (64)"), 1u);
}

TEST_F(ModelCommandTest, MaterialsAndVisibility) {
    RUN_T r = onModel("36.13 r10, \"Mat_Eye\"");
    ASSERT_NE(r.reg(6), 0u);
    // Register 6 of command 13 holds the address of the material record itself, so these writes
    // are visible through the pointer taken below without looking it up again.
    run("36.14 r10, $0.5, $0.25, $1.0, $0.75\n    36.16 r10, $1.0, $0.0, $0.0, $1.0", {{10, r.reg(6)}});
    const auto* eye = reinterpret_cast<const Vx::cModel::MATERIAL_SB_T*>(static_cast<uintptr_t>(r.reg(6)));
    EXPECT_EQ(eye->mColor[1], 0.25f);
    EXPECT_EQ(eye->mParam.mVectors[1][0], 1.0f);
    run("36.15 r10, r12", {{10, r.reg(6)}}, {0.1, 0.2, 0.3, 0.4});
    EXPECT_EQ(eye->mColor[3], 0.4f);
    EXPECT_EQ(onModel("36.12 r10, #1").reg(6), r.reg(6)) << "record 1 is the eye";
    EXPECT_EQ(onModel("36.12 r10, #2").reg(6), 0u);
    EXPECT_EQ(onModel("36.13 r10, \"Nope\"").reg(6), 0u);

    // The flag bit means hidden: a visibility of 0 sets it on the named material, and command 4
    // with 1 clears it on each mesh of the model.
    onModel("36.3 r10, #0, \"Eye\"");
    EXPECT_EQ(model().findMaterial("Eye")->mFlags & 1u, 1u);
    onModel("36.4 r10, #1");
    for (const auto& mesh : model().mMeshDraws) EXPECT_EQ(mesh.mFlags & 1u, 0u);
    onModel("36.0 r10, #2.0, #3.0, #4.0");
    EXPECT_EQ(model().mScale.y, 3.0f);
}

TEST_F(ModelCommandTest, HandlesOfDeletedObjectsDoNothing) {
    std::shared_ptr<Vx::cModel> gone = Vx::cModel::createFromFile(modelPath());
    ASSERT_NE(gone, nullptr);
    const uint64_t modelHandle = handle(gone.get());
    const uint64_t playerHandle = handle(gone->createAnimation());
    // Confirms that both handles work while the model is alive, so the empty results further down
    // come from the deletion.
    EXPECT_EQ(run("36.6 r10", {{10, modelHandle}}).reg(6), playerHandle);
    gone.reset();
    EXPECT_TRUE(run("36.0 r10, #2.0, #2.0, #2.0\n    36.6 r10", {{10, modelHandle}}).mbAtEnd);
    EXPECT_EQ(run("36.6 r10", {{10, modelHandle}}).reg(6), 0u);
    // The wait must not hold on a deleted player, or the script would be stuck for good. The last
    // command expects a model and gets the player's handle, which it has to pass over as well.
    EXPECT_TRUE(run("36.24 r10, #3.0\n    36.33 r10\n    36.11 r10, $1, $2, $0, $0.0, $1.0",
                    {{10, playerHandle}})
                    .mbAtEnd);
    // Something that is no model at all.
    EXPECT_TRUE(run("36.0 r10, #2.0, #2.0, #2.0", {{10, handle(mPuppet)}}).mbAtEnd);
}

}  // namespace
}  // namespace yoha::test
