// Command group 37 (event objects and their components) driven through assembled scripts, one
// instruction at a time, on the looted-rock stage: an event owned by a stage object, read through
// the event loader, with the game state, the effect managers and the player.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "audio/cAudioChannel.h"
#include "audio/sAudio.h"
#include "event/cEvComCrash.h"
#include "event/cEvComInRangeAction.h"
#include "event/cEvComModel.h"
#include "event/cEvComScript.h"
#include "file/GameReadCallbacks.h"
#include "game/event/GatheringTestSupport.h"
#include "game/file/GameTableSupport.h"
#include "game/script/ScriptCmdTestSupport.h"
#include "math/Quaternion.h"
#include "script/VxsAssembler.h"

namespace yoha::test {
namespace {

using Vx::Vec3;

// Drives the handler of one command group with single instructions assembled from text, and checks
// both what the script gets back and what changes in the native objects. The run helper marks the
// result registers, loads handles into others, calls the handler and checks where the instruction
// pointer stops. Tests then read register 6, register 3 or the variable memory, and a marker still
// in place means that nothing was written. Each test starts from a fresh event with a script
// component, and the steps inside a test build on each other's changes to it.
constexpr uint64_t kUnset = 0x5A5A5A5Au;

// Script registers are 64 bits wide and hold objects as plain addresses, so a result can be
// compared directly with the pointer it should name.
uint64_t handle(const void* p) {
    return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(p));
}

class TestChannel : public Vx::cAudioChannel {
public:
    // The serial is what an event remembers of a sound, so the test picks a number it can
    // recognise in the event's list.
    explicit TestChannel(int32_t serial) { mSerial = serial; }
};

// A script task that keeps the messages its component's script is sent.
class RecordingScript : public tScriptCmdHud {
public:
    // The message id comes back as the target of each message sent here, which is the leading 4 in
    // the expected row.
    RecordingScript() : tScriptCmdHud(std::vector<uint8_t>(), "Recording", 2, nullptr) { setMessageId(4); }
    // The cast is unchecked, so only script messages may be sent to this task. Each is flattened
    // to target, kind and three parameters, so that one comparison covers them all.
    void receiveMessage(const Vx::TASK_MESSAGE_T& message) override {
        const auto& sent = static_cast<const SCRIPT_MESSAGE_T&>(message);
        mMessages.push_back({sent.mTargetId, sent.mKind, sent.mParams[0], sent.mParams[1], sent.mParams[2]});
    }
    std::vector<std::vector<int64_t>> mMessages;
};

class EventObjectScriptTest : public GatheringFixture {
protected:
    void SetUp() override {
        GatheringFixture::SetUp();
        mFile->addReadCallback(new cFileReadCbCsvTextEx());
        // Both language columns hold the same text, so the prompt checks do not depend on the
        // language in use.
        resident("Text/Event/Common.csvtxt",
                 csvTable({"Key", "Japanese", "English"}, {{"InRangeAction_Open", "Open", "Open"}}));
        resident("Text/Event/Other.csvtxt",
                 csvTable({"Key", "Japanese", "English"}, {{"Shut", "Shut", "Shut"}}));
        // The rock's event as the stage data give it: a catapult script with its two numbers.
        mEvent->mHash = Vx::hashString("Rock");
        // The two raw strings join into one JSON text; the first breaks off inside the Params
        // list. Both numbers are exact as floats, which lets the tests compare them without a
        // tolerance.
        mEvent->readEventJson(parseObject(
            R"({"Event":[{"EvCom_Script":[{"mPath":"Script/Catapult.vxs","LimitFlag":"GlobalOnce","Params":[)"
            R"({"mValue":-12.5},{"mValue":300.0}]}]}]})"));
        // The tests use mScript without checking it; a fatal failure here makes gtest skip the
        // test body.
        ASSERT_NE(mEvent->mScript, nullptr);
        ASSERT_EQ(mEvent->mScript->mParams.size(), 2u);
    }
    void TearDown() override {
        // The scripts go first, while the event and stage whose addresses they hold still exist.
        mScripts.clear();
        GatheringFixture::TearDown();
    }

    // "at: line / end: 0.0" with the registers given, run once through the group's handler;
    // the instruction pointer must end at "end".
    tScriptCmd& run(const std::string& line, std::vector<std::pair<uint32_t, uint64_t>> regs = {}) {
        // The second line exists only to put a label directly behind the instruction under test.
        const auto result = tools::assembleVxs(".script 1 8 64\nat: " + line + "\nend: 0.0\n");
        EXPECT_TRUE(result.ok()) << result.errorText() << line;
        // Scripts are kept until TearDown, so a returned reference stays valid through later runs:
        // growing the vector moves the pointers, not the scripts.
        mScripts.push_back(std::make_unique<tScriptCmd>(result.mImage, "event.vxs", nullptr));
        tScriptCmd& s = *mScripts.back();
        // The marker tells a written 0 from no write at all. For a stage object, 37.2 writes 0 to
        // register 6, while 37.6 leaves the marker there.
        s.getRecord(1)[3] = kUnset;
        s.getRecord(1)[6] = kUnset;
        // Register 1 names the variable memory, where [r1+n] operands lie.
        s.getRecord(1)[1] = handle(s.getVariablesStart());
        // Applied last, so a test can override the marker or the memory base as well.
        for (const auto& [n, v] : regs) s.getRecord(1)[n] = v;
        const uint8_t* ip = s.getImage() + result.mLabels.at("at");
        // The handler moves ip itself, and the check below relies on that.
        scriptCmd_eventObject(&s, s.getRecord(1), ip, 37);
        // A null pointer becomes -1, which no label offset equals, so it fails the comparison
        // instead of entering the subtraction.
        EXPECT_EQ(ip ? static_cast<int64_t>(ip - s.getImage()) : -1,
                  static_cast<int64_t>(result.mLabels.at("end")))
            << line;
        return s;
    }
    static uint64_t reg(const tScriptCmd& s, uint32_t r) { return s.getRecord(1)[r]; }
    // A vector operand at [r1+0] is three consecutive doubles, 24 bytes from the start of the
    // variable memory, narrowed here to floats for comparison.
    static Vec3 vec3At(const tScriptCmd& s) {
        double d[3];
        std::memcpy(d, s.getVariablesStart(), sizeof(d));
        return {static_cast<float>(d[0]), static_cast<float>(d[1]), static_cast<float>(d[2])};
    }
    uint64_t event() const { return handle(mEvent.get()); }

    std::vector<std::unique_ptr<tScriptCmd>> mScripts;
};

TEST_F(EventObjectScriptTest, OwnerIdAndPlacement) {
    EXPECT_EQ(reg(run("37.0 r11", {{11, event()}}), 6), mEvent->mUid);
    EXPECT_EQ(reg(run("37.1 r11", {{11, event()}}), 6), handle(mObject));
    EXPECT_EQ(reg(run("37.4 r11", {{11, event()}}), 6), handle(mObject));
    EXPECT_EQ(reg(run("37.2 r11", {{11, event()}}), 6), 0u) << "a stage object is not handed out as kind 2";
    EXPECT_EQ(reg(run("37.3 r11", {{11, event()}}), 6), handle(mStage));
    EXPECT_EQ(reg(run("37.5 r11", {{11, event()}}), 6), handle(&mEvent->mAttachment));

    cEventObject held(mPlayer.get(), cEventObject::OWNER_CHARACTER);
    EXPECT_EQ(reg(run("37.2 r11", {{11, handle(&held)}}), 6), handle(mPlayer.get()));
    EXPECT_EQ(reg(run("37.3 r11", {{11, handle(&held)}}), 6), 0u) << "kind 2 has no stage";

    // The position goes to the memory operand, so register 6 must keep its marker.
    EXPECT_EQ(reg(run("37.6 r11, [r1+0]", {{11, event()}}), 6), kUnset);
    EXPECT_EQ(vec3At(*mScripts.back()), Vec3(100.0f, 0.0f, 0.0f)) << "the stage object's place";

    // The angles of a known frame: turned 30 degrees about x, then 40 about z.
    Vx::Matrix frame =
        Vx::Quaternion::toMatrix(Vx::Quaternion::fromEuler(Vec3(0.5235988f, 0.0f, 0.6981317f)));
    mEvent->bindToMatrix(&frame);
    tScriptCmd& s = run("37.7 r11, [r1+0]", {{11, event()}});
    const Vec3 angles = vec3At(s);
    // The expected angles come from the matrix elements, not from the Euler input. The factor is
    // 180 divided by pi with its sign turned, giving degrees.
    EXPECT_FLOAT_EQ(angles.x, std::atan2(-frame.r0.y, frame.r1.y) * -57.295776f);
    EXPECT_FLOAT_EQ(angles.y, std::asin(frame.r2.y) * -57.295776f);
    EXPECT_FLOAT_EQ(angles.z, std::atan2(-frame.r2.x, frame.r2.z) * -57.295776f);
    // Guards against a comparison that would pass just because both sides are zero.
    EXPECT_NE(angles.x, 0.0f);
    // The frame is a local of this test, while the event belongs to the fixture, so the event goes
    // back to its owner's matrix.
    mEvent->bindToMatrix(&mObject->mMatrix);

    // A handle that no live event has is refused, whatever it points at.
    EXPECT_EQ(reg(run("37.0 r11", {{11, handle(&frame)}}), 6), 0u);
}

TEST_F(EventObjectScriptTest, ScriptParametersStayInsideTheList) {
    tScriptCmd& a = run("37.9 r11, #0", {{11, event()}});
    // 37.9 widens the float parameter to a double and returns its bit pattern, whereas 37.8 below
    // returns the 32-bit float pattern, 0x43960000 for 300.
    EXPECT_EQ(bitsDouble(reg(a, 6)), -12.5);
    EXPECT_EQ(static_cast<uint32_t>(reg(run("37.8 r11, #1", {{11, event()}}), 6)),
              std::bit_cast<uint32_t>(300.0f))
        << "the value's bits";
    // The value's address reaches the parameter itself.
    tScriptCmd& b = run("37.10 r11, #1", {{11, event()}});
    const uint64_t at = reg(b, 6);
    // The downcast is unchecked and holds because the numbers in the JSON became float parameters.
    auto& param = static_cast<cEventParam<float>&>(*mEvent->mScript->mParams[1]);
    EXPECT_EQ(at, handle(&param.mValue));
    // Storing through the returned address must change the parameter itself, which shows that
    // 37.10 gives out no copy.
    EXPECT_TRUE(b.storeOperand(at, std::bit_cast<uint32_t>(75.0f))) << "a 32-bit cell";
    EXPECT_EQ(param.mValue, 75.0f);

    // Past the list, before it, or the open word 14: 0 and nothing read.
    for (const char* line : {"37.9 r11, #2", "37.10 r11, #-1", "37.13 r11, #0", "37.14 r11, #0"}) {
        EXPECT_EQ(reg(run(line, {{11, event()}}), 6), 0u) << line;
    }
    // Without a script component nothing is given.
    cEventObject bare;
    // Here the marker stays, unlike a bad index on an event that has a script, which writes 0.
    EXPECT_EQ(reg(run("37.9 r11, #0", {{11, handle(&bare)}}), 6), kUnset);
}

TEST_F(EventObjectScriptTest, FlagsCountAndStartRequest) {
    run("37.16 r11, #0x11", {{11, event()}});
    // The result is the stored flags masked by the operand: 0x11 & 0x13 = 0x11, so the requested
    // bit 0x02 is absent. The flags were set by another script, so they live in the event.
    tScriptCmd& s = run("37.15 r11, #0x13", {{11, event()}});
    EXPECT_EQ(reg(s, 6), 0x11u);
    EXPECT_EQ(reg(s, 3), 0x11u);

    cEvComScript& script = *mEvent->mScript;
    // A count of 1 and a set once-flag stand for an event that has already run; a single 37.17
    // must undo both. The flag is filed under the event's hash.
    script.mCount = 1;
    mSpec->getEvent()->setOnce(mEvent->mHash, 1);
    run("37.17 r11", {{11, event()}});
    EXPECT_EQ(script.mCount, 0u);
    EXPECT_EQ(mSpec->getEvent()->getOnce(mEvent->mHash), 0) << "the one-shot event may run again";
    run("37.17 r11", {{11, event()}});
    EXPECT_EQ(script.mCount, 0u) << "the count stays at 0";

    run("37.18 r11", {{11, event()}});
    EXPECT_NE(script.mFlags & cEvComScript::FLAG_START_REQUEST, 0u);
}

TEST_F(EventObjectScriptTest, EffectsAndSoundsTheObjectLetsGo) {
    run("37.19 r11, #0", {{11, event()}});
    EXPECT_TRUE(mEvent->getEffectIds().empty()) << "id 0 is no group";
    const auto effect = makeEffect({{.life = -1}});
    Vx::cEftGroup* group =
        mEffects->spawn(effect.get(), Vx::cAttachmentRot(&mObject->mMatrix, Vec3(), Vec3()));
    ASSERT_NE(group, nullptr);
    // Effects are passed by group id, but sounds further down by channel handle, of which the
    // event keeps only the serial.
    run("37.19 r11, r12", {{11, event()}, {12, group->mId}});

    Vx::sAudio audio;
    TestChannel loop(41);
    // A paused loop is the harder case for letting go: the channel has to play again before its
    // volume can fade.
    loop.mChannelState = Vx::cAudioChannel::CH_PAUSED;
    loop.mFlags = static_cast<uint8_t>(Vx::cAudioChannel::FLAG_LOOP | Vx::cAudioChannel::FLAG_PAUSE_FADE);
    audio.getChannels() = {&loop};
    run("37.20 r11, #0", {{11, event()}});
    run("37.20 r11, r12", {{11, event()}, {12, handle(&loop)}});
    // One entry after two calls: the null handle added nothing.
    EXPECT_EQ(mEvent->getSoundIds(), std::vector<uint32_t>{41});
    EXPECT_EQ(mEvent->getEffectIds(), std::vector<uint32_t>{group->mId});

    run("37.21 r11", {{11, event()}});
    EXPECT_FALSE(group->isAttachmentBound());
    EXPECT_EQ(loop.mChannelState.load(), Vx::cAudioChannel::CH_PLAYING) << "resumed to fade out";
    EXPECT_FLOAT_EQ(loop.mStopRate.load(), -0.1f);
    EXPECT_TRUE(mEvent->getEffectIds().empty());
    EXPECT_TRUE(mEvent->getSoundIds().empty());
    // Again: nothing is left to let go.
    loop.mStopRate = 0.0f;
    run("37.21 r11", {{11, event()}});
    EXPECT_EQ(loop.mStopRate.load(), 0.0f);
    // The list holds the address of a local that is destroyed before audio, so it must be emptied
    // first.
    audio.getChannels().clear();
}

TEST_F(EventObjectScriptTest, FindingObjectsAndComponents) {
    // The lookup succeeds because SetUp gave the event the hash of this name; the result lands in
    // both registers.
    tScriptCmd& byName = run("37.22 \"Rock\"");
    EXPECT_EQ(reg(byName, 6), event());
    EXPECT_EQ(reg(byName, 3), event());
    EXPECT_EQ(reg(run("37.22 \"Boulder\""), 3), 0u);
    EXPECT_EQ(reg(run("37.23 r11", {{11, event()}}), 3), handle(mEvent->mScript));

    auto first = std::make_unique<cEvComCrash>(mEvent.get());
    // The raw pointer is taken before the move, since first is empty once the event owns the
    // component.
    const cEvComCrash* crash = first.get();
    mEvent->addComponent(std::move(first));
    // The key differs from the type name, so 37.24 can only succeed by key and 37.25 only by type.
    mEvent->mComponents.back()->mKey = Vx::hashString("Breaker");
    EXPECT_EQ(reg(run("37.25 r11, \"Crash\"", {{11, event()}}), 3), handle(crash));
    EXPECT_EQ(reg(run("37.25 r11, \"Script\"", {{11, event()}}), 3), handle(mEvent->mScript));
    EXPECT_EQ(reg(run("37.25 r11, \"Boulder\"", {{11, event()}}), 3), 0u) << "not a type name";
    EXPECT_EQ(reg(run("37.24 r11, \"Breaker\"", {{11, event()}}), 3), handle(crash));
    EXPECT_EQ(reg(run("37.24 r11, \"Maker\"", {{11, event()}}), 3), 0u);

    // Naming a component by script.
    run("37.30 r11, \"Maker\"", {{11, handle(crash)}});
    EXPECT_EQ(reg(run("37.24 r11, \"Maker\"", {{11, event()}}), 3), handle(crash));
    // Its flag byte takes the low byte only.
    run("37.32 r11, #0x1F3", {{11, handle(crash)}});
    // Setting 0x1F3 keeps 0xF3, and clearing 0x12 from that leaves 0xE1.
    run("37.33 r11, #0x12", {{11, handle(crash)}});
    EXPECT_EQ(crash->mFlag, 0xE1);
}

TEST_F(EventObjectScriptTest, AddingAndRemovingComponents) {
    tScriptCmd& a = run("37.27 r11, \"InRangeAction_Open\"", {{11, event()}});
    auto* action =
        static_cast<cEvComInRangeAction*>(mEvent->findComponent(iEventComponent::TYPE_IN_RANGE_ACTION));
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(reg(a, 6), handle(action));
    EXPECT_EQ(action->mPromptText, "Open");
    // This one takes the component's handle, not the event's, and replaces the prompt with a text
    // from the named table.
    run("37.34 r11, \"Text/Event/Other.csvtxt\", \"Shut\"", {{11, handle(action)}});
    EXPECT_EQ(action->mPromptText, "Shut");

    tScriptCmd& m = run("37.28 r11, \"\"", {{11, event()}});
    EXPECT_EQ(reg(m, 6), handle(mEvent->findComponent(iEventComponent::TYPE_MODEL)));

    // Another object's script component: this object keeps its slot and its components.
    cEventObject other;
    other.addComponent(std::make_unique<cEvComScript>(&other, "Script/Other.vxs"));
    const size_t count = mEvent->mComponents.size();
    // Removal must check that the component belongs to the object given; otherwise this event
    // would lose its own script slot.
    run("37.26 r11, r12", {{11, event()}, {12, handle(other.mScript)}});
    EXPECT_NE(mEvent->mScript, nullptr);
    EXPECT_EQ(mEvent->mComponents.size(), count);
    EXPECT_NE(other.mScript, nullptr);
    // Its own: removed with the slot.
    run("37.26 r11, r12", {{11, event()}, {12, handle(mEvent->mScript)}});
    EXPECT_EQ(mEvent->mScript, nullptr);
    EXPECT_EQ(mEvent->mComponents.size(), count - 1);
    EXPECT_EQ(mEvent->findComponent(iEventComponent::TYPE_SCRIPT), nullptr);
    run("37.26 r11, #0", {{11, event()}});
    EXPECT_EQ(mEvent->mComponents.size(), count - 1);
}

TEST_F(EventObjectScriptTest, MessagesReachOnlyARunningScript) {
    // No script running: nothing to send to (and nothing breaks).
    run("37.29 r11, #7, #8, #9", {{11, event()}});
    RecordingScript running;
    mEvent->mScript->mRunning = &running;
    run("37.29 r11, #7, #-1, #9", {{11, event()}});
    ASSERT_EQ(running.mMessages.size(), 1u);
    // The first operand becomes the kind, the event's uid is inserted as the first parameter, and
    // the other operands follow. The -1 arrives as an unsigned 32-bit value.
    EXPECT_EQ(running.mMessages[0], (std::vector<int64_t>{4, 7, mEvent->mUid, 0xFFFFFFFF, 9}));
    EXPECT_EQ(reg(run("37.31 r11", {{11, handle(mEvent->mScript)}}), 3), handle(&running));
    // The recorder is a local, so the pointer to it is cleared before it goes; this also sets up
    // the case with no running script.
    mEvent->mScript->mRunning = nullptr;
    EXPECT_EQ(reg(run("37.31 r11", {{11, handle(mEvent->mScript)}}), 3), 0u);
}

TEST_F(EventObjectScriptTest, CrashComponent) {
    auto made = std::make_unique<cEvComCrash>(mEvent.get());
    cEvComCrash& crash = *made;
    mEvent->addComponent(std::move(made));
    crash.mCrashFlag = 0x121;
    // Only the low byte is reported: 0x121 gives 0x21.
    EXPECT_EQ(reg(run("37.36 r11", {{11, handle(&crash)}}), 6), 0x21u);
    EXPECT_EQ(reg(run("37.37 r11", {{11, handle(&crash)}}), 3), 0u);
    crash.mHitPulse = 2;  // as a hit leaves it
    // The pulse reaches scripts only through preUpdate: one call makes 37.37 report 1, the next
    // brings it back to 0.
    crash.preUpdate();
    EXPECT_EQ(reg(run("37.37 r11", {{11, handle(&crash)}}), 3), 1u) << "the frame after the hit";
    crash.preUpdate();
    EXPECT_EQ(reg(run("37.37 r11", {{11, handle(&crash)}}), 3), 0u);
    run("37.35 r11", {{11, handle(&crash)}});
    EXPECT_TRUE(crash.mbBroken);
    // A crash handle that is really a script component is refused.
    EXPECT_EQ(reg(run("37.36 r11", {{11, handle(mEvent->mScript)}}), 6), 0u);
}

}  // namespace
}  // namespace yoha::test
