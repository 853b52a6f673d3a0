// Command group 1: waits, thread control, routines, virtual values and the pause test.
#include <gtest/gtest.h>

#include <cstring>

#include "ScriptCmdTestSupport.h"
#include "system/sLogger.h"
#include "system/sPause.h"
#include "system/sTask.h"

namespace {

using yoha::test::bitsDouble;
using yoha::test::ScriptCmdTest;

// The update (counted from 0) on which the probe behind the wait first runs.
int firstRunAfter(yoha::test::ScriptCmdTest& t, tScriptCmd* s) {
    (void)t;
    // Callers must hand over an empty trace, since an entry left from an earlier script would end
    // the loop at 0. Ten updates bound the search, and -1 means that the probe never ran.
    for (int f = 0; f < 10; ++f) {
        s->updateA();
        if (!yoha::test::scriptTrace().empty()) return f;
    }
    return -1;
}

// Each row pairs a wait with the update, counted from 0, on which the command behind it runs. The
// update that reads the wait takes nothing off it, so 1.1 $2.5 stands at 2.5, 1.5 and 0.5 after
// updates 0 to 2 and is used up on update 3. Zero, negative and tiny amounts do not wait at all,
// so their probe runs on update 0.
TEST_F(ScriptCmdTest, WaitsInFramesTimeAndSeconds) {
    struct Case {
        const char* wait;
        int runsOn;
    };
    const std::vector<Case> cases = {
        {"1.0 n16=0", 0}, {"1.0 n16=1", 1},     {"1.0 n16=3", 3},     {"1.1 $0.000005", 0},
        {"1.1 $2.5", 3},  {"1.2 #0", 0},        {"1.2 #-4", 0},       {"1.2 #2", 2},
        {"1.3 #2.5", 3},  {"1.3 #0.000001", 0}, {"1.4 $0.000001", 0}, {"1.4 $0.05", 3},
    };
    for (const Case& c : cases) {
        // The trace is shared by the whole test program and SetUp clears it once per test, so each
        // row has to clear it again before firstRunAfter looks for its first entry.
        yoha::test::scriptTrace().clear();
        tScriptCmd* s = make(std::string(".script 1 0 4\n") + c.wait + "\n 63.1 b2=1\n 0.0\n");
        EXPECT_EQ(firstRunAfter(*this, s), c.runsOn) << c.wait;
    }
}

TEST_F(ScriptCmdTest, SecondsBecomeFrameTimeAtTheBaseRate) {
    tScriptCmd* s = make(".script 1 0 4\n 1.4 $0.5\n 0.0\n");
    s->updateA();
    // Register 0 of a thread's record is its wait counter. For a time wait it holds the bits of a
    // double, here 0.5 seconds * 60 = 30 units.
    const uint64_t* t = s->getRecord(1);
    // 30 units, less the first update's delta of 1.
    EXPECT_DOUBLE_EQ(bitsDouble(t[0]), 30.0);
    // Bit 0 of the flag word tells the two counter kinds apart: set for a time held as a double,
    // clear for a whole number of frames.
    EXPECT_EQ(*s->getFlagWord(1) & 1u, 1u);
    // Register 4 holds the address where the thread resumes. It already points behind the wait, at
    // 0.0, so the wait itself is not read a second time.
    EXPECT_EQ(t[4], reinterpret_cast<uintptr_t>(s->getImage()) + 16 + 8);
    s->updateA();
    EXPECT_DOUBLE_EQ(bitsDouble(t[0]), 29.0);
}

TEST_F(ScriptCmdTest, WaitsAddUpAndSwitchTheCounterKind) {
    tScriptCmd* s = make(".script 1 0 4\n 1.0 n16=2\n 1.1 $1.5\n 63.1 b2=1\n 0.0\n");
    s->updateA();
    EXPECT_EQ(s->getRecord(1)[0], 2u);
    EXPECT_EQ(*s->getFlagWord(1) & 1u, 0u);
    // The first update has already run, so the count starts at the second: 2 becomes 1 on update 0
    // and 0 on update 1, where the 1.5 is set. That becomes 0.5 on update 2 and is used up on
    // update 3.
    EXPECT_EQ(firstRunAfter(*this, s), 3);  // 2 frames, then 1.5 units
}

// Thread 1 starts two others and looks at their resume addresses, where 0 stands for a thread that
// has ended. Thread 2 ends by itself after its wait, while thread 3 rests at 0.0 until 1.8 ends it
// from outside.
TEST_F(ScriptCmdTest, StartingEndingAndPollingThreads) {
    tScriptCmd* s = make(R"(
.script 3 0 8
    1.5 n16=2, @t2         ; start thread 2
    1.6 #3, @t3            ; start thread 3
    1.10 n16=2
    63.1 b2=1              ; thread 2's resume address (non-zero)
    1.12 n16=2             ; poll until thread 2 ends
    1.11 #2
    63.1 b2=2              ; ended: 0
    1.8 #3                 ; end thread 3
    1.0 n16=1
    63.1 b2=3
    1.11 #3
    63.2 b2=4
    0.1
t2: 1.0 n16=2
    0.1
t3: 0.0
)");
    s->updateA();
    // Both threads must have a resume address after one update, including thread 3, which has
    // nothing to do but rest at 0.0.
    EXPECT_NE(s->getRecord(2)[4], 0u);
    EXPECT_NE(s->getRecord(3)[4], 0u);
    // Four more updates cover thread 2's wait of 2 frames, the poll that holds thread 1 back until
    // then, and thread 1's own wait of 1 frame.
    steps(s, 4);
    EXPECT_EQ(trace().size(), 4u);
    EXPECT_NE(trace()[0], "1:0");
    EXPECT_EQ(trace()[1], "2:0");
    EXPECT_EQ(trace()[2], "3:0");
    EXPECT_EQ(trace()[3], "4:0");
    // Every thread has ended, so the script has too.
    EXPECT_EQ(s->getState(), Vx::Task::STATE_DYING);
}

// The thread restarts itself from inside a subroutine, so the return address pushed by 2.10 is
// still on its stack. The restart must drop it, or each such restart would leave the stack pointer
// in register 5 a little further from its top.
TEST_F(ScriptCmdTest, RestartingItselfEmptiesTheStackAndGoesOnAtOnce) {
    tScriptCmd* s = make(R"(
.script 1 0 8
    2.10 @sub
    0.0
sub: 63.1 b2=1
    1.5 n16=1, @again
    63.1 b2=99
again: 63.1 b2=2
    0.0
)");
    const uint64_t top = s->getRecord(1)[5];
    // A single update has to give both entries: the restarted thread goes on at the new label in
    // the same frame, and the 99 behind the restart is never reached.
    s->updateA();
    EXPECT_EQ(trace(), (std::vector<std::string>{"1:0", "2:0"}));
    EXPECT_EQ(s->getRecord(1)[5], top);
}

TEST_F(ScriptCmdTest, StartingAThreadAtAnAddressAndRoutines) {
    tScriptCmd* s = make(R"(
.script 2 0 8
    1.9 b2=2, r9          ; thread 2 at the address in r9
    1.13 $2, @routine     ; thread 2's per-frame routine
    0.0
t2: 63.1 b2=2
    0.0
routine: 63.1 b2=7
    0.2                   ; runs once: it ends itself for good
)");
    // The label's address exists only once the script holds its image, so it is put into r9
    // between make and the first update.
    s->getRecord(1)[9] = code(s, "t2");
    steps(s, 3);
    // Three updates leave one entry each: thread 2's own code comes first, then its routine, which
    // does not come back after its 0.2.
    EXPECT_EQ(trace(), (std::vector<std::string>{"2:0", "7:0"}));
    // Register 1 holds the routine's address, and 0.2 clears it.
    EXPECT_EQ(s->getRecord(2)[1], 0u);
}

TEST_F(ScriptCmdTest, WaitsInsideAMessageHandlerEndIt) {
    tScriptCmd* s = make(R"(
.script 1 0 4
    1.0 n16=5
    0.0
msg: 1.0 n16=9
    63.1 b2=1
    0.0
)");
    // Record 0 is filled by hand so that receiveMessage runs the code at msg, whose address goes
    // into register 4.
    s->getRecord(0)[3] = 1;
    s->getRecord(0)[4] = code(s, "msg");
    s->updateA();
    // Thread 1 is in the middle of its 5-frame wait here. The handler's own wait of 9 must not
    // overwrite this counter or move the resume address, or the thread would wait for the wrong
    // time or go on at the wrong place.
    const uint64_t r0 = s->getRecord(1)[0];
    const uint64_t r4 = s->getRecord(1)[4];
    SCRIPT_MESSAGE_T message;
    s->receiveMessage(message);
    EXPECT_TRUE(trace().empty());
    EXPECT_EQ(s->getRecord(1)[0], r0);
    EXPECT_EQ(s->getRecord(1)[4], r4);
}

TEST_F(ScriptCmdTest, VirtualValuesAndThePauseFlag) {
    tScriptCmd* s = make(R"(
.script 1 0 4
    1.14 #3
    63.1 b2=1
    1.14 #0x103           ; low 8 bits: 3 again
    63.1 b2=2
    1.14 #7
    63.2 b2=3
    1.15
    63.2 b2=4
    0.0
)");
    // The script is not handed this object, yet 1.15 reads its flags, so it has to exist before
    // the update.
    Vx::sPause pause;
    pause.setFlags(Vx::sPause::FLAG_PAUSED);
    s->updateA();
    // Asking again for kind 3 gives the object that the script already received, so its address
    // can be compared with what both probes recorded.
    const std::string value = std::to_string(reinterpret_cast<uintptr_t>(s->createVirtualValue(3)));
    // Tag 3 records r3 before 1.15 has run and tag 4 after it, so the step from 0 to 1 is the work
    // of 1.15.
    EXPECT_EQ(trace(), (std::vector<std::string>{"1:" + value, "2:" + value, "3:0", "4:1"}));

    // Stepping a single frame counts as not paused.
    tScriptCmd* t = make(".script 1 0 4\n 1.15\n 63.2 b2=1\n 0.0\n");
    pause.setFlags(Vx::sPause::FLAG_PAUSED | Vx::sPause::FLAG_STEP);
    yoha::test::scriptTrace().clear();
    t->updateA();
    EXPECT_EQ(trace(), std::vector<std::string>{"1:0"});
}

TEST_F(ScriptCmdTest, ChildScriptsGetNoVirtualValues) {
    // This is a plain Vx::tScript, not a tScriptCmd. The same command leaves 0 in r6 there, and
    // the script carries on to the probe.
    Vx::tScript child;
    const auto image = yoha::test::assembleScript(".script 1 0 4\n 1.14 #3\n 63.1 b2=1\n 0.1\n");
    ASSERT_TRUE(child.setup(image.data(), image.size(), 0, "GENERATE"));
    child.updateA();
    EXPECT_EQ(trace(), std::vector<std::string>{"1:0"});
}

}  // namespace

namespace {

TEST_F(ScriptCmdTest, ScriptsReachTheValuesTheyAreHandedThroughTheirHandles) {
    yoha::test::LogCapture log;
    // The soilwork reset value: step type 0xFF in byte 1 of the first 32-bit cell behind
    // the vtable pointer; the count in the cell at 12.
    tScriptCmd* s = make(R"(
.script 1 0 4
    1.14 #3
    63.0 r10, [r6+8]
    63.0 [r6+12], #0x10203
    63.0 r11, [r6+12]
    63.0 r12, [r6+14]      ; runs past the object's end
    63.0 r13, [r6-4]       ; before its start
    0.0
)");
    s->updateA();
    const uint64_t* t = s->getRecord(1);
    auto* value = static_cast<cVV_SoilworkReset*>(s->createVirtualValue(3));
    ASSERT_EQ(t[6], static_cast<uint64_t>(reinterpret_cast<uintptr_t>(value)));
    // The mask keeps the low three bytes of the cell, 00 FF 00 from the lowest up, and drops the
    // byte above them.
    EXPECT_EQ(t[10] & 0xFFFFFF, 0xFF00u);
    EXPECT_EQ(value->mReset.mCount, 0x0203);  // written as a 32-bit cell
    EXPECT_EQ(t[11], 0x10203u);
    EXPECT_EQ(t[12], 0u);
    EXPECT_EQ(t[13], 0u);
    EXPECT_EQ(log.count("outside the script refused"), 2u);

    // Once its task is gone, the value's handle reaches nothing.
    auto owner = std::make_unique<tScriptCmd>(yoha::test::assembleScript(".script 1 0 4\n 1.14 #1\n 0.0\n"),
                                              "owner.vxs", nullptr);
    owner->updateA();
    const uint64_t handle = owner->getRecord(1)[6];
    ASSERT_NE(handle, 0u);
    EXPECT_TRUE(Vx::tScript::isRegisteredObject(handle + 16, 4)) << "the enemy spawn's colour";
    // Deleting the script deletes its virtual values and takes them out of the registry, so the
    // number in handle stays the same but no longer opens anything.
    owner.reset();
    EXPECT_FALSE(Vx::tScript::isRegisteredObject(handle + 16, 4));
    tScriptCmd* reader = make(".script 1 0 4\n 63.0 r10, [r9+8]\n 0.0\n");
    reader->getRecord(1)[9] = handle;
    // The 77 makes the outcome visible: a refused read still stores, and what it stores is 0.
    reader->getRecord(1)[10] = 77;
    reader->updateA();
    EXPECT_EQ(reader->getRecord(1)[10], 0u);
    EXPECT_EQ(log.count("outside the script refused"), 3u);
}

TEST_F(ScriptCmdTest, AChildsHandleShowsItsTaskValuesUntilItIsDeleted) {
    Vx::sTask tasks(1);
    tScriptCmd* s = make(R"(
.script 1 0 4
    3.1 #0, @child
    63.0 r10, [r6+8]
    0.0
child: .script 1 0 4
    0.0
)");
    s->updateA();
    const uint64_t handle = s->getRecord(1)[6];
    ASSERT_NE(handle, 0u);
    auto* child = reinterpret_cast<Vx::tScript*>(static_cast<uintptr_t>(handle));
    EXPECT_FALSE(Vx::tScript::isRegisteredObject(handle, 4)) << "the vtable pointer";
    EXPECT_TRUE(Vx::tScript::isRegisteredObject(handle + 8, 4));
    EXPECT_FALSE(Vx::tScript::isWritableObject(handle + 8, 4));
    // The range starts 8 bytes into the object, so a length of the whole object runs past its end
    // and is refused.
    EXPECT_FALSE(Vx::tScript::isRegisteredObject(handle + 8, sizeof(Vx::tScript)));
    uint32_t firstCell;
    std::memcpy(&firstCell, reinterpret_cast<const void*>(static_cast<uintptr_t>(handle + 8)), 4);
    // A 32-bit cell is sign-extended to 64 bits on its way into a register, so the expected value
    // goes through int32_t first.
    EXPECT_EQ(s->getRecord(1)[10], static_cast<uint64_t>(int64_t{static_cast<int32_t>(firstCell)}));
    EXPECT_EQ(firstCell & 0xFF, child->getList());
    // The scheduler deletes the killed child; its handle goes with it.
    child->kill();
    // kill() does not delete at once. After two frames the list is empty and the handle is gone,
    // so child must not be used from here on.
    tasks.updateFrame();
    tasks.updateFrame();
    EXPECT_TRUE(tasks.getList(0).empty());
    EXPECT_FALSE(Vx::tScript::isRegisteredObject(handle + 8, 4));
}

TEST_F(ScriptCmdTest, StoresThroughHandlesLeaveVtablesAndPointersAlone) {
    yoha::test::LogCapture log;
    Vx::sTask tasks(1);
    // r7: a child script, r8: the attachment value, r9: the enemy spawn value. Every store
    // below the payloads (vtables, the name pointer) and into the child is refused.
    tScriptCmd* s = make(R"(
.script 1 0 4
    3.1 #0, @child
    63.0 r7, r6
    1.14 #0
    63.0 r8, r6
    1.14 #1
    63.0 r9, r6
    63.0 [r7+0], #-1
    63.0 [r7+4], #-1
    63.0 [r7+8], #-1
    63.0 [r8+0], #-1
    63.0 [r8+4], #-1
    63.0 [r9+8], #-1
    63.0 [r9+12], #-1
    63.0 [r9+16], #0x0207
    63.0 r10, [r7+0]
    63.0 r11, [r8+4]
    63.0 r12, [r9+8]
    63.0 r13, [r9+16]
    0.0
child: .script 1 0 4
    63.1 b2=5
    0.0
)");
    s->updateA();
    const uint64_t* t = s->getRecord(1);
    auto* child = reinterpret_cast<Vx::tScript*>(static_cast<uintptr_t>(t[7]));
    auto* attachment = static_cast<cVV_Attachment*>(s->createVirtualValue(0));
    auto* spawn = static_cast<cVV_EnemySpawn*>(s->createVirtualValue(1));
    ASSERT_EQ(t[8], reinterpret_cast<uintptr_t>(attachment));
    ASSERT_EQ(t[9], reinterpret_cast<uintptr_t>(spawn));
    EXPECT_EQ(t[10], 0u);
    EXPECT_EQ(t[11], 0u);
    // The one store that is let through: 0x0207 puts 7 into the lowest byte, the colour, and 2
    // into the next, the body.
    EXPECT_EQ(t[12], 0u);
    EXPECT_EQ(t[13], 0x0207u);
    EXPECT_EQ(spawn->mRequest.mColor, 7);
    EXPECT_EQ(spawn->mRequest.mBody, 2);
    EXPECT_EQ(spawn->mRequest.mpName, nullptr);
    // The list number is the lowest byte of the cell at +8, so a store of -1 that got through
    // would show here as 255.
    EXPECT_EQ(child->getList(), 0);
    // Nine addresses outside every registered cell (six stores, three reads), and the store
    // into the child's read-only values (the third error, so the log still shows it).
    EXPECT_EQ(Vx::sLogger::get()->getErrorCount(), 10u);
    EXPECT_TRUE(log.contains("through a handle refused")) << "the child's values are read-only";

    // Both still work through their vtables: the child runs, the values answer and go
    // with their task.
    tasks.updateFrame();
    EXPECT_EQ(trace().size(), 1u);
    EXPECT_EQ(attachment->getType(), 0u);
    EXPECT_FALSE(attachment->mAttachment.hasOffset());
    EXPECT_EQ(spawn->getType(), 1u);
    child->kill();
    tasks.updateFrame();
    tasks.updateFrame();
    EXPECT_TRUE(tasks.getList(0).empty());
}

}  // namespace
