// The interpreter with a small probe command group: set-up, scheduling, waits, handlers,
// children and the refusals of broken scripts.
#include "script/tScript.h"

#include <gtest/gtest.h>

#include <memory>

#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "ScriptTestSupport.h"
#include "system/APP_SETUP_T.h"
#include "system/Hash.h"
#include "system/sTask.h"

namespace {

using Vx::tScript;
using yoha::test::assembleScript;
using yoha::test::LogCapture;

// Filled by probe command 4 as tag:thread:phase strings, so a test can compare order, thread and
// phase in one go. SetUp empties it before each test; tests that look at single updates also clear
// it between them.
std::vector<std::string> gTrace;

// Registers hold addresses as plain 64-bit integers, so expected pointers go through the same
// conversion before they are compared or stored.
uint64_t addr(const void* p) {
    return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(p));
}

// Group 0 of the probe table. Group 1 is registered without a handler; 2 and up do not exist.
void probeGroup(tScript* s, uint64_t* record, const uint8_t*& ip, uint8_t) {
    // The low 16 bits of the state word give the number of the running thread. Routines and
    // handlers trace through it too, as in "11:1:2" for thread 1's routine.
    const uint32_t thread = static_cast<uint32_t>(s->getStateWord() & 0xFFFF);
    // ip[0] is the group and ip[1] the command. A case that leaves ip null ends the run for this
    // frame; otherwise the run goes on at ip, so each case must step past its own instruction or
    // hand back a target.
    switch (ip[1]) {
        case 0:  // halt: the same instruction again next frame
            ip = nullptr;
            break;
        case 1:  // stop the thread
            record[tScript::REG_RESUME] = 0;
            ip = nullptr;
            break;
        // The count is the little-endian pair in bytes 2 and 3: n16=3 gives 3 | 0 << 8. It is
        // added to what the register still holds, and the flag is cleared because the register now
        // holds an integer, not a double. Without the resume address behind the 4-byte instruction
        // the wait would start over when it ended.
        case 2: {  // wait n frames
            record[tScript::REG_WAIT] += uint64_t{ip[2]} | uint64_t{ip[3]} << 8;
            *s->getFlagWord(s->getThreadNumber(record)) &= ~tScript::kFlagFractionalWait;
            record[tScript::REG_RESUME] = addr(ip + 4);
            ip = nullptr;
            break;
        }
        // The float sits in the second word, which makes this an 8-byte instruction. It is widened
        // to a double whose bit pattern fills the wait register, so the flag must be set along
        // with it: read as an integer, those bits would be a huge frame count.
        case 3: {  // wait a float time
            const uint32_t bits = s->readInlineWord(ip, 1);
            float f;
            std::memcpy(&f, &bits, 4);
            double w = f;
            std::memcpy(&record[tScript::REG_WAIT], &w, 8);
            *s->getFlagWord(s->getThreadNumber(record)) |= tScript::kFlagFractionalWait;
            record[tScript::REG_RESUME] = addr(ip + 8);
            ip = nullptr;
            break;
        }
        case 4:  // trace: tag, thread, phase
            gTrace.push_back(std::to_string(ip[2]) + ":" + std::to_string(thread) + ":" +
                             std::to_string(s->getPhase()));
            ip += 4;
            break;
        case 5:
            s->kill();
            ip += 4;
            break;
        // ip is not stepped here: getOperandV takes it by reference and moves it past the
        // instruction. It also fills a with the destination that storeOperand then writes to.
        case 6: {  // A = B
            uint64_t a = 0;
            const int64_t b = s->getOperandV(record, ip, a);
            s->storeOperand(a, static_cast<uint64_t>(b));
            break;
        }
        // A refused target comes back as null, which ends the run for this frame just like a halt.
        case 7:  // jump
            ip = s->getJumpTarget(record, static_cast<int32_t>(s->readInlineWord(ip, 1)));
            break;
        // A thread number that does not exist gives a null record; the start is then skipped and
        // the starter runs on. Only a refused target stops the starter. The wait is zeroed so that
        // a leftover one cannot delay the new thread, and zero bits mean 0 both as an integer and
        // as a double.
        case 8: {  // start thread b2 at an inline offset
            uint64_t* t = s->getThreadRecord(ip[2]);
            const uint8_t* target = s->getJumpTarget(record, static_cast<int32_t>(s->readInlineWord(ip, 1)));
            if (t && target) {
                t[tScript::REG_RESUME] = addr(target);
                t[tScript::REG_WAIT] = 0;
            }
            ip = target ? ip + 8 : nullptr;
            break;
        }
        // The target is checked before anything is pushed, so a refused call leaves the stack as
        // it was. The return address is the instruction behind this 8-byte one, and a full stack
        // ends the run.
        case 9: {  // call
            const uint8_t* target = s->getJumpTarget(record, static_cast<int32_t>(s->readInlineWord(ip, 1)));
            ip = target && s->pushStack(record, addr(ip + 8)) ? target : nullptr;
            break;
        }
        // The popped value comes out of the thread's local area, so it is checked as a code
        // address before the run continues there. An empty stack ends the run without looking at
        // back.
        case 10: {  // return
            uint64_t back = 0;
            ip = s->popStack(record, back) ? s->checkCodeAddress(back, "return") : nullptr;
            break;
        }
        default:
            s->undefinedCommand(ip);
            break;
    }
}

// Each script runs directly on the bytes kept in mImages, which is why code() can hand out
// addresses into them. The fixture must therefore outlive the scripts a test makes.
class ScriptTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The command table is shared by all scripts in the process, so it is filled only while
        // empty; a repeated suite would otherwise append the groups again. The order of the two
        // calls decides the group numbers.
        if (tScript::getCommandGroupCount() == 0) {
            tScript::addCommandGroup(probeGroup);
            tScript::addCommandGroup(nullptr);
        }
    }
    void SetUp() override { gTrace.clear(); }

    // A script set up on its own image.
    std::unique_ptr<tScript> make(const std::string& text, void* slot = nullptr) {
        // The text is assembled once for the label offsets and once for the image. Both must come
        // from the same text, or code() would point at the wrong instruction.
        mLabels = yoha::tools::assembleVxs(text).mLabels;
        mImages.push_back(assembleScript(text));
        auto script = std::make_unique<tScript>(slot);
        // A fatal ASSERT needs a function returning void, so a failed setup is only recorded here
        // and the caller still gets the script.
        EXPECT_TRUE(script->setup(mImages.back().data(), mImages.back().size(), 0, "test.vxs"));
        return script;
    }

    // The address of a label of the last script made.
    uint64_t code(const std::string& label) const { return addr(mImages.back().data() + mLabels.at(label)); }

    // When the outer vector grows, the inner ones are moved and keep their buffers, so scripts
    // made earlier still point at valid images.
    std::vector<std::vector<uint8_t>> mImages;
    std::map<std::string, uint32_t> mLabels;
};

TEST(tScriptEntry, AddEntryKeysNameAndIndex) {
    int widget = 0;
    tScript::ENTRY_T entry;
    tScript::addEntry(&entry, &widget, "Window", 1);
    EXPECT_EQ(entry.mpObject, &widget);
    EXPECT_EQ(entry.mKey, 0xB072C7D8u);

    // The entry is reused on purpose: a null object must replace the old pointer, and index 0 must
    // leave the bare hash as the key.
    tScript::addEntry(&entry, nullptr, "Window", 0);
    EXPECT_EQ(entry.mpObject, nullptr);
    EXPECT_EQ(entry.mKey, Vx::hashStringConst("Window"));

    // A name hashing near the top of the range wraps around.
    static_assert(Vx::hashStringConst("fNe5") == 0xFFFFFFC3u);
    // 0xFFFFFFC3 + 0xFF is 0x1000000C2, and the key keeps the low 32 bits.
    tScript::addEntry(&entry, &widget, "fNe5", 255);
    EXPECT_EQ(entry.mKey, 0xC2u);
}

TEST_F(ScriptTest, SetupLaysOutRecordsAreasAndRegisters) {
    auto s = make(".script 3 5 6\n 0.1\n");
    const uint8_t* image = s->getImage();
    // Record 0 is the control record, so three threads need four records.
    EXPECT_EQ(s->getRecordCount(), 4u);
    EXPECT_EQ(s->getThreadCount(), 3u);
    // 6 × 3 local words + 4 records × 56 + 5 shared
    EXPECT_EQ(s->getMemorySize(), 18u + 224u + 5u);
    // A record is 56 words, or 224 bytes. Behind the records come the 5 shared words (20 bytes)
    // and then the three local areas of 6 words (72 bytes), which adds up to the 247 words above.
    uint8_t* records = reinterpret_cast<uint8_t*>(s->getRecords());
    EXPECT_EQ(s->getVariablesStart(), records + 4 * 224);
    EXPECT_EQ(s->getLocalsStart(), records + 4 * 224 + 20);
    EXPECT_EQ(s->getVariablesEnd(), records + 4 * 224 + 20 + 72);
    // Thread 1 owns the last local area, thread 3 the first.
    for (uint32_t k = 1; k <= 3; ++k) {
        // Register 5 starts at the end of the thread's local area, since its call stack grows
        // downwards. For thread 1 that is 3 × 24 = 72 bytes in, the end of all variables; for
        // thread 3 it is 24.
        EXPECT_EQ(s->getRecord(k)[5], addr(s->getLocalsStart() + (4 - k) * 24)) << k;
        EXPECT_EQ(s->getRecord(k)[8], addr(s->getVariablesEnd() + 4 * k)) << k;
        EXPECT_EQ(s->getRecord(k)[0], 0u);
    }
    // Only thread 1 gets a resume address, the first instruction behind the 16-byte header. The
    // others stay at 0 until a command starts them.
    EXPECT_EQ(s->getRecord(1)[4], addr(image + 16));
    EXPECT_EQ(s->getRecord(2)[4], 0u);
    EXPECT_EQ(s->getRecord(3)[4], 0u);
    const uint64_t* control = s->getRecord(0);
    EXPECT_EQ(control[8], addr(records));
    EXPECT_EQ(control[9], addr(s->getVariablesStart()));
    EXPECT_EQ(control[10], addr(s->getLocalsStart()));
    EXPECT_EQ(control[11], addr(image));
    for (uint32_t r = 0; r <= 4; ++r) EXPECT_EQ(control[r], 0u);
    // Memory starts zeroed, the local areas included.
    for (const uint8_t* p = s->getVariablesStart(); p < s->getVariablesEnd(); ++p) ASSERT_EQ(*p, 0);
    EXPECT_EQ(s->getName(), "test.vxs");
    // NaN stands for no fixed delta having been set.
    EXPECT_TRUE(std::isnan(s->getFixedDelta()));
}

TEST_F(ScriptTest, BrokenHeadersAreRefusedAndTheScriptEndsAtOnce) {
    struct Case {
        const char* name;
        std::vector<uint8_t> image;
        uint32_t offset;
    };
    // Builds a header that is valid apart from the values passed in, with one stop instruction
    // behind its 16 bytes, so each case fails for its own reason.
    auto header = [](uint32_t threads, uint16_t shared, uint16_t local) {
        std::vector<uint8_t> b(20, 0);
        std::memcpy(&b[0], &threads, 4);
        std::memcpy(&b[4], &shared, 2);
        std::memcpy(&b[8], &local, 2);
        b[16] = 0;
        b[17] = 1;  // 0.1: stop
        return b;
    };
    // Offset 8 leaves 12 of the 20 bytes, less than a header. 0xFFFF threads plus the control
    // record make 65536, one more than 16 bits hold. 60000 areas of 65535 words come to about 15.7
    // GB, past what a 32-bit size can express.
    const std::vector<Case> cases = {
        {"shorter than a header", std::vector<uint8_t>(12, 0), 0},
        {"no instruction behind the header", std::vector<uint8_t>(16, 0), 0},
        {"offset past the end", header(1, 0, 0), 8},
        {"unaligned offset", header(1, 0, 0), 2},
        {"thread count past 16 bits", header(0xFFFF, 0, 0), 0},
        {"memory far too large", header(60000, 0, 0xFFFF), 0},
    };
    for (const Case& c : cases) {
        LogCapture log;
        // Preset to a nonzero value so that the 0 checked below can only come from the script
        // clearing its slot.
        uint64_t slot = 77;
        tScript s(&slot);
        EXPECT_FALSE(s.setup(c.image.data(), c.image.size(), c.offset, "bad.vxs")) << c.name;
        EXPECT_FALSE(s.isSetUp()) << c.name;
        EXPECT_TRUE(log.contains("tScript::setup:")) << c.name;
        s.updateA();
        EXPECT_EQ(s.getState(), Vx::Task::STATE_DYING) << c.name;
        EXPECT_EQ(slot, 0u) << c.name;
    }
}

TEST_F(ScriptTest, ScriptsTogetherHoldABoundedAmountOfMemory) {
    // About 60 MiB each: a few fit together, then set-ups are refused until one ends.
    std::vector<uint8_t> image(20, 0);
    // 1000 areas of 15000 words at 4 bytes are 60,000,000 bytes for each script, before its
    // records.
    const uint32_t threads = 1000;
    const uint16_t local = 15000;
    std::memcpy(&image[0], &threads, 4);
    std::memcpy(&image[8], &local, 2);
    image[17] = 1;
    LogCapture log;
    std::vector<std::unique_ptr<tScript>> scripts;
    for (int i = 0; i < 8; ++i) {
        auto s = std::make_unique<tScript>();
        // The refused script is dropped here, so the list holds only scripts whose setup
        // succeeded.
        if (!s->setup(image.data(), image.size(), 0, "big.vxs")) break;
        scripts.push_back(std::move(s));
    }
    EXPECT_GE(scripts.size(), 1u);
    EXPECT_LE(scripts.size(), 4u);
    EXPECT_TRUE(log.contains("tScript::setup: scripts already hold too much memory (big.vxs"));
    // Ending a script must give its share back at once, even though the object itself stays in the
    // list.
    scripts.front()->terminate();
    tScript again;
    EXPECT_TRUE(again.setup(image.data(), image.size(), 0, "big.vxs"));
}

TEST_F(ScriptTest, IntegerAndFractionalWaitsRunOnTheRightUpdate) {
    // Thread 1 waits 1 frame, thread 2 waits 3 frames, thread 3 waits 2.5 delta units.
    auto s = make(R"(
.script 3 0 4
    0.8 b2=2, @t2
    0.8 b2=3, @t3
    0.2 n16=1
    0.4 b2=1
    0.0
t2: 0.2 n16=3
    0.4 b2=2
    0.0
t3: 0.3 $2.5
    0.4 b2=3
    0.0
)");
    // One trace per update, so that a thread running an update early or late shows up and not just
    // the order.
    std::vector<std::vector<std::string>> frames;
    for (int f = 0; f < 5; ++f) {
        gTrace.clear();
        s->updateA();
        frames.push_back(gTrace);
    }
    // Started threads run in the same update when their number comes after the starter's.
    EXPECT_EQ(frames[0], std::vector<std::string>{});
    // A wait of n frames set in update 0 ends in update n.
    EXPECT_EQ(frames[1], std::vector<std::string>{"1:1:0"});
    EXPECT_EQ(frames[2], std::vector<std::string>{});
    // At one unit an update, 2.5 leaves 1.5, 0.5 and then -0.5, so the fractional wait ends in the
    // same update as the wait of 3 frames. Thread 2 still goes first, by its number.
    EXPECT_EQ(frames[3], (std::vector<std::string>{"2:2:0", "3:3:0"}));
    EXPECT_EQ(frames[4], std::vector<std::string>{});
    EXPECT_TRUE(s->isLive() || s->getState() == Vx::Task::STATE_NEW);
}

TEST_F(ScriptTest, FractionalWaitFollowsTheFixedDelta) {
    auto s = make(R"(
.script 1 0 4
    0.3 $1.0
    0.4 b2=9
    0.1
)");
    // 0.25 is exact in binary, so four steps take 1.0 to exactly 0. A delta such as 0.1 could
    // leave a rounding remainder and shift the result by an update.
    s->setFixedDelta(0.25f);
    EXPECT_FLOAT_EQ(s->getDeltaTime(), 0.25f);
    int ran = -1;
    // The bound makes a wait that does not end fail the check below instead of hanging the test.
    for (int f = 0; f < 8 && ran < 0; ++f) {
        s->updateA();
        if (!gTrace.empty()) ran = f;
    }
    // 1.0 - 4 × 0.25 reaches 0 on the fifth update after the wait was set.
    EXPECT_EQ(ran, 4);
}

TEST_F(ScriptTest, RoutinesRunAroundTheirThreads) {
    auto s = make(R"(
.script 2 0 4
    0.8 b2=2, @t2
    0.4 b2=1
    0.0
t2: 0.4 b2=2
    0.0
r1: 0.4 b2=11
    0.0
r2: 0.4 b2=12
    0.0
)");
    // Register 1 of a thread's record holds the address of its routine. In the trace, phase 2
    // marks a routine and phase 0 the thread itself.
    s->getRecord(1)[1] = code("r1");
    s->getRecord(2)[1] = code("r2");
    s->updateA();
    s->updateA();
    // Thread 1's routine first, then each thread followed by its own routine (threads 2+);
    // the routines run from their start every frame. Halted threads trace nothing again.
    EXPECT_EQ(gTrace, (std::vector<std::string>{"11:1:2", "1:1:0", "2:2:0", "12:2:2", "11:1:2", "12:2:2"}));
}

TEST_F(ScriptTest, LastThreadStoppingKillsRunsTheTerminationHandlerAndClearsTheSlot) {
    uint64_t slot = 1234;
    auto s = make(R"(
.script 1 0 4
    0.6 r31, #2       ; handler flags: termination
    0.2 n16=1
    0.1
end: 0.4 b2=7
    0.0
)",
                  &slot);
    // Register 4 of the control record is the handler's address. It has to be set before the
    // update in which the last thread stops.
    s->getRecord(0)[4] = code("end");
    s->updateA();
    EXPECT_EQ(s->getState(), Vx::Task::STATE_NEW);
    s->updateA();
    EXPECT_EQ(s->getState(), Vx::Task::STATE_DYING);
    // The handler, traced as phase 4, runs while the records still exist; they are released
    // afterwards, as the null checked below shows.
    EXPECT_EQ(gTrace, std::vector<std::string>{"7:1:4"});
    EXPECT_EQ(slot, 0u);
    EXPECT_FALSE(s->isSetUp());
    EXPECT_EQ(s->getRecords(), nullptr);
    s->terminate();  // a second call does nothing
    EXPECT_EQ(gTrace.size(), 1u);
}

TEST_F(ScriptTest, AThreadStoppingLeavesTheScriptRunningWhileAnotherWaits) {
    // Thread 1 starts thread 2 and waits 3 frames; thread 2 stops at once, after thread 1
    // was counted. The script ends only once thread 1 has run on and stopped too.
    auto s = make(R"(
.script 2 0 4
    0.8 b2=2, @t2
    0.2 n16=3
    0.4 b2=1
    0.1
t2: 0.4 b2=2
    0.1
)");
    std::vector<std::vector<std::string>> frames;
    for (int f = 0; f < 4; ++f) {
        gTrace.clear();
        s->updateA();
        frames.push_back(gTrace);
        // The first three updates must leave the script running; thread 1's wait of 3 runs out in
        // update 3, where the script ends.
        if (f < 3) {
            EXPECT_EQ(s->getState(), Vx::Task::STATE_NEW) << "update " << f;
        }
    }
    EXPECT_EQ(frames[0], std::vector<std::string>{"2:2:0"});
    EXPECT_EQ(frames[3], std::vector<std::string>{"1:1:0"});
    EXPECT_EQ(s->getState(), Vx::Task::STATE_DYING);

    // With the threads the other way round: the later thread waits, the earlier one stops.
    auto t = make(R"(
.script 2 0 4
    0.8 b2=2, @t2
    0.1
t2: 0.2 n16=2
    0.4 b2=2
    0.1
)");
    gTrace.clear();
    // Update 0 starts thread 2 and stops thread 1; thread 2's wait of 2 ends in the third update,
    // which traces and then ends the script.
    for (int f = 0; f < 3; ++f) t->updateA();
    EXPECT_EQ(gTrace, std::vector<std::string>{"2:2:0"});
    EXPECT_EQ(t->getState(), Vx::Task::STATE_DYING);
}

TEST_F(ScriptTest, MessagesReachTheHandlerOnlyWhenFlagged) {
    auto s = make(R"(
.script 1 0 4
    0.0
msg: 0.4 b2=5
    0.0
)");
    s->getRecord(0)[4] = code("msg");
    s->updateA();
    Vx::TASK_MESSAGE_T message;
    message.mTargetId = -3;
    message.mKind = -9;
    s->receiveMessage(message);
    // The ids and the message's address are stored even with the handler flag off. The negative
    // ids must keep their sign in 64 bits: a zero-extended 32-bit -3 would read as 4294967293. The
    // reason register stays 0 because no handler ran.
    const uint64_t* control = s->getRecord(0);
    EXPECT_EQ(static_cast<int64_t>(control[5]), -3);
    EXPECT_EQ(static_cast<int64_t>(control[6]), -9);
    EXPECT_EQ(control[7], addr(&message));
    EXPECT_EQ(control[2], 0u);
    EXPECT_TRUE(gTrace.empty());

    s->getRecord(0)[3] = tScript::HANDLER_MESSAGE;
    // Running the handler changes the state word, as its trace with phase 3 shows, so the value is
    // taken beforehand to compare with afterwards.
    const uint64_t state = s->getRecord(0)[1];
    s->receiveMessage(message);
    EXPECT_EQ(gTrace, std::vector<std::string>{"5:1:3"});
    EXPECT_EQ(s->getRecord(0)[2], uint64_t{tScript::REASON_MESSAGE});
    EXPECT_EQ(s->getRecord(0)[1], state);  // the state word comes back
    EXPECT_EQ(s->getCurrentMessage(), nullptr);
}

TEST_F(ScriptTest, ParentsAndChildren) {
    auto parent = make(".script 1 0 4\n 0.0\n");
    auto a = std::make_unique<tScript>();
    auto b = std::make_unique<tScript>();
    // Children run on the parent's image, so those bytes must stay in place for as long as any of
    // the three scripts is set up.
    ASSERT_TRUE(a->setup(parent->getImage(), parent->getImageSize(), 0, "GENERATE"));
    ASSERT_TRUE(b->setup(parent->getImage(), parent->getImageSize(), 0, "GENERATE"));
    parent->addChild(a.get());
    parent->addChild(b.get());
    EXPECT_EQ(a->getParent(), parent.get());

    // A child that ends first leaves the list; the parent runs on.
    b->kill();
    EXPECT_EQ(parent->getChildren(), std::vector<tScript*>{a.get()});
    EXPECT_EQ(b->getParent(), nullptr);
    EXPECT_FALSE(parent->getState() >= Vx::Task::STATE_DYING);

    // A parent that ends kills its children.
    parent->kill();
    // The parent ends its children but does not delete them; the test still owns a and can ask for
    // its state.
    EXPECT_EQ(a->getState(), Vx::Task::STATE_DYING);
    EXPECT_FALSE(a->isSetUp());
    EXPECT_EQ(a->getParent(), nullptr);
    EXPECT_TRUE(parent->getChildren().empty());
}

TEST_F(ScriptTest, KillingItselfInsideAHandlerWaitsForTheRunToEnd) {
    auto s = make(R"(
.script 1 0 4
    0.5
    0.4 b2=1
    0.0
)");
    // The kill comes first in the script, yet the trace behind it must still run: the command
    // handler is working on the record at that moment, so its memory can go only once the run is
    // over.
    s->updateA();
    // The run finished its instructions before the memory went away.
    EXPECT_EQ(gTrace, std::vector<std::string>{"1:1:0"});
    EXPECT_EQ(s->getState(), Vx::Task::STATE_DYING);
    EXPECT_FALSE(s->isSetUp());
}

TEST_F(ScriptTest, UnknownGroupsStopTheRunForTheFrame) {
    // A global setting, so it is put back at the end for the tests that follow.
    Vx::gAppSetup.mbDevelop = true;
    {
        LogCapture log;
        auto s = make(R"(
.script 2 0 4
    0.8 b2=2, @t2
    0.4 b2=1
    1.0              ; a group without a handler
    0.4 b2=2
    0.0
t2: 0.4 b2=3
    9.0              ; a group past the table
    0.0
)");
        s->updateA();
        s->updateA();
        // Both threads hit their bad instruction in both updates, which makes four errors for the
        // three lines logged. The traces in front appear once, because each thread resumes on the
        // bad instruction and not at its start.
        EXPECT_EQ(gTrace, (std::vector<std::string>{"1:1:0", "3:2:0"}));
        EXPECT_EQ(log.count("tScript::errorCommand: test.vxs"), 3u);  // errors stop at three lines
        // The threads stay on the bad instruction.
        EXPECT_EQ(s->getRecord(1)[4], addr(s->getImage() + 16 + 12));
        EXPECT_TRUE(s->getState() < Vx::Task::STATE_DYING);
    }
    Vx::gAppSetup.mbDevelop = false;
}

TEST_F(ScriptTest, JumpsCallsAndStacksStayInsideTheScript) {
    struct Case {
        const char* name;
        const char* code;
        const char* log;
    };
    // Four local words are 16 bytes, room for two return addresses, so the endless call is refused
    // at its third push. Each message is matched by a fragment naming the reason, so a case cannot
    // pass on some other refusal.
    const std::vector<Case> cases = {
        {"jump past the image", "0.7 $4096\n 0.4 b2=1\n", "jump target"},
        {"jump to a misaligned offset", "0.7 $18\n 0.4 b2=1\n", "jump target"},
        {"jump backwards out", "0.7 $-8\n 0.4 b2=1\n", "jump target"},
        {"return with an empty stack", "0.10\n 0.4 b2=1\n", "empty call stack"},
        {"call beyond the local area", "top: 0.9 @top\n", "call stack overflow"},
        {"running off the end", "0.4 b2=1\n", "instruction outside the image"},
        {"extension word past the end", ".word 0x2F060600\n", "runs past the image"},
    };
    for (const Case& c : cases) {
        LogCapture log;
        gTrace.clear();
        auto s = make(std::string(".script 1 0 4\n") + c.code);
        s->updateA();
        EXPECT_TRUE(log.contains(c.log)) << c.name << "\n" << log.text();
        // Nothing past the refused instruction ran (the last case traces before running off).
        if (std::string(c.name) != "running off the end") {
            EXPECT_TRUE(gTrace.empty()) << c.name;
        }
    }
}

TEST_F(ScriptTest, CallsPushReturnAddressesBelowRegister5) {
    auto s = make(R"(
.script 1 0 4
    0.9 @sub
    0.4 b2=2
    0.0
sub: 0.4 b2=1
    0.10
)");
    // Taken before the run, because the call lowers register 5 by 8 and the return must bring it
    // back to this value.
    const uint64_t top = s->getRecord(1)[5];
    s->updateA();
    EXPECT_EQ(gTrace, (std::vector<std::string>{"1:1:0", "2:1:0"}));
    EXPECT_EQ(s->getRecord(1)[5], top);
    // The return address sat in the top cell of thread 1's area.
    uint64_t pushed;
    // The return moves register 5 but leaves the cell as it was, so the address can still be read
    // here. The thread has to halt and not stop, or the memory would be gone.
    std::memcpy(&pushed, reinterpret_cast<void*>(top - 8), 8);
    EXPECT_EQ(pushed, addr(s->getImage() + 16 + 8));
}

TEST_F(ScriptTest, ThreadNumbersOutsideTheScriptAreRefused) {
    LogCapture log;
    auto s = make(R"(
.script 2 0 4
    0.8 b2=3, @x
    0.8 b2=0, @x
x:  0.4 b2=1
    0.0
)");
    s->updateA();
    // Thread 3 is past the two threads and 0 is the control record. Both starts are logged and
    // skipped, and thread 1 goes on to its trace.
    EXPECT_EQ(log.count("does not exist"), 2u);
    EXPECT_EQ(gTrace, std::vector<std::string>{"1:1:0"});
}

}  // namespace
