// Command group 38 (the event model component) driven through assembled scripts, one
// instruction at a time, on components that group 37 adds to a live event object; models from
// the model writer, characters from the character world. Also the posing of a held model by a
// character's joints.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "audio/cAudioChannel.h"
#include "audio/sAudio.h"
#include "character/ChrPoseModel.h"
#include "collision/cCollisionGridWriter.h"
#include "effect/cEftGroup.h"
#include "event/cEvComModel.h"
#include "event/cEventObject.h"
#include "event/sEvent.h"
#include "framework/effect/EffectTestSupport.h"
#include "game/character/CharacterWorld.h"
#include "game/script/ScriptCmdTestSupport.h"
#include "game/stage/StageTestSupport.h"
#include "math/Quaternion.h"
#include "model/cModel.h"
#include "particle/cModelColorFade.h"
#include "particle/cModelColorFadeData.h"
#include "script/VxsAssembler.h"
#include "script/iVirtualValue.h"
#include "stage/sBg.h"
#include "stage/tBg.h"
#include "support/ModelFixtures.h"
#include "village/cDinner.h"

namespace yoha::test {
namespace {

using Vx::Vec3;

// Written into r3 and r6 before each instruction, so a test can tell a result of 0 from no result
// at all.
constexpr uint64_t kUnset = 0x5A5A5A5Au;
constexpr const char* kHashi = "Model/Event/Hashi.zkmdl";
constexpr const char* kHand = "Model/Event/Hand.zkmdl";
constexpr const char* kBall = "Model/Event/Ball.zkmdl";

// The form in which scripts hold a pointer: its address as a 64-bit register value.
uint64_t handle(const void* p) {
    return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(p));
}
// Drops w, leaving an axis or the translation of a matrix row.
Vec3 row(const Vx::Vec4& r) {
    return {r.x, r.y, r.z};
}
void expectNear(const Vec3& a, const Vec3& b, const char* what, float tolerance = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tolerance) << what;
    EXPECT_NEAR(a.y, b.y, tolerance) << what;
    EXPECT_NEAR(a.z, b.z, tolerance) << what;
}

// Sets only the serial number, by which 38.59 and 38.60 find a channel.
class TestChannel : public Vx::cAudioChannel {
public:
    explicit TestChannel(int32_t serial) { mSerial = serial; }
};

// The character world with the event registry, chopsticks with two posable joints, a hand with
// the joint "R_Hand" and an event object.
class EventModelScriptTest : public CharacterWorld {
protected:
    // The models are written and loaded before any component asks for them, and the event registry
    // exists before the event object that has to be found through it.
    void SetUp() override {
        CharacterWorld::SetUp();
        tools::MDL_DESC_T hashi = meshModel({});
        hashi.joints.push_back(joint("Hashi_A", 0));
        hashi.joints.push_back(joint("Hashi_B", 0));
        addModel(kHashi, hashi);
        tools::MDL_DESC_T hand = meshModel({});
        hand.joints.push_back(joint("R_Hand", 0));
        // The joint stands away from the model's origin, so a result taken from the root matrix by
        // mistake would differ from the joint's.
        hand.joints.back().translation = {10.0f, 100.0f, 0.0f};
        addModel(kHand, hand);
        tools::MDL_DESC_T ball = meshModel({});
        // The radius of 10 is the height at which the thrown ball comes to rest on a floor at 0.
        ball.boundingSphere = {0.0f, 0.0f, 0.0f, 10.0f};
        addModel(kBall, ball);
        mEffects->setSettings(1035, 0x10400000);
        mEvents = std::make_unique<sEvent>();
        mEvent = std::make_unique<cEventObject>();
    }
    void TearDown() override {
        // The scripts go first, because their attachment values point at matrices inside the event
        // object's components. Then the object goes, then its registry, in the reverse order of
        // SetUp.
        mScripts.clear();
        mEvent.reset();
        mEvents.reset();
        CharacterWorld::TearDown();
    }
    void addModel(const std::string& path, const tools::MDL_DESC_T& desc) {
        const std::vector<uint8_t> bytes = tools::writeModel(desc);
        writeData(path, std::string(bytes.begin(), bytes.end()));
        // Reads synchronously, so the model is ready on return. A failed assertion leaves only
        // this function, and SetUp carries on.
        ASSERT_GE(mFile->read(path.c_str(), sync()), 0) << path;
    }

    // "at: line / end: 0.0" with the registers given, run once through the group's handler
    // (38 unless named); the instruction pointer must end at "end" unless the command waits.
    tScriptCmd& run(const std::string& line, std::vector<std::pair<uint32_t, uint64_t>> regs = {},
                    bool waits = false, const std::function<void(tScriptCmd&)>& prepare = {}) {
        // The label after the line gives the address at which a command must stop, so each call
        // also checks that the handler read exactly its own operands, inline strings included.
        const auto result = tools::assembleVxs(".script 1 8 64\nat: " + line + "\nend: 0.0\n");
        EXPECT_TRUE(result.ok()) << result.errorText() << line;
        // Every task is kept until teardown, so the returned reference and the handles to its
        // values outlive later calls.
        mScripts.push_back(std::make_unique<tScriptCmd>(result.mImage, "model.vxs", nullptr));
        tScriptCmd& s = *mScripts.back();
        s.getRecord(1)[3] = kUnset;
        s.getRecord(1)[6] = kUnset;
        // Register 1 names the variable memory, where [r1+n] operands lie.
        s.getRecord(1)[1] = handle(s.getVariablesStart());
        // Applied after the defaults, so a test can also replace r1, r3 or r6.
        for (const auto& [n, v] : regs) s.getRecord(1)[n] = v;
        if (prepare) prepare(s);
        // The handler moves this pointer along. It becomes null when the command has to wait,
        // which the check below turns into -1.
        const uint8_t* ip = s.getImage() + result.mLabels.at("at");
        if (line.rfind("37.", 0) == 0) {
            scriptCmd_eventObject(&s, s.getRecord(1), ip, 37);
        } else {
            scriptCmd_eventModel(&s, s.getRecord(1), ip, 38);
        }
        const int64_t end = waits ? -1 : static_cast<int64_t>(result.mLabels.at("end"));
        EXPECT_EQ(ip ? static_cast<int64_t>(ip - s.getImage()) : -1, end) << line;
        return s;
    }
    // A model component added by group 37 (an empty path keeps a bare matrix).
    cEvComModel& add(const char* path = "") {
        const std::string line = std::string("37.28 r11, \"") + path + "\"";
        tScriptCmd& s = run(line, {{11, handle(mEvent.get())}});
        // 37.28 leaves the new component's handle in r6. The event object owns the component, so
        // the reference ends when it is removed.
        return *scriptCmd::pointerOf<cEvComModel>(s.getRecord(1)[6]);
    }
    static uint64_t reg(const tScriptCmd& s, uint32_t r) { return s.getRecord(1)[r]; }
    // Script memory holds a vector as three doubles, 24 bytes, which is why a second one lies at
    // [r1+24].
    static void putVec3(tScriptCmd& s, size_t offset, const Vec3& v) {
        const double d[3] = {v.x, v.y, v.z};
        std::memcpy(s.getVariablesStart() + offset, d, sizeof(d));
    }
    // The counterpart of putVec3: reads three doubles and narrows them to float.
    static Vec3 vec3At(const tScriptCmd& s, size_t offset = 0) {
        double d[3];
        std::memcpy(d, s.getVariablesStart() + offset, sizeof(d));
        return {static_cast<float>(d[0]), static_cast<float>(d[1]), static_cast<float>(d[2])};
    }

    std::unique_ptr<sEvent> mEvents;
    std::unique_ptr<cEventObject> mEvent;
    std::vector<std::unique_ptr<tScriptCmd>> mScripts;
};

// 38.19 names both from and to, 38.20 only the target, and 38.21 waits while the easing runs.
// Setting a position directly ends the easing and with it the wait. Rotation and scale have
// commands of the same forms.
TEST_F(EventModelScriptTest, PositionEasingsAndTheirWait) {
    cEvComModel& c = add();
    const uint64_t h = handle(&c);
    // From equal to to: stopped at from, and the wait goes on at once.
    run("38.19 r11, $1, $30, $0, $2.0, $5.0, $6.0, $7.0, $5.0, $6.0, $7.0", {{11, h}});
    EXPECT_FALSE(c.mPosition.isActive());
    EXPECT_EQ(c.mPosition.mCurrent, Vec3(5, 6, 7));
    run("38.21 r11", {{11, h}});

    run("38.19 r11, $1, $30, $0, $2.0, $0.0, $0.0, $0.0, $30.0, $0.0, $0.0", {{11, h}});
    EXPECT_TRUE(c.mPosition.isActive());
    EXPECT_EQ(c.mPosition.mCurrent, Vec3(0, 0, 0)) << "starts at from";
    // The easing is active, so the command must leave the pointer null; the same wait above went
    // straight through.
    run("38.21 r11", {{11, h}}, true);
    c.update(15.0f);
    c.update(1.0f);
    // Only some progress is asked for here, not a point on the curve.
    EXPECT_GT(c.mPosition.mCurrent.x, 0.0f);
    // Setting the position stops the easing.
    run("38.16 r11, $1.0, $2.0, $3.0", {{11, h}});
    EXPECT_FALSE(c.mPosition.isActive());
    run("38.21 r11", {{11, h}});
    tScriptCmd& s = run("38.15 r11, [r1+0]", {{11, h}});
    EXPECT_EQ(vec3At(s), Vec3(1, 2, 3));

    // The to-block starts even where the value already is.
    run("38.20 r11, $1, $10, $0, $2.0, $1.0, $2.0, $3.0", {{11, h}});
    // The target equals the present (1, 2, 3), yet this form starts, whereas 38.19 above did not
    // with equal ends.
    EXPECT_TRUE(c.mPosition.isActive());
    EXPECT_EQ(c.mPosition.mEnd, Vec3(1, 2, 3));

    // From an address, and the rotation and scale likewise.
    run("38.17 r11, [r1+0]", {{11, h}}, false, [](tScriptCmd& t) { putVec3(t, 0, Vec3(4, 5, 6)); });
    EXPECT_EQ(c.mPosition.mCurrent, Vec3(4, 5, 6));
    run("38.28 r11, $1, $10, $0, $2.0, $0.0, $0.0, $0.0, $0.0, $90.0, $0.0", {{11, h}});
    EXPECT_TRUE(c.mRotation.isActive());
    run("38.30 r11", {{11, h}}, true);
    run("38.27 r11, $0.0, $45.0, $0.0", {{11, h}});
    // The wait passes again, and it leaves r6 alone because it has no result.
    EXPECT_EQ(reg(run("38.30 r11", {{11, h}}), 6), kUnset);
    run("38.38 r11, $1, $10, $0, $2.0, $2.0, $2.0, $2.0", {{11, h}});
    // The form with only a target starts from the present scale, 1 on each axis.
    EXPECT_EQ(c.mScale.mStart, Vec3(1, 1, 1));
    EXPECT_EQ(c.mScale.mEnd, Vec3(2, 2, 2));
}

// Each component has three offset tracks, made one by one when a command first names them, and a
// spin about an axis of its own.
TEST_F(EventModelScriptTest, OffsetTracksAndSpin) {
    cEvComModel& c = add();
    const uint64_t h = handle(&c);
    run("38.24 r11, $2, $1, $10, $0, $2.0, $0.0, $8.0", {{11, h}});
    ASSERT_NE(c.mpOffsets[2], nullptr);
    EXPECT_TRUE(c.mpOffsets[2]->isActive());
    // Starting track 2 has not made the others.
    EXPECT_EQ(c.mpOffsets[0], nullptr);
    tScriptCmd& zero = run("38.22 r11, #0", {{11, h}});
    EXPECT_NE(c.mpOffsets[0], nullptr) << "made on first use";
    EXPECT_EQ(bitsDouble(reg(zero, 6)), 0.0);
    run("38.23 r11, $1, $4.5", {{11, h}});
    EXPECT_EQ(bitsDouble(reg(run("38.22 r11, #1", {{11, h}}), 6)), 4.5);
    // Only tracks 0-2 exist.
    EXPECT_EQ(bitsDouble(reg(run("38.22 r11, #3", {{11, h}}), 6)), 0.0);
    // The write to track 3 must be ignored, as an index past the end would leave the array.
    run("38.23 r11, $3, $4.5", {{11, h}});
    run("38.25 r11, $1, $1, $10, $0, $2.0, $4.5", {{11, h}});
    // Unlike the position's 38.20, this form does not start when the track already stands at its
    // target of 4.5.
    EXPECT_FALSE(c.mpOffsets[1]->isActive()) << "already there";

    // Spin 90 about the model's own y after the Euler rotation.
    run("38.27 r11, $90.0, $0.0, $0.0", {{11, h}});
    run("38.32 r11, $1, $90.0", {{11, h}});
    EXPECT_EQ(c.mSpinAxis, 1);
    EXPECT_EQ(bitsDouble(reg(run("38.31 r11, r12", {{11, h}, {12, 77}}), 6)), 90.0) << "B is read, not used";
    // The expected rotation without spin; 0.017453292 turns degrees into radians.
    const Vx::Matrix euler =
        Vx::Quaternion::toMatrix(Vx::Quaternion::fromEuler(Vec3(90 * 0.017453292f, 0, 0)));
    Vx::Matrix m = c.computeTransform();
    expectNear(row(m.r1), row(euler.r1), "the own y axis stays");
    // After a quarter turn about y the x row lies along the old z row. The absolute value leaves
    // the direction of the turn open.
    EXPECT_NEAR(std::fabs(Vec3::dot(row(m.r0), row(euler.r2))), 1.0f, 1e-5f) << "x turns onto the turned z";
    run("38.32 r11, $1, $0.000005", {{11, h}});
    m = c.computeTransform();
    // The comparison is exact: a spin of 0.000005 degrees is skipped, not multiplied in.
    EXPECT_EQ(m.r0, euler.r0) << "too small to turn";

    run("38.33 r11, $1, $10, $0, $2.0, $2, $0.0, $30.0", {{11, h}});
    EXPECT_EQ(c.mSpinAxis, 2);
    EXPECT_TRUE(c.mSpin.isActive());
    run("38.34 r11, $1, $10, $0, $2.0, $6, $0.0", {{11, h}});
    // The axis is stored as given, even 6. Nothing starts, because the spin still stood at the 0
    // from which 38.33 had begun.
    EXPECT_EQ(c.mSpinAxis, 6);
    EXPECT_FALSE(c.mSpin.isActive()) << "the spin stood at 0";
}

// A scale of exactly 1 leaves the rows bit for bit as the rotation made them. With 1.0001 in z
// alone, the z row is multiplied, so the test is for equality and not for nearness.
TEST_F(EventModelScriptTest, ScaleOneExactlyIsLeftOut) {
    cEvComModel& c = add();
    run("38.27 r11, $0.0, $30.0, $0.0", {{11, handle(&c)}});
    const Vx::Matrix turned =
        Vx::Quaternion::toMatrix(Vx::Quaternion::fromEuler(Vec3(0, 30 * 0.017453292f, 0)));
    run("38.36 r11, $1.0, $1.0, $1.0", {{11, handle(&c)}});
    EXPECT_EQ(c.computeTransform().r2, turned.r2);
    run("38.36 r11, $1.0, $1.0, $1.0001", {{11, handle(&c)}});
    EXPECT_EQ(c.computeTransform().r2, turned.r2 * 1.0001f);
    tScriptCmd& s = run("38.35 r11, [r1+0]", {{11, handle(&c)}});
    EXPECT_EQ(vec3At(s), Vec3(1.0f, 1.0f, 1.0001f));
}

// Walks through the commands that hand out handles into a component, once with a model and once
// without. The bare component shows what is answered when there is nothing to point at.
TEST_F(EventModelScriptTest, HandlesAndBindings) {
    cEvComModel& bare = add();
    cEvComModel& hand = add(kHand);
    ASSERT_NE(hand.mModel, nullptr);
    EXPECT_EQ(reg(run("38.4 r11", {{11, handle(&hand)}}), 3), handle(hand.mModel.get()));
    EXPECT_EQ(reg(run("38.5 r11", {{11, handle(&hand)}}), 3), handle(hand.mModel->getAnimation()));
    EXPECT_EQ(reg(run("38.5 r11", {{11, handle(&bare)}}), 3), 0u) << "no model, no player";
    // Has no model to act on and must simply pass.
    run("38.3 r11, #0", {{11, handle(&bare)}});
    run("38.3 r11, #0", {{11, handle(&hand)}});
    EXPECT_EQ(hand.mModel->mbOptionEnableDefault, 0);
    EXPECT_EQ(reg(run("38.6 r11", {{11, handle(&hand)}}), 3), handle(&hand.mParent));

    // The task's attachment on a joint of the model, and on the upright frame once there is one.
    tScriptCmd& a = run("38.7 r11, $1.0, $0.0, $0.0, \"R_Hand\"", {{11, handle(&hand)}});
    auto* value = scriptCmd::pointerOf<cVV_Attachment>(reg(a, 6));
    // Asking the task again for this type returns the value it already has, so r6 must name that
    // same one.
    ASSERT_EQ(value, a.createVirtualValue(iVirtualValue::TYPE_ATTACHMENT));
    EXPECT_NE(value->mAttachment.getJointMatrix(), nullptr);
    EXPECT_TRUE(value->mAttachment.hasOffset());
    EXPECT_EQ(reg(run("38.12 r11, $0.0, $1.0, $0.0", {{11, handle(&hand)}}), 3), 0u)
        << "no upright frame yet";
    run("38.11 r11", {{11, handle(&hand)}});
    ASSERT_NE(hand.mpUprightFrame, nullptr);
    tScriptCmd& u = run("38.12 r11, $0.0, $0.0, $0.0", {{11, handle(&hand)}});
    auto* upright = scriptCmd::pointerOf<cVV_Attachment>(reg(u, 3));
    ASSERT_NE(upright, nullptr);
    EXPECT_EQ(upright->mAttachment.getTargetMatrix(), hand.mpUprightFrame.get());
    // An offset of zero counts as none, unlike the (1, 0, 0) given to 38.7 above.
    EXPECT_FALSE(upright->mAttachment.hasOffset());

    // Colour fade only with a model; its records grow up to 64.
    EXPECT_EQ(reg(run("38.9 r11", {{11, handle(&bare)}}), 3), 0u);
    const uint64_t fade = reg(run("38.9 r11", {{11, handle(&hand)}}), 3);
    ASSERT_NE(hand.mpColorFade, nullptr);
    EXPECT_EQ(fade, handle(hand.mpColorFade.get()));
    const uint64_t third = reg(run("38.10 r11, #3", {{11, handle(&hand)}}), 3);
    // Asking for index 3 fills the list up to it, which makes four records.
    ASSERT_EQ(hand.mColorFadeData.size(), 4u);
    EXPECT_EQ(third, handle(hand.mColorFadeData[3].get()));
    EXPECT_NE(reg(run("38.10 r11, #63", {{11, handle(&hand)}}), 3), 0u);
    EXPECT_EQ(reg(run("38.10 r11, #64", {{11, handle(&hand)}}), 3), 0u);
    EXPECT_EQ(reg(run("38.10 r11, #-1", {{11, handle(&hand)}}), 3), 0u);
    // Index 63 is the last allowed and grows the list to 64; 64 and -1 gave 0 and left the size
    // alone.
    EXPECT_EQ(hand.mColorFadeData.size(), 64u);

    // Binding to a model: its joint, then a joint it lacks clears the joint.
    run("38.42 r11, r12, \"R_Hand\", $0.0, $5.0, $0.0",
        {{11, handle(&bare)}, {12, handle(hand.mModel.get())}});
    EXPECT_EQ(bare.mParent.getTargetMatrix(), &hand.mModel->getMatrix());
    EXPECT_NE(bare.mParent.getJointMatrix(), nullptr);
    EXPECT_TRUE(bare.mParent.hasOffset());
    run("38.42 r11, r12, \"Tail\", $0.0, $0.0, $0.0", {{11, handle(&bare)}, {12, handle(hand.mModel.get())}});
    // The binding itself succeeds: the target stays the model's matrix and only the joint of the
    // earlier binding is dropped.
    EXPECT_EQ(bare.mParent.getJointMatrix(), nullptr);
    EXPECT_EQ(bare.mParent.getTargetMatrix(), &hand.mModel->getMatrix());
    run("38.41 r11", {{11, handle(&bare)}});
    EXPECT_FALSE(bare.mParent.hasTarget());
    // A model handle nothing shows is refused.
    Vx::Matrix loose;
    // The address is valid memory but no shown model, so it has to be looked up and not just cast.
    run("38.42 r11, r12, \"R_Hand\", $0.0, $0.0, $0.0", {{11, handle(&bare)}, {12, handle(&loose)}});
    EXPECT_FALSE(bare.mParent.hasTarget());

    // The joint point of command 18, and the bare offset without a model.
    tScriptCmd& j = run("38.18 r11, [r1+0], $1.0, $0.0, $0.0, \"R_Hand\"", {{11, handle(&hand)}});
    // The offset is taken in the joint's own space, so the result is (1, 0, 0) carried through the
    // joint matrix.
    expectNear(vec3At(j), Vec3::transform(Vec3(1, 0, 0), hand.mModel->getJointMatrix("R_Hand")), "joint");
    tScriptCmd& b = run("38.18 r11, [r1+0], $1.0, $2.0, $3.0, \"R_Hand\"", {{11, handle(&bare)}});
    EXPECT_EQ(vec3At(b), Vec3(1, 2, 3));

    run("38.13 r11, \"Hold\"", {{11, handle(&hand)}});
    EXPECT_EQ(hand.mPlacementHash, Vx::hashString("Hold"));
    run("38.14 r11, #6", {{11, handle(&hand)}});
    EXPECT_EQ(hand.mCharacterIndex, 6);
    run("38.0 r11, #0x10B", {{11, handle(&hand)}});
    run("38.1 r11, #0x2", {{11, handle(&hand)}});
    // 38.0 sets the low byte of 0x10B, which is 0x0B, and 38.1 clears 0x2 from it, leaving 0x9.
    EXPECT_EQ(hand.mFlags, 0x9);

    // A removed component is no longer reached.
    run("37.26 r11, r12", {{11, handle(mEvent.get())}, {12, handle(&bare)}});
    // The neighbour of the removed component still answers.
    EXPECT_EQ(reg(run("38.4 r11", {{11, handle(&hand)}}), 3), handle(hand.mModel.get()));
}

// 38.39 places the model by a character it is given, while 38.40 takes the player by itself. Both
// turn only the y angle.
TEST_F(EventModelScriptTest, PlacingByACharacter) {
    cEvComModel& c = add();
    tCharacter* diner = player("Yorune");
    ASSERT_NE(diner, nullptr);
    diner->setPosition(Vec3(300, 0, 0));
    diner->mAngle.y = 30.0f;
    // The commands read the finished matrix, so it must be rebuilt after the position and the
    // angle change.
    diner->updateMatrix();
    // Marks x and z with 5 and 7, so that a write to the whole rotation would show.
    c.mRotation.setValue(Vec3(5, 0, 7));

    // A joint the character's model lacks (it has none): its root matrix.
    run("38.39 r11, r12, \"R_Hand\", $0.0, $10.0, $0.0, $15.0", {{11, handle(&c)}, {12, handle(diner)}});
    expectNear(c.mPosition.mCurrent, Vec3::transform(Vec3(0, 10, 0), diner->mMatrix), "root");
    // The character's 30 degrees plus the 15 from the command; x and z are untouched.
    EXPECT_EQ(c.mRotation.mCurrent, Vec3(5, 45, 7));
    EXPECT_FALSE(c.mPosition.isActive());
    // A null character changes nothing but still consumes its data.
    run("38.39 r11, #0, \"R_Hand\", $0.0, $99.0, $0.0, $15.0", {{11, handle(&c)}});
    expectNear(c.mPosition.mCurrent, Vec3::transform(Vec3(0, 10, 0), diner->mMatrix), "unchanged");

    run("38.40 r11, [r1+0], #10.0", {{11, handle(&c)}}, false,
        [](tScriptCmd& t) { putVec3(t, 0, Vec3(0, 0, 5)); });
    const Vx::Matrix& m = diner->mMatrix;
    // The offset (0, 0, 5) lies in the player's frame, so it runs along the z row of the matrix.
    expectNear(c.mPosition.mCurrent, diner->getPosition() + row(m.r2) * 5.0f, "beside the player");
    // The player's 30 degrees plus 10.
    EXPECT_EQ(c.mRotation.mCurrent, Vec3(5, 40, 7));

    run("38.8 r11, r12", {{11, handle(&c)}, {12, handle(diner)}});
    // The component keeps the character's id and not its address.
    EXPECT_EQ(c.mFollowId, diner->getId());
}

// The motion record is made by the first command that has something to store. 38.47 takes two
// points as x and z and sets the heading from one to the other.
TEST_F(EventModelScriptTest, HeadingsAndTheMotionRecord) {
    cEvComModel& c = add();
    const uint64_t h = handle(&c);
    run("38.47 r11, $3.0, $4.0, $3.0, $4.0", {{11, h}});
    EXPECT_EQ(c.mpBounce, nullptr) << "equal points make no record";
    run("38.47 r11, $0.0, $0.0, $0.0, $10.0", {{11, h}});
    ASSERT_NE(c.mpBounce, nullptr);
    EXPECT_NEAR(c.mpBounce->mAngle, 0.0f, 1e-6f) << "toward +z";
    run("38.47 r11, $1.0, $1.0, $1.0, $1.0", {{11, h}});
    // Equal points give no direction, so the earlier heading stays.
    EXPECT_NEAR(c.mpBounce->mAngle, 0.0f, 1e-6f) << "kept";

    // Points differing in y only: atan2(-0, 0) plus the quarter turn.
    run("38.48 r11, [r1+0], [r1+24]", {{11, h}}, false, [](tScriptCmd& t) {
        putVec3(t, 0, Vec3(2, 0, 2));
        putVec3(t, 24, Vec3(2, 50, 2));
    });
    // These points do differ, but only in height, so both horizontal differences are 0. The arc
    // tangent then gives zero, and only the added quarter turn, 1.5707964, remains.
    EXPECT_EQ(c.mpBounce->mAngle, 1.5707964f);

    run("38.45 r11, #2.0", {{11, h}});
    run("38.46 r11, #-0.5", {{11, h}});
    run("38.49 r11, #3.0", {{11, h}});
    run("38.50 r11, #-0.25", {{11, h}});
    run("38.51 r11, #0.5, #0.25", {{11, h}});
    run("38.52 r11, #12.0", {{11, h}});
    const cEvComModel::BOUNCE_T& b = *c.mpBounce;
    EXPECT_EQ(b.mSpeed, 2.0f);
    EXPECT_EQ(b.mAcceleration, -0.5f);
    EXPECT_EQ(b.mVerticalSpeed, 3.0f);
    EXPECT_EQ(b.mGravity, -0.25f);
    EXPECT_EQ(b.mFriction, 0.5f);
    EXPECT_EQ(b.mRestitution, 0.25f);
    EXPECT_EQ(b.mContactRadius, 12.0f);
    run("38.44 r11", {{11, h}});
    EXPECT_EQ(c.mpBounce->mSpeed, 0.0f);
    // 38.44 resets the record instead of removing it. The unset radius is NaN, which equals
    // nothing, not even itself, so it has to be tested with isnan.
    EXPECT_TRUE(std::isnan(c.mpBounce->mContactRadius));
}

// 38.54 sets the frames for one segment and 38.55 adds a point. The first point is entered twice,
// and the walk needs four entries, so it begins with the third point added.
TEST_F(EventModelScriptTest, PathWalk) {
    cEvComModel& c = add();
    const uint64_t h = handle(&c);
    run("38.54 r11, $30", {{11, h}});
    run("38.55 r11, $0.0, $0.0, $0.0, $1.0", {{11, h}});
    run("38.55 r11, $30.0, $0.0, $0.0, $1.0", {{11, h}});
    EXPECT_EQ(c.mpPath->mPoints.size(), 3u) << "the first point doubled";
    c.mPosition.setValue(Vec3(-5, 0, 0));
    c.update(1.0f);
    EXPECT_EQ(c.mPosition.mCurrent, Vec3(-5, 0, 0)) << "three entries do not move it";
    run("38.55 r11, $60.0, $0.0, $0.0, $1.0", {{11, h}});
    ASSERT_EQ(c.mpPath->mPoints.size(), 4u);
    c.update(1.0f);
    // The first step puts the model on the first point instead of leading it there from -5.
    EXPECT_EQ(c.mPosition.mCurrent, Vec3(0, 0, 0)) << "from the first point";
    // Thirty more steps cover one segment of 30 frames, from x = 0 to x = 30.
    for (int i = 0; i < 30; ++i) c.update(1.0f);
    expectNear(c.mPosition.mCurrent, Vec3(30, 0, 0), "one segment in 30 frames", 1e-2f);

    // 0 frames: the first step reaches the end, and nothing is infinite.
    run("38.54 r11, $0", {{11, h}});
    // A rate taken as one over the frame count would be infinite for 0 frames.
    EXPECT_TRUE(std::isfinite(c.mpPath->mSpeedScale.mCurrent));
    for (const float x : {0.0f, 30.0f, 60.0f})
        run("38.55 r11, $" + std::to_string(x) + ", $0.0, $0.0, $1.0", {{11, h}});
    // The first update puts the model on the first point, and the second already reaches the last.
    c.update(1.0f);
    c.update(1.0f);
    expectNear(c.mPosition.mCurrent, Vec3(60, 0, 0), "at the last point");
    run("38.53 r11", {{11, h}});
    // 38.53 empties the list but keeps the path object.
    EXPECT_TRUE(c.mpPath->mPoints.empty());
}

// A component lists the effects and sounds that belong to it, by id and serial. The list and the
// things listed are ended separately, and an entry of 0 must do no harm.
TEST_F(EventModelScriptTest, EffectsAndSounds) {
    cEvComModel& c = add();
    const uint64_t h = handle(&c);
    const auto effect = makeEffect({{.life = -1}});
    Vx::Matrix at;
    Vx::cEftGroup* group = mEffects->spawn(effect.get(), Vx::cAttachmentRot(&at, Vec3(), Vec3()));
    ASSERT_NE(group, nullptr);
    run("38.56 r11, #0", {{11, h}});
    run("38.56 r11, r12", {{11, h}, {12, group->mId}});
    EXPECT_EQ(c.mEffectIds, (std::vector<uint32_t>{0, group->mId}));
    run("38.58 r11, #0", {{11, h}});
    EXPECT_EQ(c.mEffectIds.size(), 2u) << "kept without detaching";
    EXPECT_TRUE(group->isAttachmentBound());
    run("38.58 r11, #0", {{11, h}});
    run("38.58 r11, #1", {{11, h}});
    // With #1 the effect is let go and the list is emptied; the calls with #0 did neither.
    EXPECT_FALSE(group->isAttachmentBound());
    EXPECT_TRUE(c.mEffectIds.empty());

    Vx::cEftGroup* second = mEffects->spawn(effect.get(), Vx::cAttachmentRot(&at, Vec3(), Vec3()));
    ASSERT_NE(second, nullptr);
    run("38.56 r11, r12", {{11, h}, {12, second->mId}});
    run("38.57 r11", {{11, h}});
    // 38.57 ends the effect but, unlike 38.58 with #1, leaves its id in the list.
    EXPECT_TRUE(second->isKilled());
    EXPECT_EQ(c.mEffectIds.size(), 1u) << "the list stays";

    TestChannel loop(41);
    // The channel starts out paused, since a fade can only run on a playing one; 38.60 has to set
    // it going again.
    loop.mChannelState = Vx::cAudioChannel::CH_PAUSED;
    loop.mFlags = static_cast<uint8_t>(Vx::cAudioChannel::FLAG_LOOP | Vx::cAudioChannel::FLAG_PAUSE_FADE);
    mAudio->getChannels().push_back(&loop);
    run("38.59 r11, #0", {{11, h}});
    run("38.59 r11, #41", {{11, h}});
    run("38.60 r11, #15", {{11, h}});
    EXPECT_EQ(loop.mChannelState.load(), Vx::cAudioChannel::CH_PLAYING);
    // Fading over 15 frames takes 1/15 off per frame; the keys stay listed while it runs.
    EXPECT_FLOAT_EQ(loop.mStopRate.load(), -1.0f / 15.0f);
    EXPECT_EQ(c.mSoundKeys, (std::vector<int32_t>{0, 41}));
    // With 0 frames the sound ends at once, and the list is emptied with it.
    run("38.60 r11, #0", {{11, h}});
    EXPECT_FALSE(loop.isLiveChannel());
    EXPECT_TRUE(c.mSoundKeys.empty());
    // The list holds a plain pointer to this local channel, so it has to be taken out before the
    // test returns.
    std::erase(mAudio->getChannels(), &loop);
}

// Both an empty live event object and a stray address are at hand, so the search for the component
// comes up empty. run() checks for each call that the operands were still read to their end.
TEST_F(EventModelScriptTest, UnknownComponentsAndCommands) {
    cEventObject other;
    Vx::Matrix loose;
    // A handle no live event object holds: the data is consumed and a result is 0.
    EXPECT_EQ(reg(run("38.4 r11", {{11, handle(&loose)}}), 3), 0u);
    run("38.19 r11, $1, $30, $0, $2.0, $5.0, $6.0, $7.0, $5.0, $6.0, $7.0", {{11, handle(&loose)}});
    run("38.39 r11, #0, \"R_Hand\", $0.0, $10.0, $0.0, $15.0", {{11, handle(&loose)}});
    run("38.55 r11, $0.0, $0.0, $0.0, $1.0", {{11, handle(&loose)}});
    // The double result is a clean 0.0 and not the filler that r6 started with.
    EXPECT_EQ(bitsDouble(reg(run("38.31 r11, r12", {{11, handle(&loose)}}), 6)), 0.0);
}

// The held model's joints follow the character's named joints; pairs that do not match keep
// the model's pose.
TEST_F(EventModelScriptTest, PoseModelByJointPairs) {
    tCharacter* diner = player("Yorune");
    ASSERT_NE(diner, nullptr);
    ASSERT_TRUE(diner->loadModel(kHand));
    diner->setPosition(Vec3(300, 0, 0));
    diner->updateMatrix();
    // The joint matrices are worked out in the model's update, and the posing below reads them.
    diner->mModel->update(diner->mMatrix, 0.0f);
    const std::shared_ptr<Vx::cModel> hashi = Vx::cModel::createFromFile(kHashi);
    ASSERT_NE(hashi, nullptr);
    float* b = hashi->getJoint(hashi->findJointIndex("Hashi_B")).local;
    // Keeps the seven floats of the rotation, 4 to 7, and the translation, 8 to 10, for the
    // comparison after posing.
    const std::vector<float> restB(b + 4, b + 11);

    nDinner::DINNER_ATTACH_T pairs[3];
    pairs[0] = {"Hashi_A", "R_Hand", Vec3(1, 0, 0), Vec3(0, 0, 0)};
    pairs[1] = {"Hashi_B", "L_Hand", Vec3(0, 0, 0), Vec3(0, 0, 0)};  // the character lacks it
    pairs[2] = {"Hashi_C", "R_Hand", Vec3(0, 0, 0), Vec3(0, 0, 0)};  // the model lacks it
    // Only the first pair names a joint on both sides, so only Hashi_A may move. A missing name in
    // either column leaves the pose alone.
    chr_poseModelByJointPairs(*hashi, pairs, 3, diner, true);
    const float* a = hashi->getJoint(hashi->findJointIndex("Hashi_A")).local;
    expectNear(Vec3(a[8], a[9], a[10]), Vec3::transform(Vec3(1, 0, 0), diner->getJointMatrix("R_Hand")), "A");
    const Vx::Quaternion hand = Vx::Quaternion::fromMatrix(diner->getJointMatrix("R_Hand"));
    // A quaternion and its negative are the same rotation, so the product may be 1 or -1.
    EXPECT_NEAR(std::fabs(a[4] * hand.x + a[5] * hand.y + a[6] * hand.z + a[7] * hand.w), 1.0f, 1e-4f);
    EXPECT_EQ(std::vector<float>(b + 4, b + 11), restB) << "an unmatched pair keeps the pose";

    // Without the character's joints: back to rest.
    chr_poseModelByJointPairs(*hashi, pairs, 1, diner, false);
    expectNear(Vec3(a[8], a[9], a[10]), Vec3(0, 0, 0), "rest");
}

// A stage with a floor at y = 0 under the scheduler's frames: an event script throws a ball that
// bounces to rest, walks it along a path with a trailing effect and a sound, and ends both.
class EventModelFrameTest : public EventModelScriptTest {
protected:
    void SetUp() override {
        EventModelScriptTest::SetUp();
        tools::CollisionOwnerDesc floor;
        // Four corners and two triangles make a flat square floor around the origin.
        floor.vertices = {{-2000, 0, -2000}, {-2000, 0, 2000}, {2000, 0, -2000}, {2000, 0, 2000}};
        floor.triangles = {0, 1, 2, 2, 1, 3};
        const auto built = tools::buildCollisionGrid(
            tools::headerAround({floor}, 250.0f, Vx::cResourceCollisionGrid::PLANE_XZ), {floor});
        const std::vector<uint8_t> bytes = tools::writeCollisionGrid(*built);
        mGrid = std::make_unique<Vx::cResourceCollisionGrid>(bytes.data(), bytes.size(),
                                                             "CollisionFieldStatic.col");
        mStages = std::make_unique<sBg>();
        auto database = makeStageDatabase("Field");
        // The reference is taken before the pointer is moved away. The move leaves the database
        // where it is, so the stage can be built on it afterwards.
        cBgDatabase& stored = *database;
        mStages->addDatabase(std::move(database));
        mStage = new tBg(stored);
        mStage->setStaticGrid(mGrid.get());
        mStages->addTask(mStage);
    }
    void TearDown() override {
        // killAll only marks the tasks, and the frame after it removes them. The components are
        // cleared while the stage manager still exists, and only then do the manager and the base
        // fixture go.
        mTasks->killAll();
        mTasks->updateFrame();
        mEvent->mComponents.clear();
        mStages.reset();
        EventModelScriptTest::TearDown();
    }

    std::unique_ptr<Vx::cResourceCollisionGrid> mGrid;
    std::unique_ptr<sBg> mStages;
    tBg* mStage = nullptr;
};

TEST_F(EventModelFrameTest, AThrownModelRestsThenWalksItsPathAndEndsItsEffectAndSound) {
    const auto effect = makeEffect({{.life = -1}});
    Vx::Matrix at;
    Vx::cEftGroup* trail = mEffects->spawn(effect.get(), Vx::cAttachmentRot(&at, Vec3(), Vec3()));
    ASSERT_NE(trail, nullptr);
    const uint32_t trailId = trail->mId;
    TestChannel sound(41);
    sound.mChannelState = Vx::cAudioChannel::CH_PLAYING;
    mAudio->getChannels().push_back(&sound);
    // The engine lets go of the channel however the test ends.
    const std::unique_ptr<TestChannel, std::function<void(TestChannel*)>> listed(
        &sound, [this](TestChannel* channel) { std::erase(mAudio->getChannels(), channel); });

    // The first wait gives the ball 60 frames to fall from 40 and settle. The path then takes 10
    // frames a segment, 20 in all, which fits into the second wait of 40 before the effect and the
    // sound are ended.
    const auto result = tools::assembleVxs(
        ".script 1 8 64\n"
        "    37.28 r11, \"Model/Event/Ball.zkmdl\"\n"
        "    4.1 r12, r6\n"
        "    38.16 r12, $0.0, $40.0, $0.0\n"
        "    38.49 r12, #-3.0\n"
        "    38.50 r12, #-0.5\n"
        "    38.51 r12, #0.5, #0.5\n"
        "    38.56 r12, r13\n"
        "    38.59 r12, r14\n"
        "    1.0 n16=60\n"
        "    38.54 r12, $10\n"
        "    38.55 r12, $0.0, $10.0, $0.0, $1.0\n"
        "    38.55 r12, $30.0, $10.0, $0.0, $1.0\n"
        "    38.55 r12, $60.0, $10.0, $0.0, $1.0\n"
        "    1.0 n16=40\n"
        "    38.57 r12\n"
        "    38.60 r12, #0\n"
        "    0.0\n");
    ASSERT_TRUE(result.ok()) << result.errorText();
    // The scheduler takes over the task. Its registers are filled before it is added, as the
    // script reads r11, r13 and r14 and gets r12 for itself.
    auto* script = new tScriptCmd(result.mImage, "throw.vxs", nullptr);
    script->getRecord(1)[11] = handle(mEvent.get());
    script->getRecord(1)[13] = trailId;
    script->getRecord(1)[14] = 41;
    ASSERT_TRUE(mTasks->add(script, 0, true));

    cEvComModel* ball = nullptr;
    std::vector<Vec3> walk;
    bool rested = false;
    // 120 frames cover both waits, 60 and 40, with some to spare.
    for (int frame = 0; frame < 120; ++frame) {
        // The script runs before the event object is updated, so the component is already there in
        // the first round.
        mTasks->updateFrame();
        if (!ball) ball = static_cast<cEvComModel*>(mEvent->findComponent(iEventComponent::TYPE_MODEL));
        ASSERT_NE(ball, nullptr);
        // The path appears only after the first wait. It is checked before this frame's update, so
        // the ball still lies where the bouncing left it.
        if (ball->mpPath && !rested) {
            rested = true;
            // Where it came to rest: the sphere of radius 10 on the floor, every speed 0.
            expectNear(ball->mPosition.mCurrent, Vec3(0, 10, 0), "at rest");
            EXPECT_EQ(ball->mpBounce->mVerticalSpeed, 0.0f);
            EXPECT_EQ(ball->mpBounce->mGravity, 0.0f);
        }
        // A frame of the walk: the path held its four points as the frame began.
        const bool walking = rested && ball->mpPath->mPoints.size() >= 4;
        // Whether this is a walking frame was settled above, because the update that ends the walk
        // empties the list, and that frame would otherwise be lost.
        mEvent->update(1.0f, true, true);
        if (walking) walk.push_back(ball->mPosition.mCurrent);
    }
    ASSERT_TRUE(rested);
    // The walk passes each point, 10 frames apart.
    ASSERT_GE(walk.size(), 21u);
    expectNear(walk[0], Vec3(0, 10, 0), "first point");
    expectNear(walk[10], Vec3(30, 10, 0), "second point", 1e-2f);
    expectNear(walk[20], Vec3(60, 10, 0), "last point", 1e-2f);
    EXPECT_TRUE(ball->mpPath->mPoints.empty()) << "the walk ended";
    expectNear(ball->mPosition.mCurrent, Vec3(60, 10, 0), "stays at the end", 1e-2f);

    // The script has only marked the group as killed; this update takes it out, so that the search
    // by id finds nothing.
    mEffects->updateGroups(false);
    EXPECT_EQ(mEffects->findGroup(trailId), nullptr) << "the trail is gone";
    EXPECT_FALSE(sound.isLiveChannel()) << "the sound ended";
}

}  // namespace
}  // namespace yoha::test
