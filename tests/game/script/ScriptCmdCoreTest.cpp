// Command groups 0, 2 and 3, and how the command set meets broken scripts.
#include <gtest/gtest.h>

#include <cstdint>

#include "ScriptCmdTestSupport.h"
#include "system/APP_SETUP_T.h"
#include "system/sTask.h"

namespace {

using yoha::test::doubleBits;
using yoha::test::LogCapture;
using yoha::test::ScriptCmdTest;

TEST_F(ScriptCmdTest, EndingThreadsRoutinesAndTheScript) {
    // 0.0 halts: the thread runs the same instruction every frame and keeps the task alive.
    tScriptCmd* halted = make(".script 1 0 4\n 63.1 b2=1\n 0.0\n");
    steps(halted, 3);
    EXPECT_EQ(trace().size(), 1u);
    EXPECT_TRUE(halted->isSetUp());

    // 0.3 ends all three threads; the task kills itself at the end of that step.
    uint64_t slot = 1;
    tScriptCmd* all = make(R"(
.script 3 0 4
    1.5 n16=2, @t
    1.5 n16=3, @t
    1.0 n16=1
    0.3
t:  0.0
)",
                           &slot);
    all->updateA();
    EXPECT_TRUE(all->isSetUp());
    all->updateA();
    EXPECT_FALSE(all->isSetUp());
    EXPECT_EQ(all->getState(), Vx::Task::STATE_DYING);
    EXPECT_EQ(slot, 0u);

    // 0.2 ends the running routine for good; 0.1 the running thread.
    tScriptCmd* routine = make(".script 1 0 4\n 0.0\nr: 63.1 b2=5\n 0.2\n");
    routine->getRecord(1)[1] = code(routine, "r");
    steps(routine, 3);
    EXPECT_EQ(trace().size(), 2u);
    EXPECT_EQ(routine->getRecord(1)[1], 0u);
}

TEST_F(ScriptCmdTest, PrintingAndTheImageBase) {
    LogCapture log;
    tScriptCmd* s = make(R"(
.script 1 0 4
    0.4 "hello"
    0.5 r9
    63.0 r39, #0
    0.6
    63.2 b2=1
    0.0
text: .string "printed"
)");
    s->getRecord(1)[9] = code(s, "text");
    testing::internal::CaptureStdout();
    s->updateA();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(log.contains("sScript[test.vxs] : hello"));
    EXPECT_NE(out.find("printed\n"), std::string::npos);
    EXPECT_EQ(s->getRecord(0)[11], reinterpret_cast<uintptr_t>(s->getImage()));
    EXPECT_EQ(trace().size(), 1u);
}

TEST_F(ScriptCmdTest, ConditionalJumpsCallsAndReturnsAsATable) {
    // For each flag value: taken (1) or not (0) for conditions = 0, != 0, > 0, >= 0, < 0, <= 0, < 0, >= 0.
    const int64_t flags[3] = {-1, 0, 5};
    const int taken[8][3] = {{0, 1, 0}, {1, 0, 1}, {0, 0, 1}, {0, 1, 1},
                             {1, 0, 0}, {1, 1, 0}, {1, 0, 0}, {0, 1, 1}};
    for (int c = 0; c < 8; ++c) {
        for (int f = 0; f < 3; ++f) {
            const std::string flag = "#" + std::to_string(flags[f]);
            const std::string jump = "2." + std::to_string(c + 1);
            const std::string call = "2." + std::to_string(c + 11);
            const std::string ret = "2." + std::to_string(c + 20);
            const std::string text = ".script 1 0 8\n 63.0 r3, " + flag + "\n " + jump +
                                     " @yes\n 63.1 b2=0\n" + " 63.0 r6, #0\n " + call +
                                     " @sub\n 63.1 b2=3\n 2.10 @sub2\n 63.1 b2=5\n 0.0\n" +
                                     "yes: 63.1 b2=1\n 0.0\nsub: 63.1 b2=2\n 2.19\n" + "sub2: 63.0 r3, " +
                                     flag + "\n " + ret + "\n 63.1 b2=4\n 2.19\n";
            yoha::test::scriptTrace().clear();
            tScriptCmd* s = make(text);
            s->updateA();
            const std::string label =
                "condition " + std::to_string(c + 1) + " flag " + std::to_string(flags[f]);
            if (taken[c][f]) {
                EXPECT_EQ(trace(), std::vector<std::string>{"1:0"}) << label;
                continue;
            }
            // Not taken: on past the offset; the call and the return are not taken either.
            EXPECT_EQ(trace(), (std::vector<std::string>{"0:0", "3:0", "4:0", "5:0"})) << label;
        }
    }
    // Taken calls return behind their offset word; taken returns skip the rest of the callee.
    yoha::test::scriptTrace().clear();
    tScriptCmd* s = make(R"(
.script 1 0 8
    2.10 @sub
    63.1 b2=2
    63.0 r3, #0
    2.11 @sub2
    63.1 b2=4
    0.0
sub: 63.1 b2=1
    2.19
sub2: 63.0 r6, #3
    2.20
    63.1 b2=9
)");
    const uint64_t top = s->getRecord(1)[5];
    s->updateA();
    EXPECT_EQ(trace(), (std::vector<std::string>{"1:0", "2:0", "4:3"}));
    EXPECT_EQ(s->getRecord(1)[5], top);
}

TEST_F(ScriptCmdTest, CountedLoops) {
    tScriptCmd* s = make(R"(
.script 1 0 4
    63.0 r2, #3
top: 63.1 b2=1
    2.9 @top
    63.2 b2=2
    0.0
)");
    s->updateA();
    EXPECT_EQ(trace(), (std::vector<std::string>{"1:0", "1:0", "1:0", "2:0"}));
    EXPECT_EQ(s->getRecord(1)[2], 0u);

    // A negative counter jumps every time and stays as it is.
    yoha::test::scriptTrace().clear();
    tScriptCmd* forever = make(R"(
.script 1 0 4
    63.0 r2, #-1
top: 63.1 b2=1
    1.0 n16=1
    2.9 @top
)");
    steps(forever, 5);
    EXPECT_EQ(trace().size(), 5u);
    EXPECT_EQ(static_cast<int64_t>(forever->getRecord(1)[2]), -1);
}

TEST_F(ScriptCmdTest, SwitchTables) {
    struct Case {
        int64_t index;
        std::string expected;
    };
    const std::vector<Case> cases = {{0, "1:0"}, {1, "behind"}, {2, "3:0"}, {3, "behind"}, {-1, "behind"}};
    for (const Case& c : cases) {
        for (const char* command : {"2.28", "2.29"}) {
            yoha::test::scriptTrace().clear();
            tScriptCmd* s = make(std::string(".script 1 0 8\n 63.0 r7, #") + std::to_string(c.index) + "\n " +
                                 command + " r7, $3, @a, $0, @c\n 63.1 b2=8\n 0.0\n" +
                                 "a: 63.1 b2=1\n 2.19\nc: 63.1 b2=3\n 2.19\n");
            s->updateA();
            const bool call = std::string(command) == "2.29";
            std::vector<std::string> expected;
            if (c.expected == "behind") {
                expected = {"8:0"};
            } else if (call) {
                expected = {c.expected, "8:0"};  // the callee returns behind the table
            } else {
                // A jump into an entry returns with an empty stack: refused, the run ends.
                expected = {c.expected};
            }
            EXPECT_EQ(trace(), expected) << command << " index " << c.index;
        }
    }
    // A random switch of one entry always takes it; a weighted table of 100 and 0 the first pair.
    yoha::test::scriptTrace().clear();
    tScriptCmd* s = make(R"(
.script 1 0 4
    2.30 $1, @a
    63.1 b2=9
a:  63.1 b2=1
    2.31 $2, @b, $100, @c, $0
b:  63.1 b2=2
    2.31 $2, @d, $0, @e, $100
d:  63.1 b2=9
e:  63.1 b2=3
    2.31 $0
    63.1 b2=4
    0.0
c:  63.1 b2=9
    0.0
)");
    s->updateA();
    EXPECT_EQ(trace(), (std::vector<std::string>{"1:0", "2:0", "3:0", "4:0"}));
}

TEST(ScriptCmdWeighted, DrawsWalkThePairsInOrder) {
    const int32_t thirtySeventy[2] = {30, 70};
    const int32_t tenTen[2] = {10, 10};
    struct Case {
        const int32_t* weights;
        int32_t r;
        int32_t pick;
    };
    for (const Case& c : std::vector<Case>{{thirtySeventy, 1, 0},
                                           {thirtySeventy, 30, 0},
                                           {thirtySeventy, 31, 1},
                                           {thirtySeventy, 100, 1},
                                           {tenTen, 10, 0},
                                           {tenTen, 11, 1},
                                           {tenTen, 21, 1},
                                           {tenTen, 100, 1}}) {
        EXPECT_EQ(scriptCmd_pickWeighted(c.weights, 2, c.r), c.pick) << c.r;
    }
    // Weights are raw image words: extreme ones walk on without overflowing the remainder.
    const int32_t negative[3] = {INT32_MIN, INT32_MIN, 5};
    EXPECT_EQ(scriptCmd_pickWeighted(negative, 3, 100), 2);
    const int32_t huge[3] = {-5, INT32_MAX, INT32_MAX};
    EXPECT_EQ(scriptCmd_pickWeighted(huge, 3, 100), 1);
}

TEST_F(ScriptCmdTest, ChildScriptsRunAsTasksAndFollowTheirParent) {
    Vx::sTask tasks(1);
    tScriptCmd* parent = makeTask(R"(
.script 1 0 4
    3.1 #5, @child
    63.2 b2=1
    0.0
child: .script 1 0 4
    63.1 b2=2
    1.0 n16=1
    0.0
)");
    tasks.add(parent, 0, true);
    tasks.updateFrame();
    // The child was queued in phase A and caught up in phase B of the same frame.
    ASSERT_EQ(trace().size(), 2u);
    EXPECT_EQ(trace()[1], "2:0");
    const std::vector<Vx::tScript*> children = parent->getChildren();
    ASSERT_EQ(children.size(), 1u);
    Vx::tScript* child = children[0];
    EXPECT_EQ(trace()[0], "1:" + std::to_string(reinterpret_cast<uintptr_t>(child)));
    EXPECT_EQ(parent->getRecord(1)[6], reinterpret_cast<uintptr_t>(child));
    EXPECT_EQ(child->getName(), "GENERATE");
    EXPECT_EQ(child->getParent(), parent);
    EXPECT_EQ(child->getImage(), parent->getImage());
    EXPECT_EQ(child->getList(), 5);
    tasks.updateFrame();
    EXPECT_EQ(trace().size(), 2u);

    // Killing the parent by its handle kills the child too.
    parent->kill();
    EXPECT_EQ(child->getState(), Vx::Task::STATE_DYING);
    tasks.updateFrame();
    tasks.updateFrame();
    EXPECT_TRUE(tasks.getList(0).empty());
    EXPECT_TRUE(tasks.getList(5).empty());
}

TEST_F(ScriptCmdTest, MessagesAreSentAndReadInTheHandler) {
    Vx::sTask tasks(1);
    tScriptCmd* s = makeTask(R"(
.script 1 0 4
    3.3 #-1, #7, #11, #0x3F800000, #-5
    3.5 r9, #3, #8, #1, #2
    0.0
msg: 3.8 $0
    63.0 r40, r6
    3.9 $1
    63.0 r41, r6
    3.10 $0
    63.0 r42, r6
    3.11 #11, $0
    63.0 r43, r3
    3.12 #1.000001, $1
    63.0 r44, r3
    3.12 #0.5, $1
    63.0 r45, r3
    63.0 r46, r34
    0.0
)");
    s->setMessageId(3);
    s->getRecord(0)[3] = 1;
    s->getRecord(0)[4] = code(s, "msg");
    s->getRecord(1)[9] = reinterpret_cast<uintptr_t>(s);
    tasks.add(s, 0, true);
    tasks.updateA();
    const uint64_t* control = s->getRecord(0);
    // The second message (to this task alone, kind 8, parameters 1 and 2) came last.
    EXPECT_EQ(control[12], 1u);
    EXPECT_EQ(control[13], doubleBits(2.8026e-45f));  // parameter 1 read as a float: the bits of 2
    EXPECT_EQ(control[14], 1u | (2ull << 32));
    EXPECT_EQ(static_cast<int64_t>(control[15]), 1 - 11);
    EXPECT_EQ(control[18], 8u);
    EXPECT_EQ(static_cast<int64_t>(control[5]), 3);
}

TEST_F(ScriptCmdTest, BroadcastMessageParameters) {
    Vx::sTask tasks(1);
    tScriptCmd* s = makeTask(R"(
.script 1 0 4
    3.4 #-1, #7, #11, #0x3F800000, #-5, #6
    0.0
msg: 3.8 $0
    63.0 r40, r6
    3.9 $1
    63.0 r41, r6
    3.10 $1
    63.0 r42, r6
    3.12 #1.000001, $1
    63.0 r43, r3
    3.12 #0.5, $1
    63.0 r44, r3
    3.8 $4                ; past the parameters: refused, 0
    63.0 r45, r6
    0.0
)");
    s->getRecord(0)[3] = 1;
    s->getRecord(0)[4] = code(s, "msg");
    tasks.add(s, 0, true);
    {
        LogCapture log;
        tasks.updateA();
        EXPECT_TRUE(log.contains("message parameter 4 refused"));
    }
    const uint64_t* control = s->getRecord(0);
    EXPECT_EQ(control[12], 11u);
    EXPECT_EQ(control[13], doubleBits(1.0));
    EXPECT_EQ(control[14], uint64_t{static_cast<uint32_t>(-5)} | (6ull << 32));  // parameters 2 and 3
    EXPECT_EQ(control[15], 0u);
    EXPECT_EQ(control[16], 1u);
    EXPECT_EQ(control[17], 0u);
    EXPECT_EQ(static_cast<int64_t>(control[5]), -1);
    EXPECT_EQ(control[6], 7u);
}

// A handler that broadcasts reaches itself, and its run broadcasts again: the runs nested
// until the stack ran out. They stop at a fixed depth with one log line, the handler's
// registers intact, and the next message is handled afresh.
TEST_F(ScriptCmdTest, AHandlerThatBroadcastsStopsAtAFixedDepth) {
    Vx::sTask tasks(1);
    tScriptCmd* s = makeTask(R"(
.script 1 0 4
    0.0
msg: 63.1 b2=1
    3.2 #-1, #1, #6, #0
    0.0
)");
    s->getRecord(0)[3] = 1;
    s->getRecord(0)[4] = code(s, "msg");
    tasks.add(s, 0, true);
    tasks.updateA();
    SCRIPT_MESSAGE_T message;
    message.mKind = 1;
    for (size_t round = 1; round <= 2; ++round) {
        LogCapture log;
        tasks.sendMessage(message, Vx::sTask::kAllLists);
        EXPECT_EQ(trace().size(), 8u * round) << "eight nested runs";
        EXPECT_EQ(log.count("message handlers run inside each other"), 1u);
        EXPECT_TRUE(s->isSetUp());
        tasks.updateA();
    }

    // Two scripts answering each other: each message still runs each handler it reaches, up
    // to the same depth in all.
    tScriptCmd* other = makeTask(R"(
.script 1 0 4
    0.0
msg: 63.1 b2=2
    3.2 #-1, #1, #6, #0
    0.0
)");
    other->getRecord(0)[3] = 1;
    other->getRecord(0)[4] = code(other, "msg");
    tasks.add(other, 0, true);
    tasks.updateA();
    yoha::test::scriptTrace().clear();
    LogCapture log;
    tasks.sendMessage(message, Vx::sTask::kAllLists);
    EXPECT_EQ(trace().size(), 2u * 255u) << "every path of up to eight runs, of two scripts";
    EXPECT_EQ(log.count("message handlers run inside each other"), 2u) << "once per outermost run";
}

TEST_F(ScriptCmdTest, AnotherSubsystemsMessageHasNoParametersToRead) {
    tScriptCmd* s = make(R"(
.script 1 0 4
    0.0
msg: 3.8 $0
    63.0 r40, r6
    0.0
)");
    s->getRecord(0)[3] = 1;
    s->getRecord(0)[4] = code(s, "msg");
    s->updateA();
    // A plain task message is smaller than a script message: its parameters do not exist.
    Vx::TASK_MESSAGE_T message;
    message.mKind = 4;
    LogCapture log;
    s->receiveMessage(message);
    EXPECT_TRUE(log.contains("carries no script parameters"));
    EXPECT_EQ(s->getRecord(0)[12], 0u);
    EXPECT_EQ(s->getRecord(0)[6], 4u);  // the kind still reaches its register
}

TEST_F(ScriptCmdTest, TaskFieldsAndKills) {
    Vx::sTask tasks(1);
    tasks.setTimeScale(0.5f);
    tScriptCmd* s = makeTask(R"(
.script 1 0 4
    3.13 #0
    3.14
    63.0 r40, r6
    3.16 r9
    63.0 r41, r6
    3.17 r9, #4
    3.16 #0x1234          ; not a task: refused, 0
    63.0 r42, r6
    3.0 r10
    0.0
)");
    auto* victim = new tScriptCmd(std::vector<uint8_t>{}, "victim", nullptr);
    tasks.add(victim, 2, true);
    tasks.add(s, 1, true);
    tasks.applyAdds();
    s->getRecord(1)[9] = reinterpret_cast<uintptr_t>(s);
    s->getRecord(1)[10] = reinterpret_cast<uintptr_t>(victim);
    {
        LogCapture log;
        s->updateA();
        EXPECT_TRUE(log.contains("task 0x1234 not found"));
    }
    EXPECT_FALSE(s->isPausable());
    EXPECT_EQ(s->getRecord(0)[12], doubleBits(1.0));  // the frame delta the scheduler has not set yet
    EXPECT_EQ(s->getRecord(0)[13], 1u);
    EXPECT_EQ(s->getRecord(0)[14], 0u);
    EXPECT_EQ(victim->getState(), Vx::Task::STATE_DYING);
    tasks.updateA();
    EXPECT_EQ(s->getList(), 4);
}

TEST_F(ScriptCmdTest, UndefinedCommandsStopTheThreadForTheFrame) {
    Vx::gAppSetup.mbDevelop = true;
    {
        LogCapture log;
        tScriptCmd* s = make(R"(
.script 1 0 4
    63.1 b2=1
bad: 10.22            ; past its group's table
    63.1 b2=2
)");
        steps(s, 2);
        EXPECT_EQ(trace(), std::vector<std::string>{"1:0"});
        EXPECT_EQ(log.count("tScript::errorCommand: test.vxs"), 2u);
        EXPECT_EQ(s->getRecord(1)[4], code(s, "bad"));
        EXPECT_TRUE(s->isSetUp());

        // Undefined numbers of the built groups too.
        for (const char* line : {"0.7", "1.16", "2.32", "3.18", "4.32", "5.25", "6.17", "7.21", "8.7", "9.28"}) {
            tScriptCmd* t = make(std::string(".script 1 0 4\n ") + line + "\n 63.1 b2=1\n");
            t->updateA();
            EXPECT_TRUE(trace().size() == 1u) << line;
        }
    }
    Vx::gAppSetup.mbDevelop = false;
    // Silent outside development.
    LogCapture quiet;
    tScriptCmd* s = make(".script 1 0 4\n 10.0\n");
    s->updateA();
    EXPECT_FALSE(quiet.contains("errorCommand"));
}

TEST_F(ScriptCmdTest, RefusalsOfTheCommandSet) {
    struct Case {
        const char* name;
        const char* code;
        const char* log;
    };
    const std::vector<Case> cases = {
        {"recursion past the local area", "top: 2.10 @top\n", "call stack overflow"},
        {"return without a call", "2.19\n", "empty call stack"},
        {"switch table past the image", "2.28 #0, $1000\n", "table of 1000 entries"},
        {"switch entry outside the image", "2.28 #0, $1, $4000\n", "jump target"},
        {"thread number past the script", "1.7 n16=9\n 63.1 b2=1\n 0.0\n", "thread 9 does not exist"},
        {"thread start outside the image", "1.5 n16=1, $-64\n", "thread start"},
        {"string past the image", ".word 0x400\n .word 0x61616161\n", "string runs past the image"},
        {"text outside the script", "0.5 #16\n", "text at 0x"},
        {"a message read outside a handler", "3.8 $0\n 0.0\n", "no message is being handled"},
        {"child header past the image", "3.1 #0, $4096\n 63.2 b2=1\n 0.0\n", "header outside the image"},
        {"jump target outside the image", "2.0 $4000\n", "jump target"},
        {"jump target inside a word", "2.0 $18\n", "jump target"},
        {"conditional jump whose offset is past the image", ".word 0x202\n", "runs past the image"},
    };
    for (const Case& c : cases) {
        LogCapture log;
        tScriptCmd* s = make(std::string(".script 1 0 4\n") + c.code);
        s->updateA();
        EXPECT_TRUE(log.contains(c.log)) << c.name << "\n" << log.text();
    }
    EXPECT_EQ(trace(), (std::vector<std::string>{"1:0", "1:0"}));  // the skipped commands went on
}

}  // namespace
