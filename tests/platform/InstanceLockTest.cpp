/*
 * Exercises a lock file that lets one holder at a time claim an application name. The fixture
 * points XDG_RUNTIME_DIR at a temporary folder, so the fixture's tests do not touch the user's
 * real lock files. Contention is tried between two objects in one process and between a parent and
 * a forked child. The last test checks how the file's path is built, without taking a lock.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/InstanceLock.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"

namespace {

using platform::InstanceLock;
using yoha::test::ScopedEnv;
using yoha::test::TempDir;

class InstanceLockTest : public ::testing::Test {
protected:
    TempDir mRuntime;
    // Declared after mRuntime because its initializer reads that folder's path. Members are
    // destroyed in reverse order, so this one goes before the folder.
    ScopedEnv mRuntimeDir{"XDG_RUNTIME_DIR", mRuntime.path().c_str()};
};

TEST_F(InstanceLockTest, SecondHolderIsRefusedUntilTheFirstReleases) {
    InstanceLock first("LockTestApp");
    InstanceLock second("LockTestApp");
    EXPECT_EQ(first.getPath(), (mRuntime / "LockTestApp.lock").string());
    EXPECT_FALSE(second.isHeldByAnotherProcess());

    ASSERT_EQ(first.acquire(), InstanceLock::Status::Acquired);
    EXPECT_TRUE(first.isHeld());
    EXPECT_EQ(first.acquire(), InstanceLock::Status::Acquired);  // again: still ours
    EXPECT_FALSE(first.isHeldByAnotherProcess());
    // Holding is judged per object: second sees first as another holder although both live in this
    // process.
    EXPECT_TRUE(second.isHeldByAnotherProcess());
    EXPECT_EQ(second.acquire(), InstanceLock::Status::HeldByOther);
    EXPECT_FALSE(second.isHeld());

    first.release();
    EXPECT_FALSE(first.isHeld());
    // The same object can try again after a refusal; it needs no rebuilding.
    EXPECT_FALSE(second.isHeldByAnotherProcess());
    EXPECT_EQ(second.acquire(), InstanceLock::Status::Acquired);
}

TEST_F(InstanceLockTest, DestructionReleases) {
    {
        InstanceLock lock("LockTestApp");
        ASSERT_EQ(lock.acquire(), InstanceLock::Status::Acquired);
    }
    InstanceLock again("LockTestApp");
    EXPECT_EQ(again.acquire(), InstanceLock::Status::Acquired);
}

// The child takes the lock, reports the outcome as one byte through the pipe and then sleeps. The
// parent's read blocks until that byte arrives, so its own attempts start with the lock already
// held.
TEST_F(InstanceLockTest, LockOfAKilledProcessIsReleased) {
    int toParent[2];
    ASSERT_EQ(pipe(toParent), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(toParent[0]);
        InstanceLock lock("LockTestApp");
        char status = lock.acquire() == InstanceLock::Status::Acquired ? 'A' : 'F';
        // _exit skips the exit handlers and test state the child inherited from the parent.
        if (write(toParent[1], &status, 1) != 1) _exit(2);
        for (;;) pause();  // held until killed, as by a crash
    }
    // With the parent's copy of the write end closed, read returns 0 if the child dies before
    // reporting, instead of blocking forever.
    close(toParent[1]);
    char status = 0;
    ASSERT_EQ(read(toParent[0], &status, 1), 1);
    close(toParent[0]);
    ASSERT_EQ(status, 'A');

    InstanceLock ours("LockTestApp");
    EXPECT_TRUE(ours.isHeldByAnotherProcess());
    EXPECT_EQ(ours.acquire(), InstanceLock::Status::HeldByOther);

    kill(child, SIGKILL);
    int childStatus = 0;
    // waitpid returns once the child has ended and its open files are closed, so the checks below
    // cannot run too early.
    ASSERT_EQ(waitpid(child, &childStatus, 0), child);
    EXPECT_TRUE(WIFSIGNALED(childStatus));

    EXPECT_FALSE(ours.isHeldByAnotherProcess());
    EXPECT_EQ(ours.acquire(), InstanceLock::Status::Acquired);
}

TEST_F(InstanceLockTest, UnopenableLockFileIsAFailureNotAnotherInstance) {
    // Overrides the fixture's value with a folder that was never created, so the lock file cannot
    // be opened there.
    ScopedEnv runtime("XDG_RUNTIME_DIR", (mRuntime / "missing-folder").c_str());
    InstanceLock lock("LockTestApp");
    EXPECT_EQ(lock.acquire(), InstanceLock::Status::Failed);
    EXPECT_FALSE(lock.isHeld());
    EXPECT_FALSE(lock.isHeldByAnotherProcess());
}

TEST(InstanceLockPath, NamedAfterTheApplication) {
    // The fallback folder /tmp is shared, so the user id in the name keeps different users' files
    // apart.
    std::string uid = std::to_string(getuid());
    struct Case {
        const char* runtimeDir;
        const char* name;
        std::string expected;
    };
    // A null, empty or relative folder falls back to /tmp. Slashes and spaces in the name become
    // underscores, so "../a b/c" gives ".._a_b_c" and cannot leave the folder. The name ".." gains
    // a leading underscore, and an empty name becomes "_".
    const Case cases[] = {
        {"/run/user/1000", "Yoha", "/run/user/1000/Yoha.lock"},
        {"/run/user/1000/", "Yoha", "/run/user/1000/Yoha.lock"},
        {nullptr, "Yoha", "/tmp/Yoha-" + uid + ".lock"},
        {"", "Yoha", "/tmp/Yoha-" + uid + ".lock"},
        {"relative", "Yoha", "/tmp/Yoha-" + uid + ".lock"},
        {"/run/user/1000", "../a b/c", "/run/user/1000/.._a_b_c.lock"},
        {"/run/user/1000", "..", "/run/user/1000/_...lock"},
        {"/run/user/1000", "", "/run/user/1000/_.lock"},
    };
    for (const Case& c : cases) {
        ScopedEnv runtime("XDG_RUNTIME_DIR", c.runtimeDir);
        EXPECT_EQ(InstanceLock::lockFilePath(c.name), c.expected) << c.name;
    }
}

}  // namespace
