/*
 * Tests the process manager by the order of the callbacks it makes. RecProcess writes its name and
 * the callback into a shared log, and each test compares that log with a literal list. A process
 * is created when pushed, waits while files load, begins, updates, and after finishing is exited
 * and deleted by the manager; one that calls a child waits, and goes through loading and begin
 * again once the child has finished. The file and pause managers are fixture members that the
 * tests set to steer this. The last test checks the reset request against hand-set keys and pad
 * buttons.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "file/sFile.h"
#include "input/sKeyboard.h"
#include "input/sPad.h"
#include "system/APP_SETUP_T.h"
#include "system/sPause.h"
#include "system/sProcess.h"

using Strings = std::vector<std::string>;

namespace {

// Logs every callback as "name:callback". The log is held by reference and written even by the
// destructor, so it has to outlive the process.
class RecProcess : public Vx::iProcess {
public:
    RecProcess(Strings& log, const std::string& name) : iProcess(name), mLog(log) {}
    ~RecProcess() override { note("~"); }

    void create() override { note("create"); }
    // Passes the call on to the base class, so that recording it does not replace the base class's
    // own work.
    void exit() override {
        note("exit");
        iProcess::exit();
    }
    void resume() override { note("resume"); }
    void updateLoading() override { note("loading"); }
    // The line is logged before the hook runs, so anything the hook causes appears after "begin".
    // update() keeps the same order.
    void begin() override {
        note("begin");
        if (mOnBegin) mOnBegin(*this);
    }
    void update() override {
        note("update");
        if (mOnUpdate) mOnUpdate(*this);
    }
    void updatePaused() override { note("paused"); }
    void updateAlways() override { note("always"); }
    void drawActive() override { note("drawActive"); }
    void draw() override { note("draw"); }
    void drawLateActive() override { note("drawLateActive"); }
    void drawLate() override { note("drawLate"); }
    float getTimeScale() override { return mTimeScale; }

    std::function<void(RecProcess&)> mOnBegin;
    std::function<void(RecProcess&)> mOnUpdate;
    float mTimeScale = 1.0f;

private:
    void note(const char* what) { mLog.push_back(getName() + ":" + what); }
    Strings& mLog;
};

// Holds the managers and the log, and offers the short steps from which the scenarios are built.
class ProcessTest : public ::testing::Test {
public:  // the case table's scenarios drive the fixture
    // Only creates the process. It belongs to nobody until it is given to push or call, after
    // which the manager deletes it.
    RecProcess* make(const std::string& name) { return new RecProcess(mLog, name); }
    RecProcess* push(const std::string& name, Vx::iProcess* caller = nullptr) {
        RecProcess* p = make(name);
        mProcess->push(p, caller);
        return p;
    }
    // Runs one update and returns a copy of just its log. Lines written earlier are dropped, which
    // is why "create" is missing for processes pushed beforehand but present for those pushed
    // during the update.
    Strings step() {
        mLog.clear();
        mProcess->update();
        return mLog;
    }

    // Declared first and so destroyed last: the processes that go down with mProcess still write
    // to it.
    Strings mLog;
    Vx::sFile mFile;
    Vx::sPause mPause;
    std::unique_ptr<Vx::sProcess> mProcess = std::make_unique<Vx::sProcess>();
};

TEST_F(ProcessTest, StateMachineCases) {
    struct Case {
        const char* mName;
        std::function<std::vector<Strings>(ProcessTest&)> mRun;  // one log per update
        std::vector<Strings> mExpected;
    };
    const Case cases[] = {
        {"pushed process begins and runs in its first update",
         [](ProcessTest& t) {
             t.push("A");
             return std::vector<Strings>{t.step(), t.step()};
         },
         {{"A:begin", "A:update", "A:always"}, {"A:update", "A:always"}}},
        {"outstanding reads keep a process loading",
         [](ProcessTest& t) {
             // The read is outstanding before the push, so the process has to stay in loading
             // until the count drops back to zero.
             t.mFile.addOutstandingRead();
             t.push("A");
             std::vector<Strings> logs{t.step(), t.step()};
             t.mFile.finishOutstandingRead();
             logs.push_back(t.step());
             return logs;
         },
         {{"A:loading"}, {"A:loading"}, {"A:begin", "A:update", "A:always"}}},
        {"running after-load jobs keep a process loading",
         [](ProcessTest& t) {
             // The last read out starts the batch; its job holds it open.
             std::atomic<bool> done{false};
             // The job captures a local flag by reference and spins until it is set, so it must
             // have ended before this scenario returns.
             t.mFile.addJob(0, [&done] {
                 while (!done.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
             });
             t.mFile.addOutstandingRead();
             t.mFile.finishOutstandingRead();
             t.push("A");
             std::vector<Strings> logs{t.step()};
             // The flag has to be set before waiting: in the other order waitIdle would wait for a
             // job that nothing releases.
             done.store(true);
             t.mFile.waitIdle();
             logs.push_back(t.step());
             return logs;
         },
         {{"A:loading"}, {"A:begin", "A:update", "A:always"}}},
        {"process pushed during an update is first visited in the next",
         [](ProcessTest& t) {
             RecProcess* a = t.push("A");
             a->mOnUpdate = [&t](RecProcess& self) {
                 t.push("B");
                 // This destroys the closure that is running, so it comes last and nothing
                 // captured may be used after it. It also keeps later updates from pushing another
                 // process.
                 self.mOnUpdate = nullptr;
             };
             return std::vector<Strings>{t.step(), t.step()};
         },
         {{"A:begin", "A:update", "B:create", "A:always"},
          {"A:update", "A:always", "B:begin", "B:update", "B:always"}}},
        {"finish requested in begin ends the process in the same update",
         [](ProcessTest& t) {
             // A finish requested in begin skips update and updateAlways, and the process is
             // exited and deleted before the same call returns.
             t.push("A")->mOnBegin = [](RecProcess& self) { self.requestFinish(); };
             return std::vector<Strings>{t.step()};
         },
         {{"A:begin", "A:exit", "A:~"}}},
        {"finished child sends its caller back to loading and begin",
         [](ProcessTest& t) {
             // In the second update the waiting caller still gets updateAlways. The child then
             // begins and finishes, the caller is resumed, and only after that is the child exited
             // and deleted. The third update begins the caller again.
             t.push("A")->mOnUpdate = [&t](RecProcess& self) {
                 RecProcess* child = t.make("C");
                 child->mOnBegin = [](RecProcess& c) { c.requestFinish(); };
                 EXPECT_TRUE(self.call(child));
                 self.mOnUpdate = nullptr;
             };
             return std::vector<Strings>{t.step(), t.step(), t.step()};
         },
         {{"A:begin", "A:update", "C:create", "A:always"},
          {"A:always", "C:begin", "A:resume", "C:exit", "C:~"},
          {"A:begin", "A:update", "A:always"}}},
        {"two processes finishing in one frame both go, callers resumed",
         [](ProcessTest& t) {
             RecProcess* p = t.push("P");
             RecProcess* q = t.push("Q");
             // Both parents are running before they call their children.
             t.step();
             for (RecProcess* caller : {p, q}) {
                 RecProcess* child = t.make(caller->getName() + "k");
                 caller->call(child);
             }
             t.step();  // children begin
             // Only the children have a caller, so this picks out exactly the two of them. The
             // expected log shows both callers resumed before either child is exited, so removal
             // comes after the whole pass.
             for (Vx::iProcess* c : t.mProcess->getProcesses()) {
                 if (c->getCaller()) c->requestFinish();
             }
             return std::vector<Strings>{t.step()};
         },
         {{"P:always", "Q:always", "P:resume", "Q:resume", "Pk:exit", "Pk:~", "Qk:exit", "Qk:~"}}},
        {"paused game gets updatePaused, a stepped frame update",
         [](ProcessTest& t) {
             t.push("A");
             t.step();
             t.mPause.setFlags(Vx::sPause::FLAG_PAUSED);
             std::vector<Strings> logs{t.step()};
             // With the step bit beside the paused bit the process gets its normal update for that
             // frame.
             t.mPause.setFlags(Vx::sPause::FLAG_PAUSED | Vx::sPause::FLAG_STEP);
             logs.push_back(t.step());
             return logs;
         },
         {{"A:paused", "A:always"}, {"A:update", "A:always"}}},
        {"finish called directly resumes the caller at once",
         [](ProcessTest& t) {
             RecProcess* a = t.push("A");
             t.step();
             RecProcess* child = t.make("T");
             a->call(child);
             t.step();
             t.mLog.clear();
             child->finish();
             // Braced initialisers are evaluated from left to right, so the log of the direct
             // finish is copied before step() clears it. It holds just the resume, while the exit
             // and deletion follow in the next update.
             std::vector<Strings> logs{t.mLog, t.step()};
             return logs;
         },
         {{"A:resume"}, {"A:begin", "A:update", "A:always", "T:exit", "T:~"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mName);
        // Each row starts with an empty manager. Replacing the old one destroys the processes left
        // from the row before, and these still write to the log, so the log is cleared afterwards
        // and not before.
        mProcess = std::make_unique<Vx::sProcess>();
        mLog.clear();
        // Earlier rows leave pause bits behind, such as the paused and step bits or the resume
        // request that a finishing process makes.
        mPause.setFlags(0);
        EXPECT_EQ(c.mRun(*this), c.mExpected);
    }
}

TEST_F(ProcessTest, DestructionExitsFromTheBackWhatHasNotExited) {
    push("P");
    RecProcess* q = push("Q");
    push("R");
    step();
    // Exited by hand, so at destruction this one must be deleted without a second exit. Its line
    // is cleared from the log next.
    q->exit();
    mLog.clear();
    mProcess.reset();
    EXPECT_EQ(mLog, (Strings{"R:exit", "R:~", "Q:~", "P:exit", "P:~"}));
    EXPECT_EQ(Vx::sProcess::get(), nullptr);
}

// Covers both ways to finish: a request carried out by the next update, and a direct call to
// finish().
TEST_F(ProcessTest, FinishingAsksThePauseManagerToResume) {
    RecProcess* a = push("A");
    step();
    a->requestFinish();
    step();
    EXPECT_TRUE(mPause.getFlags() & Vx::sPause::FLAG_RESUME_REQUEST);
    EXPECT_TRUE(mProcess->isEmpty());

    // Clears the first request, so the check after the direct finish cannot pass on the old bit.
    mPause.setFlags(0);
    RecProcess* b = push("B");
    b->finish();
    EXPECT_TRUE(mPause.getFlags() & Vx::sPause::FLAG_RESUME_REQUEST);
    // The pointer may still be read here because finish() only changes the state, and deletion
    // waits for an update.
    EXPECT_EQ(b->getState(), Vx::iProcess::STATE_FINISHED);
}

TEST_F(ProcessTest, ChildOutlivingItsCallerDoesNotTouchIt) {
    RecProcess* a = push("A");
    step();
    RecProcess* child = make("C");
    a->call(child);
    step();
    a->finish();  // the caller goes while its child still runs
    // This update deletes the caller, so its pointer must not be used from here on.
    step();
    ASSERT_EQ(mProcess->getProcesses().size(), 1u);
    // The link was cleared when the caller went, so the child's own finish below finds nobody to
    // resume.
    EXPECT_EQ(child->getCaller(), nullptr);
    child->requestFinish();
    step();
    EXPECT_TRUE(mProcess->isEmpty());
}

TEST_F(ProcessTest, DrawingFollowsTheStates) {
    RecProcess* a = push("A");  // state 1: draw only
    mLog.clear();
    mProcess->draw();
    mProcess->drawLate();
    EXPECT_EQ(mLog, (Strings{"A:draw", "A:drawLate"}));

    step();
    // A waiting or newly pushed process gets the plain draw calls only. Once the child runs, its
    // active call comes just before the plain one in both passes.
    a->call(make("C"));  // A waits (4), C pushed (1)
    mLog.clear();
    mProcess->draw();
    EXPECT_EQ(mLog, (Strings{"A:draw", "C:draw"}));
    step();  // C runs
    mLog.clear();
    mProcess->draw();
    mProcess->drawLate();
    EXPECT_EQ(mLog,
              (Strings{"A:draw", "C:drawActive", "C:draw", "A:drawLate", "C:drawLateActive", "C:drawLate"}));
}

TEST_F(ProcessTest, RunningProcessGivesTheTimeScale) {
    // Holds the process in loading, which does not count as running, so no time scale can be taken
    // from it yet.
    mFile.addOutstandingRead();
    push("A")->mTimeScale = 10.0f;
    step();
    EXPECT_EQ(mProcess->getRunningProcess(), nullptr);  // still loading
    mFile.finishOutstandingRead();
    step();
    ASSERT_NE(mProcess->getRunningProcess(), nullptr);
    EXPECT_FLOAT_EQ(mProcess->getRunningProcess()->getTimeScale(), 10.0f);
}

// A pad without a device. The unnamed namespace keeps the class apart from one of the same name in
// another source file.
class TestPad : public Vx::iPadObject {
public:
    uint8_t getType() override { return 2; }
};

TEST(ProcessReset, ResetRequestCases) {
    // Input bits that the rows combine, as in ESC_PRESSED | SHIFT.
    enum : uint32_t {
        ESC_PRESSED = 1,
        F1_PRESSED = 2,
        ESC_HELD_ONLY = 4,
        SHIFT = 8,
        ALT = 16,
        CTRL = 32,
        CHORD = 64,  // left shoulder, left trigger, right shoulder, right trigger
        CHORD_BUT_ONE = 128,
    };
    struct Case {
        uint32_t mInput;
        bool mbDevelop;
        bool mbExpected;
    };
    // Escape or F1 asks for a reset only when newly pressed and with no Shift, Alt or Ctrl held.
    // The pad chord needs all four buttons and the development flag, and a held Shift blocks it
    // too.
    const Case cases[] = {
        {0, false, false},
        {ESC_PRESSED, false, true},
        {F1_PRESSED, false, true},
        {ESC_HELD_ONLY, false, false},
        {ESC_PRESSED | SHIFT, false, false},
        {F1_PRESSED | ALT, false, false},
        {ESC_PRESSED | CTRL, false, false},
        {CHORD, true, true},
        {CHORD, false, false},
        {CHORD_BUT_ONE, true, false},
        {CHORD | SHIFT, true, false},
    };
    // The flag is global and changed by every row, so it is kept here and put back after the loop.
    const bool develop = Vx::gAppSetup.mbDevelop;
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "input " << c.mInput << " develop " << c.mbDevelop);
        Vx::gAppSetup.mbDevelop = c.mbDevelop;
        // Keyboard and pad are made anew for each row, so no key or button carries over.
        Vx::sKeyboard keyboard;
        Vx::sPad pad;
        pad.getPads().clear();  // the enumerated keyboard pad
        pad.getPads().push_back(std::make_unique<TestPad>());
        pad.setActiveIndex(0);
        auto key = [&](int32_t code, bool pressed) {
            Vx::cKey& k = keyboard.getOrCreateKey(code);
            k.mDown = 1;
            k.mTrigger = pressed ? 1 : 0;
        };
        if (c.mInput & ESC_PRESSED) key(Vx::sKeyboard::KEY_ESCAPE, true);
        if (c.mInput & ESC_HELD_ONLY) key(Vx::sKeyboard::KEY_ESCAPE, false);
        if (c.mInput & F1_PRESSED) key(Vx::sKeyboard::KEY_F1, true);
        if (c.mInput & SHIFT) key(Vx::sKeyboard::KEY_SHIFT, false);
        if (c.mInput & ALT) key(Vx::sKeyboard::KEY_ALT, false);
        if (c.mInput & CTRL) key(Vx::sKeyboard::KEY_CTRL, false);
        // 0xF0 sets the four bits of the chord, and 0x70 below leaves out the highest of them.
        if (c.mInput & CHORD) pad.getPads()[0]->mButtons.mData = 0xF0;
        if (c.mInput & CHORD_BUT_ONE) pad.getPads()[0]->mButtons.mData = 0x70;
        Strings log;
        // This process lives on the stack and is never pushed, since a manager would delete it.
        // The log stands before it so that the destructor can still write there.
        RecProcess process(log, "R");
        EXPECT_EQ(process.isResetRequested(), c.mbExpected);
    }
    Vx::gAppSetup.mbDevelop = develop;
}

}  // namespace
